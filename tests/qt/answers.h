// The dialog service of the window tests: every box is recorded and answered
// from a queue instead of waiting for a person.
#pragma once

#include <QStringList>
#include <deque>
#include <functional>

#include "shell/dialogs.h"

class AnsweringDialogs : public Dialogs {
public:
    QStringList boxes;               // "caption|text" of every box shown
    std::deque<int> okCancelAnswers; // 0 OK, 27 Cancel; OK when empty
    std::deque<QString> files;       // file dialog answers; empty text = Cancel
    std::function<void()> inFileDialog;  // runs inside every file dialog

    int okCancel(QWidget*, const QString& text, const QString& caption) override {
        boxes << caption + QLatin1Char('|') + text;
        if (okCancelAnswers.empty()) return 0;
        int a = okCancelAnswers.front();
        okCancelAnswers.pop_front();
        return a;
    }
    void okBox(QWidget*, const QString& text, const QString& caption) override {
        boxes << caption + QLatin1Char('|') + text;
    }
    void pause(QWidget*, const QString& text, const QString& caption) override {
        boxes << caption + QLatin1Char('|') + text;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return next(); }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return next(); }
    bool chooseFont(QWidget*, QFont&) override { return false; }
    bool chooseColor(QWidget*, QColor&) override { return false; }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }

private:
    QString next() {
        if (inFileDialog) inFileDialog();
        if (files.empty()) return {};
        QString f = files.front();
        files.pop_front();
        return f;
    }
};
