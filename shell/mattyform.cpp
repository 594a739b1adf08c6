// The Mattype Display window of gridtype.
#include "shell/mattyform.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>

#include "matrix/gridtype.h"
#include "matrix/showcells.h"
#include "shell/dateconfig.h"
#include "shell/frozenview.h"
#include "shell/showcopy.h"

namespace {
constexpr int kRowHeight = 20;
}

// Row 0 and column 0 hold the headings, so both counts are one above the data: 12 rows of data
// give 13 here. With no names in gridtable both counts are 0, so not even the headings remain.
int GridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || gridtable.names.empty() ? 0 : gridtable.rows + 1;
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || gridtable.names.empty() ? 0 : gridtable.count() + 1;
}

// The model keeps no copy of the table but reads gridtable at each call, so a change to it belongs
// between begin() and end(). Row and column go to celltext unshifted, headings included.
QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const bool fixed = index.row() == 0 || index.column() == 0;
    switch (role) {
    case Qt::DisplayRole: {
        // The view v owns no characters, so t must stay alive until the QString is built.
        const std::string t = gridtable.celltext(index.row(), index.column());
        const std::string_view v = trimblanks(t);
        return QString::fromLocal8Bit(v.data(), static_cast<qsizetype>(v.size()));
    }
    case Qt::TextAlignmentRole:
        return fixed ? int(Qt::AlignCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return fixed ? QVariant(QColor(0xD4, 0xD0, 0xC8)) : QVariant();
    default:
        return {};
    }
}

TMattyFm::TMattyFm(TShowCopy& copyDialog, TDateConfig1& dates, QWidget* parent)
    : GridWindow(parent), copy_(copyDialog), dates_(dates) {
    setObjectName(QStringLiteral("MattyFm"));
    setWindowTitle(QStringLiteral("Mattype Display"));
    resize(560, 400);
    model_ = new GridTableModel(this);
    view_ = new FrozenTableView(this);
    view_->setObjectName(QStringLiteral("MattyGrid"));
    view_->setModel(model_);
    view_->setDefaultSizes(80, kRowHeight);
    // Matches the model's heading row and heading column.
    view_->setFrozen(1, 1);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    for (QTableView* v : view_->views()) {
        v->setItemDelegate(new GridCellDelegate(v));
        v->setTextElideMode(Qt::ElideNone);
    }
    setCentralWidget(view_);
    // fn is captured by value because the action fires long after the constructor's locals are
    // gone.
    auto item = [this](QMenu* m, const char* name, const char* text, QKeySequence key, void (TMattyFm::*fn)()) {
        addItem(m, name, text, key, [this, fn] { (this->*fn)(); });
    };
    item(nullptr, "Close1", "&Close", QKeySequence(Qt::Key_Escape), &TMattyFm::close1Click);
    item(nullptr, "Copy1", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), &TMattyFm::copy1Click);
    item(menuBar()->addMenu(QStringLiteral("&Dates")), "Gdates1", "&Tdates", QKeySequence(), &TMattyFm::gdates1Click);
}

// gridtable must be filled before this call, since the column widths are measured from its cells.
void TMattyFm::showTable(bool modal) {
    fitColumns();
    const QRect wa = workArea();
    // Centres the window: a 560 by 400 window in a 1920 by 1040 work area at the origin moves to
    // 959 - 279 = 680, 519 - 199 = 320.
    move(wa.center() - rect().center());
    view_->scrollToFirst(1, 1);
    present(modal);
}

void TMattyFm::fitColumns() {
    // The cells are right-aligned and not elided, so a column narrower than
    // its widest text would cut the leading digits off and show a different,
    // plausible number: every column is made as wide as its text.
    const QFontMetrics fm = view_->fontMetrics();
    const int cols = model_->columnCount(), rows = model_->rowCount();
    // The default width is the floor: with a base of 80, text 60 wide keeps 80 and text 90 wide
    // gets 96.
    const int base = view_->horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < cols; ++c) {
        int need = 0;
        for (int r = 0; r < rows; ++r)
            need = std::max(need, fm.horizontalAdvance(model_->index(r, c).data(Qt::DisplayRole).toString()));
        // The delegate keeps two pixels clear on each side; one more for the grid line.
        view_->setColumnWidthAll(c, std::max(base, need + 6));
    }
}

// The table is emptied inside a model reset, so that the views drop their indexes into the old
// cells. A later showing needs gridtable filled again.
void TMattyFm::closeEvent(QCloseEvent* ev) {
    model_->begin();
    gridtable = GridTable{};
    model_->end();
    ev->accept();
    endModal();
}

void TMattyFm::close1Click() { closeAndWaitForEscape(); }

void TMattyFm::copy1Click() {
    const QRect b = selectedBlock(view_);
    // With nothing selected no options are asked for and the clipboard keeps its content.
    if (b.isEmpty()) return;
    const CopyOptions o = askCopyOptions(copy_);
    const std::string text = copiedtext(windowTitle().toStdString(), b.top(), b.left(), b.bottom(), b.right(), o,
                                        [](int row, int col, bool sci) {
                                            // Only data cells have a number to reformat; headings
                                            // go through celltext even in scientific form. value()
                                            // counts from 0 without the headings, so grid cell (3,
                                            // 2) reads value(2, 1).
                                            if (sci && row > 0 && col > 0)
                                                return scientific7(gridtable.value(row - 1, col - 1));
                                            return gridtable.celltext(row, col);
                                        });
    toClipboard(text);
}

void TMattyFm::gdates1Click() {
    dates_.show();
    // Brings the dialog forward when it is already open behind another window.
    dates_.raise();
}
