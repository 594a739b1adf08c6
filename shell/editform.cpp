// The editor window: file handling, search, case change, insertion, printing
// and the runs of its text.
#include "shell/editform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "lang/addfile.h"
#include "lang/cmdloop.h"
#include "lang/dircmd.h"
#include "lang/output.h"
#include "lang/session.h"
#include "lang/tokens.h"
#include "platform/atomicfile.h"
#include "regression/regress.h"
#include "shell/dialogs.h"
#include "shell/editdialogs.h"
#include "shell/editors.h"
#include "shell/edittext.h"
#include "shell/filehistory.h"
#include "shell/maintools.h"
#include "shell/mainwindow.h"
#include "shell/qthost.h"

namespace {
// Runs an editor window over one text file and can pass its text to the command language. Menu
// actions and the buttons of the search dialogs lead to the methods here, which work on the text
// cursor of Editor. pathName, crlf and fileTime describe the file behind the text and have to
// change together with it, while the document's modified flag decides whether a save is offered.
// The table finds a file that is already open and gives out the limited slots. Run goes through
// the saved file and the command box; the other runs feed lines from memory between beginCommand
// and endCommand, with the global reading state put back afterwards.
const char* kFilter =
    "Regression and Add files (*.reg *.add);;Regression files (*.reg);;Add files (*.add);;Fadd files (*.fad);;"
    "Input files (*.fin);;Title files (*.ttl);;Save files (*.sav);;Tables (*.out);;Error files (*.err);;"
    "All files (*)";

// Called after each file dialog and each successful load or save, so that relative names go on
// being resolved against workdir whatever the dialog did to the current folder. An empty workdir
// leaves the folder alone.
void backToWorkdir() {
    if (!workdir.empty()) QDir::setCurrent(QString::fromStdString(workdir));
}

void saveWarning(const QString& name) {
    rprintf("\nWarning:  File \"%s\" is open with the save command.  \nPlease close with \"save off\" before opening "
            "in the editor.\n",
            name.toLocal8Bit().constData());
}

void notFound(const QString& name) {
    rprintf("\nWarning:  File \"%s\" not found.\n", name.toLocal8Bit().constData());
}

// Makes an action that can be found later by its object name. Without a menu it is added to the
// window itself, because a shortcut works only for an action that belongs to some widget; that is
// how Find Again has a key and no menu item.
QAction* addItem(QWidget* owner, QMenu* m, const char* name, const QString& text, const QKeySequence& key = {}) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (m) m->addAction(a);
    else owner->addAction(a);
    return a;
}
}  // namespace

TEditForm::TEditForm(EditorTable& table) : table_(table) {
    setObjectName(QStringLiteral("EditForm"));
    setWindowTitle(QStringLiteral("K Editor"));
    // An accepted close also deletes the form, so no pointer to it may be kept past that; the
    // table's slot is freed in closeEvent or discard for this reason.
    setAttribute(Qt::WA_DeleteOnClose);
    Editor = new QPlainTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    Editor->setTabChangesFocus(false);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The selection stays visible when the focus is in a dialog.
    QPalette p = Editor->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    Editor->setPalette(p);
    setCentralWidget(Editor);
    // The first place, from the screen width, before the opener places it.
    const int sw = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() : 1024;
    // The numbers are for a screen 800 wide and are scaled from there. At 1600 the factor is 2,
    // which gives a left edge of 910, a width of 684 and a height of 576, so the right edge at
    // 1594 is still on the screen.
    const float f = static_cast<float>(sw) * 0.00125f;
    setGeometry(static_cast<int>(f * 455), 0, static_cast<int>(f * 342), static_cast<int>(f * 288));
    // The menus come before the connections below, whose handlers use run_ and popup_, both made
    // there.
    buildMenus();
    find_ = new FindDialog(this);
    // Every hiding of the dialog clears the mark, also the short one when a search fails;
    // Find1Click sets it again when it shows the dialog.
    find_->closed = [this] { findDialogShowing = false; };
    connect(find_->findNext, &QPushButton::clicked, this, [this] { FindNext(); });
    replace_ = new ReplaceDialog(this);
    connect(replace_->findNext, &QPushButton::clicked, this, [this] { ReplaceFindNext(false); });
    connect(replace_->replace, &QPushButton::clicked, this, [this] { ReplaceOne(); });
    connect(replace_->replaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    // Run starts disabled, and the first change of the text enables it. Loading a file is such a
    // change too, so a file just opened can be run without an edit.
    connect(Editor, &QPlainTextEdit::textChanged, this, [this] { run_->setEnabled(true); });
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(Editor->mapToGlobal(at)); });
}

TEditForm::~TEditForm() = default;

void TEditForm::buildMenus() {
    QMenuBar* mb = menuBar();
    QMenu* file = mb->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    connect(addItem(this, file, "New1", QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N"))),
            &QAction::triggered, this, [this] { New(); });
    connect(addItem(this, file, "Open1", QStringLiteral("&Open...")), &QAction::triggered, this, [this] { Open(); });
    connect(addItem(this, file, "Save1", QStringLiteral("&Save")), &QAction::triggered, this, [this] { Save(); });
    connect(addItem(this, file, "SaveAs1", QStringLiteral("Save &As...")), &QAction::triggered, this,
            [this] { SaveAs(); });
    connect(addItem(this, file, "SaveandClose1", QStringLiteral("Save a&nd Close")), &QAction::triggered, this,
            [this] { SaveAndClose(); });
    connect(addItem(this, file, "Close1", QStringLiteral("&Close"), QKeySequence(QStringLiteral("Ctrl+W"))),
            &QAction::triggered, this, [this] {
                if (table_.history()) table_.history()->Add(editorFullPath(pathName));
                // Zero turns off the check in FormActivate. Otherwise the window, active again
                // after the save question, could ask about a newer file while it is being closed.
                fileTime = 0;
                close();
            });
    connect(addItem(this, file, "Font1", QStringLiteral("&Font")), &QAction::triggered, this, [this] {
        QFont f = Editor->font();
        if (!dialogs().chooseFont(this, f)) return;
        // A change of look is not an edit, so the modified flag is read before the font is set and
        // put back at the end. The settings are written only after a font was chosen.
        const bool m = modified();
        Editor->setFont(f);
        FontSetting& s = table_.main().settings().editorFont;
        s.name = f.family().toStdString();
        s.size = f.pointSize();
        s.bold = f.bold();
        s.italic = f.italic();
        setModified(m);
    });
    connect(addItem(this, file, "Background1", QStringLiteral("&Background")), &QAction::triggered, this, [this] {
        QColor c = Qt::black;
        dialogs().chooseColor(this, c);
        table_.main().settings().editorColor = toWinColor(c);
        applyFontAndColor();
    });
    connect(addItem(this, file, "SaveWindowPosition1", QStringLiteral("Save Window Position")), &QAction::triggered,
            this, [this] { saveWindowPosition(); });
    connect(addItem(this, file, "SelectPrinter1", QStringLiteral("Select Printer")), &QAction::triggered, this,
            [this] { selectPrinter(); });
    connect(addItem(this, file, "Print1", QStringLiteral("&Print"), QKeySequence(QStringLiteral("Ctrl+P"))),
            &QAction::triggered, this, [this] { print(); });
    // The key sits on this menu bar action and not on the Open item of the File menu. Qt triggers
    // neither of two enabled actions that share a key in one window, so only one may carry it;
    // Save is split in the same way.
    connect(addItem(this, nullptr, "Open2", QStringLiteral("&Open"), QKeySequence(QStringLiteral("Ctrl+O"))),
            &QAction::triggered, this, [this] { Open(); });
    mb->addAction(findChild<QAction*>(QStringLiteral("Open2")));
    QAction* save2 = addItem(this, nullptr, "Save2", QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S")));
    connect(save2, &QAction::triggered, this, [this] { Save(); });
    mb->addAction(save2);

    QMenu* edit = mb->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    undo_ = addItem(this, edit, "Undo1", QStringLiteral("&Undo"), QKeySequence(QStringLiteral("Ctrl+Z")));
    undo_->setEnabled(false);
    connect(undo_, &QAction::triggered, Editor, &QPlainTextEdit::undo);
    connect(addItem(this, edit, "Redo1", QStringLiteral("&Redo"), QKeySequence(QStringLiteral("Ctrl+Y"))),
            &QAction::triggered, Editor, &QPlainTextEdit::redo);
    QAction* cut = addItem(this, edit, "Cut1", QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")));
    QAction* copy = addItem(this, edit, "Copy1", QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    QAction* paste = addItem(this, edit, "Paste1", QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
    connect(cut, &QAction::triggered, Editor, &QPlainTextEdit::cut);
    connect(copy, &QAction::triggered, Editor, &QPlainTextEdit::copy);
    connect(paste, &QAction::triggered, Editor, &QPlainTextEdit::paste);
    // textCursor() returns a copy, but an edit through the copy changes the document itself.
    // Without a selection nothing is removed.
    connect(addItem(this, edit, "Delete1", QStringLiteral("&Delete"), QKeySequence(QStringLiteral("Ctrl+D"))),
            &QAction::triggered, this, [this] { Editor->textCursor().removeSelectedText(); });
    QMenu* text = edit->addMenu(QStringLiteral("Text"));
    text->setObjectName(QStringLiteral("Text1"));
    // The order in the list counts: the connections below pick lower, upper and title case by the
    // indexes 0, 1 and 2.
    caseItems_ << addItem(this, text, "Lowercase1", QStringLiteral("&Lower case"))
               << addItem(this, text, "Uppercase1", QStringLiteral("&Upper case"))
               << addItem(this, text, "TitleCase1", QStringLiteral("&Title Case"));
    connect(caseItems_[0], &QAction::triggered, this, [this] { lowerCase(); });
    connect(caseItems_[1], &QAction::triggered, this, [this] { upperCase(); });
    connect(caseItems_[2], &QAction::triggered, this, [this] { titleCase(); });
    for (QAction* a : caseItems_) a->setEnabled(false);
    connect(addItem(this, edit, "Inserttextfromfile1", QStringLiteral("&Insert text from file")),
            &QAction::triggered, this, [this] { insertTextFromFile(); });
    QMenu* fileSub = edit->addMenu(QStringLiteral("File"));
    QAction* insName = addItem(this, fileSub, "InsertFileName1", QStringLiteral("Insert File Name"));
    QAction* openSel = addItem(this, fileSub, "OpenSelectedFile1", QStringLiteral("Open Selected File"));
    connect(insName, &QAction::triggered, this, [this] { insertFileName(); });
    connect(openSel, &QAction::triggered, this, [this] { openSelectedFile(); });
    // Find Again is no menu item but its key works: a hidden action is a
    // disabled one, so it is kept out of the menu rather than hidden.
    QAction* again = addItem(this, nullptr, "FindAgain1", QStringLiteral("Find Again"), QKeySequence(Qt::Key_F3));
    connect(again, &QAction::triggered, this, [this] { FindAgain(); });
    connect(addItem(this, edit, "ExecuteSelection1", QStringLiteral("&Execute Selection"), QKeySequence(Qt::Key_F10)),
            &QAction::triggered, this, [this] { ExecuteSelection(); });
    connect(addItem(this, edit, "RuntoCursor1", QStringLiteral("&Run to Cursor"), QKeySequence(Qt::Key_F11)),
            &QAction::triggered, this, [this] { RunToCursor(); });
    // Undo and the case items get their state only when the menu is about to open, not on each
    // edit or caret move. The case methods therefore test for a selection themselves.
    connect(edit, &QMenu::aboutToShow, this, [this] {
        undo_->setEnabled(Editor->document()->isUndoAvailable());
        for (QAction* a : caseItems_) a->setEnabled(Editor->textCursor().hasSelection());
    });

    QAction* find = addItem(this, nullptr, "Find1", QStringLiteral("Fi&nd"), QKeySequence(QStringLiteral("Ctrl+F")));
    connect(find, &QAction::triggered, this, [this] { Find1Click(); });
    mb->addAction(find);
    QAction* repl = addItem(this, nullptr, "Replace1", QStringLiteral("Re&place"), QKeySequence(QStringLiteral("Ctrl+R")));
    connect(repl, &QAction::triggered, this, [this] { Replace1Click(); });
    mb->addAction(repl);
    run_ = addItem(this, nullptr, "Run1", QStringLiteral("&Run"), QKeySequence(Qt::Key_F9));
    run_->setEnabled(false);
    connect(run_, &QAction::triggered, this, [this] { Run(); });
    mb->addAction(run_);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    // The popup entries trigger the actions of the Edit menu instead of calling the editor, so
    // both ways run the same handler and a change to that handler reaches both.
    popup_->addAction(QStringLiteral("Cut"), cut, &QAction::trigger);
    popup_->addAction(QStringLiteral("Copy"), copy, &QAction::trigger);
    popup_->addAction(QStringLiteral("Paste"), paste, &QAction::trigger);
    QMenu* pf = popup_->addMenu(QStringLiteral("File"));
    pf->addAction(QStringLiteral("Insert File Name"), insName, &QAction::trigger);
    pf->addAction(QStringLiteral("Open Selected File"), openSel, &QAction::trigger);
    QAction* ty = popup_->addAction(QStringLiteral("Type Series"), this, [this] { TypeSeries(); });
    ty->setObjectName(QStringLiteral("TypeSeries1"));
    QAction* gr = popup_->addAction(QStringLiteral("Graph Series"), this, [this] { GraphSeries(); });
    gr->setObjectName(QStringLiteral("GraphSeries1"));
}

// The document's own flag is the only record of unsaved text. Undoing back to the last saved state
// clears it again without any code here.
bool TEditForm::modified() const { return Editor->document()->isModified(); }
void TEditForm::setModified(bool m) { Editor->document()->setModified(m); }

void TEditForm::applyFontAndColor() {
    const bool m = modified();
    const Settings& s = table_.main().settings();
    applyTextLook(Editor, s.editorFont, s.editorFont.size, s.editorColor);
    setModified(m);
}

// Replaces the text only when the file could be opened; on false the old text and crlf stand. It
// leaves pathName, the title, fileTime and the modified flag to the callers, which set them around
// the call.
bool TEditForm::loadFile(const QString& path) {
    // Only a regular file has an end to read to.
    if (!QFileInfo(path).isFile()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    LoadedText t = fromFileBytes(f.readAll());
    // Remembered because the text in the editor has no trace of the file's line ends; Save hands
    // it to toFileBytes to write them.
    crlf = t.crlf;
    Editor->setPlainText(t.text);
    backToWorkdir();
    return true;
}

// Stands before every step that drops the current text. An unmodified text passes without a
// question, and No gives the text up. Cancel and a refused write return false, upon which New,
// Open, OpenNamedFile and closeEvent stop and leave the text as it is.
bool TEditForm::saveQueryGoesOn() {
    if (!modified()) return true;
    const int r = TSaveQuFm::ask(this);
    if (r == TSaveQuFm::Cancel) return false;
    if (r == TSaveQuFm::Yes) return Save() != SaveResult::Refused;
    return true;
}

TEditForm::SaveResult TEditForm::Save() {
    // "Untitled" is the mark of a text with no file yet. SaveAs asks for a name, stores it in
    // pathName and calls Save again, which then writes.
    if (pathName == QLatin1String("Untitled")) return SaveAs();
    // The write and the close are both checked: a folder that refuses the
    // new file or a disk that fills up must not pass for a saved text.
    // The text goes beside the old file and replaces it only when whole; a
    // file that may not be written stays refused as before.
    const QByteArray bytes = toFileBytes(Editor->toPlainText(), crlf);
    const std::string path = pathName.toLocal8Bit().toStdString();
    // A file that does not exist may be created, but one that exists must be writable. The test is
    // needed because replacing a file asks for rights on its folder only, so a read-only file
    // would otherwise be overwritten.
    const bool ok = (::access(path.c_str(), F_OK) != 0 || ::access(path.c_str(), W_OK) == 0) &&
                    writefileatomic(path, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!ok) {
        rprintf("Errror:  access denied.  Cannot save file.\n");
        return SaveResult::Refused;
    }
    // Only now, after a whole write, does the text count as saved; an earlier return leaves the
    // flag set, and SaveAndClose relies on that.
    setModified(false);
    const QString full = editorFullPath(pathName);
    if (table_.history()) table_.history()->Add(full);
    // The time is taken after the write, so that FormActivate does not take the editor's own save
    // for a change by another application.
    fileTime = fileAge(pathName);
    setWindowTitle(full);
    backToWorkdir();
    return SaveResult::Saved;
}

TEditForm::SaveResult TEditForm::SaveAs() {
    const QString chosen = dialogs().saveFile(this, QStringLiteral("Save As"), QString(), pathName);
    backToWorkdir();
    // A cancelled dialog leaves pathName as it was and has its own result, so that callers can
    // tell it from a write that failed.
    if (chosen.isEmpty()) return SaveResult::Cancelled;
    pathName = chosen;
    return Save();
}

void TEditForm::SaveAndClose() {
    Save();
    // The flag tells the outcome: a changed text whose save was refused or cancelled is still
    // modified, and the window stays open with it.
    if (!modified()) close();
}

void TEditForm::New() {
    if (!saveQueryGoesOn()) return;
    Editor->clear();
    pathName = QStringLiteral("Untitled");
    setWindowTitle(pathName);
    // Clearing the text may itself count as a change, so the flag is reset after it. With fileTime
    // at 0 FormActivate has no file to compare with.
    setModified(false);
    crlf = false;
    fileTime = 0;
    if (table_.history()) table_.history()->Add(QString());
    applyFontAndColor();
}

// Works in two ways. Selected text is taken as a file name and opened in another window, so this
// text is left alone and no save is asked. Without a selection a dialog chooses a file that
// replaces the text here, which is why the save question comes first.
void TEditForm::Open() {
    const QString sel = Editor->textCursor().selectedText().trimmed();
    if (!sel.isEmpty()) {
        QString name = sel;
        // A name in quotation marks loses them: "my file.reg" is opened as my file.reg. The size
        // test keeps a lone quotation mark from counting as both ends.
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        if (TEditForm* other = table_.findOpen(editorFullPath(name))) {
            EditorTable::bringBack(other);
            return;
        }
        TEditForm* ed = table_.create();
        ed->setModified(false);
        ed->OpenNamedFile(name);
        return;
    }
    if (!saveQueryGoesOn()) return;
    const QString chosen = dialogs().openFile(this, QStringLiteral("Open"), QString::fromLatin1(kFilter), QDir::currentPath());
    backToWorkdir();
    if (chosen.isEmpty()) {
        rprintf("That file does not exist.\n");
        return;
    }
    const QString full = editorFullPath(chosen);
    // This form is not excepted, as it is in OpenNamedFile: choosing a file that is already in the
    // table only brings its window forward and does not read it again.
    if (TEditForm* other = table_.findOpen(full)) {
        EditorTable::bringBack(other);
        rprintf("File %s already open.\n", chosen.toLocal8Bit().constData());
        return;
    }
    // A file that the save command is still writing is refused, since its contents are not final.
    // Up to here nothing of this form has changed, so each return above leaves the old file in
    // place.
    if (heldBySave(full)) {
        saveWarning(chosen);
        return;
    }
    pathName = chosen;
    loadFile(chosen);
    Editor->moveCursor(QTextCursor::Start);
    setWindowTitle(full);
    // Has to follow the load, which puts new text into the editor; set earlier, the flag would not
    // be sure to describe the loaded text.
    setModified(false);
    applyFontAndColor();
    if (table_.history()) table_.history()->Add(full);
    fileTime = fileAge(chosen);
}

// Loads a named file into this form and sees that the form has a slot in the table. It serves
// forms just made as well as ones in use, so finding itself under that name is no obstacle. A file
// that is missing or held by save only gives a warning, and the form still goes on to ask for its
// slot.
void TEditForm::OpenNamedFile(const QString& name) {
    const QString full = editorFullPath(name);
    TEditForm* other = table_.findOpen(full);
    if (other && other != this) {
        EditorTable::bringBack(other);
        rprintf("File %s already open.\n", name.toLocal8Bit().constData());
        return;
    }
    if (!saveQueryGoesOn()) return;
    if (heldBySave(full)) {
        saveWarning(name);
    } else if (!QFileInfo::exists(name)) {
        notFound(name);
    } else {
        pathName = full;
        loadFile(full);
        setModified(false);
        Editor->moveCursor(QTextCursor::Start);
        setWindowTitle(full);
        if (table_.history()) table_.history()->Add(full);
        fileTime = fileAge(full);
    }
    // A form that is already in the table keeps its slot and does not take a second. When no slot
    // is free the form closes itself, so a caller must not count on the window being there
    // afterwards.
    if (!table_.inTable(this) && !table_.takeSlot(this)) {
        rprintf("\nError:  cannot have more than %d editors open.\n", editorCapacity);
        discard();
        return;
    }
    applyFontAndColor();
}

void TEditForm::FormActivate() {
    // No file stands behind the text, or the form is closing: there is nothing to compare.
    if (fileTime == 0) return;
    const qint64 now = fileAge(pathName);
    if (now <= fileTime) return;
    if (dialogs().okCancel(this,
                           QStringLiteral("Warning:  File was changed in another application.\nDiscard editor contents "
                                          "and load newer file?"),
                           QStringLiteral("Warning")) == 0) {
        const int caret = Editor->textCursor().position();
        Editor->clear();
        const QString full = editorFullPath(pathName);
        if (heldBySave(full)) {
            saveWarning(pathName);
            return;
        }
        if (!QFileInfo::exists(pathName)) {
            notFound(pathName);
            return;
        }
        loadFile(pathName);
        setModified(false);
        QTextCursor c = Editor->textCursor();
        // A document counts one more character than it has caret places before its end. If the
        // newer file has 10 characters, characterCount is 11 and an old caret at 25 is set to 10;
        // a position past the end would be rejected by Qt.
        c.setPosition(std::min(caret, static_cast<int>(Editor->document()->characterCount()) - 1));
        Editor->setTextCursor(c);
    }
    // Also reached when the newer file was turned down, so the same change is asked about once and
    // only a still later one asks again.
    fileTime = now;
}

void TEditForm::changeEvent(QEvent* ev) {
    QMainWindow::changeEvent(ev);
    // The event comes when the window gains and when it loses activation; only the gain may lead
    // to the check.
    if (ev->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// Closes a form that got no slot, without questions. The flag makes closeEvent accept at once, so
// whatever is needed from it, such as freeing the slot, has to be done here.
void TEditForm::discard() {
    discarding_ = true;
    table_.freeSlot(this);
    setModified(false);
    close();
}

void TEditForm::closeEvent(QCloseEvent* ev) {
    if (discarding_) {
        ev->accept();
        return;
    }
    if (table_.history()) table_.history()->Add(QString());
    // Refusing the event keeps the window, its slot and its text. Nothing that belongs to the form
    // may be given up before this answer.
    if (!saveQueryGoesOn()) {
        ev->ignore();
        return;
    }
    // Every form but a master one is expected to have a slot at this point, so a failure to free
    // it is reported only for the others.
    if (!table_.freeSlot(this) && !master) rprintf("\nError:  bug in Editors FormClose routine.  Please report it.\n");
    fileTime = 0;
    // The search dialogs are windows of their own and are closed with the editor; then the
    // keyboard goes back to the command box.
    find_->close();
    replace_->close();
    ev->accept();
    table_.main().cmdBox()->setFocus();
}

// ---- search

void TEditForm::Find1Click() {
    // A text left in pendingFindText goes before the selection and is used once. With neither, the
    // field keeps what was searched for last.
    if (!pendingFindText.isEmpty()) {
        find_->findEdit->setText(pendingFindText);
        pendingFindText.clear();
    } else if (Editor->textCursor().hasSelection()) {
        find_->findEdit->setText(Editor->textCursor().selectedText());
    }
    find_->move(100, 110);
    showForTyping(*find_, find_->findEdit);
    findDialogShowing = true;
}

// Searches from the selection in the direction chosen in the dialog and selects the hit. After a
// miss the dialog is closed, the notice shown and the dialog opened again, so that the notice does
// not compete with it and the user can correct the text.
void TEditForm::FindNext() {
    lastFindText = find_->findEdit->text();
    const QString text = Editor->toPlainText();
    const SearchOptions o{find_->matchCase->isChecked(), find_->wholeWord->isChecked()};
    const QTextCursor c = Editor->textCursor();
    int hit;
    if (find_->up->isChecked())
        hit = findUp(text, lastFindText, c.hasSelection(), c.selectionStart(), c.position(), o);
    else
        hit = findIn(text, lastFindText, c.selectionEnd(), static_cast<int>(text.size()), o);
    if (hit < 0) {
        find_->close();
        TSorryFm::notice(this);
        Find1Click();
        return;
    }
    QTextCursor s = Editor->textCursor();
    // The anchor goes to the end of the hit and the caret to its start. For a hit at 10 of length
    // 4 the caret is at 10 and the selection ends at 14, where the next search down begins, so the
    // same hit is not found twice.
    s.setPosition(hit + static_cast<int>(lastFindText.size()));
    s.setPosition(hit, QTextCursor::KeepAnchor);
    Editor->setTextCursor(s);
    if (reshow) Find1Click();
}

void TEditForm::FindAgain() {
    if (!lastFindText.isEmpty()) {
        // With reshow off a hit leaves the keyboard in the editor, so the key can be pressed again
        // and again. It is set back right after the call, for the searches started from the
        // dialog.
        reshow = false;
        FindNext();
        reshow = true;
        return;
    }
    find_->close();
    TSorryFm::notice(this);
    Find1Click();
}

void TEditForm::Replace1Click() {
    if (Editor->textCursor().hasSelection()) replace_->findEdit->setText(Editor->textCursor().selectedText());
    replace_->move(20, 110);
    showForTyping(*replace_, replace_->findEdit);
}

void TEditForm::ReplaceFindNext(bool afterReplace) {
    const QString what = replace_->findEdit->text();
    const QString text = Editor->toPlainText();
    const SearchOptions o{replace_->matchCase->isChecked(), replace_->wholeWord->isChecked()};
    const QTextCursor c = Editor->textCursor();
    // After a replacement the caret stands behind the new text with no selection, so the search
    // goes on after it. Otherwise it starts behind the selected hit and moves to the next.
    const int hit = findIn(text, what, afterReplace ? c.selectionStart() : c.selectionEnd(),
                           static_cast<int>(text.size()), o);
    if (hit < 0) {
        replace_->close();
        TSorryFm::notice(this);
        Replace1Click();
        return;
    }
    Editor->setFocus();
    QTextCursor s = Editor->textCursor();
    s.setPosition(hit);
    s.setPosition(hit + static_cast<int>(what.size()), QTextCursor::KeepAnchor);
    Editor->setTextCursor(s);
    // Brings the dialog back for the next answer. As the hit is now selected, its spelling goes
    // into the find field: a search for rate that met Rate, case ignored, continues with Rate.
    Replace1Click();
}

void TEditForm::ReplaceOne() {
    QTextCursor c = Editor->textCursor();
    if (c.hasSelection()) {
        c.insertText(replace_->replaceEdit->text());
        // The edit was made through a copy of the cursor; handing it back puts the visible caret
        // behind the inserted text, where the next search begins.
        Editor->setTextCursor(c);
    }
    ReplaceFindNext(true);
}

// Replaces from the caret, or the start of the selection, to the end of the text and does not wrap
// round. The text is fetched anew each time because every replacement may shift what follows.
void TEditForm::ReplaceAll() {
    const QString what = replace_->findEdit->text();
    const SearchOptions o{replace_->matchCase->isChecked(), replace_->wholeWord->isChecked()};
    if (what.isEmpty()) return;
    for (;;) {
        const QString text = Editor->toPlainText();
        // A selected hit counts from its start, so the hit that Find Next
        // selected is the first one replaced.
        const int hit = findIn(text, what, Editor->textCursor().selectionStart(), static_cast<int>(text.size()), o);
        if (hit < 0) break;
        QTextCursor s = Editor->textCursor();
        s.setPosition(hit);
        s.setPosition(hit + static_cast<int>(what.size()), QTextCursor::KeepAnchor);
        s.insertText(replace_->replaceEdit->text());
        // Moving the caret behind the replacement keeps the loop from searching it again. With a
        // replaced by aa in aXa, the hits are at 0 and then 3, giving aaXaa with the caret at 5,
        // and the search ends.
        Editor->setTextCursor(s);
    }
    Replace1Click();
}

// ---- case change

namespace {
void replaceSelection(QPlainTextEdit* e, const QString& by) {
    QTextCursor c = e->textCursor();
    if (!c.hasSelection()) return;
    const int start = c.selectionStart();
    c.insertText(by);
    c.setPosition(start);
    // The length is that of the new text, since a change of case can alter it: ß in upper case
    // becomes SS. The text stays selected, so another case item can be applied to it.
    c.setPosition(start + static_cast<int>(by.size()), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}

// The selection with its paragraph breaks as line feeds.
QString selectionText(QPlainTextEdit* e) {
    QString s = e->textCursor().selectedText();
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    return s;
}
}  // namespace

void TEditForm::lowerCase() { replaceSelection(Editor, selectionText(Editor).toLower()); }
void TEditForm::upperCase() { replaceSelection(Editor, selectionText(Editor).toUpper()); }
// The :: is needed to reach the free function; the bare name would mean this method, which takes
// no argument.
void TEditForm::titleCase() { replaceSelection(Editor, ::titleCase(selectionText(Editor))); }

// ---- insertion

void TEditForm::insertTextFromFile() {
    const QString chosen = dialogs().openFile(this, QStringLiteral("Insert text from file"), QString::fromLatin1(kFilter),
                                              QDir::currentPath());
    backToWorkdir();
    if (chosen.isEmpty()) return;
    // A folder or a pipe exists but is no regular file and gets its own message; a missing or
    // unreadable file is reported as not found further down.
    if (QFileInfo::exists(chosen) && !QFileInfo(chosen).isFile()) {
        rprintf("\nError:  %s is not a regular file.\n", chosen.toLocal8Bit().constData());
        return;
    }
    QFile f(chosen);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        notFound(chosen);
        return;
    }
    const QStringList pieces = insertPieces(f.readAll());
    const QStringList lines = Editor->toPlainText().split(QLatin1Char('\n'));
    const int line = caretLineForInsert(lines, Editor->textCursor().position());
    QTextCursor c(Editor->document());
    // A line number past the last block means that the pieces go after the text, each with its
    // line feed in front.
    if (line >= Editor->document()->blockCount()) {
        c.movePosition(QTextCursor::End);
        for (const QString& p : pieces) c.insertText(QLatin1Char('\n') + p);
    } else {
        c.setPosition(Editor->document()->findBlockByNumber(line).position());
        // Here each piece goes before the caret's line with its line feed behind. The cursor moves
        // along, so the order is kept: two pieces inserted at block 2 become blocks 2 and 3, and
        // the old one becomes block 4.
        for (const QString& p : pieces) c.insertText(p + QLatin1Char('\n'));
    }
}

void TEditForm::insertFileName() {
    const QString chosen = dialogs().openFile(this, QStringLiteral("Insert File Name"), QString::fromLatin1(kFilter),
                                              QDir::currentPath());
    backToWorkdir();
    if (chosen.isEmpty()) {
        rprintf("That file does not exist.\n");
        return;
    }
    // The full path is inserted, so the name holds from whatever folder it is used later. A
    // selection is replaced by it.
    Editor->textCursor().insertText(QFileInfo(chosen).absoluteFilePath());
}

void TEditForm::openSelectedFile() {
    QTextCursor c = Editor->textCursor();
    if (!c.hasSelection()) return;
    const QString name = firstLineTrimmed(c.selectedText());
    // The name has been read, so the selection is dropped and the caret left at its start, also
    // when the file turns out to be open already.
    c.setPosition(c.selectionStart());
    Editor->setTextCursor(c);
    if (TEditForm* other = table_.findOpen(editorFullPath(name))) {
        EditorTable::bringBack(other);
        rprintf("File %s already open.\n", name.toLocal8Bit().constData());
        return;
    }
    TEditForm* ed = table_.create();
    ed->setModified(false);
    ed->OpenNamedFile(name);
    // Deletion on close waits for the event loop, so ed can still be used here even if
    // OpenNamedFile found no free slot and closed the form.
    ed->activateWindow();
    ed->Editor->moveCursor(QTextCursor::Start);
}

// ---- printing and placement

void TEditForm::printTo(QPrinter& printer) {
    // The print job carries the window title, which for a saved text is the full path.
    printer.setDocName(windowTitle());
    Editor->document()->print(&printer);
}

void TEditForm::print() {
    QPrinter printer;
    if (!dialogs().choosePrinter(this, printer)) return;
    printTo(printer);
}

void TEditForm::selectPrinter() {
    QPrinter printer;
    QPageSetupDialog d(&printer, this);
    // Goes through execModal like the editor's other modal windows, so a test's hook can answer
    // it.
    execModal(d);
}

void TEditForm::saveWindowPosition() {
    EditorPlace& e = table_.main().settings().editor;
    const QRect g = geometry();
    // EditorPlace takes the width, the height, the top and then the left edge, so y comes before
    // x.
    e = EditorPlace{static_cast<unsigned>(g.width()), static_cast<unsigned>(g.height()), static_cast<unsigned>(g.y()),
                    static_cast<unsigned>(g.x())};
}

// ---- running

bool TEditForm::commandBusy() {
    // The reading state of the command language is global, so a second run must not start inside
    // one under way. The beep tells the user why nothing happened, and the caller returns without
    // touching that state.
    QtHost& h = table_.main().qtHost();
    if (!h.busy()) return false;
    h.beep();
    return true;
}

// Runs the whole file through an add command in the command box. The command reads the file from
// disk, so changed text is saved first, and a refused save stops the run rather than letting an
// old version run.
void TEditForm::Run() {
    if (modified() && Save() == SaveResult::Refused) return;
    // Also catches a Save As that was cancelled, which is not a refusal: the text still has no
    // file that add could read.
    if (pathName == QLatin1String("Untitled")) return;
    const int caret = Editor->textCursor().position();
    TMain& m = table_.main();
    m.cmdBox()->setEditText(QStringLiteral("add ") + pathName);
    m.cmdBoxEnter();
    QTextCursor c = Editor->textCursor();
    // The caret is limited to the present length of the text, since a reload while the command ran
    // can have made it shorter.
    c.setPosition(std::min(caret, static_cast<int>(Editor->document()->characterCount()) - 1));
    Editor->setTextCursor(c);
    Editor->setFocus();
}

// Runs lines held in memory as a script, with no file and no save. beginCommand and endCommand
// enclose it, and the inner block ends before endCommand so that the guard has put the reading
// state back by then.
void TEditForm::runList(const std::string& text) {
    if (commandBusy()) return;
    QtHost& h = table_.main().qtHost();
    h.beginCommand();
    startrun();
    {
        // Every piece of the reading state comes back as it was, whatever
        // way the script ends.
        InputStateGuard keep;
        // The reader starts from an empty line with no character or token pushed back, so nothing
        // left over from an earlier command runs into the first line of the script.
        linebuf[0] = '\n';
        linebuf[1] = 0;
        linep = linebuf;
        pushch = 0;
        tokenback = 0;
        lastch = ' ';
        boxinput = 'n';
        LineList list;
        for (std::string& l : runLines(text)) list.push_back(std::move(l));
        // linelist points to a local variable, so list must live until runadd has returned; the
        // guard then takes the pointer away again.
        linelist = &list;
        linepos = 0;
        CmdSource src;
        runadd(nullptr, &src, 1);
    }
    // Output still pending is ended with a line feed here, before the command is declared
    // finished.
    if (!pendingoutput().empty()) rprintf("\n");
    h.endCommand();
}

void TEditForm::ExecuteSelection() {
    QTextCursor c = Editor->textCursor();
    if (!c.hasSelection()) return;
    const int start = c.selectionStart();
    runList(selectionText(Editor).toLocal8Bit().toStdString());
    QTextCursor back = Editor->textCursor();
    // Leaves the caret at the start of what was run, without a selection.
    back.setPosition(std::min(start, static_cast<int>(Editor->document()->characterCount()) - 1));
    Editor->setTextCursor(back);
    Editor->setFocus();
}

// Runs everything from the start of the text to the caret. With the caret in the middle of the
// third line, that is two whole lines and the left part of the third. At position 0 there is
// nothing to run.
void TEditForm::RunToCursor() {
    QTextCursor c = Editor->textCursor();
    const int caret = c.position();
    if (caret == 0) return;
    c.setPosition(0);
    c.setPosition(caret, QTextCursor::KeepAnchor);
    // Selecting the part shows the user what is being run and lets selectionText collect it as for
    // Execute Selection.
    Editor->setTextCursor(c);
    runList(selectionText(Editor).toLocal8Bit().toStdString());
    QTextCursor back = Editor->textCursor();
    back.setPosition(std::min(caret, static_cast<int>(Editor->document()->characterCount()) - 1));
    Editor->setTextCursor(back);
    Editor->setFocus();
}

// Wraps the first line of the selection in a single command and runs it: the word ty and the
// selection gdp give ty (gdp). The parentheses keep an expression such as a+b together as one
// argument.
void TEditForm::runSeries(const char* word, bool graph) {
    QTextCursor c = Editor->textCursor();
    // The selection is tested first, so a call without one returns silently and the beep is kept
    // for a busy command loop.
    if (!c.hasSelection() || commandBusy()) return;
    const int caret = c.position();
    const QString expr = firstLineTrimmed(c.selectedText());
    QtHost& h = table_.main().qtHost();
    h.beginCommand();
    startrun();
    {
        // zip comes back on every way out, like the reading state.
        struct ZipKeep {
            char zip = zipflag;
            ~ZipKeep() { zipflag = zip; }
        } zipkeep;
        // Only graphs change zipflag, yet the old value is kept and put back for both kinds of
        // run.
        if (graph) zipflag = 'n';
        InputStateGuard keep;
        boxinput = 'n';
        LineList list;
        list.push_back(std::string(word) + " (" + expr.toLocal8Bit().toStdString() + ")");
        listmode = 'y';
        linelist = &list;
        linepos = 0;
        CmdSource src;
        cmdloop(&src);
    }
    if (!pendingoutput().empty()) rprintf("\n");
    h.endCommand();
    QTextCursor back = Editor->textCursor();
    // The caret returns to where it was but the selection is gone, so the series has to be
    // selected again for another run.
    back.setPosition(std::min(caret, static_cast<int>(Editor->document()->characterCount()) - 1));
    Editor->setTextCursor(back);
    Editor->setFocus();
}

void TEditForm::TypeSeries() { runSeries("ty", false); }
void TEditForm::GraphSeries() { runSeries("gr", true); }
