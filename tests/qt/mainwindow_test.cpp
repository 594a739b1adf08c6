// The main window driven offscreen: start-up with and without k.cfg, the
// command box's Enter, history and cache, Load/Execute, the clipboard keys,
// the settings written at exit and the shutdown.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QToolBar>

#include <cstdio>
#include <memory>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "answers.h"
#include "lang/cmdcache.h"
#include "lang/cmdloop.h"
#include "platform/fpu.h"
#include "lang/savefiles.h"
#include "modelkit.h"
#include "shell/boxcompletion.h"
#include "shell/mainwindow.h"
#include "shell/modelmenu.h"
#include "shell/runform.h"
#include "shell/stepdialog.h"
#include "shell/runrevform.h"
#include "shell/qthost.h"

namespace {
const QByteArray kKcfg = modelKcfg("1990 2000 2010", "1990", "40");

QAction* item(TMain& w, const char* name) {
    QAction* a = w.findChild<QAction*>(QLatin1String(name));
    if (!a) qFatal("no menu item %s", name);
    return a;
}
}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    AnsweringDialogs answers;
    std::unique_ptr<QTemporaryDir> work, conf;
    std::unique_ptr<TMain> w;

    // A window in a fresh working folder (with k.cfg unless told otherwise),
    // its per-user files in a fresh folder, on a 1280 x 1024 work area.
    void start(bool kcfg, const std::string& file = "", const QByteArray& kreg = {}) {
        work = std::make_unique<QTemporaryDir>();
        conf = std::make_unique<QTemporaryDir>();
        if (!kreg.isEmpty()) writeFile(conf->path() + QStringLiteral("/KREG.INI"), kreg);
        QDir::setCurrent(work->path());
        if (kcfg) writeFile(work->path() + QStringLiteral("/k.cfg"), kKcfg);
        writeFile(work->path() + QStringLiteral("/run.add"), "width 4\nwidth\n");
        w = std::make_unique<TMain>();
        w->userDir = conf->path().toStdString();
        w->workArea = [] { return QRect(0, 0, 1280, 1024); };
        w->screenSize = [] { return QSize(1280, 1024); };
        w->show();
        w->formShow(file);
    }
    void finish() {
        w->close();
        w->formDestroy();
    }
    QString userFile(const char* name) const { return conf->path() + QLatin1Char('/') + QLatin1String(name); }

private slots:
    void init() {
        commandcache.clear();
        answers = AnsweringDialogs();
        setDialogs(&answers);
    }
    void cleanup() {
        if (w) finish();
        w.reset();
        stepmode = 0;
        setDialogs(nullptr);
        QDir::setCurrent(QDir::tempPath());
    }

    void startsWithTheCommandLineFile() {
        start(true, "run.add");
        QCOMPARE(w->windowTitle(), QStringLiteral("K 7.38992"));
        QStringList want = {QStringLiteral("Your present working directory is ") + QDir::currentPath(),
                            QString(), QStringLiteral("width 4"), QStringLiteral("width"),
                            QStringLiteral("Current value of width is 4"), QString(), QString(),
                            QStringLiteral("Finish processing of call from command line.")};
        QVERIFY2(w->resultsLines() == want, qPrintable(w->resultsLines().join('\n')));
        QVERIFY(w->cmdBox()->currentText().isEmpty());
        QCOMPARE(w->cmdBox()->count(), 0);
        QVERIFY(w->boxHistory().empty());
        QVERIFY(w->cmdcache().empty());
        QVERIFY(answers.boxes.isEmpty());
    }

    void fileWithBlanksStaysOneName() {
        start(true);
        QFile::copy(QStringLiteral("run.add"), QStringLiteral("a b.add"));
        finish();
        w.reset();
        w = std::make_unique<TMain>();
        w->userDir = conf->path().toStdString();
        w->show();
        w->formShow("a b.add");
        QVERIFY(w->resultsLines().contains(QStringLiteral("Current value of width is 4")));
    }

    void noKcfgGivesTheBoxAndTheFourLines() {
        start(false);
        QCOMPARE(answers.boxes,
                 QStringList{QStringLiteral("Fatal Error|There must be a k.cfg file in the starting directory.")});
        QStringList want = {QStringLiteral("Your present working directory is ") + QDir::currentPath(),
                            QString(),
                            QStringLiteral("Because the directory you selected has no k.cfg file,"),
                            QStringLiteral("you have no workspace or assigned banks."),
                            QStringLiteral("Unless you are up to something sophisticated, you should probably quit "
                                           "while you can!"),
                            QStringLiteral("To do so, type 'q' and tap 'Enter'.")};
        QCOMPARE(w->resultsLines(), want);
    }

    void enterEchoesCachesAndKeepsOneEntryPerTrimmedText() {
        start(true);
        w->results()->clear();
        typeCommand(*w, QStringLiteral("pwd"));
        typeCommand(*w, QStringLiteral("  pwd "));
        typeCommand(*w, QStringLiteral("Pwd"));
        typeCommand(*w, QString());
        const QString pwdLine = QStringLiteral("Your present working directory is ") + QDir::currentPath();
        QCOMPARE(w->resultsLines().mid(0, 4),
                 (QStringList{QStringLiteral("pwd"), pwdLine, QString(), QStringLiteral("  pwd ")}));
        const std::vector<std::string> hist = {"Pwd", "  pwd "};
        QCOMPARE(w->boxHistory(), hist);
        QCOMPARE(w->cmdBox()->count(), 2);
        QCOMPARE(w->cmdBox()->itemText(1), QStringLiteral("  pwd "));
        QCOMPARE(w->cmdcache().size(), size_t(4));  // the empty line too
        QCOMPARE(w->cmdcache()[1], std::string("  pwd "));
        QVERIFY(w->cmdBox()->currentText().isEmpty());
    }

    void historyKeepsTheNewest29AndHistDatIsWrittenNewestFirst() {
        start(true);
        for (int i = 1; i <= 35; ++i) typeCommand(*w, QStringLiteral("c%1").arg(i));
        QCOMPARE(w->boxHistory().size(), size_t(29));
        QCOMPARE(w->boxHistory().front(), std::string("c35"));
        QCOMPARE(w->boxHistory().back(), std::string("c7"));
        QCOMPARE(w->cmdcache().size(), size_t(35));
        finish();
        QByteArray want;
        for (int i = 35; i >= 7; --i) want += "c" + QByteArray::number(i) + "\r\n";
        QCOMPARE(readFile(userFile("HIST.DAT")), want);
    }

    // A HIST.DAT that cannot be written (here a folder of that name) lost
    // the typed commands without a word; the terminal gets a message.
    void aHistDatThatCannotBeWrittenIsReported() {
        start(true);
        QVERIFY(QDir().mkpath(userFile("HIST.DAT")));
        typeCommand(*w, QStringLiteral("ic line for hist"));
        QTemporaryFile err;
        QVERIFY(err.open());
        std::fflush(stderr);
        const int keep = ::dup(2);
        QVERIFY(::dup2(err.handle(), 2) == 2);
        w->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
        w->formDestroy();  // what the program does when its message loop ends
        std::fflush(stderr);
        ::dup2(keep, 2);
        ::close(keep);
        QVERIFY(!w->isVisible());
        err.seek(0);
        const QByteArray said = err.readAll();
        const QByteArray want = "kuvo: cannot write " + userFile("HIST.DAT").toLocal8Bit() +
                                "; the command history is not kept.\n";
        QVERIFY2(said.contains(want), said.constData());
        QVERIFY(QFileInfo(userFile("HIST.DAT")).isDir());
        // KREG.INI beside it is written as at any close.
        QVERIFY(QFile::exists(userFile("KREG.INI")));
    }

    // The settings written at exit: a write that failed said nothing. The
    // terminal now says so, and the KREG.INI of the last run stays as it was
    // (a folder of that name; a file system with no room for the new file,
    // made here by a limit on the size of files written).
    void aKregIniThatCannotBeWrittenIsReportedAndKeptWhole_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("KREG.INI a folder") << true;
        QTest::newRow("no room for the new file") << false;
    }

    void aKregIniThatCannotBeWrittenIsReportedAndKeptWhole() {
        QFETCH(bool, folder);
        const QByteArray old = "[Misc]\nLastPath=/old/k.cfg\n";
        start(true, "", folder ? QByteArray() : old);
        if (folder) QVERIFY(QDir().mkpath(userFile("KREG.INI")));
        typeCommand(*w, QStringLiteral("mainfontsize 13"));
        int pipefd[2];
        QVERIFY(::pipe(pipefd) == 0);
        std::fflush(stderr);
        const int keep = ::dup(2);
        QVERIFY(::dup2(pipefd[1], 2) == 2);
        ::close(pipefd[1]);
        struct rlimit was;
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &was) == 0);
        void (*xfsz)(int) = std::signal(SIGXFSZ, SIG_IGN);
        if (!folder) {
            struct rlimit small = was;
            small.rlim_cur = old.size() + 16;  // the new file is far longer
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        }
        item(*w, "Exit1")->trigger();
        w->formDestroy();  // what the program does when its message loop ends
        ::setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, xfsz);
        std::fflush(stderr);
        ::dup2(keep, 2);
        ::close(keep);
        QByteArray said;
        char buf[4096];
        for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) said.append(buf, int(n));
        ::close(pipefd[0]);
        const QByteArray want = "kuvo: cannot write " + userFile("KREG.INI").toLocal8Bit() + "; the settings are not kept.\n";
        QVERIFY2(said.contains(want), said.constData());
        if (folder) {
            QVERIFY(QFileInfo(userFile("KREG.INI")).isDir());
        } else {
            QCOMPARE(readFile(userFile("KREG.INI")), old);
        }
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(conf->path()).entryList(QStringList{QStringLiteral("KREG.INI.*")}, QDir::Files), QStringList());
    }

    // In step mode the window asks in its own dialog before each command;
    // it asked on the terminal and the window froze until an answer came there.
    void stepAsksInTheStepDialog() {
        start(true);
        writeFile(work->path() + QStringLiteral("/ws.add"), "step -n\nic s1 first\nic s2\nic s3\n");
        writeFile(work->path() + QStringLiteral("/wc.add"), "step -n\nic c1\nic c2\n");
        // Each answer is given when the dialog is up: the keys go to its focus.
        QStringList asked;       // the command word each dialog showed
        QList<std::function<void(TKuvoScriptControl&)>> answers;
        // The poll lives in this scope: a failed check ends the test without
        // leaving it to fire on these locals in a later test.
        QTimer poll;
        int waited = 0;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* d = dynamic_cast<TKuvoScriptControl*>(QApplication::activeModalWidget());
            // Up and holding the keyboard, as a person sees it before answering;
            // a dialog that never takes the keyboard is cancelled after 30 s
            // (the checks below then fail) rather than waiting for ever.
            const bool ready = d && !answers.isEmpty() && QApplication::activeWindow() == d && QApplication::focusWidget();
            if (!ready) {
                if (d && ++waited > 1500) d->CancelButtonClick();
                return;
            }
            waited = 0;
            asked << d->CommandName->text();
            answers.takeFirst()(*d);
            // A failed answer leaves no dialog waiting for ever.
            if (QTest::currentTestFailed() && d->isVisible()) d->CancelButtonClick();
        });
        poll.start(20);
        auto alt = [](Qt::Key k) {
            return [k](TKuvoScriptControl&) { pressKey(k, Qt::AltModifier); };
        };
        // View Buffer, edit the rest of the line, Save, Step; Step; Cancel.
        answers << [](TKuvoScriptControl& d) {
            pressKey(Qt::Key_V, Qt::AltModifier);
            QVERIFY(d.Buffer->isVisible());
            QCOMPARE(d.Buffer->text(), QStringLiteral(" s1 first"));
            QVERIFY(!d.SaveButton->isVisible());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Buffer));
            pressKey(Qt::Key_A, Qt::ControlModifier);
            typeText(QStringLiteral(" edited"));
            QVERIFY(d.SaveButton->isVisible() && d.SaveButton->isEnabled());
            QTest::mouseClick(d.SaveButton, Qt::LeftButton);
            QVERIFY(!d.SaveButton->isEnabled());
            pressKey(Qt::Key_S, Qt::AltModifier);
        } << alt(Qt::Key_S) << alt(Qt::Key_N);
        w->results()->clear();
        typeCommand(*w, QStringLiteral("add ws.add"));
        QCOMPARE(asked, (QStringList{"ic", "ic", "ic"}));
        QStringList lines = w->resultsLines();
        QVERIFY2(lines.contains(QStringLiteral("ic  edited")) && lines.contains(QStringLiteral(" edited")) &&
                     lines.contains(QStringLiteral(" s2")) && !lines.contains(QStringLiteral(" s1 first")) &&
                     !lines.contains(QStringLiteral(" s3")),
                 qPrintable(lines.join('|')));
        // Continue runs the rest without asking again; the window takes
        // commands afterwards.
        asked.clear();
        answers << alt(Qt::Key_C);
        w->results()->clear();
        typeCommand(*w, QStringLiteral("add wc.add"));
        QCOMPARE(asked, QStringList{"ic"});
        lines = w->resultsLines();
        QVERIFY2(lines.contains(QStringLiteral(" c1")) && lines.contains(QStringLiteral(" c2")), qPrintable(lines.join('|')));
        QVERIFY(!w->scriptControl()->isVisible());
        QCOMPARE(w->scriptControl()->windowTitle(), QStringLiteral("Kuvo Script Control"));
    }

    void replayRunsTheCacheInOrderAndDisplayListsIt() {
        start(true);
        typeCommand(*w, QStringLiteral("width 5"));
        typeCommand(*w, QStringLiteral("width"));
        typeCommand(*w, QStringLiteral("width 6"));
        w->results()->clear();
        w->replayCachedCommands1Click();
        QStringList lines = w->resultsLines();
        QVERIFY2(lines.contains(QStringLiteral("Current value of width is 5")), qPrintable(lines.join('\n')));
        w->results()->clear();
        typeCommand(*w, QStringLiteral("width"));
        QVERIFY(w->resultsLines().contains(QStringLiteral("Current value of width is 6")));
        w->results()->clear();
        w->clearCache1Click();
        typeCommand(*w, QStringLiteral("width 7"));
        typeCommand(*w, QStringLiteral("width"));
        w->results()->clear();
        w->displayPreviousCommands1Click();
        QCOMPARE(w->resultsLines().mid(0, 3), (QStringList{QStringLiteral("# Command History:"),
                                                            QStringLiteral("width 7"), QStringLiteral("width")}));
        QCOMPARE(w->cmdcache().size(), size_t(2));  // replayed lines are not cached again
        // The commandcache command works on the same cache as the menu.
        w->results()->clear();
        typeCommand(*w, QStringLiteral("commandcache print"));
        QCOMPARE(w->resultsLines().mid(0, 5),
                 (QStringList{QStringLiteral("commandcache print"), QStringLiteral("# Command History:"),
                              QStringLiteral("width 7"), QStringLiteral("width"), QStringLiteral("commandcache print")}));
        typeCommand(*w, QStringLiteral("commandcache clear"));
        QVERIFY(w->cmdcache().empty());
    }

    void loadAndExecute() {
        start(true);
        w->results()->clear();
        // Empty box and the Load dialog cancelled: nothing.
        w->executeButtonClick();
        QCOMPARE(w->resultsLines(), QStringList{QString()});
        // A missing file named in the box.
        w->executeBox()->setText(QStringLiteral("nothere.add"));
        w->executeButtonClick();
        QCOMPARE(w->resultsLines(), (QStringList{QString(), QStringLiteral("Warning:  File \"nothere.add\"not found.")}));
        // Load takes an existing file; Execute runs it unechoed and uncached.
        w->results()->clear();
        answers.files.push_back(QDir::current().filePath(QStringLiteral("run.add")));
        w->speedButton7Click();
        QCOMPARE(w->executeBox()->text(), QDir::current().filePath(QStringLiteral("run.add")));
        w->executeButtonClick();
        QVERIFY(w->resultsLines().contains(QStringLiteral("Current value of width is 4")));
        QVERIFY(w->cmdcache().empty());
        QVERIFY(w->boxHistory().empty());
    }

    void clipboardKeysActOncePerPress() {
        start(true);
        focusCommandBox(*w);
        QLineEdit* le = w->cmdBox()->lineEdit();
        typeText(QStringLiteral("abcdef"));
        le->setSelection(1, 3);
        pressKey(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(le->text(), QStringLiteral("aef"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bcd"));
        QCOMPARE(le->cursorPosition(), 1);
        QVERIFY(!le->hasSelectedText());
        // One press pastes once, even with the Edit menu's shortcut on the same key.
        pressKey(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(le->text(), QStringLiteral("abcdef"));
        QCOMPARE(le->cursorPosition(), 4);
        le->setSelection(0, 2);
        pressKey(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
        QCOMPARE(le->text(), QStringLiteral("abcdef"));
        // The paste takes at most 998 characters of the clipboard.
        pressKey(Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Delete);
        QGuiApplication::clipboard()->setText(QString(1200, QLatin1Char('p')));
        pressKey(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(le->text(), QString(998, QLatin1Char('p')));
    }

    void keysTypedIntoTheFocusedBoxRunCommandsAndWalkTheHistory() {
        // The keys as the keyboard delivers them: to the focus widget, which
        // is the combo box itself (its edit field's focus proxy).
        start(true);
        w->results()->clear();
        focusCommandBox(*w);
        QCOMPARE(w->cmdBox()->lineEdit()->focusProxy(), static_cast<QWidget*>(w->cmdBox()));
        typeText(QStringLiteral("width 5"));
        pressKey(Qt::Key_Return);
        QCOMPARE(w->cmdBox()->currentText(), QString());
        typeText(QStringLiteral("width"));
        // Autocomplete offers the line from the history, the rest selected;
        // Delete drops it.
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("width 5"));
        pressKey(Qt::Key_Delete);
        pressKey(Qt::Key_Enter);  // the keypad's Enter too
        QVERIFY2(w->resultsLines().contains(QStringLiteral("Current value of width is 5")),
                 qPrintable(w->resultsLines().join('\n')));
        QCOMPARE(w->boxHistory(), (std::vector<std::string>{"width", "width 5"}));
        // Down walks the history from the newest line, Up back; Return runs
        // the line shown.
        pressKey(Qt::Key_Down);
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("width"));
        pressKey(Qt::Key_Down);
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("width 5"));
        pressKey(Qt::Key_Up);
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("width"));
        pressKey(Qt::Key_Down);
        w->results()->clear();
        pressKey(Qt::Key_Return);
        QCOMPARE(w->resultsLines().mid(0, 1), QStringList{QStringLiteral("width 5")});
        QCOMPARE(w->cmdcache().size(), size_t(3));
        // quit typed and entered ends the window.
        typeCommand(*w, QStringLiteral("quit"));
        QVERIFY(!w->isVisible());
    }

    void completionIsDroppedByEscapeAndProposedOnlyAtTheEnd() {
        // A line that begins an older one: the older line's rest is proposed,
        // selected; Escape drops it, and Enter runs (and the history keeps)
        // the line as typed.
        start(true);
        typeCommand(*w, QStringLiteral("ic one, two"));
        focusCommandBox(*w);
        typeText(QStringLiteral("ic one"));
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("ic one, two"));
        QCOMPARE(w->cmdBox()->lineEdit()->selectedText(), QStringLiteral(", two"));
        QVERIFY(w->completion().proposing());
        pressKey(Qt::Key_Escape);
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("ic one"));
        QVERIFY(!w->cmdBox()->lineEdit()->hasSelectedText());
        w->results()->clear();
        pressKey(Qt::Key_Return);
        QCOMPARE(w->resultsLines().mid(0, 2), (QStringList{QStringLiteral("ic one"), QStringLiteral(" one")}));
        QCOMPARE(w->boxHistory(), (std::vector<std::string>{"ic one", "ic one, two"}));

        // Typing on over the proposal goes on proposing from the newest line
        // that still fits; Backspace drops the proposal and proposes nothing.
        typeText(QStringLiteral("ic one,"));
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("ic one, two"));
        QCOMPARE(w->cmdBox()->lineEdit()->selectedText(), QStringLiteral(" two"));
        pressKey(Qt::Key_Backspace);
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("ic one,"));
        QVERIFY(!w->completion().proposing());
        pressKey(Qt::Key_Backspace);
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("ic one"));

        // With the caret inside the text nothing is proposed: "ic ne" with an
        // "o" typed after "ic " reads "ic one", the caret stays after the "o"
        // and the "ne" after it is kept as typed.
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("ic ne"));
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("ic ne"));
        pressKey(Qt::Key_Home);
        for (int i = 0; i < 3; ++i) pressKey(Qt::Key_Right);
        typeText(QStringLiteral("o"));
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("ic one"));
        QVERIFY(!w->cmdBox()->lineEdit()->hasSelectedText());
        QCOMPARE(w->cmdBox()->lineEdit()->cursorPosition(), 4);
        typeText(QStringLiteral("x"));
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("ic oxne"));
        // Escape with nothing proposed leaves the text.
        pressKey(Qt::Key_Escape);
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("ic oxne"));
        w->results()->clear();
        pressKey(Qt::Key_Return);
        QCOMPARE(w->resultsLines().mid(0, 2), (QStringList{QStringLiteral("ic oxne"), QStringLiteral(" oxne")}));
        closeMain(w);
        QCOMPARE(readFile(userFile("HIST.DAT")), QByteArray("ic oxne\r\nic one\r\nic one, two\r\n"));
    }

    void aLineWithPercentItemsIsEchoedAsAScriptEchoesIt() {
        // The same line run from an add file and typed into the box: the
        // pane shows the expanded line alike, whole.
        start(true);
        const QString line = QStringLiteral("ic limits %lim1 to %lim2; f dates %fdate1 to %fdate2");
        writeFile(QStringLiteral("e.add"), line.toLatin1() + "\n");
        w->results()->clear();
        typeCommand(*w, QStringLiteral("add e.add"));
        const QStringList script = w->resultsLines();
        w->results()->clear();
        typeCommand(*w, line);
        const QStringList typed = w->resultsLines();
        const QStringList want = {QStringLiteral("ic limits 1990 to 2000; f dates 1990 to 2010"), QString(),
                                  QStringLiteral(" limits 1990 to 2000; f dates 1990 to 2010")};
        QVERIFY2(typed.mid(0, 3) == want, qPrintable(typed.join('\n')));
        QVERIFY2(script.mid(1, 3) == want, qPrintable(script.join('\n')));
        // A command that ends before its line's '%': the line as typed.
        w->results()->clear();
        typeCommand(*w, QStringLiteral("check 5%"));
        QCOMPARE(w->resultsLines().mid(0, 1), QStringList{QStringLiteral("check 5%")});
        // With the echo of script lines off, the box echoes what was typed.
        typeCommand(*w, QStringLiteral("addprint n"));
        w->results()->clear();
        typeCommand(*w, line);
        QCOMPARE(w->resultsLines().mid(0, 2),
                 (QStringList{line, QStringLiteral(" limits 1990 to 2000; f dates 1990 to 2010")}));
        QCOMPARE(w->boxHistory().front(), line.toStdString());
    }

    void autocompleteCommandMenuAndSettingAreOneState() {
        // On at a first run: the command reports what File>Autocomplete shows.
        start(true);
        QVERIFY(item(*w, "AutoComplete1")->isChecked());
        typeCommand(*w, QStringLiteral("autocomplete"));
        QVERIFY2(w->resultsLines().contains(QStringLiteral("Autocomplete is yes.")),
                 qPrintable(w->resultsLines().join('\n')));
        // Turned off by the command: the check follows and the box proposes
        // nothing.
        typeCommand(*w, QStringLiteral("autocomplete off"));
        QVERIFY(!item(*w, "AutoComplete1")->isChecked());
        focusCommandBox(*w);
        typeText(QStringLiteral("autocomplete o"));
        QCOMPARE(w->cmdBox()->currentText(), QStringLiteral("autocomplete o"));
        pressKey(Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Delete);
        // On again from the menu: the command says so, and KREG.INI keeps it.
        item(*w, "AutoComplete1")->trigger();
        typeCommand(*w, QStringLiteral("autocomplete"));
        QVERIFY(w->resultsLines().contains(QStringLiteral("Autocomplete is yes.")));
        typeCommand(*w, QStringLiteral("autocomplete no"));
        closeMain(w);
        QVERIFY(readFile(userFile("KREG.INI")).contains("AutoComplete=0\n"));
        // Off in KREG.INI at start: the command says no and the menu agrees.
        w.reset();
        w = std::make_unique<TMain>();
        w->userDir = conf->path().toStdString();
        w->show();
        w->formShow("");
        QVERIFY(!item(*w, "AutoComplete1")->isChecked());
        w->results()->clear();
        typeCommand(*w, QStringLiteral("autocomplete"));
        QVERIFY2(w->resultsLines().contains(QStringLiteral("Autocomplete is no.")),
                 qPrintable(w->resultsLines().join('\n')));
    }

    void functionKeysOfTheMainWindow() {
        // F9 (File's Execute File, no menu item of its own) runs the execute
        // box's file; F7 opens the macro model's run form, F8 the short
        // model-run form; F1 is the help reference.
        start(true);
        w->executeBox()->setText(QStringLiteral("run.add"));
        focusCommandBox(*w);
        w->results()->clear();
        pressKey(Qt::Key_F9);
        QVERIFY2(w->resultsLines().contains(QStringLiteral("Current value of width is 4")),
                 qPrintable(w->resultsLines().join('\n')));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->cmdBox()));
        pressKey(Qt::Key_F7);
        QWidget* run = w->modelMenu()->runForm();
        QVERIFY(run->isVisible());
        run->close();
        focusCommandBox(*w);
        pressKey(Qt::Key_F8);
        QWidget* tylo = w->modelMenu()->tmRunRevForm();
        QVERIFY(tylo->isVisible());
        tylo->close();
    }

    void aCancelledFileDialogLeavesNoArithmeticQuestion() {
        start(true);
        w->results()->clear();
        // The dialog's own code leaves a floating-point flag set, as the file
        // dialog of the platform does; the person cancels it.
        answers.inFileDialog = [] {
            volatile double zero = 0;
            volatile double r = zero / zero;
            (void)r;
        };
        activate(w.get());
        QAction* load = w->findChild<QAction*>(QStringLiteral("SpeedButton7"));
        QWidget* button = w->findChild<QToolBar*>(QStringLiteral("SpeedBar"))->widgetForAction(load);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(fpstatus() & FPE_INVALID);
        typeCommand(*w, QStringLiteral("add run.add"));
        QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join('\n')));
        QVERIFY(w->resultsLines().contains(QStringLiteral("Current value of width is 4")));
        // A flag that a command raised is still asked about, at the next command.
        answers.inFileDialog = nullptr;
        w->qtHost().beginCommand();
        volatile double zero = 0;
        volatile double inf = 1 / zero;  // the command's own arithmetic
        (void)inf;
        w->qtHost().endCommand();
        typeCommand(*w, QStringLiteral("width"));
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Error|Arithmetic error in last operation. Do not trust result.\n")});
        answers.boxes.clear();
        typeCommand(*w, QStringLiteral("width"));
        QVERIFY(answers.boxes.isEmpty());
    }

    void enterIsRefusedWhileACommandRuns() {
        start(true);
        w->qtHost().beginCommand();
        typeCommand(*w, QStringLiteral("width 3"));
        w->qtHost().endCommand();
        QVERIFY(w->cmdcache().empty());
        typeCommand(*w, QStringLiteral("width 8"));
        typeCommand(*w, QStringLiteral("width"));
        QVERIFY(w->resultsLines().contains(QStringLiteral("Current value of width is 8")));
    }

    void keysReachTheWindowWhileACommandRunsButStartNoCommand() {
        start(true);
        // As inside a long command: the engine asks for Escape, and the host
        // handles the events waiting then (no more often than every 50 ms).
        focusCommandBox(*w);
        typeText(QStringLiteral("width 9"));
        w->qtHost().beginCommand();
        QWidget* focus = QApplication::focusWidget();
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QTest::qSleep(60);
        QVERIFY(w->qtHost().escapePressed());
        w->close();  // nor does the window close under the command
        QVERIFY(w->isVisible());
        w->qtHost().endCommand();
        QVERIFY(w->cmdcache().empty());  // the Return was refused, not run inside the command
        QVERIFY(!w->resultsLines().contains(QStringLiteral("width 9")));
    }

    void escapeIsLatchedUntilTheNextCommand() {
        start(true);
        focusCommandBox(*w);
        pressKey(Qt::Key_Escape);
        QVERIFY(w->qtHost().escapePressed());
        QVERIFY(w->qtHost().escapePressed());
        typeCommand(*w, QStringLiteral("width"));
        QVERIFY(!w->qtHost().escapePressed());
    }

    void autoFontSizeFollowsTheClientWidth() {
        start(true);
        const int frame = w->width() - w->centralWidget()->width();
        for (auto [width, size] : {std::pair{699, 8}, {780, 12}, {500, 7}}) {
            w->resize(width + frame, 500);
            QCOMPARE(w->centralWidget()->width(), width);
            QCOMPARE(w->results()->font().pointSize(), size);
            QCOMPARE(w->cmdBox()->width(), width - 4);
        }
        w->settings().autoSize = true;
        QAction* item = w->findChild<QAction*>(QStringLiteral("AutoFontSize"));
        QVERIFY(item);
        item->setChecked(false);  // unchecked: the results font's own size
        QCOMPARE(w->results()->font().pointSize(), 7);
    }

    void firstRunSettings() {
        start(true);
        finish();
        const QByteArray ini = readFile(userFile("KREG.INI"));
        for (const char* part : {
                 "[Misc]\nLastPath=",
                 "\nPanelTop=0\n[Results]\nFontName=Fixedsys\nFontSize=7\nFontColor=65535\nBackColor=16711680\n"
                 "AutoSize=1\nCharset=1\nBold=0\nItalic=0\nUnderline=0\nStrikeOut=0\nAutoComplete=1\n"
                 "[Show]\nDecimals=2\n[Placement]\nWidth=640\nHeight=1024\nTop=0\nLeft=0\n"
                 "[ExecuteBox]\nExecuteBoxEntry=\n"
                 "[Graph Placement]\nWidth=640\nHeight=512\nTop=512\nLeft=640\nCATop=977\nCALeft=640\n"
                 "[Editor Placement]\nWidth=640\nHeight=1024\nTop=0\nLeft=640\n[Last Model Run]\n",
                 "[Graph Settings]\nFontName=Courier\nFontSize=8\nFontColor=0\n",
                 "[Editor Settings]\nFontName=Fixedsys\nFontSize=7\nFontColor=65535\nCharset=1\n",
                 "BackColor=16711680\n[Options]\nTmInterface=0\nExogFileName=\n"})
            QVERIFY2(ini.contains(part), qPrintable(QString::fromUtf8(part) + "\n--- in ---\n" + ini));
        QVERIFY(ini.startsWith("[Misc]\nLastPath=" + QDir::homePath().toUtf8() + "/k.cfg\n"));
        QVERIFY(!ini.contains("\n\n") && !ini.contains('\r'));
    }

    void storedSettingsAreCorrectedAndRestored() {
        start(true, "",
              "; kept\n[Results]\nBold=1\nItalic=0\nUnderline=1\nStrikeOut=1\nAutoSize=0\nFontSize=11\n"
              "[Placement]\nWidth=5000\nHeight=600\nTop=10\nLeft=20\n[Editor Placement]\nLeft=-5\n");
        const Settings& s = w->settings();
        QVERIFY2(s.main == (Rect{0, 10, 640, 600}), qPrintable(QStringLiteral("%1 %2 %3 %4").arg(s.main.left)
                     .arg(s.main.top).arg(s.main.width).arg(s.main.height)));
        QCOMPARE(s.editor.width, 640u);
        QCOMPARE(s.editor.left, 640u);
        QFont f = w->results()->font();
        QVERIFY(f.bold() && !f.italic() && f.underline() && f.strikeOut());
        QCOMPARE(f.pointSize(), 11);
        finish();
        const QByteArray ini = readFile(userFile("KREG.INI"));
        QVERIFY(ini.startsWith("; kept\n[Results]\nBold=1\nItalic=0\nUnderline=1\nStrikeOut=1\nAutoSize=0\n"));
    }

    void perUserFilesGoUnderTheXdgConfigFolderOfAnyLength() {
        // A long folder name: nothing is cut at a fixed length.
        QTemporaryDir base;
        const QString xdg = base.path() + QStringLiteral("/") + QString(150, QLatin1Char('x')) + QStringLiteral("/conf");
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", xdg.toLocal8Bit());
        start(true);
        w->userDir.clear();
        typeCommand(*w, QStringLiteral("pwd"));
        finish();
        qputenv("XDG_CONFIG_HOME", saved);
        QVERIFY(readFile(xdg + QStringLiteral("/kuvo/KREG.INI")).startsWith("[Misc]\n"));
        QCOMPARE(readFile(xdg + QStringLiteral("/kuvo/HIST.DAT")), QByteArray("pwd\r\n"));
    }

    void resultsPaneTakesNoReturn() {
        start(true);
        w->results()->setPlainText(QStringLiteral("abc"));
        activate(w.get());
        QTest::mouseClick(w->results()->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->results()));
        pressKey(Qt::Key_Return);
        pressKey(Qt::Key_Enter);
        QCOMPARE(w->results()->toPlainText(), QStringLiteral("abc"));
        QVERIFY(w->cmdcache().empty());
    }

    void maximisedGraphWindowIsRecordedFromTheScreen() {
        start(true);
        w->graphWindowPlace = [](Rect&, bool& notNormal) {
            notNormal = true;
            return true;
        };
        finish();
        const QByteArray ini = readFile(userFile("KREG.INI"));
        QVERIFY2(ini.contains("[Graph Placement]\nWidth=480\nHeight=512\nTop=492\nLeft=800\nCATop=492\nCALeft=800\n"),
                 ini.constData());
    }

    void quitClosesTheWindowAndTheSaveFile() {
        start(true);
        typeCommand(*w, QStringLiteral("save out.sav"));
        QVERIFY(savefp != nullptr);
        bool refused = true;
        w->shutdown().addRefusal([&refused] { return refused; });
        typeCommand(*w, QStringLiteral("quit"));
        QVERIFY(w->isVisible());  // a window refused: the program goes on
        refused = false;
        typeCommand(*w, QStringLiteral("quit"));
        QVERIFY(!w->isVisible());
        QVERIFY(savefp == nullptr);
        QVERIFY(QFile::exists(QStringLiteral("out.sav")));
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
