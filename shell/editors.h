// The main window's editor table (100 slots, holes kept), the edd command's
// window side, the file history's home and the Window menu, rebuilt each time
// it opens: the editors by caption, then the tool windows that exist and are
// visible. Tool windows of other parts register themselves by item caption.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "lang/cmdstatus.h"
#include "shell/editform.h"

class QAction;
class QMenu;
class QWidget;
class TFileHistory;
class TMain;

constexpr int editorCapacity = 100;

class EditorTable : public QObject {
public:
    explicit EditorTable(TMain& main);
    ~EditorTable() override;

    // Loads the file history (the per-user folder is known by then).
    void start();

    TMain& main() const { return main_; }
    TFileHistory* history() const { return history_.get(); }

    // A new window, placed from the editor placement, with the editor font
    // and colour, shown.
    TEditForm* create();
    // First free slot; false (and nothing taken) when all are in use.
    bool takeSlot(TEditForm* ed);
    // False when the window held no slot.
    bool freeSlot(TEditForm* ed);
    bool inTable(const TEditForm* ed) const;
    // Gives every editor of the table the editor font and colour.
    void applyFontAndColor();
    TEditForm* slot(int i) const { return editors_[static_cast<size_t>(i)]; }
    int editorCount() const { return editorCount_; }
    // The editor whose caption is this full path.
    TEditForm* findOpen(const QString& fullPath) const;
    // Focus, outside-change check and restore of an editor already open.
    static void bringBack(TEditForm* ed);

    CmdStatus eddcmd(CmdSource* src);
    void OpenFileInEditor(const QString& name);
    // Edit Master File: "master" of the current folder, outside the table.
    TEditForm* modelMasterClick();
    // The refusal phase of the shutdown: true when an editor stayed open.
    bool closeAllForShutdown();

    // The Window menu.
    void MainWindowClick();
    void EditorItemClick(QAction* item);
    void CloseAllEditors1Click();
    void CloseAllOther1Click();
    // The window behind a tool item ("Show Form", "K Graph", ...); items
    // whose window returns null or is hidden are not shown.
    void registerToolWindow(const QString& caption, std::function<QWidget*()> window);
    QMenu* windowMenu() const { return windowMenu_; }
    QAction* toolItem(const QString& caption) const;

private:
    struct ToolItem {
        QString caption;
        QAction* action = nullptr;
        std::function<QWidget*()> window;
    };

    TMain& main_;
    std::array<QPointer<TEditForm>, editorCapacity> editors_{};
    int editorCount_ = 0;
    std::unique_ptr<TFileHistory> history_;
    QMenu* windowMenu_ = nullptr;
    QAction* closeAllEditors_ = nullptr;
    QAction* closeAllOther_ = nullptr;
    QList<QAction*> editorItems_;
    std::vector<ToolItem> tools_;
    bool historySaved_ = false;
};

// The full path by which editors know a file: canonical when the file or
// its folder exists, absolute and clean otherwise.
QString editorFullPath(const QString& name);
// The save command holds this file open.
bool heldBySave(const QString& fullPath);
// Last-modified time in nanoseconds; -1 when the file does not exist.
qint64 fileAge(const QString& path);
