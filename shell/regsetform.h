// TRegSetFm, "Regression Settings": the three regression limits and the
// options that the regression commands read, in one window. It keeps nothing
// of its own: showing copies the settings in, OK copies the controls back.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class TRegSetFm : public QDialog {
public:
    explicit TRegSetFm(QWidget* parent);

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();

    QLineEdit *StartFit, *EndFit, *EndTest;
    QCheckBox *cbShowT, *cbMode, *cbCmtype, *cbStochastic, *cbZip, *cbSecond;
    QRadioButton *rbNone, *rbJB, *rbFull;

protected:
    void showEvent(QShowEvent* ev) override;
};

// A limit as typed: leading blanks skipped, then the longest decimal number
// (sign, digits, point, exponent) at the start; a text with none gives 0.
double leadingNumber(const std::string& text);
