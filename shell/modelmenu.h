// The Model menu's items for the tool chain: the Tables dialog, the model
// builder, the two fix tools (hidden items), Express Tables, Build Macro
// Model, Run Tylo Model and Run Macro Model. The model-tool forms are made
// here once, with the main window, and live until it goes.
#pragma once

#include <QObject>

class TMain;
class TTablesFm;
class TVantqForm;
class TQuorlixFm;
class TBrannixFm;
class TTmRunFm;
class TTmRunRevForm;
class TRunForm;

class ModelMenu : public QObject {
public:
    explicit ModelMenu(TMain& main);
    ~ModelMenu() override;

    void tables1Click();
    void vanteq1Click();
    void quorlixer1Click();
    void rostle1Click();
    void expressTables1Click();
    void modelBuildClick();
    void runTylo1Click();   // F8
    void runMacro1Click();  // F7

    TTablesFm* tablesFm() const { return tables_; }
    TVantqForm* vantqForm() const { return vanteq_; }
    TQuorlixFm* quorlixFm() const { return quorlix_; }
    TBrannixFm* brannixFm() const { return brannix_; }
    TTmRunFm* tmRunFm() const { return tmRun_; }
    TTmRunRevForm* tmRunRevForm() const { return tmRunRev_; }
    TRunForm* runForm() const { return runForm_; }

private:
    bool refused();

    TMain& main_;
    TTablesFm* tables_;
    TVantqForm* vanteq_;
    TQuorlixFm* quorlix_;
    TBrannixFm* brannix_;
    TTmRunFm* tmRun_;
    TTmRunRevForm* tmRunRev_;
    TRunForm* runForm_;
};
