// Shared by the model-tool window tests: the k.cfg they start from, small
// file helpers for the folder a test runs in, the fake tools and the log they
// write, typing a command and the main window they open and close around
// every test.
#pragma once

#include <QApplication>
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
#include <QWindow>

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

// The window comes to the front and takes the keyboard, as a person's click
// on it does.
// (A window counts as active to Qt while the window it belongs to is, so the
// window itself is asked for and waited on.)
inline void activate(QWidget* w) {
    QWindow* handle = w->window()->windowHandle();
    QVERIFY2(handle, "the window is not shown");
    if (QGuiApplication::focusWindow() == handle) return;
    handle->requestActivate();
    QTRY_VERIFY(QGuiApplication::focusWindow() == handle);
}

// A key pressed and let go where the keyboard sends it: the widget that has
// the focus (a popup menu's, when one is open).
inline void pressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* to = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
    QVERIFY2(to, "no widget has the focus");
    QTest::keyClick(to, static_cast<Qt::Key>(key), mods);
}

// Typed text, a key at a time, into the widget that has the focus.
inline void typeText(const QString& text) {
    QWidget* to = QApplication::focusWidget();
    QVERIFY2(to, "no widget has the focus");
    QTest::keyClicks(to, text);
}

// The focus in the command box, as a person puts it there: a click into the
// box's text when the focus is elsewhere. The box itself then holds the focus
// (its edit field hands it on), and that is where its keys arrive.
inline void focusCommandBox(TMain& w) {
    activate(&w);
    if (QApplication::focusWidget() != w.cmdBox()) QTest::mouseClick(w.cmdBox()->lineEdit(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.cmdBox()));
}

// Types a line into the main window's command box and presses Return, as a
// person enters a command: the keys go to the focused widget. Text left in the
// box (a line refused while a command ran) is selected first so that the typing
// replaces it; a completion the box offers from its history is dropped with
// Delete, as a person who wants the line as typed does.
inline void typeCommand(TMain& w, const QString& line) {
    focusCommandBox(w);
    if (!w.cmdBox()->currentText().isEmpty()) pressKey(Qt::Key_A, Qt::ControlModifier);
    if (line.isEmpty() && w.cmdBox()->lineEdit()->hasSelectedText()) pressKey(Qt::Key_Delete);
    typeText(line);
    if (w.cmdBox()->currentText() != line && w.cmdBox()->lineEdit()->hasSelectedText()) pressKey(Qt::Key_Delete);
    QCOMPARE(w.cmdBox()->currentText(), line);
    pressKey(Qt::Key_Return);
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
