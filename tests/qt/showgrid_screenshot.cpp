// On a real (virtual) X display: the show grid of a VAM vector, drawn with
// grey title rows and columns and its values right-aligned in their cells.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "answers.h"
#include "modelkit.h"
#include "shell/frozenview.h"
#include "shell/gridwindows.h"
#include "shell/showform.h"

namespace {
int failures = 0;
void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

bool isGrey(QRgb c) {
    return qAbs(qRed(c) - 0xD4) < 12 && qAbs(qGreen(c) - 0xD0) < 12 && qAbs(qBlue(c) - 0xC8) < 12;
}
bool isDark(QRgb c) { return qGray(c) < 100; }

// The share of grey pixels inside a rectangle of the image.
double greyShare(const QImage& img, const QRect& r) {
    long grey = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++all) grey += isGrey(img.pixel(x, y));
    return all ? static_cast<double>(grey) / static_cast<double>(all) : 0;
}

// The left- and rightmost dark pixel inside a rectangle (-1 when none).
std::pair<int, int> darkSpan(const QImage& img, const QRect& r) {
    int lo = -1, hi = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (isDark(img.pixel(x, y))) {
                if (lo < 0 || x < lo) lo = x;
                hi = std::max(hi, x);
            }
    return {lo, hi};
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir work, conf;
    for (const char* f : {"hist.vam", "k.cfg", "kb.bnk", "kb.ind", "sec.ttl"}) {
        const QString to = work.path() + QLatin1Char('/') + QLatin1String(f);
        QFile::copy(QStringLiteral(KUVO_SOURCE_DIR "/tests/scripts/vam_show/") + QLatin1String(f), to);
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QDir::setCurrent(work.path());
    AnsweringDialogs answers;
    setDialogs(&answers);
    {
        auto w = shownMain(conf.path());
        for (const char* line : {"vam hist b", "dvam b", "show gdp"}) {
            w->cmdBox()->setEditText(QString::fromLatin1(line));
            w->cmdBoxEnter();
        }
        TShowFm* f = GridWindows::current()->showForm();
        check(f != nullptr, "show gdp opened the grid window");
        if (!f || !QTest::qWaitForWindowExposed(f)) {
            std::printf("FAILED: grid window not exposed\n");
            return 1;
        }
        f->raise();
        f->activateWindow();
        FrozenTableView* v = f->view();
        auto cellRect = [&](int row, int col) {
            const QPoint origin = v->viewport()->mapToGlobal(QPoint(0, 0));
            QRect r = v->visualRect(f->model()->index(row, col)).translated(origin);
            return r.adjusted(1, 1, -2, -2);
        };
        // The screen once the raised grid has painted its title row and a
        // value (or as it is after five seconds, for the checks to report).
        QImage shot;
        (void)QTest::qWaitFor(
            [&] {
                shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                return greyShare(shot, cellRect(0, 2).united(cellRect(0, 4))) > 0.6 &&
                       darkSpan(shot, cellRect(1, 3)).first >= 0;
            },
            5000);
        // The title row over the value columns, the two title columns.
        const QRect header = cellRect(0, 2).united(cellRect(0, 4));
        const QRect titles = cellRect(1, 0).united(cellRect(2, 1));
        check(greyShare(shot, header) > 0.6, "the title row is grey");
        check(greyShare(shot, cellRect(1, 0)) > 0.6 && greyShare(shot, cellRect(2, 1)) > 0.5,
              "the title columns are grey");
        check(greyShare(shot, cellRect(1, 2)) < 0.1, "a value cell is not grey");
        const QRect value = cellRect(1, 3);
        const auto [lo, hi] = darkSpan(shot, value);
        check(lo >= 0, "the value cell shows its text");
        check(lo > value.center().x() && value.right() - hi <= 6, "the value is right-aligned");
        const auto [tlo, thi] = darkSpan(shot, cellRect(1, 1));
        check(tlo >= 0 && tlo - cellRect(1, 1).left() <= 6, "the title is left-aligned");
        (void)titles;
        (void)thi;
        f->grab().save(QDir::temp().filePath(QStringLiteral("kuvo-showgrid.png")));
        closeMain(w);
    }
    setDialogs(nullptr);
    return failures == 0 ? 0 : 1;
}
