// What the two grid windows (the show grid and the Mattype Display) share:
// shown modally while a script waits for them, kept on the screen first, and
// a Close by Escape that waits until the key is let go, so that the press
// which closed the window does not also stop the script that opened it.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QStyledItemDelegate>
#include <functional>
#include <string>

#include "matrix/showcells.h"

class QAction;
class QEventLoop;
class QKeySequence;
class QMenu;
class QTableView;
class TShowCopy;

class GridWindow : public QMainWindow {
public:
    explicit GridWindow(QWidget* parent = nullptr);
    ~GridWindow() override;

    // Moves the window onto the work area and shows it, modal (returns when
    // it closes) or not.
    void present(bool modal);
    bool runningModal() const { return loop_ != nullptr; }
    // The menu's Close: closes, then waits in 10 ms steps while Escape is
    // held down.
    void closeAndWaitForEscape();
    // How the last such wait ended: nothing to wait for, the key's release,
    // or no release nor repeat for longer than the keyboard's repeat delay
    // (the release went to a window that is not the program's).
    enum class EscapeWait { None, Released, Lost };
    EscapeWait lastEscapeWait() const { return escapeWait_; }
    // The work area the window is kept on; the primary screen's unless set.
    std::function<QRect()> workArea;
    // Whether Escape is down now (as the window's key events tell it).
    static bool escapeHeld();

    // The block of the selected cells (the current cell when none), as
    // columns x rows; empty when there is no cell.
    static QRect selectedBlock(const QTableView* v);
    // The copy options, asked modally with the dialog kept on the screen.
    CopyOptions askCopyOptions(TShowCopy& d);
    static void toClipboard(const std::string& text);

protected:
    // A menu item (on the menu bar itself when menu is null) with its
    // object name, shortcut and handler.
    QAction* addItem(QMenu* menu, const char* name, const char* text, const QKeySequence& key,
                     std::function<void()> handler);
    // Ends a modal run; the windows call it when they have closed.
    void endModal();

private:
    QEventLoop* loop_ = nullptr;
    EscapeWait escapeWait_ = EscapeWait::None;
};

// Draws a grid cell as the grid windows want it: its text vertically
// centred, aligned as the model says, 2 pixels in from the edges, never
// elided; edits start from the cell's text.
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
};
