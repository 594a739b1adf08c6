// The small commands that the dispatcher runs itself: autocomplete, back,
// quit/exit, beep, pwd, check, pmmode, pause and the quoted-word skip.
#include <cstdlib>
#include <filesystem>

#include "lang/cmdloop.h"
#include "lang/inlinecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "lang/windowfonts.h"
#include "platform/host.h"

// Carries out small commands directly, each taking its arguments from the command source and
// returning a CmdStatus. Some change a setting or call the host, while back and quit only set
// loopaction and leave the action to the command loop. Commands without arguments of their own,
// such as beep and pwd, skip the rest of their line.
void showcwd() {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    rprintf("Your present working directory is %s\n\n", cwd.c_str());
}

// Only the exact word "on" or a word starting with y switches it on, and "off" or n switches it
// off. Any other word is turned into TK_OTHER and so reaches the syntax error; no argument just
// reports the state.
CmdStatus autocompletecmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_WORD) {
        if (std::string(tok) == "on" || tok[0] == 'y')
            setautocomplete(true);
        else if (std::string(tok) == "off" || tok[0] == 'n')
            setautocomplete(false);
        else
            k = TK_OTHER;
    }
    if (k != TK_WORD && k != TK_EOL && k != TK_EOF) {
        rprintf("Error:  syntax is \"autocomplete <[on]|[off]>\"\n");
        return CMD_ERR;
    }
    if (addprintflag) rprintf("Autocomplete is %s.\n", autocompleteflag ? "yes" : "no");
    return CMD_OK;
}

CmdStatus backcmd(CmdSource*, const CmdEntry&) {
    loopaction = LoopAction::Back;
    return CMD_OK;
}

CmdStatus quitcmd(CmdSource*, const CmdEntry&) {
    loopaction = LoopAction::Quit;
    return CMD_OK;
}

CmdStatus beepcmd(CmdSource* src, const CmdEntry&) {
    for (int i = 0; i < 3; ++i) host().beep();
    skipline(fpof(src));
    return CMD_OK;
}

CmdStatus pwdcmd(CmdSource* src, const CmdEntry&) {
    showcwd();
    skipline(fpof(src));
    return CMD_OK;
}

CmdStatus checkcmd(CmdSource*, const CmdEntry&) { return CMD_OK; }

CmdStatus pmmodecmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_WORD) {
        // Any word is accepted: one starting with 'a' selects advanced, every other one simple.
        pmmode = tok[0] == 'a';
        return CMD_OK;
    }
    rprintf("Pmmode is \"%s\".\n", pmmode ? "advanced" : "simple");
    return k == TK_EOL ? CMD_OK : CMD_ERR;
}

CmdStatus pausecmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_WORD || k == TK_STRING) return okcancel(tok, "Pause");
    if (k == TK_NUMBER) {
        // Limited to 0 to 1000 seconds, so "pause 2.5" sleeps 2500 ms. The results are repainted
        // first, because nothing is drawn here during the sleep.
        double secs = std::strtod(tok, nullptr);
        if (secs < 0) secs = 0;
        if (secs > 1000) secs = 1000;
        host().repaintResults();
        host().sleepMs(static_cast<long>(secs * 1000.0));
        return CMD_OK;
    }
    return okcancel("Paused: Hit a key to continue, ESC to cancel add file.", "Pause");
}

CmdStatus quoteskipcmd(CmdSource* src, const CmdEntry&) { return skipline(fpof(src)); }
