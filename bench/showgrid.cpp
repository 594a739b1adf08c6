// Speed of the show grid window: the year view of a 500 x 500 matrix,
// offscreen, scrolled page by page through the whole matrix (every row page
// at every column page). Prints the time a page takes to draw, and how many
// cells the model formatted for it against the cells of the whole grid, as
// the model formats only the cells in sight.
#if __has_include(<QApplication>)
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>

#include "matrix/vamshow.h"
#include "shell/frozenview.h"
#include "shell/showcopy.h"
#include "shell/showform.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int n = 500;
    ShowGrid g;
    g.view = 'y';
    g.line = 2000;
    g.linedate = KDate(2000.0f);
    g.entry = "am";
    g.caption = "500 x 500";
    g.rowcount = g.colcount = n + 2;
    g.fixedrows = 2;
    g.datarows = g.datacols = n;
    g.toprow = g.leftcol = 2;
    g.lines = g.width = n;
    g.data.resize(static_cast<size_t>(n) * n);
    for (size_t i = 0; i < g.data.size(); ++i) g.data[i] = static_cast<float>((i * 7919) % 100003) / 7.0f;
    for (int i = 1; i <= n; ++i) {
        g.rowtitles.push_back("Sector " + std::to_string(i) + ";The long title of sector " + std::to_string(i));
        g.coltitles.push_back("Buyer " + std::to_string(i));
    }

    int decimals = 2;
    TShowCopy copy;
    TShowFm w(decimals, copy);
    w.resize(1024, 768);
    w.showGrid(g, false);
    QCoreApplication::processEvents();
    w.grab();

    FrozenTableView* v = w.view();
    QScrollBar* hs = v->horizontalScrollBar();
    QScrollBar* vs = v->verticalScrollBar();
    const int hstep = std::max(1, v->viewport()->width() - v->frozenWidth());
    const int vstep = std::max(1, v->viewport()->height() - v->frozenHeight());
    long pages = 0;
    const long long before = w.model()->formatted;
    QElapsedTimer clock;
    clock.start();
    for (int y = 0;; y += vstep) {
        vs->setValue(std::min(y, vs->maximum()));
        for (int x = 0;; x += hstep) {
            hs->setValue(std::min(x, hs->maximum()));
            QCoreApplication::processEvents();
            w.grab();
            ++pages;
            if (x >= hs->maximum()) break;
        }
        if (y >= vs->maximum()) break;
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const long long cells = w.model()->formatted - before;
    std::printf("show grid, year view of %d x %d, window 1024 x 768 offscreen\n", n, n);
    std::printf("pages drawn:          %ld\n", pages);
    std::printf("time per page:        %.3f ms (total %.1f ms)\n", ms / static_cast<double>(pages), ms);
    std::printf("cells formatted/page: %.0f of %d in the grid\n",
                static_cast<double>(cells) / static_cast<double>(pages), (n + 2) * (n + 2));
    w.freeGrid();
    return 0;
}
#else
#include <cstdio>
int main() {
    std::puts("bench_showgrid needs Qt 6 Widgets");
    return 0;
}
#endif
