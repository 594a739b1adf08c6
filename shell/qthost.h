// The host of the engine inside the window: printed lines go to the results
// pane, questions to the dialog service, and Escape comes from the keyboard.
// Commands run on the user-interface thread, so while one runs the host
// lets the window breathe: at most every 50 ms, when the engine asks whether
// Escape was pressed, it handles pending events (and shows the lines printed
// so far). Nothing may start another command meanwhile.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <functional>

#include "platform/host.h"

class QPlainTextEdit;
class QWidget;
class GraphMenu;

class QtHost : public QObject, public Host {
public:
    explicit QtHost(QPlainTextEdit* pane, QWidget* commandBox, QWidget* window);
    ~QtHost() override;

    void appendLine(const std::string& line) override;
    int okCancel(const std::string& text, const std::string& caption) override;
    void okBox(const std::string& text, const std::string& caption) override;
    void pause(const std::string& text, const std::string& caption) override;
    bool escapePressed() override;
    void clearEscape() override;
    void beep() override;
    void sleepMs(long ms) override;
    void focusCommandBox() override;
    void focusResults() override;
    void repaintResults() override;
    // The graph calls go to the window's graph windows once it has them.
    void showGraph(const std::string& caption) override;
    int pauseOnGraph() override;
    int graphWindowColor() override;
    void setZipCheck(bool on) override;
    void setGraphs(GraphMenu* g) { graphs_ = g; }

    // Moves the lines printed so far into the pane.
    void flush();
    // True while a command runs; the window refuses Enter and the command
    // menu items then, so that commands never nest.
    bool busy() const { return running_ > 0 || inEvents_; }
    // The floating-point status that the command loop reports is the
    // commands' own: the first command of a run starts from what the
    // commands left when the last run ended, not from what the window's own
    // code (dialogs, drawing) left between.
    void beginCommand();
    void endCommand();
    // Latches Escape as the key does (until the next top-level command).
    void pressEscape() { escape_ = true; }
    // Called at an Escape poll that finds SIGTERM or SIGHUP arrived: the
    // poll may have emptied the wake pipe (a wait for a child does) before
    // the window's watch of it saw anything.
    std::function<void()> stopSeen;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void windowHidden(QWidget* w);

private:
    QPlainTextEdit* pane_;
    QWidget* box_;
    QWidget* window_;
    GraphMenu* graphs_ = nullptr;
    QStringList pending_;
    bool flushQueued_ = false;
    bool escape_ = false;
    bool inEvents_ = false;
    int running_ = 0;
    unsigned commandsFp_ = 0;  // the status the commands left
    QElapsedTimer sinceEvents_;
};
