// On a real (virtual) X display: the results pane is drawn yellow on blue
// under the command box; after the command-box button the box sits below the
// pane, and PanelTop=1 is written to KREG.INI at exit; mainfontcolor and
// maincolor turn the pane's text red on blue.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <cstdio>

#include "answers.h"
#include "shell/mainwindow.h"

namespace {
int failures = 0;
void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

QImage grabScreen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// The screen once `shown` holds for it (the window paints when its event loop
// gets there), or as it is after five seconds, for the checks to report.
template <class Shown>
QImage settledScreen(Shown shown) {
    QImage shot;
    (void)QTest::qWaitFor([&] { shot = grabScreen(); return shown(shot); }, 5000);
    return shot;
}

bool isBlue(QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) > 200; }
bool isYellow(QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) < 100; }
bool isRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90; }
bool isGreen(QRgb c) { return qRed(c) < 90 && qGreen(c) > 150 && qBlue(c) < 90; }

// Counts the blue and the yellow pixels of a rectangle of the screen image.
void countColours(const QImage& img, const QRect& r, int& blue, int& yellow) {
    blue = yellow = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            QRgb c = img.pixel(x, y);
            blue += isBlue(c);
            yellow += isYellow(c);
        }
}

QRect onScreen(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir work, conf;
    QDir::setCurrent(work.path());  // no k.cfg: the four warning lines fill the pane
    AnsweringDialogs answers;
    setDialogs(&answers);
    {
        TMain w;
        w.userDir = conf.path().toStdString();
        w.show();
        w.formShow("");
        if (!QTest::qWaitForWindowExposed(&w)) {
            std::printf("FAILED: window not exposed\n");
            return 1;
        }
        QRect pane = onScreen(w.results()->viewport());
        QRect box = onScreen(w.cmdBox());
        int blue = 0, yellow = 0;
        QImage shot = settledScreen([&](const QImage& s) {
            countColours(s, pane.intersected(s.rect()), blue, yellow);
            return blue > pane.width() * pane.height() / 2 && yellow > 50;
        });
        countColours(shot, pane.intersected(shot.rect()), blue, yellow);
        check(blue > pane.width() * pane.height() / 2, "the pane is blue");
        check(yellow > 50, "the pane's text is yellow");
        check(box.bottom() < pane.top(), "the command box is above the pane");
        int boxBlue = 0, boxYellow = 0;
        countColours(shot, box.adjusted(2, 2, -2, -2), boxBlue, boxYellow);
        check(boxBlue < box.width() * box.height() / 4, "the box is not drawn in the pane's blue");

        QToolButton* cmdBtn = nullptr;
        for (QToolButton* b : w.findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("CmdBtn")) cmdBtn = b;
        check(cmdBtn != nullptr, "CmdBtn is on the tool bar");
        if (cmdBtn) QTest::mouseClick(cmdBtn, Qt::LeftButton);
        shot = settledScreen([&](const QImage& s) {
            pane = onScreen(w.results()->viewport());
            box = onScreen(w.cmdBox());
            countColours(s, QRect(pane.left(), pane.bottom() - 20, pane.width(), 20).intersected(s.rect()), blue,
                         yellow);
            return box.top() > pane.bottom() && blue > pane.width() * 10;
        });
        pane = onScreen(w.results()->viewport());
        box = onScreen(w.cmdBox());
        check(box.top() > pane.bottom(), "after CmdBtn the box is below the pane");
        countColours(shot, QRect(pane.left(), pane.bottom() - 20, pane.width(), 20), blue, yellow);
        check(blue > pane.width() * 10, "the pane's bottom edge is still blue, above the box");

        // The window colour words act on the pane at once; the abbreviation
        // that the command table takes changes nothing.
        // Typed as a person types them: a click into the box, then the keys
        // to the widget with the focus (the box itself).
        w.windowHandle()->requestActivate();
        check(QTest::qWaitFor([&w] { return QGuiApplication::focusWindow() == w.windowHandle(); }), "the window is active");
        QTest::mouseClick(w.cmdBox()->lineEdit(), Qt::LeftButton);
        (void)QTest::qWaitFor([&w] { return QApplication::focusWidget() == w.cmdBox(); });
        const bool focused = QApplication::focusWidget() == w.cmdBox();
        check(focused, "a click into the command box gives it the focus");
        for (const char* line : {"maincolor 0", "mainfontcolor 255", "maincolor 16711680", "mainfontcolo 65280"}) {
            if (!focused) break;
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(line));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        int red = 0, green = 0;
        auto countRedGreen = [&](const QImage& s) {
            red = green = 0;
            for (int y = pane.top(); y <= pane.bottom(); ++y)
                for (int x = pane.left(); x <= pane.right(); ++x) {
                    red += isRed(s.pixel(x, y));
                    green += isGreen(s.pixel(x, y));
                }
        };
        // Until the pane shows the last colours asked for: red text on blue.
        shot = settledScreen([&](const QImage& s) {
            pane = onScreen(w.results()->viewport()).intersected(s.rect());
            countRedGreen(s);
            countColours(s, pane, blue, yellow);
            return blue > pane.width() * pane.height() / 2 && red > 50 && yellow == 0;
        });
        pane = onScreen(w.results()->viewport()).intersected(shot.rect());
        countRedGreen(shot);
        countColours(shot, pane, blue, yellow);
        check(blue > pane.width() * pane.height() / 2, "black, then maincolor 16711680: the pane is blue");
        check(red > 50 && yellow == 0, "after mainfontcolor 255 its text is red");
        check(green == 0, "mainfontcolo changed nothing");
        w.close();
        w.formDestroy();
    }
    QFile ini(conf.path() + QStringLiteral("/KREG.INI"));
    check(ini.open(QIODevice::ReadOnly), "KREG.INI written");
    check(ini.readAll().contains("[Misc]\nLastPath="), "[Misc] first");
    ini.seek(0);
    check(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("PanelTop=1\n")), "PanelTop=1 written");
    setDialogs(nullptr);
    return failures == 0 ? 0 : 1;
}
