// The short Tylomod run form: tylo.cfg and the add command of run.add.
#include "shell/runrevform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

#include "lang/output.h"
#include "platform/atomicfile.h"
#include "shell/mainwindow.h"
#include "shell/qtext.h"
#include "shell/qthost.h"

// Collects the settings of a Tylomod run, writes them to tylo.cfg and has the main window run the
// command add run.add. The settings are split between the two: dates, limits and run type go into
// the file, while the five root names become arguments of the command. typeClick keeps the run
// type and the enabled controls in step, and okBtnClick starts the command only after the file has
// been committed. The defaults are set once, here, so a form shown again still holds what was
// typed before. Both buttons leave through close, and closeEvent returns the focus to the command
// box.
TTmRunRevForm::TTmRunRevForm(TMain& main) : QDialog(&main), main_(main) {
    setObjectName(QStringLiteral("TmRunRevForm"));
    setWindowTitle(QStringLiteral("TmRun"));
    auto* lay = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Tylomod Run Form"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    // Relative to the dialog's own font, so the heading follows the user's font size.
    hf.setPointSize(hf.pointSize() + 4);
    heading->setFont(hf);
    lay->addWidget(heading);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one labelled row and advances the shared row counter, which the check box and the
    // optimization file below also use to take their places in the grid.
    auto field = [&](const char* name, const char* label) {
        auto* l = new QLabel(QString::fromLatin1(label), this);
        // Some of the labels are whole sentences; without wrapping they would stretch the dialog
        // to their length.
        l->setWordWrap(true);
        QLineEdit* e = edit(name);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row++, 1);
        return e;
    };
    runTitleEd_ = field("RunTitleEd", "Title of Run");
    startDateEd_ = field("StartDateEd", "Start Date");
    endDateEd_ = field("EndDateEd", "End date");
    macEqStartDate_ = field("MacEqStartDate", "Macro equation start date");
    discrepYr_ = field("DiscrepYr", "Discrepancy year");
    resultEd_ = field("ResultEd", "RESULT  --  root name of the banks (K and Vam) which are the result of  this run.");
    startEd_ = field("StartEd",
                     "START -- root name of banks (K and Vam ) which are to be copied as the starting values for this run.");
    exogEd_ = field("ExogEd",
                    "EXOG --  root name of the .xog file to change the exogenous  data in the copied bank and vam files.");
    quorlixesEd_ = field("QuorlixesEd",
                         "QUORLIXES  -- root name of the .mfx file of input to Quorlixer or \"none\" if none. ");
    brannixesEd_ = field("BrannixesEd",
                         "BRANNIXES -- root name of the .vfx file of input to  Brannixer or  \"none\" if none.");
    useAllDataCB_ = new QCheckBox(QStringLiteral("Use all data"), this);
    useAllDataCB_->setObjectName(QStringLiteral("UseAllDataCB"));
    useAllDataCB_->setChecked(true);
    grid->addWidget(useAllDataCB_, row++, 1);
    maxIter_ = field("MaxIter", "Max Loop Iterations");
    maxIter_->setText(QStringLiteral("100"));
    dbgStartYr_ = field("DbgStartYr", "Debug Start Year");
    dbgStartYr_->setText(QStringLiteral("2100"));
    // Built by hand, not with field, because typeClick needs the label to enable and disable it
    // together with its edit box.
    label14_ = new QLabel(QStringLiteral("Optimization specification file"), this);
    label14_->setObjectName(QStringLiteral("Label14"));
    opSpecFileEd_ = edit("OpSpecFileEd");
    opSpecFileEd_->setText(QStringLiteral("none"));
    grid->addWidget(label14_, row, 0);
    grid->addWidget(opSpecFileEd_, row++, 1);
    lay->addLayout(grid);

    auto* group = new QGroupBox(QStringLiteral("Type of Run"), this);
    auto* gl = new QHBoxLayout(group);
    // The position is the button number used by typeClick and okBtnClick: 1 is optimizing and 2 is
    // stochastic, the reverse of TRunForm.
    const char* names[] = {"RadioButton1", "RadioButton2", "RadioButton3"};
    const char* texts[] = {"Deterministic", "Optimizing", "Stochastic"};
    for (int i = 0; i < 3; ++i) {
        type_[i] = new QRadioButton(QString::fromLatin1(texts[i]), group);
        type_[i]->setObjectName(QLatin1String(names[i]));
        gl->addWidget(type_[i]);
        connect(type_[i], &QRadioButton::clicked, this, [this, i] { typeClick(i); });
    }
    lay->addWidget(group);
    // The stochastic panel is never enabled: the draws and the two error
    // choices keep their defaults.
    auto* panel = new QGroupBox(QStringLiteral("Stochastic specification"), this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QHBoxLayout(panel);
    label12_ = new QLabel(QStringLiteral("Iterations"), panel);
    label12_->setObjectName(QStringLiteral("Label12"));
    edit2_ = new QLineEdit(QStringLiteral("50"), panel);
    edit2_->setObjectName(QStringLiteral("Edit2"));
    edit2_->setEnabled(false);
    checkBox1_ = new QCheckBox(QStringLiteral("Additive errors"), panel);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    checkBox2_ = new QCheckBox(QStringLiteral("Coefficient errors"), panel);
    checkBox2_->setObjectName(QStringLiteral("CheckBox2"));
    checkBox1_->setChecked(true);
    checkBox2_->setChecked(true);
    checkBox1_->setEnabled(false);
    checkBox2_->setEnabled(false);
    pl->addWidget(label12_);
    pl->addWidget(edit2_);
    pl->addWidget(checkBox1_);
    pl->addWidget(checkBox2_);
    // Qt keeps the children of a disabled widget disabled, whatever is set on them. Their values
    // can still be read, so a stochastic run gets 50 draws and both kinds of error.
    panel->setEnabled(false);
    lay->addWidget(panel);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // Keeps OK as the button that Enter presses even when Cancel has the focus.
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { okBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelBtnClick(); });

    // setChecked emits no clicked signal, so the call to typeClick is what first disables the
    // optimization file row.
    type_[0]->setChecked(true);
    typeClick(0);
}

QLineEdit* TTmRunRevForm::edit(const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Controls of the other types are greyed here, not hidden. The optimization file name stays in its
// box while disabled; okBtnClick writes "none" in its place unless the run is optimizing.
void TTmRunRevForm::typeClick(int button) {
    type_[button]->setChecked(true);
    const bool opt = button == 1, stoch = button == 2;
    opSpecFileEd_->setEnabled(opt);
    label14_->setEnabled(opt);
    // These three calls set the children's own state, which shows no effect while the panel around
    // them is disabled.
    checkBox1_->setEnabled(stoch);
    checkBox2_->setEnabled(stoch);
    label12_->setEnabled(stoch);
}

// Writes the configuration, then builds and runs the command. On a failure the form stays open
// with its values, so OK can be pressed again.
void TTmRunRevForm::okBtnClick() {
    const char* cfg = "tylo.cfg";
    // Written beside the file and put in its place when complete.
    AtomicFile file(cfg);
    FILE* f = file.open();
    // Both ways to fail end in the one message below: ok stays false when the file cannot be
    // opened, and otherwise takes the result of commit.
    bool ok = f != nullptr;
    if (f) {
        // Returns a temporary string. The c_str() pointers taken from it below last until the end
        // of the fprintf statement, so they must not be stored for later use.
        auto t = [](QLineEdit* e) { return ss(e->text()); };
        auto yn = [](bool b) { return b ? "yes" : "no"; };
        // Each line is a label, a semicolon and the value: the title Base gives "Title of run
        // ;Base". The model reads this file, so wording and order are a format shared with it, not
        // free text.
        std::fprintf(f, "Title of run   ;%s\n", t(runTitleEd_).c_str());
        std::fprintf(f, "Start year     ;%s\n", t(startDateEd_).c_str());
        std::fprintf(f, "Finish year    ;%s\n", t(endDateEd_).c_str());
        std::fprintf(f, "Start MacEq yr ;%s\n", t(macEqStartDate_).c_str());
        std::fprintf(f, "Discrepancy yr ; %s\n", t(discrepYr_).c_str());
        std::fprintf(f, "Use all data   ; %s\n", yn(useAllDataCB_->isChecked()));
        // These four entries are the same for each run; the names typed in the form for the banks
        // and the fix files travel as arguments of run.add.
        std::fputs("Brannix file; brannixes\nQuorlix file; quorlixes\nVam file   ; tmp\nK bank     ; tmp\n", f);
        std::fprintf(f, "Debug start year; %s\n", t(dbgStartYr_).c_str());
        std::fprintf(f, "Max iterations ; %s\n", t(maxIter_).c_str());
        // The choice is made on the run type, not on the text, so a name left over from an earlier
        // optimizing run does not reach the file of another type.
        std::fprintf(f, "OptSpec file ; %s\n", type_[1]->isChecked() ? t(opSpecFileEd_).c_str() : "none");
        // Both branches write three lines, so the file has sixteen lines for each type of run.
        if (type_[2]->isChecked()) {
            std::fprintf(f, "Number of random draws; %s\n", t(edit2_).c_str());
            std::fprintf(f, "Additive errors; %s\n", yn(checkBox1_->isChecked()));
            std::fprintf(f, "Coefficient errors; %s\n", yn(checkBox2_->isChecked()));
        } else {
            std::fputs("Number of random draws; 0\nAdditive errors; no\nRandom coefficients; no\n", f);
        }
        // A file that opened but could not be committed also stops the run.
        ok = file.commit();
    }
    // run.add reads tylo.cfg through the model: without it nothing is run.
    if (!ok) {
        rprintf("Cannot open %s.\n", cfg);
        main_.qtHost().flush();
        return;
    }
    std::string cmd = "add run.add";
    // The arguments are told apart by position: result, start, exogenous, Quorlixer, Brannixer.
    // With r, s, x and twice "none" the command is "add run.add r s x none none". Changing this
    // order changes what run.add receives.
    for (QLineEdit* e : {resultEd_, startEd_, exogEd_, quorlixesEd_, brannixesEd_}) cmd += " " + ss(e->text());
    cmd += " \n";
    // The command already ends in a line end and the format adds another, so an empty line follows
    // the echo.
    rprintf("%s\n", cmd.c_str());
    cmd.pop_back();  // the box's line end is the reader's own
    main_.runCommandText(cmd);
    // Unlike TRunForm, which closes before its script starts, this form closes after
    // runCommandText has returned.
    close();
    main_.cmdBox()->setFocus();
}

// Writes nothing and resets nothing: the typed values are there again at the next show.
void TTmRunRevForm::cancelBtnClick() { close(); }

// Covers the window's own close button as well as the two in the form. The base class comes first,
// so that the focus moves after the dialog has dealt with its closing.
void TTmRunRevForm::closeEvent(QCloseEvent* ev) {
    QDialog::closeEvent(ev);
    main_.cmdBox()->setFocus();
}
