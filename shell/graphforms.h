// The windows that show graphs already drawn: the graph window with the
// current graph, the two shift windows with the graphs moved aside, the
// file-name question of Graph>Save and the dialog a running script pauses on
// after each graph. None of them draws a graph: each stretches a picture over
// its client area, distorted when the proportions differ.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

#include "graphs/picture.h"
#include "graphs/qt/picturecache.h"

class QLineEdit;
class QPushButton;

// A top-level window painting one picture slot stretched.
class PictureWindow : public QWidget {
public:
    PictureWindow(std::unique_ptr<Picture>& slot, const QString& caption, const QColor& back);
    const Picture* picture() const { return slot_.get(); }

protected:
    void paintEvent(QPaintEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;

private:
    std::unique_ptr<Picture>& slot_;
    PictureCache cache_;
};

// "Kuvo Graph": the current graph. The count of showings enables the Graph
// menu's graph items while the window is open.
class GraphForm : public PictureWindow {
public:
    GraphForm();
    // Called with true when the count of showings leaves 0, false when it returns there.
    std::function<void(bool)> onShownChanged;
    int shownCount() const { return shown_; }

protected:
    void showEvent(QShowEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;

private:
    int shown_ = 0;
};

// "Graph Form 1" and "Graph Form 2": a graph moved aside, owned by the window
// until it closes.
class ShiftForm : public PictureWindow {
public:
    explicit ShiftForm(int which);
    std::function<void()> onClosed;  // the command box takes the focus

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    std::unique_ptr<Picture>& slot_;
};

// "Give Filename for Graph".
class TSaveGrFm : public QDialog {
public:
    explicit TSaveGrFm(QWidget* parent);
    QLineEdit* edit1() const { return edit1_; }

private:
    QLineEdit* edit1_;
};

// "Continue Add File?": the result of exec() is the script's fate: 1 and 4
// continue, 2 stops the script, 5 asks again. Print leaves it open.
class ContAddFileDB : public QDialog {
public:
    explicit ContAddFileDB(QWidget* parent);
    std::function<void()> onMax, onNormal, onSave, onPrint, onShift1, onShift2, onZip;
    QPushButton* button(const char* name) const;

public slots:
    void reject() override { done(2); }
};

// Window sizes from the screen width: k = width x 0.00125 as a float, each
// size truncated.
QRect graphFormPlace(int screenWidth);
QRect shiftFormPlace(int which, int screenWidth);
QPoint pausePlaceFromScreen(int screenWidth);
