// Save Query, the Sorry notice and the editor's Find and Replace dialogs.
#include "shell/editdialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds the editor's small dialogs and gives modal ones a single way to run. The save question
// and the not-found notice live on the stack of a static call, which passes them to execModal;
// there this hook, when set, answers in place of a person. The find and replace dialogs are
// modeless and do no searching: they expose their fields and buttons, and the editor connects the
// buttons and reads the fields. Closing them only hides them, so their texts and check marks last
// until the next showing.
std::function<int(QDialog&)> editorModalHook;

int execModal(QDialog& d) {
    if (editorModalHook) return editorModalHook(d);
    return d.exec();
}

TSaveQuFm::TSaveQuFm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SaveQuFm"));
    setWindowTitle(QStringLiteral("Save Query"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Save the current contents of the editor?"), this));
    auto* row = new QHBoxLayout;
    auto* yes = new QPushButton(QStringLiteral("&Yes"), this);
    auto* no = new QPushButton(QStringLiteral("&No"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    yes->setDefault(true);
    row->addWidget(yes);
    row->addWidget(no);
    row->addWidget(cancel);
    lay->addLayout(row);
    connect(yes, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(no, &QPushButton::clicked, this, [this] { done(No); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancel); });
}

// A rejected dialog gives 0, which is none of the three answers, so whatever is neither 6 nor 7
// becomes 2. Callers can therefore treat Cancel as the one answer that stops them, also when a
// hook returns some other number.
int TSaveQuFm::ask(QWidget* parent) {
    TSaveQuFm q(parent);
    int r = execModal(q);
    // Escape or the close box answers Cancel.
    return r == Yes || r == No ? r : Cancel;
}

TSorryFm::TSorryFm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SorryFm"));
    setWindowTitle(QStringLiteral("Sorry, Not Found"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setToolTip(QStringLiteral("Sorry, not found."));
    auto* lay = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("     Not Found"), this);
    label->setStyleSheet(QStringLiteral("color: red"));
    lay->addWidget(label);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setToolTip(QStringLiteral("OK"));
    lay->addWidget(ok_);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void TSorryFm::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    // With the focus on the button, a key is enough to dismiss the notice.
    ok_->setFocus();
}

void TSorryFm::notice(QWidget* parent) {
    TSorryFm s(parent);
    execModal(s);
}

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);
    auto* g = new QGridLayout(this);
    // The labels' letters take the keyboard to their fields (and are not
    // shown as an ampersand).
    auto* what = new QLabel(QStringLiteral("Fi&nd what:"), this);
    g->addWidget(what, 0, 0);
    findEdit = new QLineEdit(this);
    what->setBuddy(findEdit);
    g->addWidget(findEdit, 0, 1, 1, 2);
    matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    g->addWidget(wholeWord, 1, 0, 1, 2);
    g->addWidget(matchCase, 2, 0, 1, 2);
    up = new QRadioButton(QStringLiteral("&Up"), this);
    down = new QRadioButton(QStringLiteral("&Down"), this);
    // One direction has to be checked from the start. The two buttons share a parent and so
    // exclude each other, which lets the editor ask for up alone.
    down->setChecked(true);
    g->addWidget(up, 1, 2);
    g->addWidget(down, 2, 2);
    findNext = new QPushButton(QStringLiteral("&Find Next"), this);
    findNext->setDefault(true);
    g->addWidget(findNext, 0, 3);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    g->addWidget(cancel, 1, 3);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void showForTyping(QDialog& d, QLineEdit* field) {
    // The order matters: a hidden window can be neither activated nor given the keyboard, so show
    // comes first. For a dialog that is already visible show changes nothing, and raise and
    // activateWindow bring it forward.
    d.show();
    d.raise();
    d.activateWindow();
    field->setFocus(Qt::ActiveWindowFocusReason);
    field->selectAll();
}

// Cancel, Escape and a close() from the editor all end in hiding the dialog, so this one place
// reports them all. The callback is tested first because calling an empty std::function throws.
void FindDialog::hideEvent(QHideEvent* ev) {
    QDialog::hideEvent(ev);
    if (closed) closed();
}

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReplaceDialog1"));
    setWindowTitle(QStringLiteral("Replace"));
    // Not modal, so the text can be edited and the caret moved while the dialog stays open; the
    // next search starts from wherever the caret is then.
    setModal(false);
    auto* g = new QGridLayout(this);
    auto* what = new QLabel(QStringLiteral("Fi&nd what:"), this);
    g->addWidget(what, 0, 0);
    findEdit = new QLineEdit(this);
    what->setBuddy(findEdit);
    g->addWidget(findEdit, 0, 1);
    auto* with = new QLabel(QStringLiteral("Re&place with:"), this);
    g->addWidget(with, 1, 0);
    replaceEdit = new QLineEdit(this);
    with->setBuddy(replaceEdit);
    g->addWidget(replaceEdit, 1, 1);
    wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    g->addWidget(wholeWord, 2, 0, 1, 2);
    g->addWidget(matchCase, 3, 0, 1, 2);
    findNext = new QPushButton(QStringLiteral("&Find Next"), this);
    replace = new QPushButton(QStringLiteral("&Replace"), this);
    replaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
    findNext->setDefault(true);
    g->addWidget(findNext, 0, 2);
    g->addWidget(replace, 1, 2);
    g->addWidget(replaceAll, 2, 2);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    g->addWidget(cancel, 3, 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}
