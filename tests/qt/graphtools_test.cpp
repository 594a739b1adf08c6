// The graph tools offscreen: Graph>Settings and its line-style file, the
// annotation editor (mouse lines and texts, .ann files, the picture, Save
// Metafile and Print), the graph browser and their Window-menu items. Every
// file and colour dialog is answered from a queue.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "answers.h"
#include "lang/cmdcache.h"
#include "lang/options.h"
#include "graphs/graphstate.h"
#include "regression/regress.h"
#include "graphs/qt/anngraphform.h"
#include "graphs/qt/graphdialogs.h"
#include "graphs/qt/grsetform.h"
#include "graphs/wmf.h"
#include "modelkit.h"
#include "shell/editors.h"
#include "shell/mainwindow.h"

namespace {
const QByteArray kKcfg = modelKcfg("1990 2000 2010", "1990", "40");

class ToolAnswers : public AnsweringDialogs {
public:
    QColor color;          // invalid: the colour dialog is cancelled
    bool printOk = false;
    bool chooseColor(QWidget*, QColor& c) override {
        if (!color.isValid()) return false;
        c = color;
        return true;
    }
    bool choosePrinter(QWidget*, QPrinter&) override { return printOk; }
};

// Pixels of the image that are clearly green (the editor's pen), and that
// are not white.
int greenPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c(img.pixel(x, y));
            if (c.green() > 100 && c.red() < 60 && c.blue() < 60) ++n;
        }
    return n;
}
int inkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) | 0xFF000000u) != 0xFFFFFFFFu) ++n;
    return n;
}
}  // namespace

class GraphToolsTest : public QObject {
    Q_OBJECT
    ToolAnswers answers;
    std::unique_ptr<QTemporaryDir> work, conf;
    std::unique_ptr<TMain> w;

    QString path(const char* name) const { return work->path() + QLatin1Char('/') + QLatin1String(name); }
    void type(const QString& line) { typeCommand(*w, line); }
    void trigger(const char* name) {
        QAction* a = w->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        a->trigger();
    }
    template <class T>
    T* child(QWidget* p, const char* name) {
        return p->findChild<T*>(QString::fromLatin1(name));
    }
    // A graph of two series saved by gsave (two.WMF), named as Graph>Save
    // names its files: two.wmf in the working folder.
    void saveTwo() {
        type(QStringLiteral("zip"));
        type(QStringLiteral("f a = 1"));
        type(QStringLiteral("f b = 10"));
        type(QStringLiteral("graph a b 1990 2010"));
        type(QStringLiteral("gsave two"));
        QVERIFY(QFile::rename(path("two.WMF"), path("two.wmf")));
    }
    TAnnGraphFm* editor() {
        trigger("Annotations1");
        TAnnGraphFm* ed = annotationEditor(w.get(), false);
        ed->showNormal();
        ed->clientArea()->setFixedSize(800, 600);
        QCoreApplication::processEvents();
        return ed;
    }
    // A drag in the editor's client area, after the pending paints.
    void drag(TAnnGraphFm* ed, Qt::MouseButton b, QPoint from, QPoint to) {
        QCoreApplication::processEvents();
        QWidget* area = ed->clientArea();
        QTest::mousePress(area, b, {}, from);
        QTest::mouseMove(area, (from + to) / 2);
        QTest::mouseRelease(area, b, {}, to);
    }

private slots:
    void init() {
        commandcache.clear();
        answers = ToolAnswers();
        setDialogs(&answers);
        initLineStyles();
        work = std::make_unique<QTemporaryDir>();
        conf = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(work->path());
        writeFile(path("k.cfg"), kKcfg);
        w = shownMain(conf->path());
    }
    void cleanup() {
        closeMain(w);
        curgraph.reset();
        zipflag = 'n';
        setDialogs(nullptr);
        initLineStyles();
        QDir::setCurrent(QDir::tempPath());
    }

    void settingsShowTheStartValues() {
        trigger("GraphSettings");
        TGrSetFm* f = TGrSetFm::current();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("Set Graph Style"));
        // Line 2: blue, width 2, square, Dash, fill Solid, edges 0 and 1.
        QCOMPARE(child<QPushButton>(f, "ColorM2")->property("color").value<QColor>(), QColor(0, 0, 255));
        QCOMPARE(child<QLineEdit>(f, "WL2")->text(), QStringLiteral("2"));
        QCOMPARE(child<QComboBox>(f, "ML2")->currentText(), QStringLiteral("square"));
        QCOMPARE(child<QComboBox>(f, "Style2CB")->currentText(), QStringLiteral("Dash"));
        QCOMPARE(child<QComboBox>(f, "Fill2")->currentText(), QStringLiteral("Solid"));
        QCOMPARE(child<QLineEdit>(f, "Left2")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(f, "Right2")->text(), QStringLiteral("1"));
        for (const char* n : {"ColorBoxM", "WL0", "ColorM7", "WL7", "ML7", "Style7CB", "Fill7", "Left7", "Right7"})
            QVERIFY2(f->findChild<QWidget*>(QString::fromLatin1(n)), n);
        // Centred on the main window.
        QVERIFY(qAbs(f->frameGeometry().center().x() - w->frameGeometry().center().x()) <= 2);
        f->close();
        // A single-precision fraction, and a mark the line command allows but the list has not.
        linestyles[3].left = 0.3f;
        linestyles[4].mark = 'q';
        trigger("SpeedButton6");
        QCOMPARE(child<QLineEdit>(f, "Left3")->text(), QStringLiteral("0.300000011920929"));
        QCOMPARE(child<QComboBox>(f, "ML4")->currentIndex(), -1);
        QVERIFY(w->resultsLines().contains(QStringLiteral("Bad mark: q.")));
        answers.files.push_back(path("q.add"));
        child<QPushButton>(f, "SaveBtn")->click();
        // Aqua, 255 x 256 + 255 x 65536; the letter the list lacks is kept.
        QCOMPARE(readFile(path("q.add")).split('\n')[3], QByteArray("line 4 16776960  2 q  3  0  0.000  1.000"));
        // The Window menu offers it while it is shown.
        w->editors()->MainWindowClick();
        QVERIFY(w->editors()->toolItem(QStringLiteral("K Graph Settings"))->isVisible());
    }

    void settingsSaveAndRestoreThroughAdd() {
        trigger("GraphSettings");
        TGrSetFm* f = TGrSetFm::current();
        answers.files.push_back(path("styles.add"));
        child<QPushButton>(f, "SaveBtn")->click();
        QVERIFY(f->isVisible());  // the dialog stays open
        const QByteArray text = readFile(path("styles.add"));
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 8);  // seven lines, each ended
        QCOMPARE(lines[0], QByteArray("line 1      255  2 +  0  0  0.000  1.000"));
        QCOMPARE(lines[1], QByteArray("line 2 16711680  2 s  1  0  0.000  1.000"));
        QCOMPARE(lines[6], QByteArray("line 7  8388736  2 n  0  0  0.000  1.000"));
        // Line 3 changed, a width that is no number, then the file run: lines 1 to 7 come back,
        // the box colour stays.
        child<QLineEdit>(f, "WL3")->setText(QStringLiteral("abc"));
        child<QComboBox>(f, "ML3")->setCurrentIndex(8);
        child<QLineEdit>(f, "Right3")->setText(QStringLiteral("0.75"));
        child<QPushButton>(f, "OKBtn")->click();
        QVERIFY(!f->isVisible());
        QCOMPARE(linestyles[3].width, 0);
        QCOMPARE(linestyles[3].mark, 'b');
        QCOMPARE(linestyles[3].right, 0.75f);
        linestyles[0].color = 0x123456;
        type(QStringLiteral("add styles.add"));
        QCOMPARE(linestyles[3].width, 2);
        QCOMPARE(linestyles[3].mark, 'x');
        QCOMPARE(linestyles[3].right, 1.0f);
        QCOMPARE(linestyles[0].color, 0x123456);
        // A file that cannot be made: the question, and nothing applied.
        trigger("GraphSettings");
        child<QLineEdit>(f, "WL1")->setText(QStringLiteral("5"));
        answers.files.push_back(path("no/such/folder/s.add"));
        child<QPushButton>(f, "SaveBtn")->click();
        QCOMPARE(answers.boxes.last(), QStringLiteral("|Cannot open ") + path("no/such/folder/s.add") +
                                           QStringLiteral(" for writing."));
        QCOMPARE(linestyles[1].width, 2);
        // A cancelled save writes nothing.
        child<QPushButton>(f, "SaveBtn")->click();
        QCOMPARE(linestyles[1].width, 2);
    }

    void settingsColoursWaitForOk() {
        trigger("GraphSettings");
        TGrSetFm* f = TGrSetFm::current();
        const int32_t line3 = linestyles[3].color, box = linestyles[0].color;
        const int32_t chosen = 0x11 + 256 * 0x22 + 65536 * 0x33;
        // A colour chosen and a width typed, then Cancel: the table keeps both.
        answers.color = QColor(0x11, 0x22, 0x33);
        child<QPushButton>(f, "ColorM3")->click();
        QCOMPARE(child<QPushButton>(f, "ColorM3")->property("color").value<QColor>(), QColor(0x11, 0x22, 0x33));
        QCOMPARE(linestyles[3].color, line3);
        child<QLineEdit>(f, "WL3")->setText(QStringLiteral("7"));
        child<QPushButton>(f, "CancelBtn")->click();
        QCOMPARE(linestyles[3].color, line3);
        QCOMPARE(linestyles[3].width, 2);
        // Shown again, the swatch and the width are the table's; a cancelled
        // colour dialog changes no swatch, and OK keeps the old colour.
        answers.color = QColor();
        trigger("GraphSettings");
        QCOMPARE(child<QLineEdit>(f, "WL3")->text(), QStringLiteral("2"));
        const QColor old3(line3 & 0xFF, (line3 >> 8) & 0xFF, (line3 >> 16) & 0xFF);
        QCOMPARE(child<QPushButton>(f, "ColorM3")->property("color").value<QColor>(), old3);
        child<QPushButton>(f, "ColorM3")->click();
        child<QPushButton>(f, "ColorBoxM")->click();
        QCOMPARE(child<QPushButton>(f, "ColorM3")->property("color").value<QColor>(), old3);
        child<QPushButton>(f, "OKBtn")->click();
        QCOMPARE(linestyles[3].color, line3);
        QCOMPARE(linestyles[0].color, box);
        // Chosen and OK: the line and the box take their colours.
        answers.color = QColor(0x11, 0x22, 0x33);
        trigger("GraphSettings");
        child<QPushButton>(f, "ColorM3")->click();
        child<QPushButton>(f, "ColorBoxM")->click();
        child<QPushButton>(f, "OKBtn")->click();
        QCOMPARE(linestyles[3].color, chosen);
        QCOMPARE(linestyles[0].color, chosen);
        linestyles[3].color = line3;
        linestyles[0].color = box;
        // Modal from the options dialog: OK ends the wait.
        QTimer::singleShot(0, f, [f] { f->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); });
        showGraphSettings(w.get(), true);
        QVERIFY(!f->isVisible());
    }

    void editorDrawsSavesAndReopens() {
        saveTwo();
        // A file of the user's that a replay must not touch.
        writeFile(path("Patempfile.ann"), "mine\n");
        TAnnGraphFm* ed = editor();
        QCOMPARE(ed->windowTitle(), QStringLiteral("Annotation Editor"));
        answers.files.push_back(path("two.wmf"));
        ed->WindowsMetafile1Click();
        QCOMPARE(ed->windowTitle(), QStringLiteral("two.wmf"));
        QCOMPARE(ed->annotationText(), std::string("smf two.wmf\n"));
        QVERIFY(ed->picture());
        drag(ed, Qt::RightButton, {100, 100}, {300, 200});
        ed->EditingTextClick();
        QVERIFY(ed->textDlg()->isVisible());
        // Typed and confirmed with Enter where the keyboard sends them: the
        // dialog's edit holds the focus.
        activate(ed->textDlg());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ed->textDlg()->textEdit()));
        typeText(QStringLiteral("Peak"));
        pressKey(Qt::Key_Return);  // Enter confirms
        QVERIFY(!ed->textDlg()->isVisible());
        QCOMPARE(ed->annotationInput(), std::string("Peak"));
        // A longer text is cut to its first 254 characters.
        ed->textDlg()->textEdit()->setText(QString(300, QLatin1Char('x')));
        ed->textDlg()->OKBtnClick();
        QCOMPARE(ed->annotationInput(), std::string(254, 'x'));
        QVERIFY(ed->textDlg()->textEdit()->text().isEmpty());
        ed->textDlg()->textEdit()->setText(QStringLiteral("Peak"));
        ed->textDlg()->OKBtnClick();
        QCOMPARE(ed->annotationText(), std::string("smf two.wmf\n"
                                                   "annline 0.125 0.166666666666667 0.375 0.333333333333333>\n"));
        drag(ed, Qt::LeftButton, {400, 300}, {400, 300});
        const std::string doc = "smf two.wmf\n"
                                "annline 0.125 0.166666666666667 0.375 0.333333333333333>\n"
                                "anntext 0.5 0.5 Peak\n";
        QCOMPARE(ed->annotationText(), doc);
        QVERIFY(ed->annotationInput().empty());
        // Painted: the graph, and the green line through (200, 150).
        QImage img = ed->clientArea()->grab().toImage();
        QVERIFY(greenPixels(img, QRect(195, 145, 10, 10)) > 0);
        QVERIFY(inkPixels(img) > 5000);
        QCOMPARE(ed->annotationText(), doc);  // a repaint rewrites the same document
        QCOMPARE(readFile(path("Patempfile.ann")), QByteArray("mine\n"));
        // Resized: the same fractions of the new area, (100, 75) halfway along.
        ed->clientArea()->setFixedSize(400, 300);
        img = ed->clientArea()->grab().toImage();
        QVERIFY(greenPixels(img, QRect(96, 71, 9, 9)) > 0);
        QVERIFY(greenPixels(img, QRect(190, 140, 20, 20)) == 0);
        ed->clientArea()->setFixedSize(800, 600);
        (void)ed->clientArea()->grab();

        // Saved as notes.txt in another folder: notes.ann there.
        QTemporaryDir other;
        answers.files.push_back(other.path() + QStringLiteral("/notes.txt"));
        ed->SaveAnnClick();
        QCOMPARE(readFile(other.path() + QStringLiteral("/notes.ann")), QByteArray::fromStdString(doc));
        QVERIFY(!QFile::exists(other.path() + QStringLiteral("/notes.txt")));

        ed->NewClick();
        QVERIFY(ed->annotationText().empty());
        QVERIFY(!ed->picture());
        QCOMPARE(ed->windowTitle(), QStringLiteral("Annotation Editor"));
        // Opened again: the picture is found beside the annotation file.
        QFile::copy(path("two.wmf"), other.path() + QStringLiteral("/two.wmf"));
        QVERIFY(QFile::remove(path("two.wmf")));
        answers.files.push_back(other.path() + QStringLiteral("/notes.ann"));
        ed->Annotation1Click();
        QCOMPARE(ed->annotationText(), doc);
        QVERIFY(ed->picture());
        QVERIFY(!ed->fileErrorDlg()->isVisible());
        img = ed->clientArea()->grab().toImage();
        QVERIFY(greenPixels(img, QRect(195, 145, 10, 10)) > 0);
        QVERIFY(!QFile::exists(other.path() + QStringLiteral("/Patempfile.ann")));

        // Exit, and a new showing is blank.
        ed->Exit1Click();
        QVERIFY(!ed->isVisible());
        QVERIFY(ed->annotationText().empty());
        trigger("Annotations1");
        QVERIFY(ed->annotationText().empty());
        ed->showNormal();
        QCOMPARE(inkPixels(ed->clientArea()->grab().toImage()), 0);
    }

    void editorReadsUntilAnUnknownRecord() {
        TAnnGraphFm* ed = editor();
        struct Case {
            const char* file;
            const char* doc;
        } cases[] = {
            {"annline 0 0 0.5 0.5\nanntext 0.25 0.25 a b\nsmurf 1\nannline 0 0 1 1\n",
             "annline 0 0 0.5 0.5\nanntext 0.25 0.25 a b\n"},
            {"annline 0.1 0.1 0.5 0.5 >\nanntext 0 0 never\n", "annline 0.1 0.1 0.5 0.5\n"},
            {"anntext 0.5 0.5 x\r\nannline 0 0 0.25 0.5>", "anntext 0.5 0.5 x\nannline 0 0 0.25 0.5>\n"},
        };
        for (const Case& c : cases) {
            ed->NewClick();
            writeFile(path("c.ann"), c.file);
            answers.files.push_back(path("c.ann"));
            ed->Annotation1Click();
            QCOMPARE(ed->annotationText(), std::string(c.doc));
        }
        // A file without a picture record adds to the document.
        answers.files.push_back(path("c.ann"));
        ed->Annotation1Click();
        QCOMPARE(ed->annotationText(), std::string(cases[2].doc) + cases[2].doc);
    }

    void editorFileErrors() {
        TAnnGraphFm* ed = editor();
        // A picture record naming a missing file: the file error dialog, no picture.
        writeFile(path("p.ann"), "smf missing.wmf\nannline 0 0 1 1\n");
        answers.files.push_back(path("p.ann"));
        ed->Annotation1Click();
        QVERIFY(ed->fileErrorDlg()->isVisible());
        QCOMPARE(ed->fileErrorDlg()->windowTitle(), QStringLiteral("File Error"));
        QCOMPARE(ed->fileErrorDlg()->message(), QStringLiteral("Cannot open file ") + path("missing.wmf") + '.');
        QCOMPARE(ed->fileErrorDlg()->consequence(), QStringLiteral("Operation cancelled."));
        QVERIFY(!ed->picture());
        QCOMPARE(ed->annotationText(), std::string("smf missing.wmf\nannline 0 0 1 1\n"));
        ed->fileErrorDlg()->OKBtnClick();
        QVERIFY(!ed->fileErrorDlg()->isVisible());
        // A file our reader refuses, and one that does not exist.
        writeFile(path("bad.wmf"), "not a metafile");
        for (const char* name : {"bad.wmf", "none.wmf", "none.ann"}) {
            answers.files.push_back(path(name));
            if (QByteArray(name).endsWith(".ann"))
                ed->Annotation1Click();
            else
                ed->WindowsMetafile1Click();
            QVERIFY2(ed->fileErrorDlg()->isVisible(), name);
            QCOMPARE(ed->fileErrorDlg()->message(), QStringLiteral("Cannot open file ") + path(name) + '.');
            ed->fileErrorDlg()->OKBtnClick();
        }
        QCOMPARE(ed->annotationText(), std::string("smf missing.wmf\nannline 0 0 1 1\n"));
        // An annotation file that cannot be made.
        answers.files.push_back(path("no/such/dir/x.txt"));
        ed->SaveAnnClick();
        QCOMPARE(ed->fileErrorDlg()->message(), QStringLiteral("Cannot open file ") + path("no/such/dir/x.ann") + '.');
    }

    void editorSavesAMetafileOfVectorsAndPrints() {
        saveTwo();
        TAnnGraphFm* ed = editor();
        answers.files.push_back(path("two.wmf"));
        ed->WindowsMetafile1Click();
        drag(ed, Qt::RightButton, {100, 100}, {300, 200});
        answers.files.push_back(path("out.txt"));
        ed->SaveMetafileClick();
        std::string msg;
        std::unique_ptr<Picture> pic = loadwmf(path("out.wmf").toStdString(), msg);
        QVERIFY2(pic, msg.c_str());
        QCOMPARE(pic->width(), 800);
        QCOMPARE(pic->height(), 600);
        const std::string dump = pic->dump();
        // The graph's picture scaled down, then the line with its arrowhead in green.
        QVERIFY(dump.find("pen 008000 2 solid") != std::string::npos);
        QVERIFY2(dump.find("line 100 100 300 200") != std::string::npos, dump.c_str());
        QVERIFY(ed->picture());
        QVERIFY(pic->size() > ed->picture()->size());
        // Print: nothing until the dialog is confirmed, then one page.
        qputenv("KUVO_PRINT_PDF", work->path().toLocal8Bit());
        ed->Print1Click();
        QVERIFY(!QFile::exists(path("kuvo-print-1.pdf")));
        answers.printOk = true;
        ed->Print1Click();
        const QByteArray pdf = readFile(path("kuvo-print-1.pdf"));
        QVERIFY(pdf.startsWith("%PDF"));
        ed->NewClick();
        ed->Print1Click();
        // The empty document prints a page with less on it.
        QVERIFY(readFile(path("kuvo-print-2.pdf")).size() < pdf.size());
        qunsetenv("KUVO_PRINT_PDF");
    }

    void browserShowsAFileUntilClosed() {
        saveTwo();
        trigger("GraphBrowser1");
        TBrowseGraph* b = graphBrowser(w.get(), false);
        QVERIFY(b && b->isVisible());
        QCOMPARE(b->windowTitle(), QStringLiteral("Kuvo Graph Browser"));
        QCOMPARE(b->paintBox()->size(), QSize(615, 431));
        QCOMPARE(inkPixels(b->paintBox()->grab().toImage()), 0);
        answers.files.push_back(path("two.wmf"));
        b->Open1Click();
        QCOMPARE(b->windowTitle(), QStringLiteral("two.wmf - Kuvo Graph Browser"));
        const int ink = inkPixels(b->paintBox()->grab().toImage());
        QVERIFY(ink > 2000);
        // A cancelled open changes nothing.
        b->Open1Click();
        QCOMPARE(b->windowTitle(), QStringLiteral("two.wmf - Kuvo Graph Browser"));
        QCOMPARE(inkPixels(b->paintBox()->grab().toImage()), ink);
        w->editors()->MainWindowClick();
        QVERIFY(w->editors()->toolItem(QStringLiteral("Graph Browser"))->isVisible());
        // Each paint reads the file: once it is gone the window is white.
        QVERIFY(QFile::remove(path("two.wmf")));
        QCOMPARE(inkPixels(b->paintBox()->grab().toImage()), 0);
        b->close();
        trigger("GraphBrowser1");
        QCOMPARE(b->windowTitle(), QStringLiteral("Kuvo Graph Browser"));
        QVERIFY(b->fileName().isEmpty());
        QCOMPARE(inkPixels(b->paintBox()->grab().toImage()), 0);
    }

    void windowMenuListsTheGraphWindows() {
        w->editors()->MainWindowClick();
        for (const char* c : {"K Graph", "Graph Annotate", "Graph Browser", "K Graph Settings"})
            QVERIFY2(!w->editors()->toolItem(QString::fromLatin1(c))->isVisible(), c);
        type(QStringLiteral("f a = 1"));
        type(QStringLiteral("graph a"));
        trigger("Annotations1");
        w->editors()->MainWindowClick();
        QVERIFY(w->editors()->toolItem(QStringLiteral("K Graph"))->isVisible());
        QVERIFY(w->editors()->toolItem(QStringLiteral("Graph Annotate"))->isVisible());
        w->editors()->CloseAllOther1Click();
        QVERIFY(!annotationEditor(w.get(), false)->isVisible());
    }
};

QTEST_MAIN(GraphToolsTest)
#include "graphtools_test.moc"
