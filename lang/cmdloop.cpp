// The command loop and the dispatch of a command word.
#include "lang/cmdloop.h"

#include <cstring>
#include <vector>

#include "lang/addfile.h"
#include "lang/cmdtable.h"
#include "lang/dofunc.h"
#include "lang/errors.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/fpu.h"
#include "platform/host.h"

CmdSource boxsource;
LoopAction loopaction = LoopAction::None;
int stepmode = 0;
std::function<int(const char* word)> stepdialog;
std::function<bool()> quitrefused;

namespace {
std::vector<std::function<void()>>& shutdownhooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

CmdStatus notbuilt(const CmdEntry& e) {
    rprintf("Error:  the %s command is not available in this build.\n", e.word);
    return CMD_ERR;
}

CmdStatus runuserfunction(LineList& body, CmdSource* src) {
    char savedlist = listmode;
    LineList* savedll = linelist;
    size_t savedpos = linepos;
    linelist = &body;
    linepos = 0;
    CmdSource fsrc;
    (void)src;
    CmdStatus s = runadd(nullptr, &fsrc, 1);
    listmode = savedlist;
    linelist = savedll;
    linepos = savedpos;
    return s;
}
}  // namespace

void addshutdownhook(std::function<void()> hook) { shutdownhooks().push_back(std::move(hook)); }

int closeProgram() {
    auto& hooks = shutdownhooks();
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
    return 0;
}

CmdStatus dispatch(const char* word, CmdSource* src) {
    if (const CmdEntry* e = findcommand(word)) {
        try {
            return e->handler ? e->handler(src, *e) : notbuilt(*e);
        } catch (const Errors& err) {
            // A bounds or size error of the numeric templates that no command took.
            rprintf("%s", err.text());
            return CMD_ERR;
        } catch (const std::bad_alloc&) {
            rprintf("\nNot enough space.\n");
            return CMD_ERR;
        } catch (const std::exception& ex) {
            rprintf("%s\n", ex.what());
            return CMD_ERR;
        }
    }
    auto f = userfuncs.find(word);
    if (f != userfuncs.end()) {
        // The body runs from a copy: it may clear or redefine its own function.
        LineList body = f->second;
        return runuserfunction(body, src);
    }
    rprintf("Not a K command.\n");
    if (src && src->fp) skipcmd(src->fp);
    return CMD_ERR;
}

int cmdnesting = 0;

CmdStatus cmdloop(CmdSource* src) {
    // Add files, do blocks, user functions and blocks each run their lines
    // in a command loop inside the one that started them, all on the one
    // stack: past the limit the source is refused rather than the stack run
    // out (an add file that adds itself, a function that calls itself).
    struct Nesting {
        Nesting() { ++cmdnesting; }
        ~Nesting() { --cmdnesting; }
    } nesting;
    if (cmdnesting > MAXCMDNESTING) {
        rprintf("\nError:  add files, blocks and user functions are nested more than %d deep.\n", MAXCMDNESTING);
        closesource(src);
        return CMD_ERR;
    }
    stepmode = 0;
    bool scriptmode = (src && src->fp) || listmode == 'y';
    char word[80];
    for (;;) {
        int endflag = 0;
        if (fpstatus() & FPE_REPORTED) {
            fpclear();
            if (okcancel("Arithmetic error in last operation. Do not trust result.\n", "Error") == 27) return CMD_ESC;
        }
        FILE* fp = src ? src->fp : nullptr;
        int kind;
        // A literal waits for the next token of its own command; one whose
        // command read its text otherwise (ic, text) must not swallow the
        // next command's word.
        literallen = 0;
        if (scriptmode) {
            macromode = 1;
            do {
                kind = gettoken(word, fp, 0, 78);
            } while (kind != TK_WORD && kind != TK_STRING && kind != ':' && kind != TK_EOF && kind != TK_ABORT);
            if (kind == TK_EOF) {
                closesource(src);
                // A reader that stopped on an error ends the script as one.
                return takeinputfailure() ? CMD_ERR : CMD_OK;
            }
            if (kind == TK_ABORT) {
                closesource(src);
                takeinputfailure();
                return CMD_ERR;
            }
        } else {
            // A typed line runs its first word: quoted texts, numbers and
            // punctuation before it are passed over.
            host().focusCommandBox();
            do {
                kind = gettoken(word, fp, 0, 78);
            } while (kind != TK_WORD && kind != TK_EOL && kind != TK_EOF && kind != TK_ABORT);
            if (kind == TK_EOL || kind == TK_EOF) return takeinputfailure() ? CMD_ERR : CMD_OK;
            if (kind == TK_ABORT) {
                takeinputfailure();
                return CMD_ERR;
            }
            endflag = 1;
        }
        if (kind == ':') std::strcpy(word, ":");

        if (word[0] != '"') {
            if (stepmode != 0) {
                int r = stepdialog ? stepdialog(word) : 0;
                if (r == 10)
                    stepmode = 0;
                else if (r != 0) {
                    closesource(src);
                    return CMD_ESC;
                }
            }
            loopaction = LoopAction::None;
            addusageshown = false;
            CmdStatus status = dispatch(word, src);
            LoopAction action = loopaction;
            loopaction = LoopAction::None;
            switch (action) {
            case LoopAction::Back:
                return CMD_OK;
            case LoopAction::Return:
                if (status == CMD_OK) {
                    closesource(src);
                    return CMD_OK;
                }
                break;
            case LoopAction::Quit:
                endflag = 2;
                break;
            case LoopAction::StepFailed:
                // A step command refused (Cancel to its question) is a failed
                // command: the scripts that ran this one stop too, and a batch
                // run ends with an error status.
                closesource(src);
                return CMD_ERR;
            case LoopAction::FontError:
                return CMD_ERR;
            case LoopAction::None:
                break;
            }
            // A command whose input stopped on an error fails, whatever it
            // made of the end of input it met.
            if (takeinputfailure() && !isstopcode(status) && status != CMD_QUIT) status = CMD_ERR;
            // So does one whose output could not be caught: a script must
            // not run on as if its record were being kept.
            if (takecatchfailure() && !isstopcode(status) && status != CMD_QUIT) status = CMD_ERR;
            // A nested script that ran quit has shut the program down already.
            if (isstopcode(status) || status == CMD_QUIT) {
                closesource(src);
                return status;
            }
        }
        if (endflag == 2) {
            if (quitrefused && quitrefused()) {
                closesource(src);
                return CMD_ESC;
            }
            closeProgram();
            return CMD_QUIT;
        }
        if (endflag == 1) return CMD_ONE;
        if (host().escapePressed()) return CMD_ESC;
    }
}
