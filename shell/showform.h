// The grid window of the show command: the engine's show grid in a table
// view with its title rows and columns frozen, cell editing, copy, paste,
// delete, save back into the VAM file and the display options. The model
// asks the grid for the text of a cell only when the view draws it.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <functional>

#include "shell/gridwindow.h"

struct ShowGrid;
class FrozenTableView;
class QAction;
class TShowCopy;

class ShowModel : public QAbstractTableModel {
public:
    explicit ShowModel(QObject* parent) : QAbstractTableModel(parent) {}
    // Shows this grid (none: an empty table).
    void setGrid(ShowGrid* g);
    ShowGrid* grid() const { return grid_; }
    void setDecimals(int d);
    int decimals() const { return decimals_; }
    QColor fixedColor{0xD4, 0xD0, 0xC8};

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A typed value: stored when it is a number, otherwise the value stays
    // and the results pane says why.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The cell store of paste and delete; an empty text stores 0 when
    // emptyIsZero. False for cells that hold no value or a text that is not
    // a number.
    bool store(int row, int col, const QString& text, bool emptyIsZero);
    // Cells formatted so far (the speed check counts them).
    mutable long long formatted = 0;

private:
    ShowGrid* grid_ = nullptr;
    int decimals_ = 2;
};

class TShowFm : public GridWindow {
public:
    // showdecs: the default decimals, kept by the caller (KREG.INI).
    TShowFm(int& showdecs, TShowCopy& copyDialog, QWidget* parent = nullptr);
    ~TShowFm() override;

    // The show operation: takes the grid and shows it, modal from a script.
    void showGrid(ShowGrid& g, bool modal);
    // The VAM file closes or replaces the grid: the save question, then the
    // window lets go of the grid (which is freed after this).
    void freeGrid();
    ShowGrid* grid() const;
    // The grid's VAM file is about to be closed by a command: with unsaved
    // edits the Save Query decides. True when the file must stay open (Cancel,
    // or a save that failed), the window and its edits with it.
    bool keepsBankOpen();

    // The menu items.
    void save1Click();
    void close1Click();
    void delete1Click();
    void copy1Click();
    void paste1Click();
    void display1Click();
    // A click on a cell: the corner fits every row and column; a title cell
    // puts its long title into the hint.
    void cellClick(int row, int col);
    // Column 1 (and the value columns of a year view) widened to the texts
    // of the rows in sight.
    void autoWiden();

    FrozenTableView* view() const { return view_; }
    ShowModel* model() const { return model_; }
    int& showdecs() { return showdecs_; }
    // The display options dialog acts on the window through these.
    int defaultColumnWidth() const;
    int defaultRowHeight() const;
    void setSizes(int columnWidth, int rowHeight);
    // Whether the last close was refused (the Save Query's Cancel, a failed
    // save).
    bool closeRefused() const { return refused_; }
    std::function<void()> displayOptions;

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    void scheduleWiden();

    int& showdecs_;
    TShowCopy& copy_;
    FrozenTableView* view_;
    ShowModel* model_;
    bool forced_ = false;
    bool refused_ = false;
    bool widenQueued_ = false;
};
