// The dos command: runs a command line through the POSIX shell, or writes the
// lines of a block into a script and runs that with the arguments given before
// the block, then prints what the command printed. The capture file and the
// script live in a private folder made for the one run and removed after it,
// so that no other user can place a file or link where they are written.
#include "lang/doscmd.h"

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

CmdStatus failbox(const char* text) {
    rprintf("%s", text);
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

    PrivateTempDir dir;
    if (!dir.ok()) return failbox("Error in dos command; Please close and restart Kuvo");
    const std::string capfile = dir.path() + "/output.txt";
    std::string cmdline = text;
    if (c == '{') {
        const std::string script = dir.path() + "/script.sh";
        FILE* fp = std::fopen(script.c_str(), "w");
        if (!fp) return failbox("Error in dos command; Please close and restart Kuvo");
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
        std::fclose(fp);
        // The arguments are the user's shell text; only our own names are quoted.
        cmdline = "sh " + shellquote(script) + " " + text;
    }
    if (capture) cmdline += " > " + shellquote(capfile) + " 2>&1";
    runshell({"-c", cmdline}, !capture);

    if (capture && addprintflag) {
        FILE* out = std::fopen(capfile.c_str(), "r");
        if (!out) {
            rprintf("\nWarning:  file open error in dos command.\n");
            rprintf("If your dos command contained only \"rem\" statements,\n");
            rprintf("then ignore this warning.\r\n");
            okcancel("Warning:  possible problem in DOS command.", "Warning");
            return CMD_ERR;
        }
        rprintf("\n");
        char buf[4096];
        bool lineopen = false;
        while (std::fgets(buf, sizeof buf, out)) {
            rprintflong("%s", buf);
            lineopen = buf[std::strlen(buf) - 1] != '\n';
        }
        std::fclose(out);
        // Output whose last line has no line feed still ends with an empty line.
        if (lineopen) rprintf("\n");
        rprintf("\n");
    }
    return CMD_OK;
}
