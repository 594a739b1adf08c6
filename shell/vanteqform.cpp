// The model-builder dialog, Build.cfg and tmmodel.sh.
#include "shell/vanteqform.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>
#include <cstring>

#include "lang/output.h"
#include "platform/atomicfile.h"
#include "shell/dialogs.h"
#include "shell/modelcfg.h"
#include "shell/qtext.h"
#include "shell/scriptrunner.h"

// Edits the settings of a model build in a grid of text boxes, keeps them in a configuration file
// and starts the build script. Activation reads the file named by buildCfgName into the boxes,
// once per opening, with cfgLoaded as the mark. Typing enables Save, and that button's enabled
// state doubles as the record of unsaved changes, which OK consults. Text the program sets goes
// through put, which holds that signal back. OK then saves if needed, closes the form, sees that
// the script exists and runs it.
std::string buildCfgName = "Build.cfg";

namespace {
// The cast matters: tolower is undefined for a negative char, which a byte above 127 is where char
// is signed.
std::string lowercase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* kBuildHelp =
    "   Vanteq Configuration Utility\n\n"
    "The boxes of this form make Build.cfg, the configuration file that vanteq reads when it builds a model "
    "from its master file.\n\n"
    "Name for model bank: the workspace bank of the model; .bnk is added, and its index gets .ind.\n"
    "Name of default history bank: the bank of history data, with its extension (.bnk, .hbk or .cbk), which "
    "chooses the name of its index.\n"
    "Path to files for inclusion: the folder of the files the master file includes.\n"
    "Default Regression Limits, Base Year, First Month and Max Obs: the dates and size of the workspace.\n"
    "The last two boxes answer vanteq's two questions with y or n.\n\n"
    "Build.cfg has twelve lines, each a description, a semicolon and the value, for example:\n\n"
    "Name of workspace; hist.bnk\n"
    "Name of workspace index; hist.ind\n"
    "Name of default; macro.hbk\n"
    "Name of default index; macro.hin\n"
    "Path to files for inclusion; /opt/model\n"
    "Reserved for future use; x\n"
    "Default regression limits; 1972 2008 2025\n"
    "Default base year of workspace file; 1972\n"
    "First month covered; 1\n"
    "Default maximun number of observations per series in workspace; 600\n"
    "Do you wish to supply convergence test and subdivision manually?; n\n"
    "Is there a global declaration file \"global.inc\" to be included?; n\n\n"
    "OK saves the configuration when it was changed, then runs tmmodel.sh, which is written when it is "
    "missing: it runs vanteq on the file master and then make -frun.mak to compile the model.  An existing "
    "tmmodel.sh is run as it stands, so you may edit it.";
}  // namespace

// The edits are built before the Save button, so saveBtn_ is unset until the grid is complete. No
// edit may change its text before then, because the change handler uses that pointer.
TVantqForm::TVantqForm(QWidget* parent) : ModelForm(parent) {
    setObjectName(QStringLiteral("VantqForm"));
    setWindowTitle(QStringLiteral("Run Vanteq"));
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Puts the label in column 0 of the current row but leaves placing the edit, and advancing
    // row, to the caller. That lets the three regression limits share a row: the second and third
    // pass a null label. A maxlen of 0 keeps Qt's own limit.
    auto add = [&](const char* name, const char* label, const QString& def, int maxlen) {
        auto* e = new QLineEdit(def, this);
        e->setObjectName(QLatin1String(name));
        if (maxlen > 0) e->setMaxLength(maxlen);
        // Connected after the default text is in place, so the defaults do not count as a change.
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!filling_) saveBtn_->setEnabled(true);
        });
        if (label) grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        return e;
    };
    ws_ = add("WSBnkEdit", "Name for model bank", QStringLiteral("hist.bnk"), 70);
    grid->addWidget(ws_, row++, 1, 1, 3);
    hist_ = add("HistBankEdit", "Name of default history bank", QStringLiteral("macro.bnk"), 70);
    grid->addWidget(hist_, row++, 1, 1, 3);
    path_ = add("PathEdit", "Path to files for inclusion", qs(toolFolder()), 70);
    grid->addWidget(path_, row++, 1, 1, 3);
    rd1_ = add("rd1Edit", "Default Regression Limits,", QStringLiteral("1972"), 0);
    rd2_ = add("rd2Edit", nullptr, QStringLiteral("2008"), 0);
    rd3_ = add("rd3Edit", nullptr, QStringLiteral("2025"), 0);
    grid->addWidget(rd1_, row, 1);
    grid->addWidget(rd2_, row, 2);
    grid->addWidget(rd3_, row++, 3);
    dby_ = add("dbyEdit", "Default Base Year", QStringLiteral("1972"), 0);
    grid->addWidget(dby_, row++, 1);
    month_ = add("MonthEdit", "First Month", QStringLiteral("1"), 0);
    grid->addWidget(month_, row++, 1);
    obs_ = add("ObsEdit", "Default Max Obs", QStringLiteral("600"), 0);
    grid->addWidget(obs_, row++, 1);
    converge_ = add("ConvergeEdit", "Do you wish to supply convergence test and subdivision manually?",
                    QStringLiteral("n"), 70);
    grid->addWidget(converge_, row++, 1);
    global_ = add("GlobalEdit", "Is there a global declaration file \"global.inc\" to be included?",
                  QStringLiteral("n"), 70);
    grid->addWidget(global_, row++, 1);
    lay->addLayout(grid);

    QPushButton* load = addLabelledButton(lay, "LoadBtn", "&Load", "Load configuration from file.");
    saveBtn_ = addLabelledButton(lay, "SaveBtn", "&Save", "Save configuration to file.");
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = addButton(buttons, "OKBtn", "&OK");
    QPushButton* cancel = addButton(buttons, "CancelBtn", "&Cancel");
    QPushButton* helpBtn = addButton(buttons, "HelpBtn", "&Help");
    lay->addLayout(buttons);
    // Untouched defaults are not unsaved work, so OK on a fresh form goes straight to the build
    // without a save dialog.
    saveBtn_->setEnabled(false);

    help_ = new QPlainTextEdit(QString::fromLatin1(kBuildHelp), this);
    help_->setObjectName(QStringLiteral("VtqHelp"));
    help_->hide();
    // Both the help box and its viewport are watched, because in a Qt scroll area mouse events
    // arrive at the viewport and key events at the widget itself.
    help_->installEventFilter(this);
    help_->viewport()->installEventFilter(this);
    connect(help_, &QPlainTextEdit::textChanged, help_, &QWidget::hide);

    connect(ok, &QPushButton::clicked, this, [this] { okBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelBtnClick(); });
    connect(load, &QPushButton::clicked, this, [this] { loadBtnClick(); });
    connect(saveBtn_, &QPushButton::clicked, this, [this] { saveBtnClick(); });
    connect(helpBtn, &QPushButton::clicked, this, [this] { helpBtnClick(); });
}

// Finds an edit by the object name the constructor gave it; null when there is none of that name.
QLineEdit* TVantqForm::edit(const char* objectName) const { return findChild<QLineEdit*>(QLatin1String(objectName)); }

// setText emits textChanged before it returns, so raising filling_ around this one call is enough
// to keep Save as it was.
void TVantqForm::put(QLineEdit* e, const std::string& text) {
    filling_ = true;
    e->setText(qs(text));
    filling_ = false;
}

int TVantqForm::saveBuildCfg() {
    saveBtn_->setEnabled(false);
    const QString chosen =
        dialogs().saveFile(this, QStringLiteral("Save configuration"), QStringLiteral("CFG Files (*.cfg)"),
                           qs(buildCfgName));
    if (chosen.isEmpty()) {
        saveBtn_->setEnabled(true);
        return 27;
    }
    // The extension tests below look for lower case, so the name is folded first. The folded name
    // goes back into the box, which then shows what the file will hold.
    const std::string histbank = lowercase(ss(hist_->text()));
    put(hist_, histbank);
    // The bank's extension picks the index's: Macro.HBK is folded to macro.hbk, matches the second
    // test and gets .hin. The tests match anywhere in the name, and the first hit wins.
    const char* index = histbank.find(".bnk") != std::string::npos   ? ".ind"
                        : histbank.find(".hbk") != std::string::npos ? ".hin"
                        : histbank.find(".cbk") != std::string::npos ? ".cin"
                                                                     : nullptr;
    // Refused before buildCfgName changes or a file is opened, so the existing configuration stays
    // as it was.
    if (!index) {
        dialogs().okBox(this, QStringLiteral("Warning:  invalid extension for the history bank."),
                        QStringLiteral("Warning"));
        return -1;
    }
    buildCfgName = ss(chosen);
    // Written beside the file and put in its place when complete.
    AtomicFile file(buildCfgName);
    FILE* f = file.open();
    if (!f) {
        dialogs().okBox(this, QStringLiteral("Could not open file"), QStringLiteral("Error"));
        // The edits are still unsaved, so Save is enabled again and a later OK will try once more.
        saveBtn_->setEnabled(true);
        return -1;
    }
    // Both extensions are appended below, so the box's own must be gone first: hist.bnk is meant
    // to yield hist.bnk and hist.ind, not hist.bnk.bnk.
    const std::string ws = rootof(ss(ws_->text()));
    put(ws_, ws);
    // Returns the bytes by value. The temporary lives until the end of the whole fprintf
    // statement, so constData() is valid there but must not be kept in a pointer beyond it.
    auto t = [](QLineEdit* e) { return e->text().toLocal8Bit(); };
    // These twelve lines are a format shared with vanteq. Keep their order and wording, including
    // the spelling "maximun".
    std::fprintf(f, "Name of workspace; %s%s\n", ws.c_str(), ".bnk");
    std::fprintf(f, "Name of workspace index; %s%s\n", ws.c_str(), ".ind");
    std::fprintf(f, "Name of default; %s\n", histbank.c_str());
    std::fprintf(f, "Name of default index; %s%s\n", rootof(histbank).c_str(), index);
    std::fprintf(f, "Path to files for inclusion; %s\n", t(path_).constData());
    // No box feeds this line; it holds the sixth place so that the lines after it keep theirs.
    std::fprintf(f, "Reserved for future use; %s\n", "x");
    std::fprintf(f, "Default regression limits; %s %s %s\n", t(rd1_).constData(), t(rd2_).constData(),
                 t(rd3_).constData());
    std::fprintf(f, "Default base year of workspace file; %s\n", t(dby_).constData());
    std::fprintf(f, "First month covered; %s\n", t(month_).constData());
    std::fprintf(f, "Default maximun number of observations per series in workspace; %s\n", t(obs_).constData());
    std::fprintf(f, "Do you wish to supply convergence test and subdivision manually?; %s\n",
                 t(converge_).constData());
    std::fprintf(f, "Is there a global declaration file \"global.inc\" to be included?; %s\n", t(global_).constData());
    // The write counts as done only once commit succeeds; otherwise Save is enabled again, as
    // after a failed open.
    if (!file.commit()) {
        dialogs().okBox(this, QStringLiteral("Could not open file"), QStringLiteral("Error"));
        saveBtn_->setEnabled(true);
        return -1;
    }
    return 0;
}

// Takes over f: callers must not close it afterwards.
void TVantqForm::loadBuildCfg(FILE* f) {
    BuildCfgValues v;
    readBuildCfgValues(f, v);
    const std::pair<QLineEdit*, const std::optional<std::string>*> items[] = {
        {ws_, &v.ws},   {hist_, &v.hist},   {path_, &v.path}, {rd1_, &v.rd1},           {rd2_, &v.rd2},
        {rd3_, &v.rd3}, {dby_, &v.dby},     {month_, &v.month}, {obs_, &v.obs},         {converge_, &v.converge},
        {global_, &v.global}};
    // A value the file did not supply is empty here, and its box keeps the text it had.
    for (const auto& [e, value] : items)
        if (*value) put(e, **value);
    // Must follow the loop, since it copies the second limit from its box: with 2008 just loaded
    // there, the third becomes 2008 too.
    if (v.rd3FromRd2) put(rd3_, ss(rd2_->text()));
    // The boxes now match the file, so any change typed before the load no longer counts as
    // unsaved.
    saveBtn_->setEnabled(false);
}

void TVantqForm::okBtnClick() {
    // Only -1 stops here and leaves the form open; a cancelled save dialog gives 27 and goes on to
    // the build.
    if (saveBtn_->isEnabled() && saveBuildCfg() == -1) return;
    close();
    if (writeScript("tmmodel", kTmmodelLines, toolFolder()) != 0) {
        rprintf("Cannot open %s.\n", "tmmodel.sh");
        return;
    }
    // The form is already closed, so the script runs under the parent window.
    runScript(parentWidget(), "tmmodel.sh");
    // Makes the next activation read the file afresh.
    cfgLoaded = 0;
}

void TVantqForm::cancelBtnClick() { close(); }

void TVantqForm::saveBtnClick() {
    if (saveBuildCfg() != -1) saveBtn_->setEnabled(false);
}

void TVantqForm::loadBtnClick() {
    const QString chosen = dialogs().openFile(this, QStringLiteral("Load configuration"),
                                              QStringLiteral("CFG Files (*.CFG *.cfg);;All files (*)"),
                                              qs(buildCfgName));
    // A cancelled dialog loads nothing.
    if (chosen.isEmpty()) return;
    const std::string name = ss(chosen);
    FILE* f = std::fopen(name.c_str(), "r");
    if (!f) {
        rprintf("\nError:  cannot open file \"%s\".\n", name.c_str());
        dialogs().okBox(this, QStringLiteral("Could not open file"), QStringLiteral("Error"));
        return;
    }
    // Set only once the file has opened, so a failed load leaves the current name in use.
    buildCfgName = name;
    loadBuildCfg(f);
}

void TVantqForm::helpBtnClick() {
    showHelp(help_);
}

bool TVantqForm::eventFilter(QObject* obj, QEvent* ev) {
    // The help box gets the event first; when hideHelpOn returns true, the base class does not see
    // it.
    return hideHelpOn(help_, obj, ev) || ModelForm::eventFilter(obj, ev);
}

void TVantqForm::formActivate() {
    help_->hide();
    if (buildCfgName.empty()) return;
    FILE* f = std::fopen(buildCfgName.c_str(), "r");
    if (!f) {
        activationBox(QStringLiteral("Could not open file"), QStringLiteral("Error"));
        // cfgLoaded is left at 0, so the next activation tries the file again.
        return;
    }
    // A window is activated again whenever it regains focus, for instance after a dialog. Reading
    // the file then would overwrite what the user has typed, so a loaded form just closes it.
    if (cfgLoaded == 0)
        loadBuildCfg(f);
    else
        std::fclose(f);
    cfgLoaded = 1;
}
