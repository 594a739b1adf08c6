// The dos command: runs a command line through the POSIX shell, or writes the
// lines of a block into a script and runs that with the arguments given before
// the block, then prints what the command printed. The capture and the script
// are files without a name (see anonymousfile): no other user can place a
// file or link where they are written, and nothing of them is left however
// kuvo ends, a kill included. The capture is the shell's own output and
// error, so a redirection in the user's command line keeps what it redirects.
#include "lang/doscmd.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "lang/output.h"
#include "lang/sysservice.h"
#include "lang/tokens.h"
#include "platform/atomicfile.h"

std::function<void()> dosconsolehook;

namespace {

bool isabort(int c) { return c == 18 || c == 27; }

// Closes its descriptor on every way out.
struct FileDescriptor {
    explicit FileDescriptor(int f) : fd(f) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

CmdStatus failbox(const char* text) {
    // The message is a line of its own: what is printed next starts below it.
    rprintf("%s\n", text);
    okcancel("Error in dos command!", "");
    return CMD_ERR;
}
}  // namespace

CmdStatus doscmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    // Save, punch and catch files are complete on disk for the command to read.
    std::fflush(nullptr);
    publishreplacing();

    int c = chop(in);
    while (c == ' ' || c == '\t') c = chop(in);
    if (isabort(c)) {
        rprintf("\nError:  in dos command, immediately after \"dos\".\n");
        return CMD_ERR;
    }
    if (c == '\n' || c == '\r' || c == -1) {
        if (c == '\r') skipline(in);
        if (dosconsolehook)
            dosconsolehook();
        else
            rprintf("There is no console window without the window program; give dos a command line.\n");
        return CMD_OK;
    }
    bool capture = true;
    if (c == '-') {
        std::string word;
        c = chop(in);
        while (c != ' ' && c != '\t' && c != '\n' && c != -1 && !isabort(c)) {
            word.push_back(static_cast<char>(c));
            c = chop(in);
        }
        if (word == "noprint" || word == "i") {
            capture = false;
        } else {
            std::string rest;
            while (c != '\n' && c != -1 && !isabort(c)) {
                rest.push_back(static_cast<char>(c));
                c = chop(in);
            }
            rprintf("\nError:  in dos command.\n%s\n", rest.c_str());
            return CMD_ERR;
        }
        while (c == ' ' || c == '\t') c = chop(in);
    }
    std::string text;
    while (c != '{' && c != '\n' && c != -1 && !isabort(c) && static_cast<int>(text.size()) < MAXDOSTEXT) {
        if (c != '\r') text.push_back(static_cast<char>(c));
        c = chop(in);
    }
    if (isabort(c)) return failbox("Error:  in dos command, when reading the line following \"dos\".");
    // A text cut at its limit leaves the rest of its line unread: it is not a command.
    if (c != '{' && c != '\n' && c != -1) skipline(in);

    const bool block = c == '{';
    // The capture is made before the block is read, as the script is: a
    // failure to make either leaves the block unread, as before.
    FileDescriptor cap(capture ? anonymousfile() : -1);
    if (capture && cap.fd < 0) return failbox("Error in dos command; Please close and restart Kuvo");
    FileDescriptor script(block ? anonymousfile() : -1);
    std::string cmdline = text;
    if (block) {
        const int wfd = script.fd >= 0 ? ::dup(script.fd) : -1;
        FILE* fp = wfd >= 0 ? ::fdopen(wfd, "w") : nullptr;
        if (!fp) {
            if (wfd >= 0) ::close(wfd);
            return failbox("Error in dos command; Please close and restart Kuvo");
        }
        int depth = 1;
        for (;;) {
            c = chop(in);
            if (c == -1) {
                std::fclose(fp);
                return failbox(
                    "Error in dos command.  Script ended before closing bracket, or another error has been "
                    "encountered.");
            }
            if (isabort(c)) {
                std::fclose(fp);
                return failbox("Error:  in dos command, when reading contents of batch file.");
            }
            if (c == '{') ++depth;
            if (c == '}' && --depth == 0) break;
            if (c != '\r') std::fputc(c, fp);
        }
        std::fputc('\n', fp);
        if (std::fclose(fp) != 0) return failbox("Error in dos command; Please close and restart Kuvo");
        // The arguments are the user's shell text; the script is read
        // through the descriptor the shell is given.
        cmdline = "sh /dev/fd/3 " + text;
    }
    const ShellRun run = runshellwatched({"-c", cmdline}, cap.fd, !capture, script.fd);
    if (run.interrupted) {
        // Whatever the command had printed is not shown: it did not finish.
        rprintf("\nThe dos command was interrupted; its command was stopped.\n");
        return CMD_ESC;
    }

    if (capture && addprintflag) showdosoutput(cap.fd);
    return CMD_OK;
}

void showdosoutput(int fd) {
    rprintf("\n");
    // Lines go to the pane in pieces of at most 4095 bytes, as they come; a
    // NUL byte in the output cannot be shown in a line and is left out.
    std::string piece;
    bool lineopen = false;
    auto hand = [&] {
        rprintflong("%s", piece.c_str());
        lineopen = piece.back() != '\n';
        piece.clear();
    };
    char buf[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
        for (ssize_t k = 0; k < n; ++k) {
            if (buf[k] == 0) continue;
            piece.push_back(buf[k]);
            if (buf[k] == '\n' || piece.size() >= sizeof buf - 1) hand();
        }
    }
    if (!piece.empty()) hand();
    // Output whose last line has no line feed still ends with an empty line.
    if (lineopen) rprintf("\n");
    rprintf("\n");
}
