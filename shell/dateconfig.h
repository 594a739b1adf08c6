// "DateConfig1": the print-dates dialog of the Mattype Display. When shown
// it takes the first and last print dates into Date 1 and Date 2; OK sets
// the print dates from them as tdates does, Cancel leaves them.
#pragma once

#include <QDialog>

#include "series/kdate.h"

class QLineEdit;
class QPushButton;

class TDateConfig1 : public QDialog {
public:
    explicit TDateConfig1(QWidget* parent = nullptr);
    KDate date1, date2, date3, date4, date5;
    QLineEdit* edit1;
    QLineEdit* edit2;
    QLineEdit* edit3;
    QPushButton* ok;
    QPushButton* cancel;
    void okClick();

protected:
    void showEvent(QShowEvent* ev) override;
};
