// Commands that replace, describe or empty the workspace bank, and delete and
// rename its series.
#include "series/bankcmds.h"

#include <string>

#include "command/output.h"
#include "command/tokens.h"
#include "platform/paths.h"
#include "series/kbank.h"
#include "series/workspace.h"

namespace {
FILE* fpof(CmdSource* src) { return src ? src->fp : nullptr; }
}  // namespace

CmdStatus wsbankcmd(CmdSource* src, const CmdEntry&) {
    char name[260];
    int k = gettoken(name, fpof(src), 0, 258);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("Format is \r\nwsbank <filename>\n");
        return CMD_ERR;
    }
    int oldbase = wsbank ? wsbank->baseyear() : wsbaseyear;
    int oldmax = wsbank ? wsbank->maxobs() : nobs;
    int oldfirst = wsbank ? wsbank->firstperiod() : wsfirstmonth;
    const std::string root = name;
    const bool bnk = pathexists(root + ".bnk"), ind = pathexists(root + ".ind");

    // The present workspace writes back what it holds only in memory, so that
    // the new bank sees it when both are the same files.
    if (wsbank && wsbank->isopen()) {
        wsbank->flushcache();
        if (wsbank->openmode() != 'r') wsbank->writeindex();
    }
    KBank* nb;
    std::string title;
    if (bnk || ind) {
        // Existing files are opened, never created anew: a bank that cannot be
        // read is reported and the present workspace stays.
        nb = new KBank(name, "ReadWrite", 1965, 200, 1, 0);
        if (!nb->isopen()) {
            delete nb;
            rprintf("\nError:  cannot open %s as the workspace bank; the workspace is unchanged.\n", name);
            return CMD_ERR;
        }
        title = nb->gettitle();
        wsbaseyear = nb->baseyear();
        nobs = nb->maxobs();
        wsstart = KDate(static_cast<short>(wsbaseyear), static_cast<uchar>(nb->firstperiod()), 1, 13);
    } else {
        nb = new KBank(name, "New", oldbase, oldmax, oldfirst, 0);
        if (!nb->isopen()) {
            delete nb;
            rprintf("\nError:  cannot create %s as the workspace bank; the workspace is unchanged.\n", name);
            return CMD_ERR;
        }
    }
    delete wsbank;
    wsbank = nb;
    rprintf("Title of workspace:%s\n", title.c_str());
    rprintf("Base year %d; first month covered %d\n", wsbaseyear, wsfirstmonth);
    rprintf("Max observations per series %d.\n", nobs);
    rprintf("Contains %d series.\n", wsbank->nseries());
    return CMD_OK;
}

CmdStatus delrenamecmd(CmdSource* src, const CmdEntry& e) {
    FILE* fp = fpof(src);
    char name[80];
    if (!wsbank) {
        rprintf("\nError:  workspace bank is not open.  Cannot write to file.\n");
        return CMD_ERR;
    }
    if (e.k1 == 'd') {
        for (;;) {
            int k = gettoken(name, fp, 0, 78);
            if (k != TK_WORD) {
                if (k != TK_EOL && k != TK_EOF) ungettoken();
                return CMD_OK;
            }
            if (wsbank->find(name) < 0) {
                rprintf("Cannot find %s\n", name);
                return CMD_ERR;
            }
            if (wsbank->deleteser(name) != 0) return CMD_ERR;
        }
    }
    if (gettoken(name, fp, 0, 78) != TK_WORD) {
        rprintf("Bad format\n");
        return CMD_ERR;
    }
    if (wsbank->find(name) < 0) {
        rprintf("Cannot find %s\n", name);
        return CMD_ERR;
    }
    char newname[80];
    if (gettoken(newname, fp, 0, 78) != TK_WORD) {
        rprintf("Bad format.\n");
        return CMD_ERR;
    }
    return wsbank->renameser(name, newname) == 0 ? CMD_OK : CMD_ERR;
}

CmdStatus wsicmd(CmdSource*, const CmdEntry&) {
    if (wsbank) wsbank->info(0);
    return CMD_OK;
}

CmdStatus zapcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    gettoken(tok, fpof(src), 0, 78);
    int first = wsfirstmonth, mode = 0;
    if (wsbank) {
        wsbaseyear = wsbank->baseyear();
        first = wsbank->firstperiod();
        nobs = wsbank->maxobs();
        mode = wsbank->getcachemode();
    }
    delete wsbank;
    wsbank = new KBank("ws", "New", wsbaseyear, nobs, first, 0);
    wsbank->setcachemode(mode);
    return CMD_OK;
}
