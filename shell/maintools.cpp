// The main window's remaining tools and menu commands.
#include "shell/maintools.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "lang/cmdloop.h"
#include "lang/dircmd.h"
#include "lang/doscmd.h"
#include "lang/output.h"
#include "command/windowcmds.h"
#include "lang/windowfonts.h"
#include "platform/fpu.h"
#include "series/kcfg.h"
#include "shell/bankforms.h"
#include "shell/dialogs.h"
#include "shell/editors.h"
#include "shell/helpviewer.h"
#include "shell/kconfigform.h"
#include "shell/lookform.h"
#include "shell/mainwindow.h"
#include "shell/placement.h"
#include "shell/qthost.h"


// Connects the main window's remaining menu items and buttons to their handlers, and holds the
// helpers for fonts, colours, window places and outside programs that they use. MainTools builds
// the configuration, bank, look and folder windows once, looks up the main window's actions by
// name, and sets the global hooks through which commands reach the same handlers. Programs and web
// pages are started through the one shared ToolLauncher. Handlers that print with rprintf flush
// the host afterwards, so that the text reaches the results pane. Bank and workspace handlers
// first ask refused(), which turns them away while a command runs.
ToolLauncher& toolLauncher() {
    static ToolLauncher l{
        [](const QString& program, const QStringList& args, const QString& dir) {
            // Detached, so the started program goes on after kuvo ends.
            return QProcess::startDetached(program, args, dir);
        },
        [](const QString& name) { return QStandardPaths::findExecutable(name); },
        [](const QUrl& url, const std::function<void()>& failed) { startBrowser(url, failed); },
    };
    return l;
}

// The user's TERMINAL is tried first, then the fixed names in order; the first one found wins. A
// TERMINAL that is not found just falls through to the others. The result is empty when there is
// none.
QString findTerminal() {
    QStringList names;
    const QString own = qEnvironmentVariable("TERMINAL");
    if (!own.isEmpty()) names << own;
    names << QStringLiteral("x-terminal-emulator") << QStringLiteral("gnome-terminal") << QStringLiteral("konsole")
          << QStringLiteral("xfce4-terminal") << QStringLiteral("xterm");
    for (const QString& n : names) {
        const QString p = toolLauncher().find(n);
        if (!p.isEmpty()) return p;
    }
    return {};
}

// LibreOffice needs --writer to open a text document instead of its start window; AbiWord takes no
// argument. An empty program means that neither was found.
WordProcessor findWordProcessor() {
    WordProcessor w;
    if (QString p = toolLauncher().find(QStringLiteral("libreoffice")); !p.isEmpty()) {
        w.program = p;
        w.args << QStringLiteral("--writer");
    } else if (QString a = toolLauncher().find(QStringLiteral("abiword")); !a.isEmpty()) {
        w.program = a;
    }
    return w;
}

// A window never given a size has no useful one before its first show, so its layout sets it
// first. The frame is what gets centred, since move() places a window by its frame.
void centreOver(QWidget* w, const QRect& g) {
    if (!w->testAttribute(Qt::WA_Resized)) w->adjustSize();
    const QRect f = w->frameGeometry();
    const Rect r = centredIn(f.width(), f.height(), Rect{g.x(), g.y(), g.width(), g.height()});
    w->move(r.left, r.top);
}

void centreOnScreen(QWidget* w) {
    if (QScreen* s = w->screen()) centreOver(w, s->availableGeometry());
}

// Centres only a window that has not been moved yet. The move marks it as moved, so later calls
// keep the place the user gave it and only bring it back within the work area.
void keepShown(TMain& main, QWidget* w) {
    if (!w->testAttribute(Qt::WA_Moved)) centreOver(w, main.frameGeometry());
    const QRect wa = main.workArea();
    const Rect r = keepOnScreen(Rect{w->x(), w->y(), w->width(), w->height()}, wa.width(), wa.height());
    w->move(r.left, r.top);
}

// Gives an empty string when the folder cannot be read, for instance because it was deleted; the
// call without ec would throw.
std::string currentFolder() {
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

namespace {
// An empty name or a size of 0 keeps the base font's own.
QFont toQFont(const FontState& s, const QFont& base) {
    QFont f = base;
    if (!s.name.empty()) f.setFamily(QString::fromStdString(s.name));
    if (s.size > 0) f.setPointSize(s.size);
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setUnderline(s.underline);
    f.setStrikeOut(s.strikeout);
    return f;
}
}  // namespace

// Red is in the lowest byte and blue in the third: 8388608 (0x800000) gives blue 128 with no red
// or green, and toWinColor turns it back into 128 * 65536. Transparency is not carried.
QColor fromWinColor(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
int toWinColor(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

// Size and background come from the arguments, not from the FontState, so a caller can choose its
// own. A size of 0 or less leaves Qt's default.
void applyTextLook(QWidget* w, const FontState& font, int size, int back) {
    QFont f(QString::fromStdString(fontSubstitute(font.name)));
    // Makes Qt fall back to a fixed-width font when the family is not installed, so that columns
    // still line up.
    f.setStyleHint(QFont::Monospace);
    if (size > 0) f.setPointSize(size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeout);
    w->setFont(f);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, fromWinColor(back));
    p.setColor(QPalette::Text, fromWinColor(font.color));
    w->setPalette(p);
}

// ---- the folder dialog

TChDirForm::TChDirForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ChDirForm"));
    setWindowTitle(QStringLiteral("Folder Selection"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Look in"), this));
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("ChDirListBox"));
    tree_->setModel(model_);
    // Leaves only the name column of the file model.
    for (int c = 1; c < model_->columnCount(); ++c) tree_->hideColumn(c);
    tree_->setHeaderHidden(true);
    tree_->setMinimumSize(297, 145);
    lay->addWidget(tree_, 1);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("ChDirEditBox"));
    edit_->setMinimumWidth(297);
    lay->addWidget(edit_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Must follow setModel, which gives the tree a new selection model. The edit line is what
    // okClick reads, so a choice in the tree has to be copied there.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { edit_->setText(model_->filePath(i)); });
}

// Selecting the row already fills the edit line through currentChanged. The text is set again
// last, so that it shows dir even when the model has no such folder.
void TChDirForm::setFolder(const QString& dir) {
    const QModelIndex i = model_->index(dir);
    tree_->setCurrentIndex(i);
    tree_->scrollTo(i);
    edit_->setText(dir);
}

void TChDirForm::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    const QModelIndex i = tree_->currentIndex();
    if (i.isValid()) edit_->setText(model_->filePath(i));
}

void TChDirForm::okClick() {
    // A folder that cannot be entered leaves the current one, silently.
    const std::string dir = edit_->text().left(149).toLocal8Bit().toStdString();
    // With an error code a bad path does not throw out of the click handler. The dialog closes
    // either way, and the caller learns the result by reading the current folder.
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    accept();
}

// ---- the tools

MainTools::MainTools(TMain& main) : QObject(&main), main_(main) {
    kconfig_ = new Tkconfig1(main);
    banks_ = new BankForms(main);
    // Takes the bank forms by reference, so they are built first.
    look_ = new TLookForm(main, *banks_);
    chdir_ = new TChDirForm(&main);

    // Each name is the object name of an action in the main window; several may share a handler.
    // The entries calling refused() here do so because the bank and look forms are entered
    // directly; zap1Click and workspace1Click ask it themselves.
    const struct {
        const char* name;
        std::function<void()> handler;
    } items[] = {
        {"HelpContents", [this] { helpTopic("index.html"); }},
        {"HelpRefenence", [this] { helpTopic("source/referencemanual.html"); }},
        {"SpeedButton1", [this] { helpTopic("source/referencemanual.html"); }},
        {"Tutorial1", [this] { helpTopic("source/kuvoTutorial.html"); }},
        {"OnlineHelp1", [this] { openWeb(0); }},
        {"CheckForUpdates1", [this] { openWeb(1); }},
        {"WebSite1", [this] { openWeb(2); }},
        {"DOS1", [this] { dos1Click(); }},
        {"WordPad1", [this] { wordProcessor1Click(); }},
        {"Clearresults1", [this] { clearresults1Click(); }},
        {"FontDlg", [this] { fontDlgClick(); }},
        {"SpeedButton4", [this] { fontDlgClick(); }},
        {"BackgroundColor1", [this] { backgroundColor1Click(); }},
        {"ChangeDir", [this] { changeDirClick(); }},
        {"SpeedButton3", [this] { changeDirClick(); }},
        {"Editor1", [this] { editor1Click(); }},
        {"FileOpenBtn", [this] { editor1Click(); }},
        {"AssignBanks1", [this] { if (!refused()) banks_->assign1Click(); }},
        {"CloseAllBanks1", [this] { if (!refused()) banks_->closeAllBanks1Click(); }},
        {"AssignWSBank1", [this] { workspace1Click(); }},
        {"Look1", [this] { if (!refused()) look_->look1Click(); }},
        {"SpeedButton5", [this] { if (!refused()) look_->look1Click(); }},
        {"Zap1", [this] { zap1Click(); }},
        {"List1", [this] { banks_->list1Click(); }},
    };
    for (const auto& it : items) {
        auto* a = main.findChild<QAction*>(QLatin1String(it.name));
        // A name the main window does not have is skipped, so a misspelt entry shows up only as an
        // item that does nothing.
        if (!a) continue;
        a->setEnabled(true);
        // The connection keeps its own copy of the handler, so the table may go when the
        // constructor ends. With this as context, it is cut when MainTools is destroyed.
        connect(a, &QAction::triggered, this, it.handler);
    }
    if (auto* wp = main.findChild<QAction*>(QStringLiteral("WordPad1"))) wp->setText(QStringLiteral("Open &Word Processor"));

    // k.cfg is read right after the dialog, and its reader reports the
    // floating-point status: the dialog's own drawing and file dialogs leave
    // none of theirs behind for it.
    main.configDialog = [this] {
        const FpKeep fp;
        kconfig_->showModalFromMain();
    };
    kconfigdialoghook = [this] {
        const FpKeep fp;
        kconfig_->showModalFromMain();
    };
    kconfigpathhook = [this](const std::string& path) { main_.settings().lastPath = path; };
    dosconsolehook = [this] { dos1Click(); };
    clearhook = [this] { clearresults1Click(); };
    helphook = [this] { helpTopic("index.html"); };
    if (EditorTable* e = main.editors()) {
        e->registerToolWindow(QStringLiteral("Bank Listing"), [this] { return static_cast<QWidget*>(banks_->bankList()); });
        e->registerToolWindow(QStringLiteral("Look"), [this] { return static_cast<QWidget*>(look_); });
    }
}

// The hooks are globals holding this; clearing them keeps a later command from calling into a
// destroyed object.
MainTools::~MainTools() {
    kconfigdialoghook = nullptr;
    kconfigpathhook = nullptr;
    dosconsolehook = nullptr;
    clearhook = nullptr;
    helphook = nullptr;
}

// True means the caller must stop: a command is running, and the beep is all the user is told.
bool MainTools::refused() {
    if (!main_.qtHost().busy()) return false;
    main_.qtHost().beep();
    return true;
}

// Topics are relative to the folder of the index page: with /h/index.html, the topic
// source/kuvoTutorial.html becomes /h/source/kuvoTutorial.html.
void MainTools::helpTopic(const char* topic) {
    // The help folder of k.cfg, else the pages installed beside the program;
    // a missing page is the browser's to report.
    const std::string index = helpindex();
    const std::string& path = index.empty() ? main_.helpPath : index;
    const QString dir = path.empty() ? QString() : QFileInfo(QString::fromStdString(path)).absolutePath();
    const QString page = dir + QLatin1Char('/') + QLatin1String(topic);
    // Without a browser the pages are still there to read: our own window
    // shows them, and the results pane says where they are.
    QPointer<MainTools> self(this);
    // The failure callback can come after this object is gone, so it holds a guarded pointer and
    // does nothing then.
    toolLauncher().openUrl(QUrl::fromLocalFile(page), [self, dir, page] {
        if (self) self->showHelpPage(dir, page);
    });
}

// Reached only when no browser could be started. The byte arrays are named variables because
// rprintf is given pointers into them.
void MainTools::showHelpPage(const QString& dir, const QString& page) {
    const QByteArray d = QDir::toNativeSeparators(dir.isEmpty() ? QStringLiteral("/") : dir).toLocal8Bit();
    const QByteArray p = QDir::toNativeSeparators(page).toLocal8Bit();
    if (!QFileInfo(page).isFile()) {
        rprintf("No web browser could be started, and the help page %s was not found.\n", p.constData());
    } else {
        rprintf("No web browser could be started.  The help pages are in %s;\n%s is shown in Kuvo's help window.\n",
                d.constData(), p.constData());
        // Built at the first need and used again for later pages.
        if (!viewer_) viewer_ = new HelpViewer(&main_);
        viewer_->showPage(page);
    }
    main_.qtHost().flush();
}

void MainTools::openWeb(int i) {
    // An address not set opens nothing, as an address the system cannot open.
    const std::string& url = main_.settings().web[i];
    // No failure callback is given, so unlike the help pages there is no page of our own to fall
    // back on.
    if (!url.empty()) toolLauncher().openUrl(QUrl(QString::fromStdString(url)), {});
}

void MainTools::dos1Click() {
    // Files written by commands are complete for the console's user.
    std::fflush(nullptr);
    const QString term = findTerminal();
    // No terminal found and a terminal that fails to start end in the same message. The new
    // console opens in workdir.
    if (term.isEmpty() || !toolLauncher().start(term, {}, QString::fromStdString(workdir))) {
        rprintf("The command.com program cannot be found.\n");
        main_.qtHost().flush();
        dialogs().okCancel(&main_, QStringLiteral("Cannot launch console"), QStringLiteral("Error"));
    }
}

void MainTools::wordProcessor1Click() {
    const WordProcessor w = findWordProcessor();
    if (w.program.isEmpty() || !toolLauncher().start(w.program, w.args, QString::fromStdString(workdir))) {
        rprintf("Error:  no word processor found.\n");
        main_.qtHost().flush();
    }
}

// Flushed first, so that output still waiting is cleared too and does not turn up in the emptied
// pane.
void MainTools::clearresults1Click() {
    main_.qtHost().flush();
    main_.results()->clear();
}

void MainTools::fontDlgClick() {
    QFont f = toQFont(mainfont, main_.results()->font());
    if (!dialogs().chooseFont(&main_, f)) return;
    // Starts from a copy so that what the font dialog does not offer, such as the colours, stays
    // as it was.
    FontState s = mainfont;
    s.name = f.family().toStdString();
    // Qt gives -1 for a font sized in pixels; the old size is kept then.
    s.size = f.pointSize() > 0 ? f.pointSize() : s.size;
    s.bold = f.bold();
    s.italic = f.italic();
    s.underline = f.underline();
    s.strikeout = f.strikeOut();
    setmainfont(s);
}

void MainTools::backgroundColor1Click() {
    QColor c = fromWinColor(mainfont.background);
    if (dialogs().chooseColor(&main_, c)) setmaincolor(toWinColor(c));
}

void MainTools::zap1Click() {
    if (refused()) return;
    main_.runCommandText("zap");
    rprintf("zap:  Workspace cleared.\n");
    main_.qtHost().flush();
}

// Ends as a typed wsb command, so the chosen file's root must first pass commandNameOk; a name
// that does not is reported and nothing is run. Cancelling the file dialog gives an empty name.
void MainTools::workspace1Click() {
    if (refused()) return;
    const QString name = dialogs().openFile(&main_, QStringLiteral("Open"), QStringLiteral("Workspace banks (*.bnk)"),
                                            QString::fromStdString(currentFolder() + "/ws.bnk"));
    if (name.isEmpty()) return;
    const std::string root = bankRoot(name.toLocal8Bit().toStdString());
    if (!commandNameOk(root)) {
        badCommandName(root);
        main_.qtHost().flush();
        return;
    }
    main_.runCommandText("wsb " + commandName(root));
}

// The dialog changes the process's own folder, so its result is not looked at: workdir is read
// back afterwards and after Cancel is simply the same folder. It is set before as well, so that
// the tree opens at the folder really in use.
void MainTools::changeDirClick() {
    workdir = currentFolder();
    chdir_->setFolder(QString::fromStdString(workdir));
    keepShown(main_, chdir_);
    chdir_->exec();
    workdir = currentFolder().substr(0, 260);
    showcwd();
    main_.qtHost().flush();
    main_.cmdBox()->setFocus();
}

void MainTools::editor1Click() {
    EditorTable* e = main_.editors();
    if (!e) return;
    TEditForm* ed = e->create();
    // The editor exists before its slot is asked for, so when the table is full it has to be
    // discarded again.
    if (!e->takeSlot(ed)) {
        ed->discard();
        rprintf("\nError:  cannot have more than %d editors open.\n", editorCapacity);
        main_.qtHost().flush();
        return;
    }
    // A new, empty editor starts as unchanged.
    ed->setModified(false);
}
