// The configuration dialog and k.cfg, the bank dialogs, the Look window and the
// main window's remaining tools, driven offscreen: modal dialogs are answered
// from the event loop, file and message boxes by the dialog service, and the
// console, the word processor and the browser by a recording launcher, so
// nothing outside the test is started.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "answers.h"
#include "modelkit.h"
#include "lang/dircmd.h"
#include "lang/options.h"
#include "series/databank.h"
#include "series/kbank.h"
#include "series/kcfg.h"
#include "graphs/lookcmd.h"
#include "series/workspace.h"
#include "shell/bankforms.h"
#include "shell/editors.h"
#include "shell/editdialogs.h"
#include "shell/helpviewer.h"
#include "shell/kconfigform.h"
#include "shell/lookform.h"
#include "shell/maintools.h"
#include "shell/mainwindow.h"
#include "shell/qthost.h"

namespace {
// The k.cfg that init() puts in the work folder before each test. The arguments are the regression
// limits, the base year and the number of observations, so tests that read it expect 1990 in the
// first limit field and nobs at 40.
const QByteArray kKcfg = modelKcfg("1990 2000 2010", "1990", "40");

// Acts once on the next modal window, from the event loop; the timer is
// returned so that a test can stop one whose window never came.
QTimer* onModal(std::function<void(QWidget*)> act) {
    // A modal window blocks its caller, so the answer has to be set up before the call that opens
    // it. The timer looks for a modal widget every 5 ms and keeps looking until one appears. Once
    // it has fired, the pointer returned must not be used again, since the timer deletes itself. A
    // caller therefore deletes it only when it knows that the window never came; otherwise it
    // would act on some later dialog.
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, act] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m) return;
        // Stopped before act runs, because act may send keys or open further dialogs that spin the
        // event loop, and a second tick would then enter act again. deleteLater is used since this
        // code is running in the timer's own signal.
        t->stop();
        t->deleteLater();
        act(m);
    });
    t->start();
    return t;
}

// The process's current folder, which the dialogs and commands under test are expected to move.
QString here() { return QDir::currentPath(); }
}  // namespace

// Qt Test calls init() before and cleanup() after each test slot and each data row, so every run
// has new folders and a new main window. Bank tables, fonts and modes are globals of the program,
// though, and a test that changes one may have to put it back itself.
class MainToolsTest : public QObject {
    Q_OBJECT
    AnsweringDialogs answers;
    // Held by pointer so that init() can replace them: assigning a new folder deletes the old one
    // with its contents. work is the current folder and holds k.cfg and the bank, conf is handed
    // to shownMain, and home becomes HOME.
    std::unique_ptr<QTemporaryDir> work, conf, home;
    std::unique_ptr<TMain> w;
    // The launcher as it was before the first test. init() overwrites parts of the shared one, and
    // cleanup() puts this copy back.
    ToolLauncher saved;
    // What the recording launcher was asked to do. An entry in started reads program, arguments
    // joined by blanks, and folder, separated by bars; with no arguments two bars stand side by
    // side, as in "/usr/bin/xterm||/tmp/x". opened holds the addresses as text.
    QStringList started, opened;
    // The programs that can be found, from name to full path. A name not entered here gives an
    // empty path, which is how a test says that the program is not installed.
    QMap<QString, QString> onPath;

    // Asks the main window each time instead of keeping a pointer, because some tests close the
    // window and make another. It needs w to be set.
    MainTools& tools() { return *w->mainTools(); }
    QString workFile(const QString& name) const { return work->path() + QLatin1Char('/') + name; }
    // Matches a whole line of the results pane exactly, blanks included; part of a line does not
    // count.
    bool resultsHave(const QString& line) { return w->resultsLines().contains(line); }
    // Finds a menu action by its object name, not by its text. An unknown name gives null, and
    // most callers trigger the result without a check.
    QAction* action(const char* name) { return w->findChild<QAction*>(QLatin1String(name)); }

private slots:
    void initTestCase() { saved = toolLauncher(); }

    // Everything the main window may consult as it starts has to be in place before shownMain: the
    // dialog service, HOME, the current folder with its k.cfg, and the launcher. Creating the
    // window sooner would let it start with the real home folder or the previous test's state.
    void init() {
        answers = AnsweringDialogs();
        setDialogs(&answers);
        work = std::make_unique<QTemporaryDir>();
        conf = std::make_unique<QTemporaryDir>();
        home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home->path().toLocal8Bit());
        QDir::setCurrent(work->path());
        writeFile(workFile(QStringLiteral("k.cfg")), kKcfg);
        // The bank is made of two files, the data and the index, and both are copied so that "bank
        // kb b" works from the work folder without a path.
        for (const char* f : {"kb.bnk", "kb.ind"})
            QVERIFY(QFile::copy(QStringLiteral(KUVO_SOURCE_DIR "/tests/scripts/bankcmd_assign/") + QLatin1String(f),
                                workFile(QLatin1String(f))));
        started.clear();
        opened.clear();
        onPath.clear();
        // Returning true tells the caller that the program started, so the tools take their
        // success path although nothing runs.
        toolLauncher().start = [this](const QString& p, const QStringList& a, const QString& d) {
            started << p + QLatin1Char('|') + a.join(QLatin1Char(' ')) + QLatin1Char('|') + d;
            return true;
        };
        toolLauncher().find = [this](const QString& n) { return onPath.value(n); };
        // The second argument, to be called when no browser takes the page, is ignored here, so
        // each page counts as opened. helpWithoutBrowser() replaces this function to take the
        // other path.
        toolLauncher().openUrl = [this](const QUrl& u, const std::function<void()>&) { opened << u.toString(); };
        w = shownMain(conf->path());
    }

    // The window is closed while the recording launcher and the answering dialogs are still
    // installed, so whatever it does on closing still reaches them. Only then are the shared hooks
    // put back.
    void cleanup() {
        closeMain(w);
        toolLauncher() = saved;
        // Tests set this hook to lambdas that capture their local counters by reference. Left in
        // place, it would write to a stack frame that is gone.
        editorModalHook = nullptr;
        setDialogs(nullptr);
        // Leaves the work folder, which the next init() deletes when it replaces the pointer; the
        // process should not be standing in a folder that is being removed.
        QDir::setCurrent(QDir::tempPath());
    }

    // ---- the configuration dialog

    void defaultValuesSaveElevenLines() {
        // The dialog takes its file from lastPath on activation and starts with Save off. Filling
        // in the default values counts as a change and turns Save on, and a completed save turns
        // it off again.
        Tkconfig1* k = tools().kconfig();
        QVERIFY(QDir().mkpath(workFile(QStringLiteral("sub"))));
        w->settings().lastPath = workFile(QStringLiteral("k.cfg")).toStdString();
        k->formActivate();
        QVERIFY(!k->saveButton()->isEnabled());
        k->button1Click();
        QVERIFY(k->saveButton()->isEnabled());
        // Names pushed here answer the next file dialogs. When the list is empty, a file dialog
        // behaves as if it had been cancelled, which the second save below relies on.
        answers.files.push_back(workFile(QStringLiteral("sub/k.cfg")));
        k->saveButtonClick();
        // The help files default to the help folder installed beside the
        // program, never to a fixed Windows folder.
        const QByteArray helpDir = (QCoreApplication::applicationDirPath() + QStringLiteral("/share/kuvo/help")).toLocal8Bit();
        // The whole file is compared as bytes: eleven lines, each a label, a semicolon, a blank
        // and a value. Lines without a value still end in that blank. The help folder is the one
        // value that depends on where the test program lies, so it is computed and converted with
        // the local encoding.
        QCOMPARE(readFile(workFile(QStringLiteral("sub/k.cfg"))),
                 QByteArray("Name of workspace; ws.bnk\n"
                            "Name of workspace index; ws.ind\n"
                            "Name of default bank; \n"
                            "Name of default bank index; \n"
                            "Path to help files; ") +
                     helpDir +
                     "\nReserved for future use; x\n"
                     "Default regression limits; 1972 2005 2025\n"
                     "Default base year of workspace file; 1972\n"
                     "First month covered; 1\n"
                     "Default maximum number of observations per series in workspace; 600\n"
                     "Add file to run at startup; \n");
        QVERIFY(!k->saveButton()->isEnabled());
        // The save went to another folder than the one the dialog started in, and three places
        // have to follow it: the process's current folder, lastPath and the folder shown in the
        // dialog. lastPath now holds the folder alone, without the file name it held before.
        QCOMPARE(here(), workFile(QStringLiteral("sub")));
        QCOMPARE(QString::fromStdString(w->settings().lastPath), workFile(QStringLiteral("sub")));
        QCOMPARE(k->pwdText(), workFile(QStringLiteral("sub")));
        // A save cancelled leaves Save on and writes nothing.
        k->edit(KC_OBS)->setText(QStringLiteral("700"));
        // No file name is queued any more, so this save is cancelled. The 700 must still be
        // waiting in the dialog, and the file must still hold its old value.
        k->saveButtonClick();
        QVERIFY(k->saveButton()->isEnabled());
        QVERIFY(!readFile(workFile(QStringLiteral("sub/k.cfg"))).contains("700"));
    }

    void defaultValuesAndSaveFromTheKeyboard() {
        // A folder without k.cfg: the dialog shows the defaults already.
        // Default Values (Alt+D) and then Save (Alt+S) still asks for the
        // file and writes them, also when the keys come at once, as quick
        // typing or a queue of key events brings them; Escape closes the
        // dialog.
        Tkconfig1* k = tools().kconfig();
        QVERIFY(QDir().mkpath(workFile(QStringLiteral("empty"))));
        w->settings().lastPath = workFile(QStringLiteral("empty/k.cfg")).toStdString();
        answers.files.push_back(workFile(QStringLiteral("empty/k.cfg")));
        bool saveOn = false, closed = false;
        // showModalFromMain() blocks until the dialog closes, so the keys are sent from a zero
        // timer that fires inside its event loop. Results are carried out in flags, because a
        // QVERIFY that fails in the lambda returns from the lambda only, not from the test.
        QTimer::singleShot(0, k, [&] {
            activate(k);
            QWidget* f = QApplication::focusWidget();
            QVERIFY(f && f->window() == k);
            QVERIFY(!k->saveButton()->isEnabled());
            // The three keys follow each other without going back to the dialog's own event loop.
            // Alt+S therefore works only if Alt+D has already turned Save on by the time it
            // returns.
            pressKey(Qt::Key_D, Qt::AltModifier);
            saveOn = k->saveButton()->isEnabled();
            pressKey(Qt::Key_S, Qt::AltModifier);
            pressKey(Qt::Key_Escape);
            closed = !k->isVisible();
        });
        k->showModalFromMain();
        QVERIFY(saveOn);
        QVERIFY(closed);
        QVERIFY(answers.files.empty());  // the save dialog was shown and answered
        QVERIFY(readFile(workFile(QStringLiteral("empty/k.cfg"))).startsWith("Name of workspace; ws.bnk\n"));
    }

    // One row per way of writing the file. Limits that are missing take the last one read, so
    // "1980 1995" gives 1980, 1995, 1995. Reading stops at the first word that is not a number, so
    // "1980 to 1995" gives 1980 three times and the 1995 is not used.
    void readsTheFile_data() {
        QTest::addColumn<QByteArray>("limits");
        QTest::addColumn<QByteArray>("addLine");
        QTest::addColumn<QStringList>("want");  // rd1 rd2 rd3 addfile
        QTest::addColumn<bool>("tooLong");
        QTest::newRow("one limit") << QByteArray("1990") << QByteArray("") << QStringList{"1990", "1990", "1990", ""}
                                   << false;
        QTest::newRow("two limits") << QByteArray("1980 1995") << QByteArray("") << QStringList{"1980", "1995", "1995", ""}
                                    << false;
        QTest::newRow("a word second") << QByteArray("1980 to 1995") << QByteArray("")
                                       << QStringList{"1980", "1980", "1980", ""} << false;
        // The text from the # on is dropped, but the blank in front of it stays, so the expected
        // value ends in a blank.
        QTest::newRow("comment") << QByteArray("1980 1990 2000") << QByteArray("add init.add x # note")
                                 << QStringList{"1980", "1990", "2000", "add init.add x "} << false;
        // "add " and 120 letters make 124 characters, 24 over the limit of 100. The field is
        // expected to hold the first 100, that is "add " and 96 letters, and the two error lines
        // must appear.
        const QByteArray longLine = "add " + QByteArray(120, 'z');
        QTest::newRow("too long") << QByteArray("1980 1990 2000") << longLine
                                  << QStringList{"1980", "1990", "2000", QString::fromLatin1(longLine.left(100))} << true;
    }

    void readsTheFile() {
        QFETCH(QByteArray, limits);
        QFETCH(QByteArray, addLine);
        QFETCH(QStringList, want);
        QFETCH(bool, tooLong);
        QByteArray cfg = modelKcfg(limits.constData(), "1985", "45");
        // Works only as long as modelKcfg writes this line exactly so, with nothing after the
        // semicolon. If the text did not match, replace() would change nothing and the rows with
        // an add line would fail.
        cfg.replace("Add file to run at startup;\n", "Add file to run at startup; " + addLine + "\n");
        QVERIFY(QDir().mkpath(workFile(QStringLiteral("other"))));
        writeFile(workFile(QStringLiteral("other/k.cfg")), cfg);
        // The file lies in another folder than the current one, so this also checks that
        // activating the dialog moves the process there.
        w->settings().lastPath = workFile(QStringLiteral("other/k.cfg")).toStdString();
        Tkconfig1* k = tools().kconfig();
        k->formActivate();
        QCOMPARE(here(), workFile(QStringLiteral("other")));
        const QStringList got{k->edit(KC_RD1)->text(), k->edit(KC_RD2)->text(), k->edit(KC_RD3)->text(),
                              k->edit(KC_ADDFILE)->text()};
        QCOMPARE(got, want);
        QCOMPARE(k->edit(KC_DBY)->text(), QStringLiteral("1985"));
        QCOMPARE(k->edit(KC_OBS)->text(), QStringLiteral("45"));
        QCOMPARE(k->edit(KC_PATH)->text(), QStringLiteral("x"));
        QVERIFY(!k->saveButton()->isEnabled());
        // Compared with the flag instead of merely verified: the two lines have to appear for the
        // line that is too long and must be absent in the other rows.
        QCOMPARE(resultsHave(QStringLiteral("Error:  in \"add startup file\" line of configuration file.")), tooLong);
        QCOMPARE(resultsHave(QStringLiteral("Entry must not exceed 100 characters.")), tooLong);
        // Activated again while it stays open: not read again.
        k->edit(KC_RD1)->setText(QStringLiteral("2001"));
        k->formActivate();
        QCOMPARE(k->edit(KC_RD1)->text(), QStringLiteral("2001"));
        k->reject();
    }

    void browse() {
        Tkconfig1* k = tools().kconfig();
        w->settings().lastPath = workFile(QStringLiteral("k.cfg")).toStdString();
        k->formActivate();
        QCOMPARE(k->edit(KC_RD1)->text(), QStringLiteral("1990"));
        // Cancelled: nothing changes.
        k->loadButtonClick();
        QCOMPARE(k->edit(KC_RD1)->text(), QStringLiteral("1990"));
        QCOMPARE(here(), work->path());
        // A file elsewhere: its values, and its folder becomes current.
        QVERIFY(QDir().mkpath(workFile(QStringLiteral("b"))));
        writeFile(workFile(QStringLiteral("b/mine.cfg")), modelKcfg("1960 1970 1980", "1950", "80"));
        // The file need not be called k.cfg. Its first limit, 1960, replaces the 1990 read from
        // the work folder, which shows that the fields really come from the file chosen.
        answers.files.push_back(workFile(QStringLiteral("b/mine.cfg")));
        k->loadButtonClick();
        QCOMPARE(k->edit(KC_RD1)->text(), QStringLiteral("1960"));
        QCOMPARE(here(), workFile(QStringLiteral("b")));
        // A missing file is refused with the box.
        answers.files.push_back(workFile(QStringLiteral("b/none.cfg")));
        k->loadButtonClick();
        // The box is recorded as its title and its text with a bar between them.
        QCOMPARE(answers.boxes.last(), QStringLiteral("Error|Could not open file"));
        k->reject();
    }

    void helpMemo() {
        Tkconfig1* k = tools().kconfig();
        k->show();
        k->button2Click();
        QVERIFY(k->memo()->isVisible());
        QVERIFY(k->memo()->toPlainText().contains(QStringLiteral("Click on this window to return")));
        // The click goes to the viewport, because that child widget, and not the text edit around
        // it, receives the mouse in a Qt scroll area.
        QTest::mouseClick(k->memo()->viewport(), Qt::LeftButton);
        QVERIFY(!k->memo()->isVisible());
        k->reject();
    }

    // At program start the dialog appears when the current folder is the home folder or lies under
    // its Desktop, and stays away in any other folder tried here. init() has already started a
    // window in the work folder, so that one is closed first.
    void shownAtStartInHomeOrDesktop() {
        closeMain(w);
        const QString desk = home->path() + QStringLiteral("/Desktop/proj");
        const QString elsewhere = work->path();
        QVERIFY(QDir().mkpath(desk));
        for (const auto& [folder, wanted] : {std::pair<QString, bool>{home->path(), true}, {desk, true}, {elsewhere, false}}) {
            QDir::setCurrent(folder);
            bool shown = false;
            // Set up before shownMain, since the dialog would block inside that call. The lambda
            // rejects whatever modal window comes, but counts it only if it is the configuration
            // dialog.
            QTimer* t = onModal([&shown](QWidget* m) {
                shown = qobject_cast<QDialog*>(m) && m->objectName() == QLatin1String("kconfig1");
                static_cast<QDialog*>(m)->reject();
            });
            w = shownMain(conf->path());
            // Deleted only if it never fired; after firing it deletes itself. A timer left running
            // would reject the dialog expected in a later round.
            if (!shown) delete t;
            QVERIFY2(shown == wanted, qPrintable(folder));
            closeMain(w);
        }
        // Leaves a main window for cleanup() to close, as the other tests do.
        w = shownMain(conf->path());
    }

    void wsresetShowsItAndReadsAgain() {
        w->settings().lastPath = workFile(QStringLiteral("k.cfg")).toStdString();
        QString rd1;
        // wsreset blocks on the dialog, so the first limit is read out from inside and the dialog
        // is then cancelled. The command goes on after a Cancel: the working directory line still
        // appears.
        onModal([&rd1](QWidget* m) {
            rd1 = m->findChild<QLineEdit*>(QStringLiteral("rd1"))->text();
            static_cast<QDialog*>(m)->reject();
        });
        w->runCommandText("wsreset");
        QCOMPARE(rd1, QStringLiteral("1990"));
        QVERIFY(resultsHave(QStringLiteral("Your present working directory is ") + work->path()));
        // The file is changed behind the program's back. The second wsreset must show 1980 and not
        // the remembered 1990, and nobs must become 60, so both the dialog and the workspace read
        // the file again.
        writeFile(workFile(QStringLiteral("k.cfg")), modelKcfg("1980 2000 2010", "1970", "60"));
        rd1.clear();
        onModal([&rd1](QWidget* m) {
            rd1 = m->findChild<QLineEdit*>(QStringLiteral("rd1"))->text();
            static_cast<QDialog*>(m)->reject();
        });
        w->runCommandText("wsreset");
        QCOMPARE(rd1, QStringLiteral("1980"));
        QCOMPARE(nobs, 60);
        // A path that names k.cfg shows nothing.
        rd1.clear();
        QTimer* t = onModal([&rd1](QWidget* m) {
            rd1 = QStringLiteral("shown");
            static_cast<QDialog*>(m)->reject();
        });
        w->runCommandText("wsreset \"" + work->path().toStdString() + "/k.cfg\"");
        // Waiting for something not to happen: 30 ms leave the 5 ms timer several chances to see a
        // dialog if one had opened.
        QTest::qWait(30);
        if (rd1.isEmpty()) delete t;
        QVERIFY(rd1.isEmpty());
    }

    // OK with changed values saves first. When that save's file dialog was
    // cancelled the dialog closed anyway: the edits were lost and wsreset
    // read the old k.cfg. It stays open now; a second OK saves and closes.
    void okWithACancelledSaveKeepsTheEdits() {
        w->settings().lastPath = workFile(QStringLiteral("k.cfg")).toStdString();
        Tkconfig1* k = tools().kconfig();
        bool openAfterCancel = false, closedAfterSave = false;
        QString kept;
        // The modal action runs only once, so cancelling, checking and saving all happen in this
        // one call while the dialog stays open.
        onModal([&](QWidget* m) {
            QCOMPARE(m, static_cast<QWidget*>(k));
            activate(k);
            QWidget* f = QApplication::focusWidget();
            QVERIFY(f && f->window() == k);
            QCOMPARE(f->objectName(), QStringLiteral("wb"));
            pressKey(Qt::Key_A, Qt::ControlModifier);
            typeText(QStringLiteral("mine.bnk"));
            pressKey(Qt::Key_O, Qt::AltModifier);  // the save dialog: cancelled
            openAfterCancel = k->isVisible();
            kept = k->edit(KC_WB)->text();
            // With the dialog gone there is nothing to press the second Alt+O in. The checks after
            // the command then report the failure.
            if (!openAfterCancel) return;
            QVERIFY(k->saveButton()->isEnabled());
            // Queued only now, between the two presses of OK: the first finds no answer and is
            // cancelled, the second finds this one and saves.
            answers.files.push_back(workFile(QStringLiteral("k.cfg")));
            pressKey(Qt::Key_O, Qt::AltModifier);
            closedAfterSave = !k->isVisible();
        });
        typeCommand(*w, QStringLiteral("wsreset"));
        QVERIFY(openAfterCancel);
        QCOMPARE(kept, QStringLiteral("mine.bnk"));
        QVERIFY(closedAfterSave);
        QVERIFY(answers.files.empty());
        QVERIFY(readFile(workFile(QStringLiteral("k.cfg"))).startsWith("Name of workspace; mine.bnk\n"));
        // wsreset went on with the k.cfg just saved.
        QVERIFY(QString::fromLocal8Bit(wsbank->filename()).endsWith(QStringLiteral("mine.bnk")));
    }

    // The folder wsreset entered is remembered as a whole path. The word as
    // typed was remembered, and the configuration dialog, which moves to the
    // remembered folder, took a relative word from the folder it was already
    // in: after "wsreset .." or "wsreset ../k.cfg" it went one folder further
    // up, and its Cancel left the workspace read from there.
    void wsresetRemembersTheFolderItEntered_data() {
        QTest::addColumn<QString>("from");      // the folder the commands start in
        QTest::addColumn<QString>("first");     // wsreset without the dialog, or none
        QTest::addColumn<QString>("withDialog");
        QTest::addColumn<QString>("want");      // where the reset leaves kuvo
        QTest::newRow("up from sub") << "sub" << "" << "wsreset .." << "";
        QTest::newRow("k.cfg above, then the dialog") << "sub" << "wsreset ../k.cfg" << "wsreset" << "";
        // The first command enters sub, and the second, which names no folder, must stay there. If
        // the relative path were remembered, the dialog would look for a sub inside sub.
        QTest::newRow("k.cfg below, then the dialog") << "" << "wsreset sub/k.cfg" << "wsreset" << "sub";
    }

    void wsresetRemembersTheFolderItEntered() {
        QFETCH(QString, from);
        QFETCH(QString, first);
        QFETCH(QString, withDialog);
        QFETCH(QString, want);
        QVERIFY(QDir().mkpath(workFile(QStringLiteral("sub"))));
        writeFile(workFile(QStringLiteral("sub/k.cfg")), modelKcfg("1990 2000 2010", "1990", "30"));
        // A row that leaves a folder name empty means the work folder itself; any other name is a
        // folder below it.
        const QString start = from.isEmpty() ? work->path() : workFile(from);
        const QString wanted = want.isEmpty() ? work->path() : workFile(want);
        typeCommand(*w, QStringLiteral("cd ") + start);
        QCOMPARE(here(), start);
        if (!first.isEmpty()) typeCommand(*w, first);
        // Clears the lines of the commands typed so far, so that the checks below see only what
        // the command with the dialog printed.
        w->results()->clear();
        QString shownIn;
        onModal([&](QWidget* m) {
            QCOMPARE(m, static_cast<QWidget*>(tools().kconfig()));
            shownIn = tools().kconfig()->pwdText();
            activate(m);
            // Cancel does not stop the reset: the workspace is still read, and it must come from
            // the folder the dialog showed.
            pressKey(Qt::Key_Escape);  // Cancel
        });
        typeCommand(*w, withDialog);
        QCOMPARE(shownIn, wanted);
        QCOMPARE(here(), wanted);
        QCOMPARE(w->resultsLines().filter(QStringLiteral("Your present working directory is ")).last(),
                 QStringLiteral("Your present working directory is ") + wanted);
        QVERIFY2(w->resultsLines().filter(QStringLiteral("Warning:  Cannot")).isEmpty(),
                 qPrintable(w->resultsLines().join(QLatin1Char('|'))));
        QVERIFY2(answers.boxes.filter(QStringLiteral("Fatal Error")).isEmpty(), qPrintable(answers.boxes.join('|')));
        // The number of observations tells which k.cfg was read: the one in sub says 30, the one
        // in the work folder 40. The folder alone could be right while the wrong file was used.
        QCOMPARE(nobs, want == QLatin1String("sub") ? 30 : 40);
        QCOMPARE(QString::fromStdString(w->settings().lastPath), wanted);
    }

    // ---- the bank dialogs

    void rowCommands() {
        // The extension, in either case, chooses the command word and is cut off the name. Names
        // with a forward slash or a blank are put in quotation marks; backslashes alone do not
        // call for them. A dot in a folder name is not an extension, so "/my.data/kb" has none.
        // Only the vam extension sets the vam flag; vmk does not.
        const struct {
            const char* file;
            BankRowCommand::Kind kind;
            const char* text;
            bool vam;
        } cases[] = {
            {"kb.bnk", BankRowCommand::Ok, "bank kb b", false},
            {"/data/Model.BNK", BankRowCommand::Ok, "bank \"/data/Model\" b", false},
            {"C:\\Banks\\Model.BNK", BankRowCommand::Ok, "bank C:\\Banks\\Model b", false},
            {"/my.data/x.bnk", BankRowCommand::Ok, "bank \"/my.data/x\" b", false},
            {"./us.cbk", BankRowCommand::Ok, "cbk \"./us\" b", false},
            {"h.hbk", BankRowCommand::Ok, "hbk h b", false},
            {"io.VAM", BankRowCommand::Ok, "vam io b", true},
            {"m.vmk", BankRowCommand::Ok, "vmk m b", false},
            {"my banks/kb.bnk", BankRowCommand::Ok, "bank \"my banks/kb\" b", false},
            {"kb", BankRowCommand::NoExtension, "", false},
            {"/my.data/kb", BankRowCommand::NoExtension, "", false},
            {"x.txt", BankRowCommand::NotABank, "", false},
            // A quotation mark would end the quoted name and change the command.
            {"a\" x.bnk", BankRowCommand::BadName, "", false},
            {"a\nzap.bnk", BankRowCommand::BadName, "", false},
            {".txt", BankRowCommand::NotABank, "", false},
        };
        for (const auto& c : cases) {
            const BankRowCommand r = bankRowCommand(c.file, 'b');
            QVERIFY2(r.kind == c.kind, c.file);
            QCOMPARE(QString::fromStdString(r.text), QString::fromLatin1(c.text));
            QCOMPARE(r.vam, c.vam);
        }
    }

    // Rows and bank numbers part company after V. The letter w belongs to the workspace and has no
    // row, so rows 0 to 21 are A to V, and rows 22 to 24 are X, Y and Z, whose banks are numbers
    // 23 to 25. Row 22 thus fills banktype[23].
    void assignRows() {
        TAssignBank* d = tools().bankForms()->assignBank();
        const std::string kb = workFile(QStringLiteral("kb.bnk")).toStdString();
        w->runCommandText("bank kb z");
        d->formActivate();
        // Row 24 is z: the bank stays on the row of its letter.
        QCOMPARE(d->row(24)->bankFileName()->text(), QStringLiteral("kb.bnk"));
        QCOMPARE(d->row(24)->bankLetter()->text(), QStringLiteral("Bank Z"));
        QCOMPARE(d->row(22)->bankLetter()->text(), QStringLiteral("Bank X"));
        d->row(1)->bankFileName()->setText(QString::fromStdString(kb));
        d->row(22)->bankFileName()->setText(QString::fromStdString(kb));
        d->listBox1()->setCurrentRow(0);  // None
        // Set to a letter's number beforehand, so that the -1 expected below can come only from
        // the choice None.
        defvam = 3;
        tools().bankForms()->applyRows();
        QCOMPARE(banktype[1], 'w');
        QCOMPARE(std::string(banks[1]->filename()), kb);
        QCOMPARE(banktype[23], 'w');
        QCOMPARE(banktype[25], 'w');
        // The row of z was not touched, and its bank keeps the short name it was assigned with,
        // while b and x carry the full path typed into their rows.
        QCOMPARE(std::string(banks[25]->filename()), std::string("kb.bnk"));
        QCOMPARE(defvam, -1);
        d->formActivate();
        QCOMPARE(d->row(22)->bankFileName()->text(), QString::fromStdString(kb));
        // The row before X is V and has to stay empty. A slip by one between rows and bank numbers
        // would show up here.
        QCOMPARE(d->row(21)->bankFileName()->text(), QString());
    }

    void defaultVamFile() {
        QVERIFY(QFile::copy(QStringLiteral(KUVO_SOURCE_DIR "/tests/scripts/vam_kcfg/hist.vam"),
                            workFile(QStringLiteral("hist.vam"))));
        TAssignBank* d = tools().bankForms()->assignBank();
        // The mode list in a row starts from this global: 's' shows as "Simple". Choosing the
        // second entry and applying the rows writes 'a' back to it.
        vammode = 's';
        d->formActivate();
        TBankOpenItems* a = d->row(0);
        QVERIFY(!a->vamModes()->isEnabled());
        // Typing the name is enough to turn the mode list on; the extension is recognised in
        // capitals too.
        a->bankFileName()->setText(QStringLiteral("hist.VAM"));
        QVERIFY(a->vamModes()->isEnabled());
        QCOMPARE(a->vamModes()->currentText(), QStringLiteral("Simple"));
        a->vamModes()->setCurrentIndex(1);
        // The list begins with None, so an entry's row is one more than the bank number: row 1 is
        // A, and defvam becomes 0.
        d->listBox1()->setCurrentRow(1);  // A
        tools().bankForms()->applyRows();
        QCOMPARE(banktype[0], 'v');
        QCOMPARE(vammode, 'a');
        QCOMPARE(defvam, 0);
        // OK without touching the list keeps it; None gives none.
        d->formActivate();
        QCOMPARE(d->listBox1()->currentItem()->text(), QStringLiteral("A"));
        tools().bankForms()->applyRows();
        QCOMPARE(defvam, 0);
        d->listBox1()->setCurrentRow(0);
        tools().bankForms()->applyRows();
        QCOMPARE(defvam, -1);
        // vammode outlives the test, so it is left at 'a' on purpose and not at whatever the last
        // step made of it.
        vammode = 'a';
    }

    // Three rows hold names that cannot be assigned, each for a different reason, and the fourth
    // is emptied. Bank d was assigned beforehand so that the test can tell whether the emptied row
    // was acted on: banktype[3] must still be 'w'.
    void assignRowFailures() {
        TAssignBank* d = tools().bankForms()->assignBank();
        w->runCommandText("bank kb d");
        d->formActivate();
        d->row(0)->bankFileName()->setText(QStringLiteral("k\"b x.bnk"));
        d->row(1)->bankFileName()->setText(QStringLiteral("kb"));
        d->row(2)->bankFileName()->setText(QStringLiteral("x.txt"));
        d->row(3)->bankFileName()->clear();  // never reached
        // A number that differs from the choice made in the list. It must still be 5 afterwards,
        // because a run that ends among the rows does not get as far as the default VAM letter.
        defvam = 5;
        d->listBox1()->setCurrentRow(3);  // C
        w->results()->clear();
        tools().bankForms()->applyRows();
        QCOMPARE(answers.boxes.last(), QStringLiteral("Error|Error:  Bank name must include extension."));
        QCOMPARE(banktype[1], ' ');
        QCOMPARE(w->resultsLines().mid(0, 2),
                 (QStringList{QStringLiteral("Error:  the name \"k\"b x.bnk\" holds a quotation mark or a control "
                                             "character; it cannot be given to the bank commands."),
                              QStringLiteral("That file was not a bank.")}));
        QCOMPARE(banktype[0], ' ');
        QCOMPARE(banktype[3], 'w');
        QCOMPARE(defvam, 5);
        // The default VAM letter is looked at only after the rows.
        d->formActivate();
        QCOMPARE(d->listBox1()->currentItem()->text(), QStringLiteral("F"));
        d->listBox1()->setCurrentRow(3);
        d->row(2)->bankFileName()->clear();
        w->results()->clear();
        tools().bankForms()->applyRows();
        QVERIFY(resultsHave(QStringLiteral("Warning:  Bank c has not been assigned to a Vam file.")));
        QVERIFY(resultsHave(QStringLiteral("Cannot assign default Vam file.")));
        QCOMPARE(defvam, 5);
        QCOMPARE(banktype[3], 'w');
    }

    void listAndCloseAll() {
        tools().bankForms()->list1Click();
        QVERIFY(resultsHave(QStringLiteral("No databanks loaded.")));
        w->runCommandText("bank kb b");
        w->results()->clear();
        tools().bankForms()->list1Click();
        QCOMPARE(w->resultsLines().mid(0, 2),
                 (QStringList{QStringLiteral("1 databanks loaded:"),
                              QStringLiteral("Bank b: kb.bnk") + QString(45 - 6, QLatin1Char(' ')) +
                                  QStringLiteral("  Type: bnk ")}));
        TBankListForm* l = tools().bankForms()->bankList();
        l->fill();
        l->bankList()->setCurrentRow(0);
        // With a line selected OK ends the form with 1 and gives the letter of that line: b,
        // although it is the first line in the list.
        l->okClick();
        QCOMPARE(l->result(), 1);
        QCOMPARE(l->letter(), 'b');
        // Clearing the selection leaves the current row where it was. The result 2 shows that OK
        // goes by the selection and not by the current row.
        l->bankList()->clearSelection();
        l->okClick();
        QCOMPARE(l->result(), 2);
        w->results()->clear();
        action("CloseAllBanks1")->trigger();
        QVERIFY(resultsHave(QStringLiteral("close all:  All databanks closed.")));
        QCOMPARE(nbanks, 0);
    }

    // Bank > List Loaded Banks printed the list and left no window: the
    // list now stays on the screen, and the main window goes on taking
    // commands while it shows; a second listing fills it afresh.
    void listLoadedBanksShowsTheList() {
        typeCommand(*w, QStringLiteral("bank kb b"));
        w->results()->clear();
        // The menu is opened as a user would, Alt+B and then T, so the mnemonics are tested too.
        // The popup appears through the event loop, hence the waiting check before the second key.
        focusCommandBox(*w);
        pressKey(Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        pressKey(Qt::Key_T);
        TBankListForm* l = tools().bankForms()->bankList();
        QTRY_VERIFY(l->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(l->windowTitle(), QStringLiteral("Currently Assigned Banks"));
        const QString lineB = QStringLiteral("Bank b: kb.bnk") + QString(45 - 6, QLatin1Char(' ')) + QStringLiteral("  Type: bnk ");
        QCOMPARE(l->bankList()->count(), 1);
        QCOMPARE(l->bankList()->item(0)->text(), lineB);
        QCOMPARE(w->resultsLines().mid(0, 2), (QStringList{QStringLiteral("1 databanks loaded:"), lineB}));
        // Not modal: a command typed meanwhile runs, and the listing taken
        // again shows its bank.
        typeCommand(*w, QStringLiteral("bank kb c"));
        QCOMPARE(banktype[2], 'w');
        QVERIFY(l->isVisible());
        QAction* item = action("List1");
        QVERIFY(item);
        item->trigger();
        QCOMPARE(l->bankList()->count(), 2);
        QVERIFY(l->isVisible());
        // Escape, where the keyboard is, closes it as Cancel does.
        activate(l);
        pressKey(Qt::Key_Escape);
        QVERIFY(!l->isVisible());
    }

    // The bank list shows a line whole, its "Type:" column too, and no line
    // looks chosen before the user picks one: the list taking the focus
    // marks none, and Enter there is OK without a choice.
    void bankListShowsWholeLinesAndNoFalseChoice() {
        w->runCommandText("bank kb b");
        TBankListForm* l = tools().bankForms()->bankList();
        QListWidget* list = l->bankList();
        bool checked = false;
        // pickBank() shows the form modally and blocks, so the checks run inside its event loop.
        // The flag tells the test whether the lambda got as far as pressing Enter.
        QTimer::singleShot(0, l, [&] {
            activate(l);
            QCOMPARE(list->count(), 1);
            const int need = list->fontMetrics().horizontalAdvance(list->item(0)->text());
            QVERIFY2(list->viewport()->width() >= need,
                     qPrintable(QStringLiteral("%1 < %2").arg(list->viewport()->width()).arg(need)));
            // Qt's item views by themselves make the first item current when the focus arrives and
            // nothing is current. The form has to prevent that, or the user would see a choice
            // that was never made.
            list->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
            QVERIFY(!list->currentIndex().isValid());
            QVERIFY(list->selectedItems().isEmpty());
            pressKey(Qt::Key_Return);
            checked = true;
        });
        QCOMPARE(tools().bankForms()->pickBank(), 2);
        QVERIFY(checked);
        QVERIFY(!l->isVisible());
    }

    // ---- the Look window

    void look() {
        // Three lines: row 0 is the title, row 1 names gdp and row 2 names pop. The odd blanks
        // around the gdp line are there to show which of them survive when it is read.
        writeFile(workFile(QStringLiteral("kb.stb")), "Stub of kb\n   gdp ; Gross output  \npop ; people\n");
        w->runCommandText("zip");
        w->runCommandText("bank kb b");
        w->runCommandText("bank kb d");
        w->results()->clear();
        // Without a letter look has to pick a bank itself, and of b and d it takes d.
        w->runCommandText("look");
        TLookForm* f = tools().lookForm();
        QVERIFY(f->isVisible());
        QCOMPARE(lookbank, 'd');
        QCOMPARE(f->windowTitle(), QStringLiteral("kb.bnk"));
        QVERIFY(resultsHave(QStringLiteral("Looking at stub file kb.stb.")));
        QCOMPARE(f->lookWin()->count(), 3);
        QCOMPARE(f->lookWin()->currentRow(), 0);
        f->lookHomeClick();
        // Home goes to row 1, the first line below the title, and not to row 0.
        QCOMPARE(f->lookWin()->currentRow(), 1);
        w->results()->clear();
        // Enter where the keyboard sends it: the list holds the focus.
        activate(f);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->lookWin()));
        pressKey(Qt::Key_Return);
        QVERIFY(resultsHave(QStringLiteral("   gdp ; Gross output  ")));
        // The first word of the line is joined to the letter of the bank being looked at, which
        // gives d.gdp. The title kept from the line loses its blanks at the end but not those at
        // the start.
        QVERIFY(resultsHave(QStringLiteral("d.gdp")));
        QCOMPARE(titlebuf, std::string("   gdp ; Gross output"));
        QCOMPARE(f->lookline(), 1);

        // Find (going round from the last line: lookFindGoesRoundToTheFirstLine).
        int sorry = 0;
        // Stands in for showing the "not found" notice: each one is counted and the hook answers
        // at once, so no window waits for a click.
        editorModalHook = [&sorry](QDialog&) {
            ++sorry;
            return 0;
        };
        // Find again (F3, pressed in the window) before any search: the
        // notice, nothing moves.
        activate(f);
        pressKey(Qt::Key_F3);
        QCOMPARE(sorry, 1);
        QCOMPARE(f->lookWin()->currentRow(), 1);
        sorry = 0;
        // Ctrl+F opens the find dialog.
        activate(f);
        pressKey(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(f->findDialog()->isVisible());
        // A double-click on a line reads that line (its series is then looked
        // up in the bank).
        activate(f);
        w->results()->clear();
        QListWidget* list = f->lookWin();
        // Item rectangles are in viewport coordinates, so the clicks go to the viewport. A plain
        // click comes before the double-click, as it does with a real mouse.
        const QPoint at = list->visualItemRect(list->item(2)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY2(resultsHave(QStringLiteral("pop ; people")), qPrintable(w->resultsLines().join('|')));
        QCOMPARE(f->lookline(), 2);
        // Up from the first line starts at the second and goes back.
        f->lookWin()->setCurrentRow(0);
        f->findDialog()->findEdit->setText(QStringLiteral("stub"));
        f->findDialog()->up->setChecked(true);
        f->lookFindDlgFind();
        QCOMPARE(f->lookWin()->currentRow(), 0);
        QCOMPARE(sorry, 0);
        // Down from the last line goes on at the top: row 0 has no gdp, row 1 has. The capitals in
        // the search text do not matter while the case box is off.
        f->lookWin()->setCurrentRow(2);
        f->findDialog()->findEdit->setText(QStringLiteral("GDP"));
        f->findDialog()->down->setChecked(true);
        f->lookFindDlgFind();
        QCOMPARE(f->lookWin()->currentRow(), 1);
        f->findDialog()->findEdit->setText(QStringLiteral("nothing"));
        f->lookFindDlgFind();
        QCOMPARE(sorry, 1);
        // The same text that was found a moment ago now fails, since the file has gdp in small
        // letters only; the notice count rises from 1 to 2.
        f->findDialog()->matchCase->setChecked(true);
        f->findDialog()->findEdit->setText(QStringLiteral("GDP"));
        f->lookFindDlgFind();
        QCOMPARE(sorry, 2);

        // A missing stub file: the two warnings, the box, the window closed.
        QVERIFY(QFile::remove(workFile(QStringLiteral("kb.stb"))));
        w->results()->clear();
        w->runCommandText("look b");
        QVERIFY(resultsHave(QStringLiteral("Warning:  Stub file kb.stb not found.")));
        QVERIFY(resultsHave(QStringLiteral("Looking in directory ") + work->path()));
        QCOMPARE(answers.boxes.last(), QStringLiteral("Warning|Warning:  not found!"));
        QVERIFY(!f->isVisible());
        // A missing stub file is reported by warnings and a box, yet the command itself still
        // counts as carried out.
        QCOMPARE(f->open('b'), CMD_OK);
    }

    // Find down from the last line goes round to the top. It started again
    // at the second line, so a text only on the first line (the stub file's
    // title) was never found.
    void lookFindGoesRoundToTheFirstLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");  // -1: "Sorry, Not Found"
        QTest::newRow("only the first line") << "HISTORY" << 0;
        QTest::newRow("the second line") << "gross" << 1;
        QTest::newRow("the last line itself") << "people" << 2;
        QTest::newRow("no line") << "investment" << -1;
    }

    void lookFindGoesRoundToTheFirstLine() {
        QFETCH(QString, text);
        QFETCH(int, found);
        writeFile(workFile(QStringLiteral("kb.stb")), "The history bank\ngdp ; Gross output\npop ; people\n");
        typeCommand(*w, QStringLiteral("bank kb b"));
        typeCommand(*w, QStringLiteral("look b"));
        TLookForm* f = tools().lookForm();
        QVERIFY(f->isVisible());
        int sorry = 0;
        editorModalHook = [&sorry](QDialog&) {
            ++sorry;
            return 0;
        };
        // The last line chosen with End in the list, then Ctrl+F, the text
        // and Enter (Find Next) in the find dialog, down as it starts.
        activate(f);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->lookWin()));
        pressKey(Qt::Key_End);
        QCOMPARE(f->lookWin()->currentRow(), 2);
        pressKey(Qt::Key_F, Qt::ControlModifier);
        FindDialog* d = f->findDialog();
        QVERIFY(d->isVisible());
        QVERIFY(d->down->isChecked());
        activate(d);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->findEdit));
        // Selects whatever the field already holds, so that the typed text replaces it instead of
        // being added to it.
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(text);
        pressKey(Qt::Key_Return);
        QCOMPARE(sorry, found < 0 ? 1 : 0);
        // A search that finds nothing must leave the chosen line alone, so the row is then still
        // 2.
        QCOMPARE(f->lookWin()->currentRow(), found < 0 ? 2 : found);
        editorModalHook = nullptr;
        d->close();
        f->close();
    }

    void lookLetters() {
        w->runCommandText("bank kb b");
        w->results()->clear();
        // Case matters here: a capital W is taken as a position without a bank, while a small w is
        // known as the workspace and refused with a line of its own.
        w->runCommandText("look W");
        QCOMPARE(w->resultsLines().mid(0, 2),
                 (QStringList{QStringLiteral("No bank is assigned at position W"),
                              QStringLiteral(" No bank found to examine.  Assign a bank first!")}));
        w->results()->clear();
        w->runCommandText("look w");
        QVERIFY(resultsHave(QStringLiteral("The workspace bank currently cannot be viewed with the look command.")));
        QVERIFY(!tools().lookForm()->isVisible());
    }

    // ---- the remaining tools

    void clearWords() {
        // The first four words clear the pane, and the last is too short and must not. One loop
        // serves both, comparing "is empty" with "is not cl".
        for (const char* word : {"cle", "clea", "clear", "cls", "cl"}) {
            w->qtHost().appendLine("something");
            // Puts the line into the pane before the word runs. Without it an empty pane would
            // prove nothing.
            w->qtHost().flush();
            w->runCommandText(word);
            const bool empty = w->results()->toPlainText().isEmpty();
            QVERIFY2(empty == (std::string(word) != "cl"), word);
            w->results()->clear();
        }
        w->qtHost().appendLine("again");
        action("Clearresults1")->trigger();
        QVERIFY(w->results()->toPlainText().isEmpty());
    }

    void openEditorAndClipboard() {
        const int before = w->editors()->editorCount();
        action("Editor1")->trigger();
        QCOMPARE(w->editors()->editorCount(), before + 1);
        // Without the command box's focus Copy takes the results pane's
        // selection and Paste puts nothing there.
        w->qtHost().appendLine("copy me");
        w->qtHost().flush();
        // Copy and Paste act on the command box when that has the focus, so the focus is moved
        // away first. Where the platform does not allow that, the test is skipped, as it would be
        // testing the other case.
        w->results()->setFocus();
        QTextCursor c = w->results()->textCursor();
        c.select(QTextCursor::Document);
        w->results()->setTextCursor(c);
        if (w->cmdBox()->hasFocus()) QSKIP("the results pane cannot take the focus here");
        action("Copy1")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copy me"));
        action("Paste1")->trigger();
        QCOMPARE(w->results()->toPlainText(), QStringLiteral("copy me"));
    }

    void fontAndBackground() {
        // The dialogs' answers: a font of 15 points, bold, and red.
        struct Chooser : AnsweringDialogs {
            bool chooseFont(QWidget*, QFont& f) override {
                f.setPointSize(15);
                f.setBold(true);
                return true;
            }
            bool chooseColor(QWidget*, QColor& c) override {
                c = QColor(255, 0, 0);
                return true;
            }
        } chooser;
        setDialogs(&chooser);
        mainautofontsize = false;
        action("FontDlg")->trigger();
        QCOMPARE(mainfont.size, 15);
        QVERIFY(mainfont.bold);
        QCOMPARE(w->results()->font().pointSize(), 15);
        action("BackgroundColor1")->trigger();
        // The colour is kept as a number with red in the low byte, so pure red, (255, 0, 0), is
        // 255.
        QCOMPARE(mainfont.background, 255);
        QCOMPARE(w->results()->palette().color(QPalette::Base), QColor(255, 0, 0));
        // Cancelled: nothing changes.
        setDialogs(&answers);
        action("FontDlg")->trigger();
        action("BackgroundColor1")->trigger();
        QCOMPARE(mainfont.size, 15);
        QCOMPARE(mainfont.background, 255);
    }

    void changeDirectory() {
        QVERIFY(QDir().mkpath(workFile(QStringLiteral("next"))));
        // The box must open with the current folder in it. The new one is typed and confirmed from
        // inside the modal loop, and afterwards the global workdir has to agree with the line
        // printed.
        onModal([this](QWidget* m) {
            auto* d = static_cast<TChDirForm*>(m);
            QCOMPARE(d->editBox()->text(), work->path());
            d->editBox()->setText(workFile(QStringLiteral("next")));
            d->okClick();
        });
        action("ChangeDir")->trigger();
        QVERIFY(resultsHave(QStringLiteral("Your present working directory is ") + workFile(QStringLiteral("next"))));
        QCOMPARE(QString::fromStdString(workdir), workFile(QStringLiteral("next")));
        // A folder that cannot be entered leaves the current one.
        onModal([this](QWidget* m) {
            auto* d = static_cast<TChDirForm*>(m);
            d->editBox()->setText(workFile(QStringLiteral("none")));
            d->okClick();
        });
        action("ChangeDir")->trigger();
        QCOMPARE(here(), workFile(QStringLiteral("next")));
    }

    void console() {
        // The first terminal found; TERMINAL before the usual names.
        onPath[QStringLiteral("xterm")] = QStringLiteral("/usr/bin/xterm");
        onPath[QStringLiteral("konsole")] = QStringLiteral("/usr/bin/konsole");
        qunsetenv("TERMINAL");
        action("DOS1")->trigger();
        QCOMPARE(started, QStringList{QStringLiteral("/usr/bin/konsole||") + QString::fromStdString(workdir)});
        // The variable holds a bare name, which still goes through the search for programs: what
        // is started is the path found for it, not the name.
        qputenv("TERMINAL", "myterm");
        onPath[QStringLiteral("myterm")] = QStringLiteral("/opt/myterm");
        w->runCommandText("dos");
        QCOMPARE(started.last(), QStringLiteral("/opt/myterm||") + QString::fromStdString(workdir));
        qunsetenv("TERMINAL");
        // With nothing left to find, no start may be attempted, and the user is told both in the
        // results pane and in a box.
        onPath.clear();
        started.clear();
        action("DOS1")->trigger();
        QVERIFY(started.isEmpty());
        QVERIFY(resultsHave(QStringLiteral("The command.com program cannot be found.")));
        QCOMPARE(answers.boxes.last(), QStringLiteral("Error|Cannot launch console"));
    }

    void wordProcessor() {
        QAction* a = action("WordPad1");
        QCOMPARE(a->text(), QStringLiteral("Open &Word Processor"));
        // With only abiword present it is started without arguments. Once libreoffice can be found
        // too it is preferred, and it needs --writer to open as a word processor.
        onPath[QStringLiteral("abiword")] = QStringLiteral("/usr/bin/abiword");
        a->trigger();
        QCOMPARE(started.last(), QStringLiteral("/usr/bin/abiword||") + QString::fromStdString(workdir));
        onPath[QStringLiteral("libreoffice")] = QStringLiteral("/usr/bin/libreoffice");
        a->trigger();
        QCOMPARE(started.last(), QStringLiteral("/usr/bin/libreoffice|--writer|") + QString::fromStdString(workdir));
        onPath.clear();
        started.clear();
        a->trigger();
        QVERIFY(started.isEmpty());
        QVERIFY(resultsHave(QStringLiteral("Error:  no word processor found.")));
    }

    void helpPages() {
        const QString dir = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/share/kuvo/help/")).toString();
        w->runCommandText("h");
        action("Tutorial1")->trigger();
        action("HelpRefenence")->trigger();
        action("OnlineHelp1")->trigger();  // no address set: nothing opens
        w->settings().web[2] = "https://example.org/kuvo/";
        action("WebSite1")->trigger();
        // Only one of these two actions leads to the address set above: the list below holds it
        // once.
        action("CheckForUpdates1")->trigger();
        QCOMPARE(opened, (QStringList{dir + QStringLiteral("index.html"), dir + QStringLiteral("source/kuvoTutorial.html"),
                                      dir + QStringLiteral("source/referencemanual.html"),
                                      QStringLiteral("https://example.org/kuvo/")}));
        w->settings().web[2].clear();

        // F1, typed into the widget that has the focus, opens the reference.
        opened.clear();
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_F1);
        QCOMPARE(opened, QStringList{dir + QStringLiteral("source/referencemanual.html")});

        // A help folder named in k.cfg that holds an index comes first.
        QTemporaryDir own;
        // An empty index.html is enough for the folder to be taken. The tutorial page does not
        // exist in it, and its address is handed to the browser all the same.
        QFile index(own.path() + QStringLiteral("/index.html"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.close();
        kcfghelpdir = own.path().toStdString();
        opened.clear();
        action("HelpContents")->trigger();
        action("Tutorial1")->trigger();
        // Cleared before the comparison, because a QCOMPARE that fails leaves the test at once and
        // the setting would reach the tests that follow.
        kcfghelpdir.clear();
        const QString owndir = QUrl::fromLocalFile(own.path() + QStringLiteral("/")).toString();
        QCOMPARE(opened, (QStringList{owndir + QStringLiteral("index.html"), owndir + QStringLiteral("source/kuvoTutorial.html")}));
    }

    void helpWithoutBrowser() {
        // No browser takes the page: F1, typed where the keyboard sends it,
        // shows the reference in the help window, and the results pane says
        // where the pages are.
        toolLauncher().openUrl = [this](const QUrl& u, const std::function<void()>& failed) {
            opened << u.toString();
            QTimer::singleShot(0, failed);
        };
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/share/kuvo/help");
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_F1);
        QTRY_VERIFY(tools().helpViewer() && tools().helpViewer()->isVisible());
        HelpViewer* v = tools().helpViewer();
        QCOMPARE(v->browser()->source(), QUrl::fromLocalFile(dir + QStringLiteral("/source/referencemanual.html")));
        QCOMPARE(v->windowTitle(), QStringLiteral("Kuvo Help: Reference manual - kuvo"));
        QVERIFY(v->browser()->toPlainText().contains(QStringLiteral("Reference manual")));
        QVERIFY(resultsHave(QStringLiteral("No web browser could be started.  The help pages are in ") + dir +
                            QLatin1Char(';')));
        QVERIFY(resultsHave(dir + QStringLiteral("/source/referencemanual.html is shown in Kuvo's help window.")));
        // The help command: the contents, in the same window.
        w->runCommandText("help");
        QTRY_COMPARE(v->browser()->source(), QUrl::fromLocalFile(dir + QStringLiteral("/index.html")));
        QCOMPARE(tools().helpViewer(), v);
        // A page that is not there: said so, and the window is not changed.
        kcfghelpdir = work->path().toStdString();
        writeFile(workFile(QStringLiteral("index.html")), "<title>own</title>");
        action("Tutorial1")->trigger();
        // Cleared right after the action, before the failure has been reported. The message must
        // still name the page in the work folder, so the page is settled when the action runs and
        // not looked up again afterwards.
        kcfghelpdir.clear();
        QTRY_VERIFY(resultsHave(QStringLiteral("No web browser could be started, and the help page ") +
                                workFile(QStringLiteral("source/kuvoTutorial.html")) + QStringLiteral(" was not found.")));
        QCOMPARE(v->browser()->source(), QUrl::fromLocalFile(dir + QStringLiteral("/index.html")));
        v->close();
    }

    void browserStartsOrFails() {
        // The browser the desktop names: xdg-open, else $BROWSER (%s stands
        // for the page); failed runs when none starts or it fails.
        QTemporaryDir bin;
        const QString log = bin.path() + QStringLiteral("/log");
        // This script writes its arguments to the log, and the other only exits with 4. Both name
        // /bin/sh by its full path and need no other program, so they still run when PATH holds
        // nothing but this folder.
        writeFile(bin.path() + QStringLiteral("/good"), ("#!/bin/sh\necho \"$@\" > " + log.toStdString() + "\n").c_str());
        writeFile(bin.path() + QStringLiteral("/bad"), "#!/bin/sh\nexit 4\n");
        for (const char* f : {"/good", "/bad"})
            QFile::setPermissions(bin.path() + QLatin1String(f), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
        // With this folder as the whole PATH, an xdg-open installed on the machine cannot be
        // found, and $BROWSER decides.
        qputenv("PATH", bin.path().toLocal8Bit());
        const QUrl page = QUrl::fromLocalFile(QStringLiteral("/opt/kuvo help/index.html"));
        struct Case {
            const char* browser;
            bool fails;
        } cases[] = {{nullptr, true}, {"missing:good --new %s", false}, {"bad", true}, {"nowhere", true}};
        for (const Case& c : cases) {
            if (c.browser) qputenv("BROWSER", c.browser); else qunsetenv("BROWSER");
            // A log left by an earlier case would satisfy the wait below at once.
            QFile::remove(log);
            bool failed = false;
            startBrowser(page, [&failed] { failed = true; });
            if (c.fails) {
                QTRY_VERIFY2(failed, c.browser ? c.browser : "no BROWSER");
            } else {
                // The shell creates the log before echo writes to it, so the size is checked as
                // well as the existence.
                QTRY_VERIFY(QFile::exists(log) && QFile(log).size() > 0);
                // Gives a failure that is reported late the time to arrive, so that the next check
                // means something.
                QTest::qWait(200);
                QVERIFY(!failed);
                QFile f(log);
                QVERIFY(f.open(QIODevice::ReadOnly));
                // %s has become the page's address in encoded form: the blank in the folder name
                // arrives as %20, which also keeps it a single argument.
                QCOMPARE(f.readAll(), QByteArray("--new file:///opt/kuvo%20help/index.html\n"));
            }
        }
        qputenv("PATH", path);
        // qgetenv gives a null value for a variable that was not set and an empty one for a
        // variable set to nothing. Testing for null puts back exactly what was there.
        if (browser.isNull()) qunsetenv("BROWSER"); else qputenv("BROWSER", browser);
    }

    void zapAndWorkspaceBank() {
        w->runCommandText("f x = 1");
        action("Zap1")->trigger();
        QVERIFY(resultsHave(QStringLiteral("zap:  Workspace cleared.")));
        // find() gives -1 for a name the bank does not hold; any other result is a position, which
        // may be 0.
        QCOMPARE(wsbank->find("x"), -1);
        // Answers the file dialog of the action. The workspace then works under the full path
        // chosen, and gdp, a series of that bank, can be found in it.
        answers.files.push_back(workFile(QStringLiteral("kb.bnk")));
        action("AssignWSBank1")->trigger();
        QCOMPARE(std::string(wsbank->filename()), workFile(QStringLiteral("kb.bnk")).toStdString());
        QVERIFY(wsbank->find("gdp") >= 0);
    }
};

// Makes the QApplication and runs the private slots. The include after it brings in the
// meta-object code, which is needed here because the class is declared in this source file and not
// in a header.
QTEST_MAIN(MainToolsTest)
#include "maintools_test.moc"
