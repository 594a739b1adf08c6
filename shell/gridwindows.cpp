// The grid windows' home in the main window and the engine's hooks.
#include "shell/gridwindows.h"

#include "matrix/gridtype.h"
#include "matrix/vamfile.h"
#include "series/bankcmds.h"
#include "matrix/vamshow.h"
#include "shell/dateconfig.h"
#include "shell/editors.h"
#include "shell/mainwindow.h"
#include "shell/mattyform.h"
#include "shell/showcopy.h"
#include "shell/showform.h"
#include "shell/showopt.h"

namespace {
// Joins the engine's hooks to the main window's grid windows. The constructor builds the dialogs
// and the Mattype window and sets the hooks, whose lambdas capture nothing and reach the object
// through this pointer, testing it for null first. The show form comes and goes separately:
// showGrid makes it when there is none and freeGrid drops it.
GridWindows* installed = nullptr;
}

GridWindows::GridWindows(TMain& main) : QObject(&main), main_(main) {
    copy_ = new TShowCopy(&main);
    copy_->setWindowFlag(Qt::Dialog);
    // The options dialog outlives a single show form, so it gets a function that looks up the
    // present one, which may be null.
    options_ = new TShwOptFm(main.settings().showDecimals, [this] { return show_.data(); }, &main);
    options_->setWindowFlag(Qt::Window);
    dates_ = new TDateConfig1(&main);
    matty_ = new TMattyFm(*copy_, *dates_, &main);
    matty_->setWindowFlag(Qt::Window);
    matty_->workArea = [this] { return main_.workArea(); };
    installed = this;
    showgridhook = [](ShowGrid& g, bool modal) {
        if (installed) installed->showGrid(g, modal);
    };
    showgridclosehook = [](ShowGrid&) {
        if (installed) installed->freeGrid();
    };
    bankkeptopen = [](DataBank* b) {
        TShowFm* f = installed ? installed->showForm() : nullptr;
        ShowGrid* g = f ? f->grid() : nullptr;
        return g && g->bank && static_cast<DataBank*>(g->bank) == b && f->keepsBankOpen();
    };
    gridtypehook = [](GridTable&& t, bool modal) {
        // With no object installed the table is only stored and nothing is shown. Otherwise it is
        // replaced between the model's begin and end, and shown after that.
        if (!installed) {
            gridtable = std::move(t);
            return;
        }
        TMattyFm& m = installed->mattyForm();
        m.model()->begin();
        gridtable = std::move(t);
        m.model()->end();
        m.showTable(modal);
    };
    if (EditorTable* e = main.editors()) {
        e->registerToolWindow(QStringLiteral("Show Form"), [this]() -> QWidget* { return show_.data(); });
        e->registerToolWindow(QStringLiteral("GridTy"), [this]() -> QWidget* { return matty_; });
    }
}

GridWindows::~GridWindows() {
    // If a later object has taken over, the hooks are its own and stay.
    if (installed == this) {
        installed = nullptr;
        showgridhook = nullptr;
        showgridclosehook = nullptr;
        bankkeptopen = nullptr;
        gridtypehook = nullptr;
    }
}

GridWindows* GridWindows::current() { return installed; }

TShowFm* GridWindows::showForm() const { return show_.data(); }

void GridWindows::showGrid(ShowGrid& g, bool modal) {
    if (!show_) {
        show_ = new TShowFm(main_.settings().showDecimals, *copy_, &main_);
        show_->setWindowFlag(Qt::Window);
        show_->workArea = [this] { return main_.workArea(); };
        show_->displayOptions = [this] { options_->open1(); };
    }
    show_->showGrid(g, modal);
}

// The grid's VAM file lets it go: the window asks about unsaved edits and
// is freed.
void GridWindows::freeGrid() {
    if (!show_) return;
    show_->freeGrid();
    show_->hide();
    // Deletion waits for the event loop, so calls still running in the form can return; clearing
    // show_ lets the next showGrid build a new form.
    show_->deleteLater();
    show_ = nullptr;
}
