// The small windows of the editor: the shared question "Save Query" and the
// notice "Sorry, Not Found", and the editor's own modeless Find and Replace
// dialogs. Modal windows go through execModal so that tests answer them
// without a person.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// When set, shows nothing and returns the hook's answer for the dialog.
extern std::function<int(QDialog&)> editorModalHook;
int execModal(QDialog& d);

class TSaveQuFm : public QDialog {
public:
    enum Result { Yes = 6, No = 7, Cancel = 2 };
    explicit TSaveQuFm(QWidget* parent = nullptr);
    // Asks and returns Yes, No or Cancel.
    static int ask(QWidget* parent);
};

class TSorryFm : public QDialog {
public:
    explicit TSorryFm(QWidget* parent = nullptr);
    QPushButton* okButton() const { return ok_; }
    static void notice(QWidget* parent);

protected:
    void showEvent(QShowEvent* ev) override;

private:
    QPushButton* ok_;
};

// Shows a modeless search dialog ready for typing: in front, with the
// keyboard, its search text selected so that what is typed replaces it.
void showForTyping(QDialog& d, QLineEdit* field);

// Find: the text, match case, whole word and the direction.
class FindDialog : public QDialog {
public:
    explicit FindDialog(QWidget* parent);
    QLineEdit* findEdit;
    QCheckBox* matchCase;
    QCheckBox* wholeWord;
    QRadioButton* up;
    QRadioButton* down;
    QPushButton* findNext;
    std::function<void()> closed;

protected:
    void hideEvent(QHideEvent* ev) override;
};

// Replace: always searches down.
class ReplaceDialog : public QDialog {
public:
    explicit ReplaceDialog(QWidget* parent);
    QLineEdit* findEdit;
    QLineEdit* replaceEdit;
    QCheckBox* matchCase;
    QCheckBox* wholeWord;
    QPushButton* findNext;
    QPushButton* replace;
    QPushButton* replaceAll;
};
