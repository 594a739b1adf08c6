// The model-tool dialogs driven offscreen with fake tools in KUVO_TOOLDIR:
// the Tables dialog and tables.in, the model builder and Build.cfg, the two
// fix-tool dialogs, Express Tables and Build Macro Model, the scripts they
// write and the console they run in.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

#include "answers.h"
#include "modelkit.h"
#include "lang/tokens.h"
#include "series/groups.h"
#include "shell/fixtoolforms.h"
#include "shell/mainwindow.h"
#include "shell/modelmenu.h"
#include "shell/scriptrunner.h"
#include "shell/tablesform.h"
#include "shell/vanteqform.h"

namespace {
// Each test starts with this text as k.cfg in a new working folder, written before the main window
// is made.
const QByteArray kKcfg = modelKcfg("1990 2000 2010", "1990", "40");

// The fake tools are slow ones: a caller that does not wait finds no trace.
void slowTool(const QString& dir, const char* name) {
    fakeTool(dir + QLatin1Char('/') + QLatin1String(name), true);
}
}  // namespace

// QtTest calls the private slots in order: initTestCase once, then init and cleanup around each
// test, and around each row where a test has a _data slot. The fake tool folder lasts for the
// whole run. The window, both folders and the queued dialog answers are new for each test, so no
// test may count on what another left behind.
class ModelToolsTest : public QObject {
    Q_OBJECT
    AnsweringDialogs answers;
    // A member, not a local of initTestCase: the folder is deleted with this object, and
    // KUVO_TOOLDIR must name a living folder through the last test.
    QTemporaryDir toolRoot;
    QString tools;  // the fake tool folder; its name has a blank and a quote
    // Replaced in init, which is also what deletes the folders of the test before. They therefore
    // still exist while cleanup closes the window.
    std::unique_ptr<QTemporaryDir> work, conf;
    std::unique_ptr<TMain> w;
    // What the two group store hooks saw, in order. Tests compare the whole list, so an extra
    // close or open fails as surely as a missing one.
    QStringList groupEvents;

    // Valid between init and cleanup, as the menu is reached through the window made there.
    ModelMenu& menu() { return *w->modelMenu(); }
    QString workFile(const char* name) const { return work->path() + QLatin1Char('/') + QLatin1String(name); }
    // Compares whole lines; a longer line that merely contains the text does not count.
    bool resultsHave(const QString& line) { return w->resultsLines().contains(line); }

private slots:
    void initTestCase() {
        // The blank and the quote make a script fail if it puts the folder in unquoted, or in
        // single quotes without treating the quote inside.
        tools = toolRoot.path() + QStringLiteral("/tools dir'x");
        QVERIFY(QDir().mkpath(tools));
        for (const char* t : {"vevozed", "vanteq", "make", "Quorlixer", "Rostle", "build"}) slowTool(tools, t);
        qputenv("KUVO_TOOLDIR", tools.toLocal8Bit());
        // A pause line becomes a read (see batchLinesBecomeSh). With the input closed that read
        // meets end of file and returns, so a script with a pause ends without anyone pressing
        // Enter.
        ScriptConsole::closeInputAtStart = true;
        // No script may hang a test: a watchdog ends it.
        ScriptConsole::started = [](ScriptConsole& c) {
            // The console is the timer's context object, so a console destroyed within the 30
            // seconds takes the timer with it and the captured reference is not used afterwards.
            QTimer::singleShot(30000, &c, [&c] { c.terminate(); });
        };
    }

    void init() {
        // Assigning a new value drops the queued file names, the recorded boxes and the hooks of
        // the test before, while the address handed to setDialogs stays the same.
        answers = AnsweringDialogs();
        setDialogs(&answers);
        work = std::make_unique<QTemporaryDir>();
        conf = std::make_unique<QTemporaryDir>();
        // Set before the window is made. The forms are given bare names such as tables.in, and the
        // tests look for the results in this folder.
        QDir::setCurrent(work->path());
        writeFile(workFile("k.cfg"), kKcfg);
        // These three names are globals that outlive the window, so they are put back for each
        // test.
        buildCfgName = "Build.cfg";
        quorlixCfgName = "Quorlixer.cfg";
        rostleCfgName = "Rostle.cfg";
        w = shownMain(conf->path());
        // The group store's hooks record their order and whether the tool
        // had run when the store was opened again.
        groupEvents.clear();
        // Drops the store first and then looks at the pointer. "close:still open" matches no
        // expected list, so a store that did not really close fails the test.
        groupStoreHooks().close = [this] {
            dropgrouphome();
            groupEvents << (grouphome ? QStringLiteral("close:still open") : QStringLiteral("close"));
        };
        // The scripts leave ran.log behind when they run. Finding it here shows that the caller
        // waited for the script before opening the store again; a caller that went on at once
        // would record "open:no run".
        groupStoreHooks().open = [this] {
            remakegrouphome();
            groupEvents << (QStringLiteral("open:") + (exists("ran.log") ? QStringLiteral("after run")
                                                                          : QStringLiteral("no run")));
        };
    }

    void cleanup() {
        // The window goes first, while the answering dialogs and the recording hooks are still in
        // place for whatever closing it calls.
        closeMain(w);
        // The recording hooks capture this object, so the plain functions are put back once the
        // window is gone.
        groupStoreHooks() = GroupStoreHooks{dropgrouphome, remakegrouphome};
        setDialogs(nullptr);
        // Leaves the working folder, since the next init deletes it.
        QDir::setCurrent(QDir::tempPath());
        // One test points the variable at a folder of its own that is deleted when it returns;
        // this brings back the shared one even if that test failed halfway.
        qputenv("KUVO_TOOLDIR", tools.toLocal8Bit());
    }

    // ---- the line table and the script files

    void batchLinesBecomeSh() {
        // The blank in the folder shows why the path line needs its double quotes.
        const std::string t = "/opt/k tools";
        const struct {
            const char* bat;
            const char* sh;
        } cases[] = {
            {"pause", "printf 'Press Enter to continue . . . '; read -r reply"},
            {"cls;", "printf '\\f'"},
            {"path c:\\qmx;c:\\cc\\bin;%PATH%;", "PATH=\"/opt/k tools:$PATH\"; export PATH"},
            {"echo Running Vanteq.exe.", "echo 'Running Vanteq.'"},
            {"echo it's Quorlixer.exe here", "echo 'it'\\''s Quorlixer here'"},
            {"vanteq.exe master", "vanteq master"},
            {"Rostle.exe", "Rostle"},
            {"make -frun.mak", "make -frun.mak"},
            // no vevozed in that folder: the bare name
            {"vevozed.exe tables.in", "vevozed tables.in"},
        };
        // The folders listed on a path line are dropped: the tool folder is put before the
        // existing $PATH instead. An .exe ending goes both from commands and from echoed text, so
        // "Running Vanteq.exe." keeps just its full stop. A quote in echoed text closes the quoted
        // string, stands escaped, and opens it again.
        for (const auto& c : cases) QCOMPARE(QString::fromStdString(shline(c.bat, t)), QString::fromLatin1(c.sh));
        // Characters that are live inside double quotes are escaped in the path line.
        QCOMPARE(QString::fromStdString(shline("path x", "/a\"b$c`d\\e")),
                 QStringLiteral("PATH=\"/a\\\"b\\$c\\`d\\\\e:$PATH\"; export PATH"));
    }

    void consoleShowsBothStreamsClearsOnFormFeedAndFeedsInput() {
        // The form feed wipes "one", so the text starts at "two". The line sent to stderr lands in
        // the same text, and the exit status 3 comes back as the result of runAndWait.
        writeFile(workFile("c.sh"), "printf 'one\\n'; printf '\\f'; echo two; echo err >&2; exit 3\n");
        {
            ScriptConsole c(nullptr, QStringLiteral("c"));
            QCOMPARE(c.runAndWait({QStringLiteral("c.sh")}, work->path()), 3);
            QCOMPARE(c.text(), QStringLiteral("two\nerr\n"));
        }
        // A line typed into the console reaches the script's input.
        writeFile(workFile("r.sh"), "read -r l; echo \"got $l\"\n");
        // The input has to stay open here; closed at the start, the read would end before anything
        // could be typed.
        ScriptConsole::closeInputAtStart = false;
        // Kept so that the replacement can still call the watchdog, and so that it can be put back
        // afterwards.
        auto saved = ScriptConsole::started;
        ScriptConsole::started = [saved](ScriptConsole& c) {
            saved(c);
            // Typed once the console shows, where the keyboard sends it.
            QTimer::singleShot(0, &c, [&c] {
                auto* in = c.findChild<QLineEdit*>(QStringLiteral("ConsoleInput"));
                activate(&c);
                // A failed check in here leaves just this lambda. Nothing is then typed, the
                // script stays in its read, and the watchdog ends it after 30 seconds.
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(in));
                typeText(QStringLiteral("abc"));
                pressKey(Qt::Key_Return);
            });
        };
        ScriptConsole c(nullptr, QStringLiteral("r"));
        const int status = c.runAndWait({QStringLiteral("r.sh")}, work->path());
        // Both statics are restored before the checks, because a failing QCOMPARE returns at once
        // and would leave them changed for later tests.
        ScriptConsole::started = saved;
        ScriptConsole::closeInputAtStart = true;
        QCOMPARE(status, 0);
        // The first "abc" is the typed line shown by the console, the second line is the script's
        // answer to it.
        QCOMPARE(c.text(), QStringLiteral("abc\ngot abc\n"));
    }

    // ---- Tables

    void tablesOkWritesAnswersRunsScriptAndKeepsTheName() {
        TTablesFm& f = *menu().tablesFm();
        menu().tables1Click();
        QVERIFY(f.isVisible());
        // Rows 1 and 3 are filled and row 2 is left empty, to show that the banks are written
        // without a gap.
        f.bt(1)->setCurrentIndex(1);
        f.bn(1)->setText(QStringLiteral("base"));
        f.bt(3)->setCurrentIndex(2);
        f.bn(3)->setText(QStringLiteral("alt"));
        f.bn(5)->setText(QStringLiteral("ignored"));  // a name without a type
        f.setModeIndex(2);
        f.stubFile()->setText(QStringLiteral("macro"));
        f.outFile()->setText(QStringLiteral("out.txt"));
        QTest::mouseClick(f.okBtn(), Qt::LeftButton);

        // The answers are the number of banks, a type letter and a name for each, the mode letter,
        // the stub file and the output file. Type 1 gives w, type 2 gives v and mode 2 gives p.
        // Row 5 has no type, so it is neither counted nor written, and "macro" gains its .stb.
        QCOMPARE(readFile(workFile("tables.in")), QByteArray("2\nw\nbase\nv\nalt\np\nmacro.stb\nout.txt\n"));
        // The expected quoting of the tool path: each single quote inside becomes '\'' and the
        // whole stands in single quotes.
        const QString quoted = QStringLiteral("'") + QString(tools).replace(QStringLiteral("'"), QStringLiteral("'\\''")) +
                               QStringLiteral("/vevozed'");
        QCOMPARE(QString::fromLocal8Bit(readFile(workFile("tablex.sh"))),
                 QStringLiteral("#!/bin/sh\n") + quoted + QStringLiteral(" tables.in\n") + kPause + QLatin1Char('\n'));
        QCOMPARE(QFileInfo(workFile("tablex.sh")).permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);
        // Run in the working folder, through the quoted path, and waited for.
        QCOMPARE(ranLog(), QStringList{QStringLiteral("vevozed tables.in")});
        // Exactly one close before the run and one open after it.
        QCOMPARE(groupEvents, (QStringList{QStringLiteral("close"), QStringLiteral("open:after run")}));
        QVERIFY(grouphome);
        QVERIFY(!f.isVisible());

        // An edited tablex.sh is run as it stands.
        const QByteArray edited = "#!/bin/sh\necho edited >> ran.log\n";
        writeFile(workFile("tablex.sh"), edited);
        menu().tables1Click();
        // Calls the slot directly. The script now exists, so OK must leave its bytes alone and run
        // it, which the "edited" line in ran.log proves.
        f.okBtnClick();
        QCOMPARE(readFile(workFile("tablex.sh")), edited);
        QCOMPARE(ranLog().last(), QStringLiteral("edited"));

        w->close();
        // The remembered name reaches KREG.INI by the time the form is destroyed, and is kept
        // without its .in ending.
        w->formDestroy();
        QVERIFY(readFile(conf->path() + QStringLiteral("/KREG.INI")).contains("LastTableName=tables\n"));
    }

    // Enter on the freshly opened form is its OK (with no bank listed: the
    // message, and the form closes), never the stub file's Browse.
    void tablesEnterIsOk() {
        TTablesFm& f = *menu().tablesFm();
        bool fileDialog = false;
        // Records an opened file dialog, which would mean that Enter had pressed Browse instead of
        // OK.
        answers.inFileDialog = [&] { fileDialog = true; };
        menu().tables1Click();
        // Key presses go to the focused widget of the active window, so the form must be active
        // first.
        activate(&f);
        pressKey(Qt::Key_Return);
        QVERIFY(!fileDialog);
        QVERIFY(!f.isVisible());
        QVERIFY(resultsHave(QStringLiteral("No banks listed in Tables Configuration window.")));
    }

    // Load and Save say what they do beside them, on the model builder and
    // both fix-tool forms.
    void loadAndSaveButtonsAreLabelled() {
        // The casts bring the three form classes to one pointer type, which the list needs.
        for (QWidget* f : {static_cast<QWidget*>(menu().vantqForm()), static_cast<QWidget*>(menu().quorlixFm()),
                           static_cast<QWidget*>(menu().brannixFm())}) {
            f->show();
            QStringList shown;
            for (QLabel* l : f->findChildren<QLabel*>())
                if (l->isVisible()) shown << l->text();
            QVERIFY2(shown.contains(QStringLiteral("Load configuration from file.")), qPrintable(f->windowTitle()));
            QVERIFY2(shown.contains(QStringLiteral("Save configuration to file.")), qPrintable(f->windowTitle()));
            f->close();
        }
    }

    void tablesBankRowsAndModeLine_data() {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QByteArray>("want");
        // With one bank there is no mode line: the stub file follows straight after the bank's
        // name. Two or more banks bring the line in, as the next row shows with the letter a.
        QTest::newRow("one bank, no mode line") << QList<int>{4} << QByteArray("1\nh\nb4\nm.stb\no\n");
        QTest::newRow("rows 1 3 7 are banks 1 2 3") << QList<int>{1, 3, 7}
                                                    << QByteArray("3\nc\nb1\nw\nb3\nd\nb7\na\nm.stb\no\n");
    }
    void tablesBankRowsAndModeLine() {
        QFETCH(QList<int>, rows);
        QFETCH(QByteArray, want);
        TTablesFm& f = *menu().tablesFm();
        // Indexed by row number, so entry 0 is just filler. Type 4 in row 1 is written as c, type
        // 1 in row 3 as w, type 3 in row 4 as h and type 5 in row 7 as d.
        const int types[] = {0, 4, 0, 1, 3, 0, 0, 5, 0, 0, 0};  // by row: compressed, workspace, hashed, vormik
        for (int r : rows) {
            f.bt(r)->setCurrentIndex(types[r]);
            // The name carries the row number, so the expected text shows which row became which
            // bank: b1, b3 and b7 are banks 1, 2 and 3.
            f.bn(r)->setText(QStringLiteral("b%1").arg(r));
        }
        f.stubFile()->setText(QStringLiteral("m"));
        f.outFile()->setText(QStringLiteral("o"));
        f.okBtnClick();
        QCOMPARE(readFile(workFile("tables.in")), want);
    }

    void tablesRefusesRowsItCannotUse() {
        TTablesFm& f = *menu().tablesFm();
        menu().tables1Click();
        // A type without a name is an error: the box appears, nothing is written and the form
        // stays open to be corrected. The reverse, a name without a type, is passed over.
        f.bt(2)->setCurrentIndex(2);
        f.okBtnClick();
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Error|Error in Tables Configuration!")});
        QVERIFY(!exists("tables.in"));
        QVERIFY(f.isVisible());

        // With the type cleared no row is in use. That is no error box but a line in the results
        // window, and the form closes without writing files or touching the group store.
        f.bt(2)->setCurrentIndex(0);
        f.okBtnClick();
        QVERIFY(resultsHave(QStringLiteral("No banks listed in Tables Configuration window.")));
        QVERIFY(!exists("tables.in"));
        QVERIFY(!exists("tablex.sh"));
        QVERIFY(!f.isVisible());
        QVERIFY(groupEvents.isEmpty());
    }

    void tablesFilesThatCannotBeMadeRunNothing() {
        TTablesFm& f = *menu().tablesFm();
        f.bt(1)->setCurrentIndex(1);
        f.bn(1)->setText(QStringLiteral("base"));
        // A folder of the same name makes opening the file for writing fail without any change of
        // permissions.
        QVERIFY(QDir().mkdir(workFile("tables.in")));
        f.okBtnClick();
        QVERIFY(resultsHave(QStringLiteral("Cannot open tables.in.")));
        // Frees the name again so that the second OK gets past tables.in and fails at the script.
        QVERIFY(QDir().rmdir(workFile("tables.in")));
        QVERIFY(QDir().mkdir(workFile("tablex.sh")));
        f.okBtnClick();
        QVERIFY(resultsHave(QStringLiteral("Cannot open tablex.sh.")));
        QVERIFY(ranLog().isEmpty());
        QVERIFY(groupEvents.isEmpty());
        // A name is not remembered when either file could not be made.
        QCOMPARE(w->settings().lastTableName, std::string());
    }

    void tablesLoadReadsBackAndRefusesBadCounts() {
        TTablesFm& f = *menu().tablesFm();
        // The lines end in CR LF and the bank has an extension; reading must drop both, so row 1
        // shows plain "base".
        writeFile(workFile("good.in"), "2\r\nw\r\nbase.bnk\r\nv\r\nalt\r\np\r\nmacro.stb\r\nout.txt\r\n");
        answers.files = {workFile("good.in")};
        // The reader's state of a line being read is the same afterwards.
        setboxline("width 4");
        const InputState before = InputState::save();
        f.loadBtnClick();
        const InputState after = InputState::save();
        QCOMPARE(QByteArray(after.linebuf.c_str()), QByteArray(before.linebuf.c_str()));
        QCOMPARE(after.linep_offset, before.linep_offset);
        QCOMPARE(after.boxinput, before.boxinput);
        QCOMPARE(addprintflag, 1);
        QCOMPARE(f.bt(1)->currentText(), QStringLiteral("workspace"));
        QCOMPARE(f.bn(1)->text(), QStringLiteral("base"));
        QCOMPARE(f.bt(2)->currentText(), QStringLiteral("vam"));
        QCOMPARE(f.bn(2)->text(), QStringLiteral("alt"));
        QCOMPARE(f.modeIndex(), 2);
        QCOMPARE(f.stubFile()->text(), QStringLiteral("macro"));
        QCOMPARE(f.outFile()->text(), QStringLiteral("out.txt"));
        QCOMPARE(w->settings().lastTableName, std::string("good"));

        // Counts of 0 and 11 are both refused, with one message, and before any field is changed:
        // the values of the good file must still stand.
        for (const char* bad : {"0\nw\nx\nm.stb\no\n", "11\nw\nx\nm.stb\no\n"}) {
            // Cleared in each round so that the count of messages belongs to this file alone.
            w->results()->clear();
            writeFile(workFile("bad.in"), bad);
            answers.files = {workFile("bad.in")};
            f.loadBtnClick();
            QCOMPARE(w->resultsLines().count(QStringLiteral("Error in reading configuration file.")), 1);
            QCOMPARE(f.bn(1)->text(), QStringLiteral("base"));
            QCOMPARE(f.bt(2)->currentText(), QStringLiteral("vam"));
            QCOMPARE(f.stubFile()->text(), QStringLiteral("macro"));
        }

        // A cancelled Load or Browse does nothing, though the preset file exists.
        writeFile(workFile("good.in"), "1\nh\nother\nx.stb\ny\n");
        writeFile(workFile("good.stb"), "");
        w->results()->clear();
        // One empty name for Load and one for Browse; an empty name is a cancelled dialog.
        answers.files = {QString(), QString()};
        f.loadBtnClick();
        f.browseCfgButtonClick();
        QCOMPARE(f.bn(1)->text(), QStringLiteral("base"));
        QCOMPARE(f.stubFile()->text(), QStringLiteral("macro"));
        // Browse takes the stub's whole path without its extension.
        answers.files = {workFile("good.stb")};
        f.browseCfgButtonClick();
        QCOMPARE(f.stubFile()->text(), workFile("good"));
    }

    // Names with blanks typed into the dialog come back whole when the dialog
    // reads tables.in again, so a second OK writes the same answers.
    void tablesNamesWithBlanksSurviveTheNextShowing() {
        TTablesFm& f = *menu().tablesFm();
        // The name to read back from; the first OK below creates that tables.in.
        w->settings().lastTableName = "tables";
        menu().tables1Click();
        f.bt(1)->setCurrentIndex(1);
        // Types through real key events after selecting the old text, so the new text replaces it
        // and the blanks take the same way as a user's.
        auto typeInto = [&f](QLineEdit* e, const QString& text) {
            activate(&f);
            e->setFocus();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e));
            e->selectAll();
            typeText(text);
        };
        typeInto(f.bn(1), QStringLiteral("b2 x"));
        typeInto(f.stubFile(), QStringLiteral("my stub"));
        typeInto(f.outFile(), QStringLiteral("o 2.txt"));
        QTest::mouseClick(f.okBtn(), Qt::LeftButton);
        const QByteArray want("1\nw\nb2 x\nmy stub.stb\no 2.txt\n");
        QCOMPARE(readFile(workFile("tables.in")), want);

        // The form reads the remembered file once and then leaves its fields alone. Clearing the
        // flag makes the next showing read tables.in again.
        f.cfgLoaded = 0;
        menu().tables1Click();
        QCOMPARE(f.bn(1)->text(), QStringLiteral("b2 x"));
        QCOMPARE(f.stubFile()->text(), QStringLiteral("my stub"));
        QCOMPARE(f.outFile()->text(), QStringLiteral("o 2.txt"));
        QTest::mouseClick(f.okBtn(), Qt::LeftButton);
        QCOMPARE(readFile(workFile("tables.in")), want);
    }

    void tablesActivationReadsTheRememberedFileOnce() {
        TTablesFm& f = *menu().tablesFm();
        w->settings().lastTableName = "tables";
        writeFile(workFile("tables.in"), "1\nc\nsaved\nst.stb\nout\n");
        menu().tables1Click();
        QCOMPARE(f.bn(1)->text(), QStringLiteral("saved"));
        // Differs from the file, so a second reading at the next showing would be seen as "saved"
        // coming back over the typed text.
        f.bn(1)->setText(QStringLiteral("typed"));
        f.close();
        menu().tables1Click();
        QCOMPARE(f.bn(1)->text(), QStringLiteral("typed"));
    }

    // ---- the model builder

    void vanteqWritesBuildCfgAndTmmodel_data() {
        QTest::addColumn<QString>("workspace");
        // Both spellings must give the same Build.cfg: .bnk is added when it is missing and not
        // doubled when it is there.
        QTest::newRow("hist") << QStringLiteral("hist");
        QTest::newRow("hist.bnk") << QStringLiteral("hist.bnk");
    }
    void vanteqWritesBuildCfgAndTmmodel() {
        QFETCH(QString, workspace);
        // The file has to exist, even empty, or showing the form would bring up the missing-file
        // box and the last check would fail.
        writeFile(workFile("Build.cfg"), "");
        menu().vanteq1Click();
        TVantqForm& f = *menu().vantqForm();
        f.edit("WSBnkEdit")->setText(workspace);
        // The name is turned to lower case, and its index name follows from the extension:
        // macro.hbk gives macro.hin, while the workspace's hist.bnk gives hist.ind.
        f.edit("HistBankEdit")->setText(QStringLiteral("Macro.HBK"));
        f.edit("PathEdit")->setText(QStringLiteral("/opt/m"));
        answers.files = {workFile("Build.cfg")};
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
        // Three fields were set, so the other values are the form's defaults. The labels are part
        // of the file and are compared letter for letter.
        QCOMPARE(readFile(workFile("Build.cfg")),
                 QByteArray("Name of workspace; hist.bnk\n"
                            "Name of workspace index; hist.ind\n"
                            "Name of default; macro.hbk\n"
                            "Name of default index; macro.hin\n"
                            "Path to files for inclusion; /opt/m\n"
                            "Reserved for future use; x\n"
                            "Default regression limits; 1972 2008 2025\n"
                            "Default base year of workspace file; 1972\n"
                            "First month covered; 1\n"
                            "Default maximun number of observations per series in workspace; 600\n"
                            "Do you wish to supply convergence test and subdivision manually?; n\n"
                            "Is there a global declaration file \"global.inc\" to be included?; n\n"));
        // After saving, the workspace field drops its extension while the history bank keeps its
        // own, now in lower case.
        QCOMPARE(f.edit("WSBnkEdit")->text(), QStringLiteral("hist"));
        QCOMPARE(f.edit("HistBankEdit")->text(), QStringLiteral("macro.hbk"));
        QCOMPARE(QString::fromLatin1(readFile(workFile("tmmodel.sh"))),
                 QStringLiteral("#!/bin/sh\necho 'Running Vanteq.'\nvanteq master\necho 'Compiling the Tylomod model.'\n"
                                "make -frun.mak\n") + kPause + QLatin1Char('\n'));
        QCOMPARE(ranLog(), (QStringList{QStringLiteral("vanteq master"), QStringLiteral("make -frun.mak")}));
        QVERIFY(!f.isVisible());
        QVERIFY(answers.boxes.isEmpty());
    }

    void vanteqRefusesAHistoryBankWithoutExtension() {
        writeFile(workFile("Build.cfg"), "");
        menu().vanteq1Click();
        TVantqForm& f = *menu().vantqForm();
        // The history bank needs an extension from the user, unlike the workspace. Without one OK
        // stops before the save: the file stays empty, no script is made and the form stays open.
        f.edit("HistBankEdit")->setText(QStringLiteral("macro"));
        answers.files = {workFile("Build.cfg")};
        f.okBtnClick();
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Warning|Warning:  invalid extension for the history bank.")});
        QCOMPARE(readFile(workFile("Build.cfg")), QByteArray());
        QVERIFY(!exists("tmmodel.sh"));
        QVERIFY(f.isVisible());
        QVERIFY(!f.saveBtn()->isEnabled());
        // A cancelled save dialog from OK builds with the old file.
        f.edit("HistBankEdit")->setText(QStringLiteral("macro.bnk"));
        // Cancelling the save is no reason to stop: Build.cfg is left as it was and the script
        // still runs both of its commands, hence two lines in the log.
        answers.files = {QString()};
        f.okBtnClick();
        QCOMPARE(readFile(workFile("Build.cfg")), QByteArray());
        QCOMPARE(ranLog().size(), 2);
    }

    void vanteqReadsBuildCfgBack() {
        // The value is what follows the semicolon on each line. The CR LF ends must not reach the
        // fields.
        writeFile(workFile("Build.cfg"),
                  "Name of workspace; model.bnk\r\nName of workspace index; model.ind\r\n"
                  "Name of default; old.cbk\r\nName of default index; old.cin\r\n"
                  "Path to files for inclusion; /srv/model inc\r\nReserved for future use; x\r\n"
                  "Default regression limits; 1980 1999\r\nDefault base year of workspace file; 1975\r\n"
                  "First month covered; 4\r\n"
                  "Default maximun number of observations per series in workspace; 300\r\n"
                  "Do you wish to supply convergence test and subdivision manually?; y\r\n"
                  "Is there a global declaration file \"global.inc\" to be included?; y\r\n");
        menu().vanteq1Click();
        TVantqForm& f = *menu().vantqForm();
        const struct {
            const char* edit;
            // Two values differ from the file. The path is cut at its blank, so "/srv/model inc"
            // reads as "/srv/model". The file gives two regression limits, 1980 and 1999, and the
            // third field repeats the last one.
            const char* value;
        } want[] = {{"WSBnkEdit", "model.bnk"}, {"HistBankEdit", "old.cbk"}, {"PathEdit", "/srv/model"},
                    {"rd1Edit", "1980"},        {"rd2Edit", "1999"},         {"rd3Edit", "1999"},
                    {"dbyEdit", "1975"},        {"MonthEdit", "4"},          {"ObsEdit", "300"},
                    {"ConvergeEdit", "y"},      {"GlobalEdit", "y"}};
        for (const auto& c : want) QCOMPARE(f.edit(c.edit)->text(), QString::fromLatin1(c.value));
        QVERIFY(!f.saveBtn()->isEnabled());
        QCOMPARE(addprintflag, 1);
        // Cancelled Load reads nothing; a Load of a missing file says so.
        answers.files = {QString(), workFile("none.cfg")};
        f.loadBtnClick();
        QVERIFY(answers.boxes.isEmpty());
        f.loadBtnClick();
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Error|Could not open file")});
        QVERIFY(resultsHave(QStringLiteral("Error:  cannot open file \"") + workFile("none.cfg") + QStringLiteral("\".")));
        // A failed Load must not change the name of the current configuration file.
        QCOMPARE(buildCfgName, std::string("Build.cfg"));
    }

    void vanteqMissingFileBoxOncePerShowing() {
        // There is no Build.cfg in the new working folder, so this showing brings up the box.
        menu().vanteq1Click();
        TVantqForm& f = *menu().vantqForm();
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Error|Could not open file")});
        // The box's closing activates the form again: no second box.
        f.formActivate();
        f.formActivate();
        QCOMPARE(answers.boxes.size(), 1);
        // Without a file the fields still hold usable defaults, with the tool folder as the path.
        QCOMPARE(f.edit("WSBnkEdit")->text(), QStringLiteral("hist.bnk"));
        QCOMPARE(f.edit("PathEdit")->text(), tools);
        // Closing ends the showing, so the next one may report the missing file again and the
        // count goes to 2.
        f.close();
        menu().vanteq1Click();
        QCOMPARE(answers.boxes.size(), 2);
    }

    void vanteqRunsAnExistingTmmodelUnchangedAndOurVanteqBuilds() {
        // The real program, if it was built into the same folder as this test; otherwise the test
        // is skipped.
        const QString real = QCoreApplication::applicationDirPath() + QStringLiteral("/vanteq");
        if (!QFileInfo::exists(real)) QSKIP("vanteq is not built beside the test");
        QTemporaryDir other;
        // A folder that holds the real vanteq beside a fake make, so the script runs the one and
        // merely logs the other.
        QVERIFY(QFile::link(real, other.path() + QStringLiteral("/vanteq")));
        slowTool(other.path(), "make");
        qputenv("KUVO_TOOLDIR", other.path().toLocal8Bit());
        // A history bank of one series (1, 2, 3 from 1972) for vanteq to read.
        QByteArray bnk;
        // Appends a 16-bit number with its low byte first: 1972 is 0x07B4 and goes in as B4 07.
        auto i16 = [&](int v) { bnk.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
        i16(1972), i16(1), i16(600);
        QByteArray title("Historical Values");
        // The title field is 80 bytes: 17 letters, the closing zero and 62 blanks.
        title.append('\0').append(QByteArray(62, ' '));
        bnk.append(title).append(char(1));
        for (int i = 0; i < 600; ++i) {
            // The first three of the 600 slots hold 1, 2 and 3; the other 597 get the same filler
            // value.
            float v = i < 3 ? float(i + 1) : -0.000001f;
            char b[4];
            // Copies the bytes of the float as they lie in memory, four to a value.
            std::memcpy(b, &v, 4);
            bnk.append(b, 4);
        }
        writeFile(workFile("macro.bnk"), bnk);
        // The length is given because the data contains zero bytes; without it the array would end
        // at the first of them.
        writeFile(workFile("macro.ind"), QByteArray("\x01\x00\x00\x00\x02\x00x\x00", 8));
        writeFile(workFile("master"), "data x 1972 1 2 3\nend\n");
        writeFile(workFile("Build.cfg"), "");

        menu().vanteq1Click();
        TVantqForm& f = *menu().vantqForm();
        f.edit("WSBnkEdit")->setText(QStringLiteral("hist"));
        f.edit("HistBankEdit")->setText(QStringLiteral("macro.bnk"));
        answers.files = {workFile("Build.cfg")};
        f.okBtnClick();
        // If heart.cpp is not as expected, the failure message shows vanteq.chk, which tells more
        // than the comparison would.
        QVERIFY2(readFile(workFile("heart.cpp")).startsWith("// heart.cpp -- Created by Vanteq"),
                 readFile(workFile("vanteq.chk")).constData());
        QVERIFY(QFileInfo::exists(workFile("hist.bnk")));
        // The real vanteq writes nothing to ran.log, so the line from make stands alone.
        QCOMPARE(ranLog(), QStringList{QStringLiteral("make -frun.mak")});

        const QByteArray mine = "#!/bin/sh\necho mine >> ran.log\n";
        writeFile(workFile("tmmodel.sh"), mine);
        menu().vanteq1Click();
        f.okBtnClick();
        QCOMPARE(readFile(workFile("tmmodel.sh")), mine);
        QCOMPARE(ranLog().last(), QStringLiteral("mine"));
    }

    // ---- the fix tools

    void fixToolDefaultsSaveAndReadBack_data() {
        // One test body serves both tools: this column picks the form, and with it the file name
        // and the extension of the input file.
        QTest::addColumn<bool>("rostle");
        QTest::addColumn<QByteArray>("defaults");
        QTest::addColumn<QByteArray>("typed");
        QTest::newRow("Quorlixer") << false
                                   << QByteArray("Input fix file    ;Macrofix.mfx\nOutput fixes bank ;Quorlixes\n"
                                                 "Model K bank      ;hist\nOutput check file ;Quorlixer.chk\n")
                                   << QByteArray("Input fix file    ;macro.mfx\n");
        QTest::newRow("Rostle") << true
                                << QByteArray("Text input file; vectors.vfx\nFix index file;  brannixes\n"
                                              "VAM reference;   hist\nText check file; rostle.chk\n")
                                << QByteArray("Text input file; macro.vfx\n");
    }
    void fixToolDefaultsSaveAndReadBack() {
        QFETCH(bool, rostle);
        QFETCH(QByteArray, defaults);
        QFETCH(QByteArray, typed);
        // The cast gives both branches the common base type, without which the conditional would
        // not compile.
        TFixToolFm& f = rostle ? static_cast<TFixToolFm&>(*menu().brannixFm()) : *menu().quorlixFm();
        const QString file = workFile(rostle ? "Rostle.cfg" : "Quorlixer.cfg");
        const QString ext = rostle ? QStringLiteral(".vfx") : QStringLiteral(".mfx");
        // One name for each of the two saves and one for the Load after them.
        answers.files = {file, file, file};
        QCOMPARE(f.save(), 0);
        QCOMPARE(readFile(file), defaults);
        // A wrong extension is replaced, not added to: macro.txt is saved as macro.mfx or
        // macro.vfx, and the field shows that name until a Load strips it to "macro".
        f.edit(1)->setText(QStringLiteral("macro.txt"));
        QVERIFY(f.saveBtn()->isEnabled());
        QCOMPARE(f.save(), 0);
        QVERIFY(readFile(file).startsWith(typed));
        QCOMPARE(f.edit(1)->text(), QStringLiteral("macro") + ext);
        QVERIFY(!f.saveBtn()->isEnabled());
        f.loadClick();
        QCOMPARE(f.edit(1)->text(), QStringLiteral("macro"));
        // The check file loses its .chk on reading in the same way.
        QCOMPARE(f.edit(4)->text(), rostle ? QStringLiteral("rostle") : QStringLiteral("Quorlixer"));
        QVERIFY(!f.saveBtn()->isEnabled());
        // A cancelled Load reads nothing; a missing file gives the box.
        f.edit(2)->setText(QStringLiteral("typed"));
        answers.files = {QString(), workFile("none.cfg")};
        f.loadClick();
        QCOMPARE(f.edit(2)->text(), QStringLiteral("typed"));
        QVERIFY(answers.boxes.isEmpty());
        f.loadClick();
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Error|Could not open file")});
        QCOMPARE(f.edit(2)->text(), QStringLiteral("typed"));
        answers.files = {file};
        // A folder with '.' is cut there, on Save and on reading alike.
        f.edit(3)->setText(QStringLiteral("runs.2024/hist"));
        QCOMPARE(f.save(), 0);
        QCOMPARE(f.edit(3)->text(), QStringLiteral("runs"));
    }

    void fixToolConfigureOnlyWritesButRunsNothing() {
        TQuorlixFm& f = *menu().quorlixFm();
        // At 0, OK writes the configuration and the script but starts nothing. It is back at 1
        // afterwards, so the setting holds for one OK.
        quorlixRunFlag = 0;
        // Shown directly instead of through the menu, whose item leads to a run, as the end of
        // this test shows.
        f.show();
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Error|Could not open file")});
        f.edit(2)->setText(QStringLiteral("fixes"));
        answers.files = {workFile("Quorlixer.cfg")};
        f.okBtnClick();
        QVERIFY(readFile(workFile("Quorlixer.cfg")).contains("Output fixes bank ;fixes\n"));
        QCOMPARE(QString::fromLatin1(readFile(workFile("Quorlixer.sh"))),
                 QStringLiteral("#!/bin/sh\necho 'Running Quorlixer.'\nQuorlixer\n") + kPause + QLatin1Char('\n'));
        // Gives a script started by mistake time to leave its trace before the log is checked.
        QTest::qWait(300);
        QVERIFY(ranLog().isEmpty());
        QCOMPARE(quorlixRunFlag, char(1));
        QVERIFY(!f.isVisible());
        // From the menu the tool runs.
        menu().quorlixer1Click();
        f.okBtnClick();
        // The log line is the tool's name, a blank and its arguments; with no arguments the blank
        // is left at the end.
        QCOMPARE(ranLog(), QStringList{QStringLiteral("Quorlixer ")});
        // Quorlixer leaves the group store open throughout, unlike Rostle in the next test.
        QVERIFY(groupEvents.isEmpty());
    }

    void rostleClosesTheGroupStoreOnEveryPath() {
        TBrannixFm& f = *menu().brannixFm();
        menu().rostle1Click();
        f.okBtnClick();
        QCOMPARE(QString::fromLatin1(readFile(workFile("Rostle.sh"))),
                 QStringLiteral("#!/bin/sh\necho 'Running Rostle.'\nRostle\n") + kPause + QLatin1Char('\n'));
        QCOMPARE(ranLog(), QStringList{QStringLiteral("Rostle ")});
        QCOMPARE(groupEvents, (QStringList{QStringLiteral("close"), QStringLiteral("open:after run")}));
        // A script that cannot be made: the message, nothing run, the store open again.
        QFile::remove(workFile("Rostle.sh"));
        // The open hook decides by this file, so a log left from the first run would make it
        // record "after run".
        QFile::remove(workFile("ran.log"));
        QVERIFY(QDir().mkdir(workFile("Rostle.sh")));
        groupEvents.clear();
        menu().rostle1Click();
        f.okBtnClick();
        QVERIFY(resultsHave(QStringLiteral("Cannot open Rostle.sh.")));
        // The store is closed before the script is made, so the failure path has to open it again
        // too.
        QCOMPARE(groupEvents, (QStringList{QStringLiteral("close"), QStringLiteral("open:no run")}));
        QVERIFY(grouphome);
    }

    // ---- Express Tables and Build Macro Model

    void expressTablesNeedsTheScript() {
        // This command runs an existing script and writes none. Without the file there is a box,
        // and the store is not closed for nothing.
        menu().expressTables1Click();
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Error|Error:  No tablex.sh file present.")});
        QVERIFY(groupEvents.isEmpty());
        // The short sleep keeps the script running while the hook below enters a command.
        writeFile(workFile("tablex.sh"), "sleep 0.2; echo express >> ran.log\n");
        // While the script runs the window takes no command.
        auto saved = ScriptConsole::started;
        // Enters a command as soon as the script has started. It must be neither carried out nor
        // put into the history.
        ScriptConsole::started = [this, saved](ScriptConsole& c) {
            saved(c);
            w->cmdBox()->setEditText(QStringLiteral("width 7"));
            w->cmdBoxEnter();
        };
        w->findChild<QAction*>(QStringLiteral("ExpressTables1"))->trigger();
        // Restored before the checks, so a failure does not leave the hook pointing at this test's
        // window.
        ScriptConsole::started = saved;
        QVERIFY(!resultsHave(QStringLiteral("width 7")));
        QVERIFY(w->boxHistory().empty());
        QCOMPARE(ranLog(), QStringList{QStringLiteral("express")});
        QCOMPARE(groupEvents, (QStringList{QStringLiteral("close"), QStringLiteral("open:after run")}));
        QCOMPARE(w->findChild<QAction*>(QStringLiteral("ExpressTables1"))->text(),
                 QStringLiteral("&Express Tables - Run tablex.sh"));
        // From the keyboard: Alt+M opens the Model menu, E chooses the item.
        activate(w.get());
        pressKey(Qt::Key_M, Qt::AltModifier);
        QVERIFY(QApplication::activePopupWidget());
        pressKey(Qt::Key_E);
        // A second "express" line shows that the key presses alone ran the script once more.
        QCOMPARE(ranLog(), (QStringList{QStringLiteral("express"), QStringLiteral("express")}));
    }

    void buildMacroModelWritesAndRunsModelSh() {
        w->findChild<QAction*>(QStringLiteral("BuildMacro1"))->trigger();
        // The tool folder stands in double quotes here, where its blank and its single quote need
        // no escaping; the name is therefore compared as it is.
        QCOMPARE(QString::fromLocal8Bit(readFile(workFile("model.sh"))),
                 QStringLiteral("#!/bin/sh\nprintf '\\f'\nPATH=\"") + tools +
                     QStringLiteral(":$PATH\"; export PATH\nbuild master\nmake -frun.bpr\n") + kPause +
                     QLatin1Char('\n'));
        QCOMPARE(ranLog(), (QStringList{QStringLiteral("build master"), QStringLiteral("make -frun.bpr")}));
        // As with the other scripts, an existing model.sh belongs to the user and is run without
        // being rewritten.
        const QByteArray mine = "#!/bin/sh\necho mine >> ran.log\n";
        writeFile(workFile("model.sh"), mine);
        menu().modelBuildClick();
        QCOMPARE(readFile(workFile("model.sh")), mine);
        QCOMPARE(ranLog().last(), QStringLiteral("mine"));
        QFile::remove(workFile("model.sh"));
        // The folder takes the script's name so that it cannot be created; with ran.log removed,
        // an empty log proves that nothing ran.
        QVERIFY(QDir().mkdir(workFile("model.sh")));
        QFile::remove(workFile("ran.log"));
        menu().modelBuildClick();
        QVERIFY(resultsHave(QStringLiteral("Could not open model.sh.")));
        QVERIFY(ranLog().isEmpty());
    }
};

// Makes the main function with a QApplication, which the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(ModelToolsTest)
#include "modeltools_test.moc"
