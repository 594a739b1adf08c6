// Non-template parts of the numeric templates: Errors, indexerr,
// dmin, dmax, the failure paths of the element accesses, the storage and the
// messages of the operators.
#include "matrix/vorm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Out-of-line support for the numeric templates in vorm.h: error messages, aligned storage, name
// handling and print formats. The templates detect a problem and call in here. The element access
// failures end in a throw of Errors, while most of the others print, sometimes show a box, and
// return, so the calling template must leave its object consistent itself. Storage from allocate
// goes back through release, and no answer given to a box is read here.
char indexerr = 0;

// With a NaN the comparison is false, so dmin returns a and dmax returns b: dmin(1, NaN) is 1, but
// dmax(1, NaN) is NaN.
double dmin(double a, double b) { return a >= b ? b : a; }
double dmax(double a, double b) { return a >= b ? a : b; }

// The old name is released before text is read, so text must not point into this object's own
// name. Null just clears the name.
void vorm::setname(const char* text) {
    dropname();
    if (!text) return;
    std::size_t n = std::strlen(text);
    name = new char[n + 1];
    std::memcpy(name, text, n + 1);
}

// Resetting the pointer lets freeh and then the base destructor both call this without a double
// delete.
void vorm::dropname() {
    delete[] name;
    name = nullptr;
}

namespace vormfail {

// A missing vector prints both messages. indexerr is set before the throw so that it still marks
// the failure after the exception is caught; nothing here clears it.
void vectorindex(int i, bool nostorage) {
    if (nostorage) rprintf("%s", "\nError:  Reference to a deleted vector.\n");
    rprintf("%s%d\n", "\nError:  illegal vector index: ", i);
    indexerr = 1;
    throw Errors("\nError:  illegal vector index: ");
}

void matrixdeleted() {
    rprintf("\n%s", "Error: Reference to a deleted matrix.\n");
    okcancel("Error in Matrix[].", "");
    throw Errors("Error in Matrix[]");
}

void matrixrow(int i) {
    // The Part returns the first row here ("returning first row."), so a write
    // would land in that row; the message is kept and the access fails instead.
    rprintf("\n%s%d.\n", "illegal matrix row index: ", i);
    throw Errors("Error in Matrix[]");
}

void rowdeleted() {
    rprintf("%s", "Error: Reference to a deleted row.\n");
    okcancel("Row index violation.", "");
    throw Errors("Row index violation.");
}

void rowcolumn(int j) {
    rprintf("\n%s%d\n", "Illegal row index: ", j);
    okcancel("Column index violation.", "");
    throw Errors("Column index violation.");
}

// Any why other than 0 or 1 is reported as a column error.
void elementaccess(int i, int j, int id, int why) {
    if (why == 0) {
        rprintf("\nError: Reference to a deleted matrix.\n");
        okcancel("Error:  in Matrix() operator", "");
    } else if (why == 1) {
        rprintf("\nError:  illegal matrix row index: %d.\n", i);
        rprintf("\nmatix id number %d.\n", id);
        okcancel("Error:  in Matrix() operator", "");
    } else {
        rprintf("\nError:  illegal matrix column index: %d.\n", j);
        rprintf("matix id number %d.\n", id);
        okcancel("Error:  in Matrix() operator", "");
    }
    throw Errors("Error:  in Matrix() operator");
}

// Returns, after which the constructor stops with the default empty shape and no storage.
void vectorshape() {
    rprintf("\nWarning:  Either the number of rows or the number of columns must be 1.\n");
    okcancel("Error in Vector constructor.", "");
}

void vectorcount(int count) {
    rprintf("\n%d is an illegal number of elements for a vector.\n", count);
    okcancel("Error in Vector constructor.", "");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// fmt is used as a printf format and may hold at most one %d, which receives id.
void outofmemory(const char* fmt, int id) { rprintf(fmt, id); }
#pragma GCC diagnostic pop

// Returns whatever is answered, and resize then frees the old content.
void matrixresizewarning() {
    rprintf("\nWarning:  resizing a matrix with content.\n");
    rprintf("If this operation is desired, first call freeh to aviod this warning.");
    okcancel("Error in Matrix.resize().", "");
}

void vectorresizewarning() {
    rprintf("\nWarning:  resizing vector with content.\n");
    okcancel("Error in Vector.resize().", "");
}

// By now resize has released the old data and set the new shape, so a catcher finds a vector
// without storage.
void vectorresizeshape() {
    rprintf("\nError:  Rows and columns both not equal to one in resize().\n");
    okcancel("Error in Vector.resize().", "");
    throw Errors("in Vector resize function");
}

void vectorresizememory(int id) {
    rprintf("\nError:  out of memory trying to resize vector %d.\n", id);
    okcancel("Error in Vector.resize().", "");
}

void matrixresizememory(int id) {
    rprintf("\nError:  out of memory resizing array number %d.\n", id);
    okcancel("Error in Matrix.resize().", "");
}

void copyctormemory(int id) {
    rprintf("\nError:  out of memory on array number %d.\n", id);
    okcancel("Error in Matrix constructor.", "");
}

void assignmemory(int id) {
    rprintf("\nError:  out of memory on array number %d.\n", id);
    okcancel("Error in Matrix=.", "");
}

void vectorassignmemory() {
    rprintf("Error:  cannot copy vector.\n");
    okcancel("Error:  In Vector copy routine.", "Error");
}

void unequalvectors() { rprintf("\nWarning:  Assigning vectors of unequal size.\n"); }
void unequalmatrices() { rprintf("\nWarning:  Assigning matrices of unequal size.\n"); }

// The memory is uninitialised. Sizes go up to a multiple of 64: 100 becomes 128, and 128 stays
// 128.
void* allocate(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    // Round up to the alignment as aligned allocation asks.
    std::size_t rounded = (bytes + 63) & ~static_cast<std::size_t>(63);
    // Near the top of size_t the rounding wraps to a small number; this refuses it instead of
    // returning too little memory.
    if (rounded < bytes) return nullptr;
    return ::operator new(rounded, std::align_val_t(64), std::nothrow);
}

// The alignment must match the one in allocate, or the delete is undefined.
void release(void* p) {
    if (p) ::operator delete(p, std::align_val_t(64));
}

}  // namespace vormfail

namespace vormprint {

void title(const char* t, bool matrix) {
    if (!t || !*t) return;
    rprintf("\n%s", t);
    // The empty title was turned away above, so indexing the last character is valid.
    if (matrix && t[std::strlen(t) - 1] != '\n') rprintf("\n");
}

// The percent sign is passed as a string so it reaches the result literally: width 8 with 2
// decimals gives " %8.2f". Integers ignore decimals.
void format(char* out, std::size_t size, bool floating, int width, int decimals) {
    if (floating)
        std::snprintf(out, size, " %s%d.%df", "%", width, decimals);
    else
        std::snprintf(out, size, " %s%dd", "%", width);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// The overload must agree with the floating flag given to format, since an int printed through %f
// is undefined.
void element(const char* fmt, double v) { rprintflong(fmt, v); }
void element(const char* fmt, int v) { rprintflong(fmt, v); }
#pragma GCC diagnostic pop

}  // namespace vormprint

namespace vormops {
// Only prints; the operator does the zero fill after this returns.
void mvmismatch() {
    rprintf("\nmatrix*vector dimensions do not match.\n");
    rprintf("returning a zero vector.\n");
}
void vmmismatch() {
    rprintf("\nWarning:  vector*matrix dimensions do not match.\n");
    rprintf("returning a zero vector.\n");
}
void vvmismatch() {
    rprintf("\n\nWarning:  vector*vector dimensions do not match.\n");
    rprintf("returning a zero matrix.\n");
}
void mmmismatch() {
    rprintf("\nError:  matrix dimensions do not match in * operator.\n");
    okcancel("Error in Matrix*.", "");
}
void vaddmismatch() { rprintf("\nWarning:  vector dimensions do not match in + operator.\n"); }
void vsubmismatch() {
    rprintf("\nError:  vector dimensions do not match in - operator.\n");
    okcancel("Error: vector dimensions do not match.", "Error");
}
// With A on rows 1 to 3 and B on rows 2 to 5, only rows 2 and 3 receive B's elements.
void maddmismatch() {
    rprintf("\nWarning:  matrix dimensions do not match in + operator.\n");
    rprintf("adding overlapping areas into a matrix with dimensions of the left one.\n");
}
// The operator's factor stays 0 after this call, so no infinity arises from the division itself.
void vdivzero() { rprintf("Division by zero in Vector operator /.\n"); }
void mdivzero() {
    rprintf("Warning:  dividing a matrix by 0. Result is 0.\n");
    okcancel("Error in Matrix/.", "");
}
}  // namespace vormops
