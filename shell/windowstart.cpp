// Starting the window: whether a display is there, and the program entry of
// the windowed kuvo.
#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/interrupts.h"
#include "shell/aboutform.h"
#include "shell/mainwindow.h"
#include "shell/placement.h"

namespace {
// True when a local socket of that path accepts a connection.
bool socketAnswers(const std::string& path) {
    sockaddr_un addr{};
    if (path.size() >= sizeof(addr.sun_path)) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

// An X display named ":N" or ":N.S" is reached through its local socket; a
// display on another host is taken as it is named.
bool xDisplayAnswers(const char* d) {
    if (d[0] != ':') return true;
    std::string n;
    for (const char* p = d + 1; *p >= '0' && *p <= '9'; ++p) n += *p;
    if (n.empty()) return false;
    return socketAnswers("/tmp/.X11-unix/X" + n) || socketAnswers(std::string("\0/tmp/.X11-unix/X", 17) + n);
}
// Every window of the program opens wholly on the screen it opens on: each
// form first takes its own place (centred, remembered, beside the graph),
// and this moves the result inside the screen's work area before the window
// is mapped, so that no button or title bar of it is out of reach. Menus,
// tool tips and other pop-ups are placed by Qt itself.
class KeepWindowsInside : public QObject {
protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() != QEvent::Show || ev->spontaneous() || !obj->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(obj);
        const Qt::WindowType type = w->windowType();
        if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) ||
            (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return false;
        QScreen* screen = w->screen();
        if (!screen) return false;
        const QRect a = screen->availableGeometry();
        const QRect f = w->frameGeometry();
        const Rect in = keepInside(Rect{f.x(), f.y(), f.width(), f.height()}, Rect{a.x(), a.y(), a.width(), a.height()});
        if (in.width != f.width() || in.height != f.height())
            w->resize(w->width() - (f.width() - in.width), w->height() - (f.height() - in.height));
        if (in.left != f.x() || in.top != f.y()) w->move(in.left, in.top);
        return false;
    }
};
}  // namespace

bool windowWanted() {
    // A platform named outright (offscreen, a test's choice) is trusted; a
    // display that cannot be reached leaves kuvo the console program rather
    // than ending it.
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && *qpa) return true;
    const char* way = std::getenv("WAYLAND_DISPLAY");
    if (way && *way) {
        if (way[0] == '/') {
            if (socketAnswers(way)) return true;
        } else if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && socketAnswers(std::string(run) + "/" + way)) {
            return true;
        }
    }
    const char* x = std::getenv("DISPLAY");
    return x && *x && xDisplayAnswers(x);
}

int runWindow(int argc, char** argv, const std::string& file) {
    // SIGTERM and SIGHUP (a logout, a kill) end the window as quit would,
    // with its files whole, and not in the middle of a bank write.
    catchstopsignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kuvo - Version 7.384"));
    KeepWindowsInside keeper;
    app.installEventFilter(&keeper);
    int rc = 0;
    {
        // The splash stands while the windows are made and goes before the
        // main window starts its work (and may show the configuration dialog).
        auto splash = std::make_unique<TSplashForm>();
        splash->show();
        app.processEvents();
        TMain w;
        QRect wa = w.workArea();
        Rect r = keepOnScreen(Rect{w.x(), w.y(), w.width(), w.height()}, wa.width(), wa.height());
        w.setGeometry(r.left, r.top, r.width, r.height);
        splash->close();
        splash.reset();
        w.ended = [] { QCoreApplication::quit(); };
        // The signal handlers write to the wake pipe; its byte is read here,
        // on the window's own thread, where the shutdown may run.
        std::unique_ptr<QSocketNotifier> stops;
        if (wakefd() >= 0) {
            stops = std::make_unique<QSocketNotifier>(wakefd(), QSocketNotifier::Read);
            QObject::connect(stops.get(), &QSocketNotifier::activated, &w, [&w] {
                drainwakefd();
                w.stopSignalArrived();
            });
        }
        w.show();
        w.formShow(file);
        // A start-up file that ran quit has closed the window already.
        if (w.isVisible()) rc = app.exec();
        w.formDestroy();
    }
    // A stop signal that came while a start-up file ran quit: the program
    // has shut down, and dies of it.
    endbystopsignal();
    return rc;
}

// The same entries under plain names, which kuvo looks up when it has loaded
// its window side from memory.
extern "C" bool kuvo_window_wanted() { return windowWanted(); }
extern "C" int kuvo_run_window(int argc, char** argv, const char* file) { return runWindow(argc, argv, file); }
