// Output channel: collects formatted text into lines and hands each finished
// line to the results pane and, while catching, to the catch file.
#include "lang/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/format.h"
#include "platform/fpu.h"
#include "platform/host.h"

char catchflag = 'n';
FILE* catchfp = nullptr;

namespace {
std::string outline;  // the pending line
unsigned long shown = 0;

std::string catchname;
off_t catchwhole = 0;  // the catch file's size up to its last whole line
bool catchfailed = false;
}  // namespace

void catchstarted(const std::string& name) {
    catchname = name;
    struct stat st;
    catchwhole = catchfp && ::fstat(::fileno(catchfp), &st) == 0 ? st.st_size : 0;
}

namespace {
// catchwrite without its message: the output channel prints that only once
// the line it was handing on is finished.
bool writecatch(std::string_view text, int& err) {
    if (!catchfp) return true;
    errno = 0;
    bool ok = std::fwrite(text.data(), 1, text.size(), catchfp) == text.size();
    ok = std::fflush(catchfp) == 0 && ok && !std::ferror(catchfp);
    if (!ok) err = errno ? errno : EIO;
    if (ok) {
        const off_t at = ::ftello(catchfp);
        if (at >= 0) catchwhole = at;
        return true;
    }
    // No piece of a line stays behind: whoever reads the file sees whole
    // lines, and an appended file its old part as it was.
    if (::ftruncate(::fileno(catchfp), catchwhole) != 0) {
        // The file keeps what was written; the message below still tells.
    }
    std::fclose(catchfp);
    catchfp = nullptr;
    catchflag = 'n';
    catchfailed = true;
    return false;
}

void catchfailure(int err) {
    rprintf("\nError:  cannot write the catch file %s: %s.  Catching is now off.\n", catchname.c_str(),
            std::strerror(err > 0 ? err : EIO));
}
}  // namespace

bool catchwrite(std::string_view text) {
    int err = 0;
    if (writecatch(text, err)) return true;
    catchfailure(err);
    return false;
}

bool takecatchfailure() {
    const bool was = catchfailed;
    catchfailed = false;
    return was;
}

namespace {

void emit(std::string_view text, size_t threshold) {
    if (!text.empty()) ++shown;
    if (outline.size() + text.size() >= threshold) {
        // Handed on early, the pending text is a line of the pane all the
        // same, and the catch file keeps what the pane shows.
        int catcherr = -1;
        if (catchflag == 'y' && catchfp && !outline.empty()) {
            outline.push_back('\n');
            if (writecatch(outline, catcherr)) catcherr = -1;
            outline.pop_back();
        }
        host().appendLine(outline);
        outline.clear();
        if (catcherr >= 0) catchfailure(catcherr);
    }
    outline += text;
    if (outline.empty()) return;
    char last = outline.back();
    if (last != '\n' && last != '\r') return;
    outline.pop_back();
    if (!outline.empty() && outline.back() == '\r') outline.pop_back();
    int catcherr = -1;
    if (catchflag == 'y' && catchfp) {
        outline.push_back('\n');
        if (writecatch(outline, catcherr)) catcherr = -1;
        outline.pop_back();
    }
    host().focusResults();
    host().appendLine(outline);
    host().focusCommandBox();
    outline.clear();
    if (catcherr >= 0) catchfailure(catcherr);
}
}  // namespace

std::string kformat(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vstrprintf(fmt, ap);
    va_end(ap);
    return s;
}

void rprintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vstrprintf(fmt, ap);
    va_end(ap);
    emit(s, 500);
}

void rputs(std::string_view text) { emit(text, 500); }

void rprintflong(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vstrprintf(fmt, ap);
    va_end(ap);
    emit(s, 2999);
}

const std::string& pendingoutput() { return outline; }
unsigned long outputcount() { return shown; }
void resetoutput() { outline.clear(); }

int okcancel(const char* text, const char* caption) {
    ++shown;
    return host().okCancel(text ? text : "", caption ? caption : "") == 27 ? 27 : 0;
}

void pausebox(const char* text, const char* caption) { host().pause(text ? text : "", caption ? caption : ""); }

int okbox(const char* text) {
    ++shown;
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
    fpclear();
    return okcancel("Arithmetic error!", "Error") == 27 ? 27 : -1;
}

int fpecheckat(const char* fmt, int k) {
    if ((fpstatus() & FPE_REPORTED) == 0) return 0;
    return fpecheck(kformat(fmt, k).c_str(), -1);
}

int getkey() { return 0; }
void nomem(const char*) {}
