// The help pages on a machine where no web browser takes them: the browser
// is started as the desktop would start it (xdg-open, else $BROWSER), and
// when none starts, or it gives the page up, the page is shown in a window of
// our own that renders the pages' HTML and follows their links.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

class QPushButton;
class QTextBrowser;

// Starts the desktop's browser on url. failed runs later, from the event
// loop, when no browser could be started or the one started failed; a
// browser that is still running when the program ends is left running.
void startBrowser(const QUrl& url, const std::function<void()>& failed);

// "Kuvo Help": one window, shown again for each page asked for; its title
// is the page's own title.
class HelpViewer : public QWidget {
public:
    explicit HelpViewer(QWidget* parent);
    // Shows the page of the local file path, brought to the front.
    void showPage(const QString& path);
    QTextBrowser* browser() const { return browser_; }

private:
    void retitle();
    void placeBeside();

    QTextBrowser* browser_;
    QPushButton* back_;
    QPushButton* forward_;
};
