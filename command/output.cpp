// Output channel: collects formatted text into lines and hands each finished
// line to the results pane and, while catching, to the catch file.
#include "command/output.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "platform/fpu.h"
#include "platform/host.h"

// Turns formatted text into finished lines. rprintf and rprintflong format through vformat and
// pass the piece to emit, which gathers it in outline until a piece ends in a line end, then sends
// the line to the results pane and, when catchflag is 'y' and a file is open, to catchfp. The
// dialogue wrappers reduce the host's answer to 27 for Cancel, and fpecheck uses both routes to
// report arithmetic exceptions.
char catchflag = 'n';
FILE* catchfp = nullptr;

namespace {
std::string outline;  // the pending line

std::string vformat(const char* fmt, va_list ap) {
    char small[512];
    va_list ap2;
    // The first vsnprintf uses up ap, so a copy is kept for the second pass that a text of 512
    // bytes or more needs.
    va_copy(ap2, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    if (n < 0) {
        va_end(ap2);
        return std::string();
    }
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(ap2);
        return std::string(small, static_cast<size_t>(n));
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, ap2);
    va_end(ap2);
    big.resize(static_cast<size_t>(n));
    return big;
}

void emit(const std::string& text, size_t threshold) {
    // A piece that would bring the pending line to the threshold pushes that line out first: with
    // 450 characters waiting and a limit of 500, a piece of 50 does so.
    if (outline.size() + text.size() >= threshold) {
        host().appendLine(outline);
        outline.clear();
    }
    outline += text;
    if (outline.empty()) return;
    char last = outline.back();
    if (last != '\n' && last != '\r') return;
    // Strips "\r\n" or a single line end, since the pane and the file take bare lines. Line ends
    // inside the piece stay where they are.
    outline.pop_back();
    if (!outline.empty() && outline.back() == '\r') outline.pop_back();
    if (catchflag == 'y' && catchfp) std::fprintf(catchfp, "%s\n", outline.c_str());
    host().focusResults();
    host().appendLine(outline);
    host().focusCommandBox();
    outline.clear();
}
}  // namespace

std::string kformat(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    return s;
}

void rprintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    emit(s, 500);
}

void rprintflong(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    emit(s, 2999);
}

const std::string& pendingoutput() { return outline; }
void resetoutput() { outline.clear(); }

int okcancel(const char* text, const char* caption) {
    return host().okCancel(text ? text : "", caption ? caption : "") == 27 ? 27 : 0;
}

int okbox(const char* text) {
    host().okBox(text ? text : "", "K Message");
    return 0;
}

int fpecheck(const char* where, int number) {
    unsigned w = fpstatus();
    if ((w & FPE_REPORTED) == 0) return 0;
    rprintf("\nAn arithmetic exception %d has occured %s", static_cast<int>(w), where ? where : "");
    if (number >= 0)
        rprintf(" at %d.\n", number);
    else
        rprintf(".\n");
    rprintf("Do not trust answers.\n");
    // Without clearing, the next check would report the same exception again.
    fpclear();
    return okcancel("Arithmetic error!", "Error") == 27 ? 27 : -1;
}

int getkey() { return 0; }
void nomem(const char*) {}
