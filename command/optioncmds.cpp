// The option commands: print format (decs, width, format, yearformat), lookup
// modes (findmode, vammode, missing), script echo (addprint) and the options
// that regression and the f command read. A refused value never replaces the
// one in force.
#include <cstring>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "series/kbank.h"
#include "series/workspace.h"

namespace {

// Handles the one-line commands that set print, lookup and regression options. A handler reads its
// words with gettoken from the file behind the command source, checks them and stores the result
// in a shared global, while the two report functions print the mode in force and its usage for an
// empty or refused command. Range checks come before the assignments, so a rejected number changes
// nothing. The print settings pair a value with a "given" flag, which tells a user's choice from a
// start value.
void findmodereport() {
    rprintf(findmode == 'm' ? "findmode is now m(anual).\r\n" : "findmode is now a(utomatic).\r\n");
    rprintf("Usage is\n  findmode  <m|a>\n");
    rprintf(
        "Setting findmode to 'a' allows Kuvo to search sequentially\nthrough all open data banks, beginning with the "
        "workspace,\nto find a data series.  If vammode is 'm', then\nonly the workspace, bank 'a', and the default "
        "vam bank\nwill be searched.  In this case, a bank letter must be\nprovided to access any other data bank.\n");
}

void vammodereport() {
    rprintf(vammode == 's' ? "vammode is now s(imple).\r\n" : "vammode is now a(dvanced).\r\n");
    rprintf("Usage is\n  vammode  <s|a>\n");
    rprintf(
        "Setting vammode to 'a' allows a corresponding macro databank\nto be loaded with a vam data bank.  If vammode "
        "is 's', then\nonly the vam bank will be loaded with the \"vam\" command.\n");
}
}  // namespace

// Accepts 0 to 12 decimals. An empty line is a query, and a token that is neither a number nor the
// end of input is passed over with CMD_OK.
CmdStatus decscmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_NUMBER) {
        int n = texttoint(tok);
        if (n < 0 || n > 12) {
            rprintf("Invalid decs: %d\n", n);
            return CMD_ERR;
        }
        prdecs = n;
        // formatgiven is the joint flag of the print settings: a width or decs command raises it,
        // and among these commands only "format off" lowers it.
        decsgiven = formatgiven = 1;
        return CMD_OK;
    }
    if (k == TK_EOL || k == TK_EOF) {
        if (decsgiven)
            rprintf("Current value of decs is %d\n", prdecs);
        else
            rprintf("decs command has not been given yet.  Output will depend upon values\n");
    }
    return CMD_OK;
}

CmdStatus widthcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_NUMBER) {
        int n = texttoint(tok);
        // The limit is 40 here but 20 in format, so of the two commands only this one accepts a
        // width of 30.
        if (n < 0 || n > 40) {
            rprintf("Invalid width: %d\r\n", n);
            return CMD_ERR;
        }
        prwidth = n;
        widthgiven = formatgiven = 1;
        return CMD_OK;
    }
    if (k == TK_EOL || k == TK_EOF) {
        if (widthgiven)
            rprintf("Current value of width is %d\r\n", prwidth);
        else
            rprintf("width command has not been given yet.  Output will depend upon values\n");
    }
    return CMD_OK;
}

// Reads up to three numbers, the width, the decimals and the observations per line, and stores
// each as soon as it passes. The line may stop after any of them with CMD_OK. A bad later number
// leaves the earlier ones in force: "format 12 20" sets the width to 12 and then refuses 20
// decimals.
CmdStatus formatcmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[80];
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_WORD && std::strcmp(tok, "off") == 0) {
        // Only the flags fall; prwidth, prdecs and probspl keep their numbers.
        obsplgiven = decsgiven = widthgiven = formatgiven = 0;
    } else if (k == TK_NUMBER) {
        int w = texttoint(tok);
        if (w < 0 || w > 20) {
            rprintf("Invalid width: %d\r\n", w);
            return CMD_ERR;
        }
        prwidth = w;
        widthgiven = formatgiven = 1;
    } else {
        rprintf("\r\nUsage: format <width> [<decs>] [<ObsPerLine>] | <\"off\">\r\n");
        return CMD_ERR;
    }
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) return CMD_OK;
    int d = texttoint(tok);
    // The bound leaves two columns for a leading digit and the point: width 10 allows 8 decimals
    // and refuses 9, and a width below 2 allows none, not even 0.
    if (d < 0 || d > prwidth - 2) {
        rprintf("Invalid decs: %d\r\n", d);
        return CMD_ERR;
    }
    prdecs = d;
    decsgiven = 1;
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) return CMD_OK;
    int n = texttoint(tok);
    if (n < 0 || n > 100) {
        rprintf("Invalid obspl: %d\r\n", n);
        return CMD_ERR;
    }
    probspl = n;
    obsplgiven = 1;
    return CMD_OK;
}

CmdStatus yearformatcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    gettoken(tok, fpof(src), 0, 78);
    // Only the first character counts, and anything other than 2 or 3 selects '4', which is also
    // the start value.
    yearformat = tok[0] == '2' ? '2' : tok[0] == '3' ? '3' : '4';
    return CMD_OK;
}

CmdStatus findmodecmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_WORD) {
        // The first letter decides, in lower case only, so "manual" and "m" are the same.
        if (tok[0] == 'm' || tok[0] == 'a') {
            findmode = tok[0];
            return CMD_OK;
        }
        findmodereport();
        return CMD_ERR;
    }
    if (k == TK_EOL || k == TK_EOF) {
        findmodereport();
        return CMD_OK;
    }
    rprintf("Usage is\n  findmode  <m|a>\n");
    // A token that is not a word, such as a number, gives CMD_ESC here, where the other commands
    // in this group use CMD_ERR or CMD_OK.
    return CMD_ESC;
}

CmdStatus vammodecmd(CmdSource* src, const CmdEntry&) {
    char tok[24];
    int k = gettoken(tok, fpof(src), 0, 20);
    if (k == TK_WORD && (tok[0] == 's' || tok[0] == 'a')) {
        vammode = tok[0];
        return CMD_OK;
    }
    vammodereport();
    // A query and a refused word print the same report; the status alone tells them apart.
    return (k == TK_EOL || k == TK_EOF) ? CMD_OK : CMD_ERR;
}

CmdStatus showtcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    if (gettoken(tok, fpof(src), 0, 78) != TK_WORD) {
        rprintf("Usage: showt <y | n>\n");
        return CMD_ERR;
    }
    // Any word that does not start with a small n switches the flag on, and the reply repeats the
    // word as typed, not the flag.
    showtflag = tok[0] == 'n' ? 0 : 1;
    rprintf("showt is %s\n", tok);
    return CMD_OK;
}

CmdStatus addprintcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_WORD) {
        // A capital N counts as no here, unlike in showt and missing.
        addprintflag = (tok[0] == 'n' || tok[0] == 'N') ? 0 : 1;
        rprintf("\r\naddprint is %d\r\n", addprintflag);
        return CMD_OK;
    }
    rprintf("\nAddprint is set to \"%s.\"", addprintflag ? "yes" : "no");
    rprintf("\r\nFormat is \r\n addprint <y | n>\r\n");
    return (k == TK_EOL || k == TK_EOF) ? CMD_OK : CMD_ERR;
}

CmdStatus missingcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    if (gettoken(tok, fpof(src), 0, 78) != TK_WORD) {
        rprintf("\r\nFormat is \r\n missing <y | n>\r\n");
        return CMD_ERR;
    }
    missmode = tok[0] == 'n' ? 'n' : 'y';
    rprintf("\r\nmissing is %c\r\n", missmode);
    return CMD_OK;
}

CmdStatus modecmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_WORD) {
        if (tok[0] == 'f') forecastmode = 1;
        if (tok[0] == 't') forecastmode = 0;
    } else if (k != TK_EOL) {
        rprintf("Usage:  mode [forecast | test]\r\n");
    }
    // Reached on every path, so a bare "mode" works as a query and an unknown word just shows the
    // unchanged mode.
    rprintf(forecastmode ? "Present mode is forecast\r\n" : "Present mode is test\r\n");
    return CMD_OK;
}

CmdStatus cmtypecmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[80];
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_WORD && tok[0] == 'y') {
        cmtype = 1;
    } else if (k == TK_WORD && tok[0] == 'n') {
        cmtype = 0;
    } else {
        rprintf("\r\nThe format is \r\n cmtype <yes | no>\r\n");
        gettoken(tok, fp, 0, 78);
    }
    return CMD_OK;
}

CmdStatus secondcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    // Only the exact word "off" switches this off; a bare command or any other word switches it
    // on.
    secondopt = (k == TK_WORD && std::strcmp(tok, "off") == 0) ? 'n' : 'y';
    return CMD_OK;
}

CmdStatus stochasticcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    if (gettoken(tok, fpof(src), 0, 78) == TK_WORD && (tok[0] == 'y' || tok[0] == 'n')) {
        stochastic = tok[0];
        return CMD_OK;
    }
    rprintf("Usage is\n  stochastic  <y|n>\n");
    return CMD_ERR;
}

CmdStatus wrindexcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    if (gettoken(tok, fpof(src), 0, 78) != TK_WORD) {
        rprintf("\r\nFormat is \r\n wri <y | n>\r\n");
        return CMD_ERR;
    }
    // The whole word must be "n"; "no" falls through and counts as yes.
    if (std::strcmp(tok, "n") == 0) {
        wrindex = 'n';
        rprintf("\r\nCaution: the ws.ind file is NOT being written when a variable is added.\r\n");
        rprintf("It will be written if you do \"q\" or \"wri y\".\r\n");
        return CMD_OK;
    }
    wrindex = 'y';
    // Switching on writes the index at once, so that series added while it was off get into the
    // file. Without an open workspace bank only the flag changes.
    if (wsbank && wsbank->isopen()) wsbank->writeindex();
    rprintf("\r\nThe index of the work-space bank will be written whenever a variable is added.\r\n");
    return CMD_OK;
}
