// The packed-matrix text readers pmatin (the sparse layout pmpunch writes)
// and pmatin1 (every row with every column). Both read the lines after their
// command twice: once for the structure and the periods, once for the
// values, so that only the structure bitmap and one row are held however
// large the matrix.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/elemcmds.h"
#include "matrix/matcmds.h"
#include "matrix/matconv.h"
#include "matrix/pmatrix.h"
#include "matrix/vamfile.h"
#include "platform/atomicfile.h"
#include "platform/binio.h"
#include "platform/paths.h"
#include "series/workspace.h"

namespace {
constexpr size_t PMLINE = 3499;     // characters of a data line taken at a time
constexpr int ZEROCHUNK = 16000;    // floats of the zero fill written at once
constexpr size_t MAXPMNAME = 19;
constexpr size_t MAXPMFILE = 31;

std::string pmatdate(float date) { return KDate(date).text('4'); }

// Where the next data line of the reader's source begins, so that a second
// pass can start there again and a pass that meets the next command can
// give its line back.
struct LinePos {
    long filepos = 0;
    size_t listpos = 0;
};
LinePos here(FILE* fp) {
    LinePos p;
    if (listmode == 'y')
        p.listpos = linepos;
    else
        p.filepos = std::ftell(fp);
    return p;
}
bool goback(FILE* fp, const LinePos& p) {
    linebuf[0] = 0;
    linep = linebuf;
    lastch = '\n';
    pushch = 0;
    tokenback = 0;
    if (listmode == 'y') {
        linepos = p.listpos;
        return true;
    }
    return p.filepos >= 0 && std::fseek(fp, p.filepos, SEEK_SET) == 0;
}
bool hasdatalines(FILE* fp, const char* cmd) {
    if (listmode == 'y' || (boxinput == 'n' && fp && std::ftell(fp) >= 0)) return true;
    rprintf("\nError:  %s reads its data from the lines that follow it in an add file.\n", cmd);
    return false;
}

size_t firstnonblank(const std::string& line) {
    size_t b = 0;
    while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
    return b;
}
bool blankfrom(const std::string& line, size_t at) {
    for (size_t i = at; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') return false;
    return true;
}
bool isdig(char c) { return c >= '0' && c <= '9'; }

// The matrix being built: its shape, the structure, and (second pass) the
// output file with the place of each row in a period's block.
struct Build {
    VamFile* vam = nullptr;
    FILE* fp = nullptr;
    std::string name;
    int rows = 0, cols = 0, pnum = 0;
    int rowbytes = 0;
    std::vector<unsigned char> bits;
    // The file is written beside its name and put in its place when the
    // command ends, unless a write into it failed (a full disk): the old
    // file then stays as it was.
    std::unique_ptr<AtomicFile> file;
    FILE* out = nullptr;
    bool writefailed = false;
    PmatHeader h;
    std::vector<long long> rowstart;
    long long block = 0;  // byte position of the current period's block
};

// The stored columns (from 1) of row (from 1), ascending, from the bitmap.
void rowcolumns(const Build& b, int row, std::vector<int>& list) {
    list.clear();
    const unsigned char* r = b.bits.data() + static_cast<size_t>(row - 1) * static_cast<size_t>(b.rowbytes);
    for (int byte = 0; byte < b.rowbytes; ++byte) {
        // Only the set bits are visited, high bit (lowest column) first.
        unsigned x = r[byte];
        while (x) {
            const int k = std::countl_zero(static_cast<unsigned char>(x));
            list.push_back(byte * 8 + k + 1);
            x &= ~(0x80u >> k);
        }
    }
}

bool writerow(Build& b, int row, const std::vector<float>& vals) {
    if (vals.empty()) return true;
    std::vector<unsigned char> raw(4 * vals.size());
    for (size_t k = 0; k < vals.size(); ++k) putf32(raw.data() + 4 * k, vals[k]);
    const long long pos = b.block + 4LL * b.rowstart[static_cast<size_t>(row - 1)];
    if (pos > 0x7fffffffLL || !writeat(b.out, static_cast<long>(pos), raw.data(), raw.size())) {
        b.writefailed = true;
        rprintf("\nError:  cannot write the values of row %d into the packed matrix file.\n", row);
        return false;
    }
    return true;
}

// One pass over the sparse text (pass 1 the structure, pass 2 the values):
// the number of periods found, or -1 after a message.
int sparsepass(Build& b, int pass) {
    int nper = 0;
    bool inper = false;
    int recs = 0;
    std::string line;
    std::vector<int> cols;
    std::vector<float> vals;
    auto fail = [&](int status) {
        if (pass == 1) rprintf("Errors found in reading. ScanP failed.\n");
        return status;
    };
    for (;;) {
        const LinePos at = here(b.fp);
        if (readdataline(b.fp, line, PMLINE) != 0) break;
        const size_t s = firstnonblank(line);
        const char c0 = s < line.size() ? line[s] : '\n';
        if (c0 == '\n' || c0 == '\r' || c0 == '#') continue;
        if (c0 == ';') {
            inper = false;
            continue;
        }
        if (line.compare(s, 6, "pmatin") == 0) {
            size_t e = s + 6;
            const bool plain = e >= line.size() || line[e] == ' ' || line[e] == '\t';
            while (e < line.size() && (line[e] == ' ' || line[e] == '\t')) ++e;
            size_t w = e;
            while (w < line.size() && line[w] != ' ' && line[w] != '\t' && line[w] != '\r' && line[w] != '\n') ++w;
            if (plain && line.compare(e, w - e, b.name) == 0 && w - e == b.name.size()) continue;
            // The next matrix's command: the script goes on with it.
            if (pass == 2) goback(b.fp, at);
            break;
        }
        if (!isdig(c0)) {
            rprintf("Error:  bad line in datafile.\n");
            return fail(-1);
        }
        char* end = nullptr;
        const double first = std::strtod(line.c_str() + s, &end);
        const size_t after = static_cast<size_t>(end - line.c_str());
        if (!inper || (first > 1900 && blankfrom(line, after))) {
            if (first == 0) continue;
            // A number no date can be is out of range like any other year.
            const float date = first < 1e6 ? static_cast<float>(first) : -1.0f;
            const std::string dt = pmatdate(date);
            const int p = b.vam->periodindex(date, false);
            if (pass == 1) {
                if (addprintflag == 1) rprintf("Matrix %2d is being scanned. Year %s\n", b.pnum, dt.c_str());
                if (p < 0) {
                    rprintf("Error: Year is out of range: %s\n", dt.c_str());
                    return fail(-1);
                }
            } else {
                if (p < 0) return -1;
                b.block = b.h.blockpos(p);
                if (addprintflag == 1) rprintflong(" Writing packed matrix for period %s.\n", dt.c_str());
            }
            inper = true;
            recs = 0;
            ++nper;
            continue;
        }
        if (!(first >= 1 && first <= b.rows)) {
            rprintf("Row number out of range in %4d\n", first > 0 && first < 1e9 ? static_cast<int>(first) : 0);
            return fail(-1);
        }
        const int row = static_cast<int>(first);
        int16_t pos = static_cast<int16_t>(std::min<size_t>(after, 32000));
        int count = 0;
        if (readintnum(line, b.fp, &pos, &count) != 0) {
            rprintf("Errors in getting number on nonzeros in row %4d\n", row);
            return fail(-1);
        }
        if (pass == 2) {
            rowcolumns(b, row, cols);
            vals.assign(cols.size(), 0.0f);
        }
        if (count > 0) {
            // The pairs begin on the next line.
            pos = static_cast<int16_t>(std::min<size_t>(line.size(), 32000));
            for (int k = 0; k < count; ++k) {
                int col = 0;
                float v = 0;
                if (readintnum(line, b.fp, &pos, &col) != 0 || readfloatnum(line, b.fp, &pos, 0, &v) != 0) {
                    rprintf("Cannot get the column number or coeffcient in row %4d\n", row);
                    return fail(-1);
                }
                if (col < 1 || col > b.cols) {
                    rprintf("Column number out of range in row %4d\n", row);
                    return fail(-1);
                }
                if (pass == 1) {
                    setbit(b.bits, b.rowbytes, row - 1, col - 1);
                } else {
                    // Pairs may come in any column order: each value goes to
                    // its column's place, found by search, never lost.
                    const auto it = std::lower_bound(cols.begin(), cols.end(), col);
                    if (it != cols.end() && *it == col) vals[static_cast<size_t>(it - cols.begin())] = v;
                }
            }
        }
        if (pass == 2 && !writerow(b, row, vals)) return -1;
        if (++recs >= b.rows) inper = false;
    }
    if (pass == 1 && nper == 0) return fail(-1);
    return nper;
}

// The header, row counts and column indices from the bitmap, then the zero
// blocks of every period of the VAM file; false after a message.
bool writestructure(Build& b, bool zeromsgalways) {
    std::vector<int16_t> counts(static_cast<size_t>(b.rows), 0);
    b.rowstart.assign(static_cast<size_t>(b.rows) + 1, 0);
    long long nnz = 0;
    std::vector<int> cols;
    for (int r = 1; r <= b.rows; ++r) {
        rowcolumns(b, r, cols);
        counts[static_cast<size_t>(r - 1)] = static_cast<int16_t>(cols.size());
        nnz += static_cast<long long>(cols.size());
        b.rowstart[static_cast<size_t>(r)] = nnz;
    }
    const long long nper = b.vam->getNumPeriods();
    const long long total = PMAT_HEADER + 2LL * (b.rows + nnz) + 4LL * nnz * nper;
    if (nnz > 0x1fffffffLL || total > 0x7fffffffLL) {
        rprintf("\nError:  packed matrix %s is too large for its file.\n", b.name.c_str());
        return false;
    }
    const PmatHeader* proto = b.vam->pmheader(b.pnum);
    if (proto) b.h = *proto;
    b.h.name = b.name;
    b.h.kind[0] = 'n';
    b.h.rows = static_cast<int16_t>(b.rows);
    b.h.cols = static_cast<int16_t>(b.cols);
    b.h.rowhi = b.h.rows;
    b.h.colhi = b.h.cols;
    b.h.nnz = static_cast<int32_t>(nnz);
    b.h.pbytes = static_cast<int32_t>(4 * nnz);
    std::vector<unsigned char> raw(PMAT_HEADER + 2 * (static_cast<size_t>(b.rows) + static_cast<size_t>(nnz)), 0);
    b.h.encode(raw.data());
    size_t at = PMAT_HEADER;
    for (int16_t c : counts) {
        puti16(raw.data() + at, c);
        at += 2;
    }
    for (int r = 1; r <= b.rows; ++r) {
        rowcolumns(b, r, cols);
        for (int c : cols) {
            puti16(raw.data() + at, static_cast<int16_t>(b.h.collo + c - 1));
            at += 2;
        }
    }
    if (!writeat(b.out, 0, raw.data(), raw.size())) {
        b.writefailed = true;
        rprintf("\nError:  cannot write the structure of packed matrix %s.\n", b.name.c_str());
        return false;
    }
    if (addprintflag == 1 || zeromsgalways) rprintflong(zeromsgalways ? "\r\nZeroout....\r\n" : "\r\nZeroout....\n");
    std::vector<unsigned char> zeros;
    try {
        zeros.assign(4 * static_cast<size_t>(ZEROCHUNK), 0);
    } catch (const std::bad_alloc&) {
        // Not the end of the program: the command fails and the session goes on.
        rprintflong("Not enough core in ScanP.\n");
        return false;
    }
    long long left = nnz * nper;
    long long pos = b.h.blockpos(0);
    while (left > 0) {
        const long long n = std::min<long long>(left, ZEROCHUNK);
        if (!writeat(b.out, static_cast<long>(pos), zeros.data(), static_cast<size_t>(4 * n))) {
            b.writefailed = true;
            rprintf("\nError:  cannot write the zero blocks of packed matrix %s.\n", b.name.c_str());
            return false;
        }
        pos += 4 * n;
        left -= n;
    }
    return true;
}

// Name, file name and output file of both commands; -1 after a message.
int begin(VamFile* vam, CmdSource* src, Build& b, const char* cmd, const char* nomatrix, const char* usage,
          bool quotedfile, std::string& file) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 78);
    const int e = k == TK_WORD && std::strlen(tok) <= MAXPMNAME ? vam->find(tok) : -1;
    if (e < 0 || vam->getType(e) != 'p') {
        rprintf("%s", nomatrix);
        return -1;
    }
    b.name = tok;
    k = getpathtoken(tok, fp, 260);
    if (!(k == TK_WORD || (quotedfile && k == TK_STRING)) || std::strlen(tok) > MAXPMFILE || !tok[0]) {
        rprintf("%s", usage);
        return -1;
    }
    file = tok;
    b.vam = vam;
    b.fp = fp;
    b.rows = vam->getRows(e);
    b.cols = vam->getCols(e);
    b.pnum = vam->getLag(e);
    if (b.rows < 1 || b.cols < 1 || b.rows > 32767 || b.cols > 32767) {
        rprintf("\nError:  packed matrix %s has a shape that its file cannot hold.\n", b.name.c_str());
        return -1;
    }
    if (refuseopenbankfile(file, cmd)) return -1;
    if (!hasdatalines(fp, cmd)) return -1;
    b.rowbytes = (b.cols + 7) / 8;
    try {
        b.bits.assign(static_cast<size_t>(b.rows) * static_cast<size_t>(b.rowbytes), 0);
    } catch (const std::bad_alloc&) {
        rprintf("Out of memory.\n");
        return -1;
    }
    b.file = std::make_unique<AtomicFile>(hostpath(file));
    b.out = b.file->open();
    if (!b.out) {
        rprintf("Cannot open %s .\n", file.c_str());
        return -1;
    }
    return 0;
}

int finish(Build& b, const std::string& file, int status) {
    // Whatever failed, a read or a write, the new file is dropped and the
    // old one stays as it was: half a matrix over a good file loses it.
    if (b.file && (b.writefailed || status != 0)) {
        b.file->abort();
    } else if (b.file && !b.file->commit() && status == 0) {
        rprintf("\nError:  cannot write %s.\n", file.c_str());
        status = -1;
    }
    b.out = nullptr;
    if (status == 0 && b.vam->setpmfile(b.pnum, file) != 0) status = -1;
    return status;
}
}  // namespace

void setbit(std::vector<unsigned char>& bits, int rowbytes, int row, int col) {
    bits[static_cast<size_t>(row) * static_cast<size_t>(rowbytes) + static_cast<size_t>(col / 8)] |=
        static_cast<unsigned char>(0x80 >> (col % 8));
}

bool testbit(const std::vector<unsigned char>& bits, int rowbytes, int row, int col) {
    return (bits[static_cast<size_t>(row) * static_cast<size_t>(rowbytes) + static_cast<size_t>(col / 8)] &
            (0x80 >> (col % 8))) != 0;
}

CmdStatus pmatincmd(VamFile* vam, CmdSource* src, int) {
    storeheld(vam);
    Build b;
    std::string file;
    if (begin(vam, src, b, "pmatin", "Cannot find packed matrix name. \n",
              "Usage is: pmatin <matrix name> <output pmatrix file name>\n", true, file) != 0)
        return CMD_ERR;
    // The command's own line is done; its data begin on the next line.
    LinePos start;
    {
        linep = linebuf + std::strlen(linebuf);
        pushch = 0;
        tokenback = 0;
        start = here(b.fp);
    }
    if (sparsepass(b, 1) < 0) {
        goback(b.fp, start);
        finish(b, file, -1);
        return CMD_ERR;
    }
    int status = writestructure(b, false) ? 0 : -1;
    if (status == 0) {
        if (!goback(b.fp, start)) {
            rprintf("\nError:  cannot return to the data of pmatin.\n");
            status = -1;
        } else if (sparsepass(b, 2) < 0) {
            status = -1;
        }
    }
    return finish(b, file, status) == 0 ? CMD_OK : CMD_ERR;
}

namespace {
// The period line of the dense layout: its first number, or false when the
// line holds none (the data have ended).
bool periodline(const std::string& line, float& date) {
    const size_t s = firstnonblank(line);
    if (s >= line.size() || !(isdig(line[s]) || line[s] == '.' || line[s] == '-' || line[s] == '+')) return false;
    char* end = nullptr;
    const double v = std::strtod(line.c_str() + s, &end);
    if (end == line.c_str() + s) return false;
    date = v > -1e6 && v < 1e6 ? static_cast<float>(v) : -1.0f;
    return true;
}
bool skippable(const std::string& line) {
    const size_t s = firstnonblank(line);
    return s >= line.size() || line[s] == '\n' || line[s] == '\r' || line[s] == '#';
}

// One pass over the dense text: the number of periods, or -1 after a
// message. Pass 2 reads only the periods the first pass found.
int densepass(Build& b, int pass, int want) {
    std::string line;
    std::vector<float> row(static_cast<size_t>(b.cols));
    std::vector<int> cols;
    std::vector<float> vals;
    int nper = 0;
    for (;;) {
        if (pass == 2 && nper >= want) break;
        const LinePos at = here(b.fp);
        if (readdataline(b.fp, line, PMLINE) != 0) break;
        if (skippable(line)) continue;
        float date = 0;
        if (!periodline(line, date)) {
            goback(b.fp, at);
            break;
        }
        const std::string dt = pmatdate(date);
        const int p = b.vam->periodindex(date, false);
        if (pass == 1) {
            if (addprintflag == 1) rprintf("Matrix %2d year %s is being scanned.\n", b.pnum, dt.c_str());
            if (p < 0) {
                rprintflong("Error: Year is out of range: %s\n", dt.c_str());
                rprintf("Errors found in reading. ScanP failed.\n");
                return -1;
            }
        } else {
            if (p < 0) return -1;
            b.block = b.h.blockpos(p);
            if (addprintflag == 1) rprintf(" Writing packed matrix for period %s.\n", dt.c_str());
        }
        for (int r = 1; r <= b.rows; ++r) {
            if (readdataline(b.fp, line, PMLINE) != 0) {
                rprintflong("Not enough data for period %s\n", dt.c_str());
                return -1;
            }
            int16_t pos = 0;
            for (int c = 0; c < b.cols; ++c) {
                if (readfloatnum(line, b.fp, &pos, 0, &row[static_cast<size_t>(c)]) != 0) {
                    rprintflong("Not enough data for period %s\n", dt.c_str());
                    return -1;
                }
            }
            if (pass == 1) {
                for (int c = 0; c < b.cols; ++c)
                    if (std::fabs(row[static_cast<size_t>(c)]) > 1e-10f) setbit(b.bits, b.rowbytes, r - 1, c);
            } else {
                rowcolumns(b, r, cols);
                vals.resize(cols.size());
                for (size_t k = 0; k < cols.size(); ++k) vals[k] = row[static_cast<size_t>(cols[k] - 1)];
                if (!writerow(b, r, vals)) return -1;
            }
        }
        ++nper;
    }
    if (pass == 1 && nper == 0) {
        rprintf("Errors found in reading. ScanP failed.\n");
        return -1;
    }
    return nper;
}
}  // namespace

CmdStatus pmatin1cmd(VamFile* vam, CmdSource* src, int) {
    // As for pmatin: a held view is written back before the file name
    // changes, or its rows would land in the new file; one that cannot be
    // written back fails the command (store said why).
    if (vam && vam->loaded() && vam->store() != 0) return CMD_ERR;
    Build b;
    std::string file;
    if (begin(vam, src, b, "pmatin1", "Cannot find packed matrix name. \r\n",
              "Usage is: pmatin1 <matrix name> <output pmatrix file name>\r\n", true, file) != 0)
        return CMD_ERR;
    linep = linebuf + std::strlen(linebuf);
    pushch = 0;
    tokenback = 0;
    // The second pass starts where the first did, after the command's own
    // line, wherever in its file the command stands.
    const LinePos start = here(b.fp);
    const int nper = densepass(b, 1, 0);
    if (nper < 0) {
        goback(b.fp, start);
        finish(b, file, -1);
        return CMD_ERR;
    }
    int status = writestructure(b, true) ? 0 : -1;
    if (status == 0) {
        if (!goback(b.fp, start)) {
            rprintf("\nError:  cannot return to the data of pmatin1.\n");
            status = -1;
        } else if (densepass(b, 2, nper) < 0) {
            status = -1;
        }
    }
    return finish(b, file, status) == 0 ? CMD_OK : CMD_ERR;
}
