// Changes to the VAM header made in place (title, vector lags, packed-matrix
// file names) and the commands that show or make them: vtitle (runname),
// setveclag, pmfile, and the list of command words.
#include <cstring>
#include <string>
#include <vector>

#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "matrix/vamcmds.h"
#include "matrix/vamfile.h"
#include "platform/binio.h"

namespace {
// A name may come bare or quoted; a number, a line end or the end of input is not accepted as one.
bool headertext(int k) { return k == TK_WORD || k == TK_STRING; }
}  // namespace

// The title field is the last 80 bytes of the 102-byte header, hence the offset 22. The whole
// field is written, filled with zeros after the text, so a shorter title leaves nothing of a
// longer old one behind. An empty text would blank the title; vtitlecmd never passes one.
int VamFile::writetitle(const std::string& text) {
    std::string t = text.substr(0, VAM_TITLELEN - 1);
    unsigned char field[VAM_TITLELEN] = {};
    std::memcpy(field, t.data(), t.size());
    if (!putbytes(22, field, sizeof field)) {
        rprintf("\nError:  cannot write the title into %s.\n", fname.c_str());
        return -1;
    }
    // Memory follows the file only after a successful write, so after a failure vamtitle() still
    // gives the old title.
    title80 = t;
    return 0;
}

// The directory keeps its fields as arrays over all entries, the lags (two bytes each) directly
// followed by the types (one byte each). Both arrays are rebuilt from memory with entry i changed
// and written as one block, so lag and type cannot end up disagreeing. The type of the entry is
// not checked here: on a 'p' entry the call would overwrite its packed number, so callers must
// admit vectors only, as setveclagcmd does. A bad index returns -1 without a message.
int VamFile::setlag(int i, int nlags) {
    if (!valid(i)) return -1;
    const int n = nelements();
    std::vector<unsigned char> b(3 * static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        const VamEntry& e = entries[static_cast<size_t>(j)];
        const int16_t lag = j == i ? static_cast<int16_t>(nlags) : e.lag;
        const char type = j == i ? (nlags == 1 ? 'v' : 'l') : e.type;
        puti16(b.data() + 2 * j, lag);
        // The types start after the 2n bytes of lags: with 5 entries, entry 3 has its lag at bytes
        // 6 and 7 and its type at byte 13 of the 15.
        b[2 * static_cast<size_t>(n) + static_cast<size_t>(j)] = static_cast<unsigned char>(type);
    }
    // The lags lie behind the header, the packed-file names, two more bytes and ten bytes per
    // entry. With one packed matrix and 5 entries that is 102 + 2 + 32 + 50 = 186.
    const long pos = VAM_HEADER + 2 + VAM_PMNAMELEN * static_cast<long>(npacked) + 10L * n;
    if (!putbytes(pos, b.data(), b.size())) {
        rprintf("\nError:  cannot write the lags into %s.\n", fname.c_str());
        return -1;
    }
    VamEntry& e = entries[static_cast<size_t>(i)];
    e.lag = static_cast<int16_t>(nlags);
    e.type = nlags == 1 ? 'v' : 'l';
    return 0;
}

// The names stand directly behind the header, 32 bytes apart and counted from 0, so number 2 is at
// 102 + 64 = 166. A number out of range returns -1 without a message.
int VamFile::setpmfile(int pnum, const std::string& file) {
    if (pnum < 0 || pnum >= npacked || pnum >= static_cast<int>(pmfiles.size())) return -1;
    unsigned char field[VAM_PMNAMELEN] = {};
    const std::string f = file.substr(0, VAM_PMNAMELEN - 1);
    std::memcpy(field, f.data(), f.size());
    if (!putbytes(VAM_HEADER + VAM_PMNAMELEN * static_cast<long>(pnum), field, sizeof field)) {
        rprintf("\nError:  cannot write the packed-matrix file name into %s.\n", fname.c_str());
        return -1;
    }
    pmfiles[static_cast<size_t>(pnum)] = f;
    return 0;
}

// Takes the title character by character rather than by tokens, so blanks inside it are kept. A
// line with no text, or with only a '#' remark, shows the present title and changes nothing.
CmdStatus vtitlecmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = src ? src->fp : nullptr;
    std::string text;
    int c = chop(fp);
    while (c == ' ' || c == '\t') c = chop(fp);
    bool atend = false;
    for (;;) {
        if (c == '\n' || c == EOF || c == 0) {
            atend = true;
            break;
        }
        if (c == '#' || c == 18 || c == 27) break;
        text += static_cast<char>(c);
        // Tested after the append, so the 79th character is kept and the one after it stays unread
        // for skipline; the cut in writetitle therefore never shortens a title from here.
        if (text.size() >= 79) break;
        c = chop(fp);
    }
    rtrim(text);
    int status = 0;
    if (text.empty()) {
        std::string old = vam->vamtitle();
        if (old.find_first_not_of(' ') == std::string::npos) {
            rprintflong("No vam title specified yet.\r\n");
            rprintflong("Usage: vtitle [string]\r\n");
            rprintflong("   Or  runname [string]\r\n");
        } else {
            rprintflong("The old vam title is:  %s\n", old.c_str());
        }
    } else {
        status = vam->writetitle(text);
    }
    // A line cut at '#' or at the title's length leaves its rest unread.
    if (!atend) skipline(fp);
    return status == 0 ? CMD_OK : CMD_ERR;
}

namespace {
// Returns CMD_ERR itself, so that a refusal can print the usage and leave in one statement;
// pmusage works the same way.
CmdStatus lagusage() {
    rprintf("\nUsage:  setveclag <vector> <# lags>\n");
    return CMD_ERR;
}
}  // namespace

CmdStatus setveclagcmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = src ? src->fp : nullptr;
    char name[LINEBUF_SIZE], tok[LINEBUF_SIZE];
    if (!headertext(gettoken(name, fp, 0, 78))) return lagusage();
    const int i = vam->find(name);
    if (i < 0) {
        rprintflong("Incorrect vector name in setveclag:  %s\n", name);
        skipline(fp);
        return lagusage();
    }
    const char type = vam->getType(i);
    // Only vectors pass, because the lag field of a packed matrix holds its packed number, which
    // setlag would destroy.
    if (type != 'v' && type != 'l') {
        rprintf("\nError:  invalid vector \"%s\" in setveclag.  A vector must be specified.\n", name);
        skipline(fp);
        return lagusage();
    }
    const int k = gettoken(tok, fp, 0, 78);
    // Without a count the command only reports the present lags.
    if (k == TK_EOL || k == TK_EOF) {
        rprintf(" Vector lags for %s:  %d.\n", name, vam->getLag(i));
        return CMD_OK;
    }
    // The count is taken as a whole number, as every count of the language is.
    const double d = k == TK_NUMBER ? texttodouble(tok) : -1;
    // The range is tested before the conversion, so a huge number never reaches the cast to int.
    // 20.9 gives 20, while 21, -0.5 and a token that is no number all give -1 and are refused
    // below.
    const int n = d >= 0 && d < 21 ? static_cast<int>(d) : -1;
    if (n < 0 || n > 20) {
        rprintf("\nError:  invalid number of lags in setveclag.\n");
        if (k != TK_EOL) skipline(fp);
        return lagusage();
    }
    if (vam->setlag(i, n) != 0) return lagusage();
    return CMD_OK;
}

namespace {
CmdStatus pmusage() {
    rprintf("\nUsage: pmfile <packed matrix name> [packed matrix filename]\n");
    return CMD_ERR;
}
}  // namespace

// With a file name it redirects the packed matrix to that file; without one it shows the name now
// stored. Only the directory's name field changes: no values are moved to the new file.
CmdStatus pmfilecmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = src ? src->fp : nullptr;
    char name[LINEBUF_SIZE], file[LINEBUF_SIZE];
    if (!headertext(gettoken(name, fp, 0, 260))) return pmusage();
    const int i = vam->find(name);
    if (i < 0) {
        rprintflong("Incorrect packed matrix name: %s\n", name);
        skipline(fp);
        return pmusage();
    }
    if (vam->getType(i) != 'p') {
        rprintf("\nError:  invalid matrix \"%s.\"  A packed matrix must be specified.\n", name);
        skipline(fp);
        return pmusage();
    }
    if (std::strlen(name) >= 32) {
        rprintf("\nError:  invalid vector or matrix name.  Valid names are <= 32 characters.\n");
        skipline(fp);
        return pmusage();
    }
    // For a 'p' entry the lag is its packed number, the index into the file names.
    const int pnum = vam->getLag(i);
    const int k = getpathtoken(file, fp, 260);
    if (headertext(k)) {
        // At most 31 characters pass, leaving room for the closing zero. Refusing here keeps
        // setpmfile from cutting a path short and naming a different file.
        if (std::strlen(file) >= 32) {
            rprintf("\nError:  Filename (and path) too long.  Vam banks cannot store \n");
            rprintf("more than 32 characters.\n");
            skipline(fp);
            return pmusage();
        }
        // A held view goes back into the file it was read from: stored after
        // the name has changed, its rows would overwrite the new file's.
        if (vam->loaded() && vam->store() != 0) return CMD_ERR;
        if (vam->setpmfile(pnum, file) != 0) return pmusage();
    } else {
        const char* f = vam->getPmFile(pnum);
        // A name that is empty or begins with a blank counts as none.
        if (!f || f[0] == ' ' || f[0] == 0)
            rprintf("No filename for %s\n", name);
        else
            rprintflong("Filename for packed matrix %s is %s\n", name, f);
        // When the token was the line end itself, skipping would swallow the next command line.
        if (k != TK_EOL && k != TK_EOF) skipline(fp);
    }
    // A held view that cannot be written back is a failed command (store said why).
    if (vam->loaded() && vam->store() != 0) return CMD_ERR;
    return CMD_OK;
}

namespace {
// The command words as the listing shows them, with the shortest form that
// the command table accepts in parentheses where there is one: a word or a
// short form listed here and then refused as "Not a K command." sends the
// reader astray.
const char* const cmdwords[] = {
    "add(ad)", "addprint(addp)", "addtype(addt)", "annline(annl)", "annsave(anns)", "anntext(annt)",
    "autoprint(autop)", "bank(ba)", "bj", "catch", "cbk(cb)", "clear(cle)", "coef", "con", "commands(com)",
    "ctrl(ct)", "data", "del", "diagextract(diage)", "diaginsert(diagi)", "do", "dos", "ed", "f", "fadd",
    "fdates(fda)", "flow", "format", "fvread(fv)", "gdates(gd)", "getsum", "gidmake(gidm)", "glist(gli)",
    "graph(gr)", "gtf", "gti", "group", "hbk(hb)", "help", "hl", "hrange(hr)", "index(in)", "legend(le)",
    "lgraph(lg)", "limits", "line", "listgroups(listg)", "lint", "linv", "listnames(lis)", "listvecs(lv)",
    "load", "look(loo)", "lplot(lp)", "ls", "madd", "matdata(matd)", "matin", "matin5", "matpr(matp)",
    "matty(matt)", "matup(matu)", "mcopy", "minv", "mgraph(mg)", "mmult", "mode(mod)", "mplot(mp)", "mtrans",
    "pause(pa)", "pmatin", "pmfile", "printer", "pmpunch", "punchvec(pv)", "quit", "r", "ras", "rdras",
    "rename(ren)", "rowscale(rows)", "save", "sgraph(sgr)", "show(sh)", "sma", "store", "subtitle(subt)",
    "tdates(td)", "time", "type(ty)", "update(up)", "vaxlab(vaxl)", "vaxtitle(vaxt)", "vc", "vdata(vd)", "vf",
    "vp", "vmake", "vmatdat(vmatd)", "vrange(vr)", "vtitle(vti)", "vupdate(vup)", "wrindex(wri)",
    "wsbank(wsb)", "zap", "zip",
};
// Change this number along with the list. It also catches a forgotten comma, which would silently
// join two neighbouring words into one string.
static_assert(sizeof cmdwords / sizeof cmdwords[0] == 106);
}  // namespace

// Prints four words to a row, each padded to 19 places; a word of 19 or more characters would run
// into the next.
CmdStatus commandscmd(VamFile*, CmdSource*, int) {
    int n = 0;
    for (const char* w : cmdwords) {
        // Counts the word about to be printed, so the pause comes before the 96th, in the 24th
        // row. With 106 words that happens once. Key code 27 ends the list there, which is still a
        // success.
        if ((n + 1) % 96 == 0) {
            rprintflong("\r");
            rprintflong("=== more ====");
            if (getkey() == 27) return CMD_OK;
        }
        rprintflong("%-19s", w);
        if (++n % 4 == 0) rprintflong("\r\n");
    }
    // Ends a last row that is not full: 106 words make 26 rows of four and one of two.
    rprintflong("\r\n");
    return CMD_OK;
}
