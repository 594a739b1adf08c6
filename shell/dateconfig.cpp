// The print-dates dialog.
#include "shell/dateconfig.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "lang/options.h"
#include "matrix/showcells.h"
#include "series/datecmds.h"
#include "shell/dialogs.h"

// Lets the user type the first and last print date and keeps them in tdates. Each showing fills
// the two fields afresh from tdates, so the texts given here at the start are not seen and an edit
// that was cancelled is forgotten. OK stores both numbers or, when either does not read as one,
// neither, and the dialog then stays open.
TDateConfig1::TDateConfig1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DateConfig1"));
    setWindowTitle(QStringLiteral("DateConfig1"));
    auto* lay = new QGridLayout(this);
    auto* head = new QLabel(QStringLiteral("Date Editor"), this);
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    lay->addWidget(head, 0, 0, 1, 2);
    edit1 = new QLineEdit(QStringLiteral("Date1"), this);
    edit2 = new QLineEdit(QStringLiteral("Date2"), this);
    edit3 = new QLineEdit(QStringLiteral("Date3"), this);
    int row = 1;
    for (auto [label, edit] : {std::pair<const char*, QLineEdit*>{"Date 1", edit1}, {"Date 2", edit2},
                               {"Date 3", edit3}}) {
        lay->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        lay->addWidget(edit, row, 1);
        ++row;
    }
    // The print range has two dates; the third box has nothing to hold.
    edit3->clear();
    edit3->setEnabled(false);
    ok = new QPushButton(QStringLiteral("OK"), this);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    lay->addWidget(ok, row, 0);
    lay->addWidget(cancel, row, 1);
    connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDateConfig1::okClick() {
    // Both fields are read into locals before tdates is touched, so a bad second date cannot leave
    // a new first date beside an old last one.
    double first = 0, last = 0;
    if (!readnumber(edit1->text().toStdString(), first) || !readnumber(edit2->text().toStdString(), last)) {
        dialogs().okBox(this, QStringLiteral("Need two dates."), QStringLiteral("Error"));
        return;
    }
    tdates[0] = static_cast<float>(first);
    tdates[1] = static_cast<float>(last);
    tdatesflag = 'y';
    accept();
}

void TDateConfig1::showEvent(QShowEvent* ev) {
    date1 = KDate(tdates[0]);
    date2 = KDate(tdates[1]);
    // Seven significant digits hide the rounding of a float: 1990.1 is held as about 1990.09998
    // and still shows as 1990.1.
    edit1->setText(QString::number(static_cast<double>(tdates[0]), 'g', 7));
    edit2->setText(QString::number(static_cast<double>(tdates[1]), 'g', 7));
    QDialog::showEvent(ev);
}
