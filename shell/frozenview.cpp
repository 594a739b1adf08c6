// The frozen rows and columns of the grid windows.
#include "shell/frozenview.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {
void plainView(QTableView* v) {
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->horizontalHeader()->setMinimumSectionSize(4);
    v->verticalHeader()->setMinimumSectionSize(4);
}
}  // namespace

FrozenTableView::FrozenTableView(QWidget* parent) : QTableView(parent) {
    plainView(this);
    left_ = overlay();
    top_ = overlay();
    corner_ = overlay();
    // Scrolling the main view moves the overlays along one axis each; a
    // wheel turned over an overlay scrolls the main view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(), &QScrollBar::setValue);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, top_->horizontalScrollBar(), &QScrollBar::setValue);
    connect(left_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(top_->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(), &QScrollBar::setValue);
    // Along its fixed axis an overlay never moves, whatever asks it to.
    auto pin = [](QScrollBar* bar) {
        connect(bar, &QScrollBar::valueChanged, bar, [bar](int v) {
            if (v != 0) bar->setValue(0);
        });
    };
    pin(left_->horizontalScrollBar());
    pin(top_->verticalScrollBar());
    pin(corner_->horizontalScrollBar());
    pin(corner_->verticalScrollBar());
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int w) {
        for (QTableView* v : {left_, top_, corner_})
            if (v->columnWidth(i) != w) v->setColumnWidth(i, w);
        placeOverlays();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int h) {
        for (QTableView* v : {left_, top_, corner_})
            if (v->rowHeight(i) != h) v->setRowHeight(i, h);
        placeOverlays();
    });
}

QTableView* FrozenTableView::overlay() {
    auto* v = new QTableView(this);
    plainView(v);
    v->setFocusPolicy(Qt::NoFocus);
    v->setFrameShape(QFrame::NoFrame);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The overlays share the main view's selection, so a click on a cell
    // makes it their current cell too: scrolling to it would bring that
    // cell's column under the fixed columns and its row under the fixed rows.
    // They scroll only with the main view (placeOverlays, the connections).
    v->setAutoScroll(false);
    v->hide();
    return v;
}

void FrozenTableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    for (QTableView* v : {left_, top_, corner_}) {
        v->setModel(model);
        v->setSelectionModel(selectionModel());
    }
}

void FrozenTableView::setDefaultSizes(int width, int height) {
    for (QTableView* v : views()) {
        v->horizontalHeader()->setDefaultSectionSize(width);
        v->verticalHeader()->setDefaultSectionSize(height);
    }
}

void FrozenTableView::setColumnWidthAll(int col, int w) {
    setColumnWidth(col, w);  // the overlays follow through the header's signal
}

void FrozenTableView::setRowHeightAll(int row, int h) { setRowHeight(row, h); }

void FrozenTableView::setFrozen(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    placeOverlays();
}

int FrozenTableView::frozenWidth() const {
    int w = 0;
    for (int c = 0; c < cols_ && c < horizontalHeader()->count(); ++c) w += columnWidth(c);
    return w;
}

int FrozenTableView::frozenHeight() const {
    int h = 0;
    for (int r = 0; r < rows_ && r < verticalHeader()->count(); ++r) h += rowHeight(r);
    return h;
}

void FrozenTableView::placeOverlays() {
    if (!left_ || !top_ || !corner_) return;  // still being built
    const QRect vp = viewport()->geometry();
    const int fw = std::min(frozenWidth(), vp.width());
    const int fh = std::min(frozenHeight(), vp.height());
    left_->setGeometry(vp.x(), vp.y(), fw, vp.height());
    top_->setGeometry(vp.x(), vp.y(), vp.width(), fh);
    corner_->setGeometry(vp.x(), vp.y(), fw, fh);
    left_->setVisible(cols_ > 0 && fw > 0);
    top_->setVisible(rows_ > 0 && fh > 0);
    corner_->setVisible(cols_ > 0 && rows_ > 0 && fw > 0 && fh > 0);
    left_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    top_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    left_->horizontalScrollBar()->setValue(0);
    top_->verticalScrollBar()->setValue(0);
    corner_->horizontalScrollBar()->setValue(0);
    corner_->verticalScrollBar()->setValue(0);
    corner_->raise();
}

void FrozenTableView::resizeEvent(QResizeEvent* ev) {
    QTableView::resizeEvent(ev);
    placeOverlays();
}

void FrozenTableView::updateGeometries() {
    QTableView::updateGeometries();
    placeOverlays();
}

void FrozenTableView::scrollToFirst(int row, int col) {
    const int x = col < horizontalHeader()->count() ? horizontalHeader()->sectionPosition(col) - frozenWidth() : 0;
    const int y = row < verticalHeader()->count() ? verticalHeader()->sectionPosition(row) - frozenHeight() : 0;
    horizontalScrollBar()->setValue(std::max(0, x));
    verticalScrollBar()->setValue(std::max(0, y));
}

// A cell that would come to lie under the frozen part is scrolled out from
// under it.
void FrozenTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableView::scrollTo(index, hint);
    if (!index.isValid()) return;
    const QRect r = visualRect(index);
    if (index.column() >= cols_ && r.left() < frozenWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenWidth() - r.left()));
    if (index.row() >= rows_ && r.top() < frozenHeight())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (frozenHeight() - r.top()));
}
