// Every message box and file, font, colour and print dialog of the window goes
// through this one service, so that tests answer them without a person and
// the rest of the shell never opens a modal box of its own.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPrinter;
class QWidget;

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // 0 for OK, 27 for Cancel or a closed box.
    virtual int okCancel(QWidget* parent, const QString& text, const QString& caption);
    virtual void okBox(QWidget* parent, const QString& text, const QString& caption);
    // A pause that asks nothing ("Tap any key to continue."): it ends on any
    // key, letters too, or a click.
    virtual void pause(QWidget* parent, const QString& text, const QString& caption);
    // The chosen file, or an empty text when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& start);
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& start);
    // False when cancelled; the value is changed only on OK.
    virtual bool chooseFont(QWidget* parent, QFont& font);
    virtual bool chooseColor(QWidget* parent, QColor& color);
    // The print dialog: false when cancelled; the printer is set up only on OK.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer);
};

// The service in use; the Qt dialogs until a test installs its own.
Dialogs& dialogs();
void setDialogs(Dialogs* d);
