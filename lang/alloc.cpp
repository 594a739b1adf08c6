// The offset pointers are kept as integers until handed out so that no
// out-of-range pointer arithmetic happens on the heap blocks themselves.
#include "lang/alloc.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "lang/output.h"

namespace {
// Shifts the block's address back by lo elements, so the caller's index lo lands on element 0:
// with lo = 1 and 4-byte floats, a block at 1000 is handed out as 996, and v[1] is at 1000. A
// negative lo wraps in the unsigned arithmetic and moves the address forward.
template <class T>
T* offsetptr(T* block, long lo) {
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(block) - static_cast<std::uintptr_t>(lo) * sizeof(T));
}
// Undoes offsetptr, and only with the same lo: delete[] must get the address that new[] returned.
template <class T>
T* blockof(T* v, long lo) {
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(v) + static_cast<std::uintptr_t>(lo) * sizeof(T));
}

// Both bounds are inclusive, so 1 to 10 gives 10 elements, left uninitialised. An empty range
// prints the same message as a failed allocation and also returns null.
template <class T>
T* makevector(long lo, long hi, const char* first = nullptr) {
    T* block = hi < lo ? nullptr : new (std::nothrow) T[static_cast<size_t>(hi - lo + 1)];
    if (!block) {
        if (first) rprintf("%s", first);
        rprintf("\nNot enough space.\n");
        return nullptr;
    }
    return offsetptr(block, lo);
}

template <class T>
void freevector(T* v, long lo) {
    if (v) delete[] blockof(v, lo);
}

template <class T>
T** makematrix(long rlo, long rhi, long clo, long chi) {
    // Checked before the casts to size_t, where a negative count would become a huge one.
    if (rhi < rlo || chi < clo) {
        rprintf("\nNot enough space.\n");
        return nullptr;
    }
    size_t nr = static_cast<size_t>(rhi - rlo + 1);
    T** rows = new (std::nothrow) T*[nr];
    if (!rows) {
        rprintf("\nNot enough space.\n");
        return nullptr;
    }
    for (size_t i = 0; i < nr; ++i) rows[i] = nullptr;
    size_t nc = static_cast<size_t>(chi - clo + 1);
    for (size_t i = 0; i < nr; ++i) {
        T* r = new (std::nothrow) T[nc];
        if (!r) {
            rprintf("\nNot enough space.\n");
            for (size_t k = i; k-- > 0;) delete[] rows[k];
            delete[] rows;
            return nullptr;
        }
        // Each row is a separate block stored already shifted by clo, so rows are not contiguous
        // in memory.
        rows[i] = offsetptr(r, clo);
    }
    return offsetptr(rows, rlo);
}

// rhi is needed to count the rows; the column upper bound is not, since delete[] knows each
// block's length.
template <class T>
void freematrix(T** m, long rlo, long rhi, long clo) {
    if (!m) return;
    T** rows = blockof(m, rlo);
    // Rows go before the table that holds their addresses.
    for (long i = rhi - rlo; i >= 0; --i) freevector(rows[i], clo);
    delete[] rows;
}
}  // namespace

float* fvector(long lo, long hi) { return makevector<float>(lo, hi); }
double* dvector(long lo, long hi) { return makevector<double>(lo, hi, "allocation failure in dvector()"); }
short* svector(long lo, long hi) { return makevector<short>(lo, hi); }
int* ivector(long lo, long hi) { return makevector<int>(lo, hi); }
float** fmatrix(long rlo, long rhi, long clo, long chi) { return makematrix<float>(rlo, rhi, clo, chi); }
double** dmatrix(long rlo, long rhi, long clo, long chi) { return makematrix<double>(rlo, rhi, clo, chi); }
void free_fvector(float* v, long lo) { freevector(v, lo); }
void free_dvector(double* v, long lo) { freevector(v, lo); }
void free_svector(short* v, long lo) { freevector(v, lo); }
void free_ivector(int* v, long lo) { freevector(v, lo); }
void free_fmatrix(float** m, long rlo, long rhi, long clo) { freematrix(m, rlo, rhi, clo); }
void free_dmatrix(double** m, long rlo, long rhi, long clo) { freematrix(m, rlo, rhi, clo); }
int imax(int a, int b) { return a > b ? a : b; }
int imin(int a, int b) { return a < b ? a : b; }
