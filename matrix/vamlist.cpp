// vp, mcopy, lv and lvc: printing, copying and listing the entries of
// assigned VAM banks.
#include "matrix/vamlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "matrix/vamrouter.h"
#include "matrix/vamfile.h"
#include "platform/fpu.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

namespace {

// Packed entries ('p' or 'P') fail this test, so vp and mcopy turn them away before they load
// anything.
bool ismatrixorvector(int t) { return t == 'm' || t == 'v' || t == 'l'; }

// The end of a line that a command left unread.
void listendline(FILE* fp, int k) {
    // k is the kind of the last token read. Once it reports the end of the line there is nothing
    // left to skip, and a further skip would eat into the next command.
    if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) skipline(fp);
}
}  // namespace

// A prefix is exactly one character followed by a dot: "b.flows" gives slot 1 and name "flows".
// The slot is not range-checked here ("B.flows" gives 66 - 97 = -31), so a caller must test it
// before indexing banks. deflt comes back untouched, which lets the punch commands pass -2 as a
// marker for the default file.
VamRef splitvamname(const char* text, int deflt) {
    VamRef r;
    if (text[0] && text[1] == '.') {
        r.slot = static_cast<unsigned char>(text[0]) - 'a';
        r.name = text + 2;
    } else {
        r.slot = deflt;
        r.name = text;
    }
    return r;
}

// Both ends start at the file's own limits and the f dates can only narrow them. When nothing
// overlaps, t0 ends up greater than t1, so a caller that ignores the result and loops from t0 to
// t1 does no passes.
bool vamrange(const VamFile& vam, int& t0, int& t1) {
    const KDate f = vam.firstkdate();
    auto tofile = [&](const KDate& d) {
        // A date of frequency 0 is passed through unconverted. It then fails the frequency test
        // below, and that end of the range stays at the file's limit.
        if (d.frequency == f.frequency || d.frequency == 0) return d;
        return d.tofreq(f.frequency);
    };
    const KDate a = tofile(fdatek[0]), b = tofile(fdatek[1]);
    t0 = 0;
    t1 = vam.getNumPeriods() - 1;
    // Subtracting two KDates counts periods. For an annual file of 20 periods from 1990 and f
    // dates 1995 to 2020, t0 = max(0, 5) = 5 and t1 = min(19, 30) = 19.
    if (a.frequency == f.frequency) t0 = std::max(t0, a - f);
    if (b.frequency == f.frequency) t1 = std::min(t1, b - f);
    return t0 <= t1;
}

// The step is taken on the KDate, whose addition counts periods; adding t to a date number such as
// 1993.2 would count years instead.
float vamperioddate(const VamFile& vam, int t) { return (vam.firstkdate() + t).tofloat(); }

// ---------------------------------------------------------------------------
// vp

namespace {
void vpusage() {
    rprintf("Usage is: vp <vecname> [r|c][field width][decimal places]\n");
    rprintf("or\n");
    rprintf("Usage is: vp <matname><view><line> [r|c][field width][decimal places]\n\n");
}

// Lines of vp go to the results pane while the echo is on and to the save
// file while one is open.
struct VpOut {
    void pane(const std::string& s) const {
        // The text goes through "%s" so that a percent sign in it is not taken as a format.
        if (addprintflag == 1) rprintflong("%s", s.c_str());
    }
    void save(const std::string& s) const {
        if (saveflag == 'y' && savefp) std::fputs(s.c_str(), savefp);
    }
    void both(const std::string& s) const {
        pane(s);
        save(s);
    }
};
}  // namespace

// Reads the whole command line first, then loads one view of the entry and prints it as a table.
// Without a prefix the name is looked up in bank a (slot 0), not in the default VAM bank that
// mcopy and lv use.
CmdStatus vpcmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 78);
    if (k != TK_WORD) {
        vpusage();
        listendline(fp, k);
        return CMD_ERR;
    }
    const VamRef ref = splitvamname(tok, 0);
    const std::string typed = tok;
    // Takes the kind of the last token read, so the rest of the line is skipped just when some of
    // it is left. The checks right after the name pass TK_WORD because the name was the last thing
    // read.
    auto fail = [&](int kk) {
        listendline(fp, kk);
        return CMD_ERR;
    };
    // The range test has to come before the slot is used as an index into banks and banktype.
    if (ref.slot < 0 || ref.slot >= NBANKSLOTS) {
        rprintf("Bank designation out of range. Use a. through v. \n");
        return fail(TK_WORD);
    }
    if (!banks[ref.slot] || banktype[ref.slot] == ' ') {
        rprintf("Bank %c not assigned.\n", 'a' + ref.slot);
        return fail(TK_WORD);
    }
    if (banktype[ref.slot] != 'v') {
        rprintf("The vp command can be used only with Vam banks.\n");
        return fail(TK_WORD);
    }
    // The cast is valid because banktype was just found to be 'v'.
    VamFile* vam = static_cast<VamFile*>(banks[ref.slot]);
    const int idx = vam->find(ref.name.c_str());
    if (idx < 0) {
        rprintf("\nError:  in vp command.  Cannot find vector or matrix \"%s.\"\n", typed.c_str());
        return fail(TK_WORD);
    }
    const int type = vam->elemtype(idx);
    if (!ismatrixorvector(type)) {
        rprintf("\r\nvp works only on standard, non-packed matrices and vectors.\r\n");
        return fail(TK_WORD);
    }
    // View 'x' is the vector layout: one line for each period of the file, one column for each
    // element. It needs no line number, so line stays 0.
    char view = 'x';
    float line = 0;
    k = gettoken(tok, fp, 1, 78);
    // A matrix must name its view and line, since one table can show just two of row, column and
    // period. Only the first character of the view token is tested.
    if (type == 'm') {
        if (k != TK_WORD || (tok[0] != 'r' && tok[0] != 'c' && tok[0] != 'y')) {
            vpusage();
            rprintf("\"view\" must be r, c, or y.\n");
            return fail(k);
        }
        view = tok[0];
        k = gettoken(tok, fp, 1, 78);
        if (k != TK_NUMBER) {
            vpusage();
            rprintf("\"line\" must be a valid row number, column number, or year.\n");
            return fail(k);
        }
        // Kept as a float because in view y it is a date, which may have a fraction such as
        // 1993.2; for r and c it is a row or column number.
        line = static_cast<float>(std::atof(tok));
        k = gettoken(tok, fp, 0, 78);
    } else if (k == TK_WORD) {
        // For a vector the r or c is checked and passed over; the view remains 'x'.
        if (std::strcmp(tok, "r") != 0 && std::strcmp(tok, "c") != 0) {
            vpusage();
            return fail(k);
        }
        k = gettoken(tok, fp, 0, 78);
    }
    int width = 9, decs = 2;
    // The first number is the width and the second the decimals; later ones are read without
    // effect. The loop runs to the end of the line, so the errors after it return without skipping
    // anything.
    for (int n = 0; k != TK_EOL && k != TK_EOF && k != TK_ABORT; ++n) {
        if (k != TK_NUMBER) {
            vpusage();
            rprintf(n == 0 ? "\"field width\" must be a valid number.\n" : "\"decimal places\" must be a valid number.\n");
            return fail(k);
        }
        if (n == 0) width = std::atoi(tok);
        if (n == 1) decs = std::atoi(tok);
        k = gettoken(tok, fp, 0, 78);
    }
    // Both limits are checked before the numbers are built into a printf format, where a negative
    // width would turn into a left-justify flag.
    if (width < 0 || width > 15) {
        rprintf("Error:  Illegal width (%d) in vp command.\r\n", width);
        return CMD_ERR;
    }
    if (decs < 0 || decs > 7) {
        rprintf("Error:  Illegal decimal specification (%d) in vp command.\r\n", decs);
        return CMD_ERR;
    }
    int t0 = 0, t1 = -1;
    vamrange(*vam, t0, t1);
    // The doubled percent signs survive as the real format: width 9 and decs 2 give "%9.2f " for
    // values and "%9d " for headings, so both take ten characters and the columns line up.
    const std::string numfmt = kformat("%%%d.%df ", width, decs);
    const std::string idxfmt = kformat("%%%dd ", width);
    // viewwidth, viewlines and viewat describe the loaded view, so they are used only after this
    // succeeds.
    if (vam->loadcmd(ref.name.c_str(), view, line) != 0) return CMD_ERR;

    const VpOut out;
    const int nvals = vam->viewwidth();
    out.pane(kformat("\n%s\n", ref.name.c_str()));
    out.save(kformat("%s\n", ref.name.c_str()));
    const double d0 = vamperioddate(*vam, t0), d1 = vamperioddate(*vam, t1);
    switch (view) {
    case 'c':
        out.both(kformat("Column %d\n", vamlinenumber(line)));
        out.both(kformat("Periods %4f to %4f\n", d0, d1));
        break;
    case 'r':
        out.both(kformat("Row %d\n", vamlinenumber(line)));
        out.both(kformat("Periods %4f to %4f\n", d0, d1));
        break;
    case 'y':
        out.both(kformat("Period:  %4f\nRows %d to %d\n", static_cast<double>(line), 1, vam->viewlines()));
        out.both(kformat("Columns %d to %d\n", 1, nvals));
        break;
    default:
        out.both(kformat("Periods %f to %f\n", d0, d1));
        break;
    }
    // Column 0 stands above the line labels, followed by the element numbers from 1.
    std::string head = kformat(idxfmt.c_str(), 0);
    for (int c = 1; c <= nvals; ++c) head += kformat(idxfmt.c_str(), c);
    out.both(head + "\n");
    // t is a line of the loaded view counted from 1: a matrix row in view y, otherwise a period of
    // the file.
    auto tableline = [&](int t, const std::string& label) {
        std::string s = label;
        for (int c = 1; c <= nvals; ++c) s += kformat(numfmt.c_str(), static_cast<double>(vam->viewat(t, c)));
        out.both(s + "\n");
    };
    if (view == 'y') {
        for (int r = 1; r <= vam->viewlines(); ++r) tableline(r, kformat(idxfmt.c_str(), r));
    } else {
        for (int t = t0; t <= t1; ++t) {
            // The view holds the file's periods from its first one, not from the start of the f
            // range, so period index t is on line t + 1. Vectors are labelled with the full date,
            // matrix rows and columns with the year alone.
            const KDate d = vam->firstkdate() + t;
            tableline(t + 1, view == 'x' ? d.text('4') + " " : kformat(idxfmt.c_str(), static_cast<int>(d.year)));
        }
    }
    return CMD_OK;
}

// ---------------------------------------------------------------------------
// mcopy

namespace {
void mcopyusage() {
    rprintf("Usage 1: mcopy <destination matrix> <source matrix>  [yr]\r\n");
    rprintf("where <destination matrix> and <source matrix> are matrix names for the copy, and\r\n");
    rprintf("      yr is the year for copy. Default copy range is specified by fdates.\r\n");
    rprintf("\r\nUsage 2: mcopy <destination vector> <source vector>  [yr]\r\n");
    rprintf("where <destination vector> and <source vector> are vector names for the copy, and\r\n");
    rprintf("      yr is the year for copy. Default copy range is specified by fdates.\r\n");
}
}  // namespace

// Copies values between two existing entries and creates none. The destination's type picks the
// route: a matrix is loaded and stored period by period, a vector is loaded once with all its
// periods and stored once.
CmdStatus mcopycmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char dtok[LINEBUF_SIZE], stok[LINEBUF_SIZE], tok[LINEBUF_SIZE];
    int k = gettoken(dtok, fp, 0, 78);
    if (k == TK_WORD) {
        k = gettoken(stok, fp, 0, 78);
        // An equals sign between the two names is optional.
        if (k == '=') k = gettoken(stok, fp, 0, 78);
    }
    // k is the kind of the last token read, so this one test catches a missing destination as well
    // as a missing source.
    if (k != TK_WORD) {
        mcopyusage();
        listendline(fp, k);
        return CMD_ERR;
    }
    // 0 means that no year was given, and the f dates then set the range.
    float year = 0;
    k = gettoken(tok, fp, 1, 78);
    if (k == TK_NUMBER) {
        year = static_cast<float>(std::atof(tok));
        k = gettoken(tok, fp, 0, 78);
    }
    listendline(fp, k);
    const VamRef dr = splitvamname(dtok, defvam), sr = splitvamname(stok, defvam);
    // The slot is range-checked first because && stops there, before banks is indexed.
    auto open = [](int s) { return s >= 0 && s < NBANKSLOTS && banks[s] && banktype[s] == 'v'; };
    if (!open(dr.slot) || !open(sr.slot)) {
        rprintf("\nError:  in mcopy, bank is not open.\n");
        return CMD_ERR;
    }
    VamFile* dv = static_cast<VamFile*>(banks[dr.slot]);
    VamFile* sv = static_cast<VamFile*>(banks[sr.slot]);
    const int si = sv->find(sr.name.c_str());
    if (si < 0) {
        rprintf("\r\nNo such matrix or vector as %s\r\n", stok);
        return CMD_ERR;
    }
    const int di = dv->find(dr.name.c_str());
    if (di < 0) {
        rprintf("\r\nNo such vector or matrix as %s\r\n", dtok);
        return CMD_ERR;
    }
    if (!ismatrixorvector(sv->elemtype(si)) || !ismatrixorvector(dv->elemtype(di))) {
        rprintf("\r\nmcopy works only on standard, non-packed matrices and vectors.\r\n");
        return CMD_ERR;
    }
    // The range: the f dates, or the one year, cut to what both files hold.
    const KDate sf = sv->firstkdate(), df = dv->firstkdate();
    const KDate a = year != 0 ? KDate(year) : fdatek[0], b = year != 0 ? KDate(year) : fdatek[1];
    // Unlike vamrange, nothing is converted here: both files and both dates must share one
    // frequency, since the dates are compared and subtracted directly below.
    if (sv->freq() != dv->freq() || a.frequency != sv->freq() || b.frequency != sv->freq()) {
        rprintf("\r\nError: in mcopy, frequency of source bank does not match frequency of destination bank.\r\n");
        return CMD_ERR;
    }
    // With f dates 1980 to 2015, a source holding 1990 to 2010 and a destination holding 1995 to
    // 2020, the range becomes 1995 to 2010. Without overlap first passes last, and the command
    // returns CMD_OK having copied nothing.
    KDate first = a, last = b;
    if (first < sf) first = sf;
    if (first < df) first = df;
    const KDate sl = sf + (sv->getNumPeriods() - 1), dl = df + (dv->getNumPeriods() - 1);
    if (last > sl) last = sl;
    if (last > dl) last = dl;
    auto loadfail = [](const char* which) {
        rprintf("\r\nLoad of %s failed in mcopy.\r\n", which);
        mcopyusage();
        return CMD_ERR;
    };
    std::vector<float> copy;
    if (dv->elemtype(di) == 'm') {
        for (KDate d = first; d <= last; d = d + 1) {
            const float date = d.tofloat();
            if (sv->loadcmd(sr.name.c_str(), 'y', date) != 0) return loadfail("source");
            const int sl2 = sv->viewlines(), sw = sv->viewwidth();
            // Source and destination may be the same VamFile, whose loaded view the next loadcmd
            // replaces. The values and both source dimensions are therefore taken out before the
            // destination is loaded.
            copy.assign(sv->loadeddata(), sv->loadeddata() + static_cast<size_t>(sl2) * static_cast<size_t>(sw));
            if (dv->loadcmd(dr.name.c_str(), 'y', date) != 0) return loadfail("destination");
            // Just the corner common to both shapes is copied; other destination cells keep the
            // values loaded from their file. The buffer is indexed by the source width sw: with sw
            // 3, row 2 column 1 is element 3.
            const int rr = std::min(sl2, dv->viewlines()), cc = std::min(sw, dv->viewwidth());
            for (int r = 1; r <= rr; ++r)
                for (int c = 1; c <= cc; ++c)
                    dv->viewat(r, c) = copy[static_cast<size_t>(r - 1) * static_cast<size_t>(sw) + static_cast<size_t>(c - 1)];
            dv->setmodified();
            // A period that did not reach the file is a failed copy (store said why).
            if (dv->store() != 0) return CMD_ERR;
        }
    } else if (first <= last) {
        if (sv->loadcmd(sr.name.c_str(), 'x', 0) != 0) return loadfail("source");
        const int sw = sv->viewwidth(), sl2 = sv->viewlines();
        copy.assign(sv->loadeddata(), sv->loadeddata() + static_cast<size_t>(sl2) * static_cast<size_t>(sw));
        if (dv->loadcmd(dr.name.c_str(), 'x', 0) != 0) return loadfail("destination");
        const int n = std::min(sw, dv->viewwidth());
        for (KDate d = first; d <= last; d = d + 1) {
            const int sline = (d - sf) + 1, dline = (d - df) + 1;
            for (int c = 1; c <= n; ++c)
                dv->viewat(dline, c) = copy[static_cast<size_t>(sline - 1) * static_cast<size_t>(sw) + static_cast<size_t>(c - 1)];
        }
        dv->setmodified();
        if (dv->store() != 0) return CMD_ERR;
    }
    // Clears the floating-point status so that flags raised here are not reported by a later
    // command that tests it, as punchvecwrite does.
    fpclear();
    return CMD_OK;
}

// ---------------------------------------------------------------------------
// lv and lvc

CmdStatus lvcmd(CmdSource* src, const CmdEntry& e) {
    FILE* fp = fpof(src);
    // At least 1, because the listing below takes a remainder by it.
    const int perline = e.k1 > 0 ? e.k1 : 1;
    char tok[LINEBUF_SIZE];
    int sort = 0;  // 1 ascending, -1 descending
    int k = gettoken(tok, fp, 0, 78);
    // Options may be repeated, and the last one holding an s or r decides. Within one option r
    // wins, so "-s" sorts upward while "-r", "-sr" and "-rs" all sort downward.
    while (k == '-') {
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_WORD) {
            bool s = false, r = false;
            for (const char* p = tok; *p; ++p) {
                s = s || *p == 's' || *p == 'S';
                r = r || *p == 'r' || *p == 'R';
            }
            if (r)
                sort = -1;
            else if (s)
                sort = 1;
            k = gettoken(tok, fp, 0, 78);
        }
    }
    int slot = defvam;
    if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) {
        if (k != TK_WORD) {
            rprintf("Error:  in lv, trouble reading optional bank letter.\n");
            listendline(fp, k);
            return CMD_ERR;
        }
        // The first word after the options is taken as the bank, by its first character, so a name
        // pattern has to follow a bank letter.
        slot = tok[0] - 'a';
        if (slot < 0 || slot >= NBANKSLOTS) {
            rprintf("Error:  Bank designation out of range in lv. Use a through v. \n");
            listendline(fp, k);
            return CMD_ERR;
        }
        if (!banks[slot] || banktype[slot] == ' ') {
            rprintf("Error:  In lv, bank %c not assigned.\n", 'a' + slot);
            listendline(fp, k);
            return CMD_ERR;
        }
        if (banktype[slot] != 'v') {
            rprintf("Error:  The lv command can be used only with Vam banks.\n");
            listendline(fp, k);
            return CMD_ERR;
        }
        k = gettoken(tok, fp, 0, 78);
    } else if (!defaultvam()) {
        rprintf("Error:  To use lv, either declare a default vam bank first,\n");
        rprintf("or provide the letter for an open vam bank.\n");
        return CMD_ERR;
    }
    std::string pattern;
    while (k != TK_EOL && k != TK_EOF && k != TK_ABORT) {
        // Puts the pattern together again from its tokens. A token without text is a single
        // character given by its code k, so a word "flow" followed by '*' becomes "flow*". Blanks
        // between tokens are lost.
        pattern += tok[0] ? std::string(tok) : std::string(1, static_cast<char>(k));
        k = gettoken(tok, fp, 0, 78);
    }
    VamFile* vam = static_cast<VamFile*>(banks[slot]);
    std::vector<std::string> names;
    // The names are copied out, so sorting them leaves the order of the entries in the file alone.
    for (int i = 0; i < vam->nelements(); ++i)
        if (wildmatch(vam->getName(i), pattern.c_str())) names.emplace_back(vam->getName(i));
    // Strings compare by character code, so in ASCII capitals come before small letters.
    if (sort > 0) std::sort(names.begin(), names.end());
    if (sort < 0) std::sort(names.begin(), names.end(), std::greater<>());
    const char* eol = sort ? "\r\n" : "\n";
    const bool tosave = saveflag == 'y' && savefp;
    if (tosave)
        std::fprintf(savefp, "\n\n# Vector and matrix names list for assigned bank %c:  %s\n\n", 'a' + slot,
                     vam->filename());
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        text += kformat("%-15s", names[i].c_str());
        // With five names a line and seven names, the line breaks after the fifth and the final
        // eol closes the second line. When the count is an exact multiple, that final eol adds a
        // blank line.
        if ((i + 1) % static_cast<size_t>(perline) == 0) text += eol;
    }
    text += eol;
    rprintflong("%s", text.c_str());
    if (tosave) {
        std::string s = text;
        // The save file takes plain line feeds.
        s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
        std::fputs(s.c_str(), savefp);
    }
    return CMD_OK;
}
