// The numeric templates: the base vorm, Vector<T>, Matrix<T>, the
// row proxy Row<T>, the exception type Errors, indexerr, dmin and dmax.
//
// Every object carries its own index bounds (usually starting at 1) and a
// temporary flag: operators build their results with temp 'y' and the receiver
// (an assignment, a copy construction, another operator) takes the storage over
// or frees it (see the notes on temporaries below).
//
// Storage of a Matrix<T>: the rows lie contiguously in one block, row after row
// with a stride of `cols` elements rather than separately allocated rows. rowptr(i) gives the raw row for fast code; the
// bounds-checked interface M[i][j] and M(i, j) is the one for command code.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "lang/errors.h"
#include "lang/output.h"


// Set to 1 by every failed vector element access just before it throws.
extern char indexerr;

// dmin(a, b): b when a >= b, else a. dmax(a, b): a when a >= b, else b.
double dmin(double a, double b);
double dmax(double a, double b);

// Out-of-line failure paths of the element accesses (print, ask, throw).
namespace vormfail {
[[noreturn]] void vectorindex(int i, bool nostorage);
[[noreturn]] void matrixdeleted();
[[noreturn]] void matrixrow(int i);
[[noreturn]] void rowdeleted();
[[noreturn]] void rowcolumn(int j);
[[noreturn]] void elementaccess(int i, int j, int id, int why);  // why: 0 no storage, 1 row, 2 column
void vectorshape();
void vectorcount(int count);
void outofmemory(const char* fmt, int id);
void matrixresizewarning();
void vectorresizewarning();
[[noreturn]] void vectorresizeshape();
void vectorresizememory(int id);
void matrixresizememory(int id);
void copyctormemory(int id);
void assignmemory(int id);
void vectorassignmemory();
void unequalvectors();
void unequalmatrices();
// Aligned raw storage (64 bytes); null on failure or for a negative or zero count.
void* allocate(std::size_t bytes);
void release(void* p);
}  // namespace vormfail

class vorm {
public:
    int id = 0;
    int rows = 0;
    int cols = 0;
    int rowlo = 0;
    int collo = 0;
    int rowhi = 0;
    int colhi = 0;
    char temp = 'n';
    char* name = nullptr;  // owned text or none

    vorm() = default;
    vorm(const vorm&) = delete;
    vorm& operator=(const vorm&) = delete;
    // Virtual so that deleting a derived object through a vorm pointer stays defined.
    virtual ~vorm() { dropname(); }

    virtual void freeh() {}
    void freetemp() {
        if (temp == 'y') freeh();
    }
    // Const form used on operands: the operators free temporary
    // operands that reach them as const references.
    void freetemp() const { const_cast<vorm*>(this)->freetemp(); }

    void setname(const char* text);
    const char* getname() const { return name; }
    void dropname();

protected:
    void setshape(int r, int c, int rl, int cl) {
        rows = r;
        cols = c;
        rowlo = rl;
        collo = cl;
        rowhi = rl + r - 1;
        colhi = cl + c - 1;
    }
    void zeroshape() {
        rows = cols = rowlo = collo = rowhi = colhi = 0;
        temp = 0;
    }
};

// The row proxy: the row's elements (data points at element collo), collo, colhi.
template <class T>
class Row {
public:
    Row(T* data, int lo, int hi) : data_(data), collo_(lo), colhi_(hi) {}
    T& operator[](int j) const {
        if (!data_) vormfail::rowdeleted();
        if (j < collo_ || j > colhi_) vormfail::rowcolumn(j);
        return data_[j - collo_];
    }
    T* data() const { return data_; }
    int lo() const { return collo_; }
    int hi() const { return colhi_; }

private:
    T* data_;
    int collo_;
    int colhi_;
};

template <class T>
class Vector : public vorm {
public:
    int count = 0;
    int first = 0;
    T* data = nullptr;

    Vector() = default;
    Vector(int r, int c, char tmp = 'n', int rl = 1, int cl = 1) {
        if (r != 1 && c != 1) {
            vormfail::vectorshape();
            return;
        }
        id = 0;
        setshape(r, c, rl, cl);
        temp = tmp;
        count = r + c - 1;
        first = (c == 1) ? rl : cl;
        if (count < 0) {
            vormfail::vectorcount(count);
            return;
        }
        if (count == 0) return;
        data = static_cast<T*>(vormfail::allocate(sizeof(T) * static_cast<std::size_t>(count)));
        if (!data) vormfail::outofmemory("\nOut of memory.\n", id);
    }
    // Copy that takes the storage of a temporary (or storage-less) source over.
    Vector(const Vector& o) {
        id = 0;
        rows = o.rows;
        cols = o.cols;
        rowlo = o.rowlo;
        collo = o.collo;
        rowhi = o.rowhi;
        colhi = o.colhi;
        temp = o.temp;
        count = o.count;
        first = o.first;
        Vector& src = const_cast<Vector&>(o);
        if (o.temp == 'y' || !o.data) {
            data = src.data;
            src.data = nullptr;
            return;
        }
        data = count > 0 ? static_cast<T*>(vormfail::allocate(sizeof(T) * static_cast<std::size_t>(count)))
                         : nullptr;
        if (!data) {
            if (count > 0) vormfail::outofmemory("Out of memory trying to create vector %d.\n", id);
            return;
        }
        std::memcpy(data, o.data, sizeof(T) * static_cast<std::size_t>(count));
    }
    ~Vector() override { freehimpl(); }

    void freeh() override { freehimpl(); }

    Vector& operator=(const Vector& o) {
        if ((rows > 0 && rows != o.rows) || (cols > 0 && cols != o.cols)) vormfail::unequalvectors();
        char keep = temp;
        if (!o.data) {
            const_cast<Vector&>(o).freeh();
            freeh();
            return *this;
        }
        if (&o != this) {
            freeh();
            rows = o.rows;
            cols = o.cols;
            rowlo = o.rowlo;
            collo = o.collo;
            rowhi = o.rowhi;
            colhi = o.colhi;
            count = o.count;
            first = o.first;
            Vector& src = const_cast<Vector&>(o);
            if (o.temp == 'y') {
                // Take the storage over: the same outcome as copying and then
                // freeing the temporary source.
                data = src.data;
                src.data = nullptr;
                src.freeh();
                temp = keep;
                return *this;
            }
            data = static_cast<T*>(vormfail::allocate(sizeof(T) * static_cast<std::size_t>(count)));
            if (!data) {
                vormfail::vectorassignmemory();
                return *this;
            }
            std::memcpy(data, o.data, sizeof(T) * static_cast<std::size_t>(count));
        }
        temp = keep;
        o.freetemp();
        return *this;
    }

    // Every element becomes x; an empty vector first becomes 1 x 1 (double only).
    Vector& operator=(double x)
        requires std::is_same_v<T, double>
    {
        if (data) {
            for (int k = 0; k < count; ++k) data[k] = x;
            return *this;
        }
        rows = cols = rowlo = collo = rowhi = colhi = count = first = 1;
        data = static_cast<T*>(vormfail::allocate(sizeof(T)));
        if (!data) {
            vormfail::vectorassignmemory();
            return *this;
        }
        data[0] = x;
        return *this;
    }

    T& operator[](int i) {
        if (!data) vormfail::vectorindex(i, true);
        if (cols == 1) {
            if (i < rowlo || i > rowhi) vormfail::vectorindex(i, false);
            return data[i - rowlo];
        }
        if (i < collo || i > colhi) vormfail::vectorindex(i, false);
        return data[i - collo];
    }
    const T& operator[](int i) const { return const_cast<Vector&>(*this)[i]; }

    int size() const { return count; }
    int length() const {
        if (!data) return 0;
        return std::max(rowhi - rowlo, colhi - collo) + 1;
    }
    void fill(T value) {
        if (!data) return;
        for (int k = 0; k < count; ++k) data[k] = value;
    }

    void resize(int r, int c, int rl = 1, int cl = 1) {
        if (data) {
            vormfail::vectorresizewarning();
            vormfail::release(data);
            data = nullptr;
        }
        setshape(r, c, rl, cl);
        first = (c == 1) ? rl : cl;
        count = std::max(r, c);
        if (r == 1 || c == 1) {
            data = count > 0 ? static_cast<T*>(vormfail::allocate(sizeof(T) * static_cast<std::size_t>(count)))
                             : nullptr;
            if (!data && count > 0) vormfail::vectorresizememory(id);
            temp = 'n';
            return;
        }
        vormfail::vectorresizeshape();
    }

    Vector transpose() const {
        Vector r(cols, rows, 'y', collo, rowlo);
        if (r.data && data) std::memcpy(r.data, data, sizeof(T) * static_cast<std::size_t>(std::min(count, r.count)));
        return r;
    }

    void print(const char* title, int width, int decimals) const;

    // The dot product (double only).
    double dot(const Vector& other) const;

private:
    void freehimpl() {
        if (data) vormfail::release(data);
        data = nullptr;
        dropname();
        zeroshape();
        count = 0;
        first = 0;
    }
};

template <class T>
class Matrix : public vorm {
public:
    Matrix() = default;
    Matrix(int r, int c, char tmp = 'n', int rl = 1, int cl = 1) {
        id = 0;
        setshape(r, c, rl, cl);
        temp = tmp;
        allocblock("\nError:  out of memory on array number %d.\n");
    }
    // Copy that takes the rows of a temporary source over.
    Matrix(const Matrix& o) {
        id = 0;
        rows = o.rows;
        cols = o.cols;
        rowlo = o.rowlo;
        collo = o.collo;
        rowhi = o.rowhi;
        colhi = o.colhi;
        temp = o.temp;
        if (o.temp == 'y') {
            Matrix& src = const_cast<Matrix&>(o);
            block_ = src.block_;
            src.block_ = nullptr;
            return;
        }
        if (!o.block_) return;
        if (allocblock(nullptr)) {
            std::memcpy(block_, o.block_, bytes());
        } else {
            vormfail::copyctormemory(id);
        }
    }
    ~Matrix() override { freehimpl(); }

    void freeh() override { freehimpl(); }

    Matrix& operator=(const Matrix& o) {
        if ((rows > 0 && rows != o.rows) || (cols > 0 && cols != o.cols)) vormfail::unequalmatrices();
        char keep = temp;
        if (&o != this) {
            freehimpl();
            rows = o.rows;
            cols = o.cols;
            rowlo = o.rowlo;
            collo = o.collo;
            rowhi = o.rowhi;
            colhi = o.colhi;
            Matrix& src = const_cast<Matrix&>(o);
            if (o.temp == 'y' && o.block_) {
                block_ = src.block_;
                src.block_ = nullptr;
                src.dropname();
                src.zeroshape();
                temp = keep;
                return *this;
            }
            if (o.block_) {
                if (!allocblock(nullptr)) {
                    vormfail::assignmemory(id);
                    temp = keep;
                    return *this;
                }
                std::memcpy(block_, o.block_, bytes());
            }
        }
        temp = keep;
        o.freetemp();
        return *this;
    }

    // Row access. A bad row index prints "illegal matrix row index: " and the
    // index and throws Errors("Error in Matrix[]"); handing back the first row
    // instead would let a write land in it.
    Row<T> operator[](int i) {
        if (!block_) vormfail::matrixdeleted();
        if (i < rowlo || i > rowhi) vormfail::matrixrow(i);
        return Row<T>(block_ + static_cast<std::size_t>(i - rowlo) * static_cast<std::size_t>(cols), collo, colhi);
    }
    Row<const T> operator[](int i) const {
        if (!block_) vormfail::matrixdeleted();
        if (i < rowlo || i > rowhi) vormfail::matrixrow(i);
        return Row<const T>(block_ + static_cast<std::size_t>(i - rowlo) * static_cast<std::size_t>(cols), collo,
                            colhi);
    }
    T& operator()(int i, int j) {
        if (!block_) vormfail::elementaccess(i, j, id, 0);
        if (i < rowlo || i > rowhi) vormfail::elementaccess(i, j, id, 1);
        if (j < collo || j > colhi) vormfail::elementaccess(i, j, id, 2);
        return block_[static_cast<std::size_t>(i - rowlo) * static_cast<std::size_t>(cols) +
                      static_cast<std::size_t>(j - collo)];
    }
    const T& operator()(int i, int j) const { return const_cast<Matrix&>(*this)(i, j); }

    // Unchecked raw access for fast code: row i (rowlo..rowhi) starts with
    // element collo; rows follow each other with a stride of cols elements.
    T* rowptr(int i) { return block_ + static_cast<std::size_t>(i - rowlo) * static_cast<std::size_t>(cols); }
    const T* rowptr(int i) const {
        return block_ + static_cast<std::size_t>(i - rowlo) * static_cast<std::size_t>(cols);
    }
    T* block() { return block_; }
    const T* block() const { return block_; }
    bool hasstorage() const { return block_ != nullptr; }

    void fill(T value) {
        if (!block_) return;
        std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
        for (std::size_t k = 0; k < n; ++k) block_[k] = value;
    }

    // Row and column sums, whole (accumulated in double) or over a group of
    // columns or rows (accumulated in T). A failure prints its text and gives
    // an empty vector, so a caller can tell a failed period from a zero one.
    Vector<T> rowsums() const { return linesums(true, nullptr); }
    Vector<T> colsums() const { return linesums(false, nullptr); }
    Vector<T> grouprowsums(const Vector<int>& group) const { return linesums(true, &group); }
    Vector<T> groupcolsums(const Vector<int>& group) const { return linesums(false, &group); }

    void resize(int r, int c, int rl = 1, int cl = 1) {
        if (block_) {
            vormfail::matrixresizewarning();
            freehimpl();
        }
        setshape(r, c, rl, cl);
        allocblock("\nError:  out of memory resizing array number %d.\n", true);
        temp = 'n';
    }

    Matrix transpose() const {
        Matrix r(cols, rows, 'y', collo, rowlo);
        if (r.block_ && block_) {
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < cols; ++j)
                    r.block_[static_cast<std::size_t>(j) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(i)] =
                        block_[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(j)];
        }
        return r;
    }

    void print(const char* title, int width, int decimals) const;

    // The algebra (double only; defined in matrix/algebra.cpp).
    double invert();
    void ludcmp(Vector<double>& indx, double& d);
    void lubacksub(Vector<double>& indx, Vector<double>& b);
    double partinv(int firstrow, int lastrow, Vector<double>& pivots);

    // Hands this matrix's storage to the caller and gives it `storage` in its
    // place (same shape); used by invert. The caller owns the returned block.
    T* swapblock(T* storage) {
        T* old = block_;
        block_ = storage;
        return old;
    }

private:
    T* block_ = nullptr;

    std::size_t bytes() const {
        return sizeof(T) * static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    }
    // Allocates the block for the current shape; prints msg (with id) on failure
    // when msg is given (and asks the resize question when resizing).
    bool allocblock(const char* msg, bool resizing = false) {
        block_ = nullptr;
        if (rows <= 0 || cols <= 0) {
            if ((rows < 0 || cols < 0) && msg) {
                if (resizing)
                    vormfail::matrixresizememory(id);
                else
                    vormfail::outofmemory(msg, id);
            }
            return rows >= 0 && cols >= 0;
        }
        std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
        if (n > (static_cast<std::size_t>(-1) / 2) / sizeof(T)) {
            if (msg) {
                if (resizing)
                    vormfail::matrixresizememory(id);
                else
                    vormfail::outofmemory(msg, id);
            }
            return false;
        }
        block_ = static_cast<T*>(vormfail::allocate(n * sizeof(T)));
        if (!block_ && msg) {
            if (resizing)
                vormfail::matrixresizememory(id);
            else
                vormfail::outofmemory(msg, id);
        }
        return block_ != nullptr;
    }
    void freehimpl() {
        if (!block_) return;  // a matrix without storage: freeh changes nothing
        vormfail::release(block_);
        block_ = nullptr;
        dropname();
        zeroshape();
    }
    Vector<T> linesums(bool byrow, const Vector<int>* group) const {
        const char* what = byrow ? "row" : "column";
        try {
            if (!block_) throw Errors("matrix without storage");
            const int n = byrow ? rows : cols;
            Vector<T> v(n, 1, 'y', byrow ? rowlo : collo, 1);
            for (int k = 0; k < n; ++k) v.data[k] = T(0);
            if (!group) {
                for (int k = 0; k < n; ++k) {
                    double s = 0;
                    if (byrow) {
                        const T* r = block_ + static_cast<std::size_t>(k) * static_cast<std::size_t>(cols);
                        for (int j = 0; j < cols; ++j) s += r[j];
                    } else {
                        for (int i = 0; i < rows; ++i)
                            s += block_[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                                        static_cast<std::size_t>(k)];
                    }
                    v.data[k] = static_cast<T>(s);
                }
                return v;
            }
            if (group->count <= 0 || !group->data) {
                rprintf("Error:  empty group for Matrix %s sum.", what);
                throw Errors("empty group");
            }
            const int lo = byrow ? collo : rowlo, hi = byrow ? colhi : rowhi;
            for (int g = 0; g < group->count; ++g) {
                const int m = group->data[g];
                if (m < lo || m > hi) {
                    rprintf("Error:  group element %d out of bounds.", m);
                    throw Errors("group element out of bounds");
                }
                if (byrow) {
                    for (int i = 0; i < rows; ++i)
                        v.data[i] += block_[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                                            static_cast<std::size_t>(m - collo)];
                } else {
                    const T* r = block_ + static_cast<std::size_t>(m - rowlo) * static_cast<std::size_t>(cols);
                    for (int j = 0; j < cols; ++j) v.data[j] += r[j];
                }
            }
            return v;
        } catch (const Errors&) {
            rprintf("Error:  in Matrix %s sum.\n", what);
            return Vector<T>();
        }
    }
};

// The algebra exists for double only: the specialisations are defined in
// matrix/algebra.cpp; any other instance fails to compile when used.
template <class T>
inline constexpr bool vormdoubleonly = std::is_same_v<T, double>;
template <class T>
double Vector<T>::dot(const Vector&) const {
    static_assert(vormdoubleonly<T>, "dot exists for Vector<double> only");
    return 0;
}
template <class T>
double Matrix<T>::invert() {
    static_assert(vormdoubleonly<T>, "invert exists for Matrix<double> only");
    return 0;
}
template <class T>
void Matrix<T>::ludcmp(Vector<double>&, double&) {
    static_assert(vormdoubleonly<T>, "ludcmp exists for Matrix<double> only");
}
template <class T>
void Matrix<T>::lubacksub(Vector<double>&, Vector<double>&) {
    static_assert(vormdoubleonly<T>, "lubacksub exists for Matrix<double> only");
}
template <class T>
double Matrix<T>::partinv(int, int, Vector<double>&) {
    static_assert(vormdoubleonly<T>, "partinv exists for Matrix<double> only");
    return 0;
}
template <>
double Vector<double>::dot(const Vector<double>& other) const;
template <>
double Matrix<double>::invert();
template <>
void Matrix<double>::ludcmp(Vector<double>& indx, double& d);
template <>
void Matrix<double>::lubacksub(Vector<double>& indx, Vector<double>& b);
template <>
double Matrix<double>::partinv(int firstrow, int lastrow, Vector<double>& pivots);

// print for both templates.
namespace vormprint {
void title(const char* title, bool matrix);
// Builds " %<w>.<d>f" (float, double) or " %<w>d" (int).
void format(char* out, std::size_t size, bool floating, int width, int decimals);
void element(const char* fmt, double v);
void element(const char* fmt, int v);
}  // namespace vormprint

template <class T>
void Vector<T>::print(const char* title, int width, int decimals) const {
    constexpr bool fl = std::is_floating_point_v<T>;
    if (title && *title) rprintf("\n%s", title);
    char fmt[40];
    vormprint::format(fmt, sizeof fmt, fl, width, decimals);
    int perline = 76 / (width + 1);
    if (perline < 1) perline = 1;
    for (int k = 0; k < count && data; ++k) {
        if (k % perline == 0) rprintf("\n%3d", k + rowlo + collo - 1);
        if constexpr (fl)
            vormprint::element(fmt, static_cast<double>(data[k]));
        else
            vormprint::element(fmt, static_cast<int>(data[k]));
    }
    rprintf("\n");
}

template <class T>
void Matrix<T>::print(const char* title, int width, int decimals) const {
    constexpr bool fl = std::is_floating_point_v<T>;
    vormprint::title(title, true);
    char fmt[40];
    vormprint::format(fmt, sizeof fmt, fl, width, decimals);
    for (int i = rowlo; i <= rowhi && block_; ++i) {
        rprintflong("%3d", i);
        rprintflong(" %3d ", 1);
        const T* r = rowptr(i);
        for (int j = 0; j < cols; ++j) {
            if constexpr (fl)
                vormprint::element(fmt, static_cast<double>(r[j]));
            else
                vormprint::element(fmt, static_cast<int>(r[j]));
        }
        rprintflong("\n");
    }
    rprintf("\n");
}

// ---------------------------------------------------------------------------
// Free operators. Each builds a temporary result ('y'), calls
// freetemp on the operands listed there and returns the result. Mismatched
// shapes print their messages and never read or write outside either operand.

namespace vormops {
void mvmismatch();
void vmmismatch();
void vvmismatch();
void mmmismatch();
void vaddmismatch();
void vsubmismatch();
void maddmismatch();
void vdivzero();
void mdivzero();
// C (m x n, row stride ldc) = A (m x k) * B (k x n) for doubles, each element
// summed in increasing k from 0 (the blocked kernel of matrix/lukernels).
void gemm(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c, long ldc);
}  // namespace vormops

// Element j (by position) of a vector, 0 outside its storage.
template <class T>
inline T vpos(const Vector<T>& v, int j) {
    return (v.data && j >= 0 && j < v.count) ? v.data[j] : T(0);
}

// matrix M x vector v
template <class T>
Vector<T> operator*(const Matrix<T>& M, const Vector<T>& v) {
    Vector<T> r(M.rows, v.cols, 'y', M.rowlo, v.collo);
    if (v.rows != M.cols) {
        vormops::mvmismatch();
        r.fill(T(0));
    } else if (r.data) {
        for (int k = 0; k < r.count; ++k) {
            T sum = T(0);
            if (k < M.rows && M.hasstorage()) {
                const T* row = M.rowptr(M.rowlo + k);
                int nj = std::min(M.cols, v.data ? v.count : 0);
                for (int j = 0; j < nj; ++j) sum += row[j] * v.data[j];
            }
            r.data[k] = sum;
        }
    }
    M.freetemp();
    v.freetemp();
    return r;
}

// vector v x matrix M
template <class T>
Vector<T> operator*(const Vector<T>& v, const Matrix<T>& M) {
    Vector<T> r(v.rows, M.cols, 'y', v.rowlo, M.collo);
    if (v.cols != M.rows) {
        vormops::vmmismatch();
        r.fill(T(0));
    } else if (r.data) {
        for (int k = 0; k < r.count; ++k) {
            T sum = T(0);
            if (k < M.cols && M.hasstorage()) {
                int nj = std::min(M.rows, v.data ? v.count : 0);
                for (int j = 0; j < nj; ++j) sum += v.data[j] * M.rowptr(M.rowlo + j)[k];
            }
            r.data[k] = sum;
        }
    }
    v.freetemp();
    M.freetemp();
    return r;
}

// vector a x vector b: the outer product (column times row) or the inner
// product as a 1 x 1 matrix (row times column).
template <class T>
Matrix<T> operator*(const Vector<T>& a, const Vector<T>& b) {
    Matrix<T> r(a.rows, b.cols, 'y', a.rowlo, b.collo);
    if (b.rows != a.cols) {
        vormops::vvmismatch();
        r.fill(T(0));
    } else if (r.hasstorage()) {
        if (b.rows == 1 && a.cols == 1) {
            for (int i = 0; i < r.rows; ++i) {
                T* row = r.rowptr(r.rowlo + i);
                T ai = vpos(a, i);
                for (int j = 0; j < r.cols; ++j) row[j] = ai * vpos(b, j);
            }
        } else {
            T sum = T(0);
            int nj = std::min(a.cols, std::min(a.data ? a.count : 0, b.data ? b.count : 0));
            for (int j = 0; j < nj; ++j) sum += a.data[j] * b.data[j];
            r.fill(sum);
        }
    }
    a.freetemp();
    b.freetemp();
    return r;
}

// matrix A x matrix B
template <class T>
Matrix<T> operator*(const Matrix<T>& A, const Matrix<T>& B) {
    Matrix<T> r(A.rows, B.cols, 'y', A.rowlo, B.collo);
    if (B.rows != A.cols) {
        vormops::mmmismatch();
        r.fill(T(0));  // shapes that do not fit give zeros
    } else if (r.hasstorage()) {
        if (!A.hasstorage() || !B.hasstorage() || A.cols == 0) {
            r.fill(T(0));
        } else if constexpr (std::is_same_v<T, double>) {
            vormops::gemm(A.rows, B.cols, A.cols, A.block(), A.cols, B.block(), B.cols, r.block(), r.cols);
        } else {
            // i-j-k order: every element is summed in increasing j from 0.
            for (int i = 0; i < A.rows; ++i) {
                T* out = r.rowptr(r.rowlo + i);
                const T* arow = A.rowptr(A.rowlo + i);
                for (int k = 0; k < B.cols; ++k) out[k] = T(0);
                for (int j = 0; j < A.cols; ++j) {
                    T aij = arow[j];
                    const T* brow = B.rowptr(B.rowlo + j);
                    for (int k = 0; k < B.cols; ++k) out[k] += aij * brow[k];
                }
            }
        }
    }
    A.freetemp();
    B.freetemp();
    return r;
}

// vector a + vector b (by position over a's count; b's missing positions add 0).
template <class T>
Vector<T> operator+(const Vector<T>& a, const Vector<T>& b) {
    Vector<T> r(a.rows, a.cols, 'y', a.rowlo, a.collo);
    if (a.rowlo != b.rowlo || a.rowhi != b.rowhi) vormops::vaddmismatch();
    if (r.data)
        for (int k = 0; k < r.count; ++k) r.data[k] = vpos(a, k) + vpos(b, k);
    b.freetemp();
    return r;
}

// vector a - vector b (by position over a's count; b's missing positions subtract 0).
template <class T>
Vector<T> operator-(const Vector<T>& a, const Vector<T>& b) {
    Vector<T> r(a.rows, a.cols, 'y', a.rowlo, a.collo);
    if (a.rowlo != b.rowlo || a.rowhi != b.rowhi) vormops::vsubmismatch();
    if (r.data)
        for (int k = 0; k < r.count; ++k) r.data[k] = vpos(a, k) - vpos(b, k);
    a.freetemp();
    b.freetemp();
    return r;
}

// matrix A + matrix B over the overlap of their bounds; outside it the result
// holds A's elements (B counts as 0 there).
template <class T>
Matrix<T> operator+(const Matrix<T>& A, const Matrix<T>& B) {
    Matrix<T> r(A.rows, A.cols, 'y', A.rowlo, A.collo);
    if (A.rowlo != B.rowlo || A.rowhi != B.rowhi) vormops::maddmismatch();
    if (r.hasstorage()) {
        if (A.hasstorage())
            std::memcpy(r.block(), A.block(),
                        sizeof(T) * static_cast<std::size_t>(A.rows) * static_cast<std::size_t>(A.cols));
        else
            r.fill(T(0));
        if (B.hasstorage()) {
            int i0 = std::max(A.rowlo, B.rowlo), i1 = std::min(A.rowhi, B.rowhi);
            int j0 = std::max(A.collo, B.collo), j1 = std::min(A.colhi, B.colhi);
            for (int i = i0; i <= i1; ++i) {
                T* out = r.rowptr(i) - r.collo;
                const T* bb = B.rowptr(i) - B.collo;
                for (int j = j0; j <= j1; ++j) out[j] += bb[j];
            }
        }
    }
    A.freetemp();
    B.freetemp();
    return r;
}

template <class T>
Vector<T> operator*(const Vector<T>& v, std::type_identity_t<T> x) {
    Vector<T> r(v.rows, v.cols, 'y', v.rowlo, v.collo);
    if (r.data)
        for (int k = 0; k < r.count; ++k) r.data[k] = vpos(v, k) * x;
    v.freetemp();
    return r;
}
template <class T>
Vector<T> operator*(std::type_identity_t<T> x, const Vector<T>& v) {
    Vector<T> r(v.rows, v.cols, 'y', v.rowlo, v.collo);
    if (r.data)
        for (int k = 0; k < r.count; ++k) r.data[k] = x * vpos(v, k);
    v.freetemp();
    return r;
}

// vector / scalar: rows and columns of the result start at 1.
template <class T>
Vector<T> operator/(const Vector<T>& v, std::type_identity_t<T> x) {
    Vector<T> r(v.rows, v.cols, 'y', 1, 1);
    T f = T(0);
    if (x == T(0))
        vormops::vdivzero();
    else
        f = T(1) / x;
    if (r.data)
        for (int k = 0; k < r.count; ++k) r.data[k] = vpos(v, k) * f;
    v.freetemp();
    return r;
}

template <class T>
Matrix<T> operator/(const Matrix<T>& M, std::type_identity_t<T> x) {
    Matrix<T> r(M.rows, M.cols, 'y', M.rowlo, M.collo);
    T f = T(0);
    if (x == T(0))
        vormops::mdivzero();
    else
        f = T(1) / x;
    if (r.hasstorage()) {
        std::size_t n = static_cast<std::size_t>(M.rows) * static_cast<std::size_t>(M.cols);
        if (M.hasstorage())
            for (std::size_t k = 0; k < n; ++k) r.block()[k] = M.block()[k] * f;
        else
            r.fill(T(0));
    }
    M.freetemp();
    return r;
}

// ---------------------------------------------------------------------------
// LU decomposition with an int permutation and its solver; they
// never throw for shapes or singularity: they print, set err and return.
// True when a determinant returned by Matrix<double>::invert marks its matrix
// singular or nearly so (invert has then printed its warning): the inverse
// holds the 1e-20 pivot's huge values and is no result to keep.
bool invertsingular(double det);
void ludecomp(Matrix<double>& A, Vector<int>& perm, int& err);
void lusolver(Matrix<double>& A, Vector<double>& b, Vector<int>& perm, int& err, char transposed);
