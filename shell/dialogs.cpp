// The Qt answers of the dialog service.
#include "shell/dialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QPrintDialog>
#include <QPrinter>

int Dialogs::okCancel(QWidget* parent, const QString& text, const QString& caption) {
    auto b = QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    return b == QMessageBox::Ok ? 0 : 27;
}

void Dialogs::okBox(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::information(parent, caption, text, QMessageBox::Ok);
}

namespace {
// The box of a pause: its text and nothing to choose. A key goes on when it
// is pressed (not let go: the release of the Enter that started the command
// would otherwise end the pause at once); a key that only modifies others
// (Shift, Ctrl, ...) is not a key a person taps to go on.
class AnyKeyPause : public QDialog {
public:
    AnyKeyPause(QWidget* parent, const QString& text, const QString& caption) : QDialog(parent) {
        setObjectName(QStringLiteral("AnyKeyPause"));
        setWindowTitle(caption);
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(24, 18, 24, 18);
        lay->addWidget(new QLabel(text, this));
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_AltGr: case Qt::Key_Meta:
        case Qt::Key_Super_L: case Qt::Key_Super_R: case Qt::Key_CapsLock: case Qt::Key_NumLock:
        case Qt::Key_ScrollLock: case Qt::Key_unknown:
            e->ignore();
            return;
        default:
            e->accept();
            accept();
        }
    }
    void mousePressEvent(QMouseEvent*) override { accept(); }
};
}  // namespace

void Dialogs::pause(QWidget* parent, const QString& text, const QString& caption) {
    AnyKeyPause box(parent, text, caption);
    box.exec();
}

QString Dialogs::openFile(QWidget* parent, const QString& title, const QString& filter, const QString& start) {
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}

QString Dialogs::saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& start) {
    return QFileDialog::getSaveFileName(parent, title, start, filter);
}

bool Dialogs::chooseFont(QWidget* parent, QFont& font) {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, font, parent);
    if (ok) font = f;
    return ok;
}

bool Dialogs::chooseColor(QWidget* parent, QColor& color) {
    QColor c = QColorDialog::getColor(color, parent);
    if (!c.isValid()) return false;
    color = c;
    return true;
}

bool Dialogs::choosePrinter(QWidget* parent, QPrinter& printer) {
    QPrintDialog d(&printer, parent);
    return d.exec() == QDialog::Accepted;
}

namespace {
Dialogs* current = nullptr;
}

Dialogs& dialogs() {
    static Dialogs qtDialogs;
    return current ? *current : qtDialogs;
}

void setDialogs(Dialogs* d) { current = d; }
