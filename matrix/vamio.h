// Vectors and matrices of VAM entries: declared from an entry (its shape and
// name), then read from or written to the file one period at a time, each
// transfer one positioned read or write of the entry's floats in that
// period's block.
#pragma once

#include "matrix/vorm.h"

class VamFile;

// Declares v from entry `name`: rows and cols as stored (a column vector has
// cols 1, a row vector rows 1), bounds from 1, storage for its elements.
// The two trailing arguments are accepted and ignored. 0, or -1 with a message.
int vamdeclare(Vector<float>& v, VamFile* vam, const char* name, int = 0, int = 0);
// Reads (writes) the declared vector for the period `date` (1993, 1993.2):
// 0, or -1 with a message when the entry's shape changed, the date is not one
// of the file's periods or the transfer fell short.
int vamread(Vector<float>& v, VamFile* vam, const char* name, float date);
int vamwrite(const Vector<float>& v, VamFile* vam, const char* name, float date);

// The same for matrices; a vector entry can be declared as a matrix only when
// it has lags ('l') or was made under @matonly ('m').
int vamdeclare(Matrix<float>& m, VamFile* vam, const char* name, int = 0, int = 0);
int vamread(Matrix<float>& m, VamFile* vam, const char* name, float date);
int vamwrite(const Matrix<float>& m, VamFile* vam, const char* name, float date);
