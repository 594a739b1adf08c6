// "Set Graph Style": the line-style table on screen (the box colour and, for
// each of the seven series lines, colour, pen width, mark, pen style, bar fill
// and bar edges) and its line-style file, seven line commands that restore
// the lines when run as an add file. Colours, like the other settings, apply
// when OK or Save to file is pressed; Cancel leaves the table as it was.
#pragma once

#include <QColor>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// Shows the dialog, centred on the main window: without waiting (the Graph
// menu, the speed button, the Window menu) or modally (the options dialog).
void showGraphSettings(QWidget* parent, bool modal);

class TGrSetFm : public QDialog {
public:
    explicit TGrSetFm(QWidget* parent);

    // Fills the rows from the table.
    void FormShow();
    // Colour swatch i: 0 the box, 1 to 7 the lines.
    void ColorClick(int i);
    void OKBtnClick();
    void CancelBtnClick();
    void SaveBtnClick();
    // Applies the rows to the table (OK, and Save before writing): the
    // swatches' colours and the line rows' settings.
    void applyRows();

    // The dialog in use, when one was made.
    static TGrSetFm* current();

protected:
    void showEvent(QShowEvent* ev) override;

private:
    void fillSwatch(int i, int32_t color);

    QPushButton* swatch_[8] = {};
    QLineEdit* width_[8] = {};
    QComboBox* mark_[8] = {};
    QComboBox* style_[8] = {};
    QComboBox* fill_[8] = {};
    QLineEdit* left_[8] = {};
    QLineEdit* right_[8] = {};
    // The colour each swatch shows: the table's until one is chosen.
    int32_t color_[8] = {};
};

// A line of the line-style file for line i (1 to 7) of the table.
std::string lineStyleRecord(int i);
// A fraction as the dialog shows it: general format, up to 15 significant digits.
QString fractionText(float v);
