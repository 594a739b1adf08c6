// Packed matrices: the header of a packed-matrix file, checking its
// structure against the file, and Pmatrix (declare, read and store a period,
// element access and the four sums).
#include "matrix/pmatrix.h"

#include <cstring>

#include "lang/options.h"
#include "lang/output.h"
#include "matrix/vamfile.h"
#include "platform/binio.h"
#include "platform/paths.h"

// Each field is taken from its own byte offset, since the layout is packed: state sits at 106 and
// the 4-byte fields after it start at 107, 111 and 115. The sizes are not checked here;
// readpmstructure does that.
void PmatHeader::parse(const unsigned char* b) {
    kind[0] = static_cast<char>(b[72]);
    kind[1] = static_cast<char>(b[73]);
    const bool marked = kind[0] == 'n' && kind[1] == 0;
    name = fixedtext(b, marked ? PMAT_NAMELEN : PMAT_NAMELEN - 1);
    if (marked) {
        fper = b[74], fday = b[75], ffreq = b[76];
        lper = b[77], lday = b[78], lfreq = b[79];
    } else {
        fper = lper = 1;
        fday = lday = 0;
        ffreq = lfreq = 1;
    }
    fyear = geti16(b + 80);
    lyear = geti16(b + 82);
    reserved = geti16(b + 84);
    rows = geti16(b + 86);
    cols = geti16(b + 88);
    rowlo = geti16(b + 90);
    collo = geti16(b + 92);
    rowhi = geti16(b + 94);
    colhi = geti16(b + 96);
    nnz = geti32(b + 98);
    pbytes = geti32(b + 102);
    state = static_cast<char>(b[106]);
    reserved1 = geti32(b + 107);
    reserved2 = geti32(b + 111);
    hlen = geti32(b + 115);
}

// Writes the fields at the offsets parse reads. kind goes out as it stands, so a header parsed
// without the marker is written without it and parses the same way again.
void PmatHeader::encode(unsigned char* b) const {
    // The zero fill pads the name, and as at most 71 characters are copied, byte 71 stays zero: a
    // name of 72 characters loses its last one.
    std::memset(b, 0, PMAT_HEADER);
    std::memcpy(b, name.data(), std::min<size_t>(name.size(), PMAT_NAMELEN - 1));
    b[72] = static_cast<unsigned char>(kind[0]);
    b[73] = static_cast<unsigned char>(kind[1]);
    b[74] = fper, b[75] = fday, b[76] = ffreq;
    b[77] = lper, b[78] = lday, b[79] = lfreq;
    puti16(b + 80, fyear);
    puti16(b + 82, lyear);
    puti16(b + 84, reserved);
    puti16(b + 86, rows);
    puti16(b + 88, cols);
    puti16(b + 90, rowlo);
    puti16(b + 92, collo);
    puti16(b + 94, rowhi);
    puti16(b + 96, colhi);
    puti32(b + 98, nnz);
    puti32(b + 102, pbytes);
    b[106] = static_cast<unsigned char>(state);
    puti32(b + 107, reserved1);
    puti32(b + 111, reserved2);
    puti32(b + 115, hlen);
}

int PmatHeader::periodof(float date) const {
    const KDate d(date), f = first(), l = last();
    // Dates of different frequencies have no common count, so they are refused before the
    // subtraction. With annual dates from 1990 to 2000, 1995 gives t = 5 and n = 10, hence period
    // 5, while 2001 gives 11 and hence -1.
    if (d.frequency == 0 || d.frequency != f.frequency || f.frequency != l.frequency) return -1;
    const int t = d - f, n = l - f;
    return t < 0 || t > n ? -1 : t;
}

bool readpmheader(FILE* fp, PmatHeader& h) {
    unsigned char b[PMAT_HEADER];
    if (!fp || !readat(fp, 0, b, sizeof b)) return false;
    h.parse(b);
    return true;
}

bool readpmstructure(FILE* fp, const std::string& file, const PmatHeader& h, std::vector<int>& counts,
                     std::vector<int16_t>& cols) {
    auto bad = [&](const char* why) {
        rprintf("\nError:  %s is not a sound packed-matrix file: %s.\n", file.c_str(), why);
        return false;
    };
    const long long size = filesize(fp);
    // The sizes come from the file, so they are tested against its length before the buffer is
    // allocated from them. The counts and column numbers have to fit; the value blocks are not
    // measured here.
    if (h.rows < 0 || h.cols < 0 || h.nnz < 0) return bad("its rows, columns or nonzero count are negative");
    if (h.columnspos() + 2LL * h.nnz > size) return bad("its structure runs past the end of the file");
    std::vector<unsigned char> b(2u * static_cast<size_t>(h.rows) + 2u * static_cast<size_t>(h.nnz));
    if (!readat(fp, PMAT_HEADER, b.data(), b.size())) return bad("its structure cannot be read");
    counts.assign(static_cast<size_t>(h.rows), 0);
    long long sum = 0;
    for (int i = 0; i < h.rows; ++i) {
        const int c = geti16(b.data() + 2 * i);
        // A zero or negative count means an empty row. The sum may stay below nnz: counts of 3, -1
        // and 4 with nnz = 10 give 3, 0, 4 and a sum of 7, and the last 3 column places are left
        // out of cols.
        counts[static_cast<size_t>(i)] = c < 1 ? 0 : c;
        sum += counts[static_cast<size_t>(i)];
    }
    if (sum > h.nnz) return bad("its row counts add up to more than its nonzero places");
    cols.resize(static_cast<size_t>(sum));
    for (long long k = 0; k < sum; ++k) {
        cols[static_cast<size_t>(k)] = geti16(b.data() + 2 * h.rows + 2 * k);
        // The offset from collo is tested against cols as well, because colhi and cols are
        // separate header fields: with collo = 1, colhi = 12 and cols = 10, column 11 passes the
        // first two tests and fails the third.
        if (cols[static_cast<size_t>(k)] < h.collo || cols[static_cast<size_t>(k)] > h.colhi ||
            cols[static_cast<size_t>(k)] - h.collo >= h.cols)
            return bad("a column number lies outside its columns");
    }
    return true;
}

std::string pmfilepath(const VamFile& vam, const std::string& name) {
    if (name.empty()) return std::string();
    if (!pmmode) {
        std::string given = hostpath(name);
        if (pathexists(given)) return given;
    }
    std::string inf = hostpath(vam.folder().empty() ? name : vam.folder() + "/" + name);
    return pathexists(inf) ? inf : std::string();
}

// ---------------------------------------------------------------------------

Pmatrix::Pmatrix() { temp = 'n'; }

Pmatrix::~Pmatrix() { release(); }

// shrink_to_fit asks for the memory back, which clear alone does not do. Emptying start is also
// what makes haslists false, which is how later calls learn that nothing is loaded.
void Pmatrix::release() {
    counts.clear();
    start.clear();
    colnums.clear();
    values.clear();
    counts.shrink_to_fit();
    start.shrink_to_fit();
    colnums.shrink_to_fit();
    values.shrink_to_fit();
    dropname();
}

void Pmatrix::freeh() {
    if (haslists()) release();
    nnz = 0;
    // A declared matrix goes back to 'r' and any other state becomes 'p'. With the lists gone, 'r'
    // does not make it usable: read and store also ask haslists, so declare has to run again.
    temp = (temp == 'r' || temp == 's') ? 'r' : 'p';
}

int Pmatrix::declare(VamFile& vam, const char* entry, int, int, const char* file) {
    if (!vam.isopen()) {
        rprintf("VamFile not opened in Pmatrix initialization.\r\n");
        return -1;
    }
    const int i = vam.find(entry);
    if (i < 0) {
        rprintf("No such packed matrix as %s.\n", entry);
        return -1;
    }
    const char t = vam.getType(i);
    if (t != 'p' && t != 'P') {
        rprintf("Error: You are trying to declare a Packed matrix: %s.\r\n", entry);
        rprintf("  In the Vam file it is not a packed matrix!\r\n");
        okcancel("Error:  in Pmatrix", "");
        return -1;
    }
    // Without a file name there is no structure to load: nnz is cleared and -1 comes back without
    // a message.
    if (!file || !*file) {
        nnz = 0;
        return -1;
    }
    if (std::strcmp(file, "same") == 0 || std::strcmp(file, "home") == 0) {
        rprintf("\nERROR:  function for Pmatrix not yet implemented!\n");
        return -1;
    }
    // Declaring only reads the file.
    FILE* fp = hostfopen(file, "rb");
    if (!fp) {
        rprintf("Cannot open %s to define Packed Matrix.\n", file);
        return -1;
    }
    // Header and structure go into locals first, so a failure leaves whatever this object held
    // before untouched. The file is closed on both outcomes before ok is tested.
    PmatHeader h;
    std::vector<int> cnt;
    std::vector<int16_t> cl;
    bool ok = readpmheader(fp, h);
    if (!ok) rprintf("\nError:  %s is not a sound packed-matrix file: it is shorter than its header.\n", file);
    ok = ok && readpmstructure(fp, file, h, cnt, cl);
    std::fclose(fp);
    if (!ok) return -1;
    release();
    nnz = h.nnz;
    setshape(h.rows, h.cols, 1, 1);
    counts = std::move(cnt);
    // Running totals of the row counts: 2, 0, 3 gives start = 0, 2, 2, 5, so row r runs from
    // start[r] up to start[r + 1] and an empty row has equal ends. The extra entry keeps start
    // non-empty even for zero rows, as haslists needs.
    start.assign(static_cast<size_t>(h.rows) + 1, 0);
    for (int r = 0; r < h.rows; ++r) start[static_cast<size_t>(r) + 1] = start[static_cast<size_t>(r)] + counts[static_cast<size_t>(r)];
    colnums = std::move(cl);
    values.assign(colnums.size(), 0.0f);
    temp = 'r';
    setname(entry);
    return 0;
}

int Pmatrix::read(const char* file, float date) {
    FILE* fp = hostfopen(file ? file : "", "rb");
    if (!fp) {
        rprintf("Error:  Cannot open packed matrix file %s\n", file ? file : "");
        return -1;
    }
    PmatHeader h;
    int status = -1;
    if (readpmheader(fp, h)) {
        const int t = h.periodof(date);
        if (t < 0) {
            rprintf("Error:  The year %8.3f is out of range for packed matrix\n", static_cast<double>(date));
        } else if (h.rows != rows || h.cols != cols) {
            rprintf("Error: The rows or columns do not match for packed matrix\n");
        } else if (!haslists()) {
            rprintf("Error: Reference to a deleted or unloaded Pmatrix.\n");
        } else {
            // The stored places are contiguous row after row: one read.
            const long long pos = PMAT_HEADER + 4LL * nnz * t + 2LL * (rows + nnz);
            // A block has nnz slots, but only the leading ones that the row counts use are held in
            // memory. Reading into a separate buffer leaves the old values alone if the read
            // fails.
            std::vector<unsigned char> b(4 * values.size());
            if (pos <= 0x7fffffffLL && readat(fp, static_cast<long>(pos), b.data(), b.size())) {
                for (size_t k = 0; k < values.size(); ++k) values[k] = getf32(b.data() + 4 * k);
                temp = 's';
                status = 0;
            }
        }
    }
    std::fclose(fp);
    return status;
}

int Pmatrix::store(const char* file, float date) {
    FILE* fp = hostfopen(file ? file : "", "rb+");
    if (!fp) {
        rprintf("\nError:  Can not open packed matrix file %s\n", file ? file : "");
        return -1;
    }
    PmatHeader h;
    std::vector<int> cnt;
    std::vector<int16_t> cl;
    int status = -1;
    auto mismatch = [] { rprintf("\nError: Pmatrices do not match. Write failed.\n"); };
    if (readpmheader(fp, h)) {
        const int t = h.periodof(date);
        if (t < 0) {
            rprintf("\nError:  The year %4d is out of range.\n", static_cast<int>(date));
        } else if (h.rows != rows || h.cols != cols || h.nnz != nnz || !haslists() ||
                   !readpmstructure(fp, file, h, cnt, cl) || cnt != counts) {
            mismatch();
        } else {
            // Only this period's values are written; the header and structure in the file stay as
            // they are.
            std::vector<unsigned char> b(4 * values.size());
            for (size_t k = 0; k < values.size(); ++k) putf32(b.data() + 4 * k, values[k]);
            // The period blocks lie nnz floats apart after the structure. With 3 rows, nnz = 5 and
            // t = 2 the position is 119 + 40 + 16 = 175. The limit below is there because long has
            // 32 bits on some platforms.
            const long long pos = PMAT_HEADER + 4LL * nnz * t + 2LL * (rows + nnz);
            if (pos <= 0x7fffffffLL && writeat(fp, static_cast<long>(pos), b.data(), b.size()))
                status = 0;
            else
                mismatch();
        }
    }
    std::fclose(fp);
    return status;
}

// Linear search through one row's list. i must already lie within rowlo to rowhi, as both callers
// check, because start is indexed without a test. If a column is listed twice the first place
// wins, while the sums add both.
long long Pmatrix::place(int i, int j) const {
    const size_t r = static_cast<size_t>(i - rowlo);
    for (long long k = start[r]; k < start[r + 1]; ++k)
        if (colnums[static_cast<size_t>(k)] == j) return k;
    return -1;
}

float Pmatrix::operator()(int i, int j) {
    if (!haslists() || temp == 'p' || temp == 'r') {
        rprintf("Error: Reference to a deleted or unloaded Pmatrix.\n");
        return 0.0f;
    }
    if (i < rowlo || i > rowhi || j < collo || j > colhi) {
        rprintf("Error:  illegal Pmatrix index: %d, %d.\n", i, j);
        rprintf("Returning zero.\n");
        okcancel("Error:  out of bounds.", "Error");
        return 0.0f;
    }
    const long long k = place(i, j);
    // A cell within bounds that is not in the pattern is a true zero, so no message is printed.
    return k < 0 ? 0.0f : values[static_cast<size_t>(k)];
}

int Pmatrix::set(int i, int j, float value) {
    // Failures are silent here. The pattern is fixed, so a cell without a stored place gives -1
    // even when value is zero. temp is neither consulted nor changed.
    if (!haslists() || i < rowlo || i > rowhi || j < collo || j > colhi) return -1;
    const long long k = place(i, j);
    if (k < 0) return -1;
    values[static_cast<size_t>(k)] = value;
    return 0;
}

Vector<float> Pmatrix::colsums() {
    try {
        Vector<float> v(cols, 1, 'y', 1, 1);
        v.fill(0.0f);
        // The row of a place does not matter for column totals, so one pass over values is enough.
        // Without lists the loop does not run and the result is zeros.
        for (size_t k = 0; k < values.size(); ++k) v[colnums[k]] += values[k];
        return v;
    } catch (const Errors&) {
        rprintf("Error:  in Pmatrix column sum.\n");
        return Vector<float>();
    }
}

Vector<float> Pmatrix::rowsums() {
    try {
        Vector<float> v(rows, 1, 'y', 1, 1);
        v.fill(0.0f);
        // rows can outlive the lists after freeh, so haslists is tested before start is indexed;
        // the result is then zeros. The sum is kept in double and rounded to float once per row.
        for (int r = 0; r < rows && haslists(); ++r) {
            double s = 0;
            for (long long k = start[static_cast<size_t>(r)]; k < start[static_cast<size_t>(r) + 1]; ++k)
                s += values[static_cast<size_t>(k)];
            v[r + 1] = static_cast<float>(s);
        }
        return v;
    } catch (const Errors&) {
        rprintf("Error:  in Pmatrix row sum.\n");
        return Vector<float>();
    }
}

Vector<float> Pmatrix::groupcolsums(const Vector<int>& group) {
    try {
        if (group.size() <= 0 || !group.data) {
            rprintf("Error:  empty group for Pmatrix column sum.");
            throw Errors("Error:  empty group for Pmatrix column sum.");
        }
        Vector<float> v(cols, 1, 'y', 1, 1);
        v.fill(0.0f);
        // group.data is indexed from 0 but holds row numbers from 1, so row r lies between start[r
        // - 1] and start[r]. A row listed twice is added twice.
        for (int g = 0; g < group.size(); ++g) {
            const int r = group.data[g];
            if (r < 1 || r > rows || !haslists()) {
                rprintf("Error:  group element %d out of bounds.", r);
                // Caught below in this same function: the sums so far are dropped, a second
                // message follows and the caller gets an empty vector.
                throw Errors("group element out of bounds");
            }
            for (long long k = start[static_cast<size_t>(r - 1)]; k < start[static_cast<size_t>(r)]; ++k)
                v[colnums[static_cast<size_t>(k)]] += values[static_cast<size_t>(k)];
        }
        return v;
    } catch (const Errors&) {
        rprintf("Error:  in Pmatrix column sum.\n");
        return Vector<float>();
    }
}

Vector<float> Pmatrix::grouprowsums(const Vector<int>& group) {
    try {
        if (group.size() <= 0 || !group.data) {
            rprintf("Error:  empty group for Pmatrix row sum.");
            throw Errors("Error:  empty group for Pmatrix row sum.");
        }
        Vector<float> v(rows, 1, 'y', 1, 1);
        v.fill(0.0f);
        for (int g = 0; g < group.size(); ++g) {
            const int c = group.data[g];
            if (c < 1 || c > cols) {
                rprintf("Error:  group element %d out of bounds.", c);
                throw Errors("group element out of bounds");
            }
            // Each listed column scans the rows afresh, so a column listed twice counts twice. The
            // break leaves one row's list only: for columns 2, 5, 9 and c = 5 it skips 2, adds at
            // 5 and stops at 9.
            for (int r = 0; r < rows && haslists(); ++r)
                for (long long k = start[static_cast<size_t>(r)]; k < start[static_cast<size_t>(r) + 1]; ++k) {
                    // The column lists ascend: stop at the first column beyond.
                    if (colnums[static_cast<size_t>(k)] > c) break;
                    if (colnums[static_cast<size_t>(k)] == c) v[r + 1] += values[static_cast<size_t>(k)];
                }
        }
        return v;
    } catch (const Errors&) {
        rprintf("Error:  in Pmatrix row sum.\n");
        return Vector<float>();
    }
}
