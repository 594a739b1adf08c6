// The short way to run a Tylomod model: the form writes the run
// configuration tylo.cfg and runs the user's run.add with five root names,
// which copies the banks, runs the fix tools and the model.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TMain;

class TTmRunRevForm : public QDialog {
public:
    explicit TTmRunRevForm(TMain& main);

    void okBtnClick();
    void cancelBtnClick();
    // 0 Deterministic, 1 Optimizing, 2 Stochastic, as the buttons stand.
    void typeClick(int button);

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    QLineEdit* edit(const char* name);

    TMain& main_;
    QLineEdit *runTitleEd_, *startDateEd_, *endDateEd_, *macEqStartDate_, *discrepYr_, *resultEd_, *startEd_,
        *exogEd_, *quorlixesEd_, *brannixesEd_, *maxIter_, *dbgStartYr_, *opSpecFileEd_, *edit2_;
    QLabel *label14_, *label12_;
    QCheckBox *useAllDataCB_, *checkBox1_, *checkBox2_;
    QRadioButton* type_[3];
};
