// The catch command: copies every finished output line into a file until
// catch off. The output channel writes the lines; this file opens and closes
// the catch file and keeps its flag.
#include "lang/catchcmd.h"

#include <cstring>

#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/paths.h"

namespace {

CmdStatus catchusage(FILE* in, int k) {
    rprintf("\r\nFormat is \r\n catch [-a | -w] <filename | off> \r\n");
    if (k != TK_EOL && k != TK_EOF) skipline(in);
    return CMD_ERR;
}

void closecatch() {
    if (catchfp) std::fclose(catchfp);
    catchfp = nullptr;
}
}  // namespace

CmdStatus catchcmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, in, 0, 260);
    if (k != TK_WORD && k != TK_STRING && k != '-' && k != TK_NUMBER && k != '/' && k != '~' && k != '_')
        return catchusage(in, k);
    const char* mode = "w";
    if (k == '-') {
        k = gettoken(tok, in, 0, 78);
        if (k != TK_WORD || (tok[0] != 'a' && tok[0] != 'w')) return catchusage(in, k);
        mode = tok[0] == 'a' ? "a" : "w";
    } else {
        // The word read is the start of the name, which runs on past a '/'.
        ungettoken();
    }
    k = getpathtoken(tok, in, 260);
    if (k != TK_WORD && k != TK_STRING) return catchusage(in, k);
    if (k == TK_WORD && std::strcmp(tok, "off") == 0) {
        if (catchflag == 'y') {
            // The closing line end is caught as every line is: a failed
            // write stops with a message and leaves the file whole.
            const bool ok = catchwrite("\n");
            closecatch();
            catchflag = 'n';
            if (!ok) return CMD_ERR;
            rprintf("Catching is now off.\n");
        } else {
            rprintf("Catching was not on.\n");
        }
        return CMD_OK;
    }
    if (catchflag == 'y') closecatch();
    catchfp = hostfopen(tok, mode);
    // A file that cannot be opened leaves catching off: the flag alone would
    // say that output is kept when it goes nowhere.
    if (!catchfp) {
        catchflag = 'n';
        rprintf("Cannot open %s for catching.\n", tok);
        return CMD_ERR;
    }
    catchstarted(tok);
    catchflag = 'y';
    return CMD_OK;
}
