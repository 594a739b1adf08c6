// The command box's automatic completion from its history. While a line is
// typed at its end, the newest history line that begins with it is proposed:
// the rest of that line stands after the caret, selected, so that typing on
// replaces it and Escape (or Delete) drops it. Nothing is proposed while the
// caret stands inside the text (a proposal there would replace what follows
// the caret) nor after a deletion (the proposal would undo it).
#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;

class BoxCompletion : public QObject {
public:
    // Proposes from box's items (newest first) while on() says so; a child
    // of the box, gone with it.
    BoxCompletion(QComboBox* box, bool (*on)());
    // Escape: drops the rest that is proposed and still selected, leaving
    // what was typed; false when nothing is proposed.
    bool drop();
    // True while a proposed rest stands selected after the typed text.
    bool proposing() const;

private:
    void edited(const QString& text);
    void selectionMoved();

    QComboBox* box_;
    QLineEdit* edit_;
    bool (*on_)();
    QString shown_;    // the text as it was before the edit under way
    int typed_ = -1;   // length of the typed part while a proposal stands
    bool setting_ = false;
};
