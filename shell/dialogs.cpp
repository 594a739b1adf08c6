// The Qt answers of the dialog service.
#include "shell/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

int Dialogs::okCancel(QWidget* parent, const QString& text, const QString& caption) {
    auto b = QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    return b == QMessageBox::Ok ? 0 : 27;
}

void Dialogs::okBox(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::information(parent, caption, text, QMessageBox::Ok);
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
