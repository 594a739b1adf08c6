// The option windows driven offscreen: the window font and colour words on
// the results pane and the open editors, the options dialog, the regression
// settings dialog, the About box and the splash window.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "answers.h"
#include "series/datecmds.h"
#include "lang/options.h"
#include "modelkit.h"
#include "regression/regress.h"
#include "shell/aboutform.h"
#include "shell/editors.h"
#include "shell/mainwindow.h"
#include "shell/modelmenu.h"
#include "shell/optionform.h"
#include "shell/placement.h"
#include "shell/regsetform.h"
#include "shell/runrevform.h"
#include "shell/tmrunform.h"

namespace {
// Checks the option windows by driving a real main window offscreen, with a fresh one for each
// test. init() lays out a temporary working folder holding k.cfg and a separate configuration
// folder, opens the window there and installs dialog answers that need no user. The tests then act
// through typed commands, menu items and widget clicks, and compare the same setting where it
// shows up: in the globals, in the widgets and in the KREG.INI left after closing. A modal window
// blocks the call that opens it, so its checks have to be queued with onModal() before that call.
const QByteArray kKcfg = modelKcfg("1990 1994 1998", "1990", "40");

// Searches the whole tree under o by object name. Callers such as options() dereference the result
// at once, so the warning is what tells which name was not found.
template <class T>
T* child(QObject* o, const char* name) {
    T* c = o->findChild<T*>(QLatin1String(name));
    if (!c) qWarning("no child %s", name);
    return c;
}

QAction* item(TMain& w, const char* name) { return child<QAction>(&w, name); }

// Pixels of an image by colour.
struct Colours {
    // A pixel that passes neither test is left out, so the two counts need not add up to the image
    // size.
    int red = 0, blue = 0;
};
Colours count(const QImage& img) {
    Colours c;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // Each test adds 1 or 0. Red is loose enough to take in smoothed letter edges: 70% red
            // over blue is about (178, 0, 77) and counts, while 60% is (153, 0, 102) and does not.
            c.red += qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
            c.blue += qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) > 200;
        }
    return c;
}

// Runs check on the next modal dialog as soon as it is open.
void onModal(std::function<void(QWidget*)> check) {
    // A zero timer fires when events are next processed, which is inside the modal window's own
    // loop if the caller opens it next. check is captured by copy because the parameter is gone by
    // then.
    QTimer::singleShot(0, [check] {
        QWidget* m = QApplication::activeModalWidget();
        // m is null when no modal window came up, so each check has to allow for that.
        check(m);
    });
}
}  // namespace

// Qt Test calls init() before and cleanup() after each test slot, so no test relies on what an
// earlier one left behind. The fixture keeps the window and its two folders as members to let a
// test close the window early and still read the files.
class OptionsTest : public QObject {
    Q_OBJECT
    AnsweringDialogs answers;
    // Declared before w, so on destruction the window goes first and its folders after it.
    std::unique_ptr<QTemporaryDir> work, conf;
    std::unique_ptr<TMain> w;

    void start() {
        work = std::make_unique<QTemporaryDir>();
        conf = std::make_unique<QTemporaryDir>();
        // The current folder is changed and k.cfg written before the window is made, so the window
        // starts in a folder that already has its configuration.
        QDir::setCurrent(work->path());
        writeFile(work->path() + QStringLiteral("/k.cfg"), kKcfg);
        w = shownMain(conf->path());
    }
    // Dereferences the lookup unchecked, so call it only after the action that brings the dialog
    // up.
    TKuvoOptionFm& options() { return *child<TKuvoOptionFm>(w.get(), "KuvoOptionFm"); }
    TRegSetFm& regset() { return *child<TRegSetFm>(w.get(), "RegSetFm"); }

private slots:
    void init() {
        answers = AnsweringDialogs();
        setDialogs(&answers);
        // zipflag is a global that outlives the window, so it is set before start() builds the
        // window that shows it.
        zipflag = 'n';
        start();
    }
    void cleanup() {
        // The window closes while the prepared answers are still installed; taking them away first
        // would leave a question asked on closing without one.
        closeMain(w);
        setDialogs(nullptr);
        // Steps out of the working folder, which is deleted when the next start() replaces work.
        QDir::setCurrent(QDir::tempPath());
        resetoptions();
    }

    // ---- the window font and colour words

    void colourWordsPaintTheResultsPane() {
        // Colours are numbers with red in the lowest byte and blue in the third: 255 is pure red,
        // and 16711680 = 255 * 65536 is pure blue.
        typeCommand(*w, QStringLiteral("mainfontcolor 255"));
        typeCommand(*w, QStringLiteral("maincolor 16711680"));
        typeCommand(*w, QStringLiteral("mainfontsize 14"));
        typeCommand(*w, QStringLiteral("ic some text on the pane"));
        QApplication::processEvents();
        const QImage shot = w->results()->viewport()->grab().toImage();
        const Colours c = count(shot);
        QVERIFY2(c.blue > shot.width() * shot.height() / 2, "the pane is blue");
        QVERIFY2(c.red > 100, "its text is red");
        // The abbreviation is taken by the table and changes nothing.
        typeCommand(*w, QStringLiteral("mainfontcolo 65280"));
        // Had the shortened word worked, this would be 65280, which is green.
        QCOMPARE(mainfont.color, 255);
        QCOMPARE(w->results()->palette().color(QPalette::Text), QColor(255, 0, 0));
        // The 14 typed above is stored but not used while automatic sizing is on; it shows only
        // after mainautofontsize n below.
        QCOMPARE(w->results()->font().pointSize(), autoFontSize(w->centralWidget()->width()));
        typeCommand(*w, QStringLiteral("mainautofontsize n"));
        QVERIFY(!item(*w, "AutoFontSize")->isChecked());
        QCOMPARE(w->results()->font().pointSize(), 14);
        typeCommand(*w, QStringLiteral("mainfontbold yes"));
        QVERIFY(w->results()->font().bold());
    }

    void editorWordsReachEveryOpenEditor() {
        typeCommand(*w, QStringLiteral("edd a.add"));
        typeCommand(*w, QStringLiteral("edd b.add"));
        EditorTable& t = *w->editors();
        QCOMPARE(t.editorCount(), 2);
        typeCommand(*w, QStringLiteral("edfontname \"Courier New\""));
        typeCommand(*w, QStringLiteral("edcolor 255"));
        typeCommand(*w, QStringLiteral("edfontunderline 1"));
        for (int i = 0; i < 2; ++i) {
            QPlainTextEdit* e = t.slot(i)->Editor;
            QCOMPARE(e->font().family(), QStringLiteral("Courier New"));
            QVERIFY(e->font().underline());
            QCOMPARE(e->palette().color(QPalette::Base), QColor(255, 0, 0));
        }
        // What the words set is what KREG.INI keeps.
        QCOMPARE(w->settings().editorFont.name, std::string("Courier New"));
        QCOMPARE(w->settings().editorColor, 255);
        // The file is read only after closing, since that is when the settings are expected in it.
        closeMain(w);
        const QByteArray ini = readFile(conf->path() + QStringLiteral("/KREG.INI"));
        // The two strings also pin the layout: FontName is the first key of its section, and
        // BackColor the last one before [Options].
        QVERIFY(ini.contains("[Editor Settings]\nFontName=Courier New\n"));
        QVERIFY(ini.contains("\nBackColor=255\n[Options]"));
    }

    // ---- the options dialog

    void optionsDialogIsModelessWithFourPages() {
        item(*w, "Options1")->trigger();
        TKuvoOptionFm& f = options();
        QVERIFY(f.isVisible());
        QVERIFY(!f.isModal());
        QCOMPARE(f.windowTitle(), QStringLiteral("Kuvo Options"));
        // The small allowance covers rounding when odd sizes are halved, up to a pixel each way.
        QVERIFY((f.frameGeometry().center() - w->frameGeometry().center()).manhattanLength() <= 2);
        QStringList pages;
        for (int i = 0; i < f.pages()->count(); ++i) pages << f.pages()->tabText(i);
        QCOMPARE(pages, (QStringList{QStringLiteral("Output Window Options"), QStringLiteral("Graph Window Options"),
                                     QStringLiteral("RegressionOptionsPage"), QStringLiteral("Tylomod Options")}));
        QVERIFY(f.radioGroup1());
        // Every page's name shows whole on its tab, with no scroll arrows.
        const QTabBar* bar = f.pages()->findChild<QTabBar*>();
        QVERIFY(bar);
        // right() is the last pixel inside the tab, so in a bar 400 wide a tab ending at 399 still
        // fits and one ending at 400 does not.
        QVERIFY2(bar->tabRect(bar->count() - 1).right() < bar->width(),
                 qPrintable(QStringLiteral("%1 >= %2").arg(bar->tabRect(bar->count() - 1).right()).arg(bar->width())));
        QTest::mouseClick(f.done(), Qt::LeftButton);
        QVERIFY(!f.isVisible());
        // Enter is Done, wherever the focus is when it comes up (its first
        // control is the font button, which Enter must not press).
        item(*w, "Options1")->trigger();
        // Focus arrives through the event loop, so this waits for it; sending the key earlier
        // could find no focus widget or one in another window.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == &f);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!f.isVisible());
    }

    void optionsShowTheCurrentZipAndSetIt() {
        typeCommand(*w, QStringLiteral("zip"));
        item(*w, "Options1")->trigger();
        TKuvoOptionFm& f = options();
        QVERIFY(f.zip()->isChecked());
        // click() acts as a user would, and the flag follows at once: this dialog has no separate
        // step to apply a choice.
        f.zip()->click();
        QCOMPARE(zipflag, 'n');
        QVERIFY(!item(*w, "MainRegZip")->isChecked());
        f.close();
        // The menu changes it behind the hidden dialog; the next showing sees it.
        item(*w, "MainRegZip")->trigger();
        QCOMPARE(zipflag, 'y');
        item(*w, "Options1")->trigger();
        QVERIFY(f.zip()->isChecked());
    }

    void automaticFontSizeResizesThePaneAtOnce() {
        typeCommand(*w, QStringLiteral("mainautofontsize 0"));
        typeCommand(*w, QStringLiteral("mainfontsize 9"));
        // What the window needs beyond its central widget. Adding it back makes the central widget
        // 800 wide whatever the borders take.
        const int frame = w->width() - w->centralWidget()->width();
        w->resize(800 + frame, 500);
        QCOMPARE(w->results()->font().pointSize(), 9);
        item(*w, "Options1")->trigger();
        TKuvoOptionFm& f = options();
        QVERIFY(!f.autoFontSize()->isChecked());
        f.autoFontSize()->click();
        QCOMPARE(w->results()->font().pointSize(), 12);  // 780 pixels or more
        QVERIFY(item(*w, "AutoFontSize")->isChecked());
        f.autoFontSize()->click();
        // The typed size 9 survived the automatic spell and comes back when the box is cleared.
        QCOMPARE(w->results()->font().pointSize(), 9);
    }

    void automaticCompletionFollowsTheBox() {
        item(*w, "Options1")->trigger();
        TKuvoOptionFm& f = options();
        QVERIFY(f.autoCompletion()->isChecked());
        f.autoCompletion()->click();
        QVERIFY(!item(*w, "AutoComplete1")->isChecked());
        QVERIFY(!w->settings().autoComplete);
        f.autoCompletion()->click();
        QVERIFY(w->settings().autoComplete);
    }

    void veltranStyleOpensTheFullFormAndIsKept() {
        QCOMPARE(w->settings().modelInterface, 0);
        item(*w, "Options1")->trigger();
        TKuvoOptionFm& f = options();
        QVERIFY(f.modelInterface()->button(0)->isChecked());
        // The button ids are the stored values: 0 is checked at the start, and 1 is what ends up
        // in modelInterface and as TmInterface=1.
        f.modelInterface()->button(1)->click();
        QCOMPARE(w->settings().modelInterface, 1);
        item(*w, "RunTylo1")->trigger();
        QVERIFY(static_cast<QWidget*>(w->modelMenu()->tmRunFm())->isVisible());
        QVERIFY(!static_cast<QWidget*>(w->modelMenu()->tmRunRevForm())->isVisible());
        closeMain(w);
        QVERIFY(readFile(conf->path() + QStringLiteral("/KREG.INI")).contains("[Options]\nTmInterface=1\n"));
    }

    void fontAndColourButtonsUseTheMainWindowsDialogs() {
        // The dialogs answer with a choice; cancelled ones change nothing.
        struct Choosing : AnsweringDialogs {
            bool chooseFont(QWidget*, QFont& f) override {
                f = QFont(QStringLiteral("Arial"), 11);
                f.setBold(true);
                return true;
            }
            bool chooseColor(QWidget*, QColor& c) override {
                c = QColor(0, 128, 0);
                return true;
            }
        } choosing;
        item(*w, "Options1")->trigger();
        TKuvoOptionFm& f = options();
        child<QPushButton>(&f, "BackgroundColorBtn")->click();
        QCOMPARE(mainfont.background, 16711680);  // cancelled: still blue
        setDialogs(&choosing);
        child<QPushButton>(&f, "BackgroundColorBtn")->click();
        // 32768 = 128 * 256, so the middle byte holds the green of QColor(0, 128, 0).
        QCOMPARE(mainfont.background, 32768);
        QCOMPARE(w->results()->palette().color(QPalette::Base), QColor(0, 128, 0));
        child<QPushButton>(&f, "ChangeFontBtn")->click();
        QCOMPARE(mainfont.name, std::string("Arial"));
        QCOMPARE(mainfont.size, 11);
        QVERIFY(mainfont.bold);
        QVERIFY(w->results()->font().bold());
        // choosing is local to this test, so the member's answers go back in before cleanup()
        // closes the window.
        setDialogs(&answers);
    }

    void configureGraphsIsModal() {
        item(*w, "Options1")->trigger();
        QString seen;
        onModal([&](QWidget* m) {
            if (!m) return;
            seen = m->objectName();
            // Ends the modal loop; without it the click() that opened the dialog would not return.
            // If no dialog appears, seen stays empty and the comparison fails.
            static_cast<QDialog*>(m)->reject();
        });
        child<QPushButton>(&options(), "ConfigureGraphsBtn")->click();
        QCOMPARE(seen, QStringLiteral("GrSetFm"));
    }

    void setRegressionOptionsIsModal() {
        item(*w, "Options1")->trigger();
        bool sawIt = false;
        onModal([&](QWidget* m) {
            // Compares addresses: the button must open the same dialog object that regset() finds,
            // not a second copy.
            sawIt = m == &regset();
            if (m) child<QPushButton>(m, "CancelBtn")->click();
        });
        child<QPushButton>(&options(), "RegressionOptionsBtn")->click();
        QVERIFY(sawIt);
        QVERIFY(!regset().isVisible());
    }

    // ---- the regression settings dialog

    void limitsAreReadAsLeadingNumbers() {
        // The longest numeric start counts, and text without one gives 0. An exponent needs
        // digits, so 1980e is 1980 but 1e3 is 1000; 0x1A stops at the x, and inf is not taken as a
        // number.
        const struct {
            const char* text;
            double value;
        } cases[] = {
            {"1980q1", 1980}, {"abc", 0},       {"  12.5x", 12.5}, {"-3", -3},  {"1e3", 1000},
            {"1980e", 1980},  {".5", 0.5},      {".", 0},          {"", 0},     {"0x1A", 0},
            {"inf", 0},       {"+7.25q", 7.25}, {"\t1994", 1994},  {"1 2", 1},
        };
        for (const auto& c : cases) QCOMPARE(leadingNumber(c.text), c.value);
    }

    void settingsDialogShowsAndWritesTheSettings() {
        item(*w, "RegresSettings")->trigger();
        TRegSetFm& f = regset();
        QVERIFY(f.isVisible());
        QVERIFY(!f.isModal());
        QCOMPARE(f.windowTitle(), QStringLiteral("Regression Settings"));
        // The years are those given to modelKcfg() for k.cfg, shown with three decimals.
        QCOMPARE(f.StartFit->text(), QStringLiteral("1990.000"));
        QCOMPARE(f.EndFit->text(), QStringLiteral("1994.000"));
        QCOMPARE(f.EndTest->text(), QStringLiteral("1998.000"));
        QVERIFY(f.rbNone->isChecked() && !f.cbZip->isChecked());
        // The Window menu brings it back.
        QVERIFY(w->editors()->toolItem(QStringLiteral("Regression Setting")));
        // Neither entry is refused: OK stores the leading number, so 1980q1 becomes 1980 and abc
        // becomes 0, while the untouched EndTest keeps 1998.
        f.StartFit->setText(QStringLiteral("1980q1"));
        f.EndFit->setText(QStringLiteral("abc"));
        f.cbShowT->setChecked(true);
        f.cbStochastic->setChecked(true);
        f.cbSecond->setChecked(true);
        f.rbFull->setChecked(true);
        child<QPushButton>(&f, "OKBtn")->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(rdates[0], 1980.0f);
        QCOMPARE(rdates[1], 0.0f);
        QCOMPARE(rdates[2], 1998.0f);
        QCOMPARE(showtflag, 1);
        QCOMPARE(stochastic, 'y');
        QCOMPARE(secondopt, 'y');
        QCOMPARE(forecastmode, 0);
        QCOMPARE(normalityflag, 'f');
        // Commands change the settings while it is hidden; the next showing has them.
        typeCommand(*w, QStringLiteral("showt n"));
        typeCommand(*w, QStringLiteral("zip"));
        typeCommand(*w, QStringLiteral("normality y"));
        item(*w, "RegresSettings")->trigger();
        QVERIFY(!f.cbShowT->isChecked());
        QVERIFY(f.cbZip->isChecked());
        QVERIFY(f.rbJB->isChecked());
        f.cbZip->setChecked(false);
        child<QPushButton>(&f, "OKBtn")->click();
        QCOMPARE(zipflag, 'n');
        QVERIFY(!item(*w, "MainRegZip")->isChecked());
    }

    void cancelChangesNothing() {
        item(*w, "RegresSettings")->trigger();
        TRegSetFm& f = regset();
        f.StartFit->setText(QStringLiteral("2001"));
        f.cbZip->setChecked(true);
        f.rbJB->setChecked(true);
        // Edits stay in the controls until OK, so Cancel must leave the globals at the values from
        // k.cfg and init().
        child<QPushButton>(&f, "CancelBtn")->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(rdates[0], 1990.0f);
        QCOMPARE(zipflag, 'n');
        QCOMPARE(normalityflag, 'n');
    }

    // ---- About and splash

    void aboutBoxClosesOnAClickOrAKey() {
        QStringList memo;
        bool modal = false;
        onModal([&](QWidget* m) {
            modal = m && m->objectName() == QLatin1String("AboutBox");
            if (!m) return;
            memo = static_cast<TAboutBox*>(m)->memo()->toPlainText().split(QLatin1Char('\n'));
            // The click goes to the memo's viewport, where a text widget receives its mouse
            // events, so this covers a click on the text and not just on the bare box.
            QTest::mouseClick(static_cast<TAboutBox*>(m)->memo()->viewport(), Qt::LeftButton);
        });
        // Returns only once the box has closed, so modal and memo are filled in by the next line.
        item(*w, "HelpAbout")->trigger();
        QVERIFY(modal);
        QCOMPARE(memo.size(), 10);
        QCOMPARE(memo.first(), QStringLiteral("Kuvo is a tool for economic research.  It handles:"));
        QVERIFY(memo.last().trimmed() == QStringLiteral("This is version 7.38992 for Linux"));
        QVERIFY(memo.last().startsWith(QLatin1Char(' ')));
        QVERIFY(memo[8].isEmpty());
        // Closing only hides the box; it can still be found, measured and opened again.
        auto* about = child<TAboutBox>(w.get(), "AboutBox");
        QVERIFY(!about->isVisible());
        QCOMPARE(about->size(), QSize(532, 479));
        QVERIFY(!child<QPushButton>(about, "OKButton")->isVisible());
        // A key pressed and let go over the box closes it.
        onModal([](QWidget* m) {
            if (!m) return;
            QTest::keyPress(m, Qt::Key_A);
            QTest::keyRelease(m, Qt::Key_A);
        });
        item(*w, "HelpAbout")->trigger();
        QVERIFY(!about->isVisible());
    }

    void aboutChosenFromTheKeyboardStaysUntilTheNextKey() {
        // Alt+H opens Help, A chooses About on its press; the A is let go
        // while the box shows, and its release goes to the box: the box stays.
        // The next key pressed and let go closes it.
        bool stayed = false, closedByNextKey = false, focusInBox = false;
        // The window must be active for Alt+H to reach its menu bar.
        activate(w.get());
        pressKey(Qt::Key_H, Qt::AltModifier);
        QWidget* help = QApplication::activePopupWidget();
        QVERIFY(help);
        // Checked as soon as the box runs (set after the menu opened, so
        // that it meets the box and not the menu).
        onModal([&](QWidget* m) {
            if (!m) return;
            activate(m);
            QWidget* to = QApplication::focusWidget();
            focusInBox = to && to->window() == m;
            // Only the release is sent, because the matching press went to the menu. It goes to
            // the focus widget as a real one would, or to the box if focus is elsewhere.
            QTest::keyRelease(focusInBox ? to : m, Qt::Key_A);
            stayed = m->isVisible();
            pressKey(Qt::Key_Space);
            closedByNextKey = !m->isVisible();
            // A box that ignored the key is closed by force, so the test fails on closedByNextKey
            // instead of hanging in the modal loop.
            if (m->isVisible()) static_cast<QDialog*>(m)->reject();
        });
        // This press opens the box and returns only after it closes, so the queued check, with its
        // release of A, runs inside this call.
        QTest::keyPress(help, Qt::Key_A);
        QVERIFY(focusInBox);
        QVERIFY(stayed);
        QVERIFY(closedByNextKey);
        QVERIFY(!child<TAboutBox>(w.get(), "AboutBox")->isVisible());
    }

    void splashClosesOnAKey() {
        TSplashForm s;
        s.show();
        // Waits until the splash is really on screen, so that the key meets a visible window and
        // the last check means it was closed.
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.pixmap().size(), QSize(292, 201));
        QTest::keyClick(&s, Qt::Key_Space);
        QVERIFY(!s.isVisible());
    }
};

// Supplies a main() with a QApplication, which the widgets here need.
QTEST_MAIN(OptionsTest)
#include "options_test.moc"
