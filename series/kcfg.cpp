// The k.cfg processor and the wsreset command.
#include "series/kcfg.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "lang/addfile.h"
#include "lang/cmdloop.h"
#include "series/datecmds.h"
#include "lang/dircmd.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "platform/fpu.h"
#include "platform/host.h"
#include "lang/session.h"
#include "platform/paths.h"
#include "series/bankopen.h"
#include "series/databank.h"
#include "series/groups.h"
#include "series/kbank.h"
#include "series/workspace.h"

namespace {
constexpr int CFGVALUE = 260;

// The input of the token reader switched to the k.cfg file.
struct CfgInput {
    char box = boxinput, list = listmode;
    LineList* ll = linelist;
    CfgInput() {
        boxinput = 'n';
        listmode = 'n';
        linelist = nullptr;
    }
    ~CfgInput() {
        boxinput = box;
        listmode = list;
        linelist = ll;
    }
};

char banktypeof(const std::string& ext) {
    if (ext == "bnk") return 'w';
    if (ext == "cbk") return 'c';
    if (ext == "hbk") return 'h';
    if (ext == "vam") return 'v';
    if (ext == "vmk") return 'd';
    return 0;
}

std::string datetext(double d) { return KDate(static_cast<float>(d)).text('4'); }
}  // namespace

int cfgentry(char* buf, FILE* cfg, int maxlen) {
    buf[0] = 0;
    if (!cfg) return -1;
    CfgInput in;
    int k;
    do {
        k = gettoken(buf, cfg, 0, maxlen);
    } while (k != ';' && k != TK_EOF && k != TK_ABORT);
    if (k != ';') {
        buf[0] = 0;
        return 101;
    }
    // The value may be a file or folder name: a Linux path ("/usr/share/kuvo/help",
    // "data/hist.bnk") is one value, as the configuration dialog writes it.
    k = getpathtoken(buf, cfg, maxlen);
    if (k == TK_WORD || k == TK_NUMBER) return 0;
    if (k == TK_EOL) {
        buf[0] = 0;
        return 0;
    }
    if (k == TK_EOF) {
        buf[0] = 0;
        return 101;
    }
    buf[0] = 0;
    rprintf("Bad entry in k.cfg file.\n");
    return -1;
}

std::string kcfghelpdir;

int readcfg(int /*flag*/) {
    kcfghelpdir.clear();
    FILE* cfg = std::fopen(hostpath("k.cfg").c_str(), "r");
    if (!cfg) {
        host().okBox("There must be a k.cfg file in the starting directory.", "Fatal Error");
        return -1;
    }
    InputStateGuard guard;
    CfgInput in;
    linebuf[0] = 0;
    linep = linebuf;
    lastch = '\n';
    pushch = 0;
    tokenback = 0;
    addprintflag = 0;
    CmdSource cfgsrc;
    cfgsrc.fp = cfg;

    char buf[CFGVALUE + 2];
    // Line 1: the workspace file; its root is the text up to the first point.
    cfgentry(buf, cfg, CFGVALUE);
    std::string wsroot = buf;
    if (size_t p = wsroot.find('.'); p != std::string::npos) wsroot.resize(p);
    cfgentry(buf, cfg, CFGVALUE);  // line 2: index name, not used

    // Line 3: the default bank of letter a; its extension gives its type.
    std::string aroot;
    char atype = 0;
    bool badtype = false;
    if (cfgentry(buf, cfg, CFGVALUE) == 0 && buf[0]) {
        aroot = buf;
        if (size_t p = aroot.find('.'); p != std::string::npos) {
            std::string ext = aroot.substr(p + 1);
            aroot.resize(p);
            rtrim(ext);
            atype = banktypeof(ext);
            if (!atype) {
                // An unknown type leaves slot a free; the rest of k.cfg still counts.
                rprintf("Unrecognized bank type %s", aroot.c_str());
                rprintf("\n");
                badtype = true;
            }
        } else {
            atype = 'w';
        }
    }
    cfgentry(buf, cfg, CFGVALUE);  // line 4
    if (cfgentry(buf, cfg, CFGVALUE) == 0) kcfghelpdir = buf;  // line 5: the help folder
    cfgentry(buf, cfg, CFGVALUE);  // line 6

    // Line 7: first [middle [last]] as date numbers.
    double first = 0, middle, last;
    if (cfgentry(buf, cfg, CFGVALUE) == 0) first = texttodouble(buf);
    char tok[CFGVALUE + 2];
    if (gettoken(tok, cfg, 0, CFGVALUE) == TK_NUMBER)
        middle = texttodouble(tok);
    else
        middle = first + 20;
    if (gettoken(tok, cfg, 0, CFGVALUE) == TK_NUMBER)
        last = texttodouble(tok);
    else
        last = middle;

    curfreq = fdatek[0].frequency;

    int baseyear = wsbaseyear, firstmonth = wsfirstmonth, maxobs = nobs;
    if (cfgentry(buf, cfg, CFGVALUE) == 0) baseyear = texttoint(buf);   // line 8
    if (cfgentry(buf, cfg, CFGVALUE) == 0) firstmonth = texttoint(buf);  // line 9
    if (cfgentry(buf, cfg, CFGVALUE) == 0) maxobs = texttoint(buf);      // line 10
    std::string lastvalue = buf;
    wsbaseyear = baseyear;

    if (baseyear > first || middle < first || last < middle) {
        rprintf("\nError:  Illegal dates.\n");
        rprintf("Dates must be in ascending order.\n");
        rprintf("Specified dates are:  base year (%d), first (%s),middle (%s), last (%s).\n", baseyear,
                datetext(first).c_str(), datetext(middle).c_str(), datetext(last).c_str());
        if (first < baseyear) first = baseyear + (first - std::trunc(first));
        if (middle < first) middle = first;
        if (last < middle) last = middle;
        rprintf("Adjusted dates are:  base year (%d), first (%s),middle (%s), last (%s).\n", baseyear,
                datetext(first).c_str(), datetext(middle).c_str(), datetext(last).c_str());
        okcancel("Error:  Illegal dates.", "");
    }
    rdates[0] = static_cast<float>(first);
    rdates[1] = static_cast<float>(middle);
    rdates[2] = static_cast<float>(last);
    tdates[0] = static_cast<float>(first);
    tdates[1] = static_cast<float>(last);
    gdates[0] = static_cast<float>(first);
    gdates[1] = static_cast<float>(middle);
    gdates[2] = static_cast<float>(last);
    setfdate(0, static_cast<float>(first));
    setfdate(1, static_cast<float>(last));

    wsfirstmonth = firstmonth;
    if (maxobs > MAXOBS) {
        rprintf("\nError:  maximum number of observations assigned in k.cfg (%d) exceeds\n", maxobs);
        rprintf("the maximum number allowed (%d).\n", MAXOBS);
        okcancel("Error:  maximum number of observations is too high.", "");
        maxobs = MAXOBS;
    }
    nobs = maxobs;

    delete wsbank;
    wsbank = newworkspace(wsroot.c_str(), wsbaseyear, nobs, wsfirstmonth);
    if (!wsbank->isopen()) {
        rprintf("Error:  Cannot open workspace bank.\n");
        rprintf("If the bank exists already, make sure that you have write access.\n");
    }
    wsstart = KDate(static_cast<short>(wsbaseyear), static_cast<uchar>(wsfirstmonth), 1, 13);

    if (!aroot.empty()) {
        if (banks[0]) {
            delete banks[0];
            banks[0] = nullptr;
            --nbanks;
        }
        banktype[0] = ' ';
        // A Vormik default bank reads the description file beside it.
        std::string descfile = lastvalue;
        if (atype == 'd') {
            const size_t slash = hostpath(aroot).rfind('/');
            descfile = (slash == std::string::npos ? std::string() : hostpath(aroot).substr(0, slash + 1)) + "vormik.dat";
        }
        DataBank* b = badtype ? nullptr : openbank(atype, aroot.c_str(), descfile.c_str());
        if (b && b->isopen()) {
            banks[0] = b;
            banktype[0] = atype;
            bankaname = aroot;
            ++nbanks;
            rprintf("%s\n", b->gettitle());
        } else if (!badtype) {
            rprintf("Unable to open %s as assigned bank.  Continuing.\n", aroot.c_str());
            delete b;
        }
        // The default VAM file is gone unless slot a holds a VAM file again.
        if (defvam == 0 && banktype[0] != 'v') defvam = -1;
    }

    // Line 11: the start-up command, read on from k.cfg itself.
    if (cfgentry(buf, cfg, CFGVALUE) == 0 && buf[0]) {
        if (std::strncmp(buf, "ad", 2) == 0) {
            nestedadd(cfgsrc.fp);
        } else if (std::strncmp(buf, "ed", 2) == 0) {
            dispatch("edd", &cfgsrc);
        } else {
            rprintf("Warning:  Error on last line of k.cfg.\n");
            rprintf("The proper syntax, to run a file called \"init.add,\" is\n");
            rprintf("\tadd init.add\n\n");
        }
    }
    if (cfgsrc.fp) std::fclose(cfgsrc.fp);
    addprintflag = 1;
    if (fpstatus() & FPE_REPORTED) {
        fpclear();
        okcancel("Error:  in k.cfg processor.", "");
        return -1;
    }
    return 0;
}

std::function<void()> kconfigdialoghook;
std::function<void(const std::string& path)> kconfigpathhook;

CmdStatus wsresetcmd(CmdSource* src, const CmdEntry&) {
    char tok[LINEBUF_SIZE];
    FILE* fp = src ? src->fp : nullptr;
    int k = getpathtoken(tok, fp, 260);
    // A folder word that names k.cfg itself is taken as it stands: no dialog.
    bool namedkcfg = false;
    if (k == TK_WORD || k == TK_STRING) {
        std::string folder = tok;
        if (size_t p = folder.find("k.cfg"); p != std::string::npos) {
            folder.resize(p);
            namedkcfg = true;
        }
        rtrim(folder);
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        // A folder that cannot be entered ends the command before the
        // workspace is touched: resetting it in the old folder would throw
        // its series away for a reset the person did not get.
        if (!folder.empty() && changefolder(folder) != 0) {
            showcwd();
            return CMD_ERR;
        }
        // Remembered as the folder now entered, not as the word: the
        // configuration dialog moves to the remembered folder from wherever
        // it is shown, and a relative word ("..", "../k.cfg") taken from
        // there again would land in another folder.
        if (kconfigpathhook) {
            std::error_code ec;
            std::string here = std::filesystem::current_path(ec).string();
            if (!ec) kconfigpathhook(namedkcfg ? here + "/k.cfg" : here);
        }
        showcwd();
    } else {
        if (k != TK_EOL && k != TK_EOF) skipline(fp);
        rprintf("Warning:  All workspace data will be lost.  Continue?\n");
        if (okcancel("Warning:  All workspace data will be lost.  Continue?\n", "Pause") == 27) return CMD_ESC;
    }
    if (!namedkcfg && kconfigdialoghook) kconfigdialoghook();
    showcwd();
    // The groups belong to the working folder, which may just have changed.
    remakegrouphome();
    if (readcfg(0) == -1) {
        rprintf("Because the directory you selected has no k.cfg file,\n");
        rprintf("you have no workspace or assigned banks.\n");
        rprintf("Unless you are up to something sophisticated, you should probably quit while you can!\n");
        rprintf("To do so, type 'q' and tap 'Enter'.\n");
    }
    return CMD_OK;
}

CmdStatus startupbanks() {
    static bool hooked = false;
    clearbankslots();
    if (!hooked) {
        addshutdownhook(deleteallbanks);
        hooked = true;
    }
    readcfg(0);
    return CMD_OK;
}
