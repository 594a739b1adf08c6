// The small windows of the graph tools: the text dialog of the annotation
// editor, the file error dialog, and the file, colour and print dialogs the
// tools ask for. The window supplies those dialogs (its tests answer them
// without a person); the graph layer never opens a standard dialog itself.
#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPrinter;
class QWidget;

struct GraphToolDialogs {
    // The chosen file, or an empty text when cancelled.
    std::function<QString(QWidget*, const QString& title, const QString& filter, const QString& start)> openFile;
    std::function<QString(QWidget*, const QString& title, const QString& filter, const QString& start)> saveFile;
    // False when cancelled; the colour is changed only on OK.
    std::function<bool(QWidget*, QColor&)> chooseColor;
    // False when cancelled; the printer is set up only on OK.
    std::function<bool(QWidget*, QPrinter&)> choosePrinter;
};
// The dialogs in use; a dialog nobody supplied counts as cancelled.
GraphToolDialogs& graphToolDialogs();

// "Edit Text": the text the annotation editor places at the next release of
// the mouse. Confirming keeps the first 254 characters.
class TTextDlg : public QDialog {
public:
    explicit TTextDlg(QWidget* parent);
    QLineEdit* textEdit() const { return edit_; }
    // Called with the confirmed text.
    std::function<void(const std::string&)> onText;
    void OKBtnClick();

private:
    QLineEdit* edit_;
};

// "File Error": a file the annotation editor could not open or create.
class TFileErrorDlg : public QDialog {
public:
    explicit TFileErrorDlg(QWidget* parent);
    // Fills the two texts for the file name and shows the dialog without waiting.
    void showFor(const std::string& name);
    QString message() const;
    QString consequence() const;
    void OKBtnClick();

private:
    QLabel* label1_;
    QLabel* svorOp_;
};

// A widget centred on another one (or on the screen when there is none).
void centreOn(QWidget* w, const QWidget* over);
