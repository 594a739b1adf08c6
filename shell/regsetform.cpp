// The regression settings dialog: the limits in rdates, the print and
// estimation options and the zip setting, as the commands set them.
#include "shell/regsetform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cctype>
#include <cstdlib>

#include "series/datecmds.h"
#include "lang/options.h"
#include "graphs/zipcmd.h"
#include "regression/regress.h"
#include "shell/widgetname.h"

// Lets the user edit the global regression settings, with the controls as the working copy. Each
// show runs FormShow, which loads the globals into the controls; OKBtnClick writes them back and
// accepts, while a cancel just rejects and leaves the globals alone. The three limits go out as
// text with three decimals and come back through leadingNumber, which reports no error: a text
// that has no number at its start becomes 0. The constructor puts no values in the controls, so
// they mean nothing until the first show.
double leadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    // Moves the shared index past a run of digits and returns how many there were, so that the
    // callers can tell an empty run from a number.
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t n = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        n += digits();
    }
    // The digits on both sides of the point are counted together, so ".5" and "5." are numbers
    // while "-" and "." give 0.
    if (n == 0) return 0;
    // An exponent counts only when digits follow it: 1980e is 1980.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Remembers where the e stands so that the scan can go back to it: for "1980e+" the index
        // returns to 4 and the text converted is "1980".
        const size_t mark = i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) i = mark;
    }
    // strtod sees just the part matched above, so the other forms it knows (hexadecimal, inf, nan)
    // are not taken: "0x10" gives 0.
    return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

TRegSetFm::TRegSetFm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RegSetFm"));
    setWindowTitle(QStringLiteral("Regression Settings"));

    auto* limits = new QFormLayout;
    StartFit = named(new QLineEdit(this), "StartFit");
    EndFit = named(new QLineEdit(this), "EndFit");
    EndTest = named(new QLineEdit(this), "EndTest");
    limits->addRow(QStringLiteral("Start fit"), StartFit);
    limits->addRow(QStringLiteral("End fit"), EndFit);
    limits->addRow(QStringLiteral("End test or forecast"), EndTest);

    cbShowT = named(new QCheckBox(QStringLiteral("Show t and F values"), this), "cbShowT");
    cbMode = named(new QCheckBox(QStringLiteral("Forecast mode"), this), "cbMode");
    cbCmtype = named(new QCheckBox(QStringLiteral("Show relations among independent variables"), this), "cbCmtype");
    cbStochastic =
        named(new QCheckBox(QStringLiteral("Save results for stochastic simulation"), this), "cbStochastic");
    cbZip = named(new QCheckBox(QStringLiteral("Zip"), this), "cbZip");
    cbSecond = named(new QCheckBox(QStringLiteral("Second stage "), this), "cbSecond");
    auto* second = new QHBoxLayout;
    second->addWidget(cbSecond);
    second->addWidget(new QLabel(QStringLiteral("of 2SLS"), this));
    second->addStretch();

    auto* normality = new QGroupBox(QStringLiteral("Normality tests"), this);
    // The three buttons share the group box as parent, which makes them exclusive. None is checked
    // here; FormShow picks one.
    rbNone = named(new QRadioButton(QStringLiteral("None"), normality), "rbNone");
    rbJB = named(new QRadioButton(QStringLiteral("Jarque-Bera test "), normality), "rbJB");
    rbFull = named(new QRadioButton(QStringLiteral("Full"), normality), "rbFull");
    auto* nl = new QVBoxLayout(normality);
    for (QRadioButton* r : {rbNone, rbJB, rbFull}) nl->addWidget(r);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = named(buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole), "OKBtn");
    QPushButton* cancel =
        named(buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), "CancelBtn");
    ok->setDefault(true);
    // The work hangs on the buttons' own clicked signals; the button box's accepted signal is not
    // connected, so OKBtnClick has to call accept itself.
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(limits);
    for (QCheckBox* c : {cbShowT, cbMode, cbCmtype, cbStochastic, cbZip}) lay->addWidget(c);
    lay->addLayout(second);
    lay->addWidget(normality);
    lay->addWidget(buttons);
}

// Loads the settings before the base class handles the event. Edits left from a cancelled session
// are overwritten here at the next show.
void TRegSetFm::showEvent(QShowEvent* ev) {
    FormShow();
    QDialog::showEvent(ev);
}

void TRegSetFm::FormShow() {
    // The order matches rdates: 0 start of fit, 1 end of fit, 2 end of test. OKBtnClick uses the
    // same order. The width of 8 pads short numbers, so 0 shows as "   0.000"; leadingNumber skips
    // those blanks on the way back.
    QLineEdit* edits[3] = {StartFit, EndFit, EndTest};
    for (int i = 0; i < 3; ++i)
        edits[i]->setText(QString::asprintf("%8.3f", static_cast<double>(rdates[i])));
    // Three of the settings are numbers compared with 1, the others letters compared with 'y'. Any
    // other value shows as unchecked, and OK then stores 0 or 'n'.
    cbShowT->setChecked(showtflag == 1);
    cbMode->setChecked(forecastmode == 1);
    cbCmtype->setChecked(cmtype == 1);
    cbStochastic->setChecked(stochastic == 'y');
    cbZip->setChecked(zipflag == 'y');
    cbSecond->setChecked(secondopt == 'y');
    // Another letter leaves the buttons as they were.
    if (normalityflag == 'n') rbNone->setChecked(true);
    if (normalityflag == 'y') rbJB->setChecked(true);
    if (normalityflag == 'f') rbFull->setChecked(true);
}

void TRegSetFm::OKBtnClick() {
    QLineEdit* edits[3] = {StartFit, EndFit, EndTest};
    // An emptied box stores 0; it does not keep the former limit.
    for (int i = 0; i < 3; ++i) rdates[i] = static_cast<float>(leadingNumber(edits[i]->text().toStdString()));
    showtflag = cbShowT->isChecked() ? 1 : 0;
    forecastmode = cbMode->isChecked() ? 1 : 0;
    cmtype = cbCmtype->isChecked() ? 1 : 0;
    stochastic = cbStochastic->isChecked() ? 'y' : 'n';
    secondopt = cbSecond->isChecked() ? 'y' : 'n';
    // At most one of these assigns. With no button checked, as on a first show with an unknown
    // letter, normalityflag keeps its value.
    if (rbNone->isChecked()) normalityflag = 'n';
    if (rbJB->isChecked()) normalityflag = 'y';
    if (rbFull->isChecked()) normalityflag = 'f';
    // The zip setting goes through setzip, not by a plain assignment to zipflag as with the other
    // flags.
    setzip(cbZip->isChecked());
    // Comes last, so that whoever sees the dialog accepted finds the new settings in place.
    accept();
}

void TRegSetFm::CancelBtnClick() { reject(); }
