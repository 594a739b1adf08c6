// Writing the tool chain's scripts from their batch lines, and running them
// in the modal script console.
#include "shell/scriptrunner.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QVBoxLayout>

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lang/output.h"
#include "platform/host.h"
#include "series/groups.h"

namespace {
// readlink writes no terminating zero, so the count it returns sets the length. A program at
// /usr/bin/kuvo gives "/usr/bin", one directly under the root gives "/", and an unreadable link
// gives ".".
std::string runnerFolder() {
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    buf.resize(static_cast<size_t>(n));
    size_t slash = buf.rfind('/');
    return slash == std::string::npos ? std::string(".") : buf.substr(0, slash == 0 ? 1 : slash);
}

// Fails as soon as s runs out before the prefix does. An empty prefix matches any text, which the
// last row of kLineRules relies on.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// ".exe" goes wherever it ends a word: program names and the echo texts
// that name them.
std::string dropexe(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // The character after the four must not be a letter or digit: "Vanteq.exe." becomes
        // "Vanteq.", while ".exec" stays whole. Near the end substr returns fewer than four
        // characters, and the prefix test then fails on length.
        if (startsWithNoCase(s.substr(i, 4), ".exe") &&
            (i + 4 == s.size() || !std::isalnum(static_cast<unsigned char>(s[i + 4])))) {
            i += 4;
            continue;
        }
        out += s[i++];
    }
    return out;
}

// Folders usually carry the execute bit too, hence the test for a regular file. stat follows
// symbolic links, so a link to a program counts.
bool isExecutable(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// How each batch line becomes sh. The rows are tried in order; the last one
// takes any other line as a program with its arguments.
enum class LineKind { Pause, ClearScreen, SearchPath, Echo, ToolProgram, Program };
struct LineRule {
    const char* batch;  // the line, or its beginning when prefix is set
    bool prefix;
    LineKind kind;
};
// The first matching row wins, so the empty prefix must stay last or it would hide the rows after
// it. Rows without prefix need the whole line: "pause" matches the first row, "pause x" falls
// through to Program.
constexpr LineRule kLineRules[] = {
    {"pause", false, LineKind::Pause},
    {"cls;", false, LineKind::ClearScreen},
    {"path ", true, LineKind::SearchPath},
    {"echo ", true, LineKind::Echo},
    // The comparison program is named by its path in the tool folder, so that
    // tablex.sh also runs from a shell whose PATH does not lead there.
    {"vevozed.exe ", true, LineKind::ToolProgram},
    {"", true, LineKind::Program},
};

// The rest keeps its leading space, so callers join program and rest without adding one:
// "vevozed.exe tables.in" splits into "vevozed.exe" and " tables.in".
std::string firstWordRest(const std::string& line, std::string& rest) {
    size_t sp = line.find(' ');
    rest = sp == std::string::npos ? std::string() : line.substr(sp);
    return sp == std::string::npos ? line : line.substr(0, sp);
}
}  // namespace

std::string toolFolder() {
    const char* env = std::getenv("KUVO_TOOLDIR");
    // A variable that is set but empty counts as unset.
    if (env && env[0]) return env;
    return runnerFolder();
}

// Nothing can be escaped inside single quotes in sh, so a quote in the text closes the string,
// adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shsingle(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Escapes the four characters that keep a meaning between double quotes. The surrounding quotes
// are left to the caller, so that it can put more text between them, as shline does with $PATH.
std::string shdouble(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '$' || c == '`' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool plainName(const std::string& name) {
    for (char c : name)
        // ASCII by range: the window's locale must not widen what is plain.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.' || c == '/'))
            return false;
    return true;
}

// Stops at the first name that fails, so one call prints at most one error.
bool plainNames(std::initializer_list<std::string> names) {
    for (const std::string& n : names) {
        if (plainName(n)) continue;
        rprintf("Error:  \"%s\" is not a plain name (letters, digits, _ - . / only).\n", n.c_str());
        return false;
    }
    return true;
}

std::string shline(const std::string& batline, const std::string& tools) {
    for (const LineRule& r : kLineRules) {
        const bool hit = r.prefix ? startsWithNoCase(batline, r.batch)
                                  : batline.size() == std::char_traits<char>::length(r.batch) &&
                                        startsWithNoCase(batline, r.batch);
        if (!hit) continue;
        switch (r.kind) {
        case LineKind::Pause:
            // read waits for a line on standard input, which the console's input line supplies; it
            // also returns when that input is closed.
            return "printf 'Press Enter to continue . . . '; read -r reply";
        case LineKind::ClearScreen:
            // This form feed is what ScriptConsole::output looks for to clear the window.
            return "printf '\\f'";
        case LineKind::SearchPath:
            // The folders named in the batch line are dropped; the tool folder takes their place.
            // $PATH stays outside shdouble so that sh expands it when the script runs.
            return "PATH=\"" + shdouble(tools) + ":$PATH\"; export PATH";
        case LineKind::Echo:
            // Skips the five characters of "echo ". The whole text is quoted, so characters such
            // as > or * in a message are printed and not acted on.
            return "echo " + shsingle(dropexe(batline.substr(5)));
        case LineKind::ToolProgram: {
            std::string rest;
            const std::string prog = dropexe(firstWordRest(batline, rest));
            const std::string path = tools + "/" + prog;
            // The folder is looked at when the script is written, not when it runs. A program not
            // found there keeps its bare name and is left to PATH. The rest goes in unquoted, so
            // that sh splits it into arguments; names placed there must have passed plainNames.
            return (isExecutable(path) ? shsingle(path) : prog) + rest;
        }
        case LineKind::Program: {
            std::string rest;
            const std::string prog = dropexe(firstWordRest(batline, rest));
            return prog + rest;
        }
        }
    }
    return batline;
}

const std::vector<std::string> kTablexLines = {"vevozed.exe tables.in", "pause"};
const std::vector<std::string> kTmmodelLines = {"echo Running Vanteq.exe.", "vanteq.exe master",
                                                "echo Compiling the Tylomod model.", "make -frun.mak", "pause"};
const std::vector<std::string> kQuorlixerLines = {"echo Running Quorlixer.exe.", "Quorlixer.exe", "pause"};
const std::vector<std::string> kRostleLines = {"echo Running Rostle.exe.", "Rostle.exe", "pause"};
const std::vector<std::string> kModelLines = {"cls;", "path c:\\qmx;c:\\cc\\bin;%PATH%;", "build master",
                                              "make -frun.bpr", "pause"};

int writeScript(const std::string& root, const std::vector<std::string>& batlines, const std::string& tools) {
    const std::string name = root + ".sh";
    struct stat st{};
    // Success without writing: the existing script is kept even if batlines or tools have changed
    // since. To get a new one, the old file must be removed first.
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.c_str(), W_OK) == 0) return 0;
    std::string text = "#!/bin/sh\n";
    for (const std::string& l : batlines) text += shline(l, tools) + "\n";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
    if (fd < 0) return -1;
    // The mode given to open is cut by the umask and ignored for a file that already exists;
    // fchmod sets 0755 in both cases.
    bool ok = ::fchmod(fd, 0755) == 0;
    for (size_t at = 0; ok && at < text.size();) {
        // write may take fewer bytes than asked, so the loop goes on from where the last call
        // stopped.
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0) {
            ok = false;
            break;
        }
        at += static_cast<size_t>(n);
    }
    // close stands first in the condition so that it runs even after a failed write; its own
    // failure also counts.
    ok = ::close(fd) == 0 && ok;
    return ok ? 0 : -1;
}

bool ScriptConsole::closeInputAtStart = false;
std::function<void(ScriptConsole&)> ScriptConsole::started;

ScriptConsole::ScriptConsole(QWidget* parent, const QString& title) : QDialog(parent) {
    setObjectName(QStringLiteral("ScriptConsole"));
    setWindowTitle(title);
    setModal(true);
    resize(640, 400);
    auto* lay = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("ConsoleText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    text_->setFont(f);
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("ConsoleInput"));
    input_->setToolTip(QStringLiteral("A line typed here, with Enter, goes to the running script."));
    lay->addWidget(text_, 1);
    lay->addWidget(input_);
    // What is typed goes to the script: the input line has the focus.
    input_->setFocus();
    connect(input_, &QLineEdit::returnPressed, this, [this] { sendInput(); });
    connect(&proc_, &QProcess::readyReadStandardOutput, this, [this] { output(); });
    connect(&proc_, &QProcess::finished, this, [this] {
        // done_ must be set before the dialog closes, since reject lets the window go only once it
        // is set. The last output is fetched before accept.
        done_ = true;
        output();
        accept();
    });
}

void ScriptConsole::output() {
    const QString chunk = QString::fromLocal8Bit(proc_.readAllStandardOutput());
    if (chunk.isEmpty()) return;
    // A form feed clears the window, as cls clears a console.
    const qsizetype ff = chunk.lastIndexOf(QLatin1Char('\f'));
    // Only what follows the last form feed remains: after "a\fb\fc" the window shows "c".
    if (ff >= 0) text_->clear();
    QTextCursor c = text_->textCursor();
    // The user may have clicked or selected elsewhere in the text; moving to the end keeps the
    // output in order.
    c.movePosition(QTextCursor::End);
    c.insertText(ff >= 0 ? chunk.mid(ff + 1) : chunk);
    text_->setTextCursor(c);
    text_->ensureCursorVisible();
}

void ScriptConsole::sendInput() {
    const QString line = input_->text();
    input_->clear();
    if (done_ || proc_.state() != QProcess::Running) return;
    QTextCursor c = text_->textCursor();
    c.movePosition(QTextCursor::End);
    // The script reads from a pipe, which echoes nothing, so the typed line is shown here.
    c.insertText(line + QLatin1Char('\n'));
    proc_.write((line + QLatin1Char('\n')).toLocal8Bit());
}

void ScriptConsole::reject() {
    // The program waits for the script; closing the window would not end it.
    if (done_) QDialog::reject();
}

void ScriptConsole::terminate() {
    // A killed process ends as a crash, so runAndWait then returns -1.
    if (proc_.state() != QProcess::NotRunning) proc_.kill();
}

QString ScriptConsole::text() const { return text_->toPlainText(); }

int ScriptConsole::runAndWait(const QStringList& args, const QString& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString tools = QString::fromStdString(toolFolder());
    const QString path = env.value(QStringLiteral("PATH"));
    // With an empty PATH no colon is added, because an empty entry would stand for the current
    // folder.
    env.insert(QStringLiteral("PATH"), path.isEmpty() ? tools : tools + QLatin1Char(':') + path);
    proc_.setProcessEnvironment(env);
    proc_.setWorkingDirectory(folder);
    proc_.setProcessChannelMode(QProcess::MergedChannels);
    proc_.start(QStringLiteral("/bin/sh"), args);
    if (!proc_.waitForStarted(10000)) {
        rprintf("\nError:  cannot run %s.\n", args.isEmpty() ? "/bin/sh" : args.front().toLocal8Bit().constData());
        return -1;
    }
    if (closeInputAtStart) proc_.closeWriteChannel();
    if (started) started(*this);
    // The script may already have ended while waitForStarted or the started hook ran. Its accept
    // would then have come before exec, and nothing would be left to close the dialog.
    if (!done_ && proc_.state() != QProcess::NotRunning) exec();
    // Covers a dialog that was closed while the script still runs; -1 waits without a time limit.
    if (proc_.state() != QProcess::NotRunning) proc_.waitForFinished(-1);
    output();
    // The exit code has a meaning only after a normal exit, so a crash is sorted out first.
    if (proc_.exitStatus() == QProcess::CrashExit) return -1;
    return proc_.exitCode();
}

int runScript(QWidget* parent, const std::string& script, const QStringList& args) {
    ScriptRunnerHooks& h = scriptRunnerHooks();
    if (h.busy && h.busy()) {
        host().beep();
        return -1;
    }
    if (h.running) h.running(true);
    int status;
    {
        // The inner block destroys the console before the running hook reports the end.
        ScriptConsole console(parent, QString::fromStdString(script));
        QStringList argv{QString::fromStdString(script)};
        // The script is sh's first argument, and each further one stays a separate word, whatever
        // blanks it holds.
        argv << args;
        status = console.runAndWait(argv, QDir::currentPath());
    }
    if (h.running) h.running(false);
    return status;
}

ScriptRunnerHooks& scriptRunnerHooks() {
    static ScriptRunnerHooks hooks;
    return hooks;
}

GroupStoreHooks& groupStoreHooks() {
    static GroupStoreHooks hooks{dropgrouphome, remakegrouphome};
    return hooks;
}

// Calls are not counted: a guard made inside another runs the open hook at its own end, while the
// outer one still lives. An empty hook is skipped.
GroupStoreClosed::GroupStoreClosed() {
    if (groupStoreHooks().close) groupStoreHooks().close();
}

GroupStoreClosed::~GroupStoreClosed() {
    if (groupStoreHooks().open) groupStoreHooks().open();
}
