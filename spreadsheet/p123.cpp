// p123 and rp123: a column (or row) of dates and one column (or row) a series
// over them, written through WK1File as the names are read, so that a sheet
// of thousands of series never waits for the whole list.
#include "spreadsheet/p123.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "lang/output.h"
#include "lang/options.h"
#include "lang/tokens.h"
#include "series/getseries.h"
#include "lang/groupspec.h"
#include "series/kdate.h"
#include "series/missing.h"
#include "series/workspace.h"
#include "spreadsheet/filearg.h"
#include "spreadsheet/wk1file.h"

namespace {

constexpr char kPrefix = '^';

// The sheet of one command: where its dates and series go and how many
// series are in it so far.
struct P123Sheet {
    WK1File& file;
    bool rows;    // rp123: a series a row, the dates across row 0
    int limit;
    KDate first;  // the first date
    int start;    // its workspace index
    int n;        // the number of dates
    int width = 9;
    int decimals = 3;
    int written = 0;
    std::vector<float> values = std::vector<float>(WORKLEN);

    // Date k (1..n, or 0 for the heading) of series slot s (1.., or 0 for the dates).
    int row(int s, int k) const { return rows ? s : k; }
    int column(int s, int k) const { return rows ? k : s; }

    void dates() {
        file.writeLabel(0, 0, "Dates", kPrefix);
        char text[KDATE_TEXTLEN];
        for (int k = 1; k <= n; ++k)
            file.writeLabel(row(0, k), column(0, k), (first + (k - 1)).format(text, yearformat), kPrefix);
    }

    // Fetches one series and writes its name, its column width and its
    // values: 0, or -1 after the message.
    int series(const std::string& name, CmdSource* src) {
        if (written == limit) {
            rprintf("\nNo more than %d series will fit.\n", limit);
            return CMD_ERR;
        }
        if (getseries(name.c_str(), values.data(), nullptr, src, 1) != 0) {
            rprintf("Continuing anyway.\n");
            std::fill(values.begin(), values.end(), 0.0f);
        } else if (curfreq != 0 && curfreq != first.frequency) {
            rprintf("\n %s has the wrong frequency.\n", name.c_str());
            return CMD_ERR;
        }
        const int s = ++written;
        file.writeLabel(row(s, 0), column(s, 0), name.c_str(), kPrefix);
        file.writeColWidth(s, width);
        for (int k = 1; k <= n; ++k) file.writeNumber(row(s, k), column(s, k), values[start + k - 1], decimals);
        return CMD_OK;
    }

    // The names up to the ';', each series written as it comes.
    CmdStatus names(CmdSource* src, FILE* fp) {
        char tok[LINEBUF_SIZE];
        int k;
        for (;;) {
            k = gettoken(tok, fp, 0, 78);
            if (k == ';') break;
            if (k == TK_EOF || k == TK_ABORT) return unfinished(k);
            if (k != TK_WORD) continue;
            const std::string name = tok;
            const int next = gettoken(tok, fp, 0, 78);
            const bool atend = next == TK_EOF || next == TK_ABORT;
            if (next == '(') {
                std::vector<int16_t> members;
                if (readgroup(src, nullptr, members) <= 0) {
                    rprintf("\r\nGroup definition invalid\r\n");
                    return CMD_ERR;
                }
                for (const int16_t m : members)
                    if (series(kformat("%s%d", name.c_str(), static_cast<int>(m)), src) != CMD_OK) return CMD_ERR;
            } else {
                if (!atend) ungettoken();
                if (series(name, src) != CMD_OK) return CMD_ERR;
            }
            if (atend) return unfinished(next);
        }
        return CMD_OK;
    }

    void dimensions() { file.writeRange(0, 0, row(written, n), column(written, n)); }

    // The input ended (or was stopped) before the ';': the command fails,
    // and with it the sheet.
    CmdStatus unfinished(int kind) {
        // The lookup's search for a subscript may have met the end as well
        // and pushed back the token before it; there is nothing more to read.
        tokenback = 0;
        if (kind == TK_EOF) rprintf("\nThe series names must end with a ';'.\n");
        return CMD_ERR;
    }
};

// A whole number after the dates: false, after the message, when it does not
// fit the byte (or the four bits) it goes into.
bool wholenumber(const char* tok, double most, const char* message, int& out) {
    const double v = std::strtod(tok, nullptr);
    if (!(v <= most)) {
        rprintf(message, tok, static_cast<int>(most));
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

}  // namespace

CmdStatus p123(CmdSource* src, const CmdEntry& e) {
    const bool rows = e.k1 == 'r';
    const int limit = rows ? RP123_MAXSERIES : P123_MAXSERIES;
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];

    std::string path;
    const int fk = sheetfiletoken(fp, path);
    if (fk != TK_WORD && fk != TK_STRING) {
        rprintf("\nNeed filename for spreadsheet.\n");
        return CMD_ERR;
    }
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        rprintf("\nNeed dates!\n");
        return CMD_ERR;
    }
    const KDate date1(tok);
    const KDate base(static_cast<short>(wsbaseyear), static_cast<short>(wsfirstmonth), date1.frequency);
    if ((date1 < base) != 0 || date1.wsindex() < 0) {
        rprintf("\n First date is before beginning of workspace bank.\n");
        return CMD_ERR;
    }
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        rprintf("\nNeed two dates. \n");
        return CMD_ERR;
    }
    const KDate date2(tok);
    if (date2.wsindex() >= nobs) {
        rprintf("\n Second date is too far out.  \n");
        return CMD_ERR;
    }
    // A second date before the first would leave no dates and a range that
    // ends before it starts.
    if (date2.wsindex() < date1.wsindex()) {
        rprintf("\n Second date is before the first.\n");
        return CMD_ERR;
    }

    // Width and decimals go into a byte and four bits of the records; both
    // are checked before the file is touched.
    int width = 9, decimals = 3;
    int k = gettoken(tok, fp, 0, 78);
    bool taken = k == TK_NUMBER;
    if (taken) {
        if (!wholenumber(tok, 255, "\n Width %s is more than %d.\n", width)) return CMD_ERR;
        k = gettoken(tok, fp, 0, 78);
        taken = k == TK_NUMBER;
        if (taken && !wholenumber(tok, 15, "\n %s decimals are more than %d.\n", decimals)) return CMD_ERR;
    }
    const bool ended = k == TK_EOF || k == TK_ABORT;
    if (!taken && !ended && k != TK_EOL) ungettoken();
    // A name ending in a slash is a folder; otherwise the name the sheet gets
    // must not be one.
    const bool slash = path.back() == '/' || path.back() == '\\';
    const std::string target = slash ? path : wk1FileName(path);
    if (refusefolder(target, target)) return CMD_ERR;

    WK1File file(path);
    if (!file.isOpen()) {
        rprintf("Error: Can't open %s. Make sure the file isn't already open.\n", file.path().c_str());
        return CMD_ERR;
    }
    P123Sheet sheet{file, rows, limit, date1, date1.wsindex(), date2.wsindex() - date1.wsindex() + 1};
    sheet.width = width;
    sheet.decimals = decimals;
    sheet.dates();
    if (k != TK_WORD) rprintf("Give up to %d series names, terminated by a ';'.\n", limit);
    // A command that fails on its way through the names leaves the file of
    // that name as it was: the sheet is only put in its place whole.
    const CmdStatus r = ended ? sheet.unfinished(k) : sheet.names(src, fp);
    if (r != CMD_OK) {
        file.abandon();
        return r;
    }
    sheet.dimensions();
    return file.finish() ? CMD_OK : CMD_ERR;
}
