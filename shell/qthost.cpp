// The window's host of the engine.
#include "shell/qthost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>

#include "platform/fpu.h"
#include "platform/interrupts.h"
#include "shell/dialogs.h"
#include "shell/graphmenu.h"

namespace {
constexpr qsizetype kBatchLines = 2000;
}

QtHost::QtHost(QPlainTextEdit* pane, QWidget* commandBox, QWidget* window)
    : pane_(pane), box_(commandBox), window_(window) {
    sinceEvents_.start();
    qApp->installEventFilter(this);
}

QtHost::~QtHost() {
    if (qApp) qApp->removeEventFilter(this);
}

bool QtHost::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape) escape_ = true;
    if (ev->type() == QEvent::Hide && obj->isWidgetType()) windowHidden(static_cast<QWidget*>(obj));
    // A button's Alt+letter clicks it at once, not after the short pressed
    // look: a key typed right after it (Alt+D, then Alt+S for the Save that
    // Default Values enables) must find the click done.
    if (ev->type() == QEvent::Shortcut) {
        auto* b = qobject_cast<QAbstractButton*>(obj);
        if (b && !static_cast<QShortcutEvent*>(ev)->isAmbiguous() && b->isEnabled() && b->isVisible()) {
            b->click();
            return true;
        }
    }
    return QObject::eventFilter(obj, ev);
}

void QtHost::windowHidden(QWidget* w) {
    // The active window of the program went (a dialog answered, a tool window
    // closed): the window it belongs to, else the main window, takes the keys
    // again. A window manager would do so; without one (a bare X display) the
    // keys would otherwise go to no window of the program at all.
    if (!w->isWindow() || w != QApplication::activeWindow()) return;
    if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return;
    QWidget* parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    QPointer<QWidget> back = parent && parent != w ? parent : window_;
    QPointer<QWidget> gone = w;
    QTimer::singleShot(0, this, [back, gone] {
        if (gone && gone->isVisible()) return;  // shown again (a graph window's click)
        QWidget* now = QApplication::activeWindow();
        if (now && now != gone && now->isVisible()) return;  // another window took the keys
        if (back && back->isVisible() && !back->isActiveWindow()) back->activateWindow();
    });
}

void QtHost::appendLine(const std::string& line) {
    // The texts may carry CR LF or lone CR line ends inside; the pane's lines
    // are split at each of them.
    QString text = QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    pending_.append(text);
    // A long command prints faster than the pane lays lines out: batches of
    // a bounded size keep each insertion short, so the window's next turn
    // of events is never held up by one huge batch.
    if (pending_.size() >= kBatchLines) flush();
    if (running_ == 0 && !flushQueued_) {
        flushQueued_ = true;
        QTimer::singleShot(0, this, [this] { flush(); });
    }
}

void QtHost::flush() {
    flushQueued_ = false;
    if (pending_.isEmpty() || !pane_) return;
    // One insertion for the whole batch: a line at a time would lay out the
    // document once per line.
    pane_->appendPlainText(pending_.join(QLatin1Char('\n')));
    pending_.clear();
}

int QtHost::okCancel(const std::string& text, const std::string& caption) {
    const FpKeep fp;
    flush();
    return dialogs().okCancel(window_, QString::fromStdString(text), QString::fromStdString(caption));
}

void QtHost::okBox(const std::string& text, const std::string& caption) {
    const FpKeep fp;
    flush();
    dialogs().okBox(window_, QString::fromStdString(text), QString::fromStdString(caption));
}

void QtHost::pause(const std::string& text, const std::string& caption) {
    const FpKeep fp;
    flush();
    dialogs().pause(window_, QString::fromStdString(text), QString::fromStdString(caption));
}

bool QtHost::escapePressed() {
    if (!inEvents_ && sinceEvents_.elapsed() >= 50) {
        inEvents_ = true;
        const FpKeep fp;
        flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        sinceEvents_.restart();
        inEvents_ = false;
    }
    // A stop signal is Escape for every command until the program ends.
    if (stopsignal() != 0) {
        escape_ = true;
        if (stopSeen) stopSeen();
    }
    return escape_;
}

void QtHost::clearEscape() { escape_ = false; }

void QtHost::beginCommand() {
    if (running_++ == 0) fprestore(commandsFp_);
}

void QtHost::endCommand() {
    if (--running_ == 0) commandsFp_ = fpstatus();
    flush();
}

void QtHost::beep() { QApplication::beep(); }

void QtHost::sleepMs(long ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void QtHost::focusCommandBox() {
    if (box_ && !box_->hasFocus()) box_->setFocus();
}

// The engine hands the focus to the pane around every printed line and back
// to the box after it; only where it ends matters, so the pane's turn is
// left out rather than paid for on each line.
void QtHost::focusResults() {}

void QtHost::repaintResults() {
    flush();
    if (pane_) pane_->repaint();
}

void QtHost::showGraph(const std::string& caption) {
    flush();
    if (graphs_) graphs_->showGraph(caption);
}

int QtHost::pauseOnGraph() {
    const FpKeep fp;
    return graphs_ ? graphs_->pauseOnGraph() : 1;
}

int QtHost::graphWindowColor() { return graphs_ ? graphs_->graphWindowColor() : 0xFFFFFF; }

void QtHost::setZipCheck(bool on) {
    if (graphs_) graphs_->setZipCheck(on);
}
