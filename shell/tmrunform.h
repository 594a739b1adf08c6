// The full dialog that runs a compiled Tylomod model: the run configuration
// MODEL.cfg that the model reads, the script that runs the model and the
// steps around it (edited in the form, drafted from its fields, saved and
// run with /bin/sh), and the choice to configure the two fix tools first.
#pragma once

#include <cstdio>
#include <string>

#include "shell/modelcfg.h"
#include "shell/modelform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TMain;
class TQuorlixFm;
class TBrannixFm;

class TTmRunFm : public ModelForm {
public:
    // The fix-tool forms may be null (then their boxes configure nothing and
    // the draft uses their default input names).
    TTmRunFm(TMain& main, TQuorlixFm* quorlix, TBrannixFm* brannix);

    void formActivate() override;
    void okBtnClick();
    void cancelBtnClick();
    void loadBtnClick();           // Load Config
    void editBtnClick();           // load batchFileName into the editor
    int saveBtnClick();            // 0 saved, 27 cancelled, -1 not written
    void batchSearchBtnClick();    // Browse
    void createBatBtnClick();      // Draft Batch File
    void simTypeRGClick(SimType t);
    void helpButtonClick();
    // Reads an open configuration file named name into the controls; closes it.
    void readModelRunConfig(FILE* f, const std::string& name);

    SimType simType() const;
    QPlainTextEdit* editor() const { return edit_; }
    QPushButton* saveBtn() const { return saveBtn_; }

    std::string batchFileName = "Run.sh";
    char cfgLoaded = 0;

    // The kuvo the drafted script starts on RunXog.add; the running program
    // unless set (tests set the built kuvo).
    static std::string kuvoPath;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QLineEdit* lineEdit(const char* name, const char* text, int maxLength = 70);
    void put(QLineEdit* e, const std::string& text);
    std::string text(QLineEdit* e) const;
    void putRemembered();

    TMain& main_;
    TQuorlixFm* quorlix_;
    TBrannixFm* brannix_;
    QLineEdit *titleEd_, *startEd_, *endEd_, *macEqStartEd_, *discrepEd_, *brannixEd_, *quorlixEd_, *runEd_,
        *debugEd_, *maxItEd_, *optEdit_, *histBankName_, *modelEd_, *simBankName_, *exogFileName_, *edit1_;
    QLabel *optLabel_, *label11_;
    QCheckBox *useAllCb_, *addErrCB_, *coefCB_, *mfCheckBox_, *vfCheckBox_;
    QRadioButton* simType_[3];
    QPlainTextEdit* edit_;
    QPlainTextEdit* helpMemo_;
    QPushButton* saveBtn_;
    bool filling_ = false;
};
