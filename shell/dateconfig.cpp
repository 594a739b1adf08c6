// The print-dates dialog.
#include "shell/dateconfig.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "series/datecmds.h"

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
    lay->addWidget(new QPushButton(QStringLiteral("OK"), this), row, 0);
    lay->addWidget(new QPushButton(QStringLiteral("Cancel"), this), row, 1);
}

void TDateConfig1::showEvent(QShowEvent* ev) {
    date1 = KDate(tdates[0]);
    date2 = KDate(tdates[1]);
    QDialog::showEvent(ev);
}
