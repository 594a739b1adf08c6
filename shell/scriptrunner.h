// The shell scripts of the model tool chain: the dialogs write them (tablex,
// tmmodel, Quorlixer, Rostle, model), each from the lines a DOS batch file of
// the tool chain would hold, turned line by line into sh by one table, and run
// them with /bin/sh while the user watches a modal console window.
//
// A script is written only when no writable file of its name exists, so that
// a script the user has edited is always run as it stands. Every program is
// started with an argument vector, never through a command line built from
// text that a form or a file supplied.
#pragma once

#include <QDialog>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

// The folder of the tool chain: KUVO_TOOLDIR when set, else the folder of the
// running program (vanteq and vevozed are installed beside kuvo).
std::string toolFolder();

// One line of a batch file in its sh form (the table of kinds in the .cpp).
std::string shline(const std::string& batline, const std::string& tools);

// Text quoted for sh: inside single quotes, or escaped inside double quotes.
std::string shsingle(const std::string& text);
std::string shdouble(const std::string& text);

// Names and dates that go into a script as they are must be plain: letters,
// digits, '_', '-', '.' and '/' only, so that no text of a form can become
// sh syntax. plainNames prints the error for the first one that is not and
// returns false.
bool plainName(const std::string& name);
bool plainNames(std::initializer_list<std::string> names);

// Writes NAME.sh (the root, without ".sh") from batch lines unless a writable
// file of that name exists: #!/bin/sh first, LF line ends, mode 0755.
// 0 when the script is there, -1 when it could not be created.
int writeScript(const std::string& root, const std::vector<std::string>& batlines, const std::string& tools);

// The batch lines of the scripts the dialogs write.
extern const std::vector<std::string> kTablexLines;
extern const std::vector<std::string> kTmmodelLines;
extern const std::vector<std::string> kQuorlixerLines;
extern const std::vector<std::string> kRostleLines;
extern const std::vector<std::string> kModelLines;

// The window in which a script runs: what it prints (standard output and
// error, in order; a form feed clears it) and a line whose text, with Enter,
// goes to its standard input. It closes itself when the script ends and
// cannot be closed before.
class ScriptConsole : public QDialog {
public:
    explicit ScriptConsole(QWidget* parent, const QString& title);

    // Starts /bin/sh with args in folder, PATH led by the tool folder, and
    // waits until it ends: its exit status, or -1 when it could not start or
    // crashed.
    int runAndWait(const QStringList& args, const QString& folder);
    // Ends the script (a watchdog's last resort).
    void terminate();
    QString text() const;

    // Tests close the script's input at once, so that a pause returns.
    static bool closeInputAtStart;
    // Called once the script has started (tests put a watchdog here).
    static std::function<void(ScriptConsole&)> started;

protected:
    void reject() override;

private:
    void output();
    void sendInput();

    QPlainTextEdit* text_;
    QLineEdit* input_;
    QProcess proc_;
    bool done_ = false;
};

// Runs script (a name in the working folder) with /bin/sh in the current
// folder and waits; the status of ScriptConsole::runAndWait. Refused (-1,
// nothing started) while a command of the window runs.
int runScript(QWidget* parent, const std::string& script, const QStringList& args = {});

// What the window tells the runner: whether a command runs now, and that a
// script starts (true) or ended (false), so that no command starts meanwhile.
struct ScriptRunnerHooks {
    std::function<bool()> busy;
    std::function<void(bool)> running;
};
ScriptRunnerHooks& scriptRunnerHooks();

// The group store is closed while a program that opens groups.bin itself
// runs, and opened (and read) again afterwards on every path. The hooks are
// the engine's close and open unless a caller sets others.
struct GroupStoreHooks {
    std::function<void()> close;
    std::function<void()> open;
};
GroupStoreHooks& groupStoreHooks();

class GroupStoreClosed {
public:
    GroupStoreClosed();
    ~GroupStoreClosed();
    GroupStoreClosed(const GroupStoreClosed&) = delete;
    GroupStoreClosed& operator=(const GroupStoreClosed&) = delete;
};
