// The editor table, edd, Edit Master File, the file history's home and the
// Window menu.
#include "shell/editors.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>

#include <cstring>
#include <sys/stat.h>

#include "lang/eddcmd.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "lang/savefiles.h"
#include "shell/dialogs.h"
#include "shell/editform.h"
#include "shell/filehistory.h"
#include "shell/mainwindow.h"
#include "shell/modelmenu.h"
#include "shell/placement.h"
#include "shell/runform.h"
#include "shell/runrevform.h"
#include "shell/tablesform.h"
#include "shell/fixtoolforms.h"
#include "shell/tmrunform.h"
#include "shell/vanteqform.h"

// The result is the key by which editors are told apart: it becomes the window title and findOpen
// compares it. An existing file gets its canonical path, so a symbolic link and its target give
// the same string.
QString editorFullPath(const QString& name) {
    QFileInfo fi(name);
    if (fi.exists()) return fi.canonicalFilePath();
    // A file not yet on disk has no canonical path, so its folder is resolved and the bare name
    // put back: "new.txt" typed in /tmp/a gives /tmp/a/new.txt, the same string as once the file
    // exists. When the folder is missing too, the path is only made absolute and tidied.
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (!dir.isEmpty()) return dir + QLatin1Char('/') + fi.fileName();
    return QDir::cleanPath(fi.absoluteFilePath());
}

// fullPath must already come from editorFullPath, since only savename is resolved here and the two
// are compared as plain strings.
bool heldBySave(const QString& fullPath) {
    return saveflag == 'y' && savefp && !savename.empty() &&
           editorFullPath(QString::fromStdString(savename)) == fullPath;
}

// Modification time in nanoseconds, so 1 s plus 500000000 ns gives 1500000000; -1 when stat fails,
// whatever the reason.
qint64 fileAge(const QString& path) {
    struct stat st{};
    if (::stat(path.toLocal8Bit().constData(), &st) != 0) return -1;
    const qint64 ns = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // 0 and -1 have meanings of their own.
    return ns > 0 ? ns : 1;
}

namespace {
// The seventeen tool items in menu order.
const char* const kToolItems[] = {"Show Form", "K Graph", "Graph 1", "Graph 2", "Run ", "Run Tylo",
                                  "K Graph Settings", "Bank Listing", "Graph Browser", "Graph Annotate", "Tables",
                                  "Regression Setting", "Vanteq", "Quorlixer", "Rostle", "Look", "GridTy"};

QWidget* shown(QWidget* w) { return w && w->isVisible() ? w : nullptr; }

// A window chosen from the Window menu comes back whole onto the screen it
// belongs to, wherever it was dragged or left by a screen that has gone; a
// window manager may add a frame, which must fit too.
void wholeOnItsScreen(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect a = s->availableGeometry();
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    // What the window manager adds around the window: a frame of 810 x 640 around an inner area of
    // 800 x 600 gives fw 10 and fh 40.
    const int fw = frame.width() - inner.width(), fh = frame.height() - inner.height();
    const Rect r = keepInside(Rect{frame.x(), frame.y(), frame.width(), frame.height()},
                               Rect{a.x(), a.y(), a.width(), a.height()});
    // resize sets the inner size while the rectangle is that of the frame, so the frame's share
    // comes off first: if the height is cut from 640 to 600, the inner height becomes 560. move
    // takes the frame's corner, so the position goes in as it is.
    if (r.width != frame.width() || r.height != frame.height()) w->resize(r.width - fw, r.height - fh);
    w->move(r.left, r.top);
}

// Restored, on the screen, in front and with the keyboard.
void bringBackFromMenu(QWidget* w) {
    // Restoring comes first, so that the geometry measured next is that of the normal window and
    // not of a minimized or maximized one.
    w->showNormal();
    wholeOnItsScreen(w);
    w->raise();
    w->activateWindow();
}
}  // namespace

EditorTable::EditorTable(TMain& main) : QObject(&main), main_(main) {
    // The hook is global and captures this, so the destructor has to clear it.
    eddhook = [this](CmdSource* src) { return eddcmd(src); };

    windowMenu_ = main.findChild<QMenu*>(QStringLiteral("MainWindow"));
    closeAllEditors_ = main.findChild<QAction*>(QStringLiteral("CloseAllEditors1"));
    closeAllOther_ = main.findChild<QAction*>(QStringLiteral("CloseAllOther1"));
    if (windowMenu_) {
        for (const char* c : kToolItems) {
            ToolItem t;
            t.caption = QString::fromLatin1(c);
            t.action = windowMenu_->addAction(t.caption);
            QAction* a = t.action;
            const QString caption = t.caption;
            // The click looks the item up again by caption: tools_ is still growing here, so a
            // reference to an element could go stale. The window is also asked for at the click,
            // because it may have been created or closed since the menu was built.
            connect(a, &QAction::triggered, this, [this, caption] {
                QWidget* w = nullptr;
                for (const ToolItem& it : tools_)
                    if (it.caption == caption && it.window) w = it.window();
                if (!w) return;
                bringBackFromMenu(w);
            });
            // Items start hidden and disabled; MainWindowClick turns one on when its registered
            // function yields a visible window. An item with no registered function therefore
            // stays hidden.
            a->setVisible(false);
            a->setEnabled(false);
            tools_.push_back(std::move(t));
        }
        connect(windowMenu_, &QMenu::aboutToShow, this, [this] { MainWindowClick(); });
    }
    if (closeAllEditors_) connect(closeAllEditors_, &QAction::triggered, this, [this] { CloseAllEditors1Click(); });
    if (closeAllOther_) connect(closeAllOther_, &QAction::triggered, this, [this] { CloseAllOther1Click(); });
    if (QAction* m = main.findChild<QAction*>(QStringLiteral("EditMaster1"))) {
        m->setEnabled(true);
        connect(m, &QAction::triggered, this, [this] { modelMasterClick(); });
    }
    if (ModelMenu* mm = main.modelMenu()) {
        // Captions are matched exactly, so the blank at the end of "Run " must be kept here and in
        // kToolItems.
        registerToolWindow(QStringLiteral("Run "), [mm] { return static_cast<QWidget*>(mm->runForm()); });
        // Two forms share this item. The first one wins while it is visible, otherwise the second
        // is offered.
        registerToolWindow(QStringLiteral("Run Tylo"), [mm]() -> QWidget* {
            if (QWidget* w = shown(mm->tmRunFm())) return w;
            return shown(mm->tmRunRevForm());
        });
        registerToolWindow(QStringLiteral("Tables"), [mm] { return static_cast<QWidget*>(mm->tablesFm()); });
        registerToolWindow(QStringLiteral("Vanteq"), [mm] { return static_cast<QWidget*>(mm->vantqForm()); });
        registerToolWindow(QStringLiteral("Quorlixer"), [mm] { return static_cast<QWidget*>(mm->quorlixFm()); });
        registerToolWindow(QStringLiteral("Rostle"), [mm] { return static_cast<QWidget*>(mm->brannixFm()); });
    }
    main.shutdown().addRefusal([this] { return closeAllForShutdown(); });
    main.shutdown().addRelease([this] {
        if (!history_ || historySaved_) return;
        // Set before the attempt, so a save that fails is reported once and not tried again if the
        // release runs a second time. history_ is null when start was never called.
        historySaved_ = true;
        const std::string dir = main_.userDir.empty() ? configDir() : main_.userDir;
        if (!makeConfigDir(dir) || !history_->save())
            dialogs().okCancel(&main_, QStringLiteral("Could not save history file"), QStringLiteral("Error"));
    });
}

EditorTable::~EditorTable() {
    // The hook goes first, so that no command can reach the table while its editors are being
    // deleted.
    eddhook = nullptr;
    for (auto& e : editors_) delete e.data();
}

// Calling this again does nothing. Until it has run, history_ is null, which is why eddcmd tests
// it before adding a file.
void EditorTable::start() {
    if (history_) return;
    const std::string dir = main_.userDir.empty() ? configDir() : main_.userDir;
    QMenu* file = main_.findChild<QMenu*>(QStringLiteral("MainFile"));
    QAction* n4 = main_.findChild<QAction*>(QStringLiteral("N4"));
    history_ = std::make_unique<TFileHistory>(9, QString::fromStdString(dir + "/file_history.dat"), file, n4);
    history_->open = [this](const QString& p) { OpenFileInEditor(p); };
}

// The new window holds no slot yet: the caller must get it one or discard it. A stored place
// without a positive width and height is ignored and the window keeps its default geometry.
TEditForm* EditorTable::create() {
    auto* ed = new TEditForm(*this);
    const EditorPlace& p = main_.settings().editor;
    if (p.width > 0 && p.height > 0)
        ed->setGeometry(static_cast<int>(p.left), static_cast<int>(p.top), static_cast<int>(p.width),
                        static_cast<int>(p.height));
    ed->applyFontAndColor();
    ed->show();
    return ed;
}

// Takes the first empty slot, so an editor opened late can stand before older ones in the Window
// menu. editorCount_ changes only together with a slot, here and in freeSlot.
bool EditorTable::takeSlot(TEditForm* ed) {
    for (auto& e : editors_) {
        if (!e) {
            e = ed;
            ++editorCount_;
            return true;
        }
    }
    return false;
}

// The slot is emptied in place and the others do not move, so loops over editors_ can go on while
// windows close. ed must not be null, because an empty slot would match it and the count would
// drop.
bool EditorTable::freeSlot(TEditForm* ed) {
    for (auto& e : editors_) {
        if (e == ed) {
            e = nullptr;
            --editorCount_;
            return true;
        }
    }
    return false;
}

bool EditorTable::inTable(const TEditForm* ed) const {
    for (const auto& e : editors_)
        if (e == ed) return true;
    return false;
}

void EditorTable::applyFontAndColor() {
    for (const auto& e : editors_)
        if (e) e->applyFontAndColor();
}

// Relies on the title being exactly the full path, so a title with any mark added would no longer
// be found. The master window is not in the table and is never returned.
TEditForm* EditorTable::findOpen(const QString& fullPath) const {
    for (const auto& e : editors_)
        if (e && e->windowTitle() == fullPath) return e;
    return nullptr;
}

void EditorTable::bringBack(TEditForm* ed) {
    ed->activateWindow();
    ed->FormActivate();
    ed->showNormal();
    ed->raise();
}

CmdStatus EditorTable::eddcmd(CmdSource* src) {
    FILE* in = src ? src->fp : nullptr;
    char buf[260];
    // A Linux path holds '/', where a word ends: the name runs on to the
    // next blank; a quoted name may hold blanks.
    const int kind = getpathtoken(buf, in, 259);
    // Without a name each call opens another untitled window; findOpen is not asked, so several
    // can share that title.
    if (kind != TK_WORD && kind != TK_STRING) {
        TEditForm* ed = create();
        ed->Editor->clear();
        ed->setWindowTitle(editorFullPath(QStringLiteral("Untitled")));
        ed->setModified(false);
        if (!takeSlot(ed)) {
            ed->discard();
            rprintf("\nError:  cannot have more than %d editors open.\n", editorCapacity);
            return CMD_ERR;
        }
        return CMD_OK;
    }
    const QString name = QString::fromLocal8Bit(buf);
    // A folder would open as an empty text that cannot be saved back.
    if (QFileInfo(name).isDir()) {
        rprintf("\nError:  %s is a folder, not a file.\n", buf);
        return CMD_ERR;
    }
    // A device or a pipe has no end to read to (/dev/zero would fill the
    // memory), and the text could not be saved back over it.
    if (QFileInfo::exists(name) && !QFileInfo(name).isFile()) {
        rprintf("\nError:  %s is not a regular file.\n", buf);
        return CMD_ERR;
    }
    const bool exists = QFileInfo::exists(name);
    const QString full = editorFullPath(name);
    // Looked up before a window is created, so opening a file twice costs no slot and counts as
    // success.
    if (TEditForm* other = findOpen(full)) {
        bringBack(other);
        rprintf("File %s already open.\n", full.toLocal8Bit().constData());
        return CMD_OK;
    }
    TEditForm* ed = create();
    CmdStatus result = CMD_OK;
    // The save command writes beside its file and puts it in place at
    // "save off", so its file may not exist yet; an editor's text saved there
    // meanwhile would be replaced without a word.
    if (heldBySave(full)) {
        rprintf("\nWarning:  File \"%s\" is open with the save command.  \nPlease close with \"save off\" before "
                "opening in the editor.\n",
                buf);
        // The user still gets an empty untitled window, which takes a slot like any other, while
        // the command reports an error.
        ed->setWindowTitle(editorFullPath(QStringLiteral("Untitled")));
        ed->setModified(false);
        result = CMD_ERR;
    } else {
        if (exists) ed->loadFile(name);
        ed->applyFontAndColor();
        ed->setWindowTitle(full);
        ed->SetPathName(name);
        ed->Editor->moveCursor(QTextCursor::Start);
        ed->setModified(false);
        if (history_) history_->Add(full);
    }
    if (!takeSlot(ed)) {
        ed->discard();
        rprintf("\nError:  cannot have more than %d editors open.\n", editorCapacity);
        return CMD_ERR;
    }
    // Set only for a window that stands for the named file. After the save warning fileTime keeps
    // its 0, which leaves the outside-change check off.
    if (result == CMD_OK) ed->fileTime = exists ? fileAge(name) : -1;
    return result;
}

void EditorTable::OpenFileInEditor(const QString& name) {
    const QString full = editorFullPath(name);
    if (TEditForm* other = findOpen(full)) {
        bringBack(other);
        rprintf("File %s already open.\n", name.toLocal8Bit().constData());
        return;
    }
    TEditForm* ed = create();
    ed->setModified(false);
    ed->OpenNamedFile(name);
}

TEditForm* EditorTable::modelMasterClick() {
    // Built without create and never given a slot, so loops over editors_, such as the font
    // change, the Window menu and the close-all commands, pass this window by.
    auto* ed = new TEditForm(*this);
    ed->master = true;
    const EditorPlace& p = main_.settings().editor;
    if (p.width > 0 && p.height > 0)
        ed->setGeometry(static_cast<int>(p.left), static_cast<int>(p.top), static_cast<int>(p.width),
                        static_cast<int>(p.height));
    ed->show();
    ed->setModified(false);
    // A relative name, so the file is looked for in the current working directory.
    const QString full = editorFullPath(QStringLiteral("master"));
    if (ed->loadFile(full)) {
        ed->pathName = full;
        ed->setWindowTitle(full);
        ed->setModified(false);
        ed->fileTime = fileAge(full);
    } else {
        // The window stays open and empty, with the default pathName and a fileTime of 0.
        rprintf("\nWarning:  File \"%s\" not found.\n", "master");
    }
    return ed;
}

bool EditorTable::closeAllForShutdown() {
    for (auto& e : editors_) {
        if (!e) continue;
        // The pointer is copied because closing can empty the slot behind e. A slot that still
        // holds the same editor afterwards means the close was refused; true then stops the
        // shutdown at once, with earlier editors already closed and later ones untouched.
        TEditForm* ed = e;
        ed->close();
        if (e == ed) return true;
    }
    return false;
}

// ---- the Window menu

void EditorTable::registerToolWindow(const QString& caption, std::function<QWidget*()> window) {
    for (ToolItem& t : tools_)
        if (t.caption == caption) t.window = std::move(window);
}

QAction* EditorTable::toolItem(const QString& caption) const {
    for (const ToolItem& t : tools_)
        if (t.caption == caption) return t.action;
    return nullptr;
}

// Runs each time the menu is about to open: the editor items are thrown away and made anew from
// the slots, so titles and visibility are current as of that moment.
void EditorTable::MainWindowClick() {
    for (QAction* a : editorItems_) {
        windowMenu_->removeAction(a);
        // Deleted later, not at once, so an action whose signal is still being handled stays valid
        // until control is back in the event loop.
        a->deleteLater();
    }
    editorItems_.clear();
    closeAllEditors_->setEnabled(editorCount_ != 0);
    // Editor items go in front of the first tool item, in slot order; EditorItemClick depends on
    // both.
    QAction* before = tools_.empty() ? nullptr : tools_.front().action;
    for (const auto& e : editors_) {
        if (!e) continue;
        auto* a = new QAction(e->windowTitle(), windowMenu_);
        connect(a, &QAction::triggered, this, [this, a] { EditorItemClick(a); });
        windowMenu_->insertAction(before, a);
        editorItems_ << a;
    }
    bool any = false;
    for (ToolItem& t : tools_) {
        QWidget* w = t.window ? t.window() : nullptr;
        const bool show = w && w->isVisible();
        t.action->setVisible(show);
        t.action->setEnabled(show);
        any = any || show;
    }
    closeAllOther_->setEnabled(any);
}

void EditorTable::EditorItemClick(QAction* item) {
    const int i = static_cast<int>(windowMenu_->actions().indexOf(item));
    // The editor is found by position, not by title. Counting from 2 makes the first filled slot
    // number 3, so exactly three actions must stand before the editor items, separators included.
    // With slots 1 and 4 filled, the items have indexes 3 and 4, and a click on index 4 passes
    // slot 1 and stops at slot 4.
    int count = 2;
    for (const auto& e : editors_) {
        if (!e) continue;
        if (++count == i) {
            bringBackFromMenu(e);
            e->Editor->setFocus();
            return;
        }
    }
    rprintf("\nError:  in \"Window\" menu.\n");
}

// Unlike closeAllForShutdown, this goes on to the next editor when one refuses to close.
void EditorTable::CloseAllEditors1Click() {
    for (auto& e : editors_)
        if (e) e->close();
    main_.cmdBox()->setFocus();
}

void EditorTable::CloseAllOther1Click() {
    for (ToolItem& t : tools_) {
        if (!t.window) continue;
        // The function registered for this caption returns only one of the two forms, so calling
        // it once would leave the other open.
        if (t.caption == QLatin1String("Run Tylo")) {
            // Both model-run forms, the full one first.
            if (ModelMenu* mm = main_.modelMenu()) {
                if (QWidget* w = shown(mm->tmRunFm())) w->close();
                if (QWidget* w = shown(mm->tmRunRevForm())) w->close();
            }
            continue;
        }
        if (QWidget* w = shown(t.window())) w->close();
    }
    main_.cmdBox()->setFocus();
}
