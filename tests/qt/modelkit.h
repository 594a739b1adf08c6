// Shared by the model-tool window tests: the k.cfg they start from, small
// file helpers for the folder a test runs in, the fake tools and the log they
// write, typing a command and the main window they open and close around
// every test.
#pragma once

#include <QByteArray>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

#include "shell/mainwindow.h"

// A k.cfg with the given regression limits, workspace base year and number of
// observations per series.
inline QByteArray modelKcfg(const char* limits, const char* baseYear, const char* maxObs) {
    return QByteArray("Name of workspace; ws.bnk\n"
                      "Name of workspace index; ws.ind\n"
                      "Name of default bank;\n"
                      "Name of default bank index;\n"
                      "Path to help files; x\n"
                      "Reserved for future use; x\n"
                      "Default regression limits; ") +
           limits + "\nDefault base year of workspace file; " + baseYear +
           "\nFirst month covered; 1\nDefault maximum number of observations per series in workspace; " + maxObs +
           "\nAdd file to run at startup;\n";
}

// The line a batch file's pause becomes in a script.
inline const QString kPause = QStringLiteral("printf 'Press Enter to continue . . . '; read -r reply");

inline void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool exists(const char* name) { return QFileInfo::exists(QString::fromLatin1(name)); }

// A fake tool at path: logs its name and arguments into ran.log of the folder
// it runs in. A slow one waits a little first, so that a caller who does not
// wait for it finds no trace yet.
inline void fakeTool(const QString& path, bool slow = false) {
    writeFile(path, QByteArray("#!/bin/sh\n") + (slow ? "sleep 0.2\n" : "") + "echo \"$(basename \"$0\") $*\" >> ran.log\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

// The lines of ran.log in the current folder, where the fake tools log their
// runs; none when there is no log.
inline QStringList ranLog() {
    QByteArray b = readFile(QStringLiteral("ran.log"));
    if (b == "<missing>") return {};
    QStringList l = QString::fromLocal8Bit(b).split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// Types a line into the main window's command box and presses Return, as a
// user enters a command.
inline void typeCommand(TMain& w, const QString& line) {
    w.cmdBox()->setEditText(line);
    QTest::keyClick(w.cmdBox()->lineEdit(), Qt::Key_Return);
}

// A main window with its settings in userDir, shown offscreen on a 1280 x 1024
// screen with no form open; the results pane keeps what the start wrote.
inline std::unique_ptr<TMain> openMain(const QString& userDir) {
    auto w = std::make_unique<TMain>();
    w->userDir = userDir.toStdString();
    w->workArea = [] { return QRect(0, 0, 1280, 1024); };
    w->screenSize = [] { return QSize(1280, 1024); };
    w->show();
    w->formShow("");
    return w;
}

// openMain with an empty results pane, so that a test sees only its own lines.
inline std::unique_ptr<TMain> shownMain(const QString& userDir) {
    auto w = openMain(userDir);
    w->results()->clear();
    return w;
}

// Closes the main window (when there is one) with its forms and drops it.
inline void closeMain(std::unique_ptr<TMain>& w) {
    if (w) {
        w->close();
        w->formDestroy();
    }
    w.reset();
}
