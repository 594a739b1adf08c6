// The command box's automatic completion (see boxcompletion.h).
#include "shell/boxcompletion.h"

#include <QComboBox>
#include <QLineEdit>

BoxCompletion::BoxCompletion(QComboBox* box, bool (*on)()) : QObject(box), box_(box), edit_(box->lineEdit()), on_(on) {
    // The box's own completer matches without regard to case and proposes
    // wherever the caret stands: this one replaces it.
    box_->setCompleter(nullptr);
    QObject::connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) { edited(t); });
    QObject::connect(edit_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!setting_) shown_ = t;
    });
    QObject::connect(edit_, &QLineEdit::selectionChanged, this, [this] { selectionMoved(); });
    shown_ = edit_->text();
}

bool BoxCompletion::proposing() const {
    if (typed_ < 0) return false;
    const QString t = edit_->text();
    return edit_->hasSelectedText() && edit_->selectionStart() == typed_ && edit_->selectionEnd() == t.size() &&
           typed_ < t.size();
}

void BoxCompletion::selectionMoved() {
    // The caret moved off the proposal (a click, End, an arrow): what stands
    // is the person's text now.
    if (!setting_ && typed_ >= 0 && !proposing()) typed_ = -1;
}

void BoxCompletion::edited(const QString& text) {
    // The part typed before this edit: the proposal's rest is not part of it.
    const qsizetype before = typed_ >= 0 ? typed_ : shown_.size();
    typed_ = -1;
    shown_ = text;
    const bool atEnd = edit_->cursorPosition() == text.size() && !edit_->hasSelectedText();
    if (!on_() || !atEnd || text.isEmpty() || text.size() <= before) return;
    for (int i = 0; i < box_->count(); ++i) {
        const QString item = box_->itemText(i);
        if (item.size() > text.size() && item.startsWith(text, Qt::CaseSensitive)) {
            setting_ = true;
            edit_->setText(item);
            edit_->setSelection(static_cast<int>(item.size()), -static_cast<int>(item.size() - text.size()));
            setting_ = false;
            typed_ = static_cast<int>(text.size());
            shown_ = item;
            return;
        }
    }
}

bool BoxCompletion::drop() {
    if (!proposing()) {
        typed_ = -1;
        return false;
    }
    const QString kept = edit_->text().left(typed_);
    typed_ = -1;
    setting_ = true;
    edit_->setText(kept);
    edit_->setCursorPosition(static_cast<int>(kept.size()));
    setting_ = false;
    shown_ = kept;
    return true;
}
