// The activation and close rules of the model-tool dialogs.
#include "shell/modelform.h"

#include <QEvent>
#include <QHideEvent>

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
    activate();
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
