// "Specify Options for Show Command": the default and this window's
// decimals and column widths, the row height, and the grid's colours and
// font. It acts on the grid window there is (none: only the defaults).
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class TShowFm;

class TShwOptFm : public QDialog {
public:
    // showdecs: the default decimals; window: the grid window, or null.
    TShwOptFm(int& showdecs, std::function<TShowFm*()> window, QWidget* parent = nullptr);
    // Fills the boxes from the settings and the window, and shows the dialog.
    void open1();

    QLineEdit* defaultDecimals;
    QLineEdit* hereDecimals;
    QLineEdit* defaultWidth;
    QLineEdit* hereWidth;
    QLineEdit* rowHeight;

    void okClick();
    void cancelClick();
    void colorClick();
    void fontClick();
    void frameColorClick();

private:
    int& showdecs_;
    std::function<TShowFm*()> window_;
};
