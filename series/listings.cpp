// Listings of the bank slots and of series names. Names go to the save file
// instead of the pane while one is open, so that a script can keep them.
#include "series/listings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "lang/kstring.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/host.h"
#include "series/databank.h"
#include "series/kbank.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

// Reports which bank slots are in use and which series names they hold. listbankscmd walks the
// parallel arrays banktype and banks. listnamescmd turns its tokens into options, a slot and a
// wildcard, and collectnames gathers and sorts the names without printing. The result becomes
// numbered string variables or text for the save file or pane. The tokens come in a fixed order:
// option groups, a root name if 'l' was given, the location, then the wildcard to the end of the
// line.
const char* banktypeword(char t) {
    switch (t) {
    case 'w': return "bnk";
    case 'c': return "cbk";
    case 'h': return "hbk";
    case 'v': return "vam";
    case 'd': return "vmk";
    default: return "";
    }
}

namespace {
// Strips blanks at both ends; null and an all-blank text both give an empty string. For " US data
// " a is 1 and b is 7, so seven characters are kept.
std::string trimmed(const char* s) {
    std::string t = s ? s : "";
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    const size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

int formaterror() {
    rprintf("\r\nThe format is \r\n listnames <ws | location> [wildcard]\r\n");
    rprintf(" \r\n The bank must be between 'a' and 'z'\r\n");
    return CMD_ERR;
}
}  // namespace

CmdStatus listbankscmd(CmdSource*, const CmdEntry&) {
    if (nbanks == 1)
        rprintf(" There currently is %d assigned bank.\r\n", nbanks);
    else
        rprintf(" There currently are %d assigned banks.\r\n", nbanks);
    for (int i = 0; i < NBANKSLOTS; ++i) {
        // A slot is listed only when it has both a type letter and a bank object, which the calls
        // below need.
        if (banktype[i] == ' ' || !banks[i]) continue;
        std::string title = trimmed(banks[i]->gettitle());
        if (title.empty()) title = "Untitled";
        rprintf("Bank %c: \"%s,\" %s, Type: %-4s\r\n", 'a' + i, title.c_str(), banks[i]->filename(),
                banktypeword(banktype[i]));
    }
    return CMD_OK;
}

int collectnames(std::vector<std::string>& list, const char* options, const char* wildcard, int slot) {
    const bool s = std::strchr(options, 's') != nullptr, r = std::strchr(options, 'r') != nullptr;
    const bool v = std::strchr(options, 'v') != nullptr, g = std::strchr(options, 'g') != nullptr;
    const std::string wild = std::string(wildcard).substr(0, 79);
    list.clear();
    if (slot == WS_SLOT) {
        if (!wsbank) return -1;
        wsbank->namelist(list, wild.c_str(), -1);
    } else {
        if (slot < 0 || slot >= NBANKSLOTS || banktype[slot] == ' ' || !banks[slot]) return -1;
        DataBank* bank = banks[slot];
        // A bank of type 'v' lists its companion's names first and then its own. Option v gives
        // its own names alone, option g the companion's alone, and v wins when both are given.
        if (banktype[slot] != 'v' || v) {
            bank->namelist(list, wild.c_str(), -1);
        } else {
            DataBank* comp = bank->companion();
            if (comp) comp->namelist(list, wild.c_str(), -1);
            if (!g) {
                std::vector<std::string> own;
                bank->namelist(own, wild.c_str(), -1);
                list.insert(list.end(), own.begin(), own.end());
            }
        }
    }
    // Option r only reverses the order of s; without s the names stay as gathered. The sort runs
    // over the joined list, so the names of a companion and its bank mix.
    if (!list.empty() && s) {
        if (r)
            std::sort(list.begin(), list.end(), std::greater<>());
        else
            std::sort(list.begin(), list.end());
    }
    return 0;
}

CmdStatus listnamescmd(CmdSource* src, const CmdEntry& e) {
    FILE* fp = src ? src->fp : nullptr;
    const bool wide = e.k1 != 'c';
    char tok[LINEBUF_SIZE];
    std::string options;
    bool store = false;
    int k = gettoken(tok, fp, 0, 78);
    // Each '-' introduces one group of letters and groups may repeat, so "-s -r" and "-sr" ask for
    // the same order.
    while (k == '-') {
        k = gettoken(tok, fp, 0, 78);
        for (const char* c = tok; *c; ++c) {
            switch (*c) {
            case 'l': store = true; break;
            case 'g': case 'r': case 's': case 'v': options += *c; break;
            default:
                rprintf("Error:  in listnames command, option is not recognized.\n");
                return CMD_ERR;
            }
        }
        k = gettoken(tok, fp, 0, 78);
    }
    std::string root;
    if (store) {
        if (k != TK_WORD && k != TK_STRING) {
            rprintf("Error:  'l' option given, and so a valid root name is required in listnames routine.\r\n");
            return CMD_ERR;
        }
        root = tok;
        k = gettoken(tok, fp, 0, 78);
    }
    int slot = -1;
    // Any token that begins with w means the workspace, so w cannot name a bank; WS_SLOT is 22,
    // which is also 'w' - 'a'. Other tokens count by their first letter: "c" is slot 2, while "0"
    // is a second way to write slot a.
    if (tok[0] == 'w')
        slot = WS_SLOT;
    else if (tok[0] == 'a' || std::strcmp(tok, "0") == 0)
        slot = 0;
    else if (tok[0] >= 'a' && tok[0] <= 'z')
        slot = tok[0] - 'a';
    else
        return formaterror();
    if (slot != WS_SLOT && banktype[slot] == ' ') {
        rprintflong("No bank assigned to position %c.\r\n", 'a' + slot);
        return CMD_ERR;
    }
    std::string wildcard;
    for (;;) {
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) break;
        // A pattern that arrives as several tokens is joined again without blanks between the
        // pieces.
        wildcard += tok;
    }
    if (wildcard.size() > 79) wildcard.resize(79);

    std::vector<std::string> list;
    if (collectnames(list, options.c_str(), wildcard.c_str(), slot) != 0) return CMD_ERR;

    if (store) {
        // Numbering starts at 1 and follows the order of the list: with root "x" two names become
        // x1 and x2. An empty list still goes through mergemap.
        std::map<std::string, std::string> vars;
        for (size_t i = 0; i < list.size(); ++i) vars[root + std::to_string(i + 1)] = list[i];
        if (kstring.mergemap(vars) != 0) {
            rprintf("Error:  when merging string lists in listnames routine.\r\n");
            return CMD_ERR;
        }
        return CMD_OK;
    }
    if (list.empty()) return CMD_OK;
    const bool tosave = saveflag == 'y' && savefp;
    if (tosave) {
        if (slot == WS_SLOT)
            std::fprintf(savefp, "# Series names list for the workspace bank\n");
        else
            std::fprintf(savefp, "\n# Series names list for assigned bank %c:  %s\n", 'a' + slot, banks[slot]->filename());
    }
    const char* eol = tosave ? "\n" : "\r\n";
    std::string line;
    auto put = [&](const std::string& text) {
        if (tosave)
            std::fputs(text.c_str(), savefp);
        else
            rprintflong("%s", text.c_str());
    };
    int count = 0;
    for (const std::string& name : list) {
        // Escape cuts the listing short, but the closing line end is still written and the command
        // succeeds.
        if (host().escapePressed()) break;
        if (wide) {
            put(name.size() < 15 ? kformat("%-15s", name.c_str()) : name);
            // Breaks the line after names 5, 10 and so on; with seven names the line end after the
            // loop closes the row of two.
            if (++count % 5 == 0) put(eol);
        } else {
            put(name + eol);
        }
    }
    put(eol);
    return CMD_OK;
}
