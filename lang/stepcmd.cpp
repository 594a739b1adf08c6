// The step command (step mode on or off, with the addprint choice) and the
// step dialog of the program without a window.
#include "lang/stepcmd.h"

#include <unistd.h>

#include <cstring>

#include "lang/cmdloop.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/host.h"

namespace {

const char* const helptext =
    "\"step\" command steps through code one command at a time.\n"
    "Options are \"-y\" to turn addprint on and \"-n\" to turn addprint off.\n"
    "\"off\" turns off the stepping process.\n"
    "\"step -y\"  turns on the stepping procedure and turns addprint on.\n"
    "\"step -n off\" stops the stepping procedure and turns addprint off.\r\n";

// OK skips the rest of the line and goes on; Cancel fails the command, which
// ends the running script and the scripts that ran it.
CmdStatus problem(FILE* in, int k, const char* question) {
    // The usage text is printed on both paths, before the question is asked.
    rprintf("%s", helptext);
    if (okcancel(question, "") == 27) {
        loopaction = LoopAction::StepFailed;
        return CMD_ERR;
    }
    // With TK_EOL or TK_EOF there is nothing left of this line to skip, so skipline is called only
    // when k is some other token.
    if (k != TK_EOL && k != TK_EOF) skipline(in);
    return CMD_OK;
}

}  // namespace

std::string restofinputline() {
    std::string rest;
    // A pushed-back character comes before the text at linep: with pushch 'a' and linep at "bc",
    // the result is "abc".
    if (pushch) rest.push_back(pushch);
    if (linep) {
        for (const char* p = linep; *p && *p != '\n'; ++p) rest.push_back(*p);
    }
    return rest;
}

void replaceinputline(const char* word, const std::string& text) {
    size_t n = text.size();
    // Two places stay free for the line feed and the closing zero; longer text is cut to fit, and
    // the echo below shows the cut form.
    if (n > static_cast<size_t>(LINEBUF_SIZE - 2)) n = LINEBUF_SIZE - 2;
    std::memcpy(linebuf, text.data(), n);
    linebuf[n] = '\n';
    linebuf[n + 1] = 0;
    linep = linebuf;
    // A character still pushed back belongs to the old text and would otherwise be read ahead of
    // the new one.
    pushch = 0;
    // For empty text this is the line feed just stored.
    lastch = static_cast<unsigned char>(linebuf[0]);
    rprintf("%s %s\n", word, std::string(text, 0, n).c_str());
}

// Only the first character of a reply counts, so "stop" steps just as "s" does. Viewing, editing
// or an unknown letter leads back to the prompt; the other answers return.
int terminalstepdialog(const char* word, FILE* in, FILE* out) {
    char reply[LINEBUF_SIZE];
    for (;;) {
        std::fprintf(out, "Kuvo Command: %s   [s]tep, [c]ontinue, e[x]it, [v]iew buffer: ", word);
        std::fflush(out);
        // The end of the answers counts as cancel, so a closed input cannot keep the loop asking.
        if (!std::fgets(reply, sizeof reply, in)) return 27;
        switch (reply[0]) {
        case 's':
        case 'S':
        case '\n':
            return 0;
        case 'c':
        case 'C':
            return 10;
        case 'x':
        case 'X':
            return 27;
        case 'v':
        case 'V': {
            std::fprintf(out, "%s\nNew text (empty keeps it): ", restofinputline().c_str());
            std::fflush(out);
            if (!std::fgets(reply, sizeof reply, in)) return 27;
            std::string text = reply;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            // The edit replaces only what follows the command word; word itself stays, and the
            // prompt then shows it again.
            if (!text.empty()) replaceinputline(word, text);
            break;
        }
        default:
            break;
        }
    }
}

int headlessstepdialog(const char* word) {
    if (isatty(STDIN_FILENO)) return terminalstepdialog(word, stdin, stderr);
    // Without a terminal the answer is 27 or 0, never the 10 that continues without stepping.
    return host().okCancel(std::string("Kuvo Command: ") + word, "Kuvo Script Control") == 27 ? 27 : 0;
}

// Options are gathered first and applied only once the rest of the line proves valid: "step -y
// foo" reports a problem and leaves stepmode and addprintflag alone.
CmdStatus stepcmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char tok[LINEBUF_SIZE];
    // The line itself is not echoed without addprint: say what runs.
    const bool echo = !addprintflag;
    if (echo) rprintf("step ");
    char choice = 0;
    int k = gettoken(tok, in, 0, 78);
    while (k == '-') {
        k = gettoken(tok, in, 0, 78);
        if (echo && k != TK_EOL && k != TK_EOF) rprintf(" -%s", tok);
        if (k == TK_WORD && (std::strcmp(tok, "y") == 0 || std::strcmp(tok, "n") == 0)) {
            // A later option overrides an earlier one, so "step -y -n" ends with 'n'.
            choice = tok[0];
            k = gettoken(tok, in, 0, 78);
            continue;
        }
        rprintf("\r\nProblem in step command!\n");
        // At the line end there is no argument to show, so the message names a bare "-".
        rprintf("\"-%s\" is not a valid argument.\n", k == TK_EOL || k == TK_EOF ? "" : tok);
        rprintf("step [-y|n] [off]\n");
        return problem(in, k, "Problem in step command!Continue?");
    }
    if (echo && k != TK_EOL && k != TK_EOF) rprintf(" %s", tok);
    if (k == TK_WORD && std::strcmp(tok, "off") == 0) {
        stepmode = 0;
        if (choice == 'y')
            addprintflag = 1;
        else if (choice == 'n')
            addprintflag = 0;
        else if (addprintflag && okcancel("Turn addprint off?", "") != 27)
            addprintflag = 0;
        skipline(in);
    } else if (k == TK_EOL || k == TK_EOF) {
        stepmode = 1;
        // A dialog that is already installed is kept; the headless one only fills an empty hook.
        if (!stepdialog) stepdialog = headlessstepdialog;
        if (choice == 'y')
            addprintflag = 1;
        else if (choice == 'n')
            addprintflag = 0;
        else if (!addprintflag && okcancel("Turn addprint on?", "") != 27)
            addprintflag = 1;
    } else {
        rprintf("\r\nProblem in step command!\n");
        rprintf("\"%s\" is not a valid argument.\r\n", tok);
        rprintf("step [-y|n] [off]\r\n");
        return problem(in, k, "Problem in step command!\nContinue?");
    }
    rprintf("\n");
    return CMD_OK;
}
