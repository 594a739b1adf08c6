// The gridtype command: reads its file, dates and series names with their
// precisions, fetches the series into one table, writes the table file and
// the save file's lines, and hands the table to the window.
#include "matrix/gridtype.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "platform/host.h"
#include "series/getseries.h"
#include "series/missing.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

GridTable gridtable;
void (*gridtypehook)(GridTable&& table, bool modal) = nullptr;

namespace {
constexpr size_t kNameMax = 32;

// The date of a row in its float form, as the file and the grid write it.
std::string datecell(const KDate& d) { return kformat("%9.3f ", static_cast<double>(d.tofloat())); }

std::string valuecell(float v, int precision) { return kformat(" %10.*f", precision, static_cast<double>(v)); }

void callingformat() {
    rprintf("Calling format is:\n");
    rprintf("gridty [\"file\" <filename>] [<stdate>] [<enddate>] series1 [<precision>] series2 [<precision>] "
            "series3  [<precision>] ...\n");
}

// The grid's own file, written beside its name and put in its place when
// the command ends: a write that fails (a full disk) leaves the old file. A
// command refused after the file was opened leaves it empty, as it did when
// the file was opened in place.
struct GridFile {
    std::unique_ptr<AtomicFile> file;
    std::string name;
    FILE* fp = nullptr;
    ~GridFile() {
        if (fp) file->commit();
    }
};
}  // namespace

std::string GridTable::celltext(int row, int col) const {
    if (row < 0 || col < 0 || row > rows || col > count()) return {};
    if (row == 0) return col == 0 ? std::string("Dates") : names[static_cast<size_t>(col - 1)];
    if (col == 0) return datecell(gridstart + (row - 1));
    return valuecell(value(row - 1, col - 1), precision[static_cast<size_t>(col - 1)]);
}

CmdStatus gridtycmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    double start = tdates[0], end = tdates[1];
    GridFile out;

    int k = gettoken(tok, fp, 0, 260);
    if (k == TK_WORD && std::strcmp(tok, "file") == 0) {
        // A name with folders ("sub/x.txt") is one name, as edd takes it.
        getpathtoken(tok, fp, 260);
        // Binary: the file's lines end in CR LF, written as such.
        out.file = std::make_unique<AtomicFile>(hostpath(tok));
        out.name = tok;
        out.fp = out.file->open();
        if (!out.fp) {
            rprintf("Cannot open %s.\n", tok);
            skipline(fp);
            return CMD_ERR;
        }
    } else {
        ungettoken();
    }
    if (gettoken(tok, fp, 0, 78) == TK_NUMBER) {
        start = texttodouble(tok);
        if (gettoken(tok, fp, 0, 78) == TK_NUMBER)
            end = texttodouble(tok);
        else
            ungettoken();
    } else {
        ungettoken();
    }

    GridTable t;
    int precision = formatgiven ? prdecs : 3;
    auto fail = [] {
        callingformat();
        return CMD_ERR;
    };
    for (;;) {
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_EOL || k == ';' || k == TK_EOF || k == TK_ABORT || host().escapePressed()) break;
        if (k == ',') continue;
        if (k != TK_WORD) {
            rprintf("Invalid variable name in position %d.\n", t.count());
            skipline(fp);
            return fail();
        }
        t.names.emplace_back(tok, std::min(std::strlen(tok), kNameMax));
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_EOF || k == TK_ABORT) return CMD_OK;
        if (k == TK_NUMBER) {
            const double p = texttodouble(tok);
            if (p < 0 || p > 10) {
                rprintf("Error:  in gridtype, illegal precision specified (%d).\n", static_cast<int>(p));
                return fail();
            }
            precision = static_cast<int>(p);
        } else {
            ungettoken();
        }
        t.precision.push_back(precision);
        if (t.count() == kGridMaxSeries) {
            // The table keeps the first 400; the rest of the line is not read.
            rprintf("mattype handles a maximum of %d variables.\n", kGridMaxSeries);
            if (k != TK_NUMBER) k = gettoken(tok, fp, 0, 78);  // the token given back above
            if (k != TK_EOL && k != ';' && k != TK_EOF && k != TK_ABORT) skipline(fp);
            break;
        }
    }
    if (t.names.empty()) {
        rprintf("Calling format is:\n");
        rprintf("gridty [\"file\" <filename>] [<stdate>] [<enddate>]\n");
        rprintf("   series1 series2 series3 ... ;\n");
        return CMD_OK;
    }

    const int first = obsno(start);
    const int f1 = curfreq;
    const int last = obsno(end);
    const int f2 = curfreq;
    if (first < 0 || last < 0) return fail();
    if (f1 != f2) {
        rprintf("\nError:  in Gridty command, the dates you provided are of different frequencies.\n");
        return fail();
    }
    if (last < first || last >= nobs) {
        rprintf("\nError:  in Gridty command, the dates must run forward inside the workspace.\n");
        return fail();
    }
    t.rows = last - first + 1;
    t.gridstart = KDate(static_cast<float>(start));
    t.values.assign(static_cast<size_t>(t.rows) * t.names.size(), 0.0f);
    static float buf[WORKLEN];
    for (int c = 0; c < t.count(); ++c) {
        char name[80];
        std::snprintf(name, sizeof name, "%s", t.names[static_cast<size_t>(c)].c_str());
        if (getseries(name, buf, nullptr, src, 0) != 0) {
            rprintf("Failed to find %s.\n", name);
            return fail();
        }
        if (curfreq != 0 && curfreq != f1) {
            rprintf("%s has wrong frequency.\n", name);
            return fail();
        }
        for (int r = 0; r < t.rows; ++r)
            t.values[static_cast<size_t>(r) * t.names.size() + static_cast<size_t>(c)] = buf[first + r];
    }

    auto valueof = [&](int r, int c) {
        const float v = t.value(r, c);
        return ismissing(v) ? std::string("       -0.0") : valuecell(v, t.precision[static_cast<size_t>(c)]);
    };
    if (out.fp) {
        std::string text = "\r\n\"  Date\"";
        for (const std::string& n : t.names) text += kformat(" \"%8s\"", n.c_str());
        text += "\r\n";
        for (int r = 0; r < t.rows; ++r) {
            text += datecell(t.gridstart + r);
            for (int c = 0; c < t.count(); ++c) text += valueof(r, c);
            text += "\r\n";
        }
        std::fwrite(text.data(), 1, text.size(), out.fp);
        out.fp = nullptr;
        if (!out.file->commit()) {
            rprintf("\nError:  cannot write %s (%s).\n", out.name.c_str(), out.file->error().c_str());
            return CMD_ERR;
        }
    }
    if (saveflag == 'y' && savefp) {
        std::string text = "\n   Date   ";
        for (const std::string& n : t.names) text += kformat(" %10s", n.c_str());
        text += "\n";
        for (int r = 0; r < t.rows; ++r) {
            if (zipflag == 'n') {
                text += datecell(t.gridstart + r);
                for (int c = 0; c < t.count(); ++c) text += valueof(r, c);
            }
            text += "\n";
        }
        std::fputs(text.c_str(), savefp);
    }
    const bool modal = boxinput == 'n';
    if (gridtypehook)
        gridtypehook(std::move(t), modal);
    else
        gridtable = std::move(t);
    return CMD_OK;
}
