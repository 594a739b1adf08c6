// The Tylomod run dialog: its controls, the run configuration, the script
// editor with its draft, and the run.
#include "shell/tmrunform.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include "lang/output.h"
#include "platform/atomicfile.h"
#include "shell/dialogs.h"
#include "shell/edittext.h"
#include "shell/fixtoolforms.h"
#include "shell/maintools.h"
#include "shell/mainwindow.h"
#include "shell/placement.h"
#include "shell/qtext.h"
#include "shell/qthost.h"
#include "shell/scriptrunner.h"

// Collects the settings of a model run, writes them to the model's .cfg file and runs a shell
// script that starts the model. formActivate and loadBtnClick fill the controls from a .cfg file
// through readModelRunConfig and add the names that only the program's settings keep.
// createBatBtnClick drafts the script into the editor, where it can be changed. okBtnClick then
// works in a fixed order: fix-tool dialogs, configuration, settings, script, run. Whether the Save
// button is enabled is shared state: it marks editor text that is not yet on disk.
std::string TTmRunFm::kuvoPath;

namespace {
std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}
// Text of blanks and tabs only gives an empty string. That case is caught first because substr
// would throw for npos.
std::string trimBoth(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    return a == std::string::npos ? std::string() : trimRight(s.substr(a));
}

// True for regular files only, so a folder that happens to be called Run.sh does not pass as a
// script. stat follows links, so a link to a script does.
bool fileThere(const std::string& name) {
    struct stat st{};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A path that ends in a slash gives an empty name, which batchSearchBtnClick checks for.
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A script name without an extension gets ".sh" (a dot in a folder name
// does not count).
std::string withScriptExt(const std::string& name) {
    return baseName(name).find('.') == std::string::npos ? name + ".sh" : name;
}

// Finds the program the drafted script calls for the EXOG step. A path set in kuvoPath wins;
// otherwise Linux names the running executable, and if that fails the bare name is left for the
// shell to look up.
std::string runningProgram() {
    if (!TTmRunFm::kuvoPath.empty()) return TTmRunFm::kuvoPath;
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "kuvo";
    // readlink returns a length and writes no terminating zero, so the string is cut to n here.
    buf.resize(static_cast<size_t>(n));
    return buf;
}

bool writeText(const std::string& name, const std::string& text) { return writefileatomic(name, text); }

// The constructor converts this with fromLatin1, so characters outside Latin-1 would come out
// wrong.
const char* kHelp =
    "                 Run Tylomod Model Configuration File Utility\n\n"
    "This form writes the model's run configuration, MODEL.cfg (MODEL is the Model File Name), and runs "
    "the model's script.\n\n"
    "Title of run, Start date, End date, Macro Eq Start date, Discrepancy year, Use All Data, Vector and "
    "Macro Fixes Files, Forecast Bank Root Name, Start Debug in Year and Maximum Iterations go into "
    "MODEL.cfg as they stand.  The Type of Simulation decides its last four lines: Deterministic, "
    "Stochastic (the number of runs and which errors are drawn) or Optimizing (the optimization "
    "specification file).\n\n"
    "Load Config reads a configuration file back into the form.  When the form is shown it reads the "
    "configuration of the model run last.\n\n"
    "The box below holds the script that runs the model.  Draft Batch File writes one from the form: it "
    "copies the historical bank to the forecast bank, runs the EXOG file through a second kuvo (by "
    "RunXog.add), runs Quorlixer and Rostle when their fixes files are named, runs the model and, when the "
    "script is given a simulation name, copies the configuration, the forecast banks and the fix inputs "
    "to files of that name.  Edit it as you like; Save Batch File writes it (Run.sh is the recommended "
    "name) and Browse loads another script of the working folder.\n\n"
    "Configure Quorlixer and Configure Brannixer show the two fix tools' dialogs first, to configure "
    "them only.\n\n"
    "OK: the fix-tool dialogs when checked; MODEL.cfg is written; the names of the run are remembered; a "
    "changed script is saved; the script is run with the simulation name as its argument, and kuvo waits "
    "until it ends.";
}  // namespace

// Either fix-tool dialog may be null. okBtnClick then skips configuring it, and the drafted script
// falls back on a fixed input name.
TTmRunFm::TTmRunFm(TMain& main, TQuorlixFm* quorlix, TBrannixFm* brannix)
    : ModelForm(&main), main_(main), quorlix_(quorlix), brannix_(brannix) {
    setObjectName(QStringLiteral("TmRunFm"));
    setWindowTitle(QStringLiteral("Tylomod Run Specification"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    int row = 0;
    // Adds a label and its edit as the next grid row and moves row on, so the order of the calls
    // is the order on the form.
    auto field = [&](const char* name, const char* label, const char* value) {
        auto* l = new QLabel(QString::fromLatin1(label), this);
        QLineEdit* e = lineEdit(name, value);
        left->addWidget(l, row, 0);
        left->addWidget(e, row++, 1);
        return e;
    };
    titleEd_ = field("TitleEd", "Title of run", "Demonstration ");
    startEd_ = field("StartEd", "Start date", "1995");
    endEd_ = field("EndEd", "End date", "2010");
    macEqStartEd_ = field("MacEqStartEd", "Macro Eq Start date", "2003");
    discrepEd_ = field("DiscrepEd", "Discrepancy year", "1995");
    useAllCb_ = new QCheckBox(QStringLiteral("Use All Data"), this);
    useAllCb_->setObjectName(QStringLiteral("UseAllCb"));
    useAllCb_->setChecked(true);
    left->addWidget(useAllCb_, row++, 1);
    brannixEd_ = field("BrannixEd", "Vector Fixes File", "Brannixes");
    quorlixEd_ = field("QuorlixEd", "Macro Fixes File", "Quorlixes");
    runEd_ = field("RunEd", "Forecast Bank Root Name", "base");
    debugEd_ = field("DebugEd", "Start Debug in Year", "3200");
    maxItEd_ = field("MaxItEd", "Maximum Iterations", "100");
    // Built by hand and not by field because the label is kept: simTypeRGClick enables and greys
    // it together with its edit.
    optLabel_ = new QLabel(QStringLiteral("Optimization specification file"), this);
    optLabel_->setObjectName(QStringLiteral("OptLabel"));
    optEdit_ = lineEdit("OptEdit", "OptSpec.opt");
    left->addWidget(optLabel_, row, 0);
    left->addWidget(optEdit_, row++, 1);
    auto* loadBtn = new QPushButton(QStringLiteral("&Load Config from file"), this);
    loadBtn->setObjectName(QStringLiteral("LoadBtn"));
    left->addWidget(loadBtn, row++, 1);
    histBankName_ = field("HistBankName", "Historical Bank Root Name, if different than the Forecast Bank", "hist");
    modelEd_ = field("ModelEd", "Model File Name:", "tylo");
    simBankName_ = field("SimBankName", "Store Simulation as:", "sim");
    exogFileName_ = field("ExogFileName", "EXOG --  root name of the .xog file:", "");

    auto* group = new QGroupBox(QStringLiteral("Type of Simulation"), this);
    group->setObjectName(QStringLiteral("SimTypeRG"));
    auto* gl = new QVBoxLayout(group);
    const char* types[] = {"Deterministic", "Stochastic", "Optimizing"};
    for (int i = 0; i < 3; ++i) {
        simType_[i] = new QRadioButton(QString::fromLatin1(types[i]), group);
        simType_[i]->setObjectName(QLatin1String(types[i]));
        gl->addWidget(simType_[i]);
        // clicked comes from the user and not from setChecked, so simTypeRGClick can check the
        // button itself without being called again. The index i has to match the SimType values.
        connect(simType_[i], &QRadioButton::clicked, this, [this, i] { simTypeRGClick(static_cast<SimType>(i)); });
    }
    left->addWidget(group, row++, 0, 1, 2);
    auto* stochPan = new QWidget(this);
    stochPan->setObjectName(QStringLiteral("StochPan"));
    auto* sl = new QHBoxLayout(stochPan);
    label11_ = new QLabel(QStringLiteral("Number of runs"), stochPan);
    label11_->setObjectName(QStringLiteral("Label11"));
    edit1_ = new QLineEdit(QStringLiteral("50"), stochPan);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    addErrCB_ = new QCheckBox(QStringLiteral("Additive errors"), stochPan);
    addErrCB_->setObjectName(QStringLiteral("AddErrCB"));
    coefCB_ = new QCheckBox(QStringLiteral("Coefficient errors"), stochPan);
    coefCB_->setObjectName(QStringLiteral("CoefCB"));
    for (QWidget* wgt : {static_cast<QWidget*>(label11_), static_cast<QWidget*>(edit1_),
                         static_cast<QWidget*>(addErrCB_), static_cast<QWidget*>(coefCB_)})
        sl->addWidget(wgt);
    left->addWidget(stochPan, row++, 0, 1, 2);
    mfCheckBox_ = new QCheckBox(QStringLiteral("Configure Quorlixer"), this);
    mfCheckBox_->setObjectName(QStringLiteral("MFCheckBox"));
    vfCheckBox_ = new QCheckBox(QStringLiteral("Configure Brannixer"), this);
    vfCheckBox_->setObjectName(QStringLiteral("VFCheckBox"));
    left->addWidget(mfCheckBox_, row, 0);
    left->addWidget(vfCheckBox_, row++, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = addButton(buttons, "OKBtn", "&OK");
    QPushButton* cancel = addButton(buttons, "CancelBtn", "&Cancel");
    QPushButton* help = addButton(buttons, "HelpButton", "&Help");
    left->addLayout(buttons, row++, 0, 1, 2);
    top->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* batchButtons = new QHBoxLayout;
    QPushButton* browse = addButton(batchButtons, "BatchSearchBtn", "Browse");
    saveBtn_ = addButton(batchButtons, "SaveBtn", "Save Batch File");
    QPushButton* draft = addButton(batchButtons, "CreateBatBtn", "Draft Batch File");
    right->addLayout(batchButtons);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("Edit"));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab goes into the script as a character instead of moving to the next control.
    edit_->setTabChangesFocus(false);
    edit_->setCenterOnScroll(false);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    edit_->setFont(mono);
    right->addWidget(edit_, 1);
    top->addLayout(right, 1);
    // The editor's popup is the standard one: Cut, Copy and Paste on the
    // clipboard, as the shortcuts do.

    helpMemo_ = new QPlainTextEdit(QString::fromLatin1(kHelp), this);
    helpMemo_->setObjectName(QStringLiteral("HelpMemo"));
    helpMemo_->hide();
    // Both objects need the filter: keys arrive at the text widget, mouse clicks at its viewport.
    helpMemo_->installEventFilter(this);
    helpMemo_->viewport()->installEventFilter(this);
    connect(helpMemo_, &QPlainTextEdit::textChanged, helpMemo_, &QWidget::hide);

    // filling_ is set while editBtnClick loads a file, so that loading does not count as an edit
    // and leave Save enabled.
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!filling_) saveBtn_->setEnabled(true);
    });
    connect(ok, &QPushButton::clicked, this, [this] { okBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelBtnClick(); });
    connect(help, &QPushButton::clicked, this, [this] { helpButtonClick(); });
    connect(loadBtn, &QPushButton::clicked, this, [this] { loadBtnClick(); });
    connect(browse, &QPushButton::clicked, this, [this] { batchSearchBtnClick(); });
    connect(saveBtn_, &QPushButton::clicked, this, [this] { saveBtnClick(); });
    connect(draft, &QPushButton::clicked, this, [this] { createBatBtnClick(); });

    saveBtn_->setEnabled(false);
    simType_[0]->setChecked(true);
    // setChecked sends no clicked signal, so the call is needed to grey the stochastic and
    // optimizing controls at the start.
    simTypeRGClick(SimType::Deterministic);
    // Both kinds of error are preset although greyed, so a user who picks Stochastic starts with
    // both on.
    addErrCB_->setChecked(true);
    coefCB_->setChecked(true);
    batchFileName = "Run.sh";
}

// Makes an edit with its object name and length limit but puts it in no layout; the caller places
// it.
QLineEdit* TTmRunFm::lineEdit(const char* name, const char* value, int maxLength) {
    auto* e = new QLineEdit(QString::fromLatin1(value), this);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

void TTmRunFm::put(QLineEdit* e, const std::string& value) { e->setText(qs(value)); }

std::string TTmRunFm::text(QLineEdit* e) const { return ss(e->text()); }

// Deterministic is also the answer when no button is checked.
SimType TTmRunFm::simType() const {
    for (int i = 0; i < 3; ++i)
        if (simType_[i]->isChecked()) return static_cast<SimType>(i);
    return SimType::Deterministic;
}

// Checks the type's button and enables just the controls that type uses. The values in greyed
// controls are kept, and okBtnClick ignores them when it writes the configuration.
void TTmRunFm::simTypeRGClick(SimType t) {
    simType_[static_cast<int>(t)]->setChecked(true);
    const bool stoch = t == SimType::Stochastic, opt = t == SimType::Optimizing;
    optEdit_->setEnabled(opt);
    optLabel_->setEnabled(opt);
    for (QWidget* wgt : {static_cast<QWidget*>(edit1_), static_cast<QWidget*>(addErrCB_),
                         static_cast<QWidget*>(coefCB_), static_cast<QWidget*>(label11_)})
        wgt->setEnabled(stoch);
    // Reading a deterministic or a complete stochastic configuration leaves the word none in this
    // field. Switching to Optimizing puts the usual file name back, but a name the user has typed
    // stays.
    if (opt && optEdit_->text() == QLatin1String("none")) optEdit_->setText(QStringLiteral("OptSpec.opt"));
}

void TTmRunFm::helpButtonClick() {
    showHelp(helpMemo_);
}

bool TTmRunFm::eventFilter(QObject* obj, QEvent* ev) {
    return hideHelpOn(helpMemo_, obj, ev) || ModelForm::eventFilter(obj, ev);
}

// ---- the run configuration

void TTmRunFm::readModelRunConfig(FILE* f, const std::string& name) {
    const std::string base = baseName(name);
    const size_t dot = base.find('.');
    // The model name comes from the file's own name: /work/tylo.cfg gives tylo. A name without a
    // dot clears the field.
    put(modelEd_, dot == std::string::npos ? std::string() : base.substr(0, dot));
    ModelRunValues v;
    readModelRunValues(f, v);
    // The places follow the first twelve lines okBtnClick writes, so both lists must change
    // together. Place 5 is null because it belongs to the Use All Data box. The run name is there
    // twice, for the vam file and the bank; the later value is the one that stays.
    QLineEdit* heads[12] = {titleEd_, startEd_, endEd_,  macEqStartEd_, discrepEd_, nullptr,
                            brannixEd_, quorlixEd_, runEd_, runEd_, debugEd_, maxItEd_};
    for (int i = 0; i < 12; ++i) {
        if (heads[i])
            put(heads[i], v.head[i]);
        else
            useAllCb_->setChecked(!v.head[i].empty() && (v.head[i][0] == 'y' || v.head[i][0] == 'Y'));
    }
    // Without a simulation type the twelve general values are already in the form, and the type
    // controls keep their state.
    if (!v.type) return;
    switch (*v.type) {
    case SimType::Optimizing:
        simTypeRGClick(SimType::Optimizing);
        put(optEdit_, v.opt);
        break;
    case SimType::Deterministic:
        // A deterministic configuration also resets the other types' controls: 50 runs, no errors
        // and none as the optimization file.
        simTypeRGClick(SimType::Deterministic);
        edit1_->setText(QStringLiteral("50"));
        addErrCB_->setChecked(false);
        coefCB_->setChecked(false);
        optEdit_->setText(QStringLiteral("none"));
        break;
    case SimType::Stochastic:
        // Values that were read are shown even if the stochastic lines stop early. Enabling the
        // panel and setting the optimization file to none wait until stochComplete is true.
        simType_[1]->setChecked(true);
        put(edit1_, v.draws);
        if (v.addErr) addErrCB_->setChecked(*v.addErr);
        if (v.coefErr) coefCB_->setChecked(*v.coefErr);
        if (v.stochComplete) {
            simTypeRGClick(SimType::Stochastic);
            optEdit_->setText(QStringLiteral("none"));
        }
        break;
    }
}

// These three names are not in the .cfg file, so they come from the settings, where the last OK
// put them. Both callers run this after readModelRunConfig.
void TTmRunFm::putRemembered() {
    const Settings& s = main_.settings();
    put(histBankName_, s.lastTmModelHistName);
    put(simBankName_, s.lastTmModelSimName);
    put(exogFileName_, s.exogFileName);
}

void TTmRunFm::formActivate() {
    const std::string model = main_.settings().lastTmModelRun;
    // No model has been run yet, so the form keeps the constructor's values.
    if (model.empty()) return;
    const std::string name = model + ".cfg";
    FILE* f = std::fopen(name.c_str(), "r");
    if (!f) {
        activationBox(QStringLiteral("Could not open file"), QStringLiteral("Error"));
        return;
    }
    // Only the first successful activation reads the values. Later ones would overwrite what the
    // user has typed, so they just close the file.
    if (cfgLoaded == 0) {
        readModelRunConfig(f, name);
        putRemembered();
    } else {
        std::fclose(f);
    }
    cfgLoaded = 1;
    if (batchFileName.empty()) batchFileName = "Run.sh";
    // A script the user is editing is not replaced by the file on disk.
    if (fileThere(batchFileName) && !saveBtn_->isEnabled()) editBtnClick();
}

void TTmRunFm::loadBtnClick() {
    const QString chosen =
        dialogs().openFile(this, QStringLiteral("Open Model Configuration File"),
                           QStringLiteral("Model configuration files (*.cfg);;All Files (*)"),
                           qs(main_.settings().lastTmModelRun + ".cfg"));
    // A cancelled dialog loads nothing.
    if (chosen.isEmpty()) return;
    const std::string name = ss(chosen);
    FILE* f = std::fopen(name.c_str(), "r");
    if (!f) {
        rprintf("Cannot open %s.\n", name.c_str());
        main_.qtHost().flush();
        return;
    }
    // Loading does not change lastTmModelRun; only OK does, once the configuration is written.
    // Until then the file dialog and formActivate go on using the model run last.
    readModelRunConfig(f, name);
    putRemembered();
    main_.qtHost().flush();
}

// ---- the script editor

void TTmRunFm::editBtnClick() {
    // Loads the script named by batchFileName into the editor, or empties the editor when there is
    // no name. Either way the editor ends up enabled and counts as unchanged.
    if (!batchFileName.empty()) {
        const std::string name = withScriptExt(batchFileName);
        FILE* f = std::fopen(name.c_str(), "r");
        if (!f) {
            dialogs().okBox(this, QStringLiteral("Warning!  File does not exist; creating file."), QString());
            // w+ creates the file and also allows reading, so the code below reads it as an empty
            // script without a case of its own.
            f = std::fopen(name.c_str(), "w+");
            if (!f) {
                dialogs().okBox(this, QStringLiteral("\nWarning:  cannot create file.  Returning..."), QString());
                return;
            }
        }
        QByteArray content;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, static_cast<qsizetype>(n));
        std::fclose(f);
        // A script from Windows loses its carriage returns: sh would take
        // them as part of every word.
        filling_ = true;
        edit_->setPlainText(fromFileBytes(content).text);
        filling_ = false;
    } else {
        // Clearing raises textChanged too, so it needs the same guard as loading.
        filling_ = true;
        edit_->clear();
        filling_ = false;
    }
    edit_->show();
    edit_->setEnabled(true);
    // From here the editor matches the file. formActivate may now reload it, and OK has nothing to
    // save.
    saveBtn_->setEnabled(false);
}

// Returns 0 when the script is written, 27 when the file dialog is cancelled and -1 when writing
// fails. In the last two cases Save stays enabled, so the text still counts as unsaved.
int TTmRunFm::saveBtnClick() {
    batchFileName = withScriptExt(batchFileName);
    const QString chosen = dialogs().saveFile(this, QStringLiteral("Save Batch File"),
                                              QStringLiteral("Shell scripts (*.sh);;All Files (*)"), qs(batchFileName));
    if (chosen.isEmpty()) {
        edit_->setEnabled(true);
        return 27;
    }
    // The chosen path becomes the current script, which is also the one OK runs.
    batchFileName = ss(chosen);
    std::string body = ss(edit_->toPlainText());
    // Ends the last line when the user has not; an empty script stays empty.
    if (!body.empty() && body.back() != '\n') body += '\n';
    if (!writeText(batchFileName, body)) {
        rprintf("Cannot open %s.\n", batchFileName.c_str());
        main_.qtHost().flush();
        return -1;
    }
    saveBtn_->setEnabled(false);
    edit_->show();
    edit_->setEnabled(true);
    return 0;
}

void TTmRunFm::batchSearchBtnClick() {
    const QString chosen = dialogs().openFile(this, QStringLiteral("Open Model Batch File"),
                                              QStringLiteral("Shell scripts (*.sh);;All Files (*)"), qs(batchFileName));
    // A cancelled dialog loads nothing.
    if (chosen.isEmpty()) return;
    // Only the file name is kept, so the script has to be in the working folder. One picked
    // elsewhere is accepted only if a file of that name is here as well.
    std::string name = baseName(ss(chosen));
    if (name.empty()) return;
    name = withScriptExt(name);
    if (!fileThere(name)) {
        rprintf("Cannot open %s.\n", name.c_str());
        main_.qtHost().flush();
        return;
    }
    // Set only after the check, so a failed choice leaves the current script as it was.
    batchFileName = name;
    editBtnClick();
}

void TTmRunFm::createBatBtnClick() {
    QLineEdit* trimmed[] = {modelEd_, histBankName_, runEd_, quorlixEd_, brannixEd_};
    // The trimmed names go back into the edits, so the configuration OK writes later uses the same
    // names as the script.
    for (QLineEdit* e : trimmed) put(e, trimBoth(text(e)));
    const std::string M = text(modelEd_), H = text(histBankName_), R = text(runEd_), Q = text(quorlixEd_),
                      B = text(brannixEd_);
    // The fix inputs as their dialogs name them, without the extension a
    // save there adds to the edit.
    const std::string qin = Q.empty() ? std::string()
                                      : rootof(quorlix_ ? ss(quorlix_->edit(1)->text()) : std::string("Macrofix"));
    const std::string bin = B.empty() ? std::string()
                                      : rootof(brannix_ ? ss(brannix_->edit(1)->text()) : std::string("vectors"));
    // These names go into the script's lines without quotes, so they are checked before anything
    // is written. If they are refused, the editor keeps its text.
    if (!plainNames({M, H, R, qin, bin})) {
        main_.qtHost().flush();
        return;
    }
    const std::string exog = trimBoth(text(exogFileName_));
    if (!exog.empty()) {
        // With the bank base and the file exo this opens base as workspace and as vam bank b, adds
        // exo.xog, then goes back to workspace ws, closes b and quits.
        const std::string add = "# Exogenous routines.\nwsb " + R + "\nvam " + R + " b\ndvam b\nadd " + exog +
                                ".xog\nwsb ws\nclose b\nq\n";
        // Written while drafting, not when the run starts. A later change of the forecast bank or
        // the EXOG name takes effect only with a new draft.
        if (!writeText("RunXog.add", add)) {
            rprintf("Cannot open %s.\r\n", "RunXog.add");
            main_.qtHost().flush();
            return;
        }
    }
    const std::string pause = shline("pause", toolFolder());
    std::string t;
    auto line = [&t](const std::string& l) { t += l + "\n"; };
    line("#   RUN.BAT - Run " + M + ".");
    line("#   Call this batch file with an argument!  (To Save fixes & results)");
    line("#   Specify title & other parameters in " + M + ".cfg");
    line("");
    // Copies the history over the forecast bank, so that the run starts from it: hist and base
    // give cp hist.bnk base.bnk, then the same for .ind and .vam. With equal names cp would refuse
    // to copy a file onto itself, so the step is left out.
    if (!H.empty() && H != R) {
        for (const char* ext : {".bnk", ".ind", ".vam"}) line("cp " + H + ext + " " + R + ext);
    }
    line("");
    if (!exog.empty()) {
        // A second kuvo changes the run's banks; in batch mode it writes no
        // settings, so this program's KREG.INI stays as it is.
        line(shsingle(runningProgram()) + " --batch RunXog.add");
        line("");
    }
    // An empty fixes file name means the run has no such fixes: this step and the matching .mfx
    // copy at the end are both left out. The Rostle step and the .vfx copy follow the same rule.
    if (!Q.empty()) {
        line("Quorlixer");
        line("# Macrofixes have been processed, type spacebar...");
        line(pause);
        line("");
    }
    if (!B.empty()) {
        line("Rostle");
        line("# Fixes have been processed, type spacebar...");
        line(pause);
        line("");
    }
    // The path is needed because the shell does not look for programs in the current folder unless
    // PATH names it.
    line("./" + M);
    line("");
    // The copies are made only if the script gets a simulation name as its argument. For sim and
    // the bank base the script copies base.bnk to sim.bnk, and likewise the other files. The
    // quotes keep a name with blanks in one piece.
    line("if [ -n \"$1\" ]; then");
    line("cp " + M + ".cfg \"$1.cfg\"");
    for (const char* ext : {"bnk", "ind", "vam"}) line("cp " + R + "." + ext + " \"$1." + ext + "\"");
    if (!Q.empty()) line("cp " + qin + ".mfx \"$1.mfx\"");
    if (!B.empty()) line("cp " + bin + ".vfx \"$1.vfx\"");
    line("fi");
    line("");
    line(pause);
    edit_->setPlainText(qs(t));
    // A draft exists only in the editor, so it is marked as changed: OK will then offer to save
    // it, and formActivate will not replace it with the file on disk.
    saveBtn_->setEnabled(true);
}

// ---- OK and Cancel

void TTmRunFm::okBtnClick() {
    // Clears the flag and then shows the dialog modally, so OK goes on only after the user has
    // closed it.
    auto configure = [this](TFixToolFm* form, char& flag) {
        flag = 0;
        centreOnScreen(form);
        const QRect wa = main_.workArea();
        const Rect r = keepOnScreen(Rect{form->x(), form->y(), form->width(), form->height()}, wa.width(), wa.height());
        form->move(wa.x() + r.left, wa.y() + r.top);
        form->exec();
    };
    if (mfCheckBox_->isChecked() && quorlix_) configure(quorlix_, quorlixRunFlag);
    if (vfCheckBox_->isChecked() && brannix_) configure(brannix_, brannixRunFlag);

    // Only blanks at the end go, so the preset title loses its last blank. The trimmed text is put
    // back because the lines below read the edits again.
    for (QLineEdit* e : {titleEd_, brannixEd_, quorlixEd_, runEd_, optEdit_, histBankName_, modelEd_, simBankName_})
        put(e, trimRight(text(e)));
    const std::string cfg = text(modelEd_) + ".cfg";
    // Written beside the file and put in its place when complete.
    AtomicFile file(cfg);
    FILE* f = file.open();
    // On failure the dialog stays open, and neither the settings nor the script have been touched.
    if (!f) {
        rprintf("Cannot open %s\n", cfg.c_str());
        main_.qtHost().flush();
        return;
    }
    const SimType type = simType();
    const bool opt = type == SimType::Optimizing, stoch = type == SimType::Stochastic;
    auto yn = [](bool b) { return b ? "yes" : "no"; };
    // readModelRunConfig puts the first twelve values back by their position, so a line added,
    // dropped or moved here needs the same change there.
    std::fprintf(f, "Title of run   ;%s\n", text(titleEd_).c_str());
    std::fprintf(f, "Start year     ;%s\n", text(startEd_).c_str());
    std::fprintf(f, "Finish year    ;%s\n", text(endEd_).c_str());
    std::fprintf(f, "Start MacEq yr ;%s\n", text(macEqStartEd_).c_str());
    std::fprintf(f, "Discrepancy yr ;%s\n", text(discrepEd_).c_str());
    std::fprintf(f, "Use all data?  ;%s\n", yn(useAllCb_->isChecked()));
    std::fprintf(f, "Brannix file    ;%s\n", text(brannixEd_).c_str());
    std::fprintf(f, "MacroFix file  ;%s\n", text(quorlixEd_).c_str());
    // The same name goes out twice, because the form has a single field for the vam file and the
    // bank.
    std::fprintf(f, "Vam file       ;%s\n", text(runEd_).c_str());
    std::fprintf(f, "K bank         ;%s\n", text(runEd_).c_str());
    std::fprintf(f, "Debug start yr ;%s\n", text(debugEd_).c_str());
    std::fprintf(f, "Max iterations ;%s\n", text(maxItEd_).c_str());
    // All four closing lines are written for each type, with neutral values where they do not
    // apply. Deterministic gives none, 0, no, no; Stochastic with the presets gives none, 50, yes,
    // yes; Optimizing gives its file name, 0, no, no.
    std::fprintf(f, "Optimization specification file; %s\n", opt ? text(optEdit_).c_str() : "none");
    std::fprintf(f, "Number of random draws; %s\n", stoch ? text(edit1_).c_str() : "0");
    std::fprintf(f, "Additive random errors; %s\n", yn(stoch && addErrCB_->isChecked()));
    std::fprintf(f, "Random coefficients; %s\n", yn(stoch && coefCB_->isChecked()));
    if (!file.commit()) {
        rprintf("Cannot open %s\n", cfg.c_str());
        main_.qtHost().flush();
        return;
    }

    // The names are remembered only after the configuration is in place, so the next activation
    // looks for a .cfg file that was really written.
    Settings& s = main_.settings();
    s.lastTmModelRun = text(modelEd_);
    s.lastTmModelHistName = text(histBankName_);
    s.lastTmModelSimName = text(simBankName_);
    s.exogFileName = text(exogFileName_);

    if (saveBtn_->isEnabled()) saveBtnClick();
    // Read after the save, because the save dialog can change batchFileName.
    std::string batch = batchFileName;
    if (!fileThere(batch)) {
        // Run.sh stands in when the chosen script is missing. Only the local name changes, so
        // batchFileName still holds the user's choice.
        if (fileThere("Run.sh")) {
            rprintf("\nWarning:  Cannot open %s.\n", batch.c_str());
            rprintf("Running Run.sh instead.\n");
            main_.qtHost().flush();
            dialogs().okBox(this, QStringLiteral("Running Run.sh instead."), QStringLiteral("Warning"));
            batch = "Run.sh";
        } else {
            rprintf("\nError:  Cannot open %s.\n", batch.c_str());
            main_.qtHost().flush();
            dialogs().okBox(this, QStringLiteral("Error:  Cannot open batch file."), QStringLiteral("Error"));
            // With neither script there is nothing to run. The dialog stays open, but the
            // configuration and the remembered names are already updated.
            return;
        }
    }
    // The form goes away before the run, which is why the main window and not this dialog is
    // passed to runScript.
    close();
    // The simulation name is the script's argument, never a piece of a
    // command line.
    QStringList args;
    const std::string sim = text(simBankName_);
    // Without a simulation name no argument is passed at all, and the drafted script then skips
    // its copies.
    if (!sim.empty()) args << qs(sim);
    main_.qtHost().flush();
    runScript(&main_, batch, args);
}

void TTmRunFm::cancelBtnClick() { close(); }
