// What the model-tool dialogs share: they are shown without being modal (or
// modally by the model-run dialogs), read their file when activated, and
// forget that they read it when they close.
#pragma once

#include <QDialog>
#include <QPointer>

class QBoxLayout;
class QPlainTextEdit;
class QPushButton;

class ModelForm : public QDialog {
public:
    explicit ModelForm(QWidget* parent);
    // Activation: the form reads its file; runs when the form is shown and
    // whenever it becomes the active window again.
    virtual void formActivate() = 0;

protected:
    // The form was closed (OK, Cancel, its close box, Escape).
    virtual void formClose() {}
    // A box of the activation: shown at most once a showing, since closing
    // the box activates the form again.
    void activationBox(const QString& text, const QString& caption);

    // A push button of the form named name, added to row. The form's OK
    // (named OKBtn) is its default button, which Enter presses wherever the
    // focus is; no other button ever becomes the default, so Enter never
    // opens a file dialog or the help.
    QPushButton* addButton(QBoxLayout* row, const char* name, const char* text);
    // A button with the line that says what it does beside it ("Load
    // configuration from file."), as the next row of the layout.
    QPushButton* addLabelledButton(QBoxLayout* lay, const char* name, const char* text, const char* label);
    // The help text memo shown over the whole form, its lines wrapped.
    void showHelp(QPlainTextEdit* memo);
    // For eventFilter: hides the help memo when a key is pressed or a mouse
    // button let go on it; true when the event is used up (a key that only
    // closes the memo).
    bool hideHelpOn(QPlainTextEdit* memo, QObject* obj, QEvent* ev);
    // Hides the memo and gives the keyboard back to the widget that had it.
    void hideHelp(QPlainTextEdit* memo);

    void showEvent(QShowEvent* ev) override;
    void hideEvent(QHideEvent* ev) override;
    void changeEvent(QEvent* ev) override;

private:
    void activate();
    bool activating_ = false;
    QPointer<QWidget> helpReturn_;
    bool boxShown_ = false;
};
