// "Mattype Display": the table of the gridtype command, one column a series
// and one row a date, with a copy of a block to the clipboard and the
// print-dates dialog. Closing it frees the table.
#pragma once

#include <QAbstractTableModel>

#include "shell/gridwindow.h"

class FrozenTableView;
class TDateConfig1;
class TShowCopy;

class GridTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Around a change of the module's table.
    void begin() { beginResetModel(); }
    void end() { endResetModel(); }
};

class TMattyFm : public GridWindow {
public:
    TMattyFm(TShowCopy& copyDialog, TDateConfig1& dates, QWidget* parent = nullptr);
    // Takes the command's table and shows it, modal from a script.
    void showTable(bool modal);

    void close1Click();
    void copy1Click();
    void gdates1Click();
    FrozenTableView* view() const { return view_; }
    GridTableModel* model() const { return model_; }

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    void fitColumns();

    TShowCopy& copy_;
    TDateConfig1& dates_;
    FrozenTableView* view_;
    GridTableModel* model_;
};
