// The main window of kuvo: the tool bar, the command box, the results pane and
// the menus. Lines typed into the box run through the command language; the
// window also keeps the box's history and the command cache, reads the
// settings at start and writes them, with the history, at exit.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lang/windowfonts.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "shell/windowstart.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QWidget;
class QtHost;
class BoxCompletion;
class ModelMenu;
class EditorTable;
class GraphMenu;
class MainTools;

class TKuvoScriptControl;

class TMain : public QMainWindow {
public:
    TMain();
    ~TMain() override;

    // The start-up sequence, run once when the window is first shown; file
    // is the add file named on the command line (empty for none).
    void formShow(const std::string& file);
    void formActivate();
    // Writes KREG.INI and HIST.DAT; runs once.
    void formDestroy();

    // Enter in the command box.
    void cmdBoxEnter();
    // The clipboard keys of the box ('X', 'C' or 'V'), from the key or the
    // Edit menu: one routine, so a press acts once.
    void clipboardKey(char k);
    void autoComplete1Click();
    void speedButton7Click();   // Load
    void executeButtonClick();  // Execute
    void displayPreviousCommands1Click();
    void clearCache1Click();
    void replayCachedCommands1Click();
    void cmdBtnClick(bool pressed);
    // 0 when the program ended its work, 27 when a window refused.
    int exit1Click();
    // SIGTERM or SIGHUP has arrived (seen on the wake pipe or at an Escape
    // poll): once no command runs, the program shuts down as quit does,
    // without asking anything, and dies of the signal.
    void stopSignalArrived();

    // What the tests and later windows reach.
    QComboBox* cmdBox() const { return cmdBox_; }
    // The box's completion: whether a proposed rest stands selected.
    const BoxCompletion& completion() const { return *completion_; }
    QPlainTextEdit* results() const { return results_; }
    QLineEdit* executeBox() const { return executeBox_; }
    QtHost& qtHost() const { return *host_; }
    Settings& settings() { return settings_; }
    const std::vector<std::string>& boxHistory() const { return history_; }
    // The command cache: the engine's, shared with the commandcache command.
    const std::vector<std::string>& cmdcache() const;
    ShellShutdown& shutdown() { return shutdown_; }
    // The dialog that asks before each command of a script in step mode.
    TKuvoScriptControl* scriptControl() const { return scriptControl_; }
    // The Model menu's tool-chain items and their forms.
    ModelMenu* modelMenu() const { return modelMenu_; }
    // The editor windows, the file history and the Window menu.
    EditorTable* editors() const { return editors_; }
    // The graph windows, the pause dialog and the Graph menu's handlers.
    GraphMenu* graphMenu() const { return graphMenu_; }
    // The remaining tools: help, console, bank dialogs, Look, folders.
    MainTools* mainTools() const { return tools_; }
    // Runs a command text built by a form as the box runs a line (neither
    // echoed nor cached); false when refused because a command runs.
    bool runCommandText(const std::string& line) { return runLine(line, false); }
    // The lines of the results pane, after the pending ones are shown.
    QStringList resultsLines() const;
    // The work area and the full screen; the primary screen's unless set.
    std::function<QRect()> workArea;
    std::function<QSize()> screenSize;
    // Later parts: the configuration dialog shown at start, the group store
    // opened before k.cfg is read, the graph
    // window's state at exit (maximised or minimised: true) and its place.
    std::function<void()> configDialog;
    std::function<void()> openGroupStore;
    std::function<bool(Rect& place, bool& notNormal)> graphWindowPlace;
    // Called when the main window has closed and the program is to end (the
    // message loop's quit); unset in the tests.
    std::function<void()> ended;
    // Where the per-user files go; configDir() unless set.
    std::string userDir;
    // Program folder and help index.
    std::string progdir, helpPath;

protected:
    void closeEvent(QCloseEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void buildMenus();
    void applySettings();
    void applyResultsFont();
    // The engine changed the pane's or the editors' font state.
    void windowFontChanged(FontTarget t);
    void syncHistoryBox();
    // Runs one command text on the box source; false when refused because a
    // command is running.
    bool runLine(const std::string& line, bool typed);
    void afterQuit();
    // The stop timer's turn: waits for the command under way to end, then
    // shuts down and dies of the stop signal.
    void stopTurn();
    std::string userFile(const char* name) const;

    QtHost* host_ = nullptr;
    QComboBox* cmdBox_ = nullptr;
    QPlainTextEdit* results_ = nullptr;
    QLineEdit* executeBox_ = nullptr;
    QWidget* panel1_ = nullptr;
    QWidget* bevel1_ = nullptr;
    QAction* cmdBtn_ = nullptr;
    QAction* autoSizeItem_ = nullptr;
    QAction* autoCompleteItem_ = nullptr;
    BoxCompletion* completion_ = nullptr;
    QTimer* stopTimer_ = nullptr;
    QMenu* popupMenu1_ = nullptr;
    ModelMenu* modelMenu_ = nullptr;
    EditorTable* editors_ = nullptr;
    GraphMenu* graphMenu_ = nullptr;
    MainTools* tools_ = nullptr;
    Settings settings_;
    std::vector<std::string> history_;
    ShellShutdown shutdown_;
    TKuvoScriptControl* scriptControl_ = nullptr;
    QString loadName_;  // the Load dialog's file name, kept after Cancel
    bool shown_ = false;
    bool destroyed_ = false;
    bool quitting_ = false;
    bool endingBySignal_ = false;
};

