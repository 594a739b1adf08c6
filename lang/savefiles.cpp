// Owner of the save-file globals, and the save, annsave and rhosave commands.
#include "lang/savefiles.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "lang/output.h"
#include "lang/tokens.h"
#include <fcntl.h>
#include <unistd.h>

#include "platform/atomicfile.h"
#include "platform/filelock.h"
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

// The locks a save stream holds while it is open: its file's name, and the
// file it writes (put at that name when saving stops, or earlier for a dos
// command), so that a second program saving into the same file is refused
// whichever of the two stands at the name.
struct SaveLocks {
    FileLock target, own;
    void release() {
        own.release();
        target.release();
    }
};
// One for each of save, annsave and rhosave. Never destroyed: a stream may
// still be open when the program ends, and the end of the process lets its
// locks go after the lock table itself is gone.
SaveLocks& locksof(FILE*& fp) {
    static SaveLocks* const slots = new SaveLocks[3];
    if (&fp == &annsavefp) return slots[1];
    if (&fp == &rhosavefile) return slots[2];
    return slots[0];
}

bool closesaved(FILE*& fp) {
    const bool ok = closereplacing(fp);
    fp = nullptr;
    locksof(fp).release();
    if (ok) return true;
    rprintf("\nError:  the saved output could not be written; the old file is kept.\n");
    return false;
}

// Opens path (as typed: name) for saving into slot fp with mode "wt" (a new
// file) or "at"; null after the message when another program is saving into
// it or it cannot be opened (the caller says so).
FILE* opensaved(FILE*& fp, const char* name, const std::string& path, const char* mode, bool& busy) {
    busy = false;
    SaveLocks& locks = locksof(fp);
    locks.release();
    // A file that does not exist yet is made (empty) to hold the lock: two
    // programs that both start a new file would otherwise both write it.
    if (!pathexists(path)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0) ::close(fd);
    }
    if (pathexists(path) && !locks.target.acquire(path) && ::access(path.c_str(), R_OK) == 0) {
        rprintf("\nError:  %s is being written by another program; it is not opened for writing.\n", name);
        busy = true;
        return nullptr;
    }
    // Appending writes a copy of the old file too, which takes its place when
    // saving stops: a failed append leaves the old file as it was.
    FILE* f = mode[0] == 'w' ? openreplacing(path) : openappending(path);
    if (!f) {
        locks.release();
        return nullptr;
    }
    // Without its lock the stream could be written under another program's:
    // it is dropped and the old file stays.
    if (!locks.own.acquirefd(fileno(f))) {
        dropreplacing(f);
        locks.release();
        return nullptr;
    }
    return f;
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
    bool busy = false;
    fp = opensaved(fp, name, path, "wt", busy);
    if (!fp) {
        if (!busy) rprintf("Cannot open %s for saving.\n", name);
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
    // saving stops; so is an appended one, starting as a copy of the old.
    bool busy = false;
    savefp = opensaved(savefp, tok, path, mode, busy);
    if (!savefp) {
        if (!busy) rprintf("Cannot open %s for saving.\n", tok);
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
