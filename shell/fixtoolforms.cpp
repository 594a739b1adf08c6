// The Quorlixer and Rostle configuration dialogs, their files and scripts.
#include "shell/fixtoolforms.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

#include "lang/output.h"
#include "platform/atomicfile.h"
#include "shell/dialogs.h"
#include "shell/modelcfg.h"
#include "shell/qtext.h"
#include "shell/scriptrunner.h"

// The configuration file name each dialog works with. The specs below hold pointers to these
// strings, so a name chosen in Load or Save is the one the next activation reads and the next file
// dialog proposes.
std::string quorlixCfgName = "Quorlixer.cfg";
std::string rostleCfgName = "Rostle.cfg";
// okBtnClick starts the script only when the flag is 1; with another value it still writes the
// script. Closing the form and finishing an OK both set it back to 1.
char quorlixRunFlag = 1;
char brannixRunFlag = 1;

namespace {
// The arrays of four run in parallel: entry i of the labels, edit names, defaults and line formats
// describes the same field, so they must be reordered together. Each line format goes to fprintf
// with one string and must keep exactly one %s.
const FixToolSpec kQuorlix = {
    "QuorlixFm",
    "Quorlixer Configuration",
    &quorlixCfgName,
    &quorlixRunFlag,
    {"QuorlixEd", "OutEd", "KBankEd", "CheckEd"},
    {"Name of input fix file\n(Omit .mfx, which will be added.)",
     "Name of macrofixes bank,\nthe output of Quorlixer.\n(Omit .bnk, which will be added.)",
     "Name of model's K bank of\n macro variables.  \n(Omit .bnk, which will be added.)",
     "Check file\n(Omit .chk, which will be added.)"},
    {"Macrofix", "Quorlixes", "hist", "Quorlixer"},
    ".mfx",
    {"Input fix file    ;%s\n", "Output fixes bank ;%s\n", "Model K bank      ;%s\n", "Output check file ;%s\n"},
    "Quorlixer",
    &kQuorlixerLines,
    false,
    "BitBtn1",
    "BitBtn2",
    "Button2",
    "Memo1",
    "Quorlixer turns a file of macro fixes into a bank of fixes for the model.\n\n"
    "Name of input fix file: the fixes, without .mfx (default Macrofix).\n"
    "Name of macrofixes bank: the bank Quorlixer writes, without .bnk (default Quorlixes).\n"
    "Name of model's K bank: the model's bank of macro variables, without .bnk (default hist).\n"
    "Check file: the report Quorlixer writes, without .chk (default Quorlixer).\n\n"
    "Save writes these four names to the configuration file (Quorlixer.cfg unless you choose another); "
    "Load reads one back.  OK saves a changed configuration and runs Quorlixer.sh, which is written when "
    "it is missing; an existing Quorlixer.sh is run as it stands.",
};

// Same layout as kQuorlix, but the flag after the script lines is true, which makes okBtnClick
// hold a GroupStoreClosed while it writes and starts the script.
const FixToolSpec kBrannix = {
    "BrannixFm",
    "Rostle Configuration",
    &rostleCfgName,
    &brannixRunFlag,
    {"TextInEd", "OutEd", "VamEd", "CheckEd"},
    {"Name of input fix file\n(Omit .vfx, which will be added)", "Output fix index file\n(Omit .fin, which will be added)",
     "Model vam file\n(Omit .vam, which will be added)", "Text check file\n(Omit .chk, which will be added)"},
    {"vectors", "brannixes", "hist", "rostle"},
    ".vfx",
    {"Text input file; %s\n", "Fix index file;  %s\n", "VAM reference;   %s\n", "Text check file; %s\n"},
    "Rostle",
    &kRostleLines,
    true,
    "LoadBtn",
    "SaveBtn",
    "HelpButton",
    "HelpMemo",
    "Rostle turns a file of vector fixes into fixes for the model's vectors and matrices.\n\n"
    "Name of input fix file: the fixes, without .vfx (default vectors).\n"
    "Output fix index file: the index Rostle writes, without .fin (default brannixes).\n"
    "Model vam file: the model's VAM file, without .vam (default hist).\n"
    "Text check file: the report Rostle writes, without .chk (default rostle).\n\n"
    "Save writes these four names to the configuration file (Rostle.cfg unless you choose another); "
    "Load reads one back.  OK saves a changed configuration and runs Rostle.sh, which is written when it "
    "is missing; an existing Rostle.sh is run as it stands.  While Rostle runs, kuvo closes groups.bin.",
};
}  // namespace

TFixToolFm::TFixToolFm(const FixToolSpec& spec, QWidget* parent) : ModelForm(parent), spec_(spec) {
    setObjectName(QLatin1String(spec.objectName));
    setWindowTitle(QLatin1String(spec.caption));
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(spec.labels[i]), this), i, 0);
        // The default goes in through the constructor, before textChanged is connected. The
        // handler uses saveBtn_, which is created only after this loop.
        edits_[i] = new QLineEdit(QString::fromLatin1(spec.defaults[i]), this);
        edits_[i]->setObjectName(QLatin1String(spec.editNames[i]));
        // The limit also cuts text set by the program, so a longer name read from a configuration
        // file is shortened to 70 characters.
        edits_[i]->setMaxLength(70);
        connect(edits_[i], &QLineEdit::textChanged, this, [this] {
            // The enabled Save button doubles as the mark for unsaved typing, which okBtnClick
            // reads. Text set through put() must not raise it.
            if (!filling_) saveBtn_->setEnabled(true);
        });
        grid->addWidget(edits_[i], i, 1);
    }
    lay->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = addButton(buttons, "OKBtn", "&OK");
    QPushButton* cancel = addButton(buttons, "CancelBtn", "&Cancel");
    QPushButton* help = addButton(buttons, spec.helpName, "&Help");
    lay->addLayout(buttons);
    QPushButton* load = addLabelledButton(lay, spec.loadName, "&Load", "Load configuration from file.");
    saveBtn_ = addLabelledButton(lay, spec.saveName, "&Save", "Save configuration to file.");
    saveBtn_->setEnabled(false);

    memo_ = new QPlainTextEdit(QString::fromLatin1(spec.helpText), this);
    memo_->setObjectName(QLatin1String(spec.memoName));
    memo_->hide();
    memo_->installEventFilter(this);
    // Mouse events of a scrolling text widget arrive at its viewport, so the filter has to sit
    // there as well as on the memo.
    memo_->viewport()->installEventFilter(this);
    connect(memo_, &QPlainTextEdit::textChanged, memo_, &QWidget::hide);

    connect(ok, &QPushButton::clicked, this, [this] { okBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelBtnClick(); });
    connect(load, &QPushButton::clicked, this, [this] { loadClick(); });
    connect(saveBtn_, &QPushButton::clicked, this, [this] { save(); });
    connect(help, &QPushButton::clicked, this, [this] { helpClick(); });
}

// setText emits textChanged before it returns, so the flag needs to be up only around this call.
void TFixToolFm::put(QLineEdit* e, const std::string& text) {
    filling_ = true;
    e->setText(qs(text));
    filling_ = false;
}

// Values that were not found leave their fields as they are. Both callers hand f over and do not
// touch it afterwards. The form then matches the file, so Save is disabled.
void TFixToolFm::readCfg(FILE* f) {
    std::optional<std::string> v[4];
    readFixToolValues(f, v);
    for (int i = 0; i < 4; ++i)
        if (v[i]) put(edits_[i], *v[i]);
    saveBtn_->setEnabled(false);
}

// Returns 0 when the file is written, 27 when the file dialog is cancelled and -1 when the file
// cannot be opened or committed. On each failure Save is enabled again, so the edits still count
// as unsaved.
int TFixToolFm::save() {
    saveBtn_->setEnabled(false);
    const QString chosen = dialogs().saveFile(this, QStringLiteral("Save configuration"),
                                              QStringLiteral("CFG Files (*.cfg)"), qs(*spec_.cfgName));
    if (chosen.isEmpty()) {
        saveBtn_->setEnabled(true);
        return 27;
    }
    *spec_.cfgName = ss(chosen);
    // Written beside the file and put in its place when complete.
    AtomicFile file(*spec_.cfgName);
    FILE* f = file.open();
    if (!f) {
        dialogs().okBox(this, QStringLiteral("Could not open file"), QStringLiteral("Error"));
        saveBtn_->setEnabled(true);
        return -1;
    }
    // The fields are rewritten before they are printed, so form and file hold the same names. The
    // first gets the tool's own extension and the last .chk, while the middle two are written
    // without one.
    put(edits_[0], rootof(ss(edits_[0]->text())) + spec_.ext1);
    put(edits_[1], rootof(ss(edits_[1]->text())));
    put(edits_[2], rootof(ss(edits_[2]->text())));
    put(edits_[3], rootof(ss(edits_[3]->text())) + ".chk");
    // The lines follow the order of the fields. A first field of "Macrofix.mfx" in the Quorlixer
    // dialog gives "Input fix file    ;Macrofix.mfx".
    for (int i = 0; i < 4; ++i) std::fprintf(f, spec_.lineFormats[i], edits_[i]->text().toLocal8Bit().constData());
    // Nothing counts as saved until the commit succeeds, so a late write failure is reported just
    // like a failed open.
    if (!file.commit()) {
        dialogs().okBox(this, QStringLiteral("Could not open file"), QStringLiteral("Error"));
        saveBtn_->setEnabled(true);
        return -1;
    }
    saveBtn_->setEnabled(false);
    return 0;
}

void TFixToolFm::okBtnClick() {
    // Closing the form puts the flag back to 1; this OK runs by the flag it
    // was shown with.
    const char run = *spec_.runFlag;
    // An enabled Save button means the fields differ from what was last loaded or saved; otherwise
    // no file dialog appears.
    if (saveBtn_->isEnabled()) save();
    // The form closes before the script starts, but its members are used further down, so the
    // object must outlive close().
    close();
    {
        // Stays empty for Quorlixer. The inner block bounds its life: it is set up before the
        // script is written and released right after the runScript call returns.
        std::optional<GroupStoreClosed> closed;
        if (spec_.closesGroups) closed.emplace();
        const std::string script = std::string(spec_.script) + ".sh";
        // A script that cannot be written is reported in the output and not run. The parent window
        // is passed to runScript because this form is already closed.
        if (writeScript(spec_.script, *spec_.scriptLines, toolFolder()) != 0)
            rprintf("Cannot open %s.\n", script.c_str());
        else if (run == 1)
            runScript(parentWidget(), script);
    }
    *spec_.runFlag = 1;
    // Makes the next activation read the configuration file again.
    cfgLoaded = 0;
}

// Nothing is written, so typed changes do not reach the configuration file.
void TFixToolFm::cancelBtnClick() { close(); }

// Clearing cfgLoaded lets the next showing take its fields from the file again, which replaces
// edits left over from a cancelled one.
void TFixToolFm::formClose() {
    cfgLoaded = 0;
    *spec_.runFlag = 1;
}

void TFixToolFm::loadClick() {
    const QString chosen = dialogs().openFile(this, QStringLiteral("Load configuration"),
                                              QStringLiteral("CFG Files (*.CFG *.cfg);;All files (*)"),
                                              qs(*spec_.cfgName));
    // A cancelled dialog loads nothing.
    if (chosen.isEmpty()) return;
    const std::string name = ss(chosen);
    FILE* f = std::fopen(name.c_str(), "r");
    // The new name is adopted only after the file has opened, so a failed load keeps both the old
    // name and the fields.
    if (!f) {
        dialogs().okBox(this, QStringLiteral("Could not open file"), QStringLiteral("Error"));
        return;
    }
    *spec_.cfgName = name;
    readCfg(f);
}

void TFixToolFm::helpClick() {
    // The memo is in no layout and lies over the other controls, so its place and size are set by
    // hand.
    memo_->setGeometry(3, 3, 700, 500);
    showHelp(memo_);
}

bool TFixToolFm::eventFilter(QObject* obj, QEvent* ev) {
    // An event that hideHelpOn takes is used up and does not reach ModelForm's filter.
    return hideHelpOn(memo_, obj, ev) || ModelForm::eventFilter(obj, ev);
}

// A form is activated again whenever the user comes back to it, for example from a file dialog.
// With an empty file name the fields keep their present text.
void TFixToolFm::formActivate() {
    memo_->hide();
    if (spec_.cfgName->empty()) return;
    FILE* f = std::fopen(spec_.cfgName->c_str(), "r");
    if (!f) {
        activationBox(QStringLiteral("Could not open file"), QStringLiteral("Error"));
        return;
    }
    // Only the first activation after a close reads the values; reading on later ones would
    // overwrite what the user has typed since. In that case the file was opened just to check that
    // it can be, and is closed here.
    if (cfgLoaded == 0)
        readCfg(f);
    else
        std::fclose(f);
    cfgLoaded = 1;
}

// A new form starts with the flag at 1, so a caller that wants OK to write the script without
// running it must change the flag after construction.
TQuorlixFm::TQuorlixFm(QWidget* parent) : TFixToolFm(kQuorlix, parent) { quorlixRunFlag = 1; }

// Resets its own flag only; the two dialogs share their code but neither flag nor file name.
TBrannixFm::TBrannixFm(QWidget* parent) : TFixToolFm(kBrannix, parent) { brannixRunFlag = 1; }
