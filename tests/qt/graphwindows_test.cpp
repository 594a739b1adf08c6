// The graph windows offscreen: a graph typed in the box shows in the graph
// window and enables the Graph menu; the pause dialog's buttons in a running
// add file; Save, Shift1, Shift2, Print, Font and Regression>Zip. Every modal
// dialog is answered by a timer the test hook sets, so nothing waits for a
// person.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "answers.h"
#include "lang/cmdcache.h"
#include "graphs/graphstate.h"
#include "graphs/qt/picturecache.h"
#include "regression/regress.h"
#include "shell/graphforms.h"
#include "shell/graphmenu.h"
#include "modelkit.h"
#include "shell/mainwindow.h"
#include "shell/qthost.h"

namespace {
const QByteArray kKcfg = modelKcfg("1990 2000 2010", "1990", "40");

// The print dialog answered with a number of copies and an orientation; the
// font dialog with a chosen font.
class GraphAnswers : public AnsweringDialogs {
public:
    int copies = 1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool printOk = true;
    QString fontFamily;  // empty: the font dialog is cancelled
    QString fontShown;   // the family the font dialog started on
    bool choosePrinter(QWidget*, QPrinter& p) override {
        if (!printOk) return false;
        p.setCopyCount(copies);
        p.setPageOrientation(orientation);
        return true;
    }
    bool chooseFont(QWidget*, QFont& f) override {
        fontShown = f.family();
        if (fontFamily.isEmpty()) return false;
        f.setFamily(fontFamily);
        f.setPointSize(12);
        f.setBold(true);
        return true;
    }
};

// Whether any picture text equals s once its padding blanks are off.
bool pictureHasText(const Picture& pic, std::string_view s) {
    for (const Prim& p : pic.prims()) {
        if (p.op != Op::Text) continue;
        std::string_view t = pic.text(p);
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        if (t == s) return true;
    }
    return false;
}

std::string allTexts(const Picture& pic) {
    std::string all;
    for (const Prim& p : pic.prims())
        if (p.op == Op::Text) all += "[" + std::string(pic.text(p)) + "]";
    return all;
}

// The rightmost and lowest columns and rows that are not the window colour.
QPoint inkExtent(const QImage& img) {
    int right = -1, bottom = -1;
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) | 0xFF000000u) != white) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return {right, bottom};
}
}  // namespace

class GraphWindowsTest : public QObject {
    Q_OBJECT
    GraphAnswers answers;
    std::unique_ptr<QTemporaryDir> work, conf;
    std::unique_ptr<TMain> w;
    // The buttons the pause dialog is answered with, one a showing; Cont.
    // when the list runs out.
    QStringList pauseClicks;
    int pauses = 0;
    int modals = 0;
    QString saveText;  // TSaveGrFm's answer; "<cancel>" cancels

    void start() {
        work = std::make_unique<QTemporaryDir>();
        conf = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(work->path());
        writeFile(work->path() + QStringLiteral("/k.cfg"), kKcfg);
        w = openMain(conf->path());
        w->graphMenu()->beforeModal = [this](QDialog& d) { answer(d); };
        type("f gdp = 10");
        type("f pop = 4");
    }
    void answer(QDialog& d) {
        ++modals;
        QPointer<QDialog> dp(&d);
        if (auto* pause = qobject_cast<QDialog*>(&d); pause && d.objectName() == QLatin1String("ContAddFileDB")) {
            ++pauses;
            const QString b = pauseClicks.isEmpty() ? QStringLiteral("OKBtn") : pauseClicks.takeFirst();
            // A list of clicks separated by '+' goes to one showing (Print leaves it open).
            QTimer::singleShot(0, &d, [dp, b] {
                for (const QString& one : b.split(QLatin1Char('+'))) {
                    if (!dp) return;
                    if (one == QLatin1String("Escape")) {
                        // Escape as the keyboard sends it: to the dialog's
                        // focus widget (a person's dialog is the active window).
                        activate(dp);
                        QWidget* f = QApplication::focusWidget();
                        QVERIFY(f && f->window() == dp);
                        pressKey(Qt::Key_Escape);
                    }
                    else
                        dp->findChild<QPushButton*>(one)->click();
                }
            });
        } else if (d.objectName() == QLatin1String("SaveGrFm")) {
            const QString t = saveText;
            QTimer::singleShot(0, &d, [dp, t] {
                if (!dp) return;
                if (t == QLatin1String("<cancel>")) {
                    dp->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
                    return;
                }
                dp->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(t);
                dp->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            });
        } else {
            QTimer::singleShot(0, &d, [dp] {
                if (dp) dp->reject();
            });
        }
    }
    void type(const QString& line) { typeCommand(*w, line); }
    QAction* item(const char* name) const { return w->findChild<QAction*>(QString::fromUtf8(name)); }
    bool graphItemsEnabled() const {
        bool all = true, any = false;
        for (const char* n : {"GraphSave1", "S1", "Shift21", "GraphPrint1"}) {
            all = all && item(n)->isEnabled();
            any = any || item(n)->isEnabled();
        }
        if (all != any) return false;  // never half enabled
        return all;
    }
    // Runs a script through the box.
    void runScript(const QByteArray& text) {
        writeFile(work->path() + QStringLiteral("/t.add"), text);
        type(QStringLiteral("add t.add"));
    }
    bool exists(const char* name) const { return QFile::exists(work->path() + QLatin1Char('/') + QLatin1String(name)); }

private slots:
    void init() {
        commandcache.clear();
        answers = GraphAnswers();
        setDialogs(&answers);
        pauseClicks.clear();
        pauses = modals = 0;
        saveText.clear();
        graphname.clear();
        graphnumber = 0;
        zipflag = 'n';
    }
    void cleanup() {
        closeMain(w);
        curgraph.reset();
        shiftgraph1.reset();
        shiftgraph2.reset();
        zipflag = 'n';
        setDialogs(nullptr);
        QDir::setCurrent(QDir::tempPath());
    }

    void sizesFromTheScreenWidth() {
        QCOMPARE(graphFormPlace(1280), QRect(728, 408, 552, 512));
        // k = 1.6: 171 x 1.6 = 273.6, 191 x 1.6 = 305.6, 627 x 1.6 = 1003.2.
        QCOMPARE(shiftFormPlace(1, 1280), QRect(1003, 0, 273, 305));
        QCOMPARE(shiftFormPlace(2, 1280), QRect(728, 0, 273, 305));
        QCOMPARE(pausePlaceFromScreen(1280), QPoint(656, 304));
        QCOMPARE(graphFormPlace(800), QRect(455, 255, 345, 320));
    }

    void typedGraphShowsAndTheCountDrivesTheMenu() {
        start();
        QVERIFY(!graphItemsEnabled());
        type(QStringLiteral("graph gdp, (gdp/pop)"));
        GraphForm& g = w->graphMenu()->graphForm();
        QVERIFY(g.isVisible());
        QCOMPARE(g.windowTitle(), QStringLiteral("Untitled Graph"));
        // Sized from the screen, then placed where the settings say.
        const Rect& place = w->settings().graph;
        QCOMPARE(g.geometry(), QRect(place.left, place.top, place.width, place.height));
        QVERIFY(curgraph);
        QVERIFY2(pictureHasText(*curgraph, "gdp"), allTexts(*curgraph).c_str());
        QVERIFY(pictureHasText(*curgraph, "gdp/pop"));
        QCOMPARE(pauses, 0);  // typed, not from a script: no pause
        QVERIFY(graphItemsEnabled());
        QCOMPARE(g.shownCount(), 1);
        // A second graph closes and shows again: still one showing.
        type(QStringLiteral("graph gdp"));
        QCOMPARE(g.shownCount(), 1);
        QVERIFY(graphItemsEnabled());
        g.close();
        QVERIFY(!graphItemsEnabled());
        QCOMPARE(g.shownCount(), 0);
        type(QStringLiteral("graph pop"));
        QVERIFY(graphItemsEnabled());
        // A click closes and shows again.
        QTest::mouseClick(&g, Qt::LeftButton);
        QVERIFY(g.isVisible());
        QVERIFY(graphItemsEnabled());
        QCOMPARE(g.shownCount(), 1);
    }

    void paintStretchesOverTheClientArea() {
        start();
        type(QStringLiteral("graph gdp, (gdp/pop)"));
        GraphForm& g = w->graphMenu()->graphForm();
        g.resize(400, 300);
        const QPoint small = inkExtent(g.grab().toImage());
        g.resize(800, 300);
        const QPoint wide = inkExtent(g.grab().toImage());
        g.resize(400, 600);
        const QPoint tall = inkExtent(g.grab().toImage());
        // The drawing's right and bottom edges follow the window in each
        // direction alone (the 4:3 proportions are not kept).
        QVERIFY2(small.x() > 300 && small.y() > 200, qPrintable(QStringLiteral("%1 %2").arg(small.x()).arg(small.y())));
        QVERIFY(std::abs(wide.x() - 2 * small.x()) <= 4);
        QVERIFY(std::abs(wide.y() - small.y()) <= 2);
        QVERIFY(std::abs(tall.y() - 2 * small.y()) <= 4);
        QVERIFY(std::abs(tall.x() - small.x()) <= 2);
        // A new graph at the same size is painted, not the one kept from before.
        const QImage before = g.grab().toImage();
        type(QStringLiteral("graph pop"));
        g.resize(400, 600);
        QVERIFY(g.grab().toImage() != before);
        zipflag = 'y';  // drawn without showing: the open window still paints it
        const QImage shown = g.grab().toImage();
        type(QStringLiteral("graph gdp, (gdp/pop)"));
        QVERIFY(g.grab().toImage() != shown);
        zipflag = 'n';
        // No current graph: only the white background.
        curgraph.reset();
        QCOMPARE(inkExtent(g.grab().toImage()), QPoint(-1, -1));
    }

    void keptImageFollowsThePictureNotItsAddress() {
        start();
        type(QStringLiteral("graph gdp"));
        Picture pic = *curgraph;  // one place in memory for two different graphs
        type(QStringLiteral("graph pop"));
        const Picture other = *curgraph;
        QImage img(300, 200, QImage::Format_ARGB32_Premultiplied);
        PictureCache cache;
        auto paint = [&](const Picture* p, int w) {
            QPainter painter(&img);
            cache.paint(painter, p, w, 200, 1.0, 0xFFFFFF);
            return cache.replayed();
        };
        QVERIFY(paint(&pic, 300));
        QVERIFY(!paint(&pic, 300));  // unchanged: the kept image
        QVERIFY(paint(&pic, 250));   // new size
        pic = other;                 // same address, other graph
        QVERIFY(paint(&pic, 250));
        QVERIFY(!paint(&pic, 250));
        QVERIFY(!paint(nullptr, 250));
        QVERIFY(paint(&pic, 250));   // after nothing was shown
    }

    void pauseDialogButtons_data() {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("ranOn");
        QTest::newRow("Escape stops") << "Escape" << 1 << false;
        QTest::newRow("Stop stops") << "CancelBtn" << 1 << false;
        QTest::newRow("Cont.") << "OKBtn,OKBtn" << 2 << true;
        QTest::newRow("Max then Cont. asks again") << "MaxBtn,OKBtn,OKBtn" << 3 << true;
        QTest::newRow("Normal asks again") << "NormalBtn,OKBtn,OKBtn" << 3 << true;
        QTest::newRow("Print stays open") << "PrintBtn+OKBtn,OKBtn" << 2 << true;
        QTest::newRow("Zip goes on without pausing") << "ZipBtn1" << 1 << true;
        QTest::newRow("Shift1 goes on") << "Shift1Btn,OKBtn" << 2 << true;
    }
    void pauseDialogButtons() {
        QFETCH(QString, clicks);
        QFETCH(int, shown);
        QFETCH(bool, ranOn);
        QTemporaryDir pdfs;
        qputenv("KUVO_PRINT_PDF", pdfs.path().toLocal8Bit());
        start();
        pauseClicks = clicks.split(QLatin1Char(','));
        runScript("graph gdp\nwidth 4\nwidth\ngraph pop\n");
        qunsetenv("KUVO_PRINT_PDF");
        QCOMPARE(pauses, shown);
        const QStringList lines = w->resultsLines();
        QCOMPARE(lines.contains(QStringLiteral("Current value of width is 4")), ranOn);
        ContAddFileDB& d = w->graphMenu()->pauseDialog();
        QVERIFY(!d.isVisible());
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
        GraphForm& g = w->graphMenu()->graphForm();
        if (clicks.startsWith(QLatin1String("Max"))) QVERIFY(g.isMaximized());
        if (clicks.startsWith(QLatin1String("Normal"))) QVERIFY(!g.isMaximized());
        if (clicks.startsWith(QLatin1String("Print"))) {
            QCOMPARE(w->graphMenu()->printJobs.size(), size_t(1));
            QVERIFY(QFile::exists(pdfs.path() + QStringLiteral("/kuvo-print-1.pdf")));
        }
        if (clicks.startsWith(QLatin1String("Zip"))) {
            QCOMPARE(zipflag, 'y');
            QVERIFY(item("MainRegZip")->isChecked());
        }
        if (clicks.startsWith(QLatin1String("Shift1"))) {
            QVERIFY(shiftgraph1);
            QVERIFY(w->graphMenu()->shiftForm(1).isVisible());
        }
        // The box is free again after the script.
        QVERIFY(!w->qtHost().busy());
    }

    void saveInTheScriptWritesAndGoesOn() {
        start();
        pauseClicks = {QStringLiteral("SaveBtn")};
        runScript("gname out 3\ngraph gdp\nwidth 4\nwidth\n");
        QCOMPARE(pauses, 1);
        QVERIFY(exists("out3.wmf"));
        QVERIFY(w->resultsLines().contains(QStringLiteral("Graph saved:  out3.wmf")));
        QVERIFY2(w->resultsLines().contains(QStringLiteral("Current value of width is 4")),
                 qPrintable(w->resultsLines().join(QLatin1Char('\n'))));
    }

    void saveNames() {
        start();
        type(QStringLiteral("graph gdp"));
        type(QStringLiteral("gname out 3"));
        item("GraphSave1")->trigger();
        QVERIFY(exists("out3.wmf"));
        type(QStringLiteral("gname out"));
        item("GraphSave1")->trigger();
        QVERIFY(exists("out.wmf"));
        QCOMPARE(modals, 0);
        // Without a name the dialog asks.
        graphname.clear();
        saveText = QStringLiteral("fig");
        item("GraphSave1")->trigger();
        QCOMPARE(modals, 1);
        QVERIFY(exists("fig.wmf"));
        QFile f(work->path() + QStringLiteral("/fig.wmf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.size() > 100);
        // Cancel and an empty name save nothing (not the hidden ".wmf").
        saveText = QStringLiteral("<cancel>");
        item("GraphSave1")->trigger();
        saveText = QString();
        item("GraphSave1")->trigger();
        QCOMPARE(modals, 3);
        QVERIFY(!exists(".wmf"));
        QCOMPARE(QDir(work->path()).entryList({QStringLiteral("*.wmf")}, QDir::Files | QDir::Hidden).size(), 3);
    }

    // Graph>Save from the keyboard, as a person chooses it: Alt+G opens the
    // Graph menu and S its Save. The results pane says which file was
    // written, and says nothing of the kind when the write failed.
    void graphSaveSaysWhatItWrote() {
        start();
        type(QStringLiteral("graph gdp"));
        type(QStringLiteral("gname out 3"));
        const auto saveFromKeyboard = [this] {
            activate(w.get());
            pressKey(Qt::Key_G, Qt::AltModifier);
            QVERIFY(QApplication::activePopupWidget());
            pressKey(Qt::Key_S);
            QVERIFY(!QApplication::activePopupWidget());
        };
        const auto pane = [this] { return qPrintable(w->resultsLines().join(QLatin1Char('\n'))); };
        saveFromKeyboard();
        QVERIFY(exists("out3.wmf"));
        QVERIFY2(w->resultsLines().contains(QStringLiteral("Graph saved:  out3.wmf")), pane());
        // The name typed in the dialog.
        graphname.clear();
        saveText = QStringLiteral("fig");
        saveFromKeyboard();
        QCOMPARE(modals, 1);
        QVERIFY(exists("fig.wmf"));
        QVERIFY2(w->resultsLines().contains(QStringLiteral("Graph saved:  fig.wmf")), pane());
        // A folder that is not there: the error, and no word of a save.
        saveText = QStringLiteral("nofolder/fig");
        saveFromKeyboard();
        QCOMPARE(modals, 2);
        QVERIFY2(w->resultsLines().contains(QStringLiteral("Error:  cannot open nofolder/fig.wmf for writing.")),
                 pane());
        QVERIFY2(!w->resultsLines().contains(QStringLiteral("Graph saved:  nofolder/fig.wmf")), pane());
        // Cancel saves nothing and says nothing.
        const qsizetype lines = w->resultsLines().size();
        saveText = QStringLiteral("<cancel>");
        saveFromKeyboard();
        QCOMPARE(w->resultsLines().size(), lines);
    }

    void shiftMovesTheGraphAside() {
        start();
        type(QStringLiteral("shift"));  // harmless if unknown; keeps the pane non-empty
        item("S1")->trigger();          // disabled items do nothing
        w->graphMenu()->shift(1);
        QVERIFY(w->resultsLines().contains(QStringLiteral("A graph must exist before it can be shifted.")));
        QVERIFY(!shiftgraph1);

        type(QStringLiteral("graph gdp"));
        const Picture* first = curgraph.get();
        item("S1")->trigger();
        QCOMPARE(shiftgraph1.get(), first);
        QVERIFY(!curgraph);
        QCOMPARE(graphshift, 'n');
        ShiftForm& f1 = w->graphMenu()->shiftForm(1);
        QVERIFY(f1.isVisible());
        QCOMPARE(f1.windowTitle(), QStringLiteral("Graph Form 1"));
        QCOMPARE(f1.geometry().size(), QSize(273, 305));
        // Graph Form 1 paints its graph at its own size.
        QVERIFY(inkExtent(f1.grab().toImage()).x() > 200);
        // Nothing left to save.
        item("GraphSave1")->trigger();
        QCOMPARE(modals, 0);
        QVERIFY(QDir(work->path()).entryList({QStringLiteral("*.wmf")}).isEmpty());

        // Shift2 into its own window; a second Shift1 replaces the first.
        type(QStringLiteral("graph pop"));
        item("Shift21")->trigger();
        QVERIFY(shiftgraph2);
        QCOMPARE(w->graphMenu()->shiftForm(2).windowTitle(), QStringLiteral("Graph Form 2"));
        type(QStringLiteral("graph gdp, pop"));
        const Picture* third = curgraph.get();
        item("S1")->trigger();
        QCOMPARE(shiftgraph1.get(), third);

        f1.close();
        QVERIFY(!shiftgraph1);
        QVERIFY(shiftgraph2);
    }

    void quitWithGraphWindowsOpenEndsTheProgram_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("quit typed") << QStringLiteral("quit");
        QTest::newRow("File Exit") << QStringLiteral("Exit1");
        QTest::newRow("window closed") << QStringLiteral("close");
    }
    void quitWithGraphWindowsOpenEndsTheProgram() {
        // Every way out closes the graph window and the Shift windows with
        // the main window, ends the message loop and writes the settings and
        // the history.
        QFETCH(QString, way);
        start();
        bool ended = false;
        w->ended = [&ended] { ended = true; };
        type(QStringLiteral("graph gdp"));
        item("S1")->trigger();
        type(QStringLiteral("graph pop"));
        item("Shift21")->trigger();
        type(QStringLiteral("graph gdp, pop"));
        GraphForm& g = w->graphMenu()->graphForm();
        QVERIFY(g.isVisible());
        QVERIFY(w->graphMenu()->shiftForm(1).isVisible());
        QVERIFY(w->graphMenu()->shiftForm(2).isVisible());
        if (way == QLatin1String("quit"))
            type(way);
        else if (way == QLatin1String("Exit1"))
            item("Exit1")->trigger();
        else
            w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(ended);
        for (QWidget* t : QApplication::topLevelWidgets())
            QVERIFY2(!t->isVisible(), qPrintable(t->objectName() + QLatin1Char(' ') + t->windowTitle()));
        w->ended = nullptr;
        w->formDestroy();  // what the program does when its message loop ends
        QVERIFY(QFile::exists(conf->path() + QStringLiteral("/KREG.INI")));
        QVERIFY(readFile(conf->path() + QStringLiteral("/HIST.DAT")).contains("graph gdp, pop\r\n"));
    }

    void printOneJobPerCopy_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("landscape") << int(QPageLayout::Landscape) << QRectF(150, 150, 6000, 4450);
        QTest::newRow("portrait") << int(QPageLayout::Portrait) << QRectF(150, 150, 4450, 3250);
    }
    void printOneJobPerCopy() {
        QFETCH(int, orientation);
        QFETCH(QRectF, rect);
        QTemporaryDir pdfs;
        qputenv("KUVO_PRINT_PDF", pdfs.path().toLocal8Bit());
        start();
        type(QStringLiteral("graph gdp"));
        answers.copies = 3;
        answers.orientation = QPageLayout::Orientation(orientation);
        item("GraphPrint1")->trigger();
        const auto& jobs = w->graphMenu()->printJobs;
        QCOMPARE(jobs.size(), size_t(3));
        for (const auto& j : jobs) {
            QCOMPARE(j.rect, rect);
            QCOMPARE(j.title, w->windowTitle());
        }
        for (int n = 1; n <= 3; ++n)
            QVERIFY(QFile::exists(pdfs.path() + QStringLiteral("/kuvo-print-%1.pdf").arg(n)));
        // Cancelled: nothing printed.
        answers.printOk = false;
        item("GraphPrint1")->trigger();
        QCOMPARE(jobs.size(), size_t(3));
        qunsetenv("KUVO_PRINT_PDF");
    }

    void fontPrinterSetupAndZip() {
        start();
        graphfont = GraphFont{};
        graphfont.name = "Times New Roman";
        QVERIFY(item("GraphFont")->isEnabled());
        item("GraphFont")->trigger();  // cancelled
        QCOMPARE(answers.fontShown, QStringLiteral("Times New Roman"));
        QCOMPARE(graphfont.name, std::string("Times New Roman"));
        answers.fontFamily = QStringLiteral("Courier");
        item("GraphFont")->trigger();
        QCOMPARE(graphfont.name, std::string("Courier"));
        QCOMPARE(graphfont.size, 12);
        QVERIFY(graphfont.bold);
        QCOMPARE(w->settings().graphFont.name, std::string("Courier"));
        graphfont = GraphFont{};

        QVERIFY(item("PrinterSetup1")->isEnabled());
        item("PrinterSetup1")->trigger();
        QCOMPARE(modals, 1);

        QAction* zip = item("MainRegZip");
        QVERIFY(zip->isEnabled());
        zip->trigger();
        QCOMPARE(zipflag, 'y');
        // With zip on a graph in a script neither shows nor pauses.
        runScript("graph gdp\nwidth 4\n");
        QCOMPARE(pauses, 0);
        QVERIFY(!w->graphMenu()->graphForm().isVisible());
        zip->trigger();
        QCOMPARE(zipflag, 'n');
        type(QStringLiteral("zip"));
        QVERIFY(zip->isChecked());
        type(QStringLiteral("zip off"));
        QVERIFY(!zip->isChecked());
    }
};

QTEST_MAIN(GraphWindowsTest)
#include "graphwindows_test.moc"
