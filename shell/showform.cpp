// The show grid window and its model.
#include "shell/showform.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <cfloat>
#include <cmath>

#include "lang/output.h"
#include "matrix/showcells.h"
#include "matrix/vamshow.h"
#include "shell/dialogs.h"
#include "shell/editdialogs.h"
#include "shell/frozenview.h"
#include "shell/showcopy.h"

namespace {
// Shows a ShowGrid that it does not own in a table with frozen titles, and lets the user edit,
// copy and paste its values. The model formats cell text straight from the grid, and typing,
// delete and paste all write through its store(). showGrid() hands the grid in; closeEvent() and
// freeGrid() let it go again, which is why the handlers test for a null grid first. The grid's
// changed flag decides whether closing asks about saving. Column widths follow the visible text
// through a queued call to autoWiden().
constexpr int kShowRowHeight = 18;
constexpr int kWidenMax = 400;

QString trimmedText(const std::string& s) {
    // The view points into s and need not end in a null character, so its length is passed along.
    const std::string_view t = trimblanks(s);
    return QString::fromLocal8Bit(t.data(), static_cast<qsizetype>(t.size()));
}
}  // namespace

// ---------------------------------------------------------------------------
// The model.

void ShowModel::setGrid(ShowGrid* g) {
    // The pointer changes inside the reset, so the views drop their indexes into the old grid
    // before asking for the new counts.
    beginResetModel();
    grid_ = g;
    endResetModel();
}

void ShowModel::setDecimals(int d) {
    decimals_ = d;
    // With no rows or columns the lower right corner would be index -1, so an empty table sends no
    // signal.
    if (grid_ && rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ShowModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for the children of a cell, and cells of a table have none.
    return parent.isValid() || !grid_ ? 0 : grid_->rowcount;
}

int ShowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !grid_ ? 0 : grid_->colcount;
}

QVariant ShowModel::data(const QModelIndex& index, int role) const {
    if (!grid_ || !index.isValid()) return {};
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        ++formatted;
        return trimmedText(showcelltext(*grid_, r, c, decimals_));
    case Qt::TextAlignmentRole:
        // The fixed rows are tested first, so the corner cells above the two title columns are
        // centred too.
        if (r < grid_->fixedrows) return int(Qt::AlignCenter);
        return c < 2 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (r < grid_->fixedrows || c < 2) return fixedColor;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ShowModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    int t = 0, c = 0;
    // Only the yes or no of showvaluecell() matters here; the t and c it fills in are not used.
    if (grid_ && index.isValid() && showvaluecell(*grid_, index.row(), index.column(), t, c)) f |= Qt::ItemIsEditable;
    return f;
}

bool ShowModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    return store(index.row(), index.column(), value.toString(), false);
}

// Maps the table cell to the grid's own t and c, parses the text, and announces just that one
// cell. Title cells and bad numbers return false before the grid is touched.
bool ShowModel::store(int row, int col, const QString& text, bool emptyIsZero) {
    int t = 0, c = 0;
    if (!grid_ || !showvaluecell(*grid_, row, col, t, c)) return false;
    const std::string s = text.toStdString();
    double v = 0;
    // With emptyIsZero a blank text skips the parsing and leaves v at 0.
    if (!(emptyIsZero && trimblanks(s).empty())) {
        // A number beyond the range of the file's values is no number for it.
        if (!readnumber(s, v) || !std::isfinite(v) || std::fabs(v) > FLT_MAX) {
            rprintf("Error:  \"%s\" is not a number.\n", s.c_str());
            return false;
        }
    }
    // The cast cannot overflow: 1e39 was turned away above, while 3e38 still fits a float.
    grid_->setvalue(t, c, static_cast<float>(v));
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i);
    return true;
}

// ---------------------------------------------------------------------------
// The window.

TShowFm::TShowFm(int& showdecs, TShowCopy& copyDialog, QWidget* parent)
    : GridWindow(parent), showdecs_(showdecs), copy_(copyDialog) {
    setObjectName(QStringLiteral("ShowFm"));
    resize(640, 420);
    model_ = new ShowModel(this);
    view_ = new FrozenTableView(this);
    view_->setObjectName(QStringLiteral("ShowGrd"));
    view_->setModel(model_);
    view_->setDefaultSizes(showcolwidth, kShowRowHeight);
    view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // The frozen table is made of several views, and each needs its own delegate and click
    // handler, or cells in some panes would behave differently.
    for (QTableView* v : view_->views()) {
        v->setItemDelegate(new GridCellDelegate(v));
        v->setTextElideMode(Qt::ElideNone);
        connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { cellClick(i.row(), i.column()); });
    }
    setCentralWidget(view_);

    auto item = [this](QMenu* m, const char* name, const char* text, QKeySequence key, void (TShowFm::*fn)()) {
        addItem(m, name, text, key, [this, fn] { (this->*fn)(); });
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    item(file, "Save1", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), &TShowFm::save1Click);
    item(file, "Close1", "&Close", QKeySequence(Qt::Key_Escape), &TShowFm::close1Click);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    item(edit, "Delete1", "&Delete", QKeySequence(Qt::CTRL | Qt::Key_D), &TShowFm::delete1Click);
    item(edit, "Copy1", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), &TShowFm::copy1Click);
    item(edit, "Paste1", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), &TShowFm::paste1Click);
    QMenu* opts = menuBar()->addMenu(QStringLiteral("&Options"));
    item(opts, "Display1", "&Display", QKeySequence(), &TShowFm::display1Click);

    // Scrolling brings other rows into sight, whose texts may need wider columns.
    for (QScrollBar* s : {view_->horizontalScrollBar(), view_->verticalScrollBar()})
        connect(s, &QScrollBar::valueChanged, this, [this] { scheduleWiden(); });
}

// The grid belongs to the caller, so it is only let go; the views are destroyed later and then
// find an empty model.
TShowFm::~TShowFm() { model_->setGrid(nullptr); }

ShowGrid* TShowFm::grid() const { return model_->grid(); }

void TShowFm::showGrid(ShowGrid& g, bool modal) {
    model_->setGrid(&g);
    // Each showing starts from the default decimals; a value set for this window alone does not
    // carry over.
    model_->setDecimals(showdecs_);
    view_->setDefaultSizes(g.defaultwidth, defaultRowHeight());
    view_->setColumnWidthAll(0, g.col0width);
    view_->setColumnWidthAll(1, g.col1width);
    view_->setFrozen(g.fixedrows, 2);
    view_->setToolTip({});
    setWindowTitle(QString::fromLocal8Bit(g.caption.c_str()));
    // Cleared so that the save question covers only edits made from now on; closeEvent() sets
    // closed again.
    g.changed = false;
    g.closed = false;
    // The remembered position may lie past the end: toprow 50 in a grid of 30 rows becomes row 29.
    const int row = std::min(g.toprow, g.rowcount - 1), col = std::min(g.leftcol, g.colcount - 1);
    view_->scrollToFirst(row, col);
    view_->setCurrentIndex(model_->index(row, col));
    // Queued before present(), because a modal window can hold the call there until it is closed.
    scheduleWiden();
    present(modal);
}

// forced_ makes closeEvent() still ask about unsaved edits but ignore Cancel or a failed save,
// since the grid is about to be freed. The last line makes sure no pointer to it stays behind,
// however the close went.
void TShowFm::freeGrid() {
    if (!model_->grid()) return;
    forced_ = true;
    close();
    forced_ = false;
    model_->setGrid(nullptr);
}

bool TShowFm::keepsBankOpen() {
    ShowGrid* g = model_->grid();
    if (!g || !g->changed) return false;
    const int a = TSaveQuFm::ask(this);
    if (a == TSaveQuFm::Cancel) return true;
    // A nonzero result from showsave() is a failure, and the file then stays open with the edits.
    if (a == TSaveQuFm::Yes) return showsave(*g) != 0;
    // Forgetting the edits here keeps the close that follows from asking the same question again.
    g->changed = false;
    return false;
}

void TShowFm::closeEvent(QCloseEvent* ev) {
    refused_ = false;
    ShowGrid* g = model_->grid();
    if (g && g->changed) {
        const int a = TSaveQuFm::ask(this);
        // A save that fails keeps the window and its edits, unless the
        // file itself is going away.
        if ((a == TSaveQuFm::Yes && showsave(*g) != 0 && !forced_) || (a == TSaveQuFm::Cancel && !forced_)) {
            refused_ = true;
            ev->ignore();
            return;
        }
        if (a == TSaveQuFm::No) g->changed = false;
    }
    // Marked through g before the model lets go of the grid, so its owner can see that the window
    // is done with it.
    if (g) g->closed = true;
    model_->setGrid(nullptr);
    ev->accept();
    // Reached only by an accepted close; a refused one returned earlier and leaves a modal wait
    // running.
    endModal();
}

void TShowFm::save1Click() {
    if (ShowGrid* g = model_->grid()) showsave(*g);
    view_->viewport()->update();
}

void TShowFm::close1Click() { closeAndWaitForEscape(); }

void TShowFm::delete1Click() {
    if (!model_->grid()) return;
    const QRect b = selectedBlock(view_);
    // A block of 3 rows by 2 columns counts 6 and needs a confirmation; a single cell or no
    // selection falls through to the current cell without one.
    if (b.width() * b.height() > 1) {
        if (dialogs().okCancel(this, QStringLiteral("Delete selected cells?"), QStringLiteral("Confirm")) != 0) return;
        // The block may cover title cells: store() turns those down, so only values become 0.
        for (int r = b.top(); r <= b.bottom(); ++r)
            for (int c = b.left(); c <= b.right(); ++c) model_->store(r, c, QStringLiteral("0"), false);
    } else {
        const QModelIndex cur = view_->currentIndex();
        if (cur.isValid()) model_->store(cur.row(), cur.column(), QStringLiteral("0"), false);
    }
    view_->viewport()->update();
}

void TShowFm::copy1Click() {
    ShowGrid* g = model_->grid();
    const QRect b = selectedBlock(view_);
    if (!g || b.isEmpty()) return;
    const CopyOptions o = askCopyOptions(copy_);
    const int d = model_->decimals();
    const std::string text =
        copiedtext(g->caption, b.top(), b.left(), b.bottom(), b.right(), o, [&](int row, int col, bool sci) {
            int t = 0, c = 0;
            // Scientific text comes from the stored value, not the rounded display, so the
            // decimals setting does not affect it. Titles take the path below in either notation.
            if (sci && showvaluecell(*g, row, col, t, c)) return scientific7(static_cast<double>(g->value(t, c)));
            return showcelltext(*g, row, col, d);
        });
    toClipboard(text);
}

void TShowFm::paste1Click() {
    if (!model_->grid()) return;
    const QMimeData* m = QApplication::clipboard()->mimeData();
    if (!m || !m->hasText()) {
        dialogs().okBox(this, QStringLiteral("Paste failed. Unsupported clipboard format!"), QStringLiteral("Error"));
        return;
    }
    const QModelIndex cur = view_->currentIndex();
    if (!cur.isValid()) return;
    // Pasting starts at the current cell, and each line may have its own number of fields. What
    // runs past the edge is dropped: five lines pasted at row 8 of a 10-row grid fill rows 8 and 9
    // only.
    const auto lines = pastefields(m->text().toStdString());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int row = cur.row() + static_cast<int>(i);
        if (row >= model_->rowCount()) break;
        for (size_t j = 0; j < lines[i].size(); ++j) {
            const int col = cur.column() + static_cast<int>(j);
            if (col >= model_->columnCount()) break;
            // Blank fields store 0. A title cell or a bad number is skipped and the paste goes on
            // with the next field.
            model_->store(row, col, QString::fromStdString(lines[i][j]), true);
        }
    }
    view_->viewport()->update();
}

void TShowFm::display1Click() {
    if (displayOptions) displayOptions();
}

int TShowFm::defaultColumnWidth() const { return view_->horizontalHeader()->defaultSectionSize(); }

int TShowFm::defaultRowHeight() const { return view_->verticalHeader()->defaultSectionSize(); }

void TShowFm::setSizes(int columnWidth, int rowHeight) {
    // Explicit sizes go back to the default first, as the grid's own did.
    for (QTableView* v : view_->views()) {
        v->horizontalHeader()->reset();
        v->verticalHeader()->reset();
    }
    view_->setDefaultSizes(columnWidth, rowHeight);
    view_->setColumnWidthAll(0, 25);
    view_->setColumnWidthAll(1, 80);
    // The title columns were just set to fixed widths, so column 1 may have to grow again for its
    // visible texts.
    scheduleWiden();
}

void TShowFm::cellClick(int row, int col) {
    ShowGrid* g = model_->grid();
    if (!g) return;
    if (row == 0 && col == 0) {
        const QFontMetrics fm = view_->fontMetrics();
        // Measures every row, in sight or not, and sets the width outright, so unlike autoWiden()
        // this can also narrow a column and has no upper limit.
        for (int c = 0; c < g->colcount; ++c) {
            int w = 0;
            for (int r = 0; r < g->rowcount; ++r)
                w = std::max(w, fm.horizontalAdvance(trimmedText(showcelltext(*g, r, c, model_->decimals()))));
            view_->setColumnWidthAll(c, w + 4);
        }
        const int h = fm.boundingRect(QStringLiteral("Gg")).height() + 4;
        for (QTableView* v : view_->views())
            v->verticalHeader()->setDefaultSectionSize(h);
        return;
    }
    // Titles are the cells of column 1 below the top row and, over the value columns, the last
    // fixed row: row 1 when fixedrows is 2.
    if ((col == 1 && row > 0) || (col >= 2 && row == g->fixedrows - 1)) {
        const QString hint = trimmedText(showcelltext(*g, row, col, model_->decimals(), true));
        for (QTableView* v : view_->views())
            v->setToolTip(hint);
    }
}

// Folds a burst of scroll signals into one widening on the next pass of the event loop. The flag
// is cleared before autoWiden() runs, so a scroll caused by the widening can queue another. The
// grid may be gone by then, which autoWiden() checks.
void TShowFm::scheduleWiden() {
    if (widenQueued_) return;
    widenQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        widenQueued_ = false;
        autoWiden();
    });
}

void TShowFm::autoWiden() {
    ShowGrid* g = model_->grid();
    if (!g || g->rowcount == 0) return;
    const QFontMetrics fm = view_->fontMetrics();
    const QRect vp = view_->viewport()->rect();
    // The first visible row is looked up just below the frozen rows. rowAt() gives -1 where no row
    // lies, as when the table is shorter than the window, and the whole range then stands in.
    int r0 = view_->rowAt(view_->frozenHeight()), r1 = view_->rowAt(vp.height() - 1);
    if (r0 < 0) r0 = g->fixedrows;
    if (r1 < 0) r1 = g->rowcount - 1;
    auto widen = [&](int col, int from, int to) {
        int need = 0;
        for (int r = from; r <= to; ++r)
            need = std::max(need, fm.horizontalAdvance(trimmedText(showcelltext(*g, r, col, model_->decimals()))) + 5);
        // A text needing 600 pixels gets 400. Columns only grow here, so widths do not jump back
        // while scrolling.
        need = std::min(need, kWidenMax);
        if (view_->columnWidth(col) < need) view_->setColumnWidthAll(col, need);
    };
    widen(1, std::max(r0, g->fixedrows), r1);
    if (g->view == 'y') {
        int c0 = view_->columnAt(view_->frozenWidth()), c1 = view_->columnAt(vp.width() - 1);
        if (c0 < 0) c0 = 2;
        if (c1 < 0) c1 = g->colcount - 1;
        for (int c = std::max(c0, 2); c <= c1; ++c) {
            // The heading rows are always in sight, so they are measured apart from the visible
            // value rows.
            widen(c, 0, g->fixedrows - 1);
            widen(c, std::max(r0, g->fixedrows), r1);
        }
    }
}
