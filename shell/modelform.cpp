// The activation and close rules of the model-tool dialogs.
#include "shell/modelform.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "shell/dialogs.h"

ModelForm::ModelForm(QWidget* parent) : QDialog(parent) {}

void ModelForm::activate() {
    if (activating_) return;
    activating_ = true;
    formActivate();
    activating_ = false;
}

void ModelForm::activationBox(const QString& text, const QString& caption) {
    if (boxShown_) return;
    boxShown_ = true;
    dialogs().okBox(this, text, caption);
}

void ModelForm::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    boxShown_ = false;
    // A box shown by the activation runs its own event loop before this
    // window is mapped; on X the window system's answer to the half-made
    // window then shrinks the form to a sliver. It keeps the size it was
    // laid out with.
    const QRect laidOut = geometry();
    activate();
    if (isVisible() && geometry() != laidOut) setGeometry(laidOut);
}

void ModelForm::hideEvent(QHideEvent* ev) {
    QDialog::hideEvent(ev);
    // A minimised window is hidden by the window system, not closed.
    if (!ev->spontaneous()) formClose();
}

void ModelForm::changeEvent(QEvent* ev) {
    QDialog::changeEvent(ev);
    if (ev->type() == QEvent::ActivationChange && isVisible() && isActiveWindow()) activate();
}

QPushButton* ModelForm::addButton(QBoxLayout* row, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    if (qstrcmp(name, "OKBtn") == 0) b->setDefault(true);
    row->addWidget(b);
    return b;
}

QPushButton* ModelForm::addLabelledButton(QBoxLayout* lay, const char* name, const char* text, const char* label) {
    auto* row = new QHBoxLayout;
    QPushButton* b = addButton(row, name, text);
    row->addWidget(new QLabel(QString::fromLatin1(label), this), 1);
    lay->addLayout(row);
    return b;
}

void ModelForm::showHelp(QPlainTextEdit* memo) {
    memo->setGeometry(rect());
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The text is there to be read: the keys go to it, not to the edit it
    // covers, which would take them unseen and have Save write them.
    memo->setReadOnly(true);
    helpReturn_ = focusWidget();
    memo->show();
    memo->raise();
    memo->setFocus(Qt::OtherFocusReason);
}

bool ModelForm::hideHelpOn(QPlainTextEdit* memo, QObject* obj, QEvent* ev) {
    if (obj != memo && obj != memo->viewport()) return false;
    switch (ev->type()) {
    case QEvent::ShortcutOverride:
        // Alt+S and the like only close the text: the buttons under it are
        // not what the person sees.
        ev->accept();
        return true;
    case QEvent::KeyPress:
        // Any key closes the text and does nothing else.
        hideHelp(memo);
        return true;
    case QEvent::KeyRelease:
        // The release of the key that opened the text (Alt+H) comes after
        // it is shown; it leaves the text where it is.
        return true;
    case QEvent::MouseButtonRelease:
        hideHelp(memo);
        return false;
    default:
        return false;
    }
}

void ModelForm::hideHelp(QPlainTextEdit* memo) {
    if (!memo->isVisible()) return;
    memo->hide();
    // The keyboard goes back where it was before the text showed.
    if (helpReturn_ && helpReturn_ != memo && helpReturn_->isVisible()) helpReturn_->setFocus(Qt::OtherFocusReason);
    helpReturn_ = nullptr;
}
