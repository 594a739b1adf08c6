// The editor windows driven offscreen: edd and the editor table, files and
// their line ends, the save-file conflict, failed saves, the outside-change
// check, search and replace, Title Case, the runs of editor text, the file
// history and the Window menu, and the editors' part in the shutdown.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "answers.h"
#include "lang/cmdcache.h"
#include "lang/cmdstatus.h"
#include "lang/eddcmd.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "regression/regress.h"
#include "lang/savefiles.h"
#include "series/workspace.h"
#include "shell/editdialogs.h"
#include "shell/editform.h"
#include "shell/editors.h"
#include "shell/edittext.h"
#include "shell/filehistory.h"
#include "modelkit.h"
#include "shell/mainwindow.h"
#include "shell/modelmenu.h"
#include "shell/tablesform.h"
#include "shell/qthost.h"
#include "lang/cmdtable.h"

namespace {
const QByteArray kKcfg = modelKcfg("1990 2000 2010", "1990", "40");

// Moves a file's modification time by secs from now.
void setAge(const QString& path, int secs) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(secs), QFileDevice::FileModificationTime));
}

// Typed text: the document counts it as a change, as a person's typing.
void typeText(QPlainTextEdit* e, const QString& text) {
    e->selectAll();
    e->insertPlainText(text);
}

void select(QPlainTextEdit* e, int from, int to) {
    QTextCursor c = e->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}
}  // namespace

class EditorTest : public QObject {
    Q_OBJECT
    AnsweringDialogs answers;
    std::unique_ptr<QTemporaryDir> work, conf;
    std::unique_ptr<TMain> w;
    QStringList modals;        // captions of the modal windows shown
    QList<int> saveAnswers;    // Save Query answers; No when empty

    EditorTable& table() { return *w->editors(); }
    QString workFile(const char* name) const { return work->path() + QLatin1Char('/') + QLatin1String(name); }
    QString full(const char* name) const { return editorFullPath(workFile(name)); }
    bool resultsHave(const QString& line) { return w->resultsLines().contains(line); }
    void type(const QString& line) { typeCommand(*w, line); }
    // edd run as the command word runs it, with its status.
    CmdStatus edd(const std::string& rest) {
        setboxline(rest);
        CmdSource src;
        CmdStatus s = eddcmd(&src, *findcommand("edd"));
        w->qtHost().flush();
        return s;
    }
    TEditForm* last() {
        for (int i = editorCapacity - 1; i >= 0; --i)
            if (table().slot(i)) return table().slot(i);
        return nullptr;
    }

private slots:
    void init() {
        answers = AnsweringDialogs();
        setDialogs(&answers);
        modals.clear();
        saveAnswers.clear();
        editorModalHook = [this](QDialog& d) {
            modals << d.windowTitle();
            if (d.windowTitle() == QLatin1String("Save Query"))
                return saveAnswers.isEmpty() ? int(TSaveQuFm::No) : saveAnswers.takeFirst();
            return 1;
        };
        work = std::make_unique<QTemporaryDir>();
        conf = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(work->path());
        writeFile(workFile("k.cfg"), kKcfg);
        w = shownMain(conf->path());
    }

    void cleanup() {
        for (int i = 0; w && i < editorCapacity; ++i)
            if (TEditForm* e = table().slot(i)) e->discard();
        QApplication::processEvents();
        closeMain(w);
        editorModalHook = nullptr;
        setDialogs(nullptr);
        if (savefp) std::fclose(savefp);
        savefp = nullptr;
        saveflag = 'n';
        savename.clear();
        QDir::setCurrent(QDir::tempPath());
    }

    // ---- edd and the table

    void eddOfAMissingFileSavesAndRuns() {
        type(QStringLiteral("edd t.add"));
        TEditForm* ed = table().slot(0);
        QVERIFY(ed);
        QCOMPARE(table().editorCount(), 1);
        QCOMPARE(ed->windowTitle(), full("t.add"));
        QVERIFY(ed->Editor->toPlainText().isEmpty());
        QVERIFY(!QFileInfo::exists(workFile("t.add")));
        QVERIFY(!ed->runItem()->isEnabled());
        typeText(ed->Editor, QStringLiteral("ic from the editor"));
        QVERIFY(ed->runItem()->isEnabled());
        QAction* save = ed->findChild<QAction*>(QStringLiteral("Save2"));
        QCOMPARE(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        save->trigger();
        QCOMPARE(readFile(workFile("t.add")), QByteArray("ic from the editor"));  // new file: no line end added
        QVERIFY(!ed->modified());
        w->results()->clear();
        QCOMPARE(ed->runItem()->shortcut(), QKeySequence(Qt::Key_F9));
        ed->runItem()->trigger();
        QVERIFY2(resultsHave(QStringLiteral("add t.add")), qPrintable(w->resultsLines().join('|')));
        QVERIFY(resultsHave(QStringLiteral(" from the editor")));
        QCOMPARE(w->boxHistory().front(), std::string("add t.add"));
        QCOMPARE(w->cmdcache().back(), std::string("add t.add"));

        // By relative and by absolute name: the first editor, and the line.
        for (const QString& n : {QStringLiteral("t.add"), workFile("t.add"), QStringLiteral("./sub/../t.add")}) {
            QDir().mkpath(workFile("sub"));
            w->results()->clear();
            QCOMPARE(edd(n.toStdString()), CMD_OK);
            QVERIFY2(resultsHave(QStringLiteral("File %1 already open.").arg(full("t.add"))),
                     qPrintable(w->resultsLines().join('|') + " " + n));
            QCOMPARE(table().editorCount(), 1);
        }
    }

    // A name is read as typed: a path runs on past its '/', a quoted one may
    // hold a blank, and a folder is no file to edit.
    void eddTakesPathsAsTypedAndRefusesAFolder() {
        QDir().mkpath(workFile("sub"));
        QDir().mkpath(workFile("a b"));
        writeFile(workFile("sub/p.add"), "ic in sub\n");
        writeFile(workFile("a b/q.add"), "ic in a b\n");
        QCOMPARE(edd("sub/p.add"), CMD_OK);
        QCOMPARE(last()->windowTitle(), full("sub/p.add"));
        QCOMPARE(last()->Editor->toPlainText(), QStringLiteral("ic in sub\n"));
        QCOMPARE(edd("\"a b/q.add\""), CMD_OK);
        QCOMPARE(last()->windowTitle(), full("a b/q.add"));
        QCOMPARE(last()->Editor->toPlainText(), QStringLiteral("ic in a b\n"));
        QCOMPARE(table().editorCount(), 2);
        for (const char* folder : {"sub", "\"a b\""}) {
            w->results()->clear();
            QCOMPARE(edd(folder), CMD_ERR);
            QVERIFY2(resultsHave(QStringLiteral("Error:  %1 is a folder, not a file.").arg(QString(folder).remove('"'))),
                     qPrintable(w->resultsLines().join('|')));
            QCOMPARE(table().editorCount(), 2);
        }
    }

    void eddWithoutANameIsUntitledAndSaveAsksForAName() {
        QCOMPARE(edd(""), CMD_OK);
        TEditForm* ed = table().slot(0);
        QVERIFY(ed);
        QCOMPARE(ed->pathName, QStringLiteral("Untitled"));
        QCOMPARE(ed->windowTitle(), full("Untitled"));
        typeText(ed->Editor, QStringLiteral("a\nb\n"));
        answers.files = {workFile("named.add")};
        ed->Save();
        QCOMPARE(readFile(workFile("named.add")), QByteArray("a\nb\n"));
        QVERIFY(!QFileInfo::exists(workFile("Untitled")));
        QCOMPARE(ed->windowTitle(), full("named.add"));
        // Run on a modified untitled text whose Save As is cancelled runs nothing.
        QCOMPARE(edd(""), CMD_OK);
        TEditForm* u = table().slot(1);
        typeText(u->Editor, QStringLiteral("ic never\n"));
        w->results()->clear();
        u->Run();
        QVERIFY(!resultsHave(QStringLiteral(" never")));
        QVERIFY(w->boxHistory().empty() || w->boxHistory().front() != "add Untitled");
    }

    void theHundredAndFirstEditorIsRefused() {
        for (int i = 0; i < editorCapacity; ++i) QCOMPARE(edd(QStringLiteral("f%1.add").arg(i).toStdString()), CMD_OK);
        QCOMPARE(table().editorCount(), 100);
        w->results()->clear();
        QCOMPARE(edd("f100.add"), CMD_ERR);
        QCOMPARE(w->resultsLines(), (QStringList{"", "Error:  cannot have more than 100 editors open."}));
        QCOMPARE(table().editorCount(), 100);
        QVERIFY(!table().findOpen(full("f100.add")));
        // Closing one frees its slot, and the hole is taken first.
        table().slot(37)->close();
        QCOMPARE(table().editorCount(), 99);
        QVERIFY(!table().slot(37));
        QCOMPARE(edd("f100.add"), CMD_OK);
        QCOMPARE(table().slot(37)->windowTitle(), full("f100.add"));
    }

    void theSaveFileIsNotOpenedInAnEditor() {
        writeFile(workFile("out.sav"), "kept\n");
        savefp = std::fopen(workFile("out.sav").toLocal8Bit().constData(), "ab");
        saveflag = 'y';
        savename = workFile("out.sav").toStdString();
        QCOMPARE(edd("out.sav"), CMD_ERR);
        QCOMPARE(w->resultsLines(),
                 (QStringList{"", "Warning:  File \"out.sav\" is open with the save command.  ",
                              "Please close with \"save off\" before opening in the editor."}));
        TEditForm* ed = table().slot(0);
        QVERIFY(ed);
        QCOMPARE(ed->pathName, QStringLiteral("Untitled"));
        QVERIFY(ed->Editor->toPlainText().isEmpty());
        QCOMPARE(readFile(workFile("out.sav")), QByteArray("kept\n"));
    }

    // A device has no end: edd and Insert text from file read for ever and
    // filled the memory. Refused as a folder is, also through a link.
    void aDeviceIsNoFileToEdit() {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), workFile("zero.txt")));
        for (const QString& name : {QStringLiteral("/dev/zero"), QStringLiteral("zero.txt")}) {
            w->results()->clear();
            type(QStringLiteral("edd ") + name);
            QVERIFY2(resultsHave(QStringLiteral("Error:  %1 is not a regular file.").arg(name)),
                     qPrintable(w->resultsLines().join('|')));
            QCOMPARE(table().editorCount(), 0);
        }
        type(QStringLiteral("edd"));
        TEditForm* ed = last();
        QVERIFY(ed);
        typeText(ed->Editor, QStringLiteral("l0\nl1"));
        w->results()->clear();
        answers.files = {QStringLiteral("/dev/zero")};
        ed->findChild<QAction*>(QStringLiteral("Inserttextfromfile1"))->trigger();
        QVERIFY2(resultsHave(QStringLiteral("Error:  /dev/zero is not a regular file.")),
                 qPrintable(w->resultsLines().join('|')));
        QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("l0\nl1"));
    }

    // The save command's text reaches its file only when "save off" puts it
    // in place (until then the name holds nothing, or an empty file held for
    // the lock); a text saved to it from an editor meanwhile was lost without
    // a word, so the editor is refused as for a save file already written.
    void aSaveFileNotYetWrittenIsNotOpenedInAnEditor() {
        type(QStringLiteral("save notes.sav"));
        type(QStringLiteral("ic probe"));
        QVERIFY(!readFile(workFile("notes.sav")).contains("probe"));
        w->results()->clear();
        type(QStringLiteral("edd notes.sav"));
        QVERIFY2(resultsHave(QStringLiteral("Warning:  File \"notes.sav\" is open with the save command.  ")),
                 qPrintable(w->resultsLines().join('|')));
        QVERIFY(resultsHave(QStringLiteral("Please close with \"save off\" before opening in the editor.")));
        TEditForm* ed = last();
        QVERIFY(ed);
        QCOMPARE(ed->pathName, QStringLiteral("Untitled"));
        QVERIFY(!table().findOpen(full("notes.sav")));
        type(QStringLiteral("save off"));
        QVERIFY(readFile(workFile("notes.sav")).contains("probe"));
        // Once the save file is closed the editor opens it.
        w->results()->clear();
        type(QStringLiteral("edd notes.sav"));
        QVERIFY(table().findOpen(full("notes.sav")));
        QVERIFY(!resultsHave(QStringLiteral("Please close with \"save off\" before opening in the editor.")));
    }

    void theConsoleAnswerWithoutTheWindow() {
        auto keep = eddhook;
        eddhook = nullptr;
        setboxline("x.add");
        CmdSource src;
        const CmdStatus s = eddcmd(&src, *findcommand("edd"));
        eddhook = keep;
        QCOMPARE(s, CMD_ERR);
        QVERIFY(resultsHave(QStringLiteral("Error:  the edd command needs the window.")));
    }

    // ---- files

    void aSaveKeepsTheLineEndsTheFileHad() {
        writeFile(workFile("dos.add"), "one\r\ntwo\r\n");
        writeFile(workFile("unix.add"), "one\ntwo\n");
        for (auto [name, want] : {std::pair<const char*, QByteArray>{"dos.add", "one\r\ntwo\r\nthree\r\n"},
                                  {"unix.add", "one\ntwo\nthree\n"}}) {
            QCOMPARE(edd(name), CMD_OK);
            TEditForm* ed = last();
            QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("one\ntwo\n"));
            QVERIFY(!ed->modified());
            ed->Editor->moveCursor(QTextCursor::End);
            ed->Editor->insertPlainText(QStringLiteral("three\n"));
            QCOMPARE(ed->Save(), TEditForm::SaveResult::Saved);
            QCOMPARE(readFile(workFile(name)), want);
        }
    }

    void aFailedSaveSaysSoAndStopsTheClose() {
        // A new file in a folder that does not exist, and a full disk (the
        // write is buffered; only the close finds out).
        for (const QString& target : {workFile("nofolder/x.add"), QStringLiteral("/dev/full")}) {
            QCOMPARE(edd(""), CMD_OK);
            TEditForm* ed = last();
            typeText(ed->Editor, QStringLiteral("precious"));
            ed->pathName = target;
            w->results()->clear();
            QCOMPARE(ed->Save(), TEditForm::SaveResult::Refused);
            QCOMPARE(w->resultsLines(), (QStringList{"Errror:  access denied.  Cannot save file."}));
            QVERIFY(ed->modified());
            // The close asked for the save; the failed save stops it.
            saveAnswers = {TSaveQuFm::Yes};
            QVERIFY(!ed->close());
            QVERIFY(table().inTable(ed));
            QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("precious"));
            ed->discard();
            QApplication::processEvents();
        }
    }

    void anOutsideChangeIsOfferedOncePerChange() {
        writeFile(workFile("o.add"), "old\n");
        setAge(workFile("o.add"), -100);
        QCOMPARE(edd("o.add"), CMD_OK);
        TEditForm* ed = table().slot(0);
        const QString question = QStringLiteral(
            "Warning|Warning:  File was changed in another application.\nDiscard editor contents and load newer file?");
        ed->FormActivate();
        QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join('#')));
        writeFile(workFile("o.add"), "new\n");
        answers.okCancelAnswers = {27};
        ed->FormActivate();
        QCOMPARE(answers.boxes, QStringList{question});
        QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("old\n"));
        ed->FormActivate();  // the same change is not asked about again
        QCOMPARE(answers.boxes.size(), 1);
        writeFile(workFile("o.add"), "newer\n");
        setAge(workFile("o.add"), 100);
        ed->FormActivate();  // OK
        QCOMPARE(answers.boxes.size(), 2);
        QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("newer\n"));
        QVERIFY(!ed->modified());
        // Through the window's own activation, and through "already open".
        setAge(workFile("o.add"), 200);
        answers.okCancelAnswers = {27};
        QCOMPARE(edd("o.add"), CMD_OK);
        QVERIFY(answers.boxes.size() >= 3);
        QCOMPARE(answers.boxes.last(), question);
    }

    // ---- search, replace and case

    void searchRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("hasSel");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("hit");
        const QString x40 = QString(40, QLatin1Char('x'));
        // Up from within the first 40 characters: the first start is below 0.
        QTest::newRow("up near the start") << QStringLiteral("ab ab ab ab") << "ab" << false << 0 << 30 << -1;
        // Caret 100: the first chunk is [60, 102); its first hit, not the one
        // nearest the caret.
        QString t = QString(60, QLatin1Char('.')) + QStringLiteral("ab") + QString(20, QLatin1Char('.')) +
                    QStringLiteral("ab") + QString(30, QLatin1Char('.'));
        QTest::newRow("first hit of the nearest chunk") << t << "ab" << false << 0 << 100 << 60;
        // Selection at 100: start 100 - 2 - 40 = 58, chunk 42: [58, 100).
        QTest::newRow("with a selection") << t << "ab" << true << 100 << 102 << 60;
        // Nothing in the nearest chunk: the next chunk back [16, 58) has one.
        QString u = QString(20, QLatin1Char('.')) + QStringLiteral("ab") + QString(80, QLatin1Char('.'));
        QTest::newRow("next chunk back") << u << "ab" << false << 0 << 98 << 20;
        // Chunks stop once their start is below 0: [14, 56) misses a hit at 5.
        QString v = QString(5, QLatin1Char('.')) + QStringLiteral("ab") + QString(80, QLatin1Char('.'));
        QTest::newRow("hit before the last whole chunk") << v << "ab" << false << 0 << 54 << -1;
        (void)x40;
    }
    void searchRules() {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(bool, hasSel);
        QFETCH(int, selStart);
        QFETCH(int, caret);
        QFETCH(int, hit);
        QCOMPARE(findUp(text, what, hasSel, selStart, caret, SearchOptions{}), hit);
    }

    void findOptionsAndWholeWords() {
        const QString t = QStringLiteral("Cat cat concat cat_x cat");
        QCOMPARE(findIn(t, QStringLiteral("cat"), 0, int(t.size()), SearchOptions{true, false}), 4);
        QCOMPARE(findIn(t, QStringLiteral("cat"), 0, int(t.size()), SearchOptions{false, false}), 0);
        QCOMPARE(findIn(t, QStringLiteral("cat"), 5, int(t.size()), SearchOptions{false, true}), 21);
        QCOMPARE(findIn(t, QStringLiteral("cat"), 22, int(t.size()), SearchOptions{false, true}), -1);
    }

    void findDialogSelectsAndSaysSorry() {
        QCOMPARE(edd(""), CMD_OK);
        TEditForm* ed = last();
        typeText(ed->Editor, QStringLiteral("alpha beta alpha"));
        ed->Editor->moveCursor(QTextCursor::Start);
        ed->Find1Click();
        QVERIFY(ed->findDialogShowing);
        QCOMPARE(ed->findDialog()->pos(), QPoint(100, 110));
        ed->findDialog()->findEdit->setText(QStringLiteral("alpha"));
        ed->findDialog()->findNext->click();
        QCOMPARE(ed->Editor->textCursor().selectionStart(), 0);
        QCOMPARE(ed->Editor->textCursor().position(), 0);  // the caret at the hit's start
        ed->findDialog()->findNext->click();
        QCOMPARE(ed->Editor->textCursor().selectionStart(), 11);
        QVERIFY(modals.isEmpty());
        ed->findDialog()->findNext->click();  // no more: Sorry, and the dialog again
        QCOMPARE(modals, QStringList{QStringLiteral("Sorry, Not Found")});
        QVERIFY(ed->findDialog()->isVisible());
        QVERIFY(ed->findDialogShowing);
        // F3 searches on from the selection without a dialog of its own.
        ed->findDialog()->close();
        QVERIFY(!ed->findDialogShowing);
        select(ed->Editor, 0, 0);
        QAction* again = ed->findChild<QAction*>(QStringLiteral("FindAgain1"));
        QCOMPARE(again->shortcut(), QKeySequence(Qt::Key_F3));
        again->trigger();
        QCOMPARE(ed->Editor->textCursor().selectionStart(), 0);
        QVERIFY(!ed->findDialog()->isVisible());
    }

    void findAndReplaceTakeTheKeyboard() {
        writeFile(workFile("fk.add"), "ic alpha\nic beta\n");
        QCOMPARE(edd("fk.add"), CMD_OK);
        TEditForm* ed = last();
        activate(ed);
        // Ctrl+F: what is typed next is the search text, not a change of the
        // script; Return finds it.
        pressKey(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(ed->findDialog()->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ed->findDialog()->findEdit));
        typeText(QStringLiteral("beta"));
        pressKey(Qt::Key_Return);
        QCOMPARE(ed->Editor->textCursor().selectedText(), QStringLiteral("beta"));
        QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("ic alpha\nic beta\n"));
        // "Fi&nd what:" is a mnemonic: Alt+N brings the keyboard back to the text.
        pressKey(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != ed->findDialog()->findEdit);
        pressKey(Qt::Key_N, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ed->findDialog()->findEdit));
        ed->findDialog()->close();
        // Ctrl+R: the Replace dialog the same way, its second field by Alt+P;
        // the search text it opens with (the selection) is replaced by typing.
        activate(ed);
        pressKey(Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ed->replaceDialog()->findEdit));
        typeText(QStringLiteral("alpha"));
        QCOMPARE(ed->replaceDialog()->findEdit->text(), QStringLiteral("alpha"));
        pressKey(Qt::Key_P, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ed->replaceDialog()->replaceEdit));
        typeText(QStringLiteral("omega"));
        QCOMPARE(ed->replaceDialog()->replaceEdit->text(), QStringLiteral("omega"));
        ed->replaceDialog()->close();
        QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("ic alpha\nic beta\n"));
    }

    void replaceAndReplaceAll() {
        QCOMPARE(edd(""), CMD_OK);
        TEditForm* ed = last();
        typeText(ed->Editor, QStringLiteral("a cat, a Cat, a caterpillar"));
        ed->Editor->moveCursor(QTextCursor::Start);
        ed->Replace1Click();
        QCOMPARE(ed->replaceDialog()->pos(), QPoint(20, 110));
        ed->replaceDialog()->findEdit->setText(QStringLiteral("cat"));
        ed->replaceDialog()->replaceEdit->setText(QStringLiteral("dog"));
        ed->replaceDialog()->findNext->click();
        QCOMPARE(ed->Editor->textCursor().selectedText(), QStringLiteral("cat"));
        ed->replaceDialog()->replace->click();
        QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("a dog, a Cat, a caterpillar"));
        QCOMPARE(ed->Editor->textCursor().selectionStart(), 9);  // the next hit is selected
        ed->replaceDialog()->wholeWord->setChecked(true);
        ed->replaceDialog()->replaceAll->click();
        QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("a dog, a dog, a caterpillar"));
        ed->replaceDialog()->wholeWord->setChecked(false);
        ed->replaceDialog()->replaceEdit->setText(QStringLiteral("catcat"));
        ed->Editor->moveCursor(QTextCursor::Start);
        ed->replaceDialog()->replaceAll->click();  // a replacement holding the text ends
        QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("a dog, a dog, a catcaterpillar"));
        QVERIFY(modals.isEmpty());  // no notice at the end of Replace All
    }

    void caseChange() {
        QCOMPARE(titleCase(QStringLiteral("hello wORLD\nfoo bar")), QStringLiteral("Hello World\nfoo Bar"));
        QCOMPARE(titleCase(QStringLiteral("a\tb-c D")), QStringLiteral("A\tB-c D"));
        QCOMPARE(titleCase(QStringLiteral(" x")), QStringLiteral(" X"));
        QCOMPARE(edd(""), CMD_OK);
        TEditForm* ed = last();
        typeText(ed->Editor, QStringLiteral("keep hello wORLD\nfoo bar"));
        select(ed->Editor, 5, 24);
        QMenu* edit = ed->findChild<QMenu*>(QStringLiteral("Edit1"));
        QVERIFY(!ed->findChild<QAction*>(QStringLiteral("TitleCase1"))->isEnabled());
        QMetaObject::invokeMethod(edit, "aboutToShow");
        ed->findChild<QAction*>(QStringLiteral("TitleCase1"))->trigger();
        QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("keep Hello World\nfoo Bar"));
        select(ed->Editor, 0, 4);
        ed->upperCase();
        QCOMPARE(ed->Editor->toPlainText().left(4), QStringLiteral("KEEP"));
    }

    void insertTextFromFileInPieces() {
        QByteArray longLine(500, 'z');
        writeFile(workFile("ins.txt"), "i1\r\n" + longLine + "\n");
        QCOMPARE(edd(""), CMD_OK);
        TEditForm* ed = last();
        typeText(ed->Editor, QStringLiteral("l0\nl1\nl2"));
        QTextCursor c = ed->Editor->textCursor();
        c.setPosition(4);  // in l1 by the running sum of length + 2
        ed->Editor->setTextCursor(c);
        answers.files = {workFile("ins.txt")};
        ed->insertTextFromFile();
        const QStringList lines = ed->Editor->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], QStringLiteral("l0"));
        QCOMPARE(lines[1], QStringLiteral("i1"));
        QCOMPARE(lines[2], QString(239, QLatin1Char('z')));
        QCOMPARE(lines[3], QString(239, QLatin1Char('z')));
        QCOMPARE(lines[4], QString(22, QLatin1Char('z')));
        QCOMPARE(lines[5], QStringLiteral("l1"));
        QCOMPARE(caretLineForInsert(QStringList{QStringLiteral("ab"), QStringLiteral("cd")}, 3), 0);
        QCOMPARE(caretLineForInsert(QStringList{QStringLiteral("ab"), QStringLiteral("cd")}, 4), 1);
        QCOMPARE(caretLineForInsert(QStringList{QStringLiteral("ab"), QStringLiteral("cd")}, 99), 2);
    }

    void printWritesAPdf() {
        writeFile(workFile("p.add"), "ic printed\n");
        QCOMPARE(edd("p.add"), CMD_OK);
        TEditForm* ed = last();
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(workFile("p.pdf"));
        ed->printTo(printer);
        QCOMPARE(printer.docName(), full("p.add"));
        QVERIFY(readFile(workFile("p.pdf")).startsWith("%PDF"));
    }

    // ---- running from the editor

    void runLists() {
        QCOMPARE(edd(""), CMD_OK);
        TEditForm* ed = last();
        typeText(ed->Editor, QStringLiteral("ic one ic two\nic three\nic four"));
        // Part of a line.
        select(ed->Editor, 0, 6);
        w->results()->clear();
        ed->ExecuteSelection();
        QCOMPARE(w->resultsLines().filter(QStringLiteral(" ")).join('|'), QStringLiteral(" one"));
        // A last line without its line feed runs too.
        select(ed->Editor, 14, 30);
        w->results()->clear();
        ed->findChild<QAction*>(QStringLiteral("ExecuteSelection1"))->trigger();
        QVERIFY(resultsHave(QStringLiteral(" three")));
        QVERIFY(resultsHave(QStringLiteral(" four")));
        QCOMPARE(ed->Editor->textCursor().position(), 14);
        QVERIFY(!ed->Editor->textCursor().hasSelection());
        // Run to Cursor in the middle of the second line runs its first part.
        QTextCursor c = ed->Editor->textCursor();
        c.setPosition(20);  // "ic thr"
        ed->Editor->setTextCursor(c);
        w->results()->clear();
        ed->RunToCursor();
        QVERIFY(resultsHave(QStringLiteral(" one ic two")));
        QVERIFY(resultsHave(QStringLiteral(" thr")));
        QVERIFY(!resultsHave(QStringLiteral(" three")));
        QCOMPARE(ed->Editor->textCursor().position(), 20);
        // The reading state and the list flags are as they were.
        QCOMPARE(boxinput, 'y');
        QCOMPARE(listmode, 'n');
        QVERIFY(linelist == nullptr);
    }

    void editorKeysFromTheKeyboard() {
        // The editor's keys as a person presses them: to the text, which has
        // the focus in an active editor window.
        writeFile(workFile("k.add"), "");
        QCOMPARE(edd("k.add"), CMD_OK);
        TEditForm* ed = last();
        activate(ed);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ed->Editor));
        typeText(QStringLiteral("ic one"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("ic two"));
        QCOMPARE(ed->Editor->toPlainText(), QStringLiteral("ic one\nic two"));
        // F10 runs the selection, F11 the text up to the caret.
        select(ed->Editor, 0, 6);
        w->results()->clear();
        pressKey(Qt::Key_F10);
        QVERIFY2(resultsHave(QStringLiteral(" one")), qPrintable(w->resultsLines().join('|')));
        QVERIFY(!resultsHave(QStringLiteral(" two")));
        activate(ed);
        pressKey(Qt::Key_End, Qt::ControlModifier);
        w->results()->clear();
        pressKey(Qt::Key_F11);
        QVERIFY(resultsHave(QStringLiteral(" two")));
        // F9 saves and runs the file as a typed add.
        activate(ed);
        w->results()->clear();
        pressKey(Qt::Key_F9);
        QCOMPARE(readFile(workFile("k.add")), QByteArray("ic one\nic two"));
        QVERIFY2(resultsHave(QStringLiteral("add k.add")), qPrintable(w->resultsLines().join('|')));
        QCOMPARE(w->boxHistory().front(), std::string("add k.add"));
        // F3 with nothing searched yet: the Sorry notice, then the find
        // dialog, which Ctrl+F also opens.
        activate(ed);
        pressKey(Qt::Key_F3);
        QCOMPARE(modals, QStringList{QStringLiteral("Sorry, Not Found")});
        QVERIFY(ed->findDialog()->isVisible());
        ed->findDialog()->close();
        activate(ed);
        pressKey(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(ed->findDialog()->isVisible());
        ed->findDialog()->close();
        // Ctrl+S saves, Ctrl+W closes.
        activate(ed);
        pressKey(Qt::Key_End, Qt::ControlModifier);
        typeText(QStringLiteral("!"));
        pressKey(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readFile(workFile("k.add")), QByteArray("ic one\nic two!"));
        const QPointer<TEditForm> closing(ed);
        pressKey(Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!closing || !closing->isVisible());
    }

    void pendingOutputGetsItsLineEnd() {
        QCOMPARE(edd(""), CMD_OK);
        TEditForm* ed = last();
        rprintf("half a line");
        QVERIFY(!pendingoutput().empty());
        typeText(ed->Editor, QStringLiteral("pwd"));
        select(ed->Editor, 0, 0);
        // Nothing selected: nothing runs and the line stays pending.
        ed->ExecuteSelection();
        QVERIFY(!pendingoutput().empty());
        typeText(ed->Editor, QStringLiteral("ic tail"));
        rprintf("x");
        select(ed->Editor, 0, 7);
        ed->ExecuteSelection();
        QVERIFY(pendingoutput().empty());
    }

    void typeAndGraphSeries() {
        QCOMPARE(edd(""), CMD_OK);
        TEditForm* ed = last();
        typeText(ed->Editor, QStringLiteral("  nosuch  \nother"));
        select(ed->Editor, 0, 16);
        w->results()->clear();
        ed->findChild<QAction*>(QStringLiteral("TypeSeries1"))->trigger();
        const QString all = w->resultsLines().join('|');
        QVERIFY2(all.contains(QStringLiteral("ty (nosuch)")), qPrintable(all));
        QVERIFY(!all.contains(QStringLiteral("other")));
        QCOMPARE(boxinput, 'y');
        QCOMPARE(listmode, 'n');
        zipflag = 'y';
        select(ed->Editor, 0, 16);
        w->results()->clear();
        ed->GraphSeries();
        QVERIFY2(w->resultsLines().join('|').contains(QStringLiteral("gr (nosuch)")), qPrintable(w->resultsLines().join('|')));
        QCOMPARE(zipflag, 'y');
        zipflag = 'n';
    }

    // What Type Series and Graph Series take of a selection: the whole first
    // line, blanks and digits included, trimmed.
    void seriesExpressionOfASelection_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expr");
        const QChar para = QChar::ParagraphSeparator;
        QTest::newRow("digit 2") << "gdp*2" << "gdp*2";
        QTest::newRow("digits 29") << "x29" << "x29";
        QTest::newRow("leading digit") << "2*gdp" << "2*gdp";
        QTest::newRow("blanks inside") << "  gdp + 5  " << "gdp + 5";
        QTest::newRow("two selected lines") << (QStringLiteral("gdp + 5 ") + para + QStringLiteral("x29")) << "gdp + 5";
        QTest::newRow("blank first line") << (QStringLiteral("  ") + para + QStringLiteral("x29")) << "x29";
        QTest::newRow("CR LF") << "gdp * 2\r\nx" << "gdp * 2";
        QTest::newRow("line separator") << (QStringLiteral("a b") + QChar::LineSeparator + QStringLiteral("c")) << "a b";
    }
    void seriesExpressionOfASelection() {
        QFETCH(QString, selected);
        QFETCH(QString, expr);
        QCOMPARE(firstLineTrimmed(selected), expr);
    }

    // ---- file history

    void historyRules() {
        QTemporaryDir d;
        QMenu menu;
        menu.addAction(QStringLiteral("before"));
        QAction* n4 = menu.addSeparator();
        menu.addAction(QStringLiteral("E&xit"));
        const QString file = d.path() + QStringLiteral("/file_history.dat");
        auto captions = [&menu] {
            QStringList l;
            for (QAction* a : menu.actions())
                if (!a->isSeparator()) l << a->text();
            return l;
        };
        {
            TFileHistory h(9, file, &menu, n4);
            QCOMPARE(menu.actions().size(), 3);  // empty: no items, no separator
            h.Add(QStringLiteral("/a"));
            h.Add(QStringLiteral("/b"));
            QCOMPARE(captions(), (QStringList{"before", "&1 /a", "E&xit"}));
            h.Add(QStringLiteral("/c"));
            QCOMPARE(captions(), (QStringList{"before", "&1 /b", "&2 /a", "E&xit"}));
            QCOMPARE(menu.actions().size(), 6);  // and one separator after the items
            QVERIFY(menu.actions()[4]->isSeparator());
            h.Add(QStringLiteral("/c"));  // twice in a row: listed and still current
            QCOMPARE(h.list(), (QStringList{"/c", "/b", "/a"}));
            QCOMPARE(h.current(), QStringLiteral("/c"));
            h.Add(QStringLiteral("/a"));
            h.Add(QString());  // an editor without a file: a goes to the top
            QCOMPARE(h.list().front(), QStringLiteral("/a"));
            QCOMPARE(h.list().count(QStringLiteral("/a")), 1);
            QVERIFY(h.current().isEmpty());
        }
        // Twelve lines: nine items, nine lines saved with CR LF.
        QByteArray twelve;
        for (int i = 1; i <= 12; ++i) twelve += "/f" + QByteArray::number(i) + "\n";
        writeFile(file, twelve);
        QMenu menu2;
        QAction* n42 = menu2.addSeparator();
        TFileHistory h2(9, file, &menu2, n42);
        QCOMPARE(h2.items().size(), 9);
        QCOMPARE(h2.items()[8]->text(), QStringLiteral("&9 /f9"));
        QVERIFY(h2.save());
        QByteArray want;
        for (int i = 1; i <= 9; ++i) want += "/f" + QByteArray::number(i) + "\r\n";
        QCOMPARE(readFile(file), want);
        // A damaged file: binary junk, empty lines, no last line end.
        writeFile(file, QByteArray("\0\xff\r\n\n\n/x", 8));
        QMenu menu3;
        TFileHistory h3(9, file, &menu3, menu3.addSeparator());
        QCOMPARE(h3.list().size(), 2);
        QCOMPARE(h3.list().last(), QStringLiteral("/x"));
    }

    void historyFollowsTheEditorsAndIsSavedAtShutdown() {
        writeFile(workFile("a.add"), "a\n");
        writeFile(workFile("b.add"), "b\n");
        QCOMPARE(edd("a.add"), CMD_OK);
        QCOMPARE(edd("b.add"), CMD_OK);
        TFileHistory* h = table().history();
        QCOMPARE(h->items().size(), 1);
        QCOMPARE(h->items()[0]->text(), QStringLiteral("&1 ") + full("a.add"));
        // The item opens the file; a second time it is already open.
        table().slot(0)->discard();
        QApplication::processEvents();
        w->results()->clear();
        h->items()[0]->trigger();
        QVERIFY(table().findOpen(full("a.add")));
        // a is current now; b, left, is on top.
        QCOMPARE(h->items()[0]->text(), QStringLiteral("&1 ") + full("b.add"));
        h->items()[0]->trigger();
        QVERIFY(resultsHave(QStringLiteral("File %1 already open.").arg(full("b.add"))));
        table().findOpen(full("a.add"))->discard();
        table().findOpen(full("b.add"))->discard();
        QApplication::processEvents();
        w->results()->clear();
        QCOMPARE(edd("a.add"), CMD_OK);
        table().OpenFileInEditor(full("a.add"));
        QVERIFY(resultsHave(QStringLiteral("File %1 already open.").arg(full("a.add"))));
        QCOMPARE(w->exit1Click(), 0);
        const QByteArray saved = readFile(QString::fromStdString(w->userDir) + QStringLiteral("/file_history.dat"));
        QVERIFY2(saved.endsWith("\r\n"), saved.constData());
        QVERIFY(saved.contains(full("b.add").toLocal8Bit() + "\r\n"));
    }

    void historyThatCannotBeSavedSaysSo() {
        w->userDir = workFile("k.cfg/not-a-folder").toStdString();  // below a plain file
        writeFile(workFile("k.cfg"), "x");
        QCOMPARE(edd("z.add"), CMD_OK);
        table().slot(0)->close();
        QCOMPARE(w->exit1Click(), 0);
        QVERIFY(answers.boxes.contains(QStringLiteral("Error|Could not save history file")));
    }

    // ---- the Window menu and closing

    void windowMenuListsEditorsAndTools() {
        for (int i = 0; i < 6; ++i) QCOMPARE(edd(QStringLiteral("w%1.add").arg(i).toStdString()), CMD_OK);
        for (int i = 1; i <= 4; ++i) table().slot(i)->discard();
        QApplication::processEvents();
        QCOMPARE(table().editorCount(), 2);
        QMenu* m = table().windowMenu();
        QVERIFY(m);
        QMetaObject::invokeMethod(m, "aboutToShow");
        const QList<QAction*> acts = m->actions();
        QCOMPARE(acts[0]->text(), QStringLiteral("Close All Editors"));
        QVERIFY(acts[0]->isEnabled());
        QCOMPARE(acts[1]->text(), QStringLiteral("Close All Other"));
        QVERIFY(!acts[1]->isEnabled());  // no tool window visible
        QCOMPARE(acts[3]->text(), full("w0.add"));
        QCOMPARE(acts[4]->text(), full("w5.add"));
        int visibleTools = 0;
        for (int i = 5; i < acts.size(); ++i) visibleTools += acts[i]->isVisible();
        QCOMPARE(visibleTools, 0);
        QCOMPARE(acts.size(), 5 + 17);
        table().slot(5)->showMinimized();
        acts[4]->trigger();
        QVERIFY(!table().slot(5)->isMinimized());
        // A tool window shown: its item and Close All Other.
        QWidget tool;
        table().registerToolWindow(QStringLiteral("K Graph"), [&tool] { return &tool; });
        tool.show();
        QMetaObject::invokeMethod(m, "aboutToShow");
        QVERIFY(table().toolItem(QStringLiteral("K Graph"))->isVisible());
        QVERIFY(m->actions()[1]->isEnabled());
        m->actions()[1]->trigger();
        QVERIFY(!tool.isVisible());
        // Reopening drops the old editor items.
        QMetaObject::invokeMethod(m, "aboutToShow");
        QCOMPARE(m->actions().size(), 5 + 17);
        m->actions()[0]->trigger();  // Close All Editors
        QApplication::processEvents();
        QCOMPARE(table().editorCount(), 0);
        QMetaObject::invokeMethod(m, "aboutToShow");
        QVERIFY(!m->actions()[0]->isEnabled());
        QCOMPARE(m->actions().size(), 3 + 17);
        table().registerToolWindow(QStringLiteral("K Graph"), nullptr);
        // The model-tool forms are listed while they show.
        QWidget* tables = static_cast<QWidget*>(w->modelMenu()->tablesFm());
        tables->show();
        QMetaObject::invokeMethod(m, "aboutToShow");
        QVERIFY(table().toolItem(QStringLiteral("Tables"))->isVisible());
        QVERIFY(!table().toolItem(QStringLiteral("Vanteq"))->isVisible());
        table().toolItem(QStringLiteral("Tables"))->trigger();
        QVERIFY(tables->isVisible());
        m->actions()[1]->trigger();  // Close All Other
        QVERIFY(!tables->isVisible());
    }

    void editMasterFileStaysOutOfTheTable() {
        writeFile(workFile("master"), "model\n");
        QAction* item = w->findChild<QAction*>(QStringLiteral("EditMaster1"));
        QVERIFY(item->isEnabled());
        item->trigger();
        QCOMPARE(table().editorCount(), 0);
        TEditForm* m = nullptr;
        for (QWidget* tl : QApplication::topLevelWidgets())
            if (auto* e = dynamic_cast<TEditForm*>(tl); e && e->master) m = e;
        QVERIFY(m);
        QCOMPARE(m->Editor->toPlainText(), QStringLiteral("model\n"));
        w->results()->clear();
        m->close();
        QApplication::processEvents();
        QVERIFY(!w->resultsLines().join('|').contains(QStringLiteral("bug in Editors")));
    }

    void aRefusingEditorKeepsTheProgramRunning() {
        writeFile(workFile("k.cfg"), "");
        QCOMPARE(edd("one.add"), CMD_OK);
        QCOMPARE(edd("two.add"), CMD_OK);
        typeText(table().slot(1)->Editor, QStringLiteral("unsaved"));
        saveAnswers = {TSaveQuFm::Cancel};
        QCOMPARE(w->exit1Click(), 27);
        QCOMPARE(modals, QStringList{QStringLiteral("Save Query")});
        QVERIFY(!table().slot(0));  // the first editor closed
        QVERIFY(table().slot(1));   // the second refused
        QVERIFY(w->isVisible());
        QVERIFY(!QFileInfo::exists(QString::fromStdString(w->userDir) + QStringLiteral("/KREG.INI")));
        // quit asks the same editor before anything is released, and goes
        // on as well with the workspace bank still assigned.
        QVERIFY(wsbank);
        saveAnswers = {TSaveQuFm::Cancel};
        type(QStringLiteral("quit"));
        QCOMPARE(modals.size(), 2);
        QVERIFY(table().slot(1));
        QVERIFY(w->isVisible());
        QVERIFY(wsbank);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(w->userDir) + QStringLiteral("/KREG.INI")));
        // The main window's own close is refused the same way.
        saveAnswers = {TSaveQuFm::Cancel};
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(!QFileInfo::exists(QString::fromStdString(w->userDir) + QStringLiteral("/KREG.INI")));
    }
};

QTEST_MAIN(EditorTest)
#include "editor_test.moc"
