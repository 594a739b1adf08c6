// The configuration dialogs of the two fix tools of the model tool chain:
// TQuorlixFm for the macro-fix program Quorlixer and TBrannixFm for the
// vector-fix program Rostle. Each edits four names, loads and saves its
// four-line configuration file, writes its script when none is there and,
// when its run flag is 1, runs the script and waits. The model-run dialogs
// show them modally with the flag 0 to configure only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "shell/modelform.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

extern std::string quorlixCfgName;  // "Quorlixer.cfg" at start
extern std::string rostleCfgName;   // "Rostle.cfg" at start
// 1: OK starts the tool; 0: configure only. Back to 1 whenever the form closes.
extern char quorlixRunFlag;
extern char brannixRunFlag;

// What tells the twins apart.
struct FixToolSpec {
    const char* objectName;
    const char* caption;
    std::string* cfgName;
    char* runFlag;
    const char* editNames[4];
    const char* labels[4];
    const char* defaults[4];
    const char* ext1;            // added to edit 1's root
    const char* lineFormats[4];  // the file's lines, each with one %s
    const char* script;          // root of the script
    const std::vector<std::string>* scriptLines;
    bool closesGroups;           // the tool opens groups.bin itself
    const char* loadName;
    const char* saveName;
    const char* helpName;
    const char* memoName;
    const char* helpText;
};

class TFixToolFm : public ModelForm {
public:
    TFixToolFm(const FixToolSpec& spec, QWidget* parent);

    // Reads an open configuration file into the edits and closes it.
    void readCfg(FILE* f);
    // 0 saved, 27 cancelled, -1 not writable.
    int save();

    void okBtnClick();
    void cancelBtnClick();
    void loadClick();
    void helpClick();
    void formActivate() override;

    QLineEdit* edit(int i) const { return edits_[i - 1]; }  // 1 to 4
    QPushButton* saveBtn() const { return saveBtn_; }
    QPlainTextEdit* memo() const { return memo_; }

    char cfgLoaded = 0;

protected:
    void formClose() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void put(QLineEdit* e, const std::string& text);

    const FixToolSpec& spec_;
    QLineEdit* edits_[4];
    QPushButton* saveBtn_;
    QPlainTextEdit* memo_;
    bool filling_ = false;
};

class TQuorlixFm : public TFixToolFm {
public:
    explicit TQuorlixFm(QWidget* parent);
};

class TBrannixFm : public TFixToolFm {
public:
    explicit TBrannixFm(QWidget* parent);
};
