// The model-run dialogs driven offscreen with fake tools: the full Tylomod
// run form (its configuration file, the drafted script, the editor and the
// run with a second kuvo), the short run form with run.add, and the macro
// model's run options with _go.sh.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "answers.h"
#include "modelkit.h"
#include "shell/fixtoolforms.h"
#include "shell/mainwindow.h"
#include "shell/modelmenu.h"
#include "shell/runform.h"
#include "shell/runrevform.h"
#include "shell/scriptrunner.h"
#include "shell/tmrunform.h"

namespace {
// init() writes this to k.cfg in each test's new working folder before the main window is made
// there.
const QByteArray kKcfg = modelKcfg("2000 2002 2003", "1999", "6");

// Ends each entry with LF, the last one included, so lines({"a", "b"}) gives "a\nb\n". Exact file
// comparisons built on it therefore also check the final newline.
QByteArray lines(std::initializer_list<const char*> ls) {
    QByteArray b;
    for (const char* l : ls) b += QByteArray(l) + '\n';
    return b;
}

const char* kNone = "Optimization specification file; none";

// The sixteen lines of a run configuration with the last four given.
QByteArray runCfg(const char* start, std::initializer_list<const char*> tail) {
    QByteArray b = "Title of run   ;Trial\n";
    b += QByteArray("Start year     ;") + start + '\n';
    b += lines({"Finish year    ;2020", "Start MacEq yr ;2004", "Discrepancy yr ;1996", "Use all data?  ;no",
                "Brannix file    ;bx", "MacroFix file  ;qx", "Vam file       ;run1", "K bank         ;run1",
                "Debug start yr ;3100", "Max iterations ;50"});
    for (const char* t : tail) b += QByteArray(t) + '\n';
    return b;
}
}  // namespace

// Qt Test calls init() before and cleanup() after each test row, so each row gets its own window,
// working folder and settings folder. The tool folder, the kuvo path and the script console hooks
// are set once for the whole class. Most tests fill a form through its object names, press OK or
// call the click handler, and then compare the files written, the result pane and ran.log, where
// the fake tools note their calls.
class ModelRunTest : public QObject {
    Q_OBJECT
    AnsweringDialogs answers;
    // Lives as long as the test object because KUVO_TOOLDIR is set once and points into it for
    // every test.
    QTemporaryDir toolRoot;
    QString tools;
    // Replaced in init(). Assigning the new pointer deletes the previous test's folder with its
    // contents, so no file carries over from one test to the next.
    std::unique_ptr<QTemporaryDir> work, conf;
    std::unique_ptr<TMain> w;

    // Reaches the forms through the current window. init() makes a new window for each test, so a
    // form reference must not be kept beyond the test that took it.
    ModelMenu& menu() { return *w->modelMenu(); }
    TTmRunFm& full() { return *menu().tmRunFm(); }
    QString workFile(const char* name) const { return work->path() + QLatin1Char('/') + QLatin1String(name); }
    // The same folder is given to shownMain() and lies under XDG_CONFIG_HOME. The window and a
    // kuvo started by a script would both write here, so the file's absence shows that neither has
    // saved settings yet.
    QString kregPath() const { return conf->path() + QStringLiteral("/kuvo/KREG.INI"); }
    QStringList pane() { return w->resultsLines(); }
    // Lines holding only blanks count as empty, so the result means that no message was printed,
    // not that the pane has no lines.
    bool paneEmpty() { return pane().join(QString()).trimmed().isEmpty(); }
    template <class T = QLineEdit>
    T* child(QWidget* form, const char* name) {
        // findChild searches nested children and matches the class as well as the name, so a
        // control of another type also counts as not found. qFatal then ends the whole test
        // program, which is why callers can dereference the result without a check.
        T* c = form->findChild<T*>(QLatin1String(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    void set(QWidget* form, const char* name, const char* text) {
        child(form, name)->setText(QString::fromLatin1(text));
    }
    QString get(QWidget* form, const char* name) { return child(form, name)->text(); }
    // Asking for QAbstractButton lets one helper serve check boxes and radio buttons alike.
    bool checked(QWidget* form, const char* name) { return child<QAbstractButton>(form, name)->isChecked(); }
    // Asks for plain QWidget so that labels can be tested too. A control also counts as disabled
    // when its parent is.
    bool enabled(QWidget* form, const char* name) { return child<QWidget>(form, name)->isEnabled(); }

    // The banks of a model run: hist.bnk, hist.ind and a VAM file hist.vam,
    // made by the built kuvo.
    void makeHistBanks() {
        // Runs the real kuvo on a small batch script, so the full form test has genuine banks to
        // copy. The root "hist" must match the HistBankName which that test types, and the working
        // folder must be set because the script uses bare file names.
        writeFile(workFile("vam.cfg"), "2000 2003\nout 4 1 0 t.ttl\n");
        writeFile(workFile("t.ttl"), "t\n");
        writeFile(workFile("setup.add"), "vamcreate vam.cfg hist\nwsbank hist\nf a = 1\nq\n");
        QProcess p;
        p.setWorkingDirectory(work->path());
        p.start(QString::fromStdString(TTmRunFm::kuvoPath), {QStringLiteral("--batch"), QStringLiteral("setup.add")});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(exists("hist.bnk") && exists("hist.ind") && exists("hist.vam"));
    }

private slots:
    // Runs once, before the first init(). The statics set here are not restored by cleanup(), so a
    // test that changes one, as the macro test does with waitMs, has to put it back itself.
    void initTestCase() {
        tools = toolRoot.path() + QStringLiteral("/tools");
        QVERIFY(QDir().mkpath(tools));
        // These two names are the commands that the drafted script calls, and the fakes note them
        // in ran.log in the order they ran.
        for (const char* t : {"Quorlixer", "Rostle"}) fakeTool(tools + QLatin1Char('/') + QLatin1String(t));
        qputenv("KUVO_TOOLDIR", tools.toLocal8Bit());
        // The kuvo program is expected beside the test program. Checking here that it is
        // executable stops the run at once, instead of letting later tests fail for a less obvious
        // reason.
        TTmRunFm::kuvoPath = (QCoreApplication::applicationDirPath() + QStringLiteral("/kuvo")).toStdString();
        QVERIFY(QFileInfo(QString::fromStdString(TTmRunFm::kuvoPath)).isExecutable());
        // Shortens the pause that the macro form makes before its run. One test raises it to 400
        // to look at what happens during that pause.
        TRunForm::waitMs = 20;
        // The drafted scripts contain pause steps and nobody types in these tests, so a script
        // must not be left waiting for input.
        ScriptConsole::closeInputAtStart = true;
        // No script may hang a test: a watchdog ends it.
        ScriptConsole::started = [](ScriptConsole& c) {
            // The console is the timer's context object. If it is destroyed within the 60 seconds,
            // Qt drops the timer and the captured reference is never used.
            QTimer::singleShot(60000, &c, [&c] { c.terminate(); });
        };
    }

    void init() {
        // Clears queued file answers and recorded boxes from the last test. The object is assigned
        // in place, so the address handed to setDialogs() stays valid.
        answers = AnsweringDialogs();
        setDialogs(&answers);
        work = std::make_unique<QTemporaryDir>();
        conf = std::make_unique<QTemporaryDir>();
        // A kuvo started by a script would find its settings here.
        qputenv("XDG_CONFIG_HOME", conf->path().toLocal8Bit());
        // The forms open names such as Run.sh and tylo.cfg relative to the current folder, while
        // the tests write them through workFile(). Both must mean the same place.
        QDir::setCurrent(work->path());
        writeFile(workFile("k.cfg"), kKcfg);
        // These two names are globals that outlive the window, so they are set back here and a
        // test cannot inherit a name changed by an earlier one.
        quorlixCfgName = "Quorlixer.cfg";
        rostleCfgName = "Rostle.cfg";
        QDir().mkpath(conf->path() + QStringLiteral("/kuvo"));
        // Comes last because the window is to start with the fake dialogs, the current folder,
        // k.cfg and the settings folder already in place.
        w = shownMain(conf->path() + QStringLiteral("/kuvo"));
    }

    void cleanup() {
        // The window is closed while the fake dialogs are still installed, so a question asked on
        // closing meets them and not a real dialog that would wait for a user.
        closeMain(w);
        setDialogs(nullptr);
        // Leaves the working folder, which the next init() deletes; otherwise the process would be
        // standing in a removed directory.
        QDir::setCurrent(QDir::tempPath());
    }

    // ---- the full form

    void fullFormDraftsWritesConfigAndRunsWithSimulationName() {
        // Follows one run from start to end: fill the form, draft the script with CreateBatBtn,
        // then OK, which writes tylo.cfg, saves the draft, hides the form and runs the script with
        // "sim1" as its argument.
        makeHistBanks();
        fakeTool(workFile("tylo"));
        writeFile(workFile("exo.xog"), "catch exo.out\ncatch off\n");
        // The setting decides which form the one menu action opens: 1 gives the full form here,
        // and 0 gives the short form in shortFormWritesTyloCfgAndRunsRunAdd().
        w->settings().modelInterface = 1;
        w->findChild<QAction*>(QStringLiteral("RunTylo1"))->trigger();
        TTmRunFm& f = full();
        QVERIFY(f.isVisible());
        QCOMPARE(f.windowTitle(), QStringLiteral("Tylomod Run Specification"));
        QCOMPARE(f.batchFileName, std::string("Run.sh"));
        set(&f, "ModelEd", "tylo");
        set(&f, "RunEd", "base");
        set(&f, "HistBankName", "hist");
        set(&f, "SimBankName", "sim1");
        set(&f, "ExogFileName", "exo");
        // click() emits clicked() as a user's press does, while setChecked() would not. The
        // enabled state and the 50 draws tested next depend on the form reacting to the choice.
        child<QRadioButton>(&f, "Stochastic")->click();
        QVERIFY(enabled(&f, "Edit1") && !enabled(&f, "OptEdit"));
        QCOMPARE(get(&f, "Edit1"), QStringLiteral("50"));
        QTest::mouseClick(child<QPushButton>(&f, "CreateBatBtn"), Qt::LeftButton);

        // This file is written while drafting, before OK. "base" comes from RunEd, and "exo" from
        // ExogFileName gets the extension .xog.
        QCOMPARE(readFile(workFile("RunXog.add")),
                 lines({"# Exogenous routines.", "wsb base", "vam base b", "dvam b", "add exo.xog", "wsb ws",
                        "close b", "q"}));
        // The path of kuvo is expected in single quotes, so a folder name with blanks stays one
        // word for the shell.
        const QString kuvo = QStringLiteral("'") + QString::fromStdString(TTmRunFm::kuvoPath) + QStringLiteral("'");
        // Each part answers a field. "hist" differs from "base", so three cp lines appear;
        // ExogFileName brings the kuvo line; the two fix fields bring Quorlixer and Rostle. The
        // block under if [ -n "$1" ] runs only when a simulation name is passed.
        const QString draft =
            QStringLiteral("#   RUN.BAT - Run tylo.\n"
                           "#   Call this batch file with an argument!  (To Save fixes & results)\n"
                           "#   Specify title & other parameters in tylo.cfg\n"
                           "\n"
                           "cp hist.bnk base.bnk\ncp hist.ind base.ind\ncp hist.vam base.vam\n"
                           "\n") +
            kuvo + QStringLiteral(" --batch RunXog.add\n\n") +
            QStringLiteral("Quorlixer\n# Macrofixes have been processed, type spacebar...\n") + kPause +
            QStringLiteral("\n\nRostle\n# Fixes have been processed, type spacebar...\n") + kPause +
            QStringLiteral("\n\n./tylo\n\n"
                           "if [ -n \"$1\" ]; then\n"
                           "cp tylo.cfg \"$1.cfg\"\n"
                           "cp base.bnk \"$1.bnk\"\ncp base.ind \"$1.ind\"\ncp base.vam \"$1.vam\"\n"
                           "cp Macrofix.mfx \"$1.mfx\"\ncp vectors.vfx \"$1.vfx\"\n"
                           "fi\n\n") +
            kPause + QLatin1Char('\n');
        QCOMPARE(f.editor()->toPlainText(), draft);
        QVERIFY(f.saveBtn()->isEnabled());
        QVERIFY(!exists("Run.sh"));  // the draft is not saved by itself

        // OK finds an unsaved draft in the editor and asks for a file to save it to, and this
        // queued name is the answer.
        answers.files.push_back(QStringLiteral("Run.sh"));
        QTest::mouseClick(child<QPushButton>(&f, "OKBtn"), Qt::LeftButton);
        // RunEd fills both the Vam file and the K bank line. The stochastic choice shows in the
        // last four lines: no optimization file, the 50 draws from Edit1, and yes for both kinds
        // of error.
        QCOMPARE(readFile(workFile("tylo.cfg")),
                 lines({"Title of run   ;Demonstration", "Start year     ;1995", "Finish year    ;2010",
                        "Start MacEq yr ;2003", "Discrepancy yr ;1995", "Use all data?  ;yes",
                        "Brannix file    ;Brannixes", "MacroFix file  ;Quorlixes", "Vam file       ;base",
                        "K bank         ;base", "Debug start yr ;3200", "Max iterations ;100",
                        "Optimization specification file; none", "Number of random draws; 50",
                        "Additive random errors; yes", "Random coefficients; yes"}));
        // Saved as drafted, LF only, and run with the simulation name.
        QCOMPARE(QString::fromLocal8Bit(readFile(workFile("Run.sh"))), draft);
        QVERIFY(!f.isVisible());
        // An entry is the tool's name, a blank and its arguments. Nothing follows the blank in
        // these three, so the simulation name went to the script and was not passed on to the
        // model.
        QCOMPARE(ranLog(), (QStringList{QStringLiteral("Quorlixer "), QStringLiteral("Rostle "),
                                        QStringLiteral("tylo ")}));
        // With $1 = sim1 the script copies base.bnk to sim1.bnk and so on, while base.bnk itself
        // was copied from hist.bnk at the start. These files show that both groups of cp lines
        // ran.
        for (const char* n : {"base.bnk", "base.vam", "sim1.cfg", "sim1.bnk", "sim1.ind", "sim1.vam"})
            QVERIFY2(exists(n), n);
        QCOMPARE(readFile(workFile("sim1.cfg")), readFile(workFile("tylo.cfg")));
        QVERIFY2(exists("exo.out"), "the second kuvo did not run exo.xog");
        // The second kuvo ran in batch mode: it wrote no settings.
        QVERIFY(!QFileInfo::exists(kregPath()));
        // The settings file appears only after the window is closed and destroyed; the check just
        // above found none. Reading it before these two calls would fail.
        w->close();
        w->formDestroy();
        const QByteArray ini = readFile(kregPath());
        QVERIFY(ini.contains("[Last Model Run]\nLastTmModelRun=tylo\nLastTmModelHistName=hist\n"
                             "LastTmModelSimName=sim1\n"));
        QVERIFY(ini.contains("ExogFileName=exo\n"));
    }

    void draftLeavesOutWhatItsFieldsDoNotAsk() {
        // RunEd keeps its default "base", so naming the history bank "base" as well leaves nothing
        // to copy. An empty fix field and one of two blanks both count as unused, and each drops
        // its tool call along with its cp line in the save block.
        TTmRunFm& f = full();
        set(&f, "HistBankName", "base");  // the same as the run bank: no copies
        set(&f, "QuorlixEd", "");
        set(&f, "BrannixEd", "  ");
        set(&f, "ExogFileName", "");
        set(&f, "ModelEd", " m2 ");
        f.createBatBtnClick();
        const QString t = f.editor()->toPlainText();
        // Drafting also writes the trimmed name back into the edit, so " m2 " becomes "m2" on the
        // form and not only in the script.
        QCOMPARE(get(&f, "ModelEd"), QStringLiteral("m2"));
        QCOMPARE(t, QStringLiteral("#   RUN.BAT - Run m2.\n"
                                   "#   Call this batch file with an argument!  (To Save fixes & results)\n"
                                   "#   Specify title & other parameters in m2.cfg\n\n\n./m2\n\n"
                                   "if [ -n \"$1\" ]; then\ncp m2.cfg \"$1.cfg\"\n"
                                   "cp base.bnk \"$1.bnk\"\ncp base.ind \"$1.ind\"\ncp base.vam \"$1.vam\"\n"
                                   "fi\n\n") +
                     kPause + QLatin1Char('\n'));
        QVERIFY(!exists("RunXog.add"));

        // The fix inputs as the fix dialogs name them, without the extension
        // that a save there puts into the edit.
        set(&f, "QuorlixEd", "Quorlixes");
        // The cp line takes its file from the fix dialog, not from QuorlixEd, which only switches
        // the step on. The name already ends in .mfx and must not get the extension a second time.
        // BrannixEd is still blank, so Rostle stays out.
        menu().quorlixFm()->edit(1)->setText(QStringLiteral("macro.mfx"));
        f.createBatBtnClick();
        QVERIFY(f.editor()->toPlainText().contains(QStringLiteral("\ncp macro.mfx \"$1.mfx\"\n")));
        QVERIFY(!f.editor()->toPlainText().contains(QStringLiteral("Rostle")));

        // RunXog.add cannot be written: the message and no draft.
        QVERIFY(QDir().mkdir(workFile("RunXog.add")));
        set(&f, "ExogFileName", "exo");
        // A folder with the file's name makes opening it for writing fail whatever the user's
        // rights are. The text set here would be replaced if a draft were made, so finding it
        // unchanged shows that drafting stopped.
        f.editor()->setPlainText(QStringLiteral("kept\n"));
        f.createBatBtnClick();
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("kept\n"));
        QVERIFY2(pane().join(QLatin1Char('|')).contains(QStringLiteral("Cannot open RunXog.add.")),
                 qPrintable(pane().join(QLatin1Char('|'))));
    }

    // The names go into the script unquoted, so a semicolon, $( ), a blank or a quote would change
    // the commands. Each row puts one such value into one of the three name fields.
    void namesThatAreNotPlainAreRefused_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::newRow("model") << QStringLiteral("ModelEd") << QStringLiteral("tylo;rm -rf x");
        QTest::newRow("history bank") << QStringLiteral("HistBankName") << QStringLiteral("h$(id)");
        QTest::newRow("run bank") << QStringLiteral("RunEd") << QStringLiteral("my base");
        QTest::newRow("run bank quote") << QStringLiteral("RunEd") << QStringLiteral("b'x");
    }
    void namesThatAreNotPlainAreRefused() {
        QFETCH(QString, control);
        QFETCH(QString, value);
        TTmRunFm& f = full();
        set(&f, "ExogFileName", "exo");
        // Marks the editor, while exo above asks for RunXog.add. Finding neither a new text nor
        // that file shows that the names are checked before anything is drafted or written.
        f.editor()->setPlainText(QStringLiteral("mine\n"));
        child(&f, control.toLatin1().constData())->setText(value);
        f.createBatBtnClick();
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("mine\n"));
        QVERIFY(!exists("RunXog.add"));
        QVERIFY(pane().contains(QStringLiteral("Error:  \"") + value +
                                QStringLiteral("\" is not a plain name (letters, digits, _ - . / only).")));
        // A fix tool's input name is checked as well.
        set(&f, control.toLatin1().constData(), "ok");
        // The first control now holds "ok", so the only name left to refuse is the one in the fix
        // dialog, and the second message must come from there.
        menu().brannixFm()->edit(1)->setText(QStringLiteral("v ecs"));
        f.createBatBtnClick();
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("mine\n"));
        QVERIFY(pane().contains(QStringLiteral("Error:  \"v ecs\" is not a plain name (letters, digits, _ - . / only).")));
    }

    void readerTable_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("opt");
        QTest::addColumn<bool>("addErr");
        QTest::addColumn<bool>("coef");
        // The general message. Where a particular line is at fault, the reader prints a message
        // naming that line as well, so those rows list two.
        const QString err = QStringLiteral("Error in reading configuration file.");
        // The form before the load: Deterministic, Edit1 "7", both boxes checked.
        QTest::newRow("ends after line 12") << runCfg("1997", {}) << QStringList{err}
                                            << QStringLiteral("Deterministic") << QStringLiteral("1997")
                                            << QStringLiteral("7") << QStringLiteral("OptSpec.opt") << true << true;
        // "20105" is one digit too long. StartEd takes the first four, 2010, and lines up to the
        // twelfth still load, but the last four are not applied: Edit1 stays 7 and the boxes stay
        // checked although the file says 0, no and no.
        QTest::newRow("start year of five") << runCfg("20105", {kNone, "Number of random draws; 0", "Additive random errors; no", "Random coefficients; no"})
                                            << QStringList{QStringLiteral("Config line too long: Start year     ;20105"),
                                                           err}
                                            << QStringLiteral("Deterministic") << QStringLiteral("2010")
                                            << QStringLiteral("7") << QStringLiteral("OptSpec.opt") << true << true;
        // Zero draws means Deterministic, yet Edit1 receives 50 and not 0, so a later switch to
        // Stochastic starts from a usable number. Both boxes are cleared as the file asks.
        QTest::newRow("none 0 no no") << runCfg("1997", {kNone, "Number of random draws; 0", "Additive random errors; no", "Random coefficients; no"}) << QStringList{}
                                      << QStringLiteral("Deterministic") << QStringLiteral("1997")
                                      << QStringLiteral("50") << QStringLiteral("none") << false << false;
        QTest::newRow("none 50 yes no") << runCfg("1997", {kNone, "Number of random draws; 50", "Additive random errors; yes", "Random coefficients; no"}) << QStringList{}
                                        << QStringLiteral("Stochastic") << QStringLiteral("1997")
                                        << QStringLiteral("50") << QStringLiteral("none") << true << false;
        // The reader has to accept CR LF, a tab or nothing after the semicolon, and "No" and "Yes"
        // in any case. A leftover carriage return would spoil the comparison of "Yes" and the
        // number 12.
        QTest::newRow("CR LF, 12 draws, no yes") << runCfg("1997", {kNone, "Number of random draws;\t12", "Additive random errors; No", "Random coefficients;Yes"}).replace("\n", "\r\n")
                                                 << QStringList{} << QStringLiteral("Stochastic")
                                                 << QStringLiteral("1997") << QStringLiteral("12")
                                                 << QStringLiteral("none") << false << true;
        QTest::newRow("a file in line 13") << runCfg("1997", {"Optimization specification file; plan.opt", "Number of random draws; 50"}) << QStringList{}
                                           << QStringLiteral("Optimizing") << QStringLiteral("1997")
                                           << QStringLiteral("7") << QStringLiteral("plan.opt") << true << true;
        QTest::newRow("a line without ;") << runCfg("1997", {kNone, "50 draws"})
                                          << QStringList{QStringLiteral("Config line missing ;: 50 draws"), err}
                                          << QStringLiteral("Deterministic") << QStringLiteral("1997")
                                          << QStringLiteral("7") << QStringLiteral("OptSpec.opt") << true << true;
    }
    void readerTable() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, messages);
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(QString, runs);
        QFETCH(QString, opt);
        QFETCH(bool, addErr);
        QFETCH(bool, coef);
        TTmRunFm& f = full();
        set(&f, "Edit1", "7");
        set(&f, "ModelEd", "other");
        // ModelEd was just set to "other"; the load has to replace it with "tylo", taken from the
        // name of the chosen file.
        writeFile(workFile("tylo.cfg"), file);
        answers.files.push_back(workFile("tylo.cfg"));
        // The configuration has no line for the history bank, so a load fills HistBankName from
        // the remembered settings.
        w->settings().lastTmModelHistName = "h9";
        f.loadBtnClick();
        const QStringList p = pane();
        for (const QString& m : messages) QVERIFY2(p.contains(m), qPrintable(m));
        // A row without messages demands a silent load: anything printed, even an unlisted
        // warning, fails it.
        if (messages.isEmpty()) QVERIFY2(paneEmpty(), qPrintable(p.join(QLatin1Char('|'))));
        QCOMPARE(get(&f, "ModelEd"), QStringLiteral("tylo"));
        QCOMPARE(get(&f, "TitleEd"), QStringLiteral("Trial"));
        QCOMPARE(get(&f, "StartEd"), start);
        QCOMPARE(get(&f, "RunEd"), QStringLiteral("run1"));
        QCOMPARE(get(&f, "MaxItEd"), QStringLiteral("50"));
        QCOMPARE(get(&f, "HistBankName"), QStringLiteral("h9"));
        QVERIFY(!checked(&f, "UseAllCb"));
        QVERIFY(checked(&f, type.toLatin1().constData()));
        QCOMPARE(get(&f, "Edit1"), runs);
        QCOMPARE(get(&f, "OptEdit"), opt);
        QCOMPARE(checked(&f, "AddErrCB"), addErr);
        QCOMPARE(checked(&f, "CoefCB"), coef);
        // Only the edit that belongs to the loaded type may be enabled, so Deterministic leaves
        // both disabled.
        QCOMPARE(enabled(&f, "Edit1"), type == QLatin1String("Stochastic"));
        QCOMPARE(enabled(&f, "OptEdit"), type == QLatin1String("Optimizing"));
    }

    void activationReadsTheLastRunOnceAndKeepsUnsavedEdits() {
        TTmRunFm& f = full();
        Settings& s = w->settings();
        s.modelInterface = 1;
        s.lastTmModelRun = "tylo";
        s.lastTmModelSimName = "s7";
        s.exogFileName = "ex7";
        // No configuration file: the box, once a showing.
        menu().runTylo1Click();
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Error|Could not open file")});
        // A second activation within the same showing must not repeat the box. Closing the form
        // ends the showing, and the next runTylo1Click() tries the configuration again.
        f.formActivate();
        QCOMPARE(answers.boxes.size(), 1);
        f.close();

        writeFile(workFile("tylo.cfg"), runCfg("1997", {kNone, "Number of random draws; 0", "Additive random errors; no", "Random coefficients; no"}));
        writeFile(workFile("Run.sh"), "echo one\r\necho two\r\n");
        menu().runTylo1Click();
        QCOMPARE(get(&f, "StartEd"), QStringLiteral("1997"));
        QCOMPARE(get(&f, "SimBankName"), QStringLiteral("s7"));
        QCOMPARE(get(&f, "ExogFileName"), QStringLiteral("ex7"));
        // A script from Windows comes in without its carriage returns.
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("echo one\necho two\n"));
        // Putting a file's text into the editor must not count as an edit. The Save button's state
        // marks unsaved changes, and later activations decide by it whether they may reload.
        QVERIFY(!f.saveBtn()->isEnabled());
        QCOMPARE(f.cfgLoaded, 1);

        // Later activations keep the controls as the user left them and
        // reload the script only while it holds no unsaved change.
        set(&f, "StartEd", "2001");
        writeFile(workFile("Run.sh"), "echo three\n");
        f.formActivate();
        QCOMPARE(get(&f, "StartEd"), QStringLiteral("2001"));
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("echo three\n"));
        // Text set from outside the form's own loading counts as a user's edit and enables Save.
        // The next activation therefore leaves "my edit" alone, although Run.sh now holds "echo
        // four".
        f.editor()->setPlainText(QStringLiteral("my edit\n"));
        QVERIFY(f.saveBtn()->isEnabled());
        writeFile(workFile("Run.sh"), "echo four\n");
        f.formActivate();
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("my edit\n"));
    }

    void editorLoadSaveAndBrowse() {
        TTmRunFm& f = full();
        // A name without an extension loads NAME.sh; a missing one is created.
        f.batchFileName = "run";
        f.editBtnClick();
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("|Warning!  File does not exist; creating file.")});
        QVERIFY(exists("run.sh"));
        // The extension was added only for opening the file; the stored name is still "run". Save,
        // below, turns it into "run.sh" even when its dialog is cancelled.
        QCOMPARE(f.batchFileName, std::string("run"));
        f.editor()->setPlainText(QStringLiteral("echo a"));
        QVERIFY(f.saveBtn()->isEnabled());
        // Save: cancelled, nothing changes; answered, written with LF and kept.
        QCOMPARE(f.saveBtnClick(), 27);
        QVERIFY(f.saveBtn()->isEnabled());
        QCOMPARE(f.batchFileName, std::string("run.sh"));
        answers.files.push_back(QStringLiteral("run.sh"));
        QCOMPARE(f.saveBtnClick(), 0);
        // The editor held "echo a" without a line end; saving adds the final newline.
        QCOMPARE(readFile(workFile("run.sh")), QByteArray("echo a\n"));
        QVERIFY(!f.saveBtn()->isEnabled());

        // Browse and Load Config after Cancel do nothing.
        f.editor()->setPlainText(QStringLiteral("unsaved"));
        f.batchSearchBtnClick();
        f.loadBtnClick();
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("unsaved"));
        QCOMPARE(f.batchFileName, std::string("run.sh"));
        QVERIFY2(paneEmpty(), qPrintable(pane().join(QLatin1Char('|'))));
        // Browse takes the name in the working folder.
        QTemporaryDir other;
        // far.sh exists only in the other folder. Browse drops the folder from the answer and
        // looks for far.sh in the working folder, so this choice fails and the message shows the
        // bare name.
        writeFile(other.path() + QStringLiteral("/far.sh"), "echo far\n");
        answers.files.push_back(other.path() + QStringLiteral("/far.sh"));
        f.batchSearchBtnClick();
        QVERIFY(pane().contains(QStringLiteral("Cannot open far.sh.")));
        // Both near and near.sh exist in the working folder. The choice "near" must still lead to
        // near.sh, so the extension is added even though a file with the bare name is there.
        writeFile(workFile("near"), "");
        writeFile(workFile("near.sh"), "echo near\n");
        answers.files.push_back(other.path() + QStringLiteral("/near"));
        f.batchSearchBtnClick();
        QCOMPARE(f.batchFileName, std::string("near.sh"));
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("echo near\n"));
        // Load Config of a file that is not there.
        answers.files.push_back(workFile("gone.cfg"));
        // Load Config keeps the whole path of the chosen file, unlike Browse, and so the message
        // contains the folder too.
        f.loadBtnClick();
        QVERIFY(pane().contains(QStringLiteral("Cannot open ") + workFile("gone.cfg") + QLatin1Char('.')));
    }

    void simulationTypesAndOptimizingDefault() {
        TTmRunFm& f = full();
        QVERIFY(checked(&f, "Deterministic"));
        for (const char* n : {"OptEdit", "OptLabel", "Edit1", "AddErrCB", "CoefCB", "Label11"}) QVERIFY(!enabled(&f, n));
        set(&f, "OptEdit", "none");
        f.simTypeRGClick(SimType::Optimizing);
        QCOMPARE(get(&f, "OptEdit"), QStringLiteral("OptSpec.opt"));
        QVERIFY(enabled(&f, "OptEdit") && enabled(&f, "OptLabel") && !enabled(&f, "Edit1"));
        // OK writes line 13 from the edit and the zero lines after it.
        writeFile(workFile("Run.sh"), "exit 0\n");
        set(&f, "SimBankName", "");
        f.okBtnClick();
        const QList<QByteArray> l = readFile(workFile("tylo.cfg")).split('\n');
        QCOMPARE(l.mid(12, 4), (QList<QByteArray>{"Optimization specification file; OptSpec.opt",
                                                   "Number of random draws; 0", "Additive random errors; no",
                                                   "Random coefficients; no"}));
    }

    void okFallsBackToRunShRunsWithoutArgumentOrStops() {
        TTmRunFm& f = full();
        // The script logs its argument count and the length of the first one. An empty SimBankName
        // has to give "0 0", meaning no argument at all and not an empty one, which would log "1
        // 0".
        writeFile(workFile("Run.sh"), "echo \"Run.sh $# ${#1}\" >> ran.log\n");
        f.batchFileName = "Mine.sh";
        set(&f, "SimBankName", "");
        f.okBtnClick();
        QStringList p = pane();
        QVERIFY(p.contains(QStringLiteral("Warning:  Cannot open Mine.sh.")));
        QVERIFY(p.contains(QStringLiteral("Running Run.sh instead.")));
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Warning|Running Run.sh instead.")});
        QCOMPARE(ranLog(), QStringList{QStringLiteral("Run.sh 0 0")});
        // The simulation name is one argument however long it is.
        f.batchFileName = "Run.sh";
        // The previous OK hid the form, so it is shown again before the next run.
        menu().tmRunFm()->show();
        // setText() cuts a text at the edit's maximum length, so the limit is raised first to let
        // all 300 characters through to the script.
        child(&f, "SimBankName")->setMaxLength(400);
        child(&f, "SimBankName")->setText(QString(300, QLatin1Char('s')));
        f.okBtnClick();
        QCOMPARE(ranLog().value(1), QStringLiteral("Run.sh 1 300"));
        f.batchFileName = "Mine.sh";

        // Neither: the error, the box, no run, the form stays open.
        QFile::remove(workFile("Run.sh"));
        // Empties the pane so that the messages checked next can come only from this run.
        w->results()->clear();
        menu().tmRunFm()->show();
        f.okBtnClick();
        QVERIFY(pane().contains(QStringLiteral("Error:  Cannot open Mine.sh.")));
        QCOMPARE(answers.boxes.last(), QStringLiteral("Error|Error:  Cannot open batch file."));
        QVERIFY(f.isVisible());
        // Still the two entries from the earlier runs, so this OK started nothing.
        QCOMPARE(ranLog().size(), 2);

        // A configuration file that cannot be made: nothing remembered, saved or run.
        QVERIFY(QDir().mkdir(workFile("bad.cfg")));
        // Run.sh is put back, so the only thing that can stop this run is bad.cfg, whose name is
        // taken by a folder.
        writeFile(workFile("Run.sh"), "echo again >> ran.log\n");
        f.batchFileName = "Run.sh";
        set(&f, "ModelEd", "bad");
        f.editor()->setPlainText(QStringLiteral("changed"));
        const int files = static_cast<int>(answers.files.size());
        w->settings().lastTmModelRun = "before";
        f.okBtnClick();
        QVERIFY(pane().contains(QStringLiteral("Cannot open bad.cfg")));
        QCOMPARE(static_cast<int>(answers.files.size()), files);
        // The model name is stored only after the configuration has been written. Storing it
        // earlier would make the next start look for a configuration that was never made.
        QCOMPARE(w->settings().lastTmModelRun, std::string("before"));
        QCOMPARE(ranLog().size(), 2);
    }

    void bothFixToolsAreConfiguredModallyFirstAndStartNothing() {
        TTmRunFm& f = full();
        writeFile(workFile("Run.sh"), "echo batch >> ran.log\n");
        child<QCheckBox>(&f, "MFCheckBox")->setChecked(true);
        child<QCheckBox>(&f, "VFCheckBox")->setChecked(true);
        QStringList shown;
        // Each dialog, when it is the modal one, records itself, that it runs
        // nothing, and that the configuration was not written yet; then OK.
        std::function<void()> answer = [&] {
            // okBtnClick() does not return while a dialog is open, so this function runs from
            // timers inside the dialog's own event loop. Until a modal dialog is up, it tries
            // again every 20 ms.
            QWidget* m = QApplication::activeModalWidget();
            if (!m) {
                QTimer::singleShot(20, answer);
                return;
            }
            // A run flag of 0 marks a dialog opened only to configure. ":late" would be added if
            // tylo.cfg already existed, so the expected list without it proves that both dialogs
            // come before the configuration is written.
            shown << m->objectName() + QString::fromLatin1(quorlixRunFlag == 0 || brannixRunFlag == 0 ? ":configure" : ":run") +
                         (exists("tylo.cfg") ? QStringLiteral(":late") : QString());
            // The click is delayed by a timer bound to the dialog, so this function returns before
            // the dialog closes, and the click is dropped if the dialog is gone by then.
            QTimer::singleShot(0, m, [m] { m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); });
            // Looks for the second dialog after 50 ms, which leaves the first one time to close;
            // asked too early, it would be recorded twice.
            if (shown.size() < 2) QTimer::singleShot(50, answer);
        };
        // Has to be started before okBtnClick(), which blocks until both dialogs have been
        // answered.
        QTimer::singleShot(0, answer);
        f.okBtnClick();
        QCOMPARE(shown, (QStringList{QStringLiteral("QuorlixFm:configure"), QStringLiteral("BrannixFm:configure")}));
        QVERIFY(exists("Quorlixer.sh") && exists("Rostle.sh"));
        // The dialogs wrote their own scripts, but the log holds only the batch file's line, so
        // neither fix tool was started.
        QCOMPARE(ranLog(), QStringList{QStringLiteral("batch")});
        // Both flags must be back at 1 afterwards, or the dialogs would still only configure when
        // opened from the menu.
        QCOMPARE(quorlixRunFlag, char(1));
        QCOMPARE(brannixRunFlag, char(1));
    }

    // ---- the short form

    void shortFormWritesTyloCfgAndRunsRunAdd() {
        w->settings().modelInterface = 0;
        w->findChild<QAction*>(QStringLiteral("RunTylo1"))->trigger();
        TTmRunRevForm& f = *menu().tmRunRevForm();
        QVERIFY(f.isVisible());
        QVERIFY(!menu().tmRunFm()->isVisible());
        // run.add shows its five arguments by the files it catches into.
        writeFile(workFile("run.add"), "catch a1%1.out\ncatch a2%2.out\ncatch a3%3.out\ncatch a4%4.out\n"
                                       "catch a5%5.out\ncatch off\n");
        const char* fields[][2] = {{"RunTitleEd", "T1"}, {"StartDateEd", "1995"}, {"EndDateEd", "2010"},
                                   {"MacEqStartDate", "2003"}, {"DiscrepYr", "1995"}, {"ResultEd", "res"},
                                   {"StartEd", "st"}, {"ExogEd", "ex"}, {"QuorlixesEd", "q"}, {"BrannixesEd", "b"},
                                   {"OpSpecFileEd", "plan.opt"}};
        for (auto& fv : fields) set(&f, fv[0], fv[1]);
        QTest::mouseClick(child<QPushButton>(&f, "OKBtn"), Qt::LeftButton);
        QCOMPARE(readFile(workFile("tylo.cfg")),
                 lines({"Title of run   ;T1", "Start year     ;1995", "Finish year    ;2010", "Start MacEq yr ;2003",
                        "Discrepancy yr ; 1995", "Use all data   ; yes", "Brannix file; brannixes",
                        "Quorlix file; quorlixes", "Vam file   ; tmp", "K bank     ; tmp", "Debug start year; 2100",
                        "Max iterations ; 100", "OptSpec file ; none", "Number of random draws; 0",
                        "Additive errors; no", "Random coefficients; no"}));
        const QStringList p = pane();
        // The arguments go in the order result, start, exogenous, quorlixes, brannixes. run.add
        // puts each into a file name, so %1 = res gives a1res.out, and a swapped pair would show
        // as a missing file.
        const qsizetype at = p.indexOf(QStringLiteral("add run.add res st ex q b "));
        QVERIFY2(at >= 0, qPrintable(p.join(QLatin1Char('|'))));
        QCOMPARE(p.value(at + 1), QString());
        for (const char* n : {"a1res.out", "a2st.out", "a3ex.out", "a4q.out", "a5b.out"}) QVERIFY2(exists(n), n);
        QVERIFY(!f.isVisible());

        // No limit of the command's length: a root of 130 characters reaches
        // run.add whole.
        const QString longRoot(130, QLatin1Char('r'));
        // The file name becomes 2 + 130 + 4 = 136 characters, still within the 255 that common
        // file systems allow, so only a cut in the command could make this fail.
        child(&f, "ResultEd")->setText(longRoot);
        f.okBtnClick();
        QVERIFY(QFileInfo::exists(QStringLiteral("a1") + longRoot + QStringLiteral(".out")));
    }

    // Each row holds the last four lines of tylo.cfg for one type. The test types plan.opt in
    // both, but only the optimizing row may write it; the stochastic row must say none.
    void shortFormTypeLines_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("stochastic") << QStringLiteral("RadioButton3")
                                    << lines({"OptSpec file ; none", "Number of random draws; 50",
                                              "Additive errors; yes", "Coefficient errors; yes"});
        QTest::newRow("optimizing") << QStringLiteral("RadioButton2")
                                    << lines({"OptSpec file ; plan.opt", "Number of random draws; 0",
                                              "Additive errors; no", "Random coefficients; no"});
    }
    void shortFormTypeLines() {
        QFETCH(QString, button);
        QFETCH(QByteArray, tail);
        TTmRunRevForm& f = *menu().tmRunRevForm();
        set(&f, "OpSpecFileEd", "plan.opt");
        child<QRadioButton>(&f, button.toLatin1().constData())->click();
        QCOMPARE(enabled(&f, "OpSpecFileEd"), button == QLatin1String("RadioButton2"));
        f.okBtnClick();
        // Compares only the end of the file, since the first twelve lines do not depend on the
        // type and are checked in the test above.
        QVERIFY(readFile(workFile("tylo.cfg")).endsWith(tail));
        // run.add is missing: the add command says so itself.
        QVERIFY(!exists("run.add"));
    }

    void shortFormWithoutTyloCfgRunsNothing() {
        // A folder takes the name tylo.cfg, so the form cannot write it. run.add is present and
        // would leave ran.out, which makes its absence meaningful.
        QVERIFY(QDir().mkdir(workFile("tylo.cfg")));
        writeFile(workFile("run.add"), "catch ran.out\ncatch off\n");
        TTmRunRevForm& f = *menu().tmRunRevForm();
        f.show();
        f.okBtnClick();
        QVERIFY(pane().contains(QStringLiteral("Cannot open tylo.cfg.")));
        QVERIFY(!exists("ran.out"));
        QVERIFY(f.isVisible());
    }

    // ---- the macro model

    void macroRunLines_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fix");
        QTest::addColumn<bool>("clearBoxes");
        QTest::addColumn<QString>("runLine");
        QTest::newRow("deterministic") << QStringLiteral("DetermBtn") << QStringLiteral("base") << false
                                       << QStringLiteral("./run 1995 2010 base.fix");
        // The numbers after the fix file are the draws, then 1 or 0 for the additive and the
        // coefficient box. Cleared boxes still write 0 0, so the model gets the same number of
        // arguments.
        QTest::newRow("stochastic, boxes cleared") << QStringLiteral("StochastBtn") << QStringLiteral("base") << true
                                                   << QStringLiteral("./run 1995 2010 base.fix 50 0 0");
        QTest::newRow("stochastic") << QStringLiteral("StochastBtn") << QStringLiteral("base") << false
                                    << QStringLiteral("./run 1995 2010 base.fix 50 1 1");
        // Optimizing passes the letter m and the specification file in place of the three random
        // values.
        QTest::newRow("optimizing") << QStringLiteral("OptBtn") << QStringLiteral("base") << false
                                    << QStringLiteral("./run 1995 2010 base.fix m OptSpec.opt");
        // .fix is added without looking at what was typed, so "base.fix" becomes base.fix.fix.
        QTest::newRow("fix typed with .fix") << QStringLiteral("DetermBtn") << QStringLiteral("base.fix") << false
                                             << QStringLiteral("./run 1995 2010 base.fix.fix");
    }
    void macroRunLines() {
        QFETCH(QString, type);
        QFETCH(QString, fix);
        QFETCH(bool, clearBoxes);
        QFETCH(QString, runLine);
        // The form takes its fields from these settings when the menu action opens it, so they
        // must be set before the trigger.
        Settings& s = w->settings();
        s.macroStart = "1995";
        s.macroStop = "2010";
        s.macroResults = "res";
        s.macroFix = fix.toStdString();
        writeFile(workFile("bws.bnk"), "bank bytes");
        writeFile(workFile("bws.ind"), "index bytes");
        fakeTool(workFile("run"));
        w->findChild<QAction*>(QStringLiteral("RunMacro1"))->trigger();
        TRunForm& f = *menu().runForm();
        QVERIFY(f.isVisible());
        QCOMPARE(get(&f, "RunName"), QStringLiteral("res"));
        QCOMPARE(get(&f, "FixName"), fix);
        child<QRadioButton>(&f, type.toLatin1().constData())->click();
        // isVisibleTo() asks whether the panel would show within the form, so the result depends
        // on the chosen type and not on the state of the window.
        QCOMPARE(child<QWidget>(&f, "StochPan")->isVisibleTo(&f), type == QLatin1String("StochastBtn"));
        QCOMPARE(child<QWidget>(&f, "OptName")->isVisibleTo(&f), type == QLatin1String("OptBtn"));
        if (clearBoxes) {
            child<QCheckBox>(&f, "AddErrCb")->setChecked(false);
            child<QCheckBox>(&f, "CoefErrCB")->setChecked(false);
        }
        QTest::mouseClick(child<QPushButton>(&f, "OKBtn"), Qt::LeftButton);
        // ${f#bws.} strips the prefix, so bws.bnk is copied to rws.bnk before the run and rws.bnk
        // to res.bnk after it. The model thus works on the rws files and leaves the bws files as
        // they were.
        QCOMPARE(QString::fromLocal8Bit(readFile(workFile("_go.sh"))),
                 QStringLiteral("for f in bws.*; do cp \"$f\" \"rws.${f#bws.}\"; done\n") + runLine +
                     QStringLiteral("\nfor f in rws.*; do cp \"$f\" \"res.${f#rws.}\"; done\n") + kPause +
                     QLatin1Char('\n'));
        // mid(2) drops the "./" because the log holds the tool's bare name.
        QCOMPARE(ranLog(), QStringList{runLine.mid(2)});
        QCOMPARE(readFile(workFile("rws.bnk")), QByteArray("bank bytes"));
        QCOMPARE(readFile(workFile("res.bnk")), QByteArray("bank bytes"));
        QCOMPARE(readFile(workFile("res.ind")), QByteArray("index bytes"));
        QVERIFY(pane().contains(QStringLiteral("About to run model.")));
        QVERIFY(!f.isVisible());
    }

    void macroRunRemembersWaitsWithEventsAndRefusesWhatIsNotPlain() {
        TRunForm& f = *menu().runForm();
        fakeTool(workFile("run"));
        menu().runMacro1Click();
        set(&f, "RunStartDate", "1995");
        set(&f, "RunStopDate", "2010");
        set(&f, "RunName", "r 1");
        set(&f, "FixName", "fx");
        f.okBtnClick();
        QVERIFY(pane().contains(
            QStringLiteral("Error:  \"r 1\" is not a plain name (letters, digits, _ - . / only).")));
        // The blank in "r 1" is refused before the script is written and before the names are
        // remembered, as the empty macroResults shows.
        QVERIFY(!exists("_go.sh"));
        QCOMPARE(w->settings().macroResults, std::string());

        // The wait before the run serves the window's events.
        set(&f, "RunName", "r1");
        // Makes the wait long enough for the 100 ms timer below to fire inside it. That timer can
        // run only if the wait keeps processing events.
        TRunForm::waitMs = 400;
        QString duringWait;
        QTimer::singleShot(100, [&] {
            duringWait = QStringLiteral("go:") + (exists("_go.sh") ? QStringLiteral("yes") : QStringLiteral("no")) +
                         QStringLiteral(" ran:") + (exists("ran.log") ? QStringLiteral("yes") : QStringLiteral("no"));
        });
        f.okBtnClick();
        // waitMs is static and init() does not set it again, so it goes back to the value that
        // initTestCase() chose.
        TRunForm::waitMs = 20;
        // At 100 ms the script was already written but the model had not started: _go.sh is made
        // before the wait and run after it.
        QCOMPARE(duringWait, QStringLiteral("go:yes ran:no"));
        QCOMPARE(ranLog(), QStringList{QStringLiteral("run 1995 2010 fx.fix")});
        w->close();
        w->formDestroy();
        const QByteArray ini = readFile(kregPath());
        QVERIFY(ini.contains("Macro Model Start Date=1995\nMacro Model Stop Date=2010\n"
                             "Macro Model Results Name=r1\nMacro Model Fix File=fx\n"));
    }

    void macroRunWithoutGoShRunsNothing() {
        // A folder named _go.sh makes writing the script fail. The result name must then stay
        // unset and the form open, so the user can try again with the fields as typed.
        QVERIFY(QDir().mkdir(workFile("_go.sh")));
        TRunForm& f = *menu().runForm();
        f.show();
        set(&f, "RunName", "r1");
        f.okBtnClick();
        QVERIFY(pane().contains(QStringLiteral("Could not open _go.sh.")));
        QCOMPARE(w->settings().macroResults, std::string());
        QVERIFY(f.isVisible());
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc code has to be included below, after the
// class; without it the test would not link.
QTEST_MAIN(ModelRunTest)
#include "modelrun_test.moc"
