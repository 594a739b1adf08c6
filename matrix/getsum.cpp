// Row and column sums of a matrix into a vector (getsum), and the guide
// matrices of gidmake: a small configuration file of distributions turned
// into a text that begins with a matin command.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/elemcmds.h"
#include "matrix/matconv.h"
#include "matrix/pmatrix.h"
#include "matrix/vamfile.h"
#include "matrix/vorm.h"
#include "platform/atomicfile.h"
#include "platform/fpu.h"
#include "platform/paths.h"
#include "series/getseries.h"
#include "lang/groupspec.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {
// A punctuation token: its kind is the character itself.
bool ispunc(int k, const char* tok, char c) { return (k == c || k == TK_OTHER) && tok[0] == c; }

void getsumusage() {
    rprintf("\r\nFormat for getsum: getsum <vector_from> <r|c> [(group)] <vector_to>");
    rprintf("\r\nWhere: <vector_from> -> name of vector or matrix you want to sum up");
    rprintf("\r\n       <r|c> [(group)] : if you wish to get the sum by rows or columns");
    rprintf("\r\n       <vector_to> -> name of vector where the results will be stored\r\n");
}

// Prints the usage text and hands back CMD_ERR, so that a refused argument in getsumcmd can be
// left with a single return.
int sumfail() {
    getsumusage();
    return CMD_ERR;
}

// Widens the 16-bit group members to the int vector that the group sums take. Order, repeats and
// signs pass through unchanged, and an empty list gives an empty vector.
Vector<int> togroup(const std::vector<int16_t>& members) {
    if (members.empty()) return Vector<int>();
    Vector<int> g(static_cast<int>(members.size()), 1);
    for (size_t k = 0; k < members.size(); ++k) g.data[k] = members[k];
    return g;
}

void gidusage() {
    rprintf("Format for gidmake command: \r\n");
    rprintf(" gidmake <infile> <outfile>\r\n");
    rprintf(" eg: gidmake gid.cfg gid.out\r\n");
}
}  // namespace

// Parses source, direction, optional group and target in that order, checks that the target can
// hold the result, then runs once over the periods that both files share. Each period is read,
// summed and written before the next begins, so an error midway leaves the earlier periods already
// written.
CmdStatus getsumcmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = fpof(src);
    storeheld(vam);
    char tok[LINEBUF_SIZE];
    if (gettoken(tok, fp, 0, 78) != TK_WORD) {
        rprintf("\nError:  invalid matrix name in getsum.\n");
        return sumfail();
    }
    std::string srcname = tok;
    VamFile* sv = vam;
    // A name such as b.xyz takes the source from a bank slot. The size test leaves a bare
    // two-character name like "b." to be looked up whole in the default file.
    if (srcname.size() > 2 && srcname[1] == '.') {
        const char letter = srcname[0];
        // Only a..z name a slot; any other letter would index past the table.
        if (letter < 'a' || letter > 'z') {
            rprintf("\nError:  in getsum, %c is not a bank letter (a to z).\n", letter);
            return sumfail();
        }
        // Letters map to slots from 0, so c gives slot 2. The slot must be filled and of type 'v'
        // before the cast to VamFile below is valid.
        const int slot = letter - 'a';
        if (!banks[slot] || banktype[slot] != 'v') {
            rprintf("Error:  No banks loaded in slot %c\r\n", letter);
            return sumfail();
        }
        sv = static_cast<VamFile*>(banks[slot]);
        srcname = srcname.substr(2);
    }
    const int si = sv->find(srcname.c_str());
    if (si < 0) {
        rprintf("\nError:  in getsum, cannot find matrix %s.\n", srcname.c_str());
        return sumfail();
    }
    const char stype = sv->getType(si);
    if (gettoken(tok, fp, 0, 78) != TK_WORD || (tok[0] != 'r' && tok[0] != 'c')) {
        rprintf("\nError:  invalid [row|column] parameter in getsum.\n");
        rprintf("Second argument must be 'r' or 'c'\r\n");
        return sumfail();
    }
    const bool byrow = tok[0] == 'r';
    // This token is either the opening parenthesis of a group or already the target's name. Only
    // after a group is another token read for the target.
    int k = gettoken(tok, fp, 0, 78);
    bool grouped = false;
    std::vector<int16_t> members;
    if (ispunc(k, tok, '(')) {
        grouped = true;
        if (readgroup(src, nullptr, members) < 0) {
            rprintf("Error:  in getsum group specification.\n");
            return sumfail();
        }
        k = gettoken(tok, fp, 0, 78);
        if (k != TK_WORD) {
            rprintf("Error:  in getsum vector specification.\n");
            return sumfail();
        }
    }
    // The target is looked up in the default file only. A bank prefix is split off for the source,
    // not here.
    const int di = k == TK_WORD ? vam->find(tok) : -1;
    if (di < 0) {
        rprintf("\nError:  in getsum, cannot find vector %s.\n", k == TK_WORD ? tok : "");
        return sumfail();
    }
    const int drows = vam->getRows(di), dcols = vam->getCols(di);
    // Either orientation of a vector passes, 1 x n or n x 1. Only a target with both dimensions
    // above one is refused.
    if (drows > 1 && dcols > 1) {
        rprintf("\r\nDestination must be a vector, not a matrix\r\n");
        return sumfail();
    }
    const int srows = sv->getRows(si), scols = sv->getCols(si);
    // With the size divided by the columns, len is the target's length down its rows. A 12 x 1
    // target gives len 12 and dcols 1, and a 1 x 12 target gives len 1 and dcols 12, so the larger
    // of the two is the vector's length.
    const int len = dcols > 0 ? static_cast<int>(vam->getSize(di) / dcols) : 0;
    // Summing by rows yields one value for each row, and by columns one for each column: a 5 x 3
    // source needs 5 places for r and 3 for c.
    const int need = byrow ? srows : scols;
    if (need > len && need > dcols) {
        rprintf("\r\nTarget vector must be at least as big as source.\r\n");
        return sumfail();
    }
    const Vector<int> group = togroup(members);

    // Only one of these two holds data, depending on the source's type. Both live outside the
    // period loop so that declaring or sizing happens once and each period reuses the same object.
    Pmatrix pm;
    Matrix<float> m;
    std::string pmfile;
    if (stype == 'p') {
        // For a packed matrix the lag field serves as the index of its file name. A null name is
        // replaced by an empty string before the path is built.
        pmfile = pmfilepath(*sv, sv->getPmFile(sv->getLag(si)) ? sv->getPmFile(sv->getLag(si)) : "");
        if (pmfile.empty()) {
            const char* named = sv->getPmFile(sv->getLag(si));
            rprintf("Cannot open %s to define Packed Matrix.\n", named ? named : "");
            return sumfail();
        }
        if (pm.declare(*sv, srcname.c_str(), 0, 0, pmfile.c_str()) != 0) return sumfail();
    } else {
        try {
            m.resize(srows, scols);
        } catch (const Errors&) {
        }
        // A failed allocation shows up here as missing storage, since the exception above is
        // swallowed. A source with a zero dimension needs no storage and is let through.
        if (!m.hasstorage() && srows > 0 && scols > 0) {
            rprintf("Error:  problem reading matrix data\n");
            return sumfail();
        }
    }
    const int nout = dcols < len ? len : dcols;
    std::vector<float> buf(static_cast<size_t>(nout), 0.0f);

    // Narrows the fdates range to what both files cover. With fdates 1990 to 2010, a source of
    // 1995 to 2005 and a target of 1980 to 2000, the loop runs from 1995 to 2000. Where nothing
    // overlaps, first lies after last and no period is written.
    KDate first(fdates[0]), last(fdates[1]);
    for (const VamFile* f : {static_cast<const VamFile*>(sv), static_cast<const VamFile*>(vam)}) {
        if (first < KDate(f->getFirstYear())) first = KDate(f->getFirstYear());
        if (KDate(f->getLastYear()) < last) last = KDate(f->getLastYear());
    }
    int status = CMD_OK;
    if (addprintflag) rprintf("\n");
    for (KDate d = first; d <= last; d = d + 1) {
        const std::string dt = d.text('4');
        if (addprintflag) rprintf("Calculating %s.\n", dt.c_str());
        const int ts = sv->periodindex(d.tofloat(), false), td = vam->periodindex(d.tofloat(), false);
        // A date that either file cannot place is passed over, because a negative index must not
        // reach floatpos.
        if (ts < 0 || td < 0) continue;
        Vector<float> sums;
        if (stype == 'p') {
            if (pm.read(pmfile.c_str(), d.tofloat()) != 0) {
                rprintf("Error:  problem reading packed matrix data\n");
                status = CMD_ERR;
                break;
            }
            sums = byrow ? (grouped ? pm.grouprowsums(group) : pm.rowsums())
                         : (grouped ? pm.groupcolsums(group) : pm.colsums());
        } else {
            // Both factors are widened before multiplying, so that a large matrix does not
            // overflow int.
            const size_t n = static_cast<size_t>(srows) * static_cast<size_t>(scols);
            // One positioned read of the source's whole period.
            if (sv->readfloats(sv->floatpos(ts, si), m.block(), n) != n) {
                rprintf("Error:  problem reading matrix data\n");
                status = CMD_ERR;
                break;
            }
            sums = byrow ? (grouped ? m.grouprowsums(group) : m.rowsums())
                         : (grouped ? m.groupcolsums(group) : m.colsums());
        }
        // A failed sum leaves this period at zero rather than at the last
        // period's sums.
        std::fill(buf.begin(), buf.end(), 0.0f);
        if (!sums.data) {
            // The error is remembered but the loop goes on, so later periods are still computed.
            // Only a failed read or write breaks off.
            status = CMD_ERR;
        } else {
            for (int e = 0; e < sums.count && e < nout; ++e) buf[static_cast<size_t>(e)] = sums.data[e];
        }
        // The whole target is written, not just the sums: with 10 sums and a target of 12,
        // elements 11 and 12 become zero in each period written.
        if (vam->writefloats(vam->floatpos(td, di), buf.data(), buf.size()) != buf.size()) {
            rprintf("\nError:  cannot write %s into %s.\n", vam->getName(di), vam->filename());
            status = CMD_ERR;
            break;
        }
    }
    if (status != CMD_OK) getsumusage();
    if (addprintflag) rprintf("\n");
    // The floating-point flags are looked at once, after all periods, and cleared so that they are
    // not reported again by a later check. An answer of 27 replaces even an earlier error status
    // with CMD_ESC.
    if (fpstatus() & FPE_REPORTED) {
        fpclear();
        if (okcancel("In getsum", "Error") == 27) status = CMD_ESC;
    }
    return status;
}

namespace {
// Applies one distribution: the tokens up to the line end, read from the
// configuration file as they come, so a line of any length is taken whole.
void distribute(std::vector<float>& table, int rows, int cols, int c, bool extend, CmdSource* src, int period) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    std::vector<float> series(MAXOBS);
    for (;;) {
        int k = gettoken(tok, fp, 0, 78);
        if (k == TK_EOL || k == TK_EOF || k < 0) return;
        // Tokens between pairs that do not open a group are ignored.
        if (!(ispunc(k, tok, '('))) continue;
        std::vector<int16_t> rowsel;
        if (readgroup(src, nullptr, rowsel) < 0) {
            skipline(fp);
            return;
        }
        k = gettoken(tok, fp, 0, 78);
        // The group reader took the group's own ')'; a second one may follow.
        if (ispunc(k, tok, ')')) k = gettoken(tok, fp, 0, 78);
        // Only positive members count towards the divisor, and a group without one stops here,
        // before the division below.
        int positive = 0;
        for (int16_t r : rowsel)
            if (r > 0) ++positive;
        if (positive == 0) {
            // The rest is skipped only when the token just read did not already end the line.
            if (k != TK_EOL && k != TK_EOF) skipline(fp);
            return;
        }
        double value = 0;
        if (k == TK_NUMBER) {
            value = std::strtod(tok, nullptr);
        } else if (k == TK_WORD) {
            std::string name = tok;
            // For a column group the column number is appended to the name, so emp in column 3
            // reads the series emp3. A line led by a single column number uses the name as typed.
            if (extend) name += std::to_string(c);
            const int obs = obsno(period);
            if (getseries(name.c_str(), series.data(), nullptr, src, 1) != 0 || obs < 0 || obs >= MAXOBS) {
                skipline(fp);
                return;
            }
            value = series[static_cast<size_t>(obs)];
        } else {
            if (k != TK_EOL && k != TK_EOF) skipline(fp);
            return;
        }
        // The value is split evenly over the group: 6 over three rows adds 2 to each. The addition
        // accumulates, so a row named in two distributions of one column gets both shares. Members
        // count from 1, hence the minus one in the index.
        const double share = value / positive;
        for (int16_t r : rowsel)
            if (r > 0 && r <= rows && c >= 1 && c <= cols)
                table[static_cast<size_t>(r - 1) * static_cast<size_t>(cols) + static_cast<size_t>(c - 1)] +=
                    static_cast<float>(share);
    }
}
}  // namespace

// Reads both file names and the number format from the command line, then switches the shared
// tokenizer over to the configuration file, fills a table in memory and writes it out only when
// the whole configuration was accepted.
CmdStatus gidmakecmd(VamFile*, CmdSource* src, int) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    std::string names[2];
    for (std::string& n : names) {
        const int k = getpathtoken(tok, fp, 260);
        if (k != TK_WORD && k != TK_STRING) {
            if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) skipline(fp);
            gidusage();
            return CMD_ERR;
        }
        n = tok;
    }
    // The format used when the command gives no numbers. The decimals can only follow a width, so
    // a single number sets the width.
    int width = 8, decs = 3;
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_NUMBER) {
        width = std::atoi(tok);
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_NUMBER) decs = std::atoi(tok);
    }
    if (k != TK_EOL && k != TK_EOF) skipline(fp);
    // These limits hold for the printf fields below. A width of at least 1 also keeps the padding
    // of the heading, width - 1, from going negative.
    if (width < 1 || width > 40 || decs < 0 || decs > 20) {
        gidusage();
        return CMD_ERR;
    }
    if (refuseopenbankfile(names[1], "gidmake")) {
        gidusage();
        return CMD_ERR;
    }
    FILE* cfg = hostfopen(names[0], "r");
    if (!cfg) {
        rprintflong("Cannot open %s for reading.\n", names[0].c_str());
        gidusage();
        return CMD_ERR;
    }
    // Written beside its name and put in its place when the command ends: a
    // failed write or a refused configuration leaves the old file as it was.
    AtomicFile outfile(hostpath(names[1]));
    FILE* out = outfile.open();
    if (!out) {
        // The configuration file is a plain handle, so each way out after its opening has to close
        // it.
        std::fclose(cfg);
        rprintflong("Cannot open %s for saving.\n", names[1].c_str());
        gidusage();
        return CMD_ERR;
    }
    int status = CMD_OK;
    {
        InputStateGuard guard;
        boxinput = 'n';
        listmode = 'n';
        // The configuration's lines are data, not commands to echo.
        const int echo = addprintflag;
        addprintflag = 0;
        // Restores the echo flag however the block is left, including by an exception.
        struct EchoBack {
            int v;
            ~EchoBack() { addprintflag = v; }
        } echoback{echo};
        linelist = nullptr;
        // Empties the line buffer and drops any pushed-back character or token, so that the first
        // token comes from the configuration file and not from what is left of the gidmake
        // command.
        linebuf[0] = 0;
        linep = linebuf;
        lastch = '\n';
        pushch = 0;
        tokenback = 0;
        // Wraps the configuration file as a command source, which is the form readgroup and
        // getseries take.
        CmdSource cs;
        cs.fp = cfg;
        std::string mname;
        // Anything before the first word is passed over. Reaching the end of the file leaves the
        // name empty, which is refused below.
        for (;;) {
            k = gettoken(tok, cfg, 0, 78);
            if (k == TK_WORD) {
                mname = tok;
                break;
            }
            if (k == TK_EOF || k < 0) break;
        }
        // Rows, columns and period must follow the name on the same line, since a line end is no
        // number.
        int nums[3] = {0, 0, 0};
        bool ok = !mname.empty();
        for (int i = 0; i < 3 && ok; ++i) {
            k = gettoken(tok, cfg, 0, 78);
            if (k != TK_NUMBER) ok = false;
            else nums[i] = std::atoi(tok);
        }
        const int rows = nums[0], cols = nums[1], period = nums[2];
        // The product is formed in long long because 50000 x 50000 would overflow int. The limit
        // is on cells, so 5000 x 4000, at 20 million, is refused.
        if (ok && (rows < 1 || cols < 1 || static_cast<long long>(rows) * cols > 16000000LL)) ok = false;
        if (!ok) {
            rprintflong("Incorrect config file\r\n");
            gidusage();
            status = CMD_ERR;
        }
        std::vector<float> table;
        if (ok) {
            try {
                table.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0.0f);
            } catch (const std::bad_alloc&) {
                rprintf("Out of memory.\n");
                ok = false;
                status = CMD_ERR;
            }
        }
        // The rest of the header line.
        while (ok) {
            k = gettoken(tok, cfg, 0, 78);
            if (k == TK_EOL || k == TK_EOF || k < 0) break;
        }
        while (ok) {
            k = gettoken(tok, cfg, 0, 78);
            if (k == TK_EOF || k < 0) break;
            if (ispunc(k, tok, '(')) {
                std::vector<int16_t> colsel;
                if (readgroup(&cs, nullptr, colsel) < 0) {
                    rprintflong("Incorrect config file\r\n");
                    status = CMD_ERR;
                    ok = false;
                    break;
                }
                // One more ')' may close the column group; the text goes on
                // after it. Each member reads the same rest of the line: note
                // where it begins.
                long pos = linep - linebuf;
                k = gettoken(tok, cfg, 0, 78);
                if (ispunc(k, tok, ')')) pos = linep - linebuf;
                std::string rest(linebuf + pos);
                while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
                for (int16_t c : colsel) {
                    // Members that are zero or negative name no column to fill.
                    if (c <= 0) continue;
                    // The text alone, as a line of its own: its end is the
                    // end of the distribution, whatever it reads.
                    boxinput = 'y';
                    setboxline(rest);
                    distribute(table, rows, cols, c, true, &cs, period);
                }
                // Back to reading from the file. The boxed line and anything pushed back from it
                // are dropped, because the rest of the original line has been used up by the
                // columns.
                boxinput = 'n';
                linebuf[0] = 0;
                linep = linebuf;
                lastch = '\n';
                pushch = 0;
                tokenback = 0;
            } else if (k == TK_NUMBER) {
                // A line led by a plain number serves that one column and is read straight from
                // the file, with no copy needed as it is read once.
                distribute(table, rows, cols, std::atoi(tok), false, &cs, period);
            }
        }
        if (ok) {
            // The first line is itself a matin command giving the period, the row range and the
            // column range. For a matrix g of 3 rows and 2 columns, period 95 and width 8, it
            // reads: matin g 95 1 3 1 2 8.
            std::fprintf(out, "matin %s %d 1 %d 1 %d %d\r\n", mname.c_str(), period, rows, cols, width);
            std::fprintf(out, "#guide matrix\r\n");
            // The # and its padding fill one field, so the column numbers stand above their
            // values, which start after the row number's field.
            std::fprintf(out, "#%*s", width - 1, "");
            for (int c = 1; c <= cols; ++c) std::fprintf(out, "%*d", width, c);
            for (int r = 1; r <= rows; ++r) {
                std::fprintf(out, "\r\n%*d", width, r);
                for (int c = 1; c <= cols; ++c)
                    std::fprintf(out, "%*.*f", width, decs,
                                 static_cast<double>(table[static_cast<size_t>(r - 1) * static_cast<size_t>(cols) +
                                                           static_cast<size_t>(c - 1)]));
            }
        }
    }
    std::fclose(cfg);
    if (status != CMD_OK) {
        outfile.abort();
    } else if (!outfile.commit()) {
        rprintf("\nError:  cannot write %s.\n", names[1].c_str());
        status = CMD_ERR;
    }
    return status;
}
