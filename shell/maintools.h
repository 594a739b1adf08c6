// The main window's remaining tools and menu commands: the help pages and web
// addresses, the console and the word processor, Clear Results (and clear),
// the results font and colour, the Bank menu (assignment, list, close all,
// zap, workspace bank, Look), Change Directory with its folder dialog, Open
// Editor, and the configuration dialog shown at start and by wsreset.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <string>

class QColor;
struct FontState;
class QFileSystemModel;
class QLineEdit;
class QTreeView;
class QWidget;
class TMain;
class Tkconfig1;
class BankForms;
class TLookForm;
class HelpViewer;

// Moves a window onto the main window's work area before it is shown. A
// window that has no place yet is first centred on the main window, where
// a dialog of the main window comes up by itself.
void keepShown(TMain& main, QWidget* w);
// Centres a window (laid out first when it has no size yet) on the screen's
// work area: the forms that come up in the middle of the screen.
void centreOnScreen(QWidget* w);
// The same over another window's place (g: its frame).
void centreOver(QWidget* w, const QRect& g);
// The process's current folder (empty when it cannot be read).
std::string currentFolder();
// The settings keep colours as Windows colour values (0x00BBGGRR).
QColor fromWinColor(int v);
int toWinColor(const QColor& c);
// A text window in a stored font (a console font's name replaced, monospace
// when the family is missing) at size points (0: the default size),
// its text in the font's colour on the background colour back.
void applyTextLook(QWidget* w, const FontState& font, int size, int back);

// How the tools reach the desktop; tests put recorders in their place so
// that nothing is really launched.
struct ToolLauncher {
    // Starts a program detached in the folder; false when it could not start.
    std::function<bool(const QString& program, const QStringList& args, const QString& dir)> start;
    // The full path of a program found on PATH, or empty.
    std::function<QString(const QString& name)> find;
    // Opens a page in the desktop's browser; failed (may be empty) runs later
    // when no browser could be started or the browser failed.
    std::function<void(const QUrl& url, const std::function<void()>& failed)> openUrl;
};
ToolLauncher& toolLauncher();


// The console: the first of $TERMINAL, x-terminal-emulator, gnome-terminal,
// konsole, xfce4-terminal and xterm that is found; empty for none.
QString findTerminal();
// The word processor: the first of libreoffice --writer and abiword found;
// the program is empty for none.
struct WordProcessor {
    QString program;
    QStringList args;
};
WordProcessor findWordProcessor();

// TChDirForm, "Folder Selection": a folder tree and an edit under it; OK
// makes the edit's text the current folder.
class TChDirForm : public QDialog {
public:
    explicit TChDirForm(QWidget* parent);
    // Starts in this folder.
    void setFolder(const QString& dir);
    QLineEdit* editBox() const { return edit_; }
    QTreeView* listBox() const { return tree_; }
    void okClick();

protected:
    void showEvent(QShowEvent* ev) override;

private:
    QFileSystemModel* model_;
    QTreeView* tree_;
    QLineEdit* edit_;
};

class MainTools : public QObject {
public:
    explicit MainTools(TMain& main);
    ~MainTools() override;

    // A help page (relative to the help folder) in the browser, else in the
    // help window of our own.
    void helpTopic(const char* topic);
    // The help window, once a page was shown in it.
    HelpViewer* helpViewer() const { return viewer_; }
    // Help menu's web items: i indexes Settings::web ([Web] of KREG.INI).
    void openWeb(int i);
    void dos1Click();
    void wordProcessor1Click();
    void clearresults1Click();
    void fontDlgClick();
    void backgroundColor1Click();
    void zap1Click();
    void workspace1Click();
    void changeDirClick();
    void editor1Click();

    Tkconfig1* kconfig() const { return kconfig_; }
    BankForms* bankForms() const { return banks_; }
    TLookForm* lookForm() const { return look_; }
    TChDirForm* chDirForm() const { return chdir_; }

private:
    bool refused();
    void showHelpPage(const QString& dir, const QString& page);

    TMain& main_;
    Tkconfig1* kconfig_;
    BankForms* banks_;
    TLookForm* look_;
    TChDirForm* chdir_;
    HelpViewer* viewer_ = nullptr;
};
