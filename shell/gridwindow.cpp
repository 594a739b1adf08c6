// The grid windows' modal run, their place on the screen and the wait for
// Escape to be let go.
#include "shell/gridwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include "platform/fpu.h"
#include "platform/host.h"
#include "shell/editdialogs.h"
#include "shell/placement.h"
#include "shell/showcopy.h"

namespace {
// Longer than the usual delay before a held key repeats (X starts at 660 ms).
constexpr qint64 kReleaseLost = 1000;

// Follows the Escape key over the whole program: pressed by its press (or
// by the shortcut check that runs before a press is delivered), let go by a
// release that is not an automatic repeat.
class EscapeWatch : public QObject {
public:
    bool held = false;
    QElapsedTimer lastPress;  // since the last press or repeat of Escape
    bool eventFilter(QObject*, QEvent* ev) override {
        const QEvent::Type t = ev->type();
        if (t == QEvent::KeyPress || t == QEvent::ShortcutOverride || t == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(ev);
            if (k->key() == Qt::Key_Escape) {
                if (t != QEvent::KeyRelease) {
                    held = true;
                    lastPress.start();
                } else if (!k->isAutoRepeat()) {
                    held = false;
                }
            }
        }
        return false;
    }
};

EscapeWatch& watch() {
    static EscapeWatch* w = [] {
        auto* e = new EscapeWatch;
        e->setParent(qApp);
        qApp->installEventFilter(e);
        return e;
    }();
    return *w;
}
}  // namespace

GridWindow::GridWindow(QWidget* parent) : QMainWindow(parent) {
    watch();
    workArea = [] { return QGuiApplication::primaryScreen()->availableGeometry(); };
}

GridWindow::~GridWindow() { endModal(); }

bool GridWindow::escapeHeld() { return watch().held; }

void GridWindow::present(bool modal) {
    const QRect wa = workArea();
    const Rect r = keepOnScreen(Rect{x(), y(), width(), height()}, wa.width(), wa.height());
    setGeometry(r.left, r.top, r.width, r.height);
    if (!modal) {
        setWindowModality(Qt::NonModal);
        show();
        raise();
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    QEventLoop loop;
    loop_ = &loop;
    const FpKeep fp;  // the window's own work is no arithmetic of the script's
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

QAction* GridWindow::addItem(QMenu* menu, const char* name, const char* text, const QKeySequence& key,
                             std::function<void()> handler) {
    QAction* a = menu ? menu->addAction(QString::fromLatin1(text)) : menuBar()->addAction(QString::fromLatin1(text));
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, std::move(handler));
    return a;
}

void GridWindow::endModal() {
    if (loop_) loop_->quit();
}

void GridWindow::closeAndWaitForEscape() {
    close();
    bool waited = false;
    // A key held down keeps repeating; when neither a repeat nor the release
    // comes for longer than the keyboard's delay before repeating, the
    // release went to a window that is not ours (the pointer or the focus
    // left the program as the grid closed) and the key is taken as let go.
    // Waiting on would never end, and a quit behind it would never finish.
    while (watch().held && watch().lastPress.isValid() && watch().lastPress.elapsed() < kReleaseLost) {
        waited = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    escapeWait_ = !waited ? EscapeWait::None : watch().held ? EscapeWait::Lost : EscapeWait::Released;
    watch().held = false;
    // The repeats of the held key reached the main window meanwhile; they
    // were the same press.
    if (waited) host().clearEscape();
}

QRect GridWindow::selectedBlock(const QTableView* v) {
    QRect r;
    for (const QItemSelectionRange& s : v->selectionModel()->selection())
        r |= QRect(QPoint(s.left(), s.top()), QPoint(s.right(), s.bottom()));
    const QModelIndex cur = v->currentIndex();
    if (r.isEmpty() && cur.isValid()) r = QRect(cur.column(), cur.row(), 1, 1);
    return r;
}

CopyOptions GridWindow::askCopyOptions(TShowCopy& d) {
    // In the middle of the screen, at the size it shows with.
    const QRect wa = workArea();
    if (!d.testAttribute(Qt::WA_Resized)) d.adjustSize();
    const Rect c = centredIn(d.width(), d.height(), Rect{wa.x(), wa.y(), wa.width(), wa.height()});
    const Rect r = keepOnScreen(c, wa.width(), wa.height());
    d.move(r.left, r.top);
    execModal(d);
    return d.options();
}

void GridWindow::toClipboard(const std::string& text) {
    QApplication::clipboard()->setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant bg = index.data(Qt::BackgroundRole);
    if (selected)
        painter->fillRect(option.rect, option.palette.highlight());
    else if (bg.canConvert<QColor>())
        painter->fillRect(option.rect, bg.value<QColor>());
    painter->save();
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text));
    const int align = index.data(Qt::TextAlignmentRole).toInt();
    painter->drawText(option.rect.adjusted(2, 0, -2, 0), align ? align : int(Qt::AlignLeft | Qt::AlignVCenter),
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* le = qobject_cast<QLineEdit*>(editor))
        le->setText(index.data(Qt::EditRole).toString().trimmed());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}
