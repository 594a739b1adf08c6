// The macro model's run options and _go.sh.
#include "shell/runform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

#include "lang/output.h"
#include "platform/atomicfile.h"
#include "shell/mainwindow.h"
#include "shell/qtext.h"
#include "shell/qthost.h"
#include "shell/scriptrunner.h"

// Gathers the options of a model run, writes them into the script _go.sh and hands that to
// runScript. Each show loads four of the fields from the main window's settings, and okRun stores
// them back once the script is written, so a failed attempt does not change what is remembered.
// typeClick shows the controls of the chosen simulation type, and okRun reads the extra values of
// that type alone. Between writing and running, okRun serves events for waitMs milliseconds, which
// is why okBtnClick guards it with inOk_.
int TRunForm::waitMs = 1000;

TRunForm::TRunForm(TMain& main) : QDialog(&main), main_(main) {
    setObjectName(QStringLiteral("RunForm"));
    setWindowTitle(QStringLiteral("Run Options"));
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one labelled row to the grid and moves the shared row counter on, so the order of the
    // calls is the order on the screen.
    auto field = [&](const char* name, const char* label, int maxLength) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        QLineEdit* e = edit(name, maxLength);
        grid->addWidget(e, row++, 1);
        return e;
    };
    runStartDate_ = field("RunStartDate", "Start date ", 11);
    runStopDate_ = field("RunStopDate", "Stop date", 11);
    runName_ = field("RunName", "Results bank name", 79);
    fixName_ = field("FixName", "Fix file name\n(without .fix)", 79);
    lay->addLayout(grid);

    auto* frame = new QGroupBox(QStringLiteral("Type of Simulation"), this);
    auto* fl = new QVBoxLayout(frame);
    // The position in these arrays is the button number that typeClick takes and okRun tests: 1 is
    // stochastic, 2 is optimizing. Reordering them means changing both.
    const char* names[] = {"DetermBtn", "StochastBtn", "OptBtn"};
    const char* texts[] = {"Deterministic", "Stochastic", "Optimizing"};
    for (int i = 0; i < 3; ++i) {
        type_[i] = new QRadioButton(QString::fromLatin1(texts[i]), frame);
        type_[i]->setObjectName(QLatin1String(names[i]));
        fl->addWidget(type_[i]);
        connect(type_[i], &QRadioButton::clicked, this, [this, i] { typeClick(i); });
    }
    lay->addWidget(frame);

    stochPan_ = new QWidget(this);
    stochPan_->setObjectName(QStringLiteral("StochPan"));
    auto* sl = new QHBoxLayout(stochPan_);
    sl->addWidget(new QLabel(QStringLiteral("Iterations"), stochPan_));
    // The iteration count, the two error choices and the optimization file name get their defaults
    // here and are not part of the settings: they keep what the user last entered for as long as
    // the form exists.
    iterNumb_ = new QLineEdit(QStringLiteral("50"), stochPan_);
    iterNumb_->setObjectName(QStringLiteral("IterNumb"));
    iterNumb_->setMaxLength(7);
    sl->addWidget(iterNumb_);
    addErrCb_ = new QCheckBox(QStringLiteral("Additive errors"), stochPan_);
    addErrCb_->setObjectName(QStringLiteral("AddErrCb"));
    coefErrCB_ = new QCheckBox(QStringLiteral("Coefficient errors"), stochPan_);
    coefErrCB_->setObjectName(QStringLiteral("CoefErrCB"));
    addErrCb_->setChecked(true);
    coefErrCB_->setChecked(true);
    sl->addWidget(addErrCb_);
    sl->addWidget(coefErrCB_);
    lay->addWidget(stochPan_);

    auto* optRow = new QHBoxLayout;
    label6_ = new QLabel(QStringLiteral("Optimization file name "), this);
    label6_->setObjectName(QStringLiteral("Label6"));
    optName_ = edit("OptName", 79);
    optName_->setText(QStringLiteral("OptSpec.opt"));
    optName_->setEnabled(false);
    optRow->addWidget(label6_);
    optRow->addWidget(optName_);
    lay->addLayout(optRow);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Without this, Cancel would become the default button on getting the focus, and Enter would
    // no longer mean OK.
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { okBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelBtnClick(); });

    // setChecked does not emit clicked, so typeClick is called by hand to hide the controls of the
    // other two types.
    type_[0]->setChecked(true);
    typeClick(0);
}

QLineEdit* TRunForm::edit(const char* name, int maxLength) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

// Replaces the text of these four fields at each show, which also drops what a cancelled session
// left in them.
void TRunForm::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    const Settings& s = main_.settings();
    runStartDate_->setText(qs(s.macroStart));
    runStopDate_->setText(qs(s.macroStop));
    runName_->setText(qs(s.macroResults));
    fixName_->setText(qs(s.macroFix));
}

// Serves both a user's click and the constructor's call, hence the setChecked. Hidden controls
// keep their values.
void TRunForm::typeClick(int button) {
    type_[button]->setChecked(true);
    stochPan_->setVisible(button == 1);
    label6_->setVisible(button == 2);
    optName_->setVisible(button == 2);
    optName_->setEnabled(button == 2);
}

void TRunForm::okBtnClick() {
    // The wait before the run serves events: a second OK meanwhile is not taken.
    if (inOk_) return;
    inOk_ = true;
    okRun();
    // Cleared here, not in okRun, so that each of its early returns also leaves the button usable
    // again.
    inOk_ = false;
}

// The order matters: check the values, write the script, remember the values, wait, run. A failure
// in the first two steps returns with the form still open, so the user can correct the input and
// press OK again.
void TRunForm::okRun() {
    // The fields are read once, up front; typing during the wait changes neither the script nor
    // the stored settings.
    const std::string start = ss(runStartDate_->text()), stop = ss(runStopDate_->text()),
                      results = ss(runName_->text()), fix = ss(fixName_->text()), iters = ss(iterNumb_->text()),
                      opt = ss(optName_->text());
    // Neither flag set means deterministic. The flags also limit the check below: the iteration
    // count and the optimization file name are checked just for the type that uses them.
    const bool stoch = type_[1]->isChecked(), optim = !stoch && type_[2]->isChecked();
    // Every value goes into the script as it stands.
    if (!plainNames({start, stop, results, fix}) || (stoch && !plainNames({iters})) ||
        (optim && !plainNames({opt}))) {
        main_.qtHost().flush();
        return;
    }
    // With start 2000, stop 2010 and fix file base this gives "./run 2000 2010 base.fix". A
    // stochastic run with the defaults adds " 50 1 1" (iterations, additive errors, coefficient
    // errors); an optimizing run adds " m OptSpec.opt".
    std::string run = "./run " + start + " " + stop + " " + fix + ".fix";
    if (stoch)
        run += " " + iters + (addErrCb_->isChecked() ? " 1" : " 0") + (coefErrCB_->isChecked() ? " 1" : " 0");
    else if (optim)
        run += " m " + opt;
    // The shell's ${f#bws.} strips the prefix, so bws.x is copied to rws.x before the run, and
    // with the results name base, rws.x is copied to base.x after it.
    const std::string text = "for f in bws.*; do cp \"$f\" \"rws.${f#bws.}\"; done\n" + run + "\n" +
                             "for f in rws.*; do cp \"$f\" \"" + results + ".${f#rws.}\"; done\n" +
                             shline("pause", toolFolder()) + "\n";
    // Written beside the file and put in its place when complete.
    const bool ok = writefileatomic("_go.sh", text);
    if (!ok) {
        // Returning here keeps an older _go.sh from being run with other options.
        rprintf("Could not open _go.sh.\n");
        main_.qtHost().flush();
        return;
    }
    Settings& s = main_.settings();
    s.macroStart = start;
    s.macroStop = stop;
    s.macroResults = results;
    s.macroFix = fix;

    // The pause lets the window settle before the model takes over; events
    // are served meanwhile.
    QEventLoop wait;
    // The timer has to be armed before exec, which returns only when something quits the loop.
    QTimer::singleShot(waitMs, &wait, &QEventLoop::quit);
    wait.exec();
    rprintf("About to run model.\n");
    // Puts the message in the pane before the script starts.
    main_.qtHost().flush();
    // The form must outlive its closing: main_ is still used below, and okBtnClick clears inOk_
    // after the return.
    close();
    runScript(&main_, "_go.sh");
    main_.cmdBox()->setFocus();
}

void TRunForm::cancelBtnClick() { close(); }
