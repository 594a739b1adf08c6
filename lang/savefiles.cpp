// Owner of the save-file globals, and the save, annsave and rhosave commands.
#include "lang/savefiles.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"

char saveflag = 'n';
FILE* savefp = nullptr;
std::string savename;
std::string savetype = "update";
char savetypeflag = 0;
char annsaveflag = 'n';
FILE* annsavefp = nullptr;
char rhosaveflag = 'n';
FILE* rhosavefile = nullptr;

namespace {
const char* kFormat = "\r\nFormat is \r\n save [-a|-w] <filename | off> \r\n";
const char* kTypes[] = {"data", "vdata", "vupdate", "ovr", "cta", "fix", "mul",
                        "ind",  "gro",   "stp",     "update", "gf", "dump"};

std::string fullpath(const std::string& p) {
    char buf[PATH_MAX];
    if (::realpath(p.c_str(), buf)) return buf;
    return p;
}

bool closesaved(FILE* fp) {
    if (closereplacing(fp)) return true;
    rprintf("\nError:  the saved output could not be written; the old file is kept.\n");
    return false;
}

// annsave and rhosave: one file and its flag.
CmdStatus simplesave(CmdSource* src, char& flag, FILE*& fp) {
    char name[260];
    const int k = getpathtoken(name, src ? src->fp : nullptr, 258);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("%s", kFormat);
        return CMD_ERR;
    }
    if (k == TK_WORD && std::strcmp(name, "off") == 0) {
        const bool ok = !(flag == 'y' && fp) || closesaved(fp);
        fp = nullptr;
        flag = 'n';
        return ok ? CMD_OK : CMD_ERR;
    }
    if (flag == 'y' && fp) closesaved(fp);
    fp = nullptr;
    flag = 'n';
    const std::string path = hostpath(name);
    fp = openreplacing(path);
    if (!fp) {
        rprintf("Cannot open %s for saving.\n", name);
        return CMD_ERR;
    }
    flag = 'y';
    return CMD_OK;
}
}  // namespace

CmdStatus savecmd(CmdSource* src, const CmdEntry&) {
    FILE* in = src ? src->fp : nullptr;
    const char* mode = "wt";
    char tok[260];
    int k = gettoken(tok, in, 0, 258);
    if (k == '-') {
        if (gettoken(tok, in, 0, 78) != TK_WORD || (tok[0] != 'a' && tok[0] != 'w')) {
            rprintf("%s", kFormat);
            return CMD_ERR;
        }
        if (tok[0] == 'a') mode = "at";
        k = getpathtoken(tok, in, 258);
    } else if (k != TK_EOF && k != TK_ABORT) {
        // The word read is the start of the name, which runs on past a '/'.
        ungettoken();
        k = getpathtoken(tok, in, 258);
    }
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("%s", kFormat);
        return CMD_ERR;
    }
    if (k == TK_WORD && std::strcmp(tok, "off") == 0) {
        if (saveflag == 'n') {
            rprintf("Saving is not on.\n");
            return CMD_OK;
        }
        const bool ok = !savefp || closesaved(savefp);
        savefp = nullptr;
        saveflag = 'n';
        copyline = 'n';
        savetypeflag = 'n';
        savetype = "update";
        savename.clear();
        return ok ? CMD_OK : CMD_ERR;
    }
    if (savefp) closesaved(savefp);
    savefp = nullptr;
    saveflag = 'n';
    savename.clear();
    const std::string path = hostpath(tok);
    // A new file is written beside the old one and takes its place when
    // saving stops; appending adds to the file itself.
    savefp = mode[0] == 'w' ? openreplacing(path) : hostfopen(path, mode);
    if (!savefp) {
        rprintf("Cannot open %s for saving.\n", tok);
        return CMD_ERR;
    }
    saveflag = 'y';
    savename = fullpath(path);
    char word[80];
    if (gettoken(word, in, 0, 78) != TK_WORD) return CMD_OK;
    for (const char* t : kTypes) {
        if (std::strcmp(word, t) == 0) {
            savetype = t;
            savetypeflag = 'y';
            return CMD_OK;
        }
    }
    rprintflong("%s not a valid type.  Ignored.\r\n", word);
    return CMD_OK;
}

CmdStatus annsavecmd(CmdSource* src, const CmdEntry&) { return simplesave(src, annsaveflag, annsavefp); }
CmdStatus rhosavecmd(CmdSource* src, const CmdEntry&) { return simplesave(src, rhosaveflag, rhosavefile); }
