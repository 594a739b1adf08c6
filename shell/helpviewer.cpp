// The help pages without a browser: starting one, and our own viewer.
#include "shell/helpviewer.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QKeySequence>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {
// The program and arguments that open url: xdg-open, which knows the
// desktop's choice, else the first entry of $BROWSER (a list separated by
// colons, where %s stands for the page) that is found.
bool browserCommand(const QUrl& url, QString& program, QStringList& args) {
    const QString page = url.toString(QUrl::FullyEncoded);
    program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!program.isEmpty()) {
        args = {page};
        return true;
    }
    for (const QString& entry : qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QStringList words = QProcess::splitCommand(entry);
        if (words.isEmpty()) continue;
        const QString found = QStandardPaths::findExecutable(words.takeFirst());
        if (found.isEmpty()) continue;
        bool placed = false;
        for (QString& w : words)
            if (w.contains(QLatin1String("%s"))) {
                w.replace(QLatin1String("%s"), page);
                placed = true;
            }
        if (!placed) words << page;
        program = found;
        args = words;
        return true;
    }
    return false;
}
}  // namespace

void startBrowser(const QUrl& url, const std::function<void()>& failed) {
    QString program;
    QStringList args;
    if (!browserCommand(url, program, args)) {
        if (failed) QTimer::singleShot(0, failed);
        return;
    }
    // No parent: a browser that outlives the program is the person's, and a
    // QProcess destroyed while its program runs would kill it.
    auto* p = new QProcess;
    p->setProgram(program);
    p->setArguments(args);
    // What the browser says goes to the terminal; it reads nothing from it.
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setStandardInputFile(QProcess::nullDevice());
    auto done = std::make_shared<bool>(false);
    auto fail = [p, done, failed] {
        if (*done) return;
        *done = true;
        p->deleteLater();
        if (failed) failed();
    };
    QObject::connect(p, &QProcess::errorOccurred, p, [fail](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) fail();
    });
    QObject::connect(p, &QProcess::finished, p, [p, done, fail](int code, QProcess::ExitStatus how) {
        if (how != QProcess::NormalExit || code != 0) {
            fail();
            return;
        }
        *done = true;
        p->deleteLater();
    });
    p->start();
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Kuvo Help"));
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    back_ = new QPushButton(QStringLiteral("&Back"), this);
    forward_ = new QPushButton(QStringLiteral("&Forward"), this);
    auto* home = new QPushButton(QStringLiteral("&Home"), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    for (QPushButton* b : {back_, forward_, home}) row->addWidget(b);
    row->addStretch();
    row->addWidget(close);
    lay->addLayout(row);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Links between the pages stay here; links to the web go to the browser.
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);
    lay->addWidget(browser_, 1);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, browser_, &QTextBrowser::home);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { retitle(); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    resize(760, 640);
}

void HelpViewer::showPage(const QString& path) {
    browser_->setSource(QUrl::fromLocalFile(path));
    retitle();
    if (!isVisible()) placeBeside();
    show();
    raise();
    activateWindow();
    browser_->setFocus(Qt::OtherFocusReason);
}

void HelpViewer::placeBeside() {
    // Beside the main window when the screen has room for a readable page,
    // so the command box stays in view; else at the screen's right edge.
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!main || !screen) return;
    const QRect area = screen->availableGeometry();
    const QRect m = main->frameGeometry();
    const int room = area.right() - m.right() - 8;
    const int w = room >= 560 ? std::min(room, 760) : std::min(760, area.width());
    const int h = std::min(640, area.height());
    const int x = room >= 560 ? m.right() + 8 : area.right() + 1 - w;
    const int y = std::clamp(m.top(), area.top(), area.bottom() + 1 - h);
    setGeometry(x, y, w, h);
}

void HelpViewer::retitle() {
    const QString t = browser_->documentTitle().trimmed();
    setWindowTitle(t.isEmpty() ? QStringLiteral("Kuvo Help") : QStringLiteral("Kuvo Help: ") + t);
}
