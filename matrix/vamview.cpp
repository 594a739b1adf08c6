// The loaded view of a VamFile: loading a vector, or a row, column or period
// of a matrix, over the file's periods; storing it back where it came from;
// and the positioned float transfers that every VAM reader and writer uses
// (one transfer per period block, never one per element).
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unistd.h>

#include "lang/output.h"
#include "matrix/vamfile.h"
#include "platform/binio.h"
#include "platform/journal.h"
#include "platform/paths.h"
#include "series/missing.h"

namespace {
// Moves float values between a VAM file and the view table, which holds one line per period, or
// one per matrix row in a 'y' view. loadcmd stores an edited view before loadview fills the next
// one; store and commitcolumn send values back. Plain entries are placed by floatpos, read with
// readfloats and written through the journal, while packed entries go through PackedFile to their
// own file. loadedflag, view, line and loadedidx describe what the table holds and modflag whether
// it has unsaved edits, so the write paths depend on them matching the table.
bool viewpacked(char t) { return t == 'p' || t == 'P'; }

// Swaps the bytes of n floats between the file's little-endian order and the
// host's, in place; nothing to do on a little-endian host.
void swapfloats(float* v, size_t n) {
    if constexpr (std::endian::native != std::endian::little) {
        for (size_t k = 0; k < n; ++k) {
            uint32_t u;
            // The bits are moved with memcpy because reading a float through an integer pointer is
            // undefined.
            std::memcpy(&u, &v[k], 4);
            // Reverses the four bytes: 0x11223344 becomes 0x44332211.
            u = (u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24);
            std::memcpy(&v[k], &u, 4);
        }
    } else {
        (void)v;
        (void)n;
    }
}
}  // namespace

// Truncates toward zero, so 2.9 gives 2 and -0.5 gives 0. Casting a NaN or an out-of-range float
// to int is undefined, so NaN becomes 0 and large values stop at the int limits; 2147483648 is the
// first float above the int maximum.
int vamlinenumber(float ln) {
    if (std::isnan(ln)) return 0;
    if (ln >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (ln <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(ln);
}

// Null also for a loaded view with no cells, such as one of a matrix without rows.
float* VamFile::loadeddata() { return loadedflag == 'y' && !viewtable.empty() ? viewtable.data() : nullptr; }

// Period t and element e count from 0, and the sum is in floats until multiplied by 4. With
// datastart 1000, yearlen 50 and offset 10, t = 2 and e = 3 give 1000 + 4 * (100 + 10 + 3) = 1452.
// The casts keep the product from overflowing int.
long long VamFile::floatpos(int t, int i, long long e) const {
    return static_cast<long long>(datastart) +
           4LL * (static_cast<long long>(yearlen) * t + offsets[static_cast<size_t>(i)] + e);
}

// Returns the number of whole floats read, which is less than n at the end of the file or on an
// error, so callers compare it with what they asked for. pread leaves the file position alone and
// goes past the stdio buffer of pbank.
size_t VamFile::readfloats(long long pos, float* dst, size_t n) const {
    if (!pbank || pos < 0) return 0;
    const int fd = fileno(pbank);
    auto* p = reinterpret_cast<unsigned char*>(dst);
    const size_t want = n * 4;
    size_t done = 0;
    while (done < want) {
        ssize_t r = ::pread(fd, p + done, want - done, static_cast<off_t>(pos + static_cast<long long>(done)));
        // A signal can interrupt the read before any byte arrives; that is retried, not taken as a
        // failure.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    swapfloats(dst, done / 4);
    return done / 4;
}

// Returns n or 0, never a partial count. On a big-endian host the swap is done on a copy, so the
// caller's values stay in host order.
size_t VamFile::writefloats(long long pos, const float* src, size_t n) const {
    if (!pbank || pos < 0) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
    std::vector<float> swapped;
    if constexpr (std::endian::native != std::endian::little) {
        swapped.assign(src, src + n);
        swapfloats(swapped.data(), n);
        p = reinterpret_cast<const unsigned char*>(swapped.data());
    }
    return putbytes(pos, p, n * 4) ? n : 0;
}

bool VamFile::putbytes(long long pos, const void* data, size_t n) const {
    if (!pbank || pos < 0) return false;
    // The lock is tested before the length, so even an empty write to a locked-out file reports
    // failure.
    if (lockedout_) {
        rprintf("\nError:  %s is being written by another program; it is not changed.\n", fname.c_str());
        return false;
    }
    if (n == 0) return true;
    return journalwrite(hostpath(fname) + "-journal", fileno(pbank), pos, data, n);
}

// Hands all ranges to the journal in a single call, where a loop over putbytes would make one
// journal write per range.
bool VamFile::putranges(const std::vector<JournalRange>& ranges) const {
    if (!pbank) return false;
    if (lockedout_) {
        rprintf("\nError:  %s is being written by another program; it is not changed.\n", fname.c_str());
        return false;
    }
    return journalwriteranges(hostpath(fname) + "-journal", fileno(pbank), ranges.data(), ranges.size());
}

// Writes one changed column of the view to disk. before must hold the column's vlines old values,
// and wasmodified tells whether the view had unsaved edits before this change. On a failed write
// the column and modflag return to that earlier state and the result is -1.
int VamFile::commitcolumn(int col, const float* before, bool wasmodified) {
    if (loadedflag != 'y' || col < 1 || col > vwidth || !before) return -1;
    const VamEntry& e = entries[static_cast<size_t>(loadedidx)];
    auto putback = [&]() {
        for (int t = 1; t <= vlines; ++t) viewat(t, col) = before[t - 1];
        modflag = wasmodified ? 'y' : 'n';
    };
    int status = 0;
    const bool whole = viewpacked(e.type) || (view != 'x' && view != 'r');
    if (whole) {
        // Only the x and r views hold an element's periods in one column; a
        // packed row goes back whole to its packed-matrix file.
        status = viewpacked(e.type) ? writepacked() : writeview();
    } else {
        // The changed cells only: a script of many single-period changes
        // writes a few bytes each, never the whole view.
        const long long first = (view == 'r' ? static_cast<long long>(vamlinenumber(line) - 1) * e.cols : 0) + col - 1;
        // first is the element's place within a period: for column 2 of row 3 in a matrix with 5
        // columns it is 2 * 5 + 2 - 1 = 11.
        std::vector<unsigned char> bytes;
        std::vector<long long> where;
        for (int t = 1; t <= vlines; ++t) {
            const float v = viewat(t, col);
            // Comparing bits instead of values lets an unchanged NaN count as unchanged, while a
            // change from 0 to -0 is written.
            if (std::memcmp(&v, &before[t - 1], sizeof v) == 0) continue;
            bytes.resize(bytes.size() + 4);
            putf32(bytes.data() + bytes.size() - 4, v);
            where.push_back(floatpos(t - 1, loadedidx, first));
        }
        // The ranges are built only after the loop, because growing bytes can move its storage and
        // would leave earlier pointers dangling.
        std::vector<JournalRange> ranges(where.size());
        for (size_t k = 0; k < where.size(); ++k) ranges[k] = JournalRange{where[k], bytes.data() + 4 * k, 4};
        // A command that changed no cell has nothing to write, and nothing to be refused.
        if (!ranges.empty() && !putranges(ranges)) {
            if (!lockedout_) rprintf("\nError:  cannot write %s back into %s.\n", e.name.c_str(), fname.c_str());
            status = -1;
        }
    }
    if (status != 0) {
        putback();
        return -1;
    }
    // A whole write also saved the earlier edits, so the view becomes unmodified. After a write of
    // single cells, edits made before in other columns are still pending and the flag stays 'y'.
    modflag = wasmodified && !whole ? 'y' : 'n';
    return 0;
}

// Returns the period counted from 0, or -1: in an annual file starting in 1990, 1998 gives 8.
int VamFile::periodindex(float date, bool report) const {
    const KDate d(date), f(firstdate);
    int t = -1;
    // Only dates of equal frequency are subtracted; otherwise t stays -1 and is refused below.
    if (d.frequency == f.frequency) t = d - f;
    if (t < 0 || t >= nperiods) {
        if (report) {
            // A number that is no date at all (NaN, infinite, a year beyond
            // 16 bits) is named as the number it is.
            char num[32];
            // num is filled only when the frequency is 0, the same condition that selects it in
            // the message.
            if (d.frequency == 0) std::snprintf(num, sizeof num, "%g", static_cast<double>(date));
            rprintf("\nError:  %s is not a period of %s.\n", d.frequency == 0 ? num : d.text('4').c_str(),
                    fname.c_str());
        }
        return -1;
    }
    return t;
}

// Drops unsaved edits along with the table, so a caller that wants to keep them must store first.
void VamFile::freeview() {
    viewtable.clear();
    viewtable.shrink_to_fit();
    vlines = vwidth = 0;
    loadedflag = 'n';
    modflag = 'n';
    loadedidx = -1;
}

int VamFile::unload() {
    if (loadedflag != 'y') return 0;
    freeview();
    return 0;
}

int VamFile::loadcmd(const char* name, char v, float ln) {
    if (!isopen()) return -1;
    const int idx = find(name);
    if (idx < 0) return -1;
    // Asking again for the view already loaded keeps the table, unsaved edits included. The line
    // is ignored for 'x', which has none.
    if (loadedflag == 'y' && idx == loadedidx && v == view && (v == 'x' || ln == line)) return 0;
    // store frees the view itself; the freeview that follows matters for a view without edits.
    if (loadedflag == 'y' && modflag == 'y') store();
    freeview();
    return loadview(idx, v, ln);
}

// Overwrites the table without looking at unsaved edits; loadcmd has stored them by then.
// loadedflag and the fields that describe the view are set only at the end, after the data was
// read in full.
int VamFile::loadview(int idx, char v, float ln) {
    const VamEntry& e = entries[static_cast<size_t>(idx)];
    const int nrows = std::max(0, rows(idx)), ncols = e.cols;
    const int k = vamlinenumber(ln);
    if (viewpacked(e.type)) {
        // The table has the shape of the entry's view; the packed-matrix file
        // fills what it stores and leaves zeros elsewhere.
        const int lines = v == 'y' ? nrows : nperiods;
        // Any other view letter gets width 0 and is then refused by PMLoadCmd.
        const int width = v == 'r' || v == 'y' ? ncols : v == 'c' ? nrows : 0;
        viewtable.assign(static_cast<size_t>(lines) * static_cast<size_t>(width), 0.0f);
        // The shape must be set before PMLoadCmd runs, which compares it with the packed file and
        // places values by it.
        vlines = lines;
        vwidth = width;
        if (PMLoadCmd(e.lag, v, ln) != 0) {
            rprintflong("Pmload failed\r\n");
            rprintf("Problem loading data.\n");
            freeview();
            return -1;
        }
    } else {
    int lines = nperiods, period = -1;
    long long width = 0;
    switch (v) {
    case 'x':
        width = e.size;
        break;
    case 'r':
        if (k < 1 || k > nrows) {
            rprintf("\nError:  %s has no row %d.\n", e.name.c_str(), k);
            return -1;
        }
        width = ncols;
        break;
    case 'c':
        if (k < 1 || k > ncols) {
            rprintf("\nError:  %s has no column %d.\n", e.name.c_str(), k);
            return -1;
        }
        width = nrows;
        break;
    case 'y':
        period = periodindex(ln);
        if (period < 0) return -1;
        lines = nrows;
        width = ncols;
        break;
    default:
        rprintf("\nError:  %c is no view of a vector or matrix.\n", v);
        return -1;
    }
    viewtable.assign(static_cast<size_t>(lines) * static_cast<size_t>(width), 0.0f);
    vlines = lines;
    vwidth = static_cast<int>(width);
    bool ok = true;
    if (v == 'y') {
        ok = readfloats(floatpos(period, idx), viewtable.data(), viewtable.size()) == viewtable.size();
    } else if (v == 'c' && nrows > 0) {
        // The column's elements lie cols apart: one read of the span per period.
        const size_t span = static_cast<size_t>(nrows - 1) * static_cast<size_t>(ncols) + 1;
        // The buffer runs from the column's element in the first row to the one in the last: with
        // 3 rows and 4 columns it holds 2 * 4 + 1 = 9 floats, and the column sits at 0, 4 and 8.
        std::vector<float> buf(span);
        for (int t = 0; t < nperiods && ok; ++t) {
            ok = readfloats(floatpos(t, idx, k - 1), buf.data(), span) == span;
            for (int r = 0; r < nrows && ok; ++r) viewat(t + 1, r + 1) = buf[static_cast<size_t>(r) * ncols];
        }
    } else if (v != 'c') {
        // Matrices lie row by row, so row 3 of a matrix with 5 columns starts at element 10; a
        // vector starts at 0.
        const long long first = v == 'r' ? static_cast<long long>(k - 1) * ncols : 0;
        for (int t = 0; t < nperiods && ok && width > 0; ++t)
            ok = readfloats(floatpos(t, idx, first), &viewat(t + 1, 1), static_cast<size_t>(width)) ==
                 static_cast<size_t>(width);
    }
    if (!ok) {
        rprintf("Cannot read all of vector.\n");
        rprintf("Problem loading data.\n");
        freeview();
        return -1;
    }
    }
    loadedflag = 'y';
    view = v;
    line = v == 'x' ? 0.0f : ln;
    loadedidx = idx;
    // Holds the matrix row only for an 'r' view; in the others -1 marks that there is none.
    elemrow = v == 'r' ? k : -1;
    lname = e.name.substr(0, VAM_NAMELEN - 1);
    modflag = 'n';
    return 0;
}

// Writes the whole table of a plain entry back. It neither frees the view nor clears modflag; that
// is left to store and commitcolumn.
int VamFile::writeview() {
    const int idx = loadedidx;
    const VamEntry& e = entries[static_cast<size_t>(idx)];
    const int nrows = std::max(0, rows(idx)), ncols = e.cols;
    const int k = vamlinenumber(line);
    bool ok = true;
    if (view == 'y') {
        const int period = periodindex(line);
        ok = period >= 0 && writefloats(floatpos(period, idx), viewtable.data(), viewtable.size()) == viewtable.size();
    } else if (view == 'c' && nrows > 0) {
        const size_t span = static_cast<size_t>(nrows - 1) * static_cast<size_t>(ncols) + 1;
        // The span also holds the elements of the other columns, so each period is read, patched
        // in the wanted column and written back. Writing without the read would overwrite those
        // neighbours.
        std::vector<float> buf(span);
        for (int t = 0; t < nperiods && ok; ++t) {
            const long long pos = floatpos(t, idx, k - 1);
            ok = readfloats(pos, buf.data(), span) == span;
            for (int r = 0; r < nrows && ok; ++r) buf[static_cast<size_t>(r) * ncols] = viewat(t + 1, r + 1);
            // After a short read the buffer is incomplete and must not be written.
            ok = ok && writefloats(pos, buf.data(), span) == span;
        }
    } else if (view != 'c' && vwidth > 0) {
        const long long first = view == 'r' ? static_cast<long long>(k - 1) * ncols : 0;
        for (int t = 0; t < nperiods && ok; ++t)
            ok = writefloats(floatpos(t, idx, first), &viewat(t + 1, 1), static_cast<size_t>(vwidth)) ==
                 static_cast<size_t>(vwidth);
    }
    if (!ok) rprintf("\nError:  cannot write %s back into %s.\n", e.name.c_str(), fname.c_str());
    return ok ? 0 : -1;
}

// dst must have room for vlines values. A 'y' view is refused because its lines are matrix rows,
// not periods.
int VamFile::getcolumn(int col, float* dst) const {
    if (loadedflag != 'y' || view == 'y' || col < 1 || col > vwidth || !dst) return -1;
    for (int t = 0; t < vlines; ++t)
        dst[t] = viewtable[static_cast<size_t>(t) * static_cast<size_t>(vwidth) + static_cast<size_t>(col - 1)];
    return 0;
}

// Shifts a series from workspace dates to the file's dates in place: if the file starts at
// workspace index 3, series[3] moves to series[0]. The ascending copy is right because each source
// lies ahead of its target. With a start index of 0 nothing moves.
int VamFile::tovamdates(float* series) const {
    const int a = KDate(firstdate).wsindex();
    const int b = KDate(lastdate).wsindex();
    if (a < 0) {
        rprintf("Error:  Vam bank begins before workspace bank.  Make the workspace cover the vam file dates.\n");
        return -1;
    }
    // Callers hold at least WORKLEN values: nothing past them is read or written.
    if (a > 0)
        for (int i = a; i <= b && i < WORKLEN; ++i) series[i - a] = series[i];
    return 0;
}

// The view is freed whether or not the write succeeded, so the edits are gone from memory after a
// failure as well.
int VamFile::store() {
    if (loadedflag != 'y') {
        rprintf("No vector loaded, so none stored.\n");
        return 0;
    }
    if (viewpacked(entries[static_cast<size_t>(loadedidx)].type)) {
        // A column goes back cell by cell into the stored places of its
        // rows, so that its changes are not lost.
        const int status = writepacked();
        freeview();
        return status;
    }
    const int status = writeview();
    freeview();
    return status;
}

// ---------------------------------------------------------------------------
// Packed entries: their views come from and go back to the packed-matrix file.

namespace {
// An open packed-matrix file with its checked structure.
struct PackedFile {
    // Owned by the object and closed in its destructor; a copy would close the same stream twice.
    FILE* fp = nullptr;
    std::string name;
    PmatHeader h;
    std::vector<int> counts;
    std::vector<int16_t> cols;
    std::vector<long long> start;  // first place of each row

    ~PackedFile() {
        if (fp) std::fclose(fp);
    }
    bool open(const std::string& path, const char* mode) {
        name = path;
        fp = hostfopen(path, mode);
        if (!fp) return false;
        return true;
    }
    // Needs a successful open, and must succeed before the block and write methods, which use the
    // header, counts and start filled here.
    bool read() {
        if (!readpmheader(fp, h)) {
            rprintf("\nError:  %s is not a sound packed-matrix file: it is shorter than its header.\n", name.c_str());
            return false;
        }
        if (!readpmstructure(fp, name, h, counts, cols)) return false;
        // One entry more than there are rows, so row r always spans start[r] up to start[r + 1]:
        // counts 2, 0, 3 give 0, 2, 2, 5, and the empty row has an empty span.
        start.assign(counts.size() + 1, 0);
        for (size_t r = 0; r < counts.size(); ++r) start[r + 1] = start[r] + counts[r];
        return true;
    }
    // Values of the stored places of one period, in file order.
    bool block(int period, std::vector<float>& v) const {
        // Each period stores the same places, so a block is always as many floats as cols has
        // entries.
        const size_t n = cols.size();
        std::vector<unsigned char> b(4 * n);
        const long long pos = h.blockpos(period);
        // Positions are passed as long, which has 32 bits on some platforms, so a block past that
        // limit is refused before the cast could cut it.
        if (pos > 0x7fffffffLL || !readat(fp, static_cast<long>(pos), b.data(), b.size())) return false;
        v.resize(n);
        for (size_t k = 0; k < n; ++k) v[k] = getf32(b.data() + 4 * k);
        return true;
    }
    // Writes the column col of one period from values (value r - 1 is row r)
    // into the places that store that column: one read and one write of the
    // period's block.
    bool writecolumn(int period, int col, const float* values, int nvalues) const {
        std::vector<float> v;
        if (!block(period, v)) return false;
        bool any = false;
        for (size_t r = 0; r + 1 < start.size(); ++r)
            for (long long q = start[r]; q < start[r + 1]; ++q)
                if (cols[static_cast<size_t>(q)] == col && static_cast<int>(r) < nvalues) {
                    v[static_cast<size_t>(q)] = values[r];
                    any = true;
                }
        // A period in which no row stores the column counts as success and leaves the file
        // untouched.
        if (!any) return true;
        // The full block goes back, with the values of the other columns as they were just read.
        std::vector<unsigned char> b(4 * v.size());
        for (size_t q = 0; q < v.size(); ++q) putf32(b.data() + 4 * q, v[q]);
        const long long pos = h.blockpos(period);
        return pos <= 0x7fffffffLL && writeat(fp, static_cast<long>(pos), b.data(), b.size());
    }
    // Writes row (from 1) of one period from values (value j - 1 is column
    // j): the stored columns met in ascending order; the others keep their
    // values in the file.
    bool writerow(int period, int row, const float* values, int nvalues) const {
        const size_t r = static_cast<size_t>(row - 1);
        const long long first = start[r], n = counts[r];
        if (n == 0) return true;
        std::vector<unsigned char> b;
        long long taken = 0;
        // taken points at the row's next stored place and moves on only when j reaches its column.
        // If a row stores columns 2 and 5, values[1] and then values[4] are collected, which
        // matches the order of the places in the file.
        for (int j = h.collo; j <= h.colhi && taken < n; ++j)
            if (cols[static_cast<size_t>(first + taken)] == j) {
                // A stored column beyond the given values ends the search; what was collected up
                // to there is still written.
                if (j - 1 < 0 || j - 1 >= nvalues) break;
                b.resize(b.size() + 4);
                putf32(b.data() + b.size() - 4, values[j - 1]);
                ++taken;
            }
        // A row's places are contiguous, so one write starting at its first place covers all
        // collected values.
        const long long pos = h.blockpos(period) + 4 * first;
        return b.empty() || (pos <= 0x7fffffffLL && writeat(fp, static_cast<long>(pos), b.data(), b.size()));
    }
};
}  // namespace

// Fills the view table of a packed entry. loadview must have sized and zeroed it first, since only
// stored places are set here and the rest must read as 0.
int VamFile::PMLoadCmd(int pnum, char v, float ln) {
    const char* pm = getPmFile(pnum);
    const std::string path = pmfilepath(*this, pm ? pm : "");
    if (path.empty()) {
        rprintflong("Cannot open %s for reading.\r\n", pm ? pm : "");
        return -1;
    }
    PackedFile pf;
    if (!pf.open(path, "rb")) {
        rprintf("Error: Can not open file %s, load command failed.\n", path.c_str());
        return -1;
    }
    if (!pf.read()) return -1;
    const PmatHeader& h = pf.h;
    const int k = vamlinenumber(ln);
    int period = -1;
    switch (v) {
    case 'r':
        // Rows are numbered from the file's rowlo; the last test keeps k - rowlo within the rows
        // that have an entry in start.
        if (k < h.rowlo || k > h.rowhi || k - h.rowlo >= h.rows) {
            rprintf("Error: Invalid row number: %d!\n", k);
            return -1;
        }
        break;
    case 'c':
        if (k < h.collo || k > h.colhi) {
            rprintf("Error: Invalid column number: %d!\n", k);
            return -1;
        }
        break;
    case 'y':
        period = h.periodof(ln);
        if (period < 0) {
            rprintf("Error: Invalid year : %s!\n", KDate(ln).text('4').c_str());
            return -1;
        }
        break;
    default:
        rprintf("Error: Invalid view.\n");
        return -1;
    }
    // The file must hold the matrix the directory declares, or its places
    // would fall outside the view.
    const int erows = v == 'y' ? vlines : (v == 'c' ? vwidth : -1);
    // -1 means the view does not fix that dimension: a 'c' view can check only the number of rows,
    // an 'r' view only the number of columns.
    const int ecols = v == 'y' || v == 'r' ? vwidth : -1;
    if ((erows >= 0 && h.rows != erows) || (ecols >= 0 && h.cols != ecols)) {
        rprintf("\nError:  %s does not hold a matrix of the shape of its VAM entry.\n", path.c_str());
        return -1;
    }
    // The periods of the packed file are placed by date on the file's lines.
    int shift = 0;
    if (v != 'y') {
        const KDate pf0 = h.first(), vf0(firstdate);
        if (pf0.frequency != vf0.frequency) {
            rprintf("\nError:  %s and %s differ in frequency.\n", path.c_str(), fname.c_str());
            return -1;
        }
        shift = pf0 - vf0;
    }
    std::vector<float> vals;
    auto unreadable = [&](int p) {
        rprintf("\nError:  cannot read period %d of %s.\n", p + 1, path.c_str());
        return -1;
    };
    if (v == 'y') {
        if (!pf.block(period, vals)) return unreadable(period);
        for (int r = 0; r < h.rows; ++r)
            for (long long q = pf.start[static_cast<size_t>(r)]; q < pf.start[static_cast<size_t>(r) + 1]; ++q)
                viewat(r + 1, pf.cols[static_cast<size_t>(q)] - h.collo + 1) = vals[static_cast<size_t>(q)];
        return 0;
    }
    const int nper = h.periods();
    for (int p = 0; p < nper; ++p) {
        const long long t = static_cast<long long>(p) + shift + 1;
        // Packed periods outside the VAM file's dates are skipped before their block is read;
        // lines without a packed period stay 0.
        if (t < 1 || t > vlines) continue;
        if (!pf.block(p, vals)) return unreadable(p);
        if (v == 'r') {
            const size_t r = static_cast<size_t>(k - h.rowlo);
            for (long long q = pf.start[r]; q < pf.start[r + 1]; ++q)
                viewat(static_cast<int>(t), pf.cols[static_cast<size_t>(q)] - h.collo + 1) = vals[static_cast<size_t>(q)];
        } else {
            // Places are ordered by row, so finding a column means looking through every row. A
            // row that does not store it keeps its 0.
            for (int r = 0; r < h.rows; ++r)
                for (long long q = pf.start[static_cast<size_t>(r)]; q < pf.start[static_cast<size_t>(r) + 1]; ++q)
                    if (pf.cols[static_cast<size_t>(q)] == k) viewat(static_cast<int>(t), r + 1) = vals[static_cast<size_t>(q)];
        }
    }
    return 0;
}

// Tells whether a column of the loaded row view has a stored place in the packed file: 1 if it
// has, 0 if not, -1 when no row view is loaded or the file cannot be read. The structure is read
// from disk again on each call.
int VamFile::pmstored(int col) const {
    if (loadedflag != 'y' || view != 'r' || !valid(loadedidx)) return -1;
    const VamEntry& e = entries[static_cast<size_t>(loadedidx)];
    const char* pm = getPmFile(e.lag);
    const std::string path = pmfilepath(*this, pm ? pm : "");
    PackedFile pf;
    if (path.empty() || !pf.open(path, "rb")) {
        rprintflong("Cannot open %s for reading.\r\n", pm ? pm : "");
        return -1;
    }
    if (!pf.read()) return -1;
    const int k = vamlinenumber(line);
    // A row outside the file's structure has no stored places; leaving here also keeps r a valid
    // index into start.
    if (k < pf.h.rowlo || k - pf.h.rowlo >= static_cast<int>(pf.counts.size())) return 0;
    const size_t r = static_cast<size_t>(k - pf.h.rowlo);
    // The view's column of a stored place is its column counted from the
    // file's first column, as the row view was filled.
    for (long long q = pf.start[r]; q < pf.start[r + 1]; ++q)
        if (pf.cols[static_cast<size_t>(q)] - pf.h.collo + 1 == col) return 1;
    return 0;
}

// Writes the view into the places the packed file already has. The structure never changes, so a
// value entered in a cell without a stored place does not reach the file.
int VamFile::writepacked() {
    const VamEntry& e = entries[static_cast<size_t>(loadedidx)];
    const char* pm = getPmFile(e.lag);
    const std::string path = pmfilepath(*this, pm ? pm : "");
    PackedFile pf;
    // Mode "rb+" opens an existing file for update without emptying it; the header and the other
    // places have to survive.
    if (path.empty() || !pf.open(path, "rb+") || !pf.read()) {
        rprintf("\nError:  cannot write %s back into %s.\n", e.name.c_str(), pm ? pm : "");
        return -1;
    }
    bool ok = true;
    if (view == 'y') {
        const int period = pf.h.periodof(line);
        // The view must have a line for each row of the file, because the loop reads viewat(r, 1)
        // for all of them.
        ok = period >= 0 && pf.h.rows <= vlines;
        for (int r = 1; ok && r <= pf.h.rows; ++r) ok = pf.writerow(period, r, &viewat(r, 1), vwidth);
    } else if (view == 'c') {
        const int col = vamlinenumber(line);
        ok = col >= pf.h.collo && col <= pf.h.colhi;
        const KDate f(firstdate);
        for (int t = 0; ok && t < vlines; ++t) {
            // Lines are matched to packed periods by date, not by position, since the two files
            // may start at different dates.
            const int period = pf.h.periodof((f + t).tofloat());
            if (period >= 0) ok = pf.writecolumn(period, col, &viewat(t + 1, 1), vwidth);
        }
    } else {
        const int row = vamlinenumber(line);
        ok = row >= 1 && row <= pf.h.rows;
        const KDate f(firstdate);
        for (int t = 0; ok && t < vlines; ++t) {
            const int period = pf.h.periodof((f + t).tofloat());
            // Periods of the VAM file that the packed file does not hold are not written.
            if (period >= 0) ok = pf.writerow(period, row, &viewat(t + 1, 1), vwidth);
        }
    }
    if (!ok) rprintf("\nError:  cannot write %s back into %s.\n", e.name.c_str(), path.c_str());
    return ok ? 0 : -1;
}

// Changes one row of one period directly in the packed file, without a loaded view; a view already
// in memory is not updated. row counts from 1 and values[0] belongs to column 1. The result is -1
// when the file cannot be opened or read, the date or row is not in it, or the write fails.
int writearow(VamFile& vam, const char* file, float date, int row, const float* values, int nvalues) {
    const std::string path = pmfilepath(vam, file ? file : "");
    PackedFile pf;
    if (path.empty() || !pf.open(path, "rb+")) return -1;
    if (!pf.read()) return -1;
    const int period = pf.h.periodof(date);
    if (period < 0 || row < 1 || row > pf.h.rows) return -1;
    return pf.writerow(period, row, values, nvalues) ? 0 : -1;
}
