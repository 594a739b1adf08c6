// The bank dialogs and the Bank menu's handlers behind them.
#include "shell/bankforms.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "lang/dircmd.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "series/bankcmds.h"
#include "series/databank.h"
#include "series/listings.h"
#include "series/workspace.h"
#include "shell/dialogs.h"
#include "shell/maintools.h"
#include "shell/mainwindow.h"
#include "shell/qthost.h"

namespace {
// Lets the user assign, list, pick and close data banks, mostly by turning what the dialogs hold
// into command text that the main window runs. TAssignBank copies the slot table into its rows at
// each showing, and editing a row touches no bank. After OK, applyRows frees the slots one by one
// and runs the command that bankRowCommand builds from the row's file name. TBankListForm reads
// the same slot table and hands its answer back as a result code and a bank letter. BankForms owns
// the order of these steps.
bool plainNameChar(char c) {
    return isletter_k(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '$' ||
           c == '\\' || c == ':' || c == '&' || c == '!';
}

}  // namespace

// A quotation mark would end the quoted form that commandName makes. The unsigned cast lets bytes
// above 127, such as accented letters, pass; an empty name passes too.
bool commandNameOk(const std::string& name) {
    for (char c : name)
        if (c == '"' || static_cast<unsigned char>(c) < ' ') return false;
    return true;
}

std::string commandName(const std::string& name) {
    bool plain = !name.empty() && (isletter_k(static_cast<unsigned char>(name[0])) || name[0] == '\\');
    for (char c : name) plain = plain && plainNameChar(c);
    return plain ? name : "\"" + name + "\"";
}

void badCommandName(const std::string& name) {
    rprintf("Error:  the name \"%s\" holds a quotation mark or a control character; it cannot be given to the "
            "bank commands.\n",
            name.c_str());
}

namespace {
// Finds the first dot after the last slash of either kind, so dots in folder names do not count.
// In runs.old/gdp.v2.bnk the extension is .v2.bnk, not .bnk. The result is npos when the file part
// has no dot.
size_t extensionAt(const std::string& file) {
    const size_t slash = file.find_last_of("/\\");
    return file.find('.', slash == std::string::npos ? 0 : slash + 1);
}
}  // namespace

// Without an extension the position is npos, and substr then returns the whole name.
std::string bankRoot(const std::string& file) { return file.substr(0, extensionAt(file)); }

// Turns a file name and slot letter into a bank command: my data.VAM with letter b gives vam "my
// data" b, with c.vam set. Only the copy of the extension is lowered, so the root keeps its case.
// A name without an extension returns at once with the kind that c starts with.
BankRowCommand bankRowCommand(const std::string& file, char letter) {
    BankRowCommand c;
    const size_t dot = extensionAt(file);
    if (dot == std::string::npos) return c;
    std::string ext = file.substr(dot);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const char* word = ext == ".bnk"   ? "bank "
                       : ext == ".cbk" ? "cbk "
                       : ext == ".hbk" ? "hbk "
                       : ext == ".vam" ? "vam "
                       : ext == ".vmk" ? "vmk "
                                       : nullptr;
    // The extension is judged before the characters of the name, so a file of another type is
    // NotABank even when its name holds a quotation mark.
    if (!word) {
        c.kind = BankRowCommand::NotABank;
        return c;
    }
    if (!commandNameOk(file)) {
        c.kind = BankRowCommand::BadName;
        return c;
    }
    c.kind = BankRowCommand::Ok;
    c.vam = ext == ".vam";
    c.text = word + commandName(file.substr(0, dot)) + " " + letter;
    return c;
}

// ---- one row

TBankOpenItems::TBankOpenItems(int row, QWidget* parent) : QWidget(parent), row_(row) {
    setObjectName(QStringLiteral("BankOpenItemsList%1").arg(row));
    setFixedSize(506, 25);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    bankLetter_ = new QPushButton(this);
    bankLetter_->setObjectName(QStringLiteral("BankLetter"));
    // In a dialog a push button is auto-default, and with the focus it would take the Enter key
    // from OK.
    bankLetter_->setAutoDefault(false);
    bankFileName_ = new QLineEdit(this);
    bankFileName_->setObjectName(QStringLiteral("BankFileName"));
    vamModes_ = new QComboBox(this);
    vamModes_->setObjectName(QStringLiteral("VamModes"));
    vamModes_->addItems({QStringLiteral("Simple"), QStringLiteral("Advanced")});
    vamModes_->setCurrentIndex(vammode == 's' ? 0 : 1);
    vamModes_->setEnabled(false);
    lay->addWidget(bankLetter_);
    lay->addWidget(bankFileName_, 1);
    lay->addWidget(vamModes_);
    connect(bankLetter_, &QPushButton::clicked, this, [this] { bankLetterClick(); });
    // textChanged also fires on setText and clear, so names put in by bankLetterClick or
    // formActivate update the mode box just as typing does.
    connect(bankFileName_, &QLineEdit::textChanged, this, [this] { fileNameChange(); });
}

void TBankOpenItems::bankLetterClick() {
    const QString name = dialogs().openFile(
        this, QStringLiteral("Open Assigned Bank"),
        QStringLiteral("All banks (*.bnk *.cbk *.hbk *.vam *.vmk);;Workspace banks (*.bnk);;Hashed banks (*.hbk);;"
                       "Compressed banks (*.cbk);;VAM files (*.vam);;Vormik banks (*.vmk)"),
        QString::fromStdString(currentFolder()));
    // An empty answer leaves the row's present name alone.
    if (!name.isEmpty()) bankFileName_->setText(name);
}

void TBankOpenItems::fileNameChange() {
    // The test finds .vam anywhere in the text and in either case. While it holds, each change of
    // the text sets the mode box back to the global vammode, so a mode picked before the last edit
    // of the name is lost.
    const bool vam = bankFileName_->text().toLower().contains(QStringLiteral(".vam"));
    vamModes_->setEnabled(vam);
    if (vam) vamModes_->setCurrentIndex(vammode == 's' ? 0 : 1);
}

// ---- the dialog

TAssignBank::TAssignBank(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AssignBank"));
    setWindowTitle(QStringLiteral("Assign Bank"));
    setModal(true);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    auto* top = new QVBoxLayout(this);
    auto* mb = new QMenuBar(this);
    QAction* close = mb->addAction(QStringLiteral("Close"));
    // The shortcut makes Escape trigger the menu's Close, which rejects the dialog like Cancel.
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, &QDialog::reject);
    top->setMenuBar(mb);
    auto* head = new QLabel(QStringLiteral("Present Working Directory:"), this);
    QFont hf = head->font();
    hf.setBold(true);
    hf.setUnderline(true);
    head->setFont(hf);
    pwd_ = new QLabel(this);
    pwd_->setObjectName(QStringLiteral("PWD"));
    top->addWidget(head);
    top->addWidget(pwd_);

    auto* middle = new QHBoxLayout;
    rowsBox_ = new QWidget(this);
    auto* rl = new QVBoxLayout(rowsBox_);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    middle->addWidget(rowsBox_);
    auto* side = new QVBoxLayout;
    auto* rg = new QGroupBox(QStringLiteral("Find Mode"), this);
    rg->setObjectName(QStringLiteral("FindModeRG"));
    auto* rgl = new QHBoxLayout(rg);
    manual_ = new QRadioButton(QStringLiteral("Manual"), rg);
    advanced_ = new QRadioButton(QStringLiteral("Advanced"), rg);
    rgl->addWidget(manual_);
    rgl->addWidget(advanced_);
    side->addWidget(rg);
    auto* dv = new QLabel(QStringLiteral("Default Vam"), this);
    dv->setObjectName(QStringLiteral("DVam"));
    side->addWidget(dv);
    listBox1_ = new QListWidget(this);
    listBox1_->setObjectName(QStringLiteral("ListBox1"));
    listBox1_->addItem(QStringLiteral("None"));
    // None is row 0, so slot s sits at row s + 1: bank C, slot 2, is row 3. formActivate relies on
    // this order.
    for (char c = 'A'; c <= 'T'; ++c) listBox1_->addItem(QString(QLatin1Char(c)));
    side->addWidget(listBox1_, 1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKButton1"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    ok->setAutoDefault(false);
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(ok);
    side->addWidget(cancel);
    middle->addLayout(side);
    top->addLayout(middle);
}

void TAssignBank::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    formActivate();
}

void TAssignBank::okClick() {
    // formActivate sets the flag at each showing and only this clears it, so leaving the dialog in
    // another way counts as cancelled.
    cancelFlag_ = false;
    accept();
}

void TAssignBank::makeRows() {
    // assign1Click calls this before the dialog is shown and formActivate calls it again; the test
    // keeps the second call from adding another set of rows.
    if (!rows_.empty()) return;
    for (int i = 0; i < kBankRows; ++i) {
        auto* r = new TBankOpenItems(i, rowsBox_);
        rowsBox_->layout()->addWidget(r);
        rows_.push_back(r);
    }
}

// Discards what was typed at an earlier showing: the find mode, default VAM and rows are read
// again from the globals. The rows must exist before the loop that fills them.
void TAssignBank::formActivate() {
    pwd_->setText(QString::fromStdString(currentFolder()).left(90));
    cancelFlag_ = true;
    (findmode == 'm' ? manual_ : advanced_)->setChecked(true);
    // The list ends at T, slot 19, so a higher default has no row to select. A negative defvam
    // selects None.
    if (defvam <= 19) {
        const int item = defvam < 0 ? 0 : defvam + 1;
        listBox1_->setCurrentRow(item);
        listBox1_->scrollToItem(listBox1_->item(item), QAbstractItemView::PositionAtTop);
    }
    makeRows();
    for (TBankOpenItems* r : rows_) {
        const int slot = r->slot();
        r->bankLetter()->setText(QStringLiteral("Bank ") + QLatin1Char(static_cast<char>('A' + slot)));
        const char t = banktype[slot];
        if (t != ' ' && banks[slot]) {
            r->bankFileName()->setText(QString::fromLocal8Bit(banks[slot]->filename()));
            // setText has already run fileNameChange, which went by the name; the slot's type
            // letter now has the last word on the mode box.
            r->vamModes()->setEnabled(t == 'v');
            if (t == 'v') r->vamModes()->setCurrentIndex(vammode == 's' ? 0 : 1);
        } else {
            r->bankFileName()->clear();
            r->vamModes()->setEnabled(false);
        }
    }
}

// ---- the bank list

TBankListForm::TBankListForm(BankForms& forms, QWidget* parent) : QDialog(parent), forms_(forms) {
    setObjectName(QStringLiteral("BankListForm"));
    setWindowTitle(QStringLiteral("Currently Assigned Banks"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    bankList_ = new QListWidget(this);
    bankList_->setObjectName(QStringLiteral("BankList"));
    bankList_->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont lf(QStringLiteral("Liberation Mono"));
    lf.setStyleHint(QFont::Monospace);
    lf.setPointSize(12);
    bankList_->setFont(lf);
    QPalette p = bankList_->palette();
    p.setColor(QPalette::Base, Qt::gray);
    p.setColor(QPalette::Text, Qt::white);
    bankList_->setPalette(p);
    top->addWidget(bankList_, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = button("OKBtn", "OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    connect(button("CancelBtn", "Cancel"), &QPushButton::clicked, this, [this] { cancelClick(); });
    connect(button("AssignBanksBtn", "&Assign Data Banks"), &QPushButton::clicked, this, [this] {
        // The call returns after the assign dialog closes and its rows are applied, so fill then
        // shows the new slots.
        forms_.assign1Click();
        fill();
    });
    connect(button("CloseAllBtn", "Close All Banks"), &QPushButton::clicked, this, [this] {
        forms_.closeAllBanks1Click();
        fill();
    });
    top->addLayout(buttons);
    connect(bankList_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { choose(bankList_->row(it)); });
    // A whole line shows, its "Type:" column too: 65 characters of the
    // list's font, the frame and a scroll bar.
    const int line = QFontMetrics(lf).horizontalAdvance(QString(65, QLatin1Char('M')));
    // The viewport is narrower than the widget by the frame on both sides and the scroll bar, so
    // these are added to the text width.
    const int chrome = 2 * bankList_->frameWidth() + bankList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    const QMargins m = top->contentsMargins();
    resize(std::max(line + chrome + m.left() + m.right(), sizeHint().width()), 300);
}

void TBankListForm::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    // A showing answers for itself: what the last one chose is not its answer.
    result_ = -1;
    letter_ = 0;
    fill();
}

void TBankListForm::fill() {
    bankList_->clear();
    for (int i = 0; i < NBANKSLOTS; ++i) {
        if (banktype[i] == ' ' || !banks[i]) continue;
        // The line is 65 characters while the name fits its field: 8 for the letter part, 45 for
        // the name, 8 for the type heading and 4 for the type. choose reads the letter back from
        // position 5, so a change to this format must keep it there.
        bankList_->addItem(QString::fromLocal8Bit(
            kformat("Bank %c: %-45s  Type: %-4s", 'a' + i, banks[i]->filename(), banktypeword(banktype[i])).c_str()));
    }
    // No line is chosen until the user picks one; without this the list
    // marks its first line as current when it takes the focus, which looks
    // like a choice that OK would not take.
    bankList_->setCurrentIndex(QModelIndex());
}

// Takes the bank from the line's text, not its row, because free slots are left out of the list:
// with only a and d assigned, row 1 is bank d. A row without an item leaves the dialog open.
void TBankListForm::choose(int line) {
    QListWidgetItem* it = bankList_->item(line);
    if (!it) return;
    const QString t = it->text();
    letter_ = t.size() > 5 ? t.at(5).toLatin1() : 0;
    result_ = 1;
    done(1);
}

void TBankListForm::okClick() {
    const auto sel = bankList_->selectedItems();
    if (sel.isEmpty()) {
        // Result 2 means OK with no line selected; letter_ stays 0 from showEvent.
        result_ = 2;
        done(2);
        return;
    }
    choose(bankList_->row(sel.first()));
}

void TBankListForm::cancelClick() { reject(); }

// Overridden because Escape and the window's close button also arrive here, so each of these ways
// out clears the answer as Cancel does.
void TBankListForm::reject() {
    result_ = -1;
    letter_ = 0;
    QDialog::reject();
}

// ---- the Bank menu

BankForms::BankForms(TMain& main) : QObject(&main), main_(main) {
    // Both dialogs are children of the main window, which deletes them; they are kept and reused
    // between showings.
    assign_ = new TAssignBank(&main);
    list_ = new TBankListForm(*this, &main);
}

void BankForms::assign1Click() {
    // Laid out with its rows, so that it is centred at its whole size.
    assign_->makeRows();
    centreOnScreen(assign_);
    keepShown(main_, assign_);
    assign_->exec();
    if (!assign_->cancelled()) applyRows();
}

// Works through the rows in order, including those the user did not change: each slot is freed and
// its bank opened again by command. An empty row therefore closes the bank of its slot.
void BankForms::applyRows() {
    findmode = assign_->manual()->isChecked() ? 'm' : 'a';
    for (int i = 0; i < kBankRows; ++i) {
        TBankOpenItems* r = assign_->row(i);
        const int slot = r->slot();
        // A grid of the slot's bank with unsaved edits asks first; Cancel
        // keeps the bank on its slot, and the row is not applied.
        if (slotkeptopen(slot)) {
            main_.qtHost().flush();
            continue;
        }
        // Closing leaves the default VAM slot as it was: the bank command
        // keeps a VAM file reassigned there the default.
        const int keep = defvam;
        freeslot(slot);
        defvam = keep;
        const std::string file = r->bankFileName()->text().toLocal8Bit().toStdString();
        if (file.empty()) continue;
        const BankRowCommand c = bankRowCommand(file, static_cast<char>('a' + slot));
        if (c.kind == BankRowCommand::NoExtension) {
            // The slot was freed above, so a row refused for its name stays unassigned while the
            // later rows are still applied.
            dialogs().okCancel(&main_, QStringLiteral("Error:  Bank name must include extension."),
                               QStringLiteral("Error"));
            continue;
        }
        if (c.kind == BankRowCommand::BadName) {
            badCommandName(file);
            continue;
        }
        if (c.kind == BankRowCommand::NotABank) {
            rprintf("That file was not a bank.\n");
            main_.qtHost().flush();
            // Unlike the refusals above, this ends the whole pass: rows already done stand, while
            // later rows and the default VAM choice are not applied.
            return;
        }
        // vammode is one global for the program, so with several VAM rows the mode of the last one
        // remains.
        if (c.vam) vammode = r->vamModes()->currentText() == QLatin1String("Advanced") ? 'a' : 's';
        std::error_code ec;
        // Sets the process's folder to workdir before the command runs, since relative names
        // resolve against it. The error_code form reports a failure without throwing, and the
        // command then runs from the present folder.
        std::filesystem::current_path(workdir, ec);
        main_.runCommandText(c.text);
    }
    // Done after the rows, so the test below sees the banks just assigned.
    QListWidgetItem* it = assign_->listBox1()->currentItem();
    if (!it || it->text() == QLatin1String("None")) {
        defvam = -1;
    } else {
        // Letter C gives slot 2. When that slot holds no VAM file, the warning is printed and
        // defvam keeps its value.
        const int slot = it->text().at(0).toLatin1() - 'A';
        if (banktype[slot] == 'v' && banks[slot])
            defvam = slot;
        else
            rprintf("Warning:  Bank %c has not been assigned to a Vam file.\nCannot assign default Vam file.\n",
                    'a' + slot);
    }
    main_.qtHost().flush();
}

void BankForms::closeAllBanks1Click() {
    main_.runCommandText("close all");
    // Not when a bank stayed (Cancel at the Save Query of its grid).
    if (nbanks == 0) rprintf("close all:  All databanks closed.\n");
    main_.qtHost().flush();
}

// Returns 1 when a line was chosen, 2 for OK without a choice and -1 when cancelled. Hiding first
// matters because only a new showing runs showEvent, which resets the answer. exec makes the
// dialog modal for its run even after list1Click made it modeless.
int BankForms::pickBank() {
    // The listing of List Loaded Banks may be on the screen: shown again as
    // the modal choice, with a fresh list and no answer of its own yet.
    if (list_->isVisible()) list_->hide();
    centreOnScreen(list_);
    keepShown(main_, list_);
    list_->exec();
    return list_->result();
}

void BankForms::list1Click() {
    // The list stays on the screen beside the main window, where the person
    // can go on working: shown, not waited for. Its showing fills it; one
    // shown already is filled afresh.
    if (!list_->isVisible()) {
        list_->setModal(false);
        centreOnScreen(list_);
        keepShown(main_, list_);
        list_->show();
    } else {
        list_->fill();
    }
    list_->raise();
    list_->activateWindow();
    // show runs showEvent, and so fill, before it returns, which makes the count current on both
    // paths.
    const int n = list_->bankList()->count();
    if (n > 0)
        rprintf("%d databanks loaded:\n", n);
    else
        rprintf("No databanks loaded.\n");
    for (int i = 0; i < n; ++i) rprintf("%s\n", list_->bankList()->item(i)->text().toLocal8Bit().constData());
    main_.qtHost().flush();
}
