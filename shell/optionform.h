// TKuvoOptionFm, "Kuvo Options": one window over settings that the main
// window's menus otherwise hold (the results pane, the graph window,
// regression, the model tools). It keeps none of its own: showing reads the
// main window's state, and every control writes straight back into it.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TMain;
class TRegSetFm;

class TKuvoOptionFm : public QDialog {
public:
    TKuvoOptionFm(TMain& main, TRegSetFm& regset);

    // The controls take the main window's present state.
    void FormShow();

    void ChangeFontClick();
    void BackgroundColorClick();
    void AutoFontSizeClick();
    void AutoCompletionClick();
    void GraphFontClick();
    void ConfigureGraphsClick();
    void PrinterClick();
    void RegressionOptionsClick();
    void ZipClick();
    void RadioGroup1Click(int index);

    QTabWidget* pages() const { return pages_; }
    QCheckBox* autoFontSize() const { return autoFontSize_; }
    QCheckBox* autoCompletion() const { return autoCompletion_; }
    QCheckBox* zip() const { return zip_; }
    QGroupBox* radioGroup1() const { return radioGroup1_; }
    QButtonGroup* modelInterface() const { return modelInterface_; }
    QPushButton* done() const { return done_; }
    using QDialog::done;  // the accessor above leaves QDialog::done(int) in reach

private:
    // Runs a menu item of the main window (its dialog), then gives the focus back.
    void runMainItem(const char* name);

    TMain& main_;
    TRegSetFm& regset_;
    QTabWidget* pages_;
    QCheckBox *autoFontSize_, *autoCompletion_, *zip_;
    QGroupBox* radioGroup1_;
    QButtonGroup* modelInterface_;
    QPushButton* done_;
};
