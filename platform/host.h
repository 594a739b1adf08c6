// The seam between the engine and whatever shows it: the headless console host
// now, the Qt window later. The engine calls only this for the results pane,
// message boxes, the Escape key, beeps, sleeping and focus.
#pragma once

#include <string>
#include <vector>

class Host {
public:
    virtual ~Host() = default;
    // One finished line of the results pane (line ends inside it are kept).
    virtual void appendLine(const std::string& line) = 0;
    // OK/Cancel question: 0 for OK, 27 for Cancel or a closed box.
    virtual int okCancel(const std::string& text, const std::string& caption) = 0;
    // Message box with a single OK button.
    virtual void okBox(const std::string& text, const std::string& caption) = 0;
    // A question that only pauses: its answer decides nothing ("Hit a key").
    virtual void pause(const std::string& text, const std::string& caption) { okCancel(text, caption); }
    // Escape (Ctrl-C on the console) held down or latched since the last top-level command.
    virtual bool escapePressed() = 0;
    virtual void clearEscape() = 0;
    virtual void beep() = 0;
    virtual void sleepMs(long ms) = 0;
    virtual void focusCommandBox() {}
    virtual void focusResults() {}
    virtual void repaintResults() {}

    // The graph window: shows the current graph with this caption.
    virtual void showGraph(const std::string& caption) { (void)caption; }
    // Pauses a running script on the graph just shown: 1 continue, 2 stop,
    // 4 continue (the graph moved aside), 5 ask again.
    virtual int pauseOnGraph() { return 1; }
    // The graph window's colour, which each drawing takes as its background
    // (red + 256 * green + 65536 * blue).
    virtual int graphWindowColor() { return 0xFFFFFF; }
    // The check mark of Regression>Zip.
    virtual void setZipCheck(bool on) { (void)on; }
};

// The host the engine talks to; a headless one until main sets another.
Host& host();
void setHost(Host* h);

// kuvo may load its Qt and office side (the graphs' text metrics, PNG, SVG
// and PDF files and printing, the spreadsheet program) only when something
// first needs it. The engine calls loadlateparts() before it looks for what
// that side installs; it runs the loader that main set, once, and does nothing
// when none is set.
void setlateloader(void (*load)());
void loadlateparts();

// Headless host: the results pane is standard output (and, when capture is on,
// an in-memory list of lines that tests read). Questions are answered from the
// console when standard input is a terminal and asking is allowed, otherwise
// by the fixed answer.
class HeadlessHost : public Host {
public:
    enum class Answer { Ok, Cancel };
    HeadlessHost();
    void appendLine(const std::string& line) override;
    int okCancel(const std::string& text, const std::string& caption) override;
    void okBox(const std::string& text, const std::string& caption) override;
    // Asks on a terminal; without one there is nobody to wait for, and
    // nothing is printed.
    void pause(const std::string& text, const std::string& caption) override;
    // Also the point at which the lines written since the last poll leave
    // standard output's buffer: the command loop polls after every command
    // and long commands poll between their steps, so a file or pipe gets a
    // command's lines together, in one write, as soon as the command ends.
    bool escapePressed() override;
    void clearEscape() override;
    void beep() override;
    void sleepMs(long ms) override;
    // Nothing is shown; the pause takes the queued answers, then 1; white.
    void showGraph(const std::string& caption) override;
    int pauseOnGraph() override;
    int graphWindowColor() override { return 0xFFFFFF; }
    void setZipCheck(bool on) override { zipcheck_ = on; }

    // Answers of the next pauses on a graph, in order (tests).
    void queuePauseAnswer(int r) { pauses_.push_back(r); }
    int pausesAsked() const { return pausesasked_; }
    const std::string& graphCaption() const { return caption_; }
    int graphsShown() const { return shown_; }
    bool zipCheck() const { return zipcheck_; }

    void setAnswer(Answer a) { answer_ = a; }
    void setInteractive(bool on) { interactive_ = on; }
    void setEcho(bool on) { echo_ = on; }
    void setCapture(bool on) { capture_ = on; }
    std::vector<std::string>& lines() { return lines_; }
    // Installs the SIGINT handler that latches Escape (see interrupts.h).
    static void catchInterrupt();
    // Latches Escape as if the key were held (used by tests and the signal handler).
    static void pressEscape();
    // Hands the lines still in standard output's buffer to the system.
    void flushResults();

private:
    bool unflushed_ = false;
    Answer answer_ = Answer::Ok;
    bool interactive_ = false;
    bool echo_ = true;
    bool capture_ = false;
    std::vector<std::string> lines_;
    std::vector<int> pauses_;
    size_t nextpause_ = 0;
    int pausesasked_ = 0;
    int shown_ = 0;
    std::string caption_;
    bool zipcheck_ = false;
};
