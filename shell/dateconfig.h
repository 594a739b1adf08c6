// "DateConfig1": the print-dates dialog of the Mattype Display. When shown
// it takes the first and last print dates; its boxes and buttons are shown
// only (nothing is read from them).
#pragma once

#include <QDialog>

#include "series/kdate.h"

class QLineEdit;

class TDateConfig1 : public QDialog {
public:
    explicit TDateConfig1(QWidget* parent = nullptr);
    KDate date1, date2, date3, date4, date5;
    QLineEdit* edit1;
    QLineEdit* edit2;
    QLineEdit* edit3;

protected:
    void showEvent(QShowEvent* ev) override;
};
