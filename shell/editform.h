// An editor window: a top-level window around a plain text area, with its
// file (loaded and saved with the line ends it had), the save question, the
// search dialogs, case change, file insertion, printing, and the commands
// that hand its text to the command language.
#pragma once

#include <QMainWindow>
#include <QString>

class EditorTable;
class FindDialog;
class QAction;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class ReplaceDialog;

class TEditForm : public QMainWindow {
public:
    explicit TEditForm(EditorTable& table);
    ~TEditForm() override;

    enum class SaveResult { Saved, Refused, Cancelled };

    QPlainTextEdit* Editor = nullptr;
    QString pathName = QStringLiteral("Untitled");
    // Nanoseconds; 0 switches the outside-change check off, -1 for a file
    // that did not exist.
    qint64 fileTime = 0;
    bool crlf = false;
    QString lastFindText, pendingFindText;
    bool findDialogShowing = false;
    bool reshow = true;
    // The Edit Master File window, which holds no slot.
    bool master = false;

    void SetPathName(const QString& p) { pathName = p; }
    bool modified() const;
    void setModified(bool m);
    void applyFontAndColor();
    // Reads the file into the text area; false when it cannot be read.
    bool loadFile(const QString& path);

    void OpenNamedFile(const QString& name);
    void FormActivate();
    SaveResult Save();
    SaveResult SaveAs();
    void SaveAndClose();
    void New();
    void Open();
    void Find1Click();
    void FindNext();
    void FindAgain();
    void Replace1Click();
    void ReplaceFindNext(bool afterReplace);
    void ReplaceOne();
    void ReplaceAll();
    void lowerCase();
    void upperCase();
    void titleCase();
    void insertTextFromFile();
    void insertFileName();
    void openSelectedFile();
    void printTo(QPrinter& printer);
    void print();
    void selectPrinter();
    void saveWindowPosition();
    // Running from the editor.
    void Run();
    void ExecuteSelection();
    void RunToCursor();
    void TypeSeries();
    void GraphSeries();

    FindDialog* findDialog() const { return find_; }
    ReplaceDialog* replaceDialog() const { return replace_; }
    QMenu* popupMenu() const { return popup_; }
    QAction* runItem() const { return run_; }
    // Closing without the question or the table (a window the full table
    // refused).
    void discard();

protected:
    void closeEvent(QCloseEvent* ev) override;
    void changeEvent(QEvent* ev) override;

private:
    void buildMenus();
    // The question before work is thrown away: true to go on.
    bool saveQueryGoesOn();
    void runList(const std::string& text);
    void runSeries(const char* word, bool graph);
    bool commandBusy();

    EditorTable& table_;
    FindDialog* find_ = nullptr;
    ReplaceDialog* replace_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* run_ = nullptr;
    QAction* undo_ = nullptr;
    QList<QAction*> caseItems_;
    bool discarding_ = false;
};
