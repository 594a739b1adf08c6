// The Tables dialog: the banks of up to ten model runs, how runs 2 and on are
// shown against run 1, a stub file and an output file. OK writes the answers
// file tables.in that the comparison program vevozed reads in place of its
// console questions (so its layout binds both programs), writes tablex.sh
// when it is missing and runs it, waiting. Load reads a tables.in back.
#pragma once

#include <cstdio>
#include <string>

#include "shell/modelform.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

constexpr int kTableBanks = 10;

class TTablesFm : public ModelForm {
public:
    // lastTableName: the root of the last answers file, kept in KREG.INI.
    TTablesFm(std::string& lastTableName, QWidget* parent);

    void okBtnClick();
    void cancelBtnClick();
    void loadBtnClick();
    void browseCfgButtonClick();
    void formActivate() override;

    // Reads an open answers file into the controls and closes it.
    void readTablesIn(FILE* f);

    QComboBox* bt(int row) const { return bt_[row - 1]; }  // rows 1 to 10
    QLineEdit* bn(int row) const { return bn_[row - 1]; }
    QLineEdit* stubFile() const { return stubFile_; }
    QLineEdit* outFile() const { return outFile_; }
    QPushButton* okBtn() const { return okBtn_; }
    // The mode: 0 Actual Values, 1 differences, 2 percent differences, -1 none.
    int modeIndex() const;
    void setModeIndex(int i);

    char cfgLoaded = 0;

private:
    std::string& lastTableName_;
    QComboBox* bt_[kTableBanks];
    QLineEdit* bn_[kTableBanks];
    QLineEdit* stubFile_;
    QLineEdit* outFile_;
    QButtonGroup* mode_;
    QPushButton* okBtn_;
    // The rows the last OK took: type index and root name.
    int takenType_[kTableBanks] = {};
    std::string takenName_[kTableBanks];
};
