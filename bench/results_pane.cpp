// Speed of the results pane: 100,000 printed lines through the engine's
// output channel into the window's pane (offscreen), the way a long command
// prints them, while a 10 ms timer measures how long the window goes without
// handling its events. Prints the total time and the longest timer gap.
#if __has_include(<QApplication>)
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "lang/output.h"
#include "platform/host.h"
#include "shell/mainwindow.h"
#include "shell/qthost.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TMain w;
    w.show();
    setHost(&w.qtHost());

    QElapsedTimer clock, sinceTick;
    qint64 longestGap = 0;
    long ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
    });
    QTimer::singleShot(0, [&] {
        const int lines = 100000;
        sinceTick.start();
        clock.start();
        w.qtHost().beginCommand();
        for (int i = 0; i < lines; ++i) {
            rprintf("%8d %12.4f %12.4f %12.4f\n", i, i * 0.5, i * 0.25, i * 0.125);
            // The engine asks for Escape in its loops; that is when the window breathes.
            host().escapePressed();
        }
        w.qtHost().endCommand();
        const qint64 total = clock.elapsed();
        longestGap = std::max(longestGap, sinceTick.elapsed());
        std::printf("results_pane: %d lines in %lld ms (%.2f us a line); pane holds %d lines\n", lines,
                    static_cast<long long>(total), total * 1000.0 / lines, w.results()->blockCount());
        std::printf("results_pane: longest gap of the 10 ms timer %lld ms over %ld ticks (target under 100 ms)\n",
                    static_cast<long long>(longestGap), ticks);
        setHost(nullptr);
        app.quit();
    });
    timer.start();
    return app.exec();
}
#else
#include <cstdio>
int main() {
    std::printf("results_pane: this build has no Qt; the pane needs the window\n");
    return 0;
}
#endif
