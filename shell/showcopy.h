// "Copy options": what a copy from a grid window includes (the caption, the
// fixed rows and columns) and how data cells are written. The boxes keep
// their state from one copy to the next; there is no Cancel, a copy follows.
#pragma once

#include <QDialog>

#include "matrix/showcells.h"

class QCheckBox;
class QRadioButton;

class TShowCopy : public QDialog {
public:
    explicit TShowCopy(QWidget* parent = nullptr);
    CopyOptions options() const;

    QCheckBox* title;
    QCheckBox* fixedRows;
    QCheckBox* fixedCols;
    QRadioButton* scientific;
    QRadioButton* fixedDecimals;
};
