// The grid windows driven offscreen on the show command's fixtures: the
// show grid's cells, editing and saving into the VAM file, the Save Query
// on closing, copy, paste, delete, the display options, the modal run from
// a script and the wait for Escape; gridtype's file and its Mattype Display.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "answers.h"
#include "lang/options.h"
#include "series/datecmds.h"
#include "matrix/gridtype.h"
#include "matrix/vamshow.h"
#include "modelkit.h"
#include "series/getseries.h"
#include "series/missing.h"
#include "series/workspace.h"
#include "shell/bankforms.h"
#include "shell/dateconfig.h"
#include "shell/editdialogs.h"
#include "shell/frozenview.h"
#include "shell/gridwindows.h"
#include "shell/mainwindow.h"
#include "shell/maintools.h"
#include "shell/mattyform.h"
#include "shell/qthost.h"
#include "shell/showcopy.h"
#include "shell/showform.h"
#include "shell/showopt.h"

namespace {
const char* const kFixtures[] = {"hist.vam", "k.cfg", "kb.bnk", "kb.ind", "sec.ttl"};

QString cell(QAbstractItemModel* m, int r, int c) { return m->index(r, c).data().toString(); }
}  // namespace

class ShowGridTest : public QObject {
    Q_OBJECT
    AnsweringDialogs answers;
    std::unique_ptr<QTemporaryDir> work, conf;
    std::unique_ptr<TMain> w;
    QStringList modals;       // captions of the modal windows shown
    QList<int> saveAnswers;   // Save Query answers; No when empty
    CopyOptions copyWith;     // what the copy dialog is answered with

    GridWindows& grids() { return *GridWindows::current(); }
    TShowFm* form() { return grids().showForm(); }
    void type(const QString& line) {
        typeCommand(*w, line);
        w->qtHost().flush();
    }
    // Runs act once up() holds, polled: typing the command that opens a modal
    // window takes longer in a slow build than any fixed delay would allow.
    // After ten seconds act runs anyway, so that a test fails instead of hanging.
    void whenUp(std::function<bool()> up, std::function<void()> act) {
        auto* t = new QTimer(this);
        auto tries = std::make_shared<int>(0);
        connect(t, &QTimer::timeout, this, [=] {
            if (!up() && ++*tries < 500) return;
            t->stop();
            t->deleteLater();
            act();
        });
        t->start(20);
    }
    QAction* action(QWidget* f, const char* name) { return f->findChild<QAction*>(QLatin1String(name)); }
    // Types text into a cell through the view's editor and commits it.
    void typeInto(TShowFm* f, int row, int col, const QString& text) {
        const QModelIndex i = f->model()->index(row, col);
        f->view()->setCurrentIndex(i);
        activate(f);
        f->view()->edit(i);
        auto* le = qobject_cast<QLineEdit*>(f->view()->indexWidget(i));
        QVERIFY(le);
        // The keys go where the keyboard sends them: the cell's editor.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(le));
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(text);
        pressKey(Qt::Key_Return);
        QCoreApplication::processEvents();  // the view commits a Return after the key
    }
    void selectBlock(TShowFm* f, int r0, int c0, int r1, int c1) {
        f->view()->setCurrentIndex(f->model()->index(r0, c0));
        f->view()->selectionModel()->select(QItemSelection(f->model()->index(r0, c0), f->model()->index(r1, c1)),
                                            QItemSelectionModel::ClearAndSelect);
    }
    // Element e of gdp in 1990 as a series of the file, read afresh.
    float gdpOf1990(int e) {
        float buf[WORKLEN];
        const std::string name = "b.gdp" + std::to_string(e);
        if (getseries(name.c_str(), buf, nullptr, nullptr, 0) != 0) return -999;
        return buf[obsno(1990)];
    }
    TShowFm* showGdp() {
        type(QStringLiteral("vam hist b"));
        type(QStringLiteral("dvam b"));
        type(QStringLiteral("show gdp"));
        return form();
    }

private slots:
    void init() {
        answers = AnsweringDialogs();
        setDialogs(&answers);
        modals.clear();
        saveAnswers.clear();
        copyWith = CopyOptions{};
        showcolwidth = 80;  // the display options of an earlier test set it
        editorModalHook = [this](QDialog& d) {
            modals << d.windowTitle();
            if (d.windowTitle() == QLatin1String("Save Query"))
                return saveAnswers.isEmpty() ? int(TSaveQuFm::No) : saveAnswers.takeFirst();
            if (auto* c = dynamic_cast<TShowCopy*>(&d)) {
                c->title->setChecked(copyWith.title);
                c->fixedRows->setChecked(copyWith.fixedrows);
                c->fixedCols->setChecked(copyWith.fixedcols);
                (copyWith.scientific ? c->scientific : c->fixedDecimals)->setChecked(true);
            }
            return 1;
        };
        work = std::make_unique<QTemporaryDir>();
        conf = std::make_unique<QTemporaryDir>();
        for (const char* f : kFixtures)
            QVERIFY(QFile::copy(QStringLiteral(KUVO_SOURCE_DIR "/tests/scripts/vam_show/") + QLatin1String(f),
                                work->path() + QLatin1Char('/') + QLatin1String(f)));
        for (const char* f : kFixtures)
            QFile(work->path() + QLatin1Char('/') + QLatin1String(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QDir::setCurrent(work->path());
        w = shownMain(conf->path());
    }

    void cleanup() {
        closeMain(w);
        editorModalHook = nullptr;
        setDialogs(nullptr);
        QDir::setCurrent(QDir::tempPath());
    }

    // ---- the show grid

    void showFromTheBoxEditSaveAndReadBack() {
        TShowFm* f = showGdp();
        QVERIFY2(f && f->isVisible(), qPrintable(w->resultsLines().join('|')));
        QVERIFY(!f->runningModal());
        QAbstractItemModel* m = f->model();
        QCOMPARE(cell(m, 0, 1), QStringLiteral("gdp"));
        QCOMPARE(cell(m, 0, 2), QStringLiteral("1990"));
        QCOMPARE(cell(m, 0, 7), QStringLiteral("1995"));
        QCOMPARE(cell(m, 1, 0), QStringLiteral("1"));
        QCOMPARE(cell(m, 1, 1), QStringLiteral("Agriculture"));
        QCOMPARE(cell(m, 2, 1), QStringLiteral("Mining"));
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(m->columnCount(), 8);
        QCOMPARE(f->view()->frozenRows(), 1);
        QCOMPARE(f->view()->frozenCols(), 2);

        const QByteArray before = readFile(QStringLiteral("hist.vam"));
        typeInto(f, 1, 2, QStringLiteral("12.5"));
        QCOMPARE(cell(m, 1, 2), QStringLiteral("12.50"));
        QVERIFY(f->grid()->changed);
        // Text that is not a number keeps the value and says so.
        w->results()->clear();
        typeInto(f, 1, 2, QStringLiteral("12,x"));
        w->qtHost().flush();
        QCOMPARE(cell(m, 1, 2), QStringLiteral("12.50"));
        QCOMPARE(w->resultsLines(), QStringList{QStringLiteral("Error:  \"12,x\" is not a number.")});

        action(f, "Save1")->trigger();
        QVERIFY(!f->grid()->changed);
        QVERIFY(readFile(QStringLiteral("hist.vam")) != before);
        QCOMPARE(gdpOf1990(1), 12.5f);
        type(QStringLiteral("close b"));
        type(QStringLiteral("vam hist b"));
        QCOMPARE(gdpOf1990(1), 12.5f);
    }

    void closingAsksTheSaveQueryAndAFailedSaveKeepsTheWindow() {
        TShowFm* f = showGdp();
        typeInto(f, 2, 3, QStringLiteral("7"));
        // Cancel keeps the window with its edits.
        saveAnswers = {TSaveQuFm::Cancel};
        f->close();
        QCOMPARE(modals, QStringList{QStringLiteral("Save Query")});
        QVERIFY(f->isVisible());
        QVERIFY(f->grid() && f->grid()->changed);
        // Yes with a save that fails: the message, and the window stays.
        banktype[1] = 'w';
        saveAnswers = {TSaveQuFm::Yes};
        w->results()->clear();
        f->close();
        banktype[1] = 'v';
        w->qtHost().flush();
        QVERIFY(f->isVisible());
        QVERIFY(f->grid() && f->grid()->changed);
        QCOMPARE(w->resultsLines().filter(QStringLiteral("Cannot save")),
                 QStringList{QStringLiteral("The bank assigned as b has changed.  Cannot save changes.")});
        // close b asks first (Yes saves) and frees the window.
        QPointer<TShowFm> held(f);
        modals.clear();
        saveAnswers = {TSaveQuFm::Yes};
        type(QStringLiteral("close b"));
        QCOMPARE(modals, QStringList{QStringLiteral("Save Query")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(held.isNull());
        QVERIFY(!form());
        QVERIFY(ShowFm == nullptr);
        type(QStringLiteral("vam hist b"));
        float buf[WORKLEN];
        QCOMPARE(getseries("b.gdp2", buf, nullptr, nullptr, 0), 0);
        QCOMPARE(buf[obsno(1991)], 7.0f);
    }

    void closeOfTheBankAnsweredCancelKeepsTheBankAndTheEdits() {
        TShowFm* f = showGdp();
        const float original = gdpOf1990(1);
        typeInto(f, 1, 2, QStringLiteral("42"));
        QVERIFY(f->grid()->changed);
        // Cancel at the Save Query of close b, and of close all: the bank,
        // the window and its edits stay, and the command says so.
        for (const char* command : {"close b", "close all"}) {
            modals.clear();
            saveAnswers = {TSaveQuFm::Cancel};
            w->results()->clear();
            type(QString::fromLatin1(command));
            QCOMPARE(modals, QStringList{QStringLiteral("Save Query")});
            QVERIFY2(w->resultsLines().contains(QStringLiteral("Bank b not closed.")),
                     qPrintable(w->resultsLines().join('|')));
            QVERIFY(banks[1] && banktype[1] == 'v');
            QCOMPARE(form(), f);
            QVERIFY(f->isVisible());
            QVERIFY(ShowFm && f->grid() == ShowFm && ShowFm->changed);
            QCOMPARE(cell(f->model(), 1, 2), QStringLiteral("42.00"));
        }
        w->results()->clear();
        type(QStringLiteral("lb"));
        QVERIFY(!w->resultsLines().join('|').contains(QStringLiteral("0 assigned banks")));
        // No: asked once, the edits go and the bank closes; the file keeps
        // its value.
        modals.clear();
        saveAnswers = {TSaveQuFm::No};
        type(QStringLiteral("close b"));
        QCOMPARE(modals, QStringList{QStringLiteral("Save Query")});
        QCOMPARE(banktype[1], ' ');
        QVERIFY(ShowFm == nullptr);
        type(QStringLiteral("vam hist b"));
        QCOMPARE(gdpOf1990(1), original);
    }

    // vam or bank put on the slot of a VAM file whose grid holds unsaved
    // edits asks the Save Query first. Cancel keeps the bank, the grid and
    // its edits, and the command fails (an add file stops there); No drops
    // the edits; Yes saves them into the file before the slot changes.
    void reassigningTheSlotOfAnEditedGridAsksTheSaveQuery() {
        TShowFm* f = showGdp();
        const float original = gdpOf1990(1);
        DataBank* const held = banks[1];
        typeInto(f, 1, 2, QStringLiteral("42"));
        writeFile(QStringLiteral("re.add"), "bank kb b\nic after bank\n");
        for (const char* command : {"vam hist b", "bank kb b", "add re.add"}) {
            modals.clear();
            saveAnswers = {TSaveQuFm::Cancel};
            w->results()->clear();
            type(QString::fromLatin1(command));
            const QStringList lines = w->resultsLines();
            QVERIFY2(modals == QStringList{QStringLiteral("Save Query")}, command);
            QVERIFY2(lines.contains(QStringLiteral("Bank b not closed.")), qPrintable(lines.join('|')));
            QVERIFY2(!lines.contains(QStringLiteral(" after bank")), qPrintable(lines.join('|')));
            QVERIFY2(banks[1] == held && banktype[1] == 'v', command);
            QCOMPARE(form(), f);
            QVERIFY(f->isVisible());
            QVERIFY(ShowFm && f->grid() == ShowFm && ShowFm->changed);
            QCOMPARE(cell(f->model(), 1, 2), QStringLiteral("42.00"));
        }
        // No: asked once; the slot takes the file anew without the edits.
        modals.clear();
        saveAnswers = {TSaveQuFm::No};
        type(QStringLiteral("vam hist b"));
        QCOMPARE(modals, QStringList{QStringLiteral("Save Query")});
        QCOMPARE(banktype[1], 'v');
        QVERIFY(ShowFm == nullptr);
        QCOMPARE(gdpOf1990(1), original);
        // Yes: asked once; the file keeps the edit, the slot holds the
        // other bank.
        f = showGdp();
        typeInto(f, 1, 2, QStringLiteral("42"));
        modals.clear();
        saveAnswers = {TSaveQuFm::Yes};
        type(QStringLiteral("bank kb b"));
        QCOMPARE(modals, QStringList{QStringLiteral("Save Query")});
        QCOMPARE(banktype[1], 'w');
        QVERIFY(ShowFm == nullptr);
        type(QStringLiteral("vam hist b"));
        QCOMPARE(gdpOf1990(1), 42.0f);
    }

    // Bank > Assign Data Banks closes and opens again the slot of every
    // row, and Bank > Close All Banks closes them all: over the edited grid
    // of b each asks the Save Query first. Cancel keeps b, its grid and its
    // edits (the dialog's other rows are applied; Close All Banks does not
    // say that every bank was closed); No closes b and drops them.
    void bankMenuOverAnEditedGridAsksTheSaveQuery() {
        TShowFm* f = showGdp();
        const float original = gdpOf1990(1);
        DataBank* const held = banks[1];
        typeInto(f, 1, 2, QStringLiteral("42"));
        TAssignBank* d = w->mainTools()->bankForms()->assignBank();
        const QString kb = QDir::current().absoluteFilePath(QStringLiteral("kb.bnk"));
        QString typed;
        whenUp([&] { return d->isVisible() && QApplication::activeModalWidget() == d; }, [&] {
            activate(d);
            QLineEdit* c = d->row(2)->bankFileName();  // the row of c
            QTest::mouseClick(c, Qt::LeftButton);
            if (QApplication::focusWidget() == c) {
                typeText(kb);
                typed = c->text();
                pressKey(Qt::Key_O, Qt::AltModifier);
            }
            if (d->isVisible()) d->reject();  // not reached when the keys did their work
        });
        modals.clear();
        saveAnswers = {TSaveQuFm::Cancel};
        w->results()->clear();
        focusCommandBox(*w);
        pressKey(Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        pressKey(Qt::Key_A);
        QTRY_VERIFY(!d->isVisible());
        w->qtHost().flush();
        QCOMPARE(typed, kb);
        QCOMPARE(modals, QStringList{QStringLiteral("Save Query")});
        QVERIFY2(w->resultsLines().contains(QStringLiteral("Bank b not closed.")),
                 qPrintable(w->resultsLines().join('|')));
        QVERIFY(banks[1] == held && banktype[1] == 'v');
        QCOMPARE(banktype[2], 'w');
        QCOMPARE(defvam, 1);
        QCOMPARE(form(), f);
        QVERIFY(f->isVisible());
        QVERIFY(ShowFm && f->grid() == ShowFm && ShowFm->changed);
        QCOMPARE(cell(f->model(), 1, 2), QStringLiteral("42.00"));

        const QString allClosed = QStringLiteral("close all:  All databanks closed.");
        auto closeAll = [&](int answer) {
            modals.clear();
            saveAnswers = {answer};
            w->results()->clear();
            focusCommandBox(*w);
            pressKey(Qt::Key_B, Qt::AltModifier);
            QTRY_VERIFY(QApplication::activePopupWidget());
            pressKey(Qt::Key_C);
            QTRY_VERIFY(!modals.isEmpty());
            w->qtHost().flush();
            QCOMPARE(modals, QStringList{QStringLiteral("Save Query")});
        };
        closeAll(TSaveQuFm::Cancel);
        QVERIFY2(w->resultsLines().contains(QStringLiteral("Bank b not closed.")),
                 qPrintable(w->resultsLines().join('|')));
        QVERIFY(!w->resultsLines().contains(allClosed));
        QVERIFY(banks[1] == held && banktype[1] == 'v' && banktype[2] == 'w');
        QVERIFY(ShowFm && ShowFm->changed);
        QCOMPARE(cell(f->model(), 1, 2), QStringLiteral("42.00"));
        closeAll(TSaveQuFm::No);
        QVERIFY2(w->resultsLines().contains(allClosed), qPrintable(w->resultsLines().join('|')));
        QCOMPARE(nbanks, 0);
        QVERIFY(ShowFm == nullptr);
        type(QStringLiteral("vam hist b"));
        QCOMPARE(gdpOf1990(1), original);
    }

    void displayOptionsOverTheGridOfAScript() {
        // A script's grid holds every other window; its Options > Display
        // must still take the keyboard and the mouse.
        writeFile(QStringLiteral("sh.add"), "vam hist b\ndvam b\nshow gdp\nic after show\n");
        TShwOptFm& o = grids().showOptions();
        bool onTop = false, closed = false, stillModal = false;
        QString typed;
        int decimals = -1;
        whenUp([&] { TShowFm* f = form(); return f && f->runningModal(); }, [&] {
            TShowFm* f = form();
            if (!f) return;
            activate(f);
            action(f, "Display1")->trigger();
            onTop = o.isVisible() && QGuiApplication::modalWindow() == o.windowHandle();
            activate(&o);
            QTest::mouseClick(o.defaultDecimals, Qt::LeftButton);
            if (QApplication::focusWidget() == o.defaultDecimals) {
                pressKey(Qt::Key_A, Qt::ControlModifier);
                typeText(QStringLiteral("4"));
                typed = o.defaultDecimals->text();
                pressKey(Qt::Key_Return);  // OK is the default button
            }
            closed = !o.isVisible();
            decimals = f->model()->decimals();
            stillModal = f->runningModal() && f->isVisible();
            action(f, "Close1")->trigger();
        });
        type(QStringLiteral("add sh.add"));
        QVERIFY(onTop);
        QCOMPARE(typed, QStringLiteral("4"));
        QVERIFY(closed);
        QCOMPARE(decimals, 4);
        QCOMPARE(w->settings().showDecimals, 4);
        QVERIFY(stillModal);
        QVERIFY(w->resultsLines().contains(QStringLiteral(" after show")));
        // From the command box the grid and the options stay modeless.
        type(QStringLiteral("show gdp"));
        action(form(), "Display1")->trigger();
        QVERIFY(o.isVisible());
        QCOMPARE(o.windowModality(), Qt::NonModal);
        o.cancelClick();
    }

    void copyPasteAndDelete() {
        TShowFm* f = showGdp();
        QAbstractItemModel* m = f->model();
        QClipboard* cb = QApplication::clipboard();
        const QString caption = f->windowTitle();

        selectBlock(f, 1, 2, 1, 2);
        copyWith = CopyOptions{false, false, false, false};
        action(f, "Copy1")->trigger();
        QCOMPARE(modals, QStringList{QStringLiteral("Copy options")});
        QCOMPARE(cb->text(), cell(m, 1, 2));

        copyWith = CopyOptions{true, true, true, false};
        selectBlock(f, 1, 2, 2, 3);
        action(f, "Copy1")->trigger();
        const QString want = caption + "\n\tgdp\t1990\t1991\r\n1\tAgriculture\t" + cell(m, 1, 2) + "\t" + cell(m, 1, 3) +
                             "\r\n2\tMining\t" + cell(m, 2, 2) + "\t" + cell(m, 2, 3);
        QCOMPARE(cb->text(), want);

        QVERIFY(f->model()->store(3, 4, QStringLiteral("1234.5678"), false));
        selectBlock(f, 3, 4, 3, 4);
        copyWith = CopyOptions{false, false, false, true};
        action(f, "Copy1")->trigger();
        QCOMPARE(cb->text(), QStringLiteral("1.234568E+0003"));

        // A block pasted at the header row: its first line falls on header
        // cells and is ignored; an empty field gives 0, a word keeps the
        // value with a message.
        w->results()->clear();
        const QString kept = cell(m, 2, 3);
        f->view()->setCurrentIndex(m->index(0, 2));
        cb->setText(QStringLiteral("1990,1991\r\n5 6\n,abc"));
        action(f, "Paste1")->trigger();
        w->qtHost().flush();
        QCOMPARE(cell(m, 0, 2), QStringLiteral("1990"));
        QCOMPARE(cell(m, 1, 2), QStringLiteral("5.00"));
        QCOMPARE(cell(m, 1, 3), QStringLiteral("6.00"));
        QCOMPARE(cell(m, 2, 2), QStringLiteral("0.00"));
        QCOMPARE(cell(m, 2, 3), kept);
        QCOMPARE(w->resultsLines(), QStringList{QStringLiteral("Error:  \"abc\" is not a number.")});
        // Something that is not text.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("application/x-kuvo-test"), "x");
        cb->setMimeData(data);
        action(f, "Paste1")->trigger();
        QCOMPARE(answers.boxes.last(), QStringLiteral("Error|Paste failed. Unsupported clipboard format!"));

        // Delete: one cell asks nothing, a range asks once.
        answers.boxes.clear();
        selectBlock(f, 1, 3, 1, 3);
        action(f, "Delete1")->trigger();
        QVERIFY(answers.boxes.isEmpty());
        QCOMPARE(cell(m, 1, 3), QStringLiteral("0.00"));
        selectBlock(f, 1, 4, 3, 5);
        answers.okCancelAnswers = {27};
        action(f, "Delete1")->trigger();
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Confirm|Delete selected cells?")});
        QVERIFY(cell(m, 3, 4) != QStringLiteral("0.00"));
        action(f, "Delete1")->trigger();
        QCOMPARE(answers.boxes.size(), 2);
        for (int r = 1; r <= 3; ++r)
            for (int c = 4; c <= 5; ++c) QCOMPARE(cell(m, r, c), QStringLiteral("0.00"));
    }

    void displayOptionsAndTheCornerAndHint() {
        TShowFm* f = showGdp();
        TShwOptFm& o = grids().showOptions();
        action(f, "Display1")->trigger();
        QVERIFY(o.isVisible());
        QCOMPARE(o.defaultDecimals->text(), QStringLiteral("2"));
        QCOMPARE(o.defaultWidth->text(), QStringLiteral("80"));
        o.hereDecimals->setText(QStringLiteral("1"));
        o.okClick();
        QCOMPARE(f->model()->decimals(), 1);
        QCOMPARE(w->settings().showDecimals, 2);
        // A changed default overrides "Here only".
        action(f, "Display1")->trigger();
        o.defaultDecimals->setText(QStringLiteral("4"));
        o.hereDecimals->setText(QStringLiteral("0"));
        o.defaultWidth->setText(QStringLiteral("120"));
        o.okClick();
        QCOMPARE(f->model()->decimals(), 4);
        QCOMPARE(w->settings().showDecimals, 4);
        QCOMPARE(f->defaultColumnWidth(), 120);
        QVERIFY(cell(f->model(), 1, 2).contains(QRegularExpression(QStringLiteral("\\.\\d{4}$"))));

        // The hint of a title, and the corner that fits every column.
        f->cellClick(1, 1);
        QCOMPARE(f->view()->toolTip(), QStringLiteral("Agriculture"));
        f->cellClick(0, 0);
        const int w0 = f->view()->columnWidth(0);
        QVERIFY(w0 >= f->view()->fontMetrics().horizontalAdvance(QStringLiteral("3")) + 4);
        QVERIFY(f->view()->columnWidth(2) < 120);
    }

    void escapeInTheEditorAndTheWideningOfColumns() {
        TShowFm* f = showGdp();
        // Escape while editing drops the edit; the window stays.
        const QModelIndex i = f->model()->index(2, 2);
        const QString was = i.data().toString();
        f->view()->setCurrentIndex(i);
        activate(f);
        f->view()->edit(i);
        auto* le = qobject_cast<QLineEdit*>(f->view()->indexWidget(i));
        QVERIFY(le);
        QCOMPARE(le->text(), was);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(le));
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("99"));
        pressKey(Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(f->isVisible());
        QCOMPARE(i.data().toString(), was);
        QVERIFY(!f->grid()->changed);

        // A year view with a long row title and long column titles: the
        // title column and the value columns in sight widen to their texts.
        writeFile(QStringLiteral("long.ttl"), "A row title much wider than eighty pixels\nMining\n");
        writeFile(QStringLiteral("cols.ttl"), "Column title that is wide\nB\n");
        type(QStringLiteral("show flows y 1992 -rt long.ttl -ct cols.ttl"));
        f = form();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->view()->frozenRows(), 2);
        QCOMPARE(cell(f->model(), 1, 1), QStringLiteral("1992"));
        f->autoWiden();
        const QFontMetrics fm = f->view()->fontMetrics();
        QCOMPARE(f->view()->columnWidth(1),
                 fm.horizontalAdvance(QStringLiteral("A row title much wider than eighty pixels")) + 5);
        QCOMPARE(f->view()->columnWidth(2), fm.horizontalAdvance(QStringLiteral("Column title that is wide")) + 5);
        QCOMPARE(f->view()->columnWidth(3), 80);
        // Column 1 keeps the frozen overlay in step.
        QCOMPARE(f->view()->leftView()->columnWidth(1), f->view()->columnWidth(1));
    }

    void modalFromAScriptAndEscapeHeld() {
        writeFile(QStringLiteral("s.add"), "vam hist b\ndvam b\nshow gdp\n");
        bool sawModal = false;
        whenUp([&] { TShowFm* f = form(); return f && f->runningModal(); }, [&] {
            TShowFm* f = form();
            sawModal = f && f->runningModal() && f->windowModality() == Qt::ApplicationModal;
            if (f) action(f, "Close1")->trigger();
        });
        type(QStringLiteral("add s.add"));
        QVERIFY(sawModal);
        QVERIFY(!form()->isVisible());
        QVERIFY(ShowFm && ShowFm->closed);

        // Escape held: the close waits until it is let go and the repeats
        // do not reach the script as a stop.
        type(QStringLiteral("show gdp"));
        TShowFm* f = form();
        QVERIFY(f->isVisible());
        QElapsedTimer t;
        t.start();
        activate(f);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == f);
        // Let go where the keyboard then sends it: the focus widget of the
        // window that is active after the close.
        QTimer::singleShot(120, this, [&] {
            QWidget* to = QApplication::focusWidget();
            QTest::keyRelease(to ? to : w.get(), Qt::Key_Escape);
        });
        QTest::keyPress(focus, Qt::Key_Escape);  // held down: the Close shortcut may take it at once
        if (f->isVisible()) {
            QVERIFY(GridWindow::escapeHeld());
            action(f, "Close1")->trigger();
        }
        QVERIFY(t.elapsed() >= 100);
        // Ended by the release, not by the wait for a release that is lost.
        QCOMPARE(f->lastEscapeWait(), GridWindow::EscapeWait::Released);
        QVERIFY(!f->isVisible());
        QVERIFY(!GridWindow::escapeHeld());
        QVERIFY(!w->qtHost().escapePressed());
    }

    // ---- gridtype

    void gridtypeFileAndTheMattypeDisplay() {
        type(QStringLiteral("data gdp 1990 1.5 2.25 ?;"));
        type(QStringLiteral("data cpi 1990 100 101.125 102.5;"));
        type(QStringLiteral("gridtype file g.txt 1990 1992 gdp 2 cpi"));
        QCOMPARE(readFile(QStringLiteral("g.txt")), QByteArray("\r\n\"  Date\" \"     gdp\" \"     cpi\"\r\n"
                                                               " 1990.000        1.50     100.00\r\n"
                                                               " 1991.000        2.25     101.12\r\n"
                                                               " 1992.000        -0.0     102.50\r\n"));
        TMattyFm& m = grids().mattyForm();
        QVERIFY(m.isVisible());
        QCOMPARE(m.windowTitle(), QStringLiteral("Mattype Display"));
        QAbstractItemModel* gm = m.model();
        QCOMPARE(cell(gm, 0, 0), QStringLiteral("Dates"));
        QCOMPARE(cell(gm, 0, 2), QStringLiteral("cpi"));
        QCOMPARE(cell(gm, 2, 0), QStringLiteral("1991.000"));
        QCOMPARE(cell(gm, 3, 1), QStringLiteral("-0.00"));
        QCOMPARE(cell(gm, 2, 2), QStringLiteral("101.12"));

        // Copy through the copy options: the names row and the dates column.
        m.view()->setCurrentIndex(gm->index(2, 2));
        copyWith = CopyOptions{false, true, true, true};
        action(&m, "Copy1")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Dates\tgdp\tcpi\r\n1990.000\t1.500000E+0000\t"
                                                                   "1.000000E+0002\r\n1991.000\t2.250000E+0000\t"
                                                                   "1.011250E+0002"));
        // Tdates shows the print-dates dialog with the print dates.
        tdates[0] = 1991;
        tdates[1] = 1993;
        action(&m, "Gdates1")->trigger();
        QVERIFY(grids().dateConfig().isVisible());
        QCOMPARE(grids().dateConfig().date1.tofloat(), 1991.0f);
        QCOMPARE(grids().dateConfig().date2.tofloat(), 1993.0f);
        action(&m, "Close1")->trigger();
        QVERIFY(!m.isVisible());
        QVERIFY(gridtable.names.empty());
        QCOMPARE(gm->rowCount(), 0);

        // From a script the window is modal; the precision 10 gives ten
        // decimals.
        writeFile(QStringLiteral("g.add"), "gridtype 1990 1990 gdp 10\n");
        bool sawModal = false;
        QString shown;
        whenUp([&] { return m.runningModal(); }, [&] {
            sawModal = m.runningModal();
            shown = cell(m.model(), 1, 1);
            action(&m, "Close1")->trigger();
        });
        type(QStringLiteral("add g.add"));
        QVERIFY(sawModal);
        QCOMPARE(shown, QStringLiteral("1.5000000000"));
    }

    void theDateEditorSetsThePrintDates() {
        type(QStringLiteral("data gdp 1990 1 2 3 4;"));
        type(QStringLiteral("gridtype 1990 1991 gdp"));
        TMattyFm& m = grids().mattyForm();
        TDateConfig1& d = grids().dateConfig();
        tdates[0] = 1991;
        tdates[1] = 1993;
        action(&m, "Gdates1")->trigger();
        QVERIFY(d.isVisible());
        QCOMPARE(d.edit1->text(), QStringLiteral("1991"));
        QCOMPARE(d.edit2->text(), QStringLiteral("1993"));
        // A click into Date 1, the new date, Tab to Date 2, Return for OK.
        activate(&d);
        auto enter = [&](const QString& first, const QString& last) {
            QTest::mouseClick(d.edit1, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.edit1));
            pressKey(Qt::Key_A, Qt::ControlModifier);
            typeText(first);
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.edit2));
            pressKey(Qt::Key_A, Qt::ControlModifier);
            typeText(last);
            pressKey(Qt::Key_Return);
        };
        enter(QStringLiteral("1992"), QStringLiteral("1995.2"));
        QVERIFY(!d.isVisible());
        QCOMPARE(tdates[0], 1992.0f);
        QCOMPARE(tdates[1], 1995.2f);
        QCOMPARE(tdatesflag, 'y');
        w->results()->clear();
        type(QStringLiteral("tdates"));
        QVERIFY2(w->resultsLines().join('|').contains(QStringLiteral("Present print dates are 1992.000 1995.200")),
                 qPrintable(w->resultsLines().join('|')));
        // A date that is not a number: the message, the dialog stays and
        // the dates do not change; Cancel then leaves them.
        action(&m, "Gdates1")->trigger();
        QCOMPARE(d.edit2->text(), QStringLiteral("1995.2"));
        activate(&d);
        answers.boxes.clear();
        enter(QStringLiteral("abc"), QStringLiteral("1996"));
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Error|Need two dates.")});
        QVERIFY(d.isVisible());
        QCOMPARE(tdates[0], 1992.0f);
        QPushButton* cancel = nullptr;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Cancel")) cancel = b;
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(tdates[0], 1992.0f);
        QCOMPARE(tdates[1], 1995.2f);
        action(&m, "Close1")->trigger();
    }

    void gridtypeColumnsShowTheirWholeNumbers() {
        // Right-aligned cells that are not elided: a column narrower than its
        // text showed 98765432.5 as "8765432.000" and 100 with ten decimals as
        // "0000000000".
        type(QStringLiteral("data big 1990 1234567.891 98765432.5;"));
        type(QStringLiteral("data cpi 1990 100 50;"));
        const struct {
            const char* command;
            int row, col;
            const char* widest;
        } cases[] = {
            {"gridtype 1990 1991 big", 2, 1, "98765432.000"},
            {"gridtype 1990 1991 cpi 10", 1, 1, "100.0000000000"},
            {"gridtype 1990 1991 cpi 1 big 4", 2, 2, "98765432.0000"},
        };
        for (const auto& c : cases) {
            type(QString::fromLatin1(c.command));
            TMattyFm& m = grids().mattyForm();
            QVERIFY(m.isVisible());
            QCOMPARE(cell(m.model(), c.row, c.col), QString::fromLatin1(c.widest));
            const QFontMetrics fm = m.view()->fontMetrics();
            for (int r = 0; r < m.model()->rowCount(); ++r)
                for (int col = 0; col < m.model()->columnCount(); ++col) {
                    const QString t = cell(m.model(), r, col);
                    // The delegate draws inside two pixels of each edge.
                    QVERIFY2(fm.horizontalAdvance(t) <= m.view()->columnWidth(col) - 4,
                             qPrintable(QStringLiteral("%1: \"%2\" in a column %3 wide")
                                            .arg(QLatin1String(c.command), t)
                                            .arg(m.view()->columnWidth(col))));
                }
            action(&m, "Close1")->trigger();
        }
    }

    // Escape closes the grid that a script shows; its release may go to
    // another program's window and never reach us. The script went no
    // further and a quit behind it never finished: the wait for the release
    // now ends when the key sends neither a repeat nor a release.
    void escapeLetGoOutsideTheProgramLetsTheScriptGoOn() {
        type(QStringLiteral("data gdp 1990 1.5 2.25 3;"));
        writeFile(QStringLiteral("gs.add"), "gridtype 1990 1991 gdp\nic after grid\n");
        TMattyFm& m = grids().mattyForm();
        bool pressed = false;
        whenUp([&] { return m.runningModal(); }, [&] {
            activate(&m);
            QWidget* focus = QApplication::focusWidget();
            pressed = focus && focus->window() == &m;
            QTest::keyPress(focus ? focus : &m, Qt::Key_Escape);  // and no release ever comes
        });
        w->results()->clear();
        type(QStringLiteral("add gs.add"));
        QVERIFY(pressed);
        QVERIFY(!m.isVisible());
        QCOMPARE(m.lastEscapeWait(), GridWindow::EscapeWait::Lost);
        QVERIFY2(w->resultsLines().contains(QStringLiteral(" after grid")), qPrintable(w->resultsLines().join('|')));
        QVERIFY(!GridWindow::escapeHeld());
        QVERIFY(!w->qtHost().escapePressed());
    }

    void gridtypeFileInAFolderUnquoted() {
        type(QStringLiteral("data gdp 1990 1.5 2.25 ?;"));
        QVERIFY(QDir().mkpath(QStringLiteral("sub")));
        w->results()->clear();
        type(QStringLiteral("gridtype file sub/g.txt 1990 1990 gdp"));
        QVERIFY2(!w->resultsLines().contains(QStringLiteral("Cannot open sub.")), qPrintable(w->resultsLines().join('\n')));
        const QByteArray g = readFile(QStringLiteral("sub/g.txt"));
        QVERIFY2(g.startsWith("\r\n\"  Date\" \"     gdp\"\r\n 1990.000 "), g.constData());
        action(&grids().mattyForm(), "Close1")->trigger();
    }

    void aClickOnAGridCellLeavesTheHeadings() {
        // The names row and the dates column stay what they are when a data
        // cell far from them is clicked, in the gridtype window and the show
        // grid alike.
        type(QStringLiteral("data gdp 1990 1.5 2.25 3;"));
        type(QStringLiteral("data cpi 1990 100 101.125 102.5;"));
        type(QStringLiteral("gridtype 1990 1992 gdp 2 cpi"));
        TMattyFm& m = grids().mattyForm();
        auto checkHeadings = [](QWidget* window, FrozenTableView* v, int row, int col) {
            activate(window);
            QAbstractItemModel* model = v->model();
            const QModelIndex i = model->index(row, col);
            v->scrollTo(i);
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
            QCOMPARE(v->currentIndex(), i);
            // What the fixed parts show at the clicked cell's row and column.
            const QPoint inLeft(2, v->rowViewportPosition(row) + 2);
            const QPoint inTop(v->columnViewportPosition(col) + 2, 2);
            QCOMPARE(v->leftView()->indexAt(inLeft), model->index(row, 0));
            QCOMPARE(v->topView()->indexAt(inTop), model->index(0, col));
            QCOMPARE(v->cornerView()->indexAt(QPoint(2, 2)), model->index(0, 0));
        };
        checkHeadings(&m, m.view(), 3, 2);
        QCOMPARE(cell(m.model(), 0, 2), QStringLiteral("cpi"));
        action(&m, "Close1")->trigger();
        TShowFm* f = showGdp();
        checkHeadings(f, f->view(), f->model()->rowCount() - 1, f->model()->columnCount() - 1);
    }
};

QTEST_MAIN(ShowGridTest)
#include "showgrid_test.moc"
