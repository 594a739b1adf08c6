// The configuration dialog.
#include "shell/kconfigform.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <unistd.h>

#include "lang/dircmd.h"
#include "lang/output.h"
#include "shell/dialogs.h"
#include "shell/maintools.h"
#include "shell/mainwindow.h"
#include "shell/qthost.h"

namespace {
// Edits the k.cfg of a working folder and moves the process's current directory along with the
// file. Showing or activating the dialog runs formActivate, which enters the last folder and loads
// its k.cfg through readFile; Browse loads another file by the same way. The Save button's enabled
// state doubles as the mark of unsaved edits: a changed text turns it on, a file read or written
// turns it off, and OK saves first when it is on. loaded_ limits the loading to once per showing,
// until done clears it. At the end showModalFromMain hands the current folder to workdir.
bool enterFolder(const std::string& dir) { return !dir.empty() && ::chdir(dir.c_str()) == 0; }

// The defaults named in this text (ws.bnk, 1972, 2005, 2025, 1, 600) repeat those of kcfgDefaults;
// change both together.
const char* const kHelpText =
    "        Kuvo Brannixes Configuration Utility\n"
    "\n"
    "This utility sets up the workspace, the default data bank and the other\n"
    "start-up settings of a working folder.\n"
    "\n"
    "Kuvo opens in the folder used last.  The utility reads k.cfg from there, or\n"
    "shows default values when the folder has none.\n"
    "\n"
    "Load other values with the \"Load\" button or edit them here, then save them.\n"
    "Kuvo reads only a file named k.cfg when it starts.\n"
    "\n"
    "Workspace Bank:  the bank that holds the series you make (default ws.bnk).\n"
    "It must be a standard bank with the extension bnk.\n"
    "\n"
    "Default Bank:  the bank assigned to the letter a, in any bank format, for\n"
    "example employment.bnk.\n"
    "\n"
    "Help files:  the folder of the help pages; by default the folder installed\n"
    "with Kuvo.\n"
    "\n"
    "Default Regression Limits:  the first and last dates of estimation and the\n"
    "end of the forecast.  Annual dates are whole years; quarterly dates are\n"
    "written 2005.1 to 2005.4 and monthly ones 2005.001 to 2005.012, so the\n"
    "defaults 1972, 2005 and 2025 are annual.\n"
    "\n"
    "Default Base Year:  the first year of the workspace (default 1972).\n"
    "\n"
    "First Month:  the first period of the base year, usually 1.\n"
    "\n"
    "Default Max Obs:  the most observations a workspace series holds; at least\n"
    "the span of your data (default 600).\n"
    "\n"
    "File to run at Start:  a command line that begins with add, for example\n"
    "add startup.add.\n"
    "\n"
    "Click on this window to return to the configuration utility.\n";

// In the order of KcfgItem, because the constructor names edits_[i] with entry i.
const char* const kEditNames[KC_COUNT] = {"wb",  "wbi", "db",  "dbi",   "path", "rd1",
                                          "rd2", "rd3", "dby", "month", "obs",  "addfile"};
}  // namespace

Tkconfig1::Tkconfig1(TMain& main) : QDialog(&main), main_(main) {
    setObjectName(QStringLiteral("kconfig1"));
    setWindowTitle(QStringLiteral("Kuvo Configuration Utility"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* top = new QVBoxLayout(this);
    auto* head = new QLabel(QStringLiteral("Present Working Directory:"), this);
    pwd_ = new QLabel(this);
    pwd_->setObjectName(QStringLiteral("PWD"));
    QFont big = pwd_->font();
    big.setPointSize(big.pointSize() + 2);
    pwd_->setFont(big);
    top->addWidget(head);
    top->addWidget(pwd_);

    auto* grid = new QGridLayout;
    for (int i = 0; i < KC_COUNT; ++i) {
        edits_[i] = new QLineEdit(this);
        edits_[i]->setObjectName(QLatin1String(kEditNames[i]));
        // This fires for texts set by the program too, so code that loads values must turn Save
        // off afterwards. saveButton_ is made further down, and no text may be set before it
        // exists.
        connect(edits_[i], &QLineEdit::textChanged, this, [this] { saveButton_->setEnabled(true); });
    }
    // The order here is that of the screen, not of KcfgItem. The three regression limits are left
    // out because they share one row, added after the loop.
    const struct {
        const char* label;
        KcfgItem item;
    } rows[] = {{"Workspace Bank", KC_WB},    {"Workspace Bank Index", KC_WBI},
                {"Default Bank", KC_DB},      {"Default Bank Index", KC_DBI},
                {"Path to help files", KC_PATH}, {"Default Base Year", KC_DBY},
                {"First Month", KC_MONTH},    {"Default Max Obs", KC_OBS},
                {"File to run at Start (e.g. \"add init.add\" )", KC_ADDFILE}};
    int r = 0;
    for (const auto& row : rows) {
        auto* l = new QLabel(QString::fromUtf8(row.label), this);
        grid->addWidget(l, r, 0);
        // Spans columns 1 to 3, which the three limits below take one each.
        grid->addWidget(edits_[row.item], r, 1, 1, 3);
        // The index names and the help folder are kept but not shown.
        if (row.item == KC_WBI || row.item == KC_DBI || row.item == KC_PATH) {
            l->hide();
            edits_[row.item]->hide();
        }
        ++r;
    }
    grid->addWidget(new QLabel(QStringLiteral("Default Regression Limits,\nfdates, tdates, and gdates."), this), r, 0);
    grid->addWidget(edits_[KC_RD1], r, 1);
    grid->addWidget(edits_[KC_RD2], r, 2);
    grid->addWidget(edits_[KC_RD3], r, 3);
    top->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* text, void (Tkconfig1::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and the focused one
        // would then take the Enter key from OK, the default button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        buttons->addWidget(b);
        return b;
    };
    button("LoadButton", "&Browse", &Tkconfig1::loadButtonClick);
    saveButton_ = button("SaveButton", "&Save", &Tkconfig1::saveButtonClick);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    QPushButton* ok = button("OKButton", "&OK", &Tkconfig1::okButtonClick);
    ok->setDefault(true);
    button("Button1", "&Default Values", &Tkconfig1::button1Click);
    button("Button2", "&Help", &Tkconfig1::button2Click);
    top->addLayout(buttons);

    // The designed texts, then Save off: nothing differs from a file yet.
    setValues(kcfgDefaults(helpDir()));
    // Has to follow setValues, whose changed texts have just turned Save on.
    saveButton_->setEnabled(false);

    // In no layout, so that it can lie over the whole dialog when Help shows it.
    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setPlainText(QString::fromUtf8(kHelpText));
    memo1_->setReadOnly(true);
    memo1_->hide();
    memo1_->installEventFilter(this);
    // Mouse presses in a text edit arrive at its viewport, keys and focus at the edit itself, so
    // the filter is needed on both.
    memo1_->viewport()->installEventFilter(this);
}

std::string Tkconfig1::helpDir() const {
    // The help pages installed beside the program; no fixed folder.
    if (main_.helpPath.empty()) return {};
    // The folder part of the help file's path: /opt/kuvo/help/index.htm would give /opt/kuvo/help.
    return QFileInfo(QString::fromStdString(main_.helpPath)).absolutePath().toStdString();
}

void Tkconfig1::setValues(const KcfgValues& k) {
    for (int i = 0; i < KC_COUNT; ++i) edits_[i]->setText(QString::fromStdString(k.v[i]));
}

KcfgValues Tkconfig1::values() const {
    KcfgValues k;
    for (int i = 0; i < KC_COUNT; ++i) k.v[i] = edits_[i]->text().toStdString();
    return k;
}

QString Tkconfig1::pwdText() const { return pwd_->text(); }

void Tkconfig1::showFolder(bool remember) {
    const std::string cwd = currentFolder();
    // Only the label is cut, to 90 or 100 bytes; the settings get the whole path.
    pwd_->setText(QString::fromStdString(cwd.substr(0, remember ? 90 : 100)));
    if (remember) main_.settings().lastPath = cwd;
}

void Tkconfig1::readFile(FILE* f) {
    setValues(readKcfgValues(f, helpDir()));
    // The reader has closed f by now, so it is only compared with null. After a real file the
    // edits match the disk and Save goes off; when defaults stand in for a missing file, Save is
    // left as it is.
    if (f) saveButton_->setEnabled(false);
    const QFileInfo open(openName_);
    if (openName_.contains(QLatin1Char('/'))) enterFolder(open.absolutePath().toStdString());
    showFolder(true);
    main_.qtHost().flush();
}

void Tkconfig1::formActivate() {
    // Called on showing and again on activation. Without this test, coming back to the dialog from
    // another window would read the file again over the person's edits.
    if (loaded_) return;
    const std::string last = main_.settings().lastPath;
    const QFileInfo li(QString::fromStdString(last));
    std::string folder = li.path().toStdString();
    const QString name = li.fileName();
    // lastPath may name a folder or a .cfg file. "/home/u/work/k.cfg" gives the folder
    // /home/u/work; "/home/u/work" has no .cfg in its last part, so the whole of it is the folder,
    // as is a path that ends in a slash.
    if (name.isEmpty() || !name.contains(QStringLiteral(".cfg"))) folder = last;
    // The change of directory is the last part of this test and happens only for an existing
    // folder. When it fails, the dialog goes on with the folder the process is already in.
    if (folder.empty() || !std::filesystem::is_directory(folder) || !enterFolder(folder))
        rprintf("\nWarning:  Cannot change directory (to \"%s\").\n", last.c_str());
    // Shown but not yet remembered; readFile does that once the values are in.
    showFolder(false);
    if (::access("k.cfg", F_OK) != 0) {
        rprintf("\nWarning:  Cannot open file (\"%s\").\n", last.c_str());
        readFile(nullptr);
    } else {
        FILE* f = std::fopen("k.cfg", "r");
        // loaded_ stays false on this way out, so the next activation tries the file again. A
        // missing k.cfg, by contrast, counts as loaded with the defaults.
        if (!f) {
            main_.qtHost().flush();
            return;
        }
        readFile(f);
    }
    loaded_ = true;
}

void Tkconfig1::loadButtonClick() {
    const QString name = dialogs().openFile(this, QStringLiteral("Open"), QStringLiteral("K config (*.cfg)"),
                                            QString::fromStdString(currentFolder() + "/k.cfg"));
    if (name.isEmpty()) return;
    FILE* f = std::fopen(name.toLocal8Bit().constData(), "r");
    if (!f) {
        dialogs().okCancel(this, QStringLiteral("Could not open file"), QStringLiteral("Error"));
        return;
    }
    // Set only once the file is open, and before readFile, which takes the folder to enter from
    // it.
    openName_ = name;
    readFile(f);
}

void Tkconfig1::saveButtonClick() {
    // Off for the time of the saving, and on again if the file dialog is cancelled or the writing
    // fails. okButtonClick reads this state as the result.
    saveButton_->setEnabled(false);
    const QString name = dialogs().saveFile(this, QStringLiteral("Save"), QStringLiteral("K config (*.cfg)"),
                                            QString::fromStdString(currentFolder() + "/k.cfg"));
    if (name.isEmpty()) {
        saveButton_->setEnabled(true);
        return;
    }
    if (!writeKcfg(name.toLocal8Bit().toStdString(), values())) {
        dialogs().okCancel(this, QStringLiteral("Could not open file"), QStringLiteral("Error"));
        saveButton_->setEnabled(true);
        return;
    }
    enterFolder(QFileInfo(name).absolutePath().toStdString());
    showFolder(false);
    // Stored here because showFolder(false) updates the label and leaves the settings alone.
    main_.settings().lastPath = currentFolder();
}

void Tkconfig1::okButtonClick() {
    if (saveButton_->isEnabled()) {
        saveButtonClick();
        // Save left on: its file dialog was cancelled or the file could not
        // be written. Closing now would throw the edits away and have the
        // caller read the old k.cfg, so the dialog stays for another try or
        // for Cancel.
        if (saveButton_->isEnabled()) return;
    }
    accept();
}

void Tkconfig1::button1Click() {
    setValues(kcfgDefaults(helpDir()));
    // The defaults may be what the edits held already (a folder without
    // k.cfg shows them): Save still writes them.
    saveButton_->setEnabled(true);
}

void Tkconfig1::button2Click() {
    memo1_->setGeometry(8, 8, 609, 489);
    // Fitted at each click, as no layout keeps the memo at the dialog's size.
    memo1_->setGeometry(rect());
    memo1_->show();
    memo1_->raise();
}

bool Tkconfig1::eventFilter(QObject* obj, QEvent* ev) {
    // A click, a key or the focus reaching the visible help text closes it. Returning true ends
    // the event there, so it does nothing else; once the memo is hidden, events take the normal
    // way.
    if ((obj == memo1_ || obj == memo1_->viewport()) && memo1_->isVisible()) {
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::FocusIn:
            memo1_->hide();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void Tkconfig1::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    formActivate();
}

void Tkconfig1::changeEvent(QEvent* ev) {
    QDialog::changeEvent(ev);
    // This event also comes when the window loses activation, hence the test for being active.
    if (ev->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) formActivate();
}

void Tkconfig1::done(int r) {
    // QDialog's accept and reject both end in done, so the help text is put away however the
    // dialog closes and does not cover the next showing.
    memo1_->hide();
    QDialog::done(r);
    // The next showing reads the file again; cleared after the hiding, whose
    // change of the active window must not count as an activation.
    loaded_ = false;
}

void Tkconfig1::showModalFromMain() {
    keepShown(main_, this);
    exec();
    // Set whatever exec returned: after Cancel too, the process stays in the folder the dialog
    // entered.
    workdir = currentFolder();
    main_.qtHost().flush();
}
