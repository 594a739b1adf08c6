// The headless host and the global host pointer.
#include "platform/host.h"

#include "platform/interrupts.h"

#include <cstdio>
#include <iostream>
#include <thread>
#include <chrono>
#include <unistd.h>

namespace {
HeadlessHost& defaultHost() {
    // Built on the first call, so host() works even from the constructor of a static object
    // elsewhere.
    static HeadlessHost h;
    return h;
}
// Not owned: whoever sets a host keeps it alive until setHost replaces it; null brings back the
// headless one.
Host* current = nullptr;
}  // namespace

Host& host() { return current ? *current : defaultHost(); }
void setHost(Host* h) { current = h; }

namespace {
void (*lateloader)() = nullptr;
}  // namespace

void setlateloader(void (*load)()) { lateloader = load; }

void loadlateparts() {
    if (void (*load)() = lateloader) {
        // Cleared before the call, so a loader that itself reaches loadlateparts() does not start
        // again.
        lateloader = nullptr;
        load();
    }
}

HeadlessHost::HeadlessHost() = default;

void HeadlessHost::appendLine(const std::string& line) {
    // Captured lines keep their CR LF, and are stored whether or not echo is on.
    if (capture_) lines_.push_back(line);
    if (echo_) {
        // The texts keep the CR LF line ends they are written with; a Linux
        // console, file or pipe wants LF alone, so the pane translates here.
        size_t start = 0;
        // For "ab\r\ncd" the CR at index 2 writes "ab" and LF, the LF at 3 is skipped and start
        // becomes 4; "cd" follows after the loop. A CR without LF becomes a line end too.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '\r') continue;
            std::fwrite(line.data() + start, 1, i - start, stdout);
            std::fputc('\n', stdout);
            if (i + 1 < line.size() && line[i + 1] == '\n') ++i;
            start = i + 1;
        }
        std::fwrite(line.data() + start, 1, line.size() - start, stdout);
        std::fputc('\n', stdout);
        unflushed_ = true;
    }
}

void HeadlessHost::flushResults() {
    if (!unflushed_) return;
    // The flag spares a flush on polls with nothing new to show.
    unflushed_ = false;
    std::fflush(stdout);
}

int HeadlessHost::okCancel(const std::string& text, const std::string& caption) {
    if (interactive_ && isatty(STDIN_FILENO)) {
        // Results go out before the question, which is on the unbuffered error stream and would
        // otherwise overtake them.
        std::fflush(stdout);
        std::fprintf(stderr, "[%s] %s\n(Enter = OK, c = Cancel) ", caption.c_str(), text.c_str());
        std::string reply;
        // End of input counts as Cancel, but an empty line is OK; any reply that does not start
        // with c or C is OK as well.
        if (!std::getline(std::cin, reply)) return 27;
        return (!reply.empty() && (reply[0] == 'c' || reply[0] == 'C')) ? 27 : 0;
    }
    if (echo_) {
        std::fflush(stdout);
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    }
    // Reached when asking is off or there is no terminal: the answer is the one given to
    // setAnswer, OK by default, and echo only decides whether the question is shown.
    return answer_ == Answer::Cancel ? 27 : 0;
}

void HeadlessHost::okBox(const std::string& text, const std::string& caption) {
    if (echo_) {
        std::fflush(stdout);
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    }
}

void HeadlessHost::pause(const std::string& text, const std::string& caption) {
    if (!interactive_ || !isatty(STDIN_FILENO)) return;
    std::fflush(stdout);
    std::fprintf(stderr, "[%s] %s\n(Enter = continue) ", caption.c_str(), text.c_str());
    std::string reply;
    std::getline(std::cin, reply);
}

bool HeadlessHost::escapePressed() {
    // Flushes even when Escape is not latched, since this poll is what delivers a command's lines.
    flushResults();
    return escapelatched();
}
void HeadlessHost::clearEscape() { clearescapelatch(); }

void HeadlessHost::beep() {
    // Tests the error stream itself, so that a redirected log gets no bell bytes.
    if (echo_ && isatty(STDERR_FILENO)) std::fputc('\a', stderr);
}

void HeadlessHost::sleepMs(long ms) {
    // Before the sleep, so that the lines written so far can be read during it; zero or negative
    // times still flush.
    flushResults();
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void HeadlessHost::showGraph(const std::string& caption) {
    caption_ = caption;
    ++shown_;
}

int HeadlessHost::pauseOnGraph() {
    // Counts each request, also those past the end of the queue. With 4 and 2 queued, successive
    // calls return 4, 2, then 1 from there on.
    ++pausesasked_;
    return nextpause_ < pauses_.size() ? pauses_[nextpause_++] : 1;
}

void HeadlessHost::catchInterrupt() { catchinterrupts(); }

void HeadlessHost::pressEscape() { latchescape(); }
