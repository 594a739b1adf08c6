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

#include "command/output.h"
#include "matrix/vamfile.h"

namespace {
bool ispacked(char t) { return t == 'p' || t == 'P'; }

// Swaps the bytes of n floats between the file's little-endian order and the
// host's, in place; nothing to do on a little-endian host.
void swapfloats(float* v, size_t n) {
    if constexpr (std::endian::native != std::endian::little) {
        for (size_t k = 0; k < n; ++k) {
            uint32_t u;
            std::memcpy(&u, &v[k], 4);
            u = (u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24);
            std::memcpy(&v[k], &u, 4);
        }
    } else {
        (void)v;
        (void)n;
    }
}
}  // namespace

int vamlinenumber(float ln) {
    if (std::isnan(ln)) return 0;
    if (ln >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (ln <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(ln);
}

float* VamFile::loadeddata() { return loadedflag == 'y' && !viewtable.empty() ? viewtable.data() : nullptr; }

long long VamFile::floatpos(int t, int i, long long e) const {
    return static_cast<long long>(datastart) +
           4LL * (static_cast<long long>(yearlen) * t + offsets[static_cast<size_t>(i)] + e);
}

size_t VamFile::readfloats(long long pos, float* dst, size_t n) const {
    if (!pbank || pos < 0) return 0;
    const int fd = fileno(pbank);
    auto* p = reinterpret_cast<unsigned char*>(dst);
    const size_t want = n * 4;
    size_t done = 0;
    while (done < want) {
        ssize_t r = ::pread(fd, p + done, want - done, static_cast<off_t>(pos + static_cast<long long>(done)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    swapfloats(dst, done / 4);
    return done / 4;
}

size_t VamFile::writefloats(long long pos, const float* src, size_t n) const {
    if (!pbank || pos < 0) return 0;
    const int fd = fileno(pbank);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
    std::vector<float> swapped;
    if constexpr (std::endian::native != std::endian::little) {
        swapped.assign(src, src + n);
        swapfloats(swapped.data(), n);
        p = reinterpret_cast<const unsigned char*>(swapped.data());
    }
    const size_t want = n * 4;
    size_t done = 0;
    while (done < want) {
        ssize_t r = ::pwrite(fd, p + done, want - done, static_cast<off_t>(pos + static_cast<long long>(done)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    return done / 4;
}

int VamFile::periodindex(float date, bool report) const {
    const KDate d(date), f(firstdate);
    int t = -1;
    if (d.frequency == f.frequency) t = d - f;
    if (t < 0 || t >= nperiods) {
        if (report) {
            // A number that is no date at all (NaN, infinite, a year beyond
            // 16 bits) is named as the number it is.
            char num[32];
            if (d.frequency == 0) std::snprintf(num, sizeof num, "%g", static_cast<double>(date));
            rprintf("\nError:  %s is not a period of %s.\n", d.frequency == 0 ? num : d.text('4').c_str(),
                    fname.c_str());
        }
        return -1;
    }
    return t;
}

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
    if (loadedflag == 'y' && idx == loadedidx && v == view && (v == 'x' || ln == line)) return 0;
    if (loadedflag == 'y' && modflag == 'y') store();
    freeview();
    return loadview(idx, v, ln);
}

int VamFile::loadview(int idx, char v, float ln) {
    const VamEntry& e = entries[static_cast<size_t>(idx)];
    if (ispacked(e.type)) {
        rprintf("Error:  packed matrices are not available in this build.\n");
        rprintf("Pmload failed\r\n");
        return -1;
    }
    const int nrows = std::max(0, rows(idx)), ncols = e.cols;
    const int k = vamlinenumber(ln);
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
        std::vector<float> buf(span);
        for (int t = 0; t < nperiods && ok; ++t) {
            ok = readfloats(floatpos(t, idx, k - 1), buf.data(), span) == span;
            for (int r = 0; r < nrows && ok; ++r) viewat(t + 1, r + 1) = buf[static_cast<size_t>(r) * ncols];
        }
    } else if (v != 'c') {
        const long long first = v == 'r' ? static_cast<long long>(k - 1) * ncols : 0;
        for (int t = 0; t < nperiods && ok && width > 0; ++t)
            ok = readfloats(floatpos(t, idx, first), &viewat(t + 1, 1), static_cast<size_t>(width)) ==
                 static_cast<size_t>(width);
    }
    if (!ok) {
        rprintf("Cannot read all of vector.\n");
        freeview();
        return -1;
    }
    loadedflag = 'y';
    view = v;
    line = v == 'x' ? 0.0f : ln;
    loadedidx = idx;
    elemrow = v == 'r' ? k : -1;
    lname = e.name.substr(0, VAM_NAMELEN - 1);
    modflag = 'n';
    return 0;
}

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
        std::vector<float> buf(span);
        for (int t = 0; t < nperiods && ok; ++t) {
            const long long pos = floatpos(t, idx, k - 1);
            ok = readfloats(pos, buf.data(), span) == span;
            for (int r = 0; r < nrows && ok; ++r) buf[static_cast<size_t>(r) * ncols] = viewat(t + 1, r + 1);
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

int VamFile::store() {
    if (loadedflag != 'y') {
        rprintf("No vector loaded, so none stored.\n");
        return 0;
    }
    if (ispacked(entries[static_cast<size_t>(loadedidx)].type) && view == 'c') {
        rprintf("Cannot store a column of a packed matrix at this moment\n");
        return 0;
    }
    const int status = writeview();
    freeview();
    return status;
}
