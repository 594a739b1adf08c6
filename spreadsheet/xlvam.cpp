// The xl sub-commands that move VAM data: sectors of a vector over a range of
// years into blocks of cells and back, and a block of cells into chosen rows
// and columns of one year's matrix. Positions come as numbered groups, so
// sectors and cells need not be contiguous; consecutive cells go in one call.
#include <cstdlib>
#include <memory>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/vamrouter.h"
#include "matrix/vamfile.h"
#include "series/missing.h"
#include "series/workspace.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"

namespace {

bool xlvamended(int k) { return k == TK_EOL || k == TK_EOF; }

// Groups hold at most 499 members.
constexpr int XL_GROUPLIMIT = 500;
// The series buffer of xl vecread, by year index.
constexpr int XL_VECBUF = 1999;

// The VAM file named by the bank letter of name ("v.out"), or the default
// one when there is none; rest receives the name after the letter and point.
// noDefault: no letter and no default VAM file (the caller words the error).
VamFile* vamOf(const std::string& name, std::string& rest, bool& noDefault) {
    // A null result has two meanings, told apart by noDefault: true when a name without a letter
    // finds no default file, false when the letter given does not lead to a VAM file. Callers test
    // noDefault first for that reason.
    noDefault = false;
    if (name.size() > 1 && name[1] == '.') {
        // The name v.out gives rest out and slot 21, the letters counting from a = 0.
        rest = name.substr(2);
        const char letter = name[0];
        if (letter < 'a' || letter > 'z') return nullptr;
        const int slot = letter - 'a';
        if (banktype[slot] != 'v') return nullptr;
        return dynamic_cast<VamFile*>(banks[slot]);
    }
    rest = name;
    if (defvam < 0) {
        noDefault = true;
        return nullptr;
    }
    VamFile* vf = defaultvam();
    // A default number that leads to no file is reported in the same way as having no default.
    if (!vf) noDefault = true;
    return vf;
}

// Runs of consecutive numbers, in the order given: 2 3 4 7 8 gives (0,3) and
// (3,2) as (first member, length).
std::vector<std::pair<size_t, size_t>> runsOf(const std::vector<int16_t>& g) {
    std::vector<std::pair<size_t, size_t>> runs;
    // Each pass starts a run at i and moves j to the first member that is not one more than its
    // predecessor. Falling or repeated numbers break a run, so 3 2 and 5 5 each give two runs of
    // length 1. An empty group gives none.
    for (size_t i = 0; i < g.size();) {
        size_t j = i + 1;
        while (j < g.size() && g[j] == g[j - 1] + 1) ++j;
        runs.emplace_back(i, j - i);
        i = j;
    }
    return runs;
}

// The Excel column and row groups that open xl vecread and xl matread, with
// the refusals both commands word alike. 0, or -1 with the refusal printed.
int excelGroupsArg(CmdSource* src, std::vector<int16_t>& cg, std::vector<int16_t>& rg) {
    // The order is fixed: the column group must come before the row group.
    if (xlGroupArg(src, XL_GROUPLIMIT, "c", cg) != 0) {
        rprintf("The Excel column group must be preceeded by a c or a C\n");
        return -1;
    }
    if (xlGroupArg(src, XL_GROUPLIMIT, "r", rg) != 0) {
        rprintf("The Excel row group must be preceeded by an r or an R\n");
        return -1;
    }
    return 0;
}

// The direction of increasing dates for xl vecwrite and xl vecread (cmd), or
// -1 with the refusal printed.
int directionArg(CmdSource* src, const char* cmd, char& direction) {
    if (xlDirectionArg(src, direction) != 0) {
        rprintf("\nError:  in \"xl %s column row\", following argument must\n", cmd);
        rprintf("specify the direction:  \"down\", \"right\", \"up\", or \"left\".\n");
        return -1;
    }
    return 0;
}

// The start and end dates for xl vecwrite and xl vecread (cmd), from the
// current ones; -1 with the refusal printed when the end date is wanting.
int datesArg(CmdSource* src, const char* cmd, KDate& first, KDate& last) {
    // The f range fills in for dates that the line leaves out, so the callers get a full pair in
    // either case.
    first = fdatek[0];
    last = fdatek[1];
    if (xlDatesArg(src, first, last) == -1) {
        rprintf("\nError:  in \"xl %s <column> <row> <direction> <vector name> <start date>\"\n", cmd);
        rprintf("        next argument must specify the end date.\n");
        return -1;
    }
    return 0;
}

// The refusal of xl vecread and xl matread when name's letter names no VAM bank.
void notVamBank(const std::string& name) {
    // The first character is sure to be a bank letter here: vamOf returns null without noDefault
    // just when the name has a point in second place.
    rprintf("\nError:  %c is not a valid bank letter, or the specified bank is not a vam file.\n", name[0]);
}

// The first lines of the refusals of checkCells, one set per command.
struct CellWords {
    const char* columnsDown;  // cells down: not one column per sector
    const char* oneRow;       // cells down: not one row
    const char* rowsRight;    // cells right: not one row per sector
    const char* oneColumn;    // cells right: not one column
    const char* direction;    // neither down nor right
};

// The texts are matched to the members of CellWords by position, so a change of order there must
// be made in both tables.
constexpr CellWords vecwriteCells{
    "Error:  In xl vecwrite, when years run down the worksheet, the number of Excel columns\n",
    "Error:  In xl vecwrite, when years run down the worksheet, exactly one Excel row\n",
    "Error:  In xl vecwrite, when time run right across the worksheet, the number of Excel rows\n",
    "Error:  In xl vecwrite, when time run right across the worksheet, exactly one Excel column\n",
    "Error:  In xl vecwrite, direction must be \"right\", \"left\", \"up\", or \"down\".\n",
};

constexpr CellWords vecreadCells{
    "\n When years run down the worksheet, the number of Excel columns\n",
    "\nError:  in xl vecread, when years run down the worksheet, exactly one Excel row\n",
    "\n When time run right across the worksheet, the number of Excel rows\n",
    "\nError:  in xl vecread, when time run right across the worksheet, exactly one Excel column\n",
    "Error:  In xl vecread, direction must be \"right\" or \"down\".\n",
};

// The cells of nv sectors over years: years down, one column per sector from
// one row; years right, one row per sector from one column. 0, or -1 with the
// refusal printed.
int checkCells(const CellWords& w, char direction, const std::vector<int16_t>& cg, const std::vector<int16_t>& rg,
               int nv) {
    // Years run down, so each sector needs a column of its own and all start in the same row.
    // Three sectors take three columns and one row.
    if (direction == 'd') {
        if (static_cast<int>(cg.size()) != nv) {
            rprintf("%s", w.columnsDown);
            rprintf(" selected (%d) must equal the number of vector rows selected (%d)\n", static_cast<int>(cg.size()),
                    nv);
            return -1;
        }
        if (rg.size() != 1) {
            rprintf("%s", w.oneRow);
            rprintf(" (the row of the first year) must be selected.\n");
            return -1;
        }
    } else if (direction == 'r') {
        // The mirror case, with the years running to the right: three sectors take three rows, and
        // the single column is that of the first year.
        if (static_cast<int>(rg.size()) != nv) {
            rprintf("%s", w.rowsRight);
            rprintf(" selected (%d) must equal the number of vector rows selected (%d)\n", static_cast<int>(rg.size()),
                    nv);
            return -1;
        }
        if (cg.size() != 1) {
            rprintf("%s", w.oneColumn);
            rprintf(" (the column of the first year) must be selected.\n");
            return -1;
        }
    } else {
        // Up and left end here as well, so code after a successful check may treat anything but d
        // as right.
        rprintf("%s", w.direction);
        return -1;
    }
    return 0;
}

void vecwriteSyntax() {
    rprintf("Syntax for xl vecwrite:\n");
    rprintf(" xl vecwrite <vector><v(sectors )><c(columns)><r(rows)><direction>[<start>[<end>]]\n");
    rprintf(" where sectors are vector index values, rows and columns are spreadsheet positions,\n");
    rprintf(" direction is right or down (the direction of increasing dates), and start and end\n");
    rprintf(" are dates in Kuvo date format.\n");
}

// Reads the line in the order vector, sectors, columns, rows, direction, dates, then finds and
// loads the vector, and last copies it to the sheet in blocks. The checks all come before the
// first write. A return of -1 makes xlVecwrite print the syntax.
int vecwriteBody(CmdSource* src) {
    std::string name;
    const int k = xltoken(src, name);
    if (!xlWordish(k)) {
        // With no arguments at all there is no message here, since the syntax text printed by the
        // caller says enough.
        if (!xlvamended(k)) rprintf("Error:  In xl vecwrite, the first argument must be a valid vector name.\n");
        return -1;
    }
    std::vector<int16_t> vg, cg, rg;
    if (xlGroupArg(src, XL_GROUPLIMIT, "v", vg) != 0) {
        rprintf("Error:  In xl vecwrite, the vector row group must be preceeded by a v or a V\n");
        return -1;
    }
    if (xlGroupArg(src, XL_GROUPLIMIT, "c", cg) != 0) {
        rprintf("Error:  In xl vecwrite, the Excel column group must be preceeded by a c or a C\n");
        return -1;
    }
    if (xlGroupArg(src, XL_GROUPLIMIT, "r", rg) != 0) {
        rprintf("Error:  In xl vecwrite, the Excel row group must be preceeded by an r or an R\n");
        return -1;
    }
    char direction = 0;
    if (directionArg(src, "vecwrite", direction) != 0) return -1;
    const int nv = static_cast<int>(vg.size());
    if (checkCells(vecwriteCells, direction, cg, rg, nv) != 0) return -1;
    KDate first, last;
    if (datesArg(src, "vecwrite", first, last) != 0) return -1;
    // A number of decimals set by the user counts if it is below 10; otherwise two are written. So
    // 4 gives 4, while 12 gives 2.
    theExcel.setDecimals(decsgiven && prdecs < 10 ? prdecs : 2);

    std::string stem;
    bool noDefault = false;
    VamFile* vf = vamOf(name, stem, noDefault);
    if (noDefault) {
        // Nothing was written, so success would hide that the command did nothing.
        rprintf("Error:  In xl vecwrite, %s has no bank letter and no default Vam file is assigned.\n",
                name.c_str());
        return -1;
    }
    if (!vf) {
        rprintf("Error:  In xl vecwrite, %c is not a valid bank letter, or no bank loaded,\n or the specified bank is "
                "not a vam file.\n",
                name[0]);
        return -1;
    }
    const KDate vfirst(vf->getFirstYear()), vlast(vf->getLastYear());
    // Both count periods from the first year of the VAM file, and later serve as year indexes into
    // its data. For a file starting in 1990, the years 1995 to 2000 give 5 and 10, six years in
    // all.
    const int i1 = first - vfirst, i2 = last - vfirst;
    if (i1 < 0) {
        rprintf("Error:  In xl vecwrite, first date for xl is before beginning of Vam bank.\n");
        return -1;
    }
    if (i2 < 0) {
        rprintf("Error:  In xl vecwrite, in dates for xl command.\n");
        return -1;
    }
    if (i2 > nobs || vlast < last) {
        rprintf("Error:  In xl vecwrite, second date invalid in xl command.\n");
        return -1;
    }
    // This changes the f range shared by the whole program; the guard in xlVecwrite puts the old
    // one back.
    setfdate(0, first.tofloat());
    setfdate(1, last.tofloat());
    const int e = vf->find(stem.c_str());
    if (e < 0) {
        rprintf("Error:  In xl vecwrite, no such vector as %s\r\n", name.c_str());
        return -1;
    }
    const int type = vf->elemtype(e);
    if (type != 'v' && type != 'l') {
        rprintf("Error:  xl vecwrite only writes vectors.\n");
        return -1;
    }
    // The data pointer is tested along with the status, because the values are read straight
    // through it below.
    if (vf->loadcmd(stem.c_str(), 'x', 0) == -1 || !vf->loadeddata()) {
        rprintf("Error:  In xl vecwrite, cannot load vector.\n");
        return -1;
    }
    // The offsets i1 and i2 are of use as year indexes just when the frequencies agree, so this
    // must pass before the data is read.
    if (vfirst.frequency != first.frequency || vlast.frequency != last.frequency) {
        rprintf("Error:  In xl vecwrite, dates declared are not of the same frequency\n");
        rprintf("as the Vam bank dates.\n");
        return -1;
    }
    const float* data = vf->loadeddata();
    // The loaded vector lies year after year, with width values for each year, one per sector.
    const int width = vf->viewlen();
    // A sector outside the vector names no value to write.
    for (int16_t s : vg)
        if (s < 1 || s > width) {
            rprintf("Error:  In xl vecwrite, vector row %d is out of bounds for %s.\n", static_cast<int>(s),
                    name.c_str());
            return -1;
        }
    const int years = i2 - i1 + 1;
    const bool down = direction == 'd';
    // This is the group with one member per sector. The other one has exactly one member, as
    // checkCells made sure, and is read below as its element 0.
    const std::vector<int16_t>& cells = down ? cg : rg;
    std::vector<float> block;
    std::vector<const float*> rowsOf;
    // Sectors and cells are paired by their place in the groups, and just the cells need to be
    // consecutive for one call. With years down, sectors 1 5 6 2 3 and columns 2 3 4 7 8 make two
    // writes: sectors 1 5 6 to columns 2 to 4, then sectors 2 3 to columns 7 and 8.
    for (const auto& [start, len] : runsOf(cells)) {
        const int n = static_cast<int>(len);
        // The block takes the shape it will have on the sheet. Six years and a run of three
        // sectors make 6 rows by 3 columns when the years go down, and 3 by 6 when they go right.
        const int brows = down ? years : n, bcols = down ? n : years;
        block.assign(static_cast<size_t>(brows) * static_cast<size_t>(bcols), MISSING);
        rowsOf.resize(static_cast<size_t>(brows));
        for (int y = 0; y < years; ++y)
            for (int q = 0; q < n; ++q) {
                const int sector = vg[start + static_cast<size_t>(q)];
                // The sector is 1-based, the year index 0-based. With a width of 10, year index 5
                // and sector 3 lead to element 52.
                const float v = data[static_cast<size_t>(i1 + y) * static_cast<size_t>(width) +
                                     static_cast<size_t>(sector - 1)];
                const int br = down ? y : q, bc = down ? q : y;
                block[static_cast<size_t>(br) * static_cast<size_t>(bcols) + static_cast<size_t>(bc)] = v;
            }
        // The row pointers are set anew for each run, after assign, since assign may move the
        // block and the row length changes with the run.
        for (int r = 0; r < brows; ++r) rowsOf[static_cast<size_t>(r)] = block.data() + static_cast<size_t>(r) * bcols;
        // The top left cell of the run: its first column in the row of the first year, or the
        // column of the first year in its first row.
        const int col = down ? cg[start] : cg[0];
        const int row = down ? rg[0] : rg[start];
        // The blocks of earlier runs have been sent by now, and nothing here takes them back when
        // a later one fails.
        if (theExcel.WriteFloatArray(Excel::ColNumToLetters(col), row, bcols, brows, rowsOf.data()) != 0) {
            rprintf("Error:  In xl vecwrite, problem writing to spreadsheet.\n");
            return -1;
        }
    }
    return 0;
}

// The line has the sheet side first: columns, rows, direction, then the vector, its sectors and
// the dates. Each sector's cells are read and put into the loaded vector in turn, and the file is
// stored once at the end.
int vecreadBody(CmdSource* src) {
    std::vector<int16_t> cg, rg, vg;
    if (excelGroupsArg(src, cg, rg) != 0) return -1;
    char direction = 0;
    if (directionArg(src, "vecread", direction) != 0) return -1;
    std::string name;
    if (!xlWordish(xltoken(src, name))) {
        rprintf("\nError:  in xl vecread, a vector name must be supplied.\n");
        return -1;
    }
    if (xlGroupArg(src, XL_GROUPLIMIT, "v", vg) != 0) {
        rprintf("The vector row group must be preceeded by a v or a V\n");
        return -1;
    }
    const int nv = static_cast<int>(vg.size());
    if (checkCells(vecreadCells, direction, cg, rg, nv) != 0) return -1;
    KDate first, last;
    if (datesArg(src, "vecread", first, last) != 0) return -1;
    // Index 0 stands for the first year of the VAM file, unlike in xl read, where it is the
    // workspace start. That is why no conversion by tovamdates is needed here.
    std::vector<float> series(XL_VECBUF, MISSING);
    std::string stem;
    bool noDefault = false;
    VamFile* vf = vamOf(name, stem, noDefault);
    if (noDefault) {
        rprintf("\nError:  in xl vecread, %s has no bank letter and no default Vam file is assigned.\n",
                name.c_str());
        return -1;
    }
    if (!vf) {
        notVamBank(name);
        return -1;
    }
    const KDate vfirst(vf->getFirstYear()), vlast(vf->getLastYear());
    const int i1 = first - vfirst, i2 = last - vfirst;
    // Must pass before i1 is used as an offset into series, which has XL_VECBUF places.
    if (xlDateSpan(i1, i2, XL_VECBUF) != 0) return -1;
    // putseries is given no dates, so the range is set here before the loop. The guard in
    // xlVecread restores it.
    setfdate(0, first.tofloat());
    setfdate(1, last.tofloat());
    const int e = vf->find(stem.c_str());
    if (e < 0) {
        rprintf("\r\nNo such vector as %s\r\n", name.c_str());
        return -1;
    }
    const int type = vf->elemtype(e);
    if (type != 'v' && type != 'l') {
        rprintf("\nError:  xl vecread only reads vectors.\n");
        return -1;
    }
    if (vf->loadcmd(stem.c_str(), 'x', 0) == -1) {
        rprintf("\nError:  in xl command, cannot load vector.\n");
        return -1;
    }
    if (vfirst.frequency != first.frequency || vlast.frequency != last.frequency) {
        rprintf("\nError:  in xl, dates declared are not of the same frequency\n");
        rprintf("as the Vam bank dates.\n");
        return -1;
    }
    const int years = i2 - i1 + 1;
    std::vector<float> values(static_cast<size_t>(years));
    int result = 0;
    bool wrote = false;
    // The k-th sector takes the k-th column when the years go down, or the k-th row when they go
    // right. With columns 2 3, row 5 and sectors 4 7 going down, the cells from B5 fill sector 4
    // and those from C5 sector 7.
    for (int k = 0; k < nv; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const std::string col = Excel::ColNumToLetters(direction == 'd' ? cg[kk] : cg[0]);
        const int row = direction == 'd' ? rg[0] : rg[kk];
        // A failed read ends the command at once, before store is reached, while a failed
        // putseries lets the loop go on.
        if (theExcel.ReadNumberArray(col, row, direction, years, values.data(), false) != 0) return -1;
        // The same positions are overwritten for each sector, as the dates are common to all; the
        // rest of the buffer stays MISSING.
        std::copy(values.begin(), values.end(), series.begin() + i1);
        // Every sector is tried; one failed write fails the command.
        if (vf->putseries(vg[kk], series.data(), 0) == -1) {
            rprintf("\nError:  in xl, cannot write vector to vam bank.\n");
            result = -1;
        } else {
            wrote = true;
        }
    }
    // One store serves all sectors and is skipped if none was put. After a good store the command
    // still reports -1 if any sector failed.
    if (wrote && vf->store() == -1) {
        rprintf("\nError:  in xl, cannot write vector to vam bank.\n");
        return -1;
    }
    return result;
}

// Copies a block of cells into chosen rows and columns of a matrix at one date. The whole block is
// read from the sheet before the matrix is loaded, and store comes last, once each index has been
// checked.
int matreadBody(CmdSource* src) {
    std::vector<int16_t> cg, rg, mc, mr;
    if (excelGroupsArg(src, cg, rg) != 0) return -1;
    std::string name;
    if (!xlWordish(xltoken(src, name))) {
        rprintf("\nError:  in xl matread, the matrix name must be supplied.\n");
        return -1;
    }
    if (xlGroupArg(src, XL_GROUPLIMIT, "c", mc) != 0) {
        rprintf("The matrix column group must be preceeded by a c or a C\n");
        return -1;
    }
    if (xlGroupArg(src, XL_GROUPLIMIT, "r", mr) != 0) {
        rprintf("The matrix row group must be preceeded by an r or an R\n");
        return -1;
    }
    // The groups are paired by place: the k-th Excel row feeds the k-th matrix row listed, and
    // columns likewise. Their lengths must therefore agree, though the numbers may be in any
    // order.
    const int nr = static_cast<int>(rg.size()), nc = static_cast<int>(cg.size());
    if (nr != static_cast<int>(mr.size())) {
        rprintf("The number of Excel rows (%d) must equal the number of matrix rows(%d)\n", nr,
                static_cast<int>(mr.size()));
        return -1;
    }
    if (nc != static_cast<int>(mc.size())) {
        rprintf("The number of Excel columns (%d) must equal the number of matrix columns(%d)\n", nc,
                static_cast<int>(mc.size()));
        return -1;
    }
    KDate date, unused;
    // xlDatesArg fills a pair of dates, but a matrix is read for one date, so the second is
    // dropped. There is no fallback to the f range here as there is in datesArg.
    if (xlDatesArg(src, date, unused) == -1) {
        rprintf("\nError: in \"xl matread\" command, you must provide a valid date.\n");
        return -1;
    }
    std::string stem;
    bool noDefault = false;
    VamFile* vf = vamOf(name, stem, noDefault);
    if (noDefault) {
        rprintf("\nError:  \"xl matread\" command works only with Vam files.\n");
        return -1;
    }
    if (!vf) {
        notVamBank(name);
        return -1;
    }
    // This offset serves just to check the date against the range; the load below is given the
    // date itself.
    const int t = date - KDate(vf->getFirstYear());
    if (t < 0) {
        rprintf("\nError:  Date for xl is before beginning of workspace bank.\n");
        return -1;
    }
    if (t > nobs) {
        rprintf("\nError:  Date invalid in xl command.\n");
        return -1;
    }
    // With an empty group there is nothing to copy, which counts as success. It also keeps the
    // calls below from getting empty lists.
    if (nr < 1 || nc < 1) return 0;
    // The groups hold 16-bit numbers and ReadNumberMatrix is given arrays of int, so they are
    // copied into wider ones.
    std::vector<int> cols(cg.begin(), cg.end()), rows(rg.begin(), rg.end());
    // 1-based, row k and column j from the k-th row and j-th column listed.
    std::vector<float> cells(static_cast<size_t>(nr + 1) * static_cast<size_t>(nc + 1), 0.0f);
    std::vector<float*> block(static_cast<size_t>(nr + 1));
    // Row 0 and column 0 are padding that lets the indexes start at 1. For two rows and three
    // columns there are 12 floats, block[1] starts at element 4, and the first cell is
    // block[1][1], element 5.
    for (int k = 0; k <= nr; ++k) block[static_cast<size_t>(k)] = cells.data() + static_cast<size_t>(k) * (nc + 1);
    if (theExcel.ReadNumberMatrix(cols.data(), nc, rows.data(), nr, block.data()) != 0) return -1;
    const int e = vf->find(stem.c_str());
    if (e < 0) {
        rprintf("\r\nNo such matrix as %s\r\n", name.c_str());
        return -1;
    }
    if (vf->elemtype(e) != 'm') {
        rprintf("\nError:  \"xl matread\" operates on a matrix.\n");
        return -1;
    }
    // The load is for the one date given. The data pointer is checked as well, because the cells
    // are written straight through it.
    if (vf->loadcmd(stem.c_str(), 'y', date.tofloat()) == -1 || !vf->loadeddata()) {
        rprintf("\r\nLoad of destination failed in \"xl matread.\"\r\n");
        return -1;
    }
    const int mrows = vf->rows(e), mcols = vf->cols(e);
    // The counts are compared first, but the single indexes still need their own test below: one
    // row is not too many for a matrix of five, yet it may be row 9.
    if (nr > mrows) {
        rprintf("\nError:  too many Excel rows for Vam matrix.\n");
        return -1;
    }
    if (nc > mcols) {
        rprintf("\nError:  too many Excel cols for Vam matrix.\n");
        return -1;
    }
    float* m = vf->loadeddata();
    for (int k = 1; k <= nr; ++k) {
        // The list of matrix rows starts at 0 while k starts at 1, hence the shift; the same goes
        // for the columns.
        const int row = mr[static_cast<size_t>(k - 1)];
        if (row < 1 || row > mrows) {
            rprintf("\nError:  row index is out of bounds for Vam matrix.\n");
            return -1;
        }
        for (int j = 1; j <= nc; ++j) {
            const int col = mc[static_cast<size_t>(j - 1)];
            if (col < 1 || col > mcols) {
                rprintf("\nError:  column index is out of bounds for Vam matrix.\n");
                return -1;
            }
            // The matrix lies row after row with mcols values in each, and row and col are
            // 1-based. In a matrix of five columns, row 2 and column 3 lead to element 7.
            m[static_cast<size_t>(row - 1) * static_cast<size_t>(mcols) + static_cast<size_t>(col - 1)] =
                block[static_cast<size_t>(k)][j];
        }
    }
    // The loop changed just the loaded copy, so this call is what takes the new values to the
    // file.
    if (vf->store() == -1) {
        rprintf("\nError:  in xl, cannot write vector to vam bank.\n");
        return -1;
    }
    return 0;
}

}  // namespace

// The guard stands outside the try block, so the f range that vecwriteBody changes is restored
// after an exception too. Each refusal returned by the body is followed by the syntax text,
// whereas an exception gives one message.
int xlVecwrite(CmdSource* src) {
    FdatesGuard keep;
    try {
        if (vecwriteBody(src) == 0) return 0;
        vecwriteSyntax();
        return -1;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel vecwrite command.\n");
        return -1;
    }
}

// Needs the guard for the same reason as xlVecwrite, but prints no syntax text: the message from
// vecreadBody stands alone.
int xlVecread(CmdSource* src) {
    FdatesGuard keep;
    try {
        return vecreadBody(src) == 0 ? 0 : -1;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel vecread command.\n");
        return -1;
    }
}

// No guard is needed here, since matreadBody passes its date to the load and does not set the f
// range.
int xlMatread(CmdSource* src) {
    try {
        return matreadBody(src) == 0 ? 0 : -1;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel matread command.\n");
        return -1;
    }
}
