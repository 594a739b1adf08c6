// The free-text commands: ic (a comment line), text (a line of text), and cc
// and id (the command line itself), each written into the open save file, or
// printed when there is none.
#include <cstring>
#include <string>

#include "lang/output.h"
#include "lang/scriptcmds.h"
#include "lang/tokens.h"
#include "lang/savefiles.h"

namespace {


bool saving() { return saveflag == 'y' && savefp; }

// Reads the rest of the line with %-items that cannot be expanded kept as
// text; at most max characters are kept, the rest of a longer line is read
// and dropped. 0 at the line end, else what ended the reading (-1, 18, 27).
int readrest(FILE* in, size_t max, std::string& out) {
    const int saved = macromode;
    macromode = 2;
    int c;
    for (;;) {
        c = chop(in);
        if (c == '\n' || c == -1 || c == 18 || c == 27) break;
        if (out.size() < max) out.push_back(static_cast<char>(c));
    }
    macromode = saved;
    return c == '\n' ? 0 : c;
}

}  // namespace

CmdStatus iccmd(CmdSource* src, const CmdEntry&) {
    std::string text;
    int r = readrest(fpof(src), 499, text);
    if (r == 18 || r == 27) return r;
    // The reader stopped on an error it has reported: the text read before it
    // is half a line, and neither printed nor saved.
    if (r == -1 && inputfailed) return CMD_ERR;
    if (saving())
        std::fprintf(savefp, "#%s\n", text.c_str());
    else
        rprintflong("%s\r\n", text.c_str());
    return CMD_OK;
}

CmdStatus textcmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    int c = chop(in);  // the blank after the command word
    if (c == '\n' || c == -1 || c == 18 || c == 27) return CMD_OK;
    std::string text;
    int r = readrest(in, 2998, text);
    if (r == 18 || r == -1) {
        rprintf("\nError:  in text command, need valid text.\n");
        return CMD_ERR;
    }
    if (r == 27) return CMD_ESC;
    if (saving())
        std::fprintf(savefp, "%s\n", text.c_str());
    else
        rprintflong("%s\n", text.c_str());
    return CMD_OK;
}

CmdStatus cccmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    if (!saving()) {
        skipcmd(in);
        return CMD_OK;
    }
    std::string text;
    int r = readrest(in, 2989, text);
    if (r == 18 || r == 27) return r;
    if (r == -1 && inputfailed) return CMD_ERR;  // as in ic
    // The save file records the whole line, command word included.
    const char* end = std::strchr(linebuf, '\n');
    size_t n = end ? static_cast<size_t>(end - linebuf) : std::strlen(linebuf);
    std::fprintf(savefp, "%.*s\n", static_cast<int>(n), linebuf);
    return CMD_OK;
}
