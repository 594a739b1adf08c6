// Tkconfig1, "Kuvo Configuration Utility": picks the working folder and
// edits, loads and saves its k.cfg. It only edits the file; the k.cfg
// processor reads it after the dialog has closed. Shown modally at start in
// the home folder or a desktop folder, and by wsreset.
#pragma once

#include <QDialog>
#include <QString>

#include "shell/kconfigfile.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TMain;

class Tkconfig1 : public QDialog {
public:
    explicit Tkconfig1(TMain& main);

    // Moves it onto the screen, shows it modally and afterwards takes the
    // folder it left as the working folder.
    void showModalFromMain();

    void formActivate();
    void loadButtonClick();   // Browse
    void saveButtonClick();
    void okButtonClick();
    void button1Click();      // Default Values
    void button2Click();      // Help

    QLineEdit* edit(KcfgItem i) const { return edits_[i]; }
    QPushButton* saveButton() const { return saveButton_; }
    QPlainTextEdit* memo() const { return memo1_; }
    QString pwdText() const;
    KcfgValues values() const;

protected:
    void showEvent(QShowEvent* ev) override;
    void changeEvent(QEvent* ev) override;
    void done(int r) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // Reads the open file (or, with none, the defaults) into the edits.
    void readFile(FILE* f);
    void setValues(const KcfgValues& k);
    void showFolder(bool remember);
    std::string helpDir() const;

    TMain& main_;
    QLineEdit* edits_[KC_COUNT] = {};
    QLabel* pwd_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QString openName_ = QStringLiteral("k.cfg");  // kOpenDlg's file name
    bool loaded_ = false;
};
