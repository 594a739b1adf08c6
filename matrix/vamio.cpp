// Declaring, reading and writing Vector<float> and Matrix<float> objects from
// and to the entries of a VAM file, one period at a time. Every transfer seeks
// by the period index of the date, so quarterly and monthly files are
// addressed by their own periods, and a date outside the file is refused.
#include "matrix/vamio.h"

#include <cstdio>

#include "lang/output.h"
#include "matrix/vamfile.h"

namespace {
bool iopacked(char t) { return t == 'p' || t == 'P'; }

void notopen() { rprintf("VamFile not opened in Vector initialization.\r\n"); }

// A packed matrix keeps its values in its own file: its place in the period
// blocks is empty, and a transfer there would hit the next entry's values.
bool packedrefused(VamFile* vam, int idx, const char* name) {
    if (!iopacked(vam->getType(idx))) return false;
    rprintf("\nError:  %s is a packed matrix; its values are not in %s.\n", name, vam->filename());
    return true;
}

void matrixquestion() { okcancel("Error:  trying to load matrix", "Error"); }
}  // namespace

int vamdeclare(Vector<float>& v, VamFile* vam, const char* name, int, int) {
    if (!vam || !vam->isopen()) {
        notopen();
        return -1;
    }
    v.freeh();
    const int idx = vam->find(name);
    if (idx < 0) {
        rprintf("No such vector as %s.\n", name);
        return -1;
    }
    const int r = vam->getRows(idx), c = vam->getCols(idx);
    if (r >= 2 && c >= 2) {
        rprintf("%s must be declared to be a matrix, not a vector.\n", name);
        return -1;
    }
    v.temp = 'n';
    v.rows = r;
    v.cols = c;
    v.rowlo = v.collo = 1;
    v.rowhi = r;
    v.colhi = c;
    v.count = r + c - 1;
    v.first = 1;
    if (v.count < 0 || v.count > VAM_MAXVECELEMS) {
        // Reported on the standard error stream, outside the results pane.
        std::fprintf(stderr, "%dis an illegal number of elements for a vector.\n", v.count);
        return -1;
    }
    if (v.count > 0) {
        v.data = static_cast<float*>(vormfail::allocate(sizeof(float) * static_cast<size_t>(v.count)));
        if (!v.data) {
            rprintf("Out of memory allocating %s.\n", name);
            return -1;
        }
    }
    v.setname(name);
    if (iopacked(vam->getType(idx))) {
        rprintf("Error: You are trying to declare a vector: %s.\r\n", name);
        rprintf("  In the Vam file it is a packed matrix!\r\n");
        return -1;
    }
    return 0;
}

namespace {
// The checks that reading and writing a vector share: the entry index and the
// period, or -1 after a message.
int vectorplace(const Vector<float>& v, VamFile* vam, const char* name, float date, int& period) {
    if (!vam || !vam->isopen()) {
        notopen();
        return -1;
    }
    const int idx = vam->find(name);
    if (idx < 0) {
        rprintf("No such vector as %s.\n", name);
        return -1;
    }
    const int r = vam->getRows(idx), c = vam->getCols(idx);
    if (r != v.rows || c != v.cols) {
        rprintf("Vector %s has wrong dimensions!\n", name);
        rprintf("Rows = %d.  Columns = %d.  Declared (%d,%d).\n", r, c, v.rows, v.cols);
        return -1;
    }
    if (packedrefused(vam, idx, name)) return -1;
    if (v.count > 0 && !v.data) return -1;
    period = vam->periodindex(date);
    return period < 0 ? -1 : idx;
}
}  // namespace

int vamread(Vector<float>& v, VamFile* vam, const char* name, float date) {
    int period = 0;
    const int idx = vectorplace(v, vam, name, date, period);
    if (idx < 0) return -1;
    const size_t n = static_cast<size_t>(v.count);
    if (n > 0 && vam->readfloats(vam->floatpos(period, idx), v.data, n) != n) {
        rprintf("Error reading vector.\n");
        return -1;
    }
    return 0;
}

int vamwrite(const Vector<float>& v, VamFile* vam, const char* name, float date) {
    int period = 0;
    const int idx = vectorplace(v, vam, name, date, period);
    if (idx < 0) return -1;
    const size_t n = static_cast<size_t>(v.count);
    if (n > 0 && vam->writefloats(vam->floatpos(period, idx), v.data, n) != n) {
        rprintf("Error writing vector %s to %s.\n", name, vam->filename());
        return -1;
    }
    return 0;
}

int vamdeclare(Matrix<float>& m, VamFile* vam, const char* name, int, int) {
    if (!vam || !vam->isopen()) {
        notopen();
        return -1;
    }
    const int idx = vam->find(name);
    if (idx < 0) {
        rprintf("No such matrix as %s.\n", name);
        return -1;
    }
    const char type = vam->getType(idx);
    if (type == 'v' && (vam->getLag(idx) & 0xff) == 0) {
        rprintf("The vector %s does not have any lags!  Cannot be declared as a matrix.\r\n", name);
        rprintf("Change the value in the lags column and then remake your HIST.VAM file.\r\n");
        matrixquestion();
        return -1;
    }
    m.freeh();
    const int r = vam->getRows(idx), c = vam->getCols(idx);
    m.temp = 'n';
    m.rowlo = m.collo = 1;
    m.rows = r;
    m.cols = c;
    m.rowhi = r;
    m.colhi = c;
    if (iopacked(type)) {
        rprintf("Error: You are trying to declare a matrix: %s.\r\n", name);
        rprintf("  In the Vam file it is a packed matrix!\r\n");
        matrixquestion();
        return -1;
    }
    const size_t n = static_cast<size_t>(r) * static_cast<size_t>(c);
    if (n > 0) {
        // One block, row after row: a period's values arrive in one read.
        auto* block = static_cast<float*>(vormfail::allocate(n * sizeof(float)));
        if (!block) {
            rprintf("Out of memory assigning %s.\n", name);
            matrixquestion();
            return -1;
        }
        m.swapblock(block);
    }
    m.setname(name);
    return 0;
}

namespace {
// The entry index and period of a matrix transfer, or -1 after a message;
// `prefix` begins the messages of a write.
int matrixplace(const Matrix<float>& m, VamFile* vam, const char* name, float date, int& period, bool writing) {
    if (!vam || !vam->isopen()) {
        notopen();
        return -1;
    }
    const char* prefix = writing ? "\nError writing matrix:  " : "";
    const int idx = vam->find(name);
    if (idx < 0) {
        rprintf("%sNo such matrix as %s.\n", prefix, name);
        return -1;
    }
    const int r = vam->rows(idx), c = vam->cols(idx);
    if (r != m.rows || c != m.cols) {
        rprintf("%sMatrix %s has wrong dimensions!\n", prefix, name);
        rprintf("Rows = %d.  Columns = %d.  Declared (%d,%d).\n", r, c, m.rows, m.cols);
        return -1;
    }
    if (packedrefused(vam, idx, name)) return -1;
    if (static_cast<long long>(r) * c > 0 && !m.hasstorage()) {
        rprintf("Error: Reference to a deleted matrix.\n");
        return -1;
    }
    period = vam->periodindex(date);
    return period < 0 ? -1 : idx;
}
}  // namespace

int vamread(Matrix<float>& m, VamFile* vam, const char* name, float date) {
    int period = 0;
    const int idx = matrixplace(m, vam, name, date, period, false);
    if (idx < 0) return -1;
    const size_t n = static_cast<size_t>(m.rows) * static_cast<size_t>(m.cols);
    if (n == 0) return 0;
    const size_t got = vam->readfloats(vam->floatpos(period, idx), m.block(), n);
    if (got != n) {
        rprintf("Error reading matrix %d.\n", static_cast<int>(got / static_cast<size_t>(m.cols)) + 1);
        return -1;
    }
    return 0;
}

int vamwrite(const Matrix<float>& m, VamFile* vam, const char* name, float date) {
    int period = 0;
    const int idx = matrixplace(m, vam, name, date, period, true);
    if (idx < 0) return -1;
    const size_t n = static_cast<size_t>(m.rows) * static_cast<size_t>(m.cols);
    if (n == 0) return 0;
    const size_t put = vam->writefloats(vam->floatpos(period, idx), m.block(), n);
    if (put != n) {
        rprintf("\nError writing matrix %d.\n", static_cast<int>(put / static_cast<size_t>(m.cols)) + 1);
        return -1;
    }
    return 0;
}
