// One-based (any lower bound) vectors and row-pointer matrices of float,
// double, short and int; null with "Not enough space." when memory runs out.
#pragma once

float* fvector(long lo, long hi);
double* dvector(long lo, long hi);
short* svector(long lo, long hi);
int* ivector(long lo, long hi);
float** fmatrix(long rlo, long rhi, long clo, long chi);
double** dmatrix(long rlo, long rhi, long clo, long chi);
void free_fvector(float* v, long lo);
void free_dvector(double* v, long lo);
void free_svector(short* v, long lo);
void free_ivector(int* v, long lo);
void free_fmatrix(float** m, long rlo, long rhi, long clo);
void free_dmatrix(double** m, long rlo, long rhi, long clo);
int imax(int a, int b);
int imin(int a, int b);
