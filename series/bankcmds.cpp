// The bank commands: assigning banks to the slots and closing them, the
// default VAM file, the show grid of VAM entries, bank titles, and the commands
// that replace, describe or empty the workspace bank and delete and rename its
// series.
#include "series/bankcmds.h"

#include <cstring>
#include <string>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "platform/paths.h"
#include "series/bankopen.h"
#include "series/kbank.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

CmdStatus wsbankcmd(CmdSource* src, const CmdEntry&) {
    char name[260];
    int k = getpathtoken(name, fpof(src), 258);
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
        // No files of that name: the bank is made, and the person is told so
        // (not that a bank failed to open, which would read as a failure).
        nb = new KBank(name, "New", oldbase, oldmax, oldfirst, 0);
        if (!nb->isopen()) {
            delete nb;
            rprintf("\nError:  cannot create %s as the workspace bank; the workspace is unchanged.\n", name);
            return CMD_ERR;
        }
        rprintf("New workspace bank %s.bnk made.\n", name);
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
    // zap empties the bank that is the workspace, on its own files: ws.bnk
    // when the workspace is ws, but a bank made the workspace with wsbank is
    // emptied itself, and ws.bnk, no longer the workspace, keeps its series.
    std::string root = "ws";
    if (wsbank) {
        wsbaseyear = wsbank->baseyear();
        first = wsbank->firstperiod();
        nobs = wsbank->maxobs();
        mode = wsbank->getcachemode();
        const std::string f = wsbank->filename();
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".bnk") == 0) root = f.substr(0, f.size() - 4);
    }
    delete wsbank;
    wsbank = newworkspace(root.c_str(), wsbaseyear, nobs, first);
    wsbank->setcachemode(mode);
    return CMD_OK;
}

// ---------------------------------------------------------------------------
// Assigning banks to slots, closing them, the default VAM file, the show grid
// and bank titles.

bool (*bankkeptopen)(DataBank* bank) = nullptr;

bool slotkeptopen(int slot) {
    if (!bankkeptopen || !banks[slot] || !bankkeptopen(banks[slot])) return false;
    rprintf("Bank %c not closed.\n", 'a' + slot);
    return true;
}

void freeslot(int slot) {
    if (!banks[slot] && banktype[slot] == ' ') return;
    if (lastbank == banks[slot]) lastbank = nullptr;
    delete banks[slot];
    banks[slot] = nullptr;
    if (banktype[slot] != ' ') --nbanks;
    banktype[slot] = ' ';
    if (defvam == slot) defvam = -1;
}

namespace {

void showbankinfo(const char* title, int baseyear, int firstmonth, int maxobs, int nser) {
    rprintflong("Title: %s\n", title);
    if (maxobs <= 0) {
        rprintflong("\r\nCompressed.  ");
    } else {
        rprintflong("Base year %d; first month covered %d.\n", baseyear, firstmonth);
        rprintflong("Max observations per series %d.\n", maxobs);
    }
    rprintflong("Contains %d series.\n", nser);
}
}  // namespace

int btitlemaxobs = 0;

CmdStatus bankcmd(CmdSource* src, const CmdEntry& e) {
    FILE* fp = fpof(src);
    const char type = static_cast<char>(e.k1);
    char name[260];
    int k = getpathtoken(name, fp, 258);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("Format is \r\nbank <filename>\n");
        return CMD_ERR;
    }
    char tok[80];
    int slot = 0;
    k = gettoken(tok, fp, 0, 78);
    if (k == TK_WORD) {
        slot = tok[0] - 'a';
        if (slot < 0 || slot >= NBANKSLOTS) {
            rprintf("Illegal bank number: %d\r\n", slot);
            return CMD_ERR;
        }
        skipline(fp);
    }
    // A kind of bank this build cannot open leaves the slot as it was.
    if (!bankavailable(type)) {
        banknotavailable(type);
        return CMD_ERR;
    }
    // A Vormik bank asks for its description file: the next word of the
    // input, or the usual name.
    std::string descfile = "vormik.dat";
    if (type == 'd') {
        rprintf("\r\nPlease give name of Vormik.dat file: ");
        char desc[260];
        const int dk = getpathtoken(desc, fp, 258);
        if (dk == TK_WORD || dk == TK_STRING) descfile = desc;
    }
    // w.NAME always reads the workspace bank, so a bank in slot w could be
    // listed but never read by its letter: w.x would silently give the
    // workspace's x instead. (Checked after a Vormik bank's description file
    // has been read, so that its line is not run as a command.)
    if (slot == 'w' - 'a') {
        rprintf("Illegal bank letter: w names the workspace bank.\r\n");
        return CMD_ERR;
    }
    // The bank on the slot goes before the new one is opened: a grid of its
    // with unsaved edits asks first, and Cancel keeps both and fails.
    if (slotkeptopen(slot)) return CMD_ERR;
    const bool wasdefault = defvam == slot;
    freeslot(slot);
    DataBank* b = openbank(type, name, descfile.c_str());
    if (b && b->isopen()) {
        banks[slot] = b;
        banktype[slot] = type;
        ++nbanks;
        // A VAM file put in place of the default one stays the default.
        if (wasdefault && type == 'v') defvam = slot;
        if (slot == 0) bankaname = name;
        b->info(slot);
        if (annsaveflag == 'y' && annsavefp) echoline(0, 'a', '%');
        return CMD_OK;
    }
    rprintf("Unable to open %s as assigned bank %c.  Continuing.\n", name, 'a' + slot);
    banktype[slot] = ' ';
    delete b;
    return CMD_ERR;
}

CmdStatus closecmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 78);
    if (k != TK_WORD) {
        rprintf("Usage: close <letter designating bank to be closed>\n");
        rprintf("Example:  close c\n");
        rprintf("Example:  close a b c\n");
        rprintf("Example:  close all\r\n");
        return CMD_ERR;
    }
    const bool all = std::strcmp(tok, "all") == 0;
    auto badword = [&]() {
        rprintf("Error in \"close\" command:  %s.\n", tok);
        rprintf("Returning...\r\n");
        okcancel("Warning!", "");
        while (k != TK_EOL && k != TK_EOF && k != TK_ABORT) k = gettoken(tok, fp, 0, 78);
        return CMD_ERR;
    };
    // A bank whose unsaved grid edits the user keeps (Cancel at the Save
    // Query) stays, with the grid; the command stops there.
    auto kept = [&](int slot) {
        if (!slotkeptopen(slot)) return false;
        skipline(fp);
        return true;
    };
    if (all) {
        for (int slot = 0; slot < NBANKSLOTS; ++slot)
            if (kept(slot)) return CMD_ERR;
        for (int slot = 0; slot < NBANKSLOTS && nbanks > 0; ++slot) freeslot(slot);
        return CMD_OK;
    }
    if (std::strlen(tok) != 1) return badword();
    for (;;) {
        const int slot = tok[0] - 'a';
        if (slot < 0 || slot >= NBANKSLOTS) {
            rprintf("%c is an illegal bank designation.\n", tok[0]);
            skipline(fp);
            return CMD_ERR;
        }
        if (!banks[slot] && banktype[slot] == ' ')
            rprintf("No bank %c assigned.\n", tok[0]);
        else if (kept(slot))
            return CMD_ERR;
        else
            freeslot(slot);
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_EOL || k == TK_EOF) return CMD_OK;
        if (k != TK_WORD || std::strlen(tok) != 1) return badword();
    }
}

CmdStatus dvamcmd(CmdSource* src, const CmdEntry&) {
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fpof(src), 0, 21);
    if (k == TK_WORD) {
        const int slot = tok[0] - 'a';
        if (slot < 0 || slot >= NBANKSLOTS || banktype[slot] != 'v' || !banks[slot]) {
            rprintf("Error:  Bank %s has not been assigned to a Vam file.  \nUse vam command before dvam.\n", tok);
            return CMD_ERR;
        }
        defvam = slot;
        return CMD_OK;
    }
    if (DataBank* vam = defaultvambank()) {
        rprintf("Default Vam file is %c: %s.\n", 'a' + defvam, vam->filename());
        rprintf("To change default: \"dvam <letter>\".\n");
    } else {
        rprintf("No default Vam file currently is assigned.\n");
        rprintf("Usage: dvam <letter>\n");
    }
    return CMD_OK;
}

CmdStatus showcmd(CmdSource* src, const CmdEntry&) {
    char tok[LINEBUF_SIZE];
    if (gettoken(tok, fpof(src), 0, 33) != TK_WORD) {
        rprintf("No vector or matrix name in show command.\n");
        return CMD_ERR;
    }
    int slot;
    const char* name = tok;
    if (tok[0] && tok[1] == '.') {
        slot = tok[0] - 'a';
        name = tok + 2;
    } else {
        slot = defaultvambank() ? defvam : 0;
    }
    if (slot < 0 || slot >= NBANKSLOTS) {
        rprintf("Bank designation out of range. Use a. through v. \n");
        return CMD_ERR;
    }
    if (!banks[slot] || banktype[slot] == ' ') {
        rprintf("Bank %c not assigned.\n", 'a' + slot);
        return CMD_ERR;
    }
    if (banktype[slot] != 'v') {
        rprintf("The show command can be used only with Vam banks.\n");
        return CMD_ERR;
    }
    return banks[slot]->show(name, slot, src);
}

CmdStatus btitlecmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_WORD && std::strcmp(tok, "w") == 0 && wsbank) {
        const std::string old = wsbank->gettitle();
        nobs = wsbank->maxobs();
        const int nser = wsbank->nseries();
        // The new title: the rest of the line after its one separating character.
        std::string text;
        int c = chop(fp);
        if (c != '\n' && c >= 0 && c != 18 && c != 27) {
            while (static_cast<int>(text.size()) < 80) {
                c = chop(fp);
                if (c == '\n' || c < 0 || c == 18 || c == 27) break;
                text += static_cast<char>(c);
            }
            if (c != '\n' && c >= 0 && c != 18 && c != 27) skipline(fp);
        }
        while (!text.empty() && text.back() == '\r') text.pop_back();
        showbankinfo(old.c_str(), wsbaseyear, wsfirstmonth, nobs, nser);
        if (text.size() > 1) wsbank->settitle(text.c_str());
        return CMD_OK;
    }
    if (k == TK_WORD && tok[1] == 0 && tok[0] >= 'a' && tok[0] <= 'z') {
        const int slot = tok[0] - 'a';
        if (!banks[slot] || banktype[slot] == ' ') {
            rprintf("Bank %d not assigned.\r\n", slot);
            return CMD_ERR;
        }
        if (banktype[slot] == 'v') {
            rprintf("\nWarning:  the \"btitle\" command is for macro banks.  To see\n");
            rprintf("the title of a Vam file, or to set the title of the default\n");
            rprintf("Vam file, use the \"vtitle\" command instead.\n\n");
            okcancel("Warning:  Problem with \"btitle\" usage.", "Warning");
            skipline(fp);
            return CMD_ERR;
        }
        DataBank* b = banks[slot];
        btitlemaxobs = b->maxobs();
        showbankinfo(b->gettitle(), b->baseyear(), b->firstperiod(), b->maxobs(), b->nseries());
        skipline(fp);
        return CMD_OK;
    }
    rprintf("Format is: btitle <a | w>\n");
    return CMD_ERR;
}
