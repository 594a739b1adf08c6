// The zip command: the setting that keeps graphs off the screen and the
// running script from pausing on them, shown as the Regression>Zip check.
#include "graphs/zipcmd.h"

#include <cstring>

#include "lang/tokens.h"
#include "platform/host.h"
#include "regression/regress.h"

void setzip(bool on) {
    zipflag = on ? 'y' : 'n';
    host().setZipCheck(on);
}

CmdStatus zipcmd(CmdSource* src) {
    setzip(true);
    char word[LINEBUF_SIZE];
    word[0] = 0;
    // The pause dialog's button runs the command with nothing to read.
    if ((src && src->fp) || boxinput == 'y' || linelist) {
        const int k = gettoken(word, src ? src->fp : nullptr, 0, 78);
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) word[0] = 0;
    }
    // Case matters: "OFF" leaves zip on.
    if (std::strcmp(word, "off") == 0 || word[0] == 'n') setzip(false);
    return CMD_OK;
}

CmdStatus zipcmd(CmdSource* src, const CmdEntry&) { return zipcmd(src); }
