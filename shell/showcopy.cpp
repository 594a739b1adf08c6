// The copy options dialog of the grid windows.
#include "shell/showcopy.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds the dialog once and turns the state of its boxes into a CopyOptions value. The caller
// keeps the object and runs it before a copy, so the ticks and the notation set here are only the
// first defaults; OK just accepts, and options() then reads the widgets as they stand.
TShowCopy::TShowCopy(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShowCopy"));
    setWindowTitle(QStringLiteral("Copy options"));
    auto* lay = new QVBoxLayout(this);
    auto* include = new QGroupBox(QStringLiteral("Include"), this);
    auto* il = new QVBoxLayout(include);
    title = new QCheckBox(QStringLiteral("&Title"), include);
    fixedRows = new QCheckBox(QStringLiteral("Fixed &rows"), include);
    fixedCols = new QCheckBox(QStringLiteral("Fixed &columns"), include);
    for (QCheckBox* b : {title, fixedRows, fixedCols}) {
        b->setChecked(true);
        il->addWidget(b);
    }
    auto* notation = new QGroupBox(QStringLiteral("Notation for data cells"), this);
    auto* nl = new QVBoxLayout(notation);
    scientific = new QRadioButton(QStringLiteral("&Scientific"), notation);
    fixedDecimals = new QRadioButton(QStringLiteral("&Fixed decimals"), notation);
    // Both radio buttons share one parent and so exclude each other; checking this one is enough.
    fixedDecimals->setChecked(true);
    nl->addWidget(scientific);
    nl->addWidget(fixedDecimals);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    lay->addWidget(include);
    lay->addWidget(notation);
    lay->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Filled by position, so the order must match the members of CopyOptions. fixedDecimals is not
// read, being the opposite of scientific.
CopyOptions TShowCopy::options() const {
    return CopyOptions{title->isChecked(), fixedRows->isChecked(), fixedCols->isChecked(), scientific->isChecked()};
}
