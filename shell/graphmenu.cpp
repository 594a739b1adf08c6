// The graph windows on the main window: how a graph is shown and paused on,
// and the Graph menu's handlers.
#include "shell/graphmenu.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>

#include "lang/dircmd.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "graphs/graphcmd.h"
#include "graphs/graphstate.h"
#include "graphs/qt/anngraphform.h"
#include "graphs/qt/graphdialogs.h"
#include "graphs/qt/grsetform.h"
#include "graphs/qt/qtgraph.h"
#include "graphs/qt/qtprint.h"
#include "graphs/wmf.h"
#include "graphs/zipcmd.h"
#include "platform/paths.h"
#include "regression/regress.h"
#include "shell/dialogs.h"
#include "shell/editors.h"
#include "shell/graphforms.h"
#include "shell/mainwindow.h"
#include "shell/qthost.h"

namespace {
// Finds an action by its object name and gives null when the window has none, so callers test the
// result before using it.
QAction* action(TMain& m, const char* name) { return m.findChild<QAction*>(QString::fromUtf8(name)); }
}  // namespace

// The three graph windows have no parent and belong to the unique_ptrs, while the pause dialog is
// a child of the main window, which deletes it. wire() comes last because it sets handlers on all
// four.
GraphMenu::GraphMenu(TMain& main) : QObject(&main), main_(main) {
    graphForm_ = std::make_unique<GraphForm>();
    shift1_ = std::make_unique<ShiftForm>(1);
    shift2_ = std::make_unique<ShiftForm>(2);
    pause_ = new ContAddFileDB(&main);
    wire();
}

// Defined here because the header only declares GraphForm and ShiftForm, and the unique_ptrs need
// the complete types to delete them.
GraphMenu::~GraphMenu() = default;

void GraphMenu::wire() {
    // The graph tools ask the window's dialog service for their dialogs.
    GraphToolDialogs& d = graphToolDialogs();
    // Each of these functions calls dialogs() when it is used, not now, so the service current at
    // that moment answers.
    d.openFile = [](QWidget* p, const QString& t, const QString& f, const QString& s) {
        return dialogs().openFile(p, t, f, s);
    };
    d.saveFile = [](QWidget* p, const QString& t, const QString& f, const QString& s) {
        return dialogs().saveFile(p, t, f, s);
    };
    d.chooseColor = [](QWidget* p, QColor& c) { return dialogs().chooseColor(p, c); };
    d.choosePrinter = [](QWidget* p, QPrinter& pr) { return dialogs().choosePrinter(p, pr); };
    // These four items follow the graph window: enabled when its count of showings leaves 0,
    // disabled when it returns there.
    graphForm_->onShownChanged = [this](bool on) {
        for (const char* n : {"GraphSave1", "S1", "Shift21", "GraphPrint1"})
            if (QAction* a = action(main_, n)) a->setEnabled(on);
    };
    auto focusBox = [this] { main_.qtHost().focusCommandBox(); };
    shift1_->onClosed = focusBox;
    shift2_->onClosed = focusBox;

    // Connects a handler if the action exists and returns the action, so that the caller can
    // enable it. The items that need a graph are hooked without being enabled; onShownChanged does
    // that later.
    auto hook = [this](const char* name, auto fn) {
        if (QAction* a = action(main_, name)) {
            connect(a, &QAction::triggered, this, fn);
            return a;
        }
        // The cast gives both returns of the lambda the same type, which its deduced return type
        // requires.
        return static_cast<QAction*>(nullptr);
    };
    hook("GraphSave1", [this] { save(); });
    hook("S1", [this] { shift(1); });
    hook("Shift21", [this] { shift(2); });
    hook("GraphPrint1", [this] { print(); });
    if (QAction* a = hook("PrinterSetup1", [this] { printerSetup(); })) a->setEnabled(true);
    for (const char* n : {"GraphSettings", "SpeedButton6"})
        if (QAction* a = hook(n, [this] { showGraphSettings(&main_, false); })) a->setEnabled(true);
    if (QAction* a = hook("Annotations1", [this] { annotationEditor(&main_)->showMaximized(); })) a->setEnabled(true);
    if (QAction* a = hook("GraphBrowser1", [this] { graphBrowser(&main_)->show(); })) a->setEnabled(true);
    // Each window is registered as a function that looks it up when asked, so one that does not
    // exist yet, or is replaced later, needs no new registration. Without an editor table this
    // step is skipped.
    if (EditorTable* t = main_.editors()) {
        t->registerToolWindow(QStringLiteral("K Graph"), [this] { return static_cast<QWidget*>(graphForm_.get()); });
        t->registerToolWindow(QStringLiteral("Graph 1"), [this] { return static_cast<QWidget*>(shift1_.get()); });
        t->registerToolWindow(QStringLiteral("Graph 2"), [this] { return static_cast<QWidget*>(shift2_.get()); });
        t->registerToolWindow(QStringLiteral("K Graph Settings"),
                              [] { return static_cast<QWidget*>(TGrSetFm::current()); });
        t->registerToolWindow(QStringLiteral("Graph Browser"),
                              [this] { return static_cast<QWidget*>(graphBrowser(&main_, false)); });
        t->registerToolWindow(QStringLiteral("Graph Annotate"),
                              [this] { return static_cast<QWidget*>(annotationEditor(&main_, false)); });
    }
    if (QAction* a = hook("GraphFont", [this] { font(); })) a->setEnabled(true);
    if (QAction* a = action(main_, "MainRegZip")) {
        a->setCheckable(true);
        a->setChecked(zipflag == 'y');
        a->setEnabled(true);
        // Connected to triggered, which setChecked() does not emit. So setZipCheck() can move the
        // check mark without coming back through zipClicked().
        connect(a, &QAction::triggered, this, [this](bool on) { zipClicked(on); });
    }

    // The pause dialog's buttons use the same handlers as the menu. Max and Normal only change the
    // graph window; their result 5 then has the question asked again.
    pause_->onMax = [this] { graphForm_->showMaximized(); };
    pause_->onNormal = [this] { graphForm_->showNormal(); };
    pause_->onSave = [this] { save(); };
    pause_->onPrint = [this] { print(); };
    pause_->onShift1 = [this] { shift(1); };
    pause_->onShift2 = [this] { shift(2); };
    pause_->onZip = [] {
        // The zip command reads its word from wherever input comes from; from
        // the button there must be nothing to read.
        const char box = boxinput;
        LineList* list = linelist;
        boxinput = 'n';
        linelist = nullptr;
        zipcmd(nullptr);
        // Put back so that the input that was being read before the click goes on from where it
        // was.
        boxinput = box;
        linelist = list;
    };
}

// Runs once, at the first graph, pause or shift, so a window the user has moved since then is not
// put back. All three callers call it before they show anything.
void GraphMenu::placeGraphForm() {
    if (placed_) return;
    placed_ = true;
    // Sized from the screen first, then moved to the place the settings keep.
    const int sw = main_.screenSize ? main_.screenSize().width() : 1280;
    graphForm_->setGeometry(graphFormPlace(sw));
    shift1_->setGeometry(shiftFormPlace(1, sw));
    shift2_->setGeometry(shiftFormPlace(2, sw));
    pause_->move(pausePlaceFromScreen(sw));
    const Rect& g = main_.settings().graph;
    // Without a saved place of positive width and height, the place worked out from the screen
    // stands.
    if (g.width > 0 && g.width != -999 && g.height > 0) {
        const QRect wa = main_.workArea ? main_.workArea() : QRect(0, 0, 1280, 1024);
        const Rect r = keepOnScreen(g, wa.width(), wa.height());
        // The saved place is relative to the work area, so its origin is added after the fitting.
        // With a work area starting at (0, 40), a saved (100, 50) becomes (100, 90).
        graphForm_->setGeometry(wa.x() + r.left, wa.y() + r.top, r.width, r.height);
    }
    // The reverse step, for saving: 90 - 40 gives 50 again. For a maximised window the normal
    // geometry is reported, so its size before maximising is not lost, and notNormal tells that it
    // was maximised or minimised. The hook is set only here, so it does not exist before the
    // windows have been placed.
    main_.graphWindowPlace = [this](Rect& place, bool& notNormal) {
        const QRect q = graphForm_->normalGeometry().isValid() ? graphForm_->normalGeometry()
                                                               : graphForm_->geometry();
        const QRect a = main_.workArea ? main_.workArea() : QRect();
        place = Rect{q.x() - a.x(), q.y() - a.y(), q.width(), q.height()};
        notNormal = graphForm_->isMaximized() || graphForm_->isMinimized();
        return true;
    };
}

// Shows whatever curgraph holds; the graph must already be in it. The caption is taken as text in
// the local 8-bit encoding.
void GraphMenu::showGraph(const std::string& caption) {
    placeGraphForm();
    graphForm_->setWindowTitle(QString::fromLocal8Bit(caption.c_str()));
    // Closed and shown again, so the count of showings is 1 after every graph.
    graphForm_->close();
    graphForm_->show();
    graphForm_->raise();
    graphForm_->activateWindow();
    // The window cannot know that curgraph was replaced, so the repaint is asked for.
    graphForm_->update();
}

int GraphMenu::pauseOnGraph() {
    main_.qtHost().flush();
    // This may move the pause dialog to its default place, so it must come before the remembered
    // place is applied, or it would override it.
    placeGraphForm();
    // A flag of its own, because showGraph() or shift() may have placed the windows long before
    // the first pause. After the first pause the dialog stays where the user left it.
    if (!pausePlaced_) {
        pausePlaced_ = true;
        const Settings& s = main_.settings();
        // Only 0 in both values counts as nothing remembered; left 300 with top 0 is still used.
        if (s.pauseTop != 0 || s.pauseLeft != 0) pause_->move(s.pauseLeft, s.pauseTop);
    }
    // The bar hides none of the graph it asks about: it moves off the graph
    // window (above or below it where the remembered place overlaps it).
    pause_->adjustSize();
    if (graphForm_->isVisible()) {
        const QRect a = pause_->screen() ? pause_->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
        // Frames are compared, title bars included, because move() also sets the position of the
        // frame.
        const QRect p = pause_->frameGeometry(), g = graphForm_->frameGeometry();
        const Rect r = pauseOffGraph(Rect{p.x(), p.y(), p.width(), p.height()},
                                     Rect{g.x(), g.y(), g.width(), g.height()}, Rect{a.x(), a.y(), a.width(), a.height()});
        if (r.left != p.x() || r.top != p.y()) pause_->move(r.left, r.top);
    }
    pause_->setEnabled(true);
    pause_->raise();
    // Called before exec(), which does not return until the dialog is answered.
    if (beforeModal) beforeModal(*pause_);
    const int r = pause_->exec();
    // Between pauses the dialog is disabled; it is enabled again just before the next exec().
    pause_->setEnabled(false);
    return r;
}

int GraphMenu::graphWindowColor() const {
    const QColor c = graphForm_->palette().color(QPalette::Window);
    // Packed as in PictureWindow::paintEvent, with red in the low byte; the two must stay alike.
    // The white window gives 16777215.
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

// Changes only the check mark and leaves zipflag as it is; zipClicked() is the other direction,
// from the menu to the flag.
void GraphMenu::setZipCheck(bool on) {
    if (QAction* a = action(main_, "MainRegZip")) a->setChecked(on);
}

void GraphMenu::zipClicked(bool checked) { zipflag = checked ? 'y' : 'n'; }

// With a graph name already set the file name comes from savedgraphname() without a question;
// otherwise the user is asked, and "plot" becomes "plot.wmf". Without a current graph only the
// focus and the folder are set.
void GraphMenu::save() {
    if (curgraph) {
        std::string name;
        if (!graphname.empty()) {
            name = savedgraphname();
        } else {
            TSaveGrFm dlg(&main_);
            const QRect wa = main_.workArea ? main_.workArea() : QRect(0, 0, 1280, 1024);
            dlg.adjustSize();
            const Rect r = keepOnScreen(Rect{dlg.x(), dlg.y(), dlg.width(), dlg.height()}, wa.width(), wa.height());
            dlg.move(r.left, r.top);
            if (beforeModal) beforeModal(dlg);
            // An empty name would make the hidden file ".wmf": nothing is saved.
            if (dlg.exec() == QDialog::Accepted && !dlg.edit1()->text().isEmpty())
                name = dlg.edit1()->text().toLocal8Bit().toStdString() + ".wmf";
        }
        // A cancelled or empty answer leaves the name empty, and the empty path then skips the
        // saving.
        const std::string path = name.empty() ? std::string() : hostpath(name);
        if (!path.empty() && savegraph(*curgraph, path) == 0) rprintf("Graph saved:  %s\n", path.c_str());
    }
    main_.qtHost().focusCommandBox();
    // Done on every way through, also when nothing was saved, so relative names are again looked
    // up in workdir. An empty workdir leaves the current folder alone.
    if (!workdir.empty()) QDir::setCurrent(QString::fromLocal8Bit(workdir.c_str()));
}

// The graph is moved, not copied: curgraph is empty afterwards, so a second shift without a new
// graph ends in the message below.
void GraphMenu::shift(int which) {
    if (!curgraph) {
        rprintf("A graph must exist before it can be shifted.\n");
        main_.qtHost().focusCommandBox();
        return;
    }
    placeGraphForm();
    // The order of the next steps matters. Closing empties the window's slot, so a graph moved in
    // before the close would be freed with the old one. Closing also gives the focus to the
    // command box, before the window is shown again.
    ShiftForm& form = shiftForm(which);
    // Closing frees the window's previous graph.
    form.close();
    (which == 1 ? shiftgraph1 : shiftgraph2) = std::move(curgraph);
    graphshift = 'n';
    form.show();
    form.update();
}

void GraphMenu::print() {
    if (!dialogs().choosePrinter(&main_, printer_)) return;
    // A count below 1 is raised to 1, so an accepted dialog prints at least once.
    const int copies = std::max(1, printer_.copyCount());
    // The loop below makes the copies, so each job must hold just one. Left at 3, the count would
    // go into each of three jobs and ask for nine copies.
    printer_.setCopyCount(1);
    printer_.setDocName(main_.windowTitle());
    // Worked out once, before any switch to PDF output below, and used for every copy.
    const QRectF target = preparegraphprinter(printer_);
    // When this variable names a folder, each job becomes a PDF there, even if a printer was
    // chosen. Unset and empty count the same.
    const char* dir = std::getenv("KUVO_PRINT_PDF");
    // No printer and no file chosen in the dialog: the page becomes a file
    // in the working folder, whose name is printed.
    const bool nowhere = printer_.outputFileName().isEmpty() && QPrinterInfo::defaultPrinter().isNull();
    // One job a copy, as the printer is told to begin and end each.
    for (int i = 0; i < copies; ++i) {
        std::string pdf;
        if (dir && *dir) {
            // A file name is asked for once per copy, as each copy is a job of its own.
            pdf = nextprintpdf(dir);
        } else if (nowhere) {
            pdf = nextprintpdf(".");
            // Drops the "." passed in and the separator after it, so that the message shows the
            // bare file name.
            pdf.erase(0, 2);
        }
        if (!pdf.empty()) {
            printer_.setOutputFormat(QPrinter::PdfFormat);
            printer_.setOutputFileName(QString::fromLocal8Bit(pdf.c_str()));
        }
        QPainter painter;
        // If the job cannot start, the remaining copies are not tried and no entry is added for
        // this one.
        if (!painter.begin(&printer_)) {
            rprintf("Error:  cannot print the graph.\n");
            return;
        }
        // Without a current graph the job still runs and gives an empty page.
        if (curgraph) replay(*curgraph, painter, target);
        painter.end();
        printJobs.push_back({printer_.docName(), target});
        if (nowhere && !(dir && *dir)) rprintf("No printer: the graph is printed to %s\n", pdf.c_str());
    }
    // The next print asks for its own file again.
    if ((dir && *dir) || nowhere) printer_.setOutputFileName(QString());
}

// Works on the same printer object as print(), so the page settings chosen here hold for later
// prints.
void GraphMenu::printerSetup() {
    QPageSetupDialog dlg(&printer_, &main_);
    if (beforeModal) beforeModal(dlg);
    dlg.exec();
}

// The dialog starts from the current graph font, with 8 points when no size is set. Cancelling
// changes neither the font nor the settings.
void GraphMenu::font() {
    QFont f(QString::fromStdString(graphfont.name));
    f.setPointSize(graphfont.size > 0 ? graphfont.size : 8);
    f.setBold(graphfont.bold);
    f.setItalic(graphfont.italic);
    f.setUnderline(graphfont.underline);
    f.setStrikeOut(graphfont.strikeout);
    if (!dialogs().chooseFont(graphForm_.get(), f)) return;
    graphfont.name = f.family().toStdString();
    // Qt gives -1 for a font whose size was set in pixels; the former size is kept then.
    graphfont.size = f.pointSize() > 0 ? f.pointSize() : graphfont.size;
    graphfont.bold = f.bold();
    graphfont.italic = f.italic();
    graphfont.underline = f.underline();
    graphfont.strikeout = f.strikeOut();
    // The settings get their own copy, taken from graphfont after the size check above, so both
    // hold the same values.
    FontSetting& s = main_.settings().graphFont;
    s.name = graphfont.name;
    s.size = graphfont.size;
    s.bold = graphfont.bold;
    s.italic = graphfont.italic;
    s.underline = graphfont.underline;
    s.strikeout = graphfont.strikeout;
}
