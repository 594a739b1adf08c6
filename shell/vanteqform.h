// The model-builder dialog: edits Build.cfg, the configuration that vanteq
// reads (its twelve lines bind both programs), then writes tmmodel.sh when it
// is missing and runs it, waiting: vanteq on the master file, then make.
#pragma once

#include <cstdio>
#include <string>

#include "shell/modelform.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The configuration file the dialog reads and writes; Load and Save change it
// until the program ends.
extern std::string buildCfgName;

class TVantqForm : public ModelForm {
public:
    explicit TVantqForm(QWidget* parent);

    // 0 written, 27 save dialog cancelled, -1 refused or not writable.
    int saveBuildCfg();
    // Reads an open Build.cfg into the edits and closes it.
    void loadBuildCfg(FILE* f);

    void okBtnClick();
    void cancelBtnClick();
    void loadBtnClick();
    void saveBtnClick();
    void helpBtnClick();
    void formActivate() override;

    QLineEdit* edit(const char* objectName) const;
    QPushButton* saveBtn() const { return saveBtn_; }
    QPlainTextEdit* help() const { return help_; }

    char cfgLoaded = 0;

protected:
    void formClose() override { cfgLoaded = 0; }
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void put(QLineEdit* e, const std::string& text);

    QLineEdit *ws_, *hist_, *path_, *rd1_, *rd2_, *rd3_, *dby_, *month_, *obs_, *converge_, *global_;
    QPushButton* saveBtn_;
    QPlainTextEdit* help_;
    bool filling_ = false;  // edits set by the program do not enable Save
};
