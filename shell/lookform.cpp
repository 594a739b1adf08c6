// The Look window.
#include "shell/lookform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "lang/output.h"
#include "series/databank.h"
#include "graphs/lookcmd.h"
#include "series/workspace.h"
#include "shell/bankforms.h"
#include "shell/dialogs.h"
#include "shell/editdialogs.h"
#include "shell/maintools.h"
#include "shell/mainwindow.h"
#include "shell/qthost.h"

// Lists the lines of a bank's stub file and hands a chosen line to lookstubline. The look command
// (through lookhook) and the bank menu both end in present(), which reads the file named by
// bankaname, so that global must be set first. request_ tells formActivate to load the file; any
// other show or activation only puts the selection back on lookline_. A failed load sets
// closeRequest_, and present() then closes the window. Find and Find again share search(), which
// starts from the current row.
TLookForm::TLookForm(TMain& main, BankForms& banks) : QWidget(&main, Qt::Window), main_(main), banks_(banks) {
    setObjectName(QStringLiteral("LookForm"));
    setWindowTitle(QStringLiteral("Look at a bank"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* mb = new QMenuBar(this);
    QAction* home = mb->addAction(QStringLiteral("&Home"));
    home->setObjectName(QStringLiteral("LookHome"));
    QAction* find = mb->addAction(QStringLiteral("&Find"));
    find->setObjectName(QStringLiteral("LookFind"));
    find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    auto* again = new QAction(QStringLiteral("Find again"), this);
    again->setObjectName(QStringLiteral("FindAgain"));
    again->setShortcut(QKeySequence(Qt::Key_F3));
    // Find again is in no menu, and a shortcut works only for an action that belongs to a widget;
    // without this F3 would do nothing.
    addAction(again);
    lay->setMenuBar(mb);
    connect(home, &QAction::triggered, this, [this] { lookHomeClick(); });
    connect(find, &QAction::triggered, this, [this] { lookFindClick(); });
    connect(again, &QAction::triggered, this, [this] { findAgainClick(); });

    lookWin_ = new QListWidget(this);
    lookWin_->setObjectName(QStringLiteral("LookWin"));
    QFont f(QStringLiteral("Liberation Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(12);
    lookWin_->setFont(f);
    lay->addWidget(lookWin_);
    lookWin_->installEventFilter(this);
    connect(lookWin_, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { lookline_ = lookWin_->row(it); });
    connect(lookWin_, &QListWidget::itemDoubleClicked, this, [this] { readStubLine(); });

    find_ = new FindDialog(this);
    find_->setObjectName(QStringLiteral("LookFindDlg"));
    find_->wholeWord->hide();
    connect(find_->findNext, &QPushButton::clicked, this, [this] { lookFindDlgFind(); });

    const QScreen* s = QGuiApplication::primaryScreen();
    // The place and size are given in units of 1/800 of the screen width, the height too. At the
    // fallback width of 1280 the factor is 1.6, which makes the window 547 by 401 pixels,
    // fractions cut off.
    const float a = static_cast<float>(s ? s->size().width() : 1280) * 0.00125f;
    setGeometry(static_cast<int>(a * 455), 0, static_cast<int>(a * 342), static_cast<int>(a * 251));

    lookhook = [this](char letter) { return open(letter); };
}

// The hook captures this, so it must not outlive the window.
TLookForm::~TLookForm() { lookhook = nullptr; }

// When the window was hidden, show() already loads the file through showEvent, and the
// formActivate call below finds request_ cleared. When it was already visible, no show event comes
// and that call does the loading.
bool TLookForm::present() {
    request_ = true;
    show();
    raise();
    formActivate();
    request_ = false;
    // Closing waits until here because the load may have failed inside show(), while the window
    // was still being shown.
    if (closeRequest_) {
        closeRequest_ = false;
        close();
        return false;
    }
    lookWin_->setFocus();
    return true;
}

CmdStatus TLookForm::open(char letter) {
    (void)letter;
    present();
    return CMD_OK;
}

// Position letters count from 'a', so 'c' is slot 2. lookbank changes only when the stub file
// could be shown; bankaname is set before that, because present() reads it.
void TLookForm::look1Click() {
    if (banks_.pickBank() != 1) return;
    const char letter = banks_.bankList()->letter();
    const int slot = letter - 'a';
    if (slot < 0 || slot >= NBANKSLOTS) {
        rprintf("\nError:  In Look command, there is no bank in position %d.\n", slot);
        main_.qtHost().flush();
        dialogs().okCancel(&main_, QStringLiteral("Error!"), QStringLiteral("Error!"));
        return;
    }
    if (banktype[slot] == ' ' || !banks[slot]) {
        dialogs().okBox(&main_, QStringLiteral("No bank open on position %1.").arg(QLatin1Char(letter)),
                        QStringLiteral("Error!"));
        return;
    }
    bankaname = banks[slot]->filename();
    if (present()) lookbank = letter;
}

// Called from present(), on each show and on each activation, so it must stay cheap and harmless
// when request_ is false.
void TLookForm::formActivate() {
    if (request_) {
        const std::string stub = stubname(bankaname);
        QFile f(QString::fromLocal8Bit(stub.c_str()));
        if (!f.open(QIODevice::ReadOnly)) {
            rprintf("\n\nWarning:  Stub file %s not found.\n", stub.c_str());
            rprintf("Looking in directory %s\n\n", currentFolder().c_str());
            main_.qtHost().flush();
            dialogs().okCancel(this, QStringLiteral("Warning:  not found!"), QStringLiteral("Warning"));
            // Cleared on failure too; otherwise the next call from present() would look for the
            // file and warn a second time.
            request_ = false;
            closeRequest_ = true;
            return;
        }
        // A final newline leaves an empty last piece, which is dropped: "a\r\nb\r\n" splits into
        // "a\r", "b\r" and "", and ends as the two rows "a" and "b". Blank lines inside the file
        // stay, so rows match file lines.
        QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        for (QString& l : lines)
            if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        lookWin_->clear();
        lookWin_->addItems(lines);
        rprintf("\nLooking at stub file %s.\n", stub.c_str());
        main_.qtHost().flush();
        setWindowTitle(QString::fromLocal8Bit(bankaname.c_str()));
        lookline_ = 0;
        request_ = false;
    }
    lookWin_->setCurrentRow(lookline_);
}

void TLookForm::showEvent(QShowEvent* ev) {
    QWidget::showEvent(ev);
    formActivate();
}

// The find dialog is a window of its own, which Qt does not hide with its parent.
void TLookForm::hideEvent(QHideEvent* ev) {
    find_->close();
    QWidget::hideEvent(ev);
}

void TLookForm::changeEvent(QEvent* ev) {
    QWidget::changeEvent(ev);
    if (ev->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        formActivate();
    else if (QApplication::activeWindow() != find_)
        find_->close();  // going over to the find dialog itself keeps it open
}

// Takes both the main and the keypad Enter before the list sees them; returning true keeps the
// list from handling the key as well.
bool TLookForm::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == lookWin_ && ev->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(ev)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            readStubLine();
            return true;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

// Rows count from 0, so this is the second line, below the one that is often the bank's title.
void TLookForm::lookHomeClick() {
    lookWin_->setCurrentRow(1);
    lookline_ = 1;
}

void TLookForm::lookFindClick() {
    find_->move(50, 120);
    find_->show();
    find_->raise();
}

// The text is kept for Find again. Direction and case are not kept: F3 reads them from the
// dialog's buttons, even while it is closed.
void TLookForm::lookFindDlgFind() {
    lastFind_ = find_->findEdit->text();
    search(find_->down->isChecked(), find_->matchCase->isChecked(), lastFind_);
}

void TLookForm::findAgainClick() {
    if (lastFind_.isEmpty()) {
        TSorryFm::notice(this);
        activateWindow();
        lookWin_->setFocus();
        return;
    }
    search(find_->down->isChecked(), find_->matchCase->isChecked(), lastFind_);
}

// The dialog is closed while the notice is up and then shown again for another text. After F3 this
// opens it even if it was not open before.
void TLookForm::notFound() {
    find_->close();
    TSorryFm::notice(this);
    lookFindClick();
}

// The current row itself is never the first one tested going down or up from the middle, so
// repeated searches move on: from row 5 they start at 6 or at 4. Without a match the selection
// stays where it was.
void TLookForm::search(bool down, bool matchCase, const QString& text) {
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int n = lookWin_->count();
    const int sel = lookWin_->currentRow();
    if (down) {
        int start = sel + 1;
        if (sel == n - 1) {
            find_->close();
            // From the last line the search goes round to the top, the first
            // line (often the bank's title) included.
            start = 0;
        }
        for (int i = start; i < n; ++i) {
            if (lookWin_->item(i)->text().contains(text, cs)) {
                lookWin_->setCurrentRow(i);
                return;
            }
        }
    } else {
        int start = sel - 1;
        if (sel <= 0) {
            find_->close();
            start = 1;
        }
        // The limit matters for short lists: with one line the start is 0, and with none it is -1,
        // so the loop does not run.
        for (int i = std::min(start, n - 1); i >= 0; --i) {
            if (lookWin_->item(i)->text().contains(text, cs)) {
                lookWin_->setCurrentRow(i);
                return;
            }
        }
    }
    notFound();
}

void TLookForm::readStubLine() {
    QListWidgetItem* it = lookWin_->currentItem();
    if (!it) return;
    QtHost& h = main_.qtHost();
    if (h.busy()) {
        h.beep();
        return;
    }
    // Remembered before the command runs, so that coming back from a graph window selects this
    // line again.
    lookline_ = lookWin_->row(it);
    const std::string line = it->text().toLocal8Bit().toStdString();
    h.beginCommand();
    lookstubline(line);
    h.endCommand();
}
