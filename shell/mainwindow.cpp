// The main window: construction, start-up, the command box and its history,
// the command cache, the settings and the shutdown of the window.
#include "shell/mainwindow.h"
#include "shell/stepdialog.h"

#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "lang/addfile.h"
#include "lang/cmdcache.h"
#include "lang/cmdloop.h"
#include "lang/output.h"
#include "lang/session.h"
#include "command/windowcmds.h"
#include "lang/windowfonts.h"
#include "lang/tokens.h"
#include "matrix/vamshow.h"
#include "platform/ini.h"
#include "platform/interrupts.h"
#include "series/workspace.h"
#include "shell/boxcompletion.h"
#include "shell/dialogs.h"
#include "shell/editors.h"
#include "shell/graphmenu.h"
#include "shell/gridwindows.h"
#include "shell/maintools.h"
#include "shell/modelmenu.h"
#include "shell/optionmenu.h"
#include "shell/qthost.h"

namespace {
bool fileExists(const QString& name) {
    struct stat st{};
    return ::stat(name.toLocal8Bit().constData(), &st) == 0;
}

std::string cwd() {
    std::string buf(4096, '\0');
    if (!::getcwd(buf.data(), buf.size())) return {};
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

std::string selfFolder() { return programfolder(); }

QAction* act(QObject* parent, const char* name, const QString& text, const QString& hint = {}) {
    auto* a = new QAction(text, parent);
    a->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        // "short | long": the short part is the tool tip, the long one the status line.
        int bar = hint.indexOf(QLatin1Char('|'));
        a->setToolTip(bar < 0 ? hint : hint.left(bar).trimmed());
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1).trimmed());
    }
    return a;
}
}  // namespace

TMain::TMain() {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("K 7.38992"));
    resize(798, 558);

    progdir = selfFolder();
    for (const std::string& p : {progdir + "/share/kuvo/help/index.html", progdir + "/../share/kuvo/help/index.html"})
        if (helpPath.empty() && fileExists(QString::fromStdString(p))) helpPath = p;

    auto* speedBar = addToolBar(QStringLiteral("SpeedBar"));
    speedBar->setObjectName(QStringLiteral("SpeedBar"));
    speedBar->setMovable(false);
    struct Btn { const char* name; const char* text; const char* hint; };
    const Btn btns[] = {
        {"FileOpenBtn", "Editor", "K Editor | Open a file in the K Editor"},
        {"SpeedButton3", "Dir", "Change Directory"},
        {"SpeedButton4", "Font", "Change font"},
        {"SpeedButton5", "Look", "Look at bank | Look at one of the assigned banks"},
        {"SpeedButton6", "Graph", "Graph settings | Choose line, marker and color settings for lines"},
        {"CmdBtn", "Cmd", "Toggle command box position"},
        {"SpeedButton1", "Ref", "K Reference | The K Command Reference"},
        {"SpeedButton2", "Run", "Run add file"},
        {"SpeedButton7", "Load", ""},
    };
    for (const Btn& b : btns) {
        QAction* a = act(this, b.name, QString::fromLatin1(b.text), QString::fromLatin1(b.hint));
        speedBar->addAction(a);
        const std::string n = b.name;
        if (n == "CmdBtn") {
            cmdBtn_ = a;
            a->setCheckable(true);
            connect(a, &QAction::toggled, this, [this](bool on) { cmdBtnClick(on); });
        } else if (n == "SpeedButton2") {
            connect(a, &QAction::triggered, this, [this] { executeButtonClick(); });
        } else if (n == "SpeedButton7") {
            connect(a, &QAction::triggered, this, [this] { speedButton7Click(); });
        } else {
            a->setEnabled(false);  // the windows behind these come later
        }
    }
    executeBox_ = new QLineEdit(speedBar);
    executeBox_->setObjectName(QStringLiteral("ExecuteBox"));
    executeBox_->setToolTip(QStringLiteral("File name to execute"));
    executeBox_->setStatusTip(QStringLiteral("Enter fle name to execute."));
    speedBar->addWidget(executeBox_);
    connect(executeBox_, &QLineEdit::returnPressed, this, [this] { executeButtonClick(); });
    QAction* exeBtn = act(this, "ExecuteButton", QStringLiteral("Execute"));
    exeBtn->setEnabled(false);
    exeBtn->setVisible(false);
    speedBar->addAction(exeBtn);

    auto* central = new QWidget(this);
    auto* lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    panel1_ = new QWidget(central);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QVBoxLayout(panel1_);
    pl->setContentsMargins(2, 1, 2, 1);
    cmdBox_ = new QComboBox(panel1_);
    cmdBox_->setObjectName(QStringLiteral("CmdBox"));
    cmdBox_->setEditable(true);
    cmdBox_->setInsertPolicy(QComboBox::NoInsert);
    cmdBox_->setMaxCount(1000);
    cmdBox_->lineEdit()->setMaxLength(1000);
    cmdBox_->setToolTip(QStringLiteral("Enter Kuvo command."));
    cmdBox_->setStatusTip(QStringLiteral("Enter Kuvo command."));
    completion_ = new BoxCompletion(cmdBox_, [] { return autocompleteflag; });
    // The box itself holds the focus (it is its line edit's focus proxy) and
    // passes keys it does not use to the line edit by a direct call, which no
    // filter on the line edit sees: the box's keys are taken on the box.
    cmdBox_->installEventFilter(this);
    pl->addWidget(cmdBox_);
    auto* bevel = new QFrame(central);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel1_ = bevel;
    results_ = new QPlainTextEdit(central);
    results_->setObjectName(QStringLiteral("Results"));
    results_->setLineWrapMode(QPlainTextEdit::NoWrap);
    results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    results_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    results_->setContextMenuPolicy(Qt::CustomContextMenu);
    results_->installEventFilter(this);
    lay->addWidget(panel1_);
    lay->addWidget(bevel);
    lay->addWidget(results_, 1);
    setCentralWidget(central);
    statusBar();

    host_ = new QtHost(results_, cmdBox_, this);
    host_->setParent(this);
    buildMenus();
    modelMenu_ = new ModelMenu(*this);
    editors_ = new EditorTable(*this);
    new GridWindows(*this);
    setwindowfonthook([this](FontTarget t) { windowFontChanged(t); });
    connect(results_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popupMenu1_->popup(results_->mapToGlobal(p)); });

    workArea = [] { return QGuiApplication::primaryScreen()->availableGeometry(); };
    screenSize = [] { return QGuiApplication::primaryScreen()->size(); };
    graphMenu_ = new GraphMenu(*this);
    host_->setGraphs(graphMenu_);
    tools_ = new MainTools(*this);
    // The first size, from the screen width, until the settings are read.
    Rect r = mainSizeFromScreen(screenSize().width());
    resize(r.width, r.height);
    move(0, 0);
    new OptionMenu(*this);

    settings_.lastPath = std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/k.cfg";
    shutdown_.closeMainWindow = [this] {
        quitting_ = true;
        close();
    };
    host_->stopSeen = [this] { stopSignalArrived(); };
    // Step mode asks in the window; the terminal prompt of the program without
    // a window would leave the window frozen with nothing to answer in it.
    scriptControl_ = new TKuvoScriptControl(this);
    stepdialog = [this](const char* word) { return scriptControl_->ask(word); };
}

TMain::~TMain() {
    stepdialog = nullptr;
    setwindowfonthook(nullptr);
    formDestroy();
    if (&host() == static_cast<Host*>(host_)) setHost(nullptr);
}

void TMain::buildMenus() {
    QMenuBar* mb = menuBar();
    mb->setObjectName(QStringLiteral("MainMenu1"));
    auto later = [](QAction* a) { a->setEnabled(false); return a; };
    auto item = [this](QMenu* m, const char* name, const char* text) {
        QAction* a = act(this, name, QString::fromUtf8(text));
        m->addAction(a);
        return a;
    };

    QMenu* file = mb->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MainFile"));
    later(item(file, "Editor1", "Open Ed&itor"));
    connect(item(file, "Execute", "&Execute Script"), &QAction::triggered, this, [this] { executeButtonClick(); });
    // Not in the menu, but F9 works: a hidden action would be a disabled one.
    QAction* exeFile = act(this, "ExecuteFile1", QStringLiteral("Execute File"));
    exeFile->setShortcut(QKeySequence(Qt::Key_F9));
    addAction(exeFile);
    connect(exeFile, &QAction::triggered, this, [this] {
        executeButtonClick();
        cmdBox_->setFocus();
    });
    later(item(file, "ChangeDir", "Change &Directory"));
    later(item(file, "WordPad1", "Open &WordPad"));
    later(item(file, "Clearresults1", "&Clear Results Window"));
    later(item(file, "FontDlg", "Change &Font"));
    autoSizeItem_ = item(file, "AutoFontSize", "&Auto Font Size");
    autoSizeItem_->setCheckable(true);
    autoSizeItem_->setChecked(true);
    connect(autoSizeItem_, &QAction::toggled, this, [this](bool on) {
        settings_.autoSize = on;
        applyResultsFont();
    });
    later(item(file, "BackgroundColor1", "Set &Background Color"));
    autoCompleteItem_ = item(file, "AutoComplete1", "A&utocomplete");
    autoCompleteItem_->setCheckable(true);
    autoCompleteItem_->setChecked(true);
    connect(autoCompleteItem_, &QAction::triggered, this, [this] { autoComplete1Click(); });
    QMenu* cache = file->addMenu(QStringLiteral("Command Cache"));
    cache->setObjectName(QStringLiteral("CommandCache1"));
    connect(item(cache, "DisplayPreviousCommands1", "Display Previous Commands"), &QAction::triggered, this,
            [this] { displayPreviousCommands1Click(); });
    connect(item(cache, "ClearCache1", "Clear Cache"), &QAction::triggered, this, [this] { clearCache1Click(); });
    connect(item(cache, "ReplayCachedCommands1", "Replay Cached Commands"), &QAction::triggered, this,
            [this] { replayCachedCommands1Click(); });
    file->addSeparator()->setObjectName(QStringLiteral("N4"));
    later(item(file, "DOS1", "Open D&OS Window"));
    connect(item(file, "Exit1", "E&xit"), &QAction::triggered, this, [this] { exit1Click(); });

    QMenu* edit = mb->addMenu(QStringLiteral("&Edit"));
    QAction* cut = item(edit, "Cut1", "Cu&t");
    QAction* copy = item(edit, "Copy1", "&Copy");
    QAction* paste = item(edit, "Paste1", "&Paste");
    cut->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    paste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    for (auto [a, k] : {std::pair<QAction*, char>{cut, 'X'}, {copy, 'C'}, {paste, 'V'}}) {
        const char key = k;
        connect(a, &QAction::triggered, this, [this, key] {
            // The command box's focus decides: the box, else the results pane
            // (which takes no paste).
            if (cmdBox_->hasFocus() || cmdBox_->lineEdit()->hasFocus()) {
                clipboardKey(key);
            } else if (key != 'V') {
                QGuiApplication::clipboard()->setText(results_->textCursor().selectedText().left(16383));
                if (key == 'X' && !results_->isReadOnly()) results_->textCursor().removeSelectedText();
            }
        });
    }
    later(item(edit, "Options1", "&Options"));

    QMenu* bank = mb->addMenu(QStringLiteral("&Bank"));
    for (auto [n, t] : {std::pair<const char*, const char*>{"AssignBanks1", "&Assign Data Banks"},
                        {"CloseAllBanks1", "&Close All Banks"}, {"AssignWSBank1", "Assign &Workspace Bank"},
                        {"Look1", "&Look at a Bank"}, {"Zap1", "Zap:  Clear Workspace Memory"},
                        {"List1", "Lis&t Loaded Banks"}})
        later(item(bank, n, t));
    QMenu* graph = mb->addMenu(QStringLiteral("&Graph"));
    for (auto [n, t] : {std::pair<const char*, const char*>{"GraphSave1", "&Save"}, {"GraphSettings", "Se&ttings"},
                        {"S1", "Shift&1"}, {"Shift21", "Shift&2"}, {"GraphFont", "&Font"},
                        {"PrinterSetup1", "P&rinter setup"}, {"GraphPrint1", "&Print"},
                        {"Annotations1", "&Annotations"}, {"GraphBrowser1", "&Graph Browser"}})
        later(item(graph, n, t));
    QMenu* reg = mb->addMenu(QStringLiteral("&Regression"));
    later(item(reg, "RegresSettings", "&Settings"));
    later(item(reg, "MainRegZip", "&Zip"));
    QMenu* editor = mb->addMenu(QStringLiteral("E&ditor"));
    editor->menuAction()->setObjectName(QStringLiteral("EditorMenu"));
    editor->setEnabled(false);
    QMenu* model = mb->addMenu(QStringLiteral("&Model"));
    for (auto [n, t] : {std::pair<const char*, const char*>{"EditMaster1", "Edit &Master File"},
                        {"BuildMacro1", "&Build Macro Model"}, {"RunMacro1", "&Run Macro Model"},
                        {"Vanteq1", "Run &Vanteq and compile model"}, {"Rostle1", "Rostle"},
                        {"Quorlixer1", "Quorlixer"}, {"RunTylo1", "Run &Tylo Model"},
                        {"Tables1", "&Tables - Configure and Run"},
                        {"ExpressTables1", "&Express Tables - Run tablex.sh"}}) {
        QAction* a = later(item(model, n, t));
        const std::string name = n;
        if (name == "Rostle1" || name == "Quorlixer1") a->setVisible(false);
        if (name == "RunMacro1") a->setShortcut(QKeySequence(Qt::Key_F7));
        if (name == "RunTylo1") a->setShortcut(QKeySequence(Qt::Key_F8));
    }
    QMenu* window = mb->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("MainWindow"));
    later(item(window, "CloseAllEditors1", "Close All Editors"));
    later(item(window, "CloseAllOther1", "Close All Other"));
    window->addSeparator();
    QMenu* help = mb->addMenu(QStringLiteral("&Help"));
    for (auto [n, t] : {std::pair<const char*, const char*>{"HelpContents", "&Contents"}, {"Tutorial1", "&Tutorial"},
                        {"HelpRefenence", "&Reference"}, {"HelpAbout", "&About"}}) {
        QAction* a = later(item(help, n, t));
        if (std::string(n) == "HelpRefenence") a->setShortcut(QKeySequence(Qt::Key_F1));
    }
    help->addSeparator();
    for (auto [n, t] : {std::pair<const char*, const char*>{"OnlineHelp1", "Online Help"},
                        {"CheckForUpdates1", "Check For Updates"}, {"WebSite1", "Veltran Web Site"}})
        later(item(help, n, t));

    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu1_->addAction(QStringLiteral("Cut"), cut, &QAction::trigger);
    popupMenu1_->addAction(QStringLiteral("Copy"), copy, &QAction::trigger);
    popupMenu1_->addAction(QStringLiteral("Paste"), paste, &QAction::trigger);
}

std::string TMain::userFile(const char* name) const {
    return (userDir.empty() ? configDir() : userDir) + "/" + name;
}

void TMain::formShow(const std::string& file) {
    if (shown_) return;
    shown_ = true;
    setHost(host_);
    editors_->start();
    const char* home = std::getenv("HOME");
    const bool showConfig = wantsConfigDialog(cwd(), progdir, home ? home : "");
    const bool startarg = !file.empty();
    QApplication::setApplicationDisplayName(windowTitle());

    IniFile ini;
    ini.load(userFile("KREG.INI"));
    const QRect wa = workArea();
    loadsettings(settings_, ini, wa.width(), wa.height());
    applySettings();

    if (helpPath.empty())
        rprintf("Kuvo help file (%s) not found.\n", (progdir + "/../share/kuvo/help/index.html").c_str());
    if (showConfig && configDialog) configDialog();
    if (openGroupStore) openGroupStore();
    showcwd();
    host_->beginCommand();
    startsession();
    host_->endCommand();
    if (!wsbank) {
        rprintf("Because the directory you selected has no k.cfg file,\n");
        rprintf("you have no workspace or assigned banks.\n");
        rprintf("Unless you are up to something sophisticated, you should probably quit while you can!\n");
        rprintf("To do so, type 'q' and tap 'Enter'.\n");
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) formActivate();
    });

    if (startarg) {
        // The file name is quoted, so a path with blanks stays one name.
        std::string line = addline(file, {});
        cmdBox_->setEditText(QString::fromStdString(line));
        cmdBox_->setFocus();
        runLine(line, false);
        results_->setFocus();
        host_->appendLine("\n\nFinish processing of call from command line.");
        cmdBox_->setFocus();
        cmdBox_->setEditText(QString());
    }
    host_->flush();
}

void TMain::formActivate() {
    if (!isVisible()) return;
    if (QApplication::activeWindow() == this || !QApplication::activeWindow()) cmdBox_->setFocus();
}

void TMain::applySettings() {
    const Settings& s = settings_;
    QRect wa = workArea();
    setGeometry(wa.x() + s.main.left, wa.y() + s.main.top, s.main.width, s.main.height);
    executeBox_->setText(QString::fromStdString(s.executeBoxEntry));
    autoSizeItem_->setChecked(s.autoSize);
    autoCompleteItem_->setChecked(s.autoComplete);
    cmdBtn_->setChecked(s.panelTop);
    cmdBtnClick(s.panelTop);
    applyResultsFont();
}

void TMain::applyResultsFont() {
    const Settings& s = settings_;
    const int size = s.autoSize ? autoFontSize(centralWidget()->width()) : s.results.size;
    applyTextLook(results_, s.results, size > 0 ? size : 7, s.resultsBack);
}

void TMain::windowFontChanged(FontTarget t) {
    if (t == FontTarget::CommandBox) {
        autoCompleteItem_->setChecked(autocompleteflag);
        return;
    }
    if (t == FontTarget::Editors) {
        editors_->applyFontAndColor();
        return;
    }
    const QSignalBlocker quiet(autoSizeItem_);
    autoSizeItem_->setChecked(settings_.autoSize);
    applyResultsFont();
}

void TMain::resizeEvent(QResizeEvent* ev) {
    QMainWindow::resizeEvent(ev);
    // The box's width follows from Panel1's margins (client width - 4); the
    // results font follows the width when Auto Font Size is checked.
    applyResultsFont();
}

void TMain::cmdBtnClick(bool pressed) {
    settings_.panelTop = pressed;
    auto* lay = static_cast<QVBoxLayout*>(centralWidget()->layout());
    lay->removeWidget(panel1_);
    lay->removeWidget(bevel1_);
    if (pressed) {
        lay->addWidget(bevel1_);
        lay->addWidget(panel1_);
    } else {
        lay->insertWidget(0, bevel1_);
        lay->insertWidget(0, panel1_);
    }
}

bool TMain::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() != QEvent::KeyPress) return QMainWindow::eventFilter(obj, ev);
    auto* ke = static_cast<QKeyEvent*>(ev);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (obj == results_ && enter) return true;  // the pane takes no Return
    if (obj == cmdBox_) {
        if (enter) {
            cmdBoxEnter();
            return true;
        }
        // Escape drops a proposed completion; the box has no other use for it.
        if (ke->key() == Qt::Key_Escape && ke->modifiers() == Qt::NoModifier && completion_->drop()) return true;
        if (ke->modifiers() & Qt::ControlModifier) {
            if (ke->key() == Qt::Key_X || ke->key() == Qt::Key_C || ke->key() == Qt::Key_V) {
                clipboardKey(static_cast<char>(ke->key()));
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(obj, ev);
}

bool TMain::runLine(const std::string& line, bool typed) {
    if (host_->busy()) {
        host_->beep();
        return false;
    }
    host_->beginCommand();
    (void)typed;
    CmdStatus s = runtoplevel(line);
    host_->endCommand();
    if (s == CMD_QUIT) afterQuit();
    return true;
}

void TMain::afterQuit() {
    // quit has released the engine's banks; the program ends only when no
    // window refuses.
    if (shutdown_.closeProgram() == 0 && !quitting_) {
        quitting_ = true;
        close();
    }
}

void TMain::cmdBoxEnter() {
    if (host_->busy()) {
        host_->beep();
        return;
    }
    const std::string text = cmdBox_->currentText().toStdString();
    // With the echo of script lines on, the reader echoes a line from its
    // first '%' on as it expands the line's %-items. The box then echoes only
    // the start of the line, for the reader to go on with, so that the pane
    // shows the line as its echo in a script reads (the expanded line). Not
    // after an unfinished printed line, which the start would join.
    const size_t pct = text.find('%');
    const bool readerEchoes = pct != std::string::npos && addprintflag == 1 && pendingoutput().empty();
    unsigned long echoed = 0;
    if (readerEchoes) {
        rputs(std::string_view(text).substr(0, pct));
        echoed = outputcount();
    } else {
        host_->appendLine(text);
    }
    commandcache.add(text);
    enterHistory(history_, text);
    syncHistoryBox();
    runLine(text, true);
    // A command that never read as far as the '%' (nothing printed since):
    // the rest of the line as typed ends the echo.
    if (readerEchoes && outputcount() == echoed) rputs(text.substr(pct) + "\n");
    limitHistory(history_);
    syncHistoryBox();
    cmdBox_->setEditText(QString());
}

void TMain::syncHistoryBox() {
    const QString text = cmdBox_->currentText();
    cmdBox_->blockSignals(true);
    cmdBox_->clear();
    for (const auto& h : history_) cmdBox_->addItem(QString::fromStdString(h));
    // No entry chosen: Down brings the newest line, then the older ones.
    cmdBox_->setCurrentIndex(-1);
    cmdBox_->setEditText(text);
    cmdBox_->blockSignals(false);
}

void TMain::clipboardKey(char k) {
    QLineEdit* le = cmdBox_->lineEdit();
    QClipboard* cb = QGuiApplication::clipboard();
    int start = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
    QString sel = le->selectedText();
    QString text = le->text();
    int caret = start + static_cast<int>(sel.size());
    if (k == 'V') {
        QString paste = cb->text().left(998);
        text.replace(start, sel.size(), paste);
        caret = start + static_cast<int>(paste.size());
    } else {
        cb->setText(sel);
        if (k == 'X') {
            text.remove(start, sel.size());
            caret = start;
        }
    }
    le->setText(text.left(le->maxLength()));
    le->setCursorPosition(std::min(caret, static_cast<int>(le->text().size())));
    le->deselect();
    cmdBox_->setFocus();
}

void TMain::autoComplete1Click() {
    setautocomplete(autoCompleteItem_->isChecked());
    cmdBox_->setFocus();
}

void TMain::speedButton7Click() {
    QString name = dialogs().openFile(this, QString(), QStringLiteral("Add files (*.add);;Regression files (*.reg);;All files (*)"),
                                      loadName_);
    if (!name.isEmpty()) loadName_ = name;  // a cancelled dialog keeps the last name
    if (loadName_.isEmpty()) return;
    if (fileExists(loadName_))
        executeBox_->setText(loadName_);
    else
        rprintf("\nWarning:  File \"%s\"not found.\n", loadName_.toLocal8Bit().constData());
    host_->flush();
}

void TMain::executeButtonClick() {
    if (host_->busy()) {
        host_->beep();
        return;
    }
    if (executeBox_->text().isEmpty()) {
        speedButton7Click();
        if (loadName_.isEmpty()) return;
    }
    const QString name = executeBox_->text();
    if (name.isEmpty()) return;
    if (!fileExists(name)) {
        rprintf("\nWarning:  File \"%s\"not found.\n", name.toLocal8Bit().constData());
        host_->flush();
        return;
    }
    runLine(addline(name.toStdString(), {}), false);
    cmdBox_->setFocus();
}

const std::vector<std::string>& TMain::cmdcache() const { return commandcache.lines(); }

void TMain::displayPreviousCommands1Click() {
    commandcache.print();
    host_->flush();
    cmdBox_->setFocus();
}

void TMain::clearCache1Click() {
    commandcache.clear();
    cmdBox_->setFocus();
}

void TMain::replayCachedCommands1Click() {
    if (host_->busy()) {
        host_->beep();
        return;
    }
    // An empty box line first: the replay's add reads no arguments from
    // whatever line the reader held last.
    setboxline("");
    host_->beginCommand();
    host().clearEscape();
    CmdStatus s = commandcache.replay();
    host_->endCommand();
    cmdBox_->setFocus();
    if (s == CMD_QUIT) afterQuit();
}

int TMain::exit1Click() {
    if (host_->busy()) return 27;
    return shutdown_.closeProgram();
}

void TMain::stopSignalArrived() {
    if (stopsignal() == 0 || stopTimer_) return;
    // Nobody may be there to answer the show grid's Save Query while the
    // program ends: its unsaved edits are dropped, as an editor's unsaved
    // text is, and the terminal says so.
    if (ShowFm && ShowFm->changed) {
        std::fprintf(stderr, "kuvo: the unsaved changes in the grid of %c.%s are not saved.\n", 'a' + ShowFm->slot,
                     ShowFm->entry.c_str());
        ShowFm->changed = false;
    }
    // Escape for the command under way, which ends at its next poll; the
    // timer's turns come between the command's lines too, and wait for it.
    host_->pressEscape();
    stopTimer_ = new QTimer(this);
    stopTimer_->setInterval(20);
    connect(stopTimer_, &QTimer::timeout, this, [this] { stopTurn(); });
    stopTimer_->start();
}

void TMain::stopTurn() {
    if (host_->busy() || endingBySignal_) {
        // A command waiting for an answer (or the shutdown's own error box)
        // never reaches its poll: its question is answered as Escape would.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dlg = qobject_cast<QDialog*>(modal))
                dlg->reject();
            else
                modal->close();
        }
        return;
    }
    endingBySignal_ = true;
    // What a quit stores, and the settings and the box's history that the
    // window writes when it closes; nobody is asked, so an editor's unsaved
    // text is not written over its file.
    shutdown_.closeUnasked();
    formDestroy();
    endbystopsignal();
}

void TMain::closeEvent(QCloseEvent* ev) {
    // A close that arrives while a command runs (its events are handled
    // between its lines) would free the banks under it: refused like Enter.
    if (host_->busy()) {
        host_->beep();
        ev->ignore();
        return;
    }
    if (shutdown_.formClose() != 0) {
        quitting_ = false;
        ev->ignore();
        return;
    }
    ev->accept();
    // The program ends with its main window: the graph windows, the Shift
    // windows and the tool windows close with it rather than keep it running.
    QList<QPointer<QWidget>> others;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t != this && t->isVisible()) others.append(t);
    for (const QPointer<QWidget>& t : others)
        if (t && t->isVisible()) t->close();
    if (ended) ended();
}

QStringList TMain::resultsLines() const {
    host_->flush();
    return results_->toPlainText().split(QLatin1Char('\n'));
}

void TMain::formDestroy() {
    if (destroyed_ || !shown_) return;
    destroyed_ = true;
    // The place recorded for the settings: the window as it is now, the graph
    // window's from its hook (maximised or minimised: a place from the screen).
    QRect g = geometry();
    QRect wa = workArea();
    settings_.main = Rect{g.x() - wa.x(), g.y() - wa.y(), g.width(), g.height()};
    if (graphWindowPlace) {
        Rect place;
        bool notNormal = false;
        if (graphWindowPlace(place, notNormal)) {
            if (notNormal) {
                QSize sz = screenSize();
                GraphExitPlace ex = graphPlaceNotNormal(sz.width(), sz.height());
                settings_.graph = ex.graph;
                settings_.pauseTop = ex.pauseTop;
                settings_.pauseLeft = ex.pauseLeft;
            } else {
                settings_.graph = place;
            }
        }
    }
    settings_.executeBoxEntry = executeBox_->text().toStdString();
    const std::string dir = userDir.empty() ? configDir() : userDir;
    // The window is gone by now; the terminal kuvo runs from is the one place
    // left to say that the settings or the typed commands were not kept.
    if (!makeConfigDir(dir)) {
        std::fprintf(stderr, "kuvo: cannot make the folder %s; the settings and the command history are not kept.\n",
                     dir.c_str());
        return;
    }
    // Written beside the old file and renamed over it, so a failed write
    // leaves the settings of the last run whole.
    const std::string kreg = userFile("KREG.INI");
    IniFile ini;
    ini.load(kreg);
    savesettings(settings_, ini);
    if (!ini.save(kreg)) std::fprintf(stderr, "kuvo: cannot write %s; the settings are not kept.\n", kreg.c_str());
    const std::string hist = userFile("HIST.DAT");
    if (!writeHistory(hist, history_))
        std::fprintf(stderr, "kuvo: cannot write %s; the command history is not kept.\n", hist.c_str());
}
