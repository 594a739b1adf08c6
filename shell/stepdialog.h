// The step dialog of the window: in step mode the command loop asks here,
// before each command of a script, whether to run it, run the rest without
// stopping or cancel, and lets the rest of the input line be seen and edited.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TKuvoScriptControl : public QDialog {
public:
    explicit TKuvoScriptControl(QWidget* parent = nullptr);
    void setCommandName(const QString& word);
    // Shows the dialog modally for the command word: 0 run it, 10 run on
    // without stepping, 27 cancel the script.
    int ask(const char* word);

    void StepButtonClick();
    void ContinueButtonClick();
    void CancelButtonClick();
    void ViewBufferButtonClick();
    void SaveButtonClick();

    QLabel* CommandName;
    QLineEdit* Buffer;
    QPushButton* SaveButton;

protected:
    void reject() override;

private:
    void finish(int result);
    int result_ = 0;
};
