// The display options of the show grid.
#include "shell/showopt.h"

#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "matrix/vamshow.h"
#include "shell/dialogs.h"
#include "shell/frozenview.h"
#include "shell/showform.h"

namespace {
// A plain integer conversion: a text that is not a number gives 0.
int number(const QLineEdit* e) { return e->text().trimmed().toInt(); }
}  // namespace

TShwOptFm::TShwOptFm(int& showdecs, std::function<TShowFm*()> window, QWidget* parent)
    : QDialog(parent), showdecs_(showdecs), window_(std::move(window)) {
    setObjectName(QStringLiteral("ShwOptFm"));
    setWindowTitle(QStringLiteral("Specify Options for Show Command"));
    auto* lay = new QGridLayout(this);
    auto label = [this](const char* t) { return new QLabel(QString::fromLatin1(t), this); };
    defaultDecimals = new QLineEdit(this);
    hereDecimals = new QLineEdit(this);
    defaultWidth = new QLineEdit(this);
    hereWidth = new QLineEdit(this);
    rowHeight = new QLineEdit(this);
    lay->addWidget(label("Decimal Places"), 0, 0, 1, 2);
    lay->addWidget(label("Default"), 1, 0);
    lay->addWidget(defaultDecimals, 1, 1);
    lay->addWidget(label("Here only"), 2, 0);
    lay->addWidget(hereDecimals, 2, 1);
    lay->addWidget(label("Column Width"), 0, 2, 1, 2);
    lay->addWidget(label("Default"), 1, 2);
    lay->addWidget(defaultWidth, 1, 3);
    lay->addWidget(label("Here only"), 2, 2);
    lay->addWidget(hereWidth, 2, 3);
    lay->addWidget(label("Row Height"), 3, 0);
    lay->addWidget(rowHeight, 3, 1);
    auto button = [this, lay](const char* t, int col, void (TShwOptFm::*fn)()) {
        auto* b = new QPushButton(QString::fromLatin1(t), this);
        lay->addWidget(b, 4, col);
        connect(b, &QPushButton::clicked, this, [this, fn] { (this->*fn)(); });
        return b;
    };
    button("OK", 0, &TShwOptFm::okClick)->setDefault(true);
    button("Cancel", 1, &TShwOptFm::cancelClick);
    button("Color", 2, &TShwOptFm::colorClick);
    button("Font", 3, &TShwOptFm::fontClick);
    button("Frame Color", 4, &TShwOptFm::frameColorClick);
}

void TShwOptFm::open1() {
    defaultDecimals->setText(QString::number(showdecs_));
    TShowFm* w = window_();
    hereDecimals->setText(QString::number(w ? w->model()->decimals() : showdecs_));
    const int width = w ? w->defaultColumnWidth() : showcolwidth;
    defaultWidth->setText(QString::number(width));
    hereWidth->setText(QString::number(width));
    rowHeight->setText(QString::number(w ? w->defaultRowHeight() : 18));
    // Centred on its owner at the size it shows with (laid out first: a
    // dialog never shown has no size of its own yet).
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    // A grid that a script shows waits modally, and every window outside it
    // is blocked: over such a grid the options are modal themselves while
    // they are up, otherwise they stay modeless.
    const Qt::WindowModality m = w && w->runningModal() ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != m) {
        if (isVisible()) hide();
        setWindowModality(m);
    }
    if (parentWidget()) move(parentWidget()->frameGeometry().center() - QPoint(size().width() / 2, size().height() / 2));
    show();
    raise();
}

void TShwOptFm::okClick() {
    TShowFm* w = window_();
    const int d = number(defaultDecimals);
    int h = number(hereDecimals);
    // A new default holds here too.
    if (d != showdecs_) h = d;
    showdecs_ = d;
    const int wd = number(defaultWidth);
    int v = number(hereWidth);
    if (w && wd != w->defaultColumnWidth()) v = wd;
    if (!w) v = wd;
    showcolwidth = wd;
    if (w) {
        w->model()->setDecimals(h);
        w->setSizes(v, number(rowHeight));
        w->view()->viewport()->update();
    }
    close();
}

void TShwOptFm::cancelClick() { close(); }

void TShwOptFm::colorClick() {
    QColor c;
    TShowFm* w = window_();
    if (!dialogs().chooseColor(this, c) || !w) return;
    QPalette p = w->view()->palette();
    p.setColor(QPalette::Base, c);
    for (QTableView* v : w->view()->views())
        v->setPalette(p);
}

void TShwOptFm::fontClick() {
    QFont f;
    TShowFm* w = window_();
    if (!dialogs().chooseFont(this, f) || !w) return;
    for (QTableView* v : w->view()->views())
        v->setFont(f);
}

void TShwOptFm::frameColorClick() {
    QColor c;
    TShowFm* w = window_();
    if (!dialogs().chooseColor(this, c) || !w) return;
    w->model()->fixedColor = c;
    w->view()->viewport()->update();
}
