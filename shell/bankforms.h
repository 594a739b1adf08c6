// The bank dialogs: TAssignBank ("Assign Bank"), one TBankOpenItems row per
// slot letter but w, whose rows become bank commands run through the command
// loop; TBankListForm ("Currently Assigned Banks"), the list of assigned
// banks from which the Look window and Bank>List Loaded Banks pick; and the
// Bank menu's handlers behind them.
#pragma once

#include <QDialog>
#include <QObject>
#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TMain;

// 25 rows: a to v, then x, y and z.
constexpr int kBankRows = 25;
inline int rowSlot(int row) { return row < 22 ? row : row + 1; }

// What one row's file name becomes. The extension is taken from the last
// path component, so that ./us.bnk and /my.data/x.bnk are banks; the root
// keeps its case and is quoted when it is not one word of the command
// language (a path that begins with '/', a blank).
struct BankRowCommand {
    // BadName: a name the command reader cannot take back whole (a quotation
    // mark or a control character), which would change the command.
    enum Kind { NoExtension, NotABank, BadName, Ok } kind = NoExtension;
    std::string text;  // "bank <root> <letter>"
    bool vam = false;
};
BankRowCommand bankRowCommand(const std::string& file, char letter);
// A name as the command reader takes it back whole; false for one it
// cannot take (see BadName).
bool commandNameOk(const std::string& name);
std::string commandName(const std::string& name);
// The message for a name that commandNameOk refuses.
void badCommandName(const std::string& name);
// The name of a chosen file without the extension of its last component.
std::string bankRoot(const std::string& file);

class TBankOpenItems : public QWidget {
public:
    TBankOpenItems(int row, QWidget* parent);
    void bankLetterClick();
    void fileNameChange();
    QPushButton* bankLetter() const { return bankLetter_; }
    QLineEdit* bankFileName() const { return bankFileName_; }
    QComboBox* vamModes() const { return vamModes_; }
    int slot() const { return rowSlot(row_); }

private:
    int row_;
    QPushButton* bankLetter_;
    QLineEdit* bankFileName_;
    QComboBox* vamModes_;
};

class TAssignBank : public QDialog {
public:
    explicit TAssignBank(QWidget* parent);
    void formActivate();
    // The 25 rows, made once (by the first activation, or before the first
    // showing so that the dialog is placed at its whole size).
    void makeRows();
    TBankOpenItems* row(int i) const { return rows_[static_cast<size_t>(i)]; }
    QListWidget* listBox1() const { return listBox1_; }
    QRadioButton* manual() const { return manual_; }
    bool cancelled() const { return cancelFlag_; }
    void okClick();

protected:
    void showEvent(QShowEvent* ev) override;

private:
    QLabel* pwd_;
    QRadioButton* manual_;
    QRadioButton* advanced_;
    QListWidget* listBox1_;
    QWidget* rowsBox_;
    std::vector<TBankOpenItems*> rows_;
    bool cancelFlag_ = true;
};

class BankForms;

class TBankListForm : public QDialog {
public:
    TBankListForm(BankForms& forms, QWidget* parent);
    // Empties the list and lists every assigned slot.
    void fill();
    // 1 a bank was chosen, 2 OK without a choice, -1 cancelled.
    int result() const { return result_; }
    char letter() const { return letter_; }
    QListWidget* bankList() const { return bankList_; }
    void okClick();
    void cancelClick();
    void choose(int line);

    // Escape and the close box cancel as the Cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent* ev) override;

private:
    BankForms& forms_;
    QListWidget* bankList_;
    int result_ = -1;
    char letter_ = 0;
};

class BankForms : public QObject {
public:
    explicit BankForms(TMain& main);
    void assign1Click();
    // The rows of the closed dialog become bank commands.
    void applyRows();
    void closeAllBanks1Click();
    void list1Click();
    // Shows the bank list modally; its result code afterwards.
    int pickBank();
    TAssignBank* assignBank() const { return assign_; }
    TBankListForm* bankList() const { return list_; }
    TMain& main() const { return main_; }

private:
    TMain& main_;
    TAssignBank* assign_;
    TBankListForm* list_;
};
