// The annotation editor and the graph browser.
#include "graphs/qt/anngraphform.h"

#include <QCloseEvent>
#include <QFile>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "lang/output.h"
#include "graphs/annfile.h"
#include "graphs/graphcmd.h"
#include "graphs/qt/annpaint.h"
#include "graphs/qt/graphdialogs.h"
#include "graphs/qt/qtgraph.h"
#include "graphs/qt/qtprint.h"
#include "graphs/textmeasure.h"
#include "graphs/wmf.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"

namespace {
// Runs two graph windows. In the editor, the menu handlers and the mouse change one string of
// annotation records and ask for a repaint; painting reads that string, draws it over the loaded
// picture and stores it back rewritten. Saving a metafile and printing build their picture from
// the same string. The browser keeps just a file name and loads the graph while painting. The two
// functions at the end make the windows on demand and hand out the same ones again, so the show
// and close handlers reset what must not carry over.
const QString kEditorCaption = QStringLiteral("Annotation Editor");
const QString kBrowserCaption = QStringLiteral("Kuvo Graph Browser");
const QString kMetafileFilter = QStringLiteral("Windows Metafiles( wmf) (*.wmf *.WMF *.emf *.EMF)");
const QString kAnnFilter = QStringLiteral("Annotations (ann) (*.ann)");
// Save Metafile writes this canvas.
constexpr int SAVE_W = 800, SAVE_H = 600;

QString fromLocal(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }
std::string toLocal(const QString& s) { return s.toLocal8Bit().toStdString(); }

// A hook that nobody set gives the same empty string as a cancelled dialog, so one isEmpty() test
// covers both for the callers.
QString ask(bool save, QWidget* parent, const QString& title, const QString& filter) {
    const auto& f = save ? graphToolDialogs().saveFile : graphToolDialogs().openFile;
    return f ? f(parent, title, filter, QString()) : QString();
}

// The whole of a small text file; false when it cannot be opened.
bool readText(const std::string& path, std::string& out) {
    QFile f(fromLocal(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    out = f.readAll().toStdString();
    return true;
}

// Keeps the trailing slash so that a name can be appended directly: "/data/run.ann" gives
// "/data/", and a bare "run.ann" gives an empty folder, which leaves the appended name relative.
void folderOf(const std::string& path, std::string& dir) {
    const size_t slash = path.find_last_of('/');
    dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
}  // namespace

// The client area: paints the document and takes the mouse.
class AnnArea : public QWidget {
public:
    explicit AnnArea(TAnnGraphFm& f) : QWidget(&f), form_(f) {
        setObjectName(QStringLiteral("AnnArea"));
        setAutoFillBackground(false);
        // With tracking off, Qt sends moves only while a button is held, so hovering causes no
        // repaints.
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        form_.paintClient(p, width(), height());
    }
    void mousePressEvent(QMouseEvent* e) override {
        form_.mouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        form_.mouseMove(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        form_.mouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        form_.areaResized();
    }

private:
    TAnnGraphFm& form_;
};

TAnnGraphFm::TAnnGraphFm(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName(QStringLiteral("AnnGraphFm"));
    setWindowTitle(kEditorCaption);
    area_ = new AnnArea(*this);
    setCentralWidget(area_);
    textDlg_ = new TTextDlg(this);
    // The dialog does not block the editor: the confirmed text waits in annotationInput_ until
    // mouseUp places it.
    textDlg_->onText = [this](const std::string& t) { annotationInput_ = t; };
    fileErrorDlg_ = new TFileErrorDlg(this);
    settle_ = new QTimer(this);
    // Each resize restarts this one-shot timer, so it fires 150 ms after the last one. The update
    // it asks for then replaces the stretched image of the picture with an exact one.
    settle_->setSingleShot(true);
    settle_->setInterval(150);
    connect(settle_, &QTimer::timeout, this, [this] {
        resizing_ = false;
        area_->update();
    });

    QMenuBar* mb = menuBar();
    QMenu* file = mb->addMenu(QStringLiteral("&File"));
    // Makes a menu entry with a fixed object name. An empty key means no shortcut, and passing
    // this as context makes Qt drop the connection when the window is destroyed.
    auto item = [this](QMenu* m, const char* name, const QString& text, auto fn, QKeySequence key = {}) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    item(file, "New", QStringLiteral("&New"), [this] { NewClick(); }, QKeySequence(QStringLiteral("Ctrl+N")));
    QMenu* open = file->addMenu(QStringLiteral("&Open"));
    item(open, "Annotation1", QStringLiteral("Annotation"), [this] { Annotation1Click(); },
         QKeySequence(QStringLiteral("Ctrl+O")));
    item(open, "WindowsMetafile1", QStringLiteral("Metafile"), [this] { WindowsMetafile1Click(); });
    QMenu* save = file->addMenu(QStringLiteral("&Save"));
    item(save, "SaveAnn", QStringLiteral("Annotation"), [this] { SaveAnnClick(); },
         QKeySequence(QStringLiteral("Ctrl+S")));
    item(save, "SaveMetafile", QStringLiteral("Metafile"), [this] { SaveMetafileClick(); });
    item(file, "Print1", QStringLiteral("&Print"), [this] { Print1Click(); }, QKeySequence(QStringLiteral("Ctrl+P")));
    item(file, "Exit1", QStringLiteral("E&xit"), [this] { Exit1Click(); }, QKeySequence(QStringLiteral("Ctrl+X")));
    QAction* text = mb->addAction(QStringLiteral("&Text"));
    text->setObjectName(QStringLiteral("EditingText"));
    connect(text, &QAction::triggered, this, [this] { EditingTextClick(); });
    QAction* exit = mb->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("Exit2"));
    connect(exit, &QAction::triggered, this, [this] { Exit1Click(); });
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// The client area, both dialogs and the timer are children of the window, so Qt deletes them with
// it and the raw pointers need no delete.
TAnnGraphFm::~TAnnGraphFm() = default;

QWidget* TAnnGraphFm::clientArea() const { return area_; }

// Showing the window starts an empty document. picture_ stays loaded, but it is not drawn while no
// record names it.
void TAnnGraphFm::showEvent(QShowEvent* ev) {
    setWindowTitle(kEditorCaption);
    arrow_ = false;
    annotationText_.clear();
    QMainWindow::showEvent(ev);
}

void TAnnGraphFm::paintClient(QPainter& painter, int w, int h) {
    // The rubber band is a paint of its own over the document; any other
    // repaint of a document ends with the next release ignored, as after a
    // dialog closed over the window.
    const bool band = drawing_ && x2_ != -32000;
    // The document goes in by reference and comes back rewritten, so a mere repaint can change
    // annotationText_. The call has to stand first in the condition: with !band in front, && would
    // skip the painting while the rubber band is out.
    if (paintannotations(painter, cache_, picture_.get(), pictureRecord_, annotationText_, w, h, resizing_) && !band)
        ignoreRelease_ = true;
    // The band is not in the document yet; it goes on last so that the picture and older lines do
    // not cover it.
    if (band) {
        painter.setPen(QPen(QColor(0, 128, 0), ANN_PEN_WIDTH));
        painter.drawLine(x1_, y1_, x2_, y2_);
    }
}

std::unique_ptr<Picture> TAnnGraphFm::annotatedPicture(int w, int h) const {
    return ::annotatedPicture(annotationText_, picture_.get(), pictureRecord_, w, h);
}

void TAnnGraphFm::areaResized() {
    resizing_ = true;
    settle_->start();
}

// A press makes its own release count again, whatever repaint or dialog came before. Setting x2_
// to -32000 means the mouse has not moved yet, so paintClient draws no band until mouseMove stores
// a real end point.
void TAnnGraphFm::mouseDown(Qt::MouseButton, int x, int y) {
    ignoreRelease_ = false;
    if (textMode_) return;
    x1_ = x;
    y1_ = y;
    x2_ = -32000;
    drawing_ = true;
}

void TAnnGraphFm::mouseMove(int x, int y) {
    if (textMode_ || !drawing_) return;
    x2_ = x;
    y2_ = y;
    area_->update();
}

void TAnnGraphFm::mouseUp(Qt::MouseButton b, int x, int y) {
    // An ignored release returns before textMode_ is looked at, so a text waiting to be placed
    // stays waiting for the next press and release.
    if (ignoreRelease_) {
        ignoreRelease_ = false;
        return;
    }
    const int w = area_->width(), h = area_->height();
    if (textMode_) {
        textMode_ = false;
        // The position is stored as a fraction of the client area so that the text keeps its
        // relative place when the window is resized: x = 200 in a width of 800 becomes 0.25.
        addTextRecord(annotationText_, annotationInput_, static_cast<float>(static_cast<double>(x) / w),
                      static_cast<float>(static_cast<double>(y) / h));
        annotationInput_.clear();
    } else {
        drawing_ = false;
        x2_ = x;
        y2_ = y;
        // The button that is released decides: the right one gives this line an arrow, and the
        // flag is cleared below so that the next line starts plain.
        if (b == Qt::RightButton) arrow_ = true;
        addLineRecord(annotationText_, x1_, y1_, x2_, y2_, arrow_, w, h);
        arrow_ = false;
        x2_ = -32000;
    }
    area_->update();
}

void TAnnGraphFm::EditingTextClick() {
    // In the middle of the screen when it comes up; left where it is when
    // the user has it open already.
    if (!textDlg_->isVisible()) centreOn(textDlg_, nullptr);
    textDlg_->show();
    textDlg_->raise();
    // Set as soon as the dialog opens, not on Okay: from here mouseDown starts no line, and the
    // next accepted release places whatever annotationInput_ holds.
    textMode_ = true;
}

void TAnnGraphFm::showFileError(const std::string& name) { fileErrorDlg_->showFor(stripTabs(name)); }

bool TAnnGraphFm::loadPicture(const std::string& path, const std::string& recordName) {
    std::string msg;
    std::unique_ptr<Picture> pic = loadwmf(stripTabs(path), msg);
    if (!pic) {
        // A failed load also drops the previous picture and its record name, so picture_ and
        // pictureRecord_ always change together and an old picture is never drawn under a new
        // name.
        picture_.reset();
        pictureRecord_.clear();
        // The message goes through "%s" because a percent sign in it would otherwise be read as a
        // format.
        if (!msg.empty()) rprintf("%s", msg.c_str());
        showFileError(path);
        return false;
    }
    picture_ = std::move(pic);
    pictureRecord_ = recordName;
    return true;
}

void TAnnGraphFm::NewClick() {
    picture_.reset();
    pictureRecord_.clear();
    // update() only schedules the paint, so it already sees the document cleared below.
    area_->update();
    setWindowTitle(kEditorCaption);
    arrow_ = false;
    annotationText_.clear();
}

void TAnnGraphFm::WindowsMetafile1Click() {
    const QString chosen = ask(false, this, QStringLiteral("Open Metafile"), kMetafileFilter);
    // Set even on cancel: the click that closed the dialog may deliver its release to the client
    // area, where it would otherwise add a line.
    ignoreRelease_ = true;
    if (chosen.isEmpty()) return;
    const std::string path = toLocal(chosen);
    // Tries the file before anything is changed. If it cannot be opened, the present picture
    // stays, whereas a failure inside loadPicture discards it.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        showFileError(path);
        return;
    }
    std::fclose(f);
    const std::string base = fileBaseName(path, true);
    if (!loadPicture(path, stripTabs(base))) return;
    setWindowTitle(fromLocal(base));
    // Added only after the load succeeded, so a broken file leaves no record in the document.
    addPictureRecord(annotationText_, base);
    area_->update();
}

void TAnnGraphFm::Annotation1Click() {
    const QString chosen = ask(false, this, QStringLiteral("Open Annotation"), kAnnFilter);
    if (chosen.isEmpty()) return;
    const std::string path = stripTabs(toLocal(chosen));
    std::string text;
    if (!readText(path, text)) {
        showFileError(path);
        return;
    }
    // A picture record names its file relative to the annotation file's folder.
    std::string dir;
    folderOf(path, dir);
    const int w = area_->width(), h = area_->height();
    readAnnotationRecords(text, w, h, nullptr, annotationText_, [&](const std::string& name) {
        // With the annotation in "/data/run.ann", a record "plot.wmf" loads "/data/plot.wmf",
        // while "/tmp/plot.wmf" is used as it stands. The record name is kept without the folder,
        // since painting compares it with the name in the document.
        if (loadPicture(name.empty() || name[0] == '/' ? name : dir + name, name)) setWindowTitle(fromLocal(name));
    });
    area_->update();
    ignoreRelease_ = true;
}

// Strips tabs from the file name and extension only; the folder stays exactly as chosen.
std::string TAnnGraphFm::chosenName(const QString& chosen, const char* ext) const {
    const std::string path = toLocal(chosen);
    std::string dir;
    folderOf(path, dir);
    return dir + stripTabs(fileBaseName(path, false) + ext);
}

void TAnnGraphFm::SaveAnnClick() {
    const QString chosen = ask(true, this, QStringLiteral("Save Annotation"), kAnnFilter);
    if (chosen.isEmpty()) return;
    const std::string path = chosenName(chosen, ".ann");
    // Written beside the file and put in its place when complete.
    if (!writefileatomic(path, annotationText_)) showFileError(path);
}

void TAnnGraphFm::SaveMetafileClick() {
    const QString chosen = ask(true, this, QStringLiteral("Save Metafile"), QStringLiteral("Metafiles (wmf) (*.wmf)"));
    if (chosen.isEmpty()) return;
    const std::string path = chosenName(chosen, ".wmf");
    // The picture and the records as vectors, so that the file reads back
    // into the editor and the browser.
    if (writewmf(*annotatedPicture(SAVE_W, SAVE_H), path, graphmeasurer()) != 0) showFileError(path);
}

void TAnnGraphFm::Print1Click() {
    const auto& choose = graphToolDialogs().choosePrinter;
    // printer_ is a member, so the settings chosen here are offered again at the next print.
    if (!choose || !choose(this, printer_)) return;
    // A non-empty KUVO_PRINT_PDF names a folder that receives a PDF instead of the printer getting
    // the job. Format and file name must be set before the painter begins.
    if (const char* dir = std::getenv("KUVO_PRINT_PDF"); dir && *dir) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(fromLocal(nextprintpdf(dir)));
    }
    const QRectF target = preparegraphprinter(printer_);
    QPainter painter;
    if (!painter.begin(&printer_)) {
        rprintf("Error:  cannot print the graph.\n");
        return;
    }
    replay(*annotatedPicture(SAVE_W, SAVE_H), painter, target);
    painter.end();
}

// close() hides the window without deleting it, so the text is cleared here for the next use.
void TAnnGraphFm::Exit1Click() {
    area_->update();
    setWindowTitle(kEditorCaption);
    annotationText_.clear();
    close();
}

// ---- the graph browser

class BrowseBox : public QWidget {
public:
    explicit BrowseBox(TBrowseGraph& b) : QWidget(&b), browser_(b) { setObjectName(QStringLiteral("PaintBox1")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        browser_.paintBoxPaint(p, width(), height());
    }

private:
    TBrowseGraph& browser_;
};

TBrowseGraph::TBrowseGraph(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName(QStringLiteral("BrowseGraph"));
    setWindowTitle(kBrowserCaption);
    auto* box = new BrowseBox(*this);
    setCentralWidget(box);
    box->setFixedSize(615, 431);
    QAction* open = menuBar()->addAction(QStringLiteral("&Open"));
    open->setObjectName(QStringLiteral("Open1"));
    connect(open, &QAction::triggered, this, [this] { Open1Click(); });
    QAction* exit = menuBar()->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, [this] { Exit1Click(); });
    // Ties the window to the size of its contents, so the fixed box makes the whole window
    // impossible to resize.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    centreOn(this, nullptr);
}

QWidget* TBrowseGraph::paintBox() const { return centralWidget(); }

void TBrowseGraph::paintBoxPaint(QPainter& painter, int w, int h) {
    painter.fillRect(QRect(0, 0, w, h), Qt::white);
    if (fileName_.isEmpty()) return;
    // Loaded at every paint: the window follows the file, and shows white
    // once it is gone or damaged.
    std::string msg;
    // The white fill above is what remains when the load fails. The message is dropped on purpose
    // of staying quiet, as a repaint may come at any time.
    if (std::unique_ptr<Picture> pic = loadwmf(toLocal(fileName_), msg)) replay(*pic, painter, QRectF(0, 0, w, h));
}

void TBrowseGraph::Open1Click() {
    const QString chosen =
        ask(false, this, QStringLiteral("Open Metafile"), QStringLiteral("Metafiles (*.wmf *.WMF *.emf *.EMF)"));
    if (chosen.isEmpty()) return;
    fileName_ = chosen;
    setWindowTitle(fromLocal(fileBaseName(toLocal(chosen), true)) + QStringLiteral(" - ") + kBrowserCaption);
    paintBox()->update();
}

void TBrowseGraph::Exit1Click() {
    fileName_.clear();
    setWindowTitle(kBrowserCaption);
    close();
}

// Closing from the title bar does not pass through Exit1Click, so the reset is repeated here;
// without it the next showing would bring back the old graph.
void TBrowseGraph::closeEvent(QCloseEvent* ev) {
    fileName_.clear();
    setWindowTitle(kBrowserCaption);
    QMainWindow::closeEvent(ev);
}

namespace {
// QPointer turns null when the main window deletes its child, so the functions below make a new
// window instead of returning a dangling pointer.
QPointer<TAnnGraphFm> editor;
QPointer<TBrowseGraph> browser;
}  // namespace

// With create false this only looks up the window, and gives null when there is none.
TAnnGraphFm* annotationEditor(QWidget* main, bool create) {
    if (!editor && create) editor = new TAnnGraphFm(main);
    return editor.data();
}

TBrowseGraph* graphBrowser(QWidget* main, bool create) {
    if (!browser && create) browser = new TBrowseGraph(main);
    return browser.data();
}
