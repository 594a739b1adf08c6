// TLookForm, "Look at a bank": the lines of an assigned bank's stub file;
// Enter or a double-click on a line prints that series and draws its graph.
// Home, Find (Ctrl+F) and Find again (F3) move through the lines.
#pragma once

#include <QString>
#include <QWidget>

#include "lang/cmdstatus.h"

class FindDialog;
class QListWidget;
class TMain;
class BankForms;

class TLookForm : public QWidget {
public:
    TLookForm(TMain& main, BankForms& banks);
    ~TLookForm() override;

    // The look command's window side: shows the window on bankaname.
    CmdStatus open(char letter);
    // Bank>Look at a Bank: a bank picked from the bank list.
    void look1Click();

    void formActivate();
    void lookHomeClick();
    void lookFindClick();
    void lookFindDlgFind();
    void findAgainClick();
    void readStubLine();

    QListWidget* lookWin() const { return lookWin_; }
    FindDialog* findDialog() const { return find_; }
    int lookline() const { return lookline_; }

protected:
    void showEvent(QShowEvent* ev) override;
    void hideEvent(QHideEvent* ev) override;
    void changeEvent(QEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // Shows the window with the request flag set; false when its activation
    // asked to close it again.
    bool present();
    void search(bool down, bool matchCase, const QString& text);
    void notFound();

    TMain& main_;
    BankForms& banks_;
    QListWidget* lookWin_;
    FindDialog* find_;
    int lookline_ = 0;
    bool request_ = false;
    bool closeRequest_ = false;
    QString lastFind_;
};
