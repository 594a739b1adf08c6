// The About box and the start-up splash window, with the picture they share
// (drawn here, so the program carries no image files for them).
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QSet>
#include <QSplashScreen>

class QPlainTextEdit;
class QPushButton;

// The program's picture: a small chart of two series over a grid.
QPixmap kuvoPicture(int width, int height);

// TAboutBox, "About Kuvo": two pictures over a memo of what the program does
// and its version. A click anywhere on it, or a key let go, closes it; only a
// key pressed while it shows counts, so the key that chose it from the Help
// menu does not close it again when let go.
class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent);
    QPlainTextEdit* memo() const { return memo_; }
    // The lines of the memo.
    static QStringList memoLines();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    // A key let go closes the box when its press came here; true when it did.
    bool keyLetGo(const QKeyEvent* ev);
    QSet<int> pressed_;
    QPlainTextEdit* memo_;
    QPushButton* ok_;
};

// TSplashForm: the picture and a line under it, shown while the windows are
// made; a key, a click or another window's activation closes it.
class TSplashForm : public QSplashScreen {
public:
    TSplashForm();

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    bool event(QEvent* ev) override;
};
