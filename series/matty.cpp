// The side-by-side series table. The names are held in a buffer of fixed
// size, as the table's head is built from it: names that would not fit are
// refused like names beyond the hundredth.
#include "series/matty.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "series/getseries.h"
#include "series/kdate.h"
#include "series/missing.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

namespace {
// Reads an optional file name, two optional dates, the optional word dump and then the series
// names, and loads each series into its own row of a static table indexed by workspace
// observation. An optional part that turns out to be something else is handed back with ungettoken
// for the next step. The periods between the dates are then formatted row by row for the table's
// own file, or else for the pane and the save file. No row is written until every series has been
// loaded and checked.
constexpr int MATTY_MAXNAMES = 100;
constexpr int NAMEBUF = 640;
constexpr int MAXTOKENS = 150;

void usage() {
    rprintf("Format of matty is:\n");
    rprintf("matty | matpr [file <file_name>] [<date1> [<date2>]] [<dump>]\n");
    rprintf("    <ser1> <ser2> .... <serN> ;\n");
    rprintf("\nNote that the keyword \"file\" must preceed the optional file name.\n");
}

// The table's own file, written beside its name and put in its place when the
// command ends: a write that fails (a full disk) leaves the old file. A
// command refused after the file was opened leaves it empty, as it did when
// the file was opened in place.
struct TableFile {
    std::unique_ptr<AtomicFile> file;
    FILE* fp = nullptr;
    ~TableFile() {
        // fp doubles as the sign that a commit is still owed. mattycmd clears it before its own
        // commit, so this one serves the early returns.
        if (fp) file->commit();
    }
};
}  // namespace

CmdStatus mattycmd(CmdSource* src, const CmdEntry&) {
    // Static because 101 rows of 2000 floats take about 800 KB, a lot for a stack. Old contents
    // survive from call to call, but only rows filled in this call are read.
    static float table[MATTY_MAXNAMES + 1][WORKLEN];
    FILE* fp = src ? src->fp : nullptr;
    KDate d1(tdates[0]), d2(tdates[1]);
    const int W = formatgiven ? prwidth : 10;
    const int D = formatgiven ? prdecs : 3;
    // The doubled percent signs leave a printf format behind: the defaults give " %10.3f", a width
    // of 12 with 2 decimals gives " %12.2f". The leading blank keeps neighbouring values apart.
    const std::string valfmt = kformat(" %%%d.%df", W, D);
    const std::string datehead = widthgiven ? kformat("%%-%d.%ds", prwidth, prwidth) : std::string("%10s");
    const std::string namehead = widthgiven ? kformat(" %%%d.%ds", prwidth, prwidth) : std::string(" %10s");
    const std::string rowdate = widthgiven ? kformat("%%-%d.%ds", prwidth, prwidth) : std::string("%-8.8s");

    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_EOL || k == TK_EOF || tok[0] == 0) {
        usage();
        return CMD_OK;
    }
    TableFile out;
    char fname[LINEBUF_SIZE] = "";
    if (k == TK_WORD && std::strcmp(tok, "file") == 0) {
        getpathtoken(fname, fp, 260);
        out.file = std::make_unique<AtomicFile>(hostpath(fname));
        out.fp = out.file->open();
        if (!out.fp) {
            rprintf("\r\n Can't open %s\r\n", fname);
            return CMD_ERR;
        }
    } else {
        ungettoken();
    }
    const bool filemode = out.fp != nullptr;

    if (gettoken(tok, fp, 0, 78) == TK_NUMBER) {
        const KDate first(static_cast<float>(std::strtod(tok, nullptr)));
        // The workspace start is built in the date's own frequency, because comparing unlike
        // frequencies can return -1, which the test against 0 would count as true.
        const KDate base(static_cast<short>(wsbaseyear), static_cast<short>(wsfirstmonth), first.frequency);
        if ((first < base) != 0) {
            rprintf("\r\n First date is before beginning of workspace bank. \r\n");
            return CMD_ERR;
        }
        tdates[0] = first.tofloat();
        tdatek[0] = d1 = first;
        if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
            rprintf("\r\n Need two dates. \r\n");
            return CMD_ERR;
        }
        const KDate second(static_cast<float>(std::strtod(tok, nullptr)));
        tdates[1] = second.tofloat();
        tdatek[1] = d2 = second;
        const KDate base2(static_cast<short>(wsbaseyear), static_cast<short>(wsfirstmonth), second.frequency);
        if (second - base2 >= nobs) {
            rprintf("\r\n Second date is too far out. \r\n");
            return CMD_ERR;
        }
    } else {
        ungettoken();
    }
    bool dump = false;
    if (gettoken(tok, fp, 0, 78) == TK_WORD && std::strcmp(tok, "dump") == 0)
        dump = true;
    else
        ungettoken();

    const KDate base(static_cast<short>(wsbaseyear), static_cast<short>(wsfirstmonth), d1.frequency);
    // Both are observation indices into the loaded series: in an annual workspace that starts in
    // 1980, a first date of 1985 gives r1 = 5.
    const int r1 = d1 - base, r2 = d2 - base;

    std::vector<std::string> names;
    int used = 0, tokens = 0;
    static float buf[WORKLEN];
    for (;;) {
        k = gettoken(tok, fp, 0, 78);
        if (k == ';' || k == TK_EOF || k == TK_ABORT) break;
        if (k == TK_EOL && boxinput == 'y') break;
        // Tokens skipped below count as well, so a list without its ";" is stopped at the 151st
        // token instead of reading on through the script.
        if (++tokens > MAXTOKENS) {
            rprintf("Error in matty:\n");
            rprintf("\";\" missing in second line.");
            rprintf("Format of matty is:\n");
            rprintf("matty | matpr [file <file_name>] [<date1>[<date2>]] [<dump>]\n");
            rprintf("    <ser1> <ser2> .... <serN> ;\n");
            return CMD_ERR;
        }
        if (k != TK_WORD) continue;
        if (static_cast<int>(names.size()) == MATTY_MAXNAMES) {
            rprintf("No more than %d names.\n", MATTY_MAXNAMES);
            return CMD_ERR;
        }
        const int len = static_cast<int>(std::strlen(tok)) + 1;
        // The terminating zero is counted too: names of seven letters take 8 each, so 80 of them
        // fill the 640 and the next is refused, well before the limit of 100 names.
        if (used + len > NAMEBUF) {
            rprintf("No more than %d characters of names.\n", NAMEBUF);
            return CMD_ERR;
        }
        char name[80];
        std::strcpy(name, tok);
        if (getseries(name, buf, nullptr, src, 1) != 0) return CMD_ERR;
        if (d1.frequency != 0 && curfreq != d1.frequency) {
            rprintf("\r\n%s has wrong frequency.\r\n", name);
            return CMD_ERR;
        }
        used += len;
        // names.size() is the next free row, so the copy must come before the name is added;
        // table[c] then belongs to names[c].
        std::memcpy(table[names.size()], buf, sizeof(float) * MAXOBS);
        names.emplace_back(name);
    }

    const bool tosave = saveflag == 'y' && savefp && !filemode;
    auto head = [&](FILE* f) {
        std::fprintf(f, datehead.c_str(), "Date");
        for (const std::string& n : names) std::fprintf(f, namehead.c_str(), n.c_str());
    };
    if (filemode) head(out.fp);
    // dump drops the head and the closing blank line of the save file only; a file of the table's
    // own gets its head in either case.
    if (tosave && !dump) {
        head(savefp);
        std::fputs("\n", savefp);
    }
    char datebuf[KDATE_TEXTLEN];
    for (int j = r1; j <= r2; ++j) {
        // Rows outside the workspace have no values to show.
        if (j < 0 || j >= MAXOBS) continue;
        (d1 + (j - r1)).format(datebuf, yearformat);
        std::string row = kformat(rowdate.c_str(), datebuf);
        for (size_t c = 0; c < names.size(); ++c) row += kformat(valfmt.c_str(), static_cast<double>(table[c][j]));
        if (filemode) {
            // The head ends without a line end, so each row brings its own in front.
            std::fprintf(out.fp, "\n%s", row.c_str());
        } else {
            if (addprintflag) rprintflong("%s\r\n", row.c_str());
            if (tosave) std::fprintf(savefp, "%s\n", row.c_str());
        }
    }
    if (addprintflag) rprintf("\r\n");
    if (tosave && !dump) std::fputs("\n", savefp);
    out.fp = nullptr;
    // Unlike the commit in the destructor, this one has its result checked, so a failed write
    // makes the command fail.
    if (filemode && !out.file->commit()) {
        rprintf("\nError:  cannot write %s (%s).\n", fname, out.file->error().c_str());
        return CMD_ERR;
    }
    return CMD_OK;
}
