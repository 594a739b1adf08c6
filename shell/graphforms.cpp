// The graph windows and their dialogs.
#include "shell/graphforms.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphs/graphstate.h"
#include "graphs/qt/qtgraph.h"

namespace {
// The sizes passed in are pixels on a screen 800 wide, where k is 1. At 1280 k is 1.6 and 171
// becomes 273.6, cut to 273. The cast to float is part of the result: it moves k slightly, which
// can tip a product that should be whole to either side of the truncation.
int scaled(int screenWidth, int n) {
    const float k = static_cast<float>(screenWidth * 0.00125);
    return static_cast<int>(static_cast<double>(k) * n);
}
}  // namespace

// Heights scale with the screen's width too, so the shape is the same on any screen. 455 + 345 is
// 800, so the window ends at the right edge; at 1280 it is 552 by 512 at (728, 408).
QRect graphFormPlace(int sw) {
    return QRect(scaled(sw, 455), scaled(sw, 255), scaled(sw, 345), scaled(sw, 320));
}

// Any which other than 1 means the second window. Window 2 spans 455 to 626 and window 1 starts at
// 627, so they stand side by side without overlapping. Both end at 191, above the graph window's
// top at 255.
QRect shiftFormPlace(int which, int sw) {
    return QRect(scaled(sw, which == 1 ? 627 : 455), 0, scaled(sw, 171), scaled(sw, 191));
}

// Only a position: the pause dialog takes its size from its buttons. At 1280 this gives (656,
// 304).
QPoint pausePlaceFromScreen(int sw) { return QPoint(scaled(sw, 410), scaled(sw, 190)); }

// The window keeps a reference to the slot, not to the picture, so the slot must outlive it. A
// picture put into the slot later is shown at the next paint, but nothing here notices the change:
// whoever fills the slot calls update().
PictureWindow::PictureWindow(std::unique_ptr<Picture>& slot, const QString& caption, const QColor& back)
    : QWidget(nullptr, Qt::Window), slot_(slot) {
    setWindowTitle(caption);
    QPalette p = palette();
    p.setColor(QPalette::Window, back);
    setPalette(p);
    setAutoFillBackground(true);
}

void PictureWindow::paintEvent(QPaintEvent*) {
    // With an empty slot only the background filled by Qt remains.
    if (!slot_) return;
    QPainter painter(this);
    // The background goes to the cache as one number with red in the low byte: white is 255 +
    // 65280 + 16711680 = 16777215.
    const QColor c = palette().color(QPalette::Window);
    cache_.paint(painter, slot_.get(), width(), height(), devicePixelRatioF(),
                 c.red() + 256 * c.green() + 65536 * c.blue());
}

// The whole picture scales with the window, so a resize invalidates all of it.
void PictureWindow::resizeEvent(QResizeEvent*) { update(); }

GraphForm::GraphForm() : PictureWindow(curgraph, QStringLiteral("Kuvo Graph"), QColor(Qt::white)) {
    setObjectName(QStringLiteral("GraphForm"));
}

void GraphForm::showEvent(QShowEvent* ev) {
    // Spontaneous shows (un-minimising) are not showings of a graph.
    if (!ev->spontaneous()) {
        // The count is brought back to 0 before use, so the callback below sees the change from 0
        // to 1.
        if (shown_ < 0) shown_ = 0;
        if (shown_ == 0 && onShownChanged) onShownChanged(true);
        ++shown_;
    }
    PictureWindow::showEvent(ev);
}

// Qt sends a close event to a hidden window as well, and GraphMenu::showGraph closes before the
// first show. Without the visibility test that close would take the count to -1. The window still
// counts as visible here, since Qt hides it only after the event is accepted.
void GraphForm::closeEvent(QCloseEvent* ev) {
    if (isVisible()) {
        --shown_;
        if (shown_ == 0 && onShownChanged) onShownChanged(false);
    }
    ev->accept();
}

// A click with any mouse button closes and reopens the window. A count of 1 goes to 0 and back, so
// onShownChanged runs with false and then with true.
void GraphForm::mousePressEvent(QMouseEvent*) {
    close();
    show();
}

// The base class keeps its slot reference private, so this class holds a second one to the same
// slot in order to empty it on closing. Both choices must name the same slot.
ShiftForm::ShiftForm(int which)
    : PictureWindow(which == 1 ? shiftgraph1 : shiftgraph2,
                    which == 1 ? QStringLiteral("Graph Form 1") : QStringLiteral("Graph Form 2"),
                    QColor(0xF0, 0xF0, 0xF0)),
      slot_(which == 1 ? shiftgraph1 : shiftgraph2) {
    setObjectName(which == 1 ? QStringLiteral("GrForm1") : QStringLiteral("GrForm2"));
}

// Closing frees the picture, even when the window is hidden. A new graph must therefore go into
// the slot after close(), never before, as GraphMenu::shift does.
void ShiftForm::closeEvent(QCloseEvent* ev) {
    slot_.reset();
    ev->accept();
    if (onClosed) onClosed();
}

// The dialog only collects the text. OK accepts an empty name too, so the caller checks for it and
// adds the extension.
TSaveGrFm::TSaveGrFm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SaveGrFm"));
    setWindowTitle(QStringLiteral("Give Filename for Graph"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Filename for graph"), this));
    edit1_ = new QLineEdit(this);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    lay->addWidget(edit1_);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("O&K"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ContAddFileDB::ContAddFileDB(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ContAddFileDB"));
    setWindowTitle(QStringLiteral("Continue Add File?"));
    // With these hints the title bar has no close button, so the dialog is left through its own
    // buttons or Escape, which reject() turns into 2.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(1);
    // Result 0 here means the dialog stays open.
    struct B {
        const char* name;
        const char* caption;
        // A pointer to the member, not a copy of the function: the handlers are still empty while
        // the constructor runs and are looked up at the click.
        std::function<void()> ContAddFileDB::*action;
        int result;
    };
    const B buttons[] = {
        {"OKBtn", "&Cont.", nullptr, 1},          {"CancelBtn", "S&top", nullptr, 2},
        {"MaxBtn", "&Max", &ContAddFileDB::onMax, 5}, {"NormalBtn", "&Normal", &ContAddFileDB::onNormal, 5},
        {"SaveBtn", "&Save", &ContAddFileDB::onSave, 1}, {"PrintBtn", "&Print", &ContAddFileDB::onPrint, 0},
        {"Shift1Btn", "Shift&1", &ContAddFileDB::onShift1, 4},
        {"Shift2Btn", "Shift&2", &ContAddFileDB::onShift2, 4},
        {"ZipBtn1", "&Zip", &ContAddFileDB::onZip, 1},
    };
    for (const B& b : buttons) {
        auto* btn = new QPushButton(QString::fromUtf8(b.caption), this);
        btn->setObjectName(QString::fromUtf8(b.name));
        // Otherwise the button with the focus would become the default one. Now Enter means Cont.
        // unless the default is changed.
        btn->setAutoDefault(false);
        // A small bar: each button as wide as its caption, not the style's
        // usual minimum, so the row stays well inside the screen's width.
        QString shown = btn->text();
        shown.remove(QLatin1Char('&'));
        btn->setFixedWidth(btn->fontMetrics().horizontalAdvance(shown) + 2 * btn->fontMetrics().averageCharWidth() + 6);
        // Save and Zip also give 1, so the missing action is what singles out Cont. as the
        // default.
        if (b.result == 1 && !b.action) btn->setDefault(true);
        lay->addWidget(btn);
        auto action = b.action;
        int result = b.result;
        // The action and result are copied because the table is gone when a click comes. The
        // handler runs before done(), so a question asked by Save is answered while this dialog is
        // still open. A button without a handler still gives its result.
        connect(btn, &QPushButton::clicked, this, [this, action, result] {
            if (action && (this->*action)) (this->*action)();
            if (result) done(result);
        });
    }
}

// Takes the object name, such as "Shift1Btn", not the caption; an unknown name gives null.
QPushButton* ContAddFileDB::button(const char* name) const {
    return findChild<QPushButton*>(QString::fromUtf8(name));
}
