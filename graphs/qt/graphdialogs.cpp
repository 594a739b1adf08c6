// The text dialog, the file error dialog and the dialog hooks of the graph tools.
#include "graphs/qt/graphdialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/host.h"

// Holds the dialogs of the graph tools and the table of hooks through which they reach file,
// colour and printer dialogs. The table is one shared object, so a hook set once serves every
// caller. Both dialogs are shown without blocking, and results travel back by callback.
GraphToolDialogs& graphToolDialogs() {
    static GraphToolDialogs d;
    return d;
}

// The size is adjusted first because the position depends on it: a 300 x 100 widget over an area
// centred at (960, 540) moves to (810, 490). Without a valid area the widget stays where it is.
void centreOn(QWidget* w, const QWidget* over) {
    w->adjustSize();
    QRect area;
    if (over) area = over->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
    if (area.isValid()) w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

TTextDlg::TTextDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TextDlg"));
    setWindowTitle(QStringLiteral("Edit Text"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* lay = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Enter Text:"), this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("TextEdit"));
    label->setBuddy(edit_);
    auto* ok = new QPushButton(QStringLiteral("&Okay"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    lay->addWidget(label);
    lay->addWidget(edit_);
    lay->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

void TTextDlg::OKBtnClick() {
    // The editor's text buffer held 254 characters and its end.
    const std::string text = edit_->text().left(254).toStdString();
    // The text is already copied, so the field can be emptied and focused for the next use of the
    // same dialog.
    edit_->clear();
    edit_->setFocus();
    if (onText) onText(text);
    accept();
}

TFileErrorDlg::TFileErrorDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FileErrorDlg"));
    setWindowTitle(QStringLiteral("File Error"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* lay = new QVBoxLayout(this);
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    svorOp_ = new QLabel(this);
    svorOp_->setObjectName(QStringLiteral("SvorOp"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    lay->addWidget(label1_);
    lay->addWidget(svorOp_);
    lay->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

void TFileErrorDlg::showFor(const std::string& name) {
    label1_->setText(QStringLiteral("Cannot open file ") + QString::fromLocal8Bit(name.c_str()) + QLatin1Char('.'));
    svorOp_->setText(QStringLiteral("Operation cancelled."));
    // Centred after the texts are set, since a long file name widens the dialog.
    centreOn(this, nullptr);
    show();
    raise();
}

QString TFileErrorDlg::message() const { return label1_->text(); }
QString TFileErrorDlg::consequence() const { return svorOp_->text(); }

void TFileErrorDlg::OKBtnClick() {
    close();
    // Gives the keyboard back to the command box once the error is dismissed with the button.
    host().focusCommandBox();
}
