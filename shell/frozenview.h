// A table view whose first rows and columns stay in place while the rest
// scrolls, as the grid windows' title rows and columns do. Three overlay
// views share the model and the selection: one over the fixed columns, one
// over the fixed rows and one over the corner; they follow the main view's
// scrolling and section sizes.
#pragma once

#include <QTableView>
#include <array>

class FrozenTableView : public QTableView {
public:
    explicit FrozenTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The rows and columns that stay in place.
    void setFrozen(int rows, int cols);
    int frozenRows() const { return rows_; }
    int frozenCols() const { return cols_; }
    // Scrolls so that (row, col) is the first cell right of and below the
    // frozen part.
    void scrollToFirst(int row, int col);
    // Width of the frozen columns and height of the frozen rows.
    int frozenWidth() const;
    int frozenHeight() const;
    QTableView* leftView() const { return left_; }
    QTableView* topView() const { return top_; }
    QTableView* cornerView() const { return corner_; }
    // The main view and the three overlays.
    std::array<QTableView*, 4> views() { return {this, left_, top_, corner_}; }
    // Sets a column's width or a row's height in every view.
    void setColumnWidthAll(int col, int w);
    void setRowHeightAll(int row, int h);
    void setDefaultSizes(int width, int height);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* ev) override;
    void updateGeometries() override;

private:
    QTableView* overlay();
    void placeOverlays();

    QTableView* left_ = nullptr;
    QTableView* top_ = nullptr;
    QTableView* corner_ = nullptr;
    int rows_ = 0, cols_ = 0;
};
