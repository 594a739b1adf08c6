// The About box, the splash window and their picture.
#include "shell/aboutform.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Draws one small chart with QPainter and shows it twice in the About box and once in the splash
// window, so the pictures differ only in size. TAboutBox takes the events of its child widgets
// through eventFilter and its own through the key and mouse handlers; both paths share pressed_,
// which showEvent empties and keyLetGo consults before closing. TSplashForm paints the picture and
// its text line into one pixmap and closes on a key press or on losing activation.
QPixmap kuvoPicture(int width, int height) {
    QPixmap pm(width, height);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(width * 0.08, height * 0.08, width * 0.84, height * 0.72);
    p.setPen(QPen(QColor(200, 200, 200), 1));
    // Five lines at quarters of the height; the first and last lie on the box's edges, where the
    // frame drawn next covers them.
    for (int i = 0; i <= 4; ++i) {
        const double y = box.top() + box.height() * i / 4;
        p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }
    p.setPen(QPen(Qt::black, 1.5));
    p.drawRect(box);
    // Two series: a steady trend and a cycle about it.
    QPainterPath trend, cycle;
    const int n = 24;
    for (int i = 0; i <= n; ++i) {
        const double x = box.left() + box.width() * i / n;
        const double t = 0.85 - 0.6 * i / n;
        // Qt's y grows downward, so t falling from 0.85 to 0.25 draws a rising trend. The sine
        // adds at most 0.12 either way, which keeps the cycle between 0.13 and 0.97 of the height,
        // inside the box.
        const double c = t + 0.12 * std::sin(i * 0.9);
        const QPointF a(x, box.top() + box.height() * t), b(x, box.top() + box.height() * c);
        if (i == 0) {
            // A path without moveTo would begin at 0,0 and draw a stray line to the first point.
            trend.moveTo(a);
            cycle.moveTo(b);
        } else {
            trend.lineTo(a);
            cycle.lineTo(b);
        }
    }
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.drawPath(trend);
    p.setPen(QPen(QColor(200, 0, 0), 2, Qt::DashLine));
    p.drawPath(cycle);
    QFont f = p.font();
    // A height of 156 gives 19 pixels; below 80 the floor of 10 holds.
    f.setPixelSize(std::max(10, height / 8));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 120));
    p.drawText(QRectF(0, box.bottom(), width, height - box.bottom()), Qt::AlignCenter, QStringLiteral("Kuvo"));
    return pm;
}

QStringList TAboutBox::memoLines() {
    return {
        QStringLiteral("Kuvo is a tool for economic research.  It handles:"),
        QStringLiteral("   *  Data banks "),
        QStringLiteral("   *  Regression, including factual output statistics such as mexvals"),
        QStringLiteral("   *  Soft imposition of  polynomial lag  and other constraints"),
        QStringLiteral("   *  Constraints across equations, SUR, Common coefficient regression"),
        QStringLiteral("   *  Graphs"),
        QStringLiteral("   *  Building and using simultaneous equation models"),
        QStringLiteral("   *  Building multi-sectoral models combing input-output and regression analysis."),
        QString(),
        QStringLiteral("          This is version 7.38992 for Linux"),
    };
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Kuvo"));
    setFixedSize(532, 479);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* pictures = new QHBoxLayout;
    for (const char* name : {"ProgramIcon", "ProgramIcon2"}) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFixedSize(260, 169);
        l->setAlignment(Qt::AlignCenter);
        l->setPixmap(kuvoPicture(240, 156));
        l->installEventFilter(this);
        pictures->addWidget(l);
    }
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setFrameShape(QFrame::NoFrame);
    memo_->setFixedSize(520, 293);
    QFont f = memo_->font();
    f.setPixelSize(13);
    memo_->setFont(f);
    memo_->setPlainText(memoLines().join(QLatin1Char('\n')));
    memo_->installEventFilter(this);
    // Mouse events of a text edit arrive at its viewport and key events at the edit itself, so
    // both need the filter.
    memo_->viewport()->installEventFilter(this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OKButton"));
    ok_->hide();
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->addLayout(pictures);
    lay->addWidget(memo_);
}

bool TAboutBox::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::MouseButtonPress) {
        accept();
        return true;
    }
    // The press is only noted and still reaches the child, so keys keep their use in the memo.
    if (ev->type() == QEvent::KeyPress) pressed_.insert(static_cast<QKeyEvent*>(ev)->key());
    if (ev->type() == QEvent::KeyRelease && keyLetGo(static_cast<QKeyEvent*>(ev))) return true;
    return QDialog::eventFilter(obj, ev);
}

// A held key sends auto-repeat releases, which are passed over so that the box waits for the real
// one.
bool TAboutBox::keyLetGo(const QKeyEvent* ev) {
    if (ev->isAutoRepeat() || !pressed_.contains(ev->key())) return false;
    accept();
    return true;
}

void TAboutBox::showEvent(QShowEvent* ev) {
    // A box shown a second time would otherwise still count keys from its last showing.
    pressed_.clear();
    QDialog::showEvent(ev);
}

void TAboutBox::mousePressEvent(QMouseEvent*) { accept(); }

void TAboutBox::keyPressEvent(QKeyEvent* ev) {
    pressed_.insert(ev->key());
    // The base class still handles Escape, which closes the box on the press.
    QDialog::keyPressEvent(ev);
}

void TAboutBox::keyReleaseEvent(QKeyEvent* ev) { keyLetGo(ev); }

TSplashForm::TSplashForm() : QSplashScreen(QPixmap(), Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashForm"));
    // The picture at 24,10 on a white 292 x 201 field, a line of text under it.
    QPixmap field(292, 201);
    field.fill(Qt::white);
    QPainter p(&field);
    // The picture covers 24 to 277 across and 10 to 172 down, so the text band from 176 to 196
    // stays below it.
    p.drawPixmap(24, 10, kuvoPicture(253, 162));
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 176, 292, 20), Qt::AlignCenter, QStringLiteral("Kuvo 7.38992 - starting..."));
    p.end();
    setPixmap(field);
}

void TSplashForm::keyPressEvent(QKeyEvent*) { close(); }

bool TSplashForm::event(QEvent* ev) {
    // Another window of the program coming to the front closes it.
    if (ev->type() == QEvent::WindowDeactivate && isVisible()) close();
    return QSplashScreen::event(ev);
}
