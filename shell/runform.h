// The run options of the macro model: the dates, the results bank, the fix
// file and the simulation type go into _go.sh, which copies the base
// workspace bank to the run bank, runs the model program run of the working
// folder and copies the run bank to the results name.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
class TMain;

class TRunForm : public QDialog {
public:
    explicit TRunForm(TMain& main);

    void okBtnClick();
    void cancelBtnClick();
    // 0 Deterministic, 1 Stochastic, 2 Optimizing.
    void typeClick(int button);

    // The pause before the run, in milliseconds (tests shorten it).
    static int waitMs;

protected:
    void showEvent(QShowEvent* ev) override;

private:
    QLineEdit* edit(const char* name, int maxLength);
    void okRun();

    TMain& main_;
    QLineEdit *runStartDate_, *runStopDate_, *runName_, *fixName_, *iterNumb_, *optName_;
    QRadioButton* type_[3];
    QWidget* stochPan_;
    QLabel* label6_;
    QCheckBox *addErrCb_, *coefErrCB_;
    bool inOk_ = false;
};
