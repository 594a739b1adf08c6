// Linear and quadratic programming: QPROG minimises
// c.x + 1/2 x.Q.x under A.x = b (rows 1..neq), A.x <= b (the other rows) and
// x >= 0; LPROG/simplex find a feasible starting point (first phase of the
// revised simplex method); kktcg solves the equality-constrained subproblems
// by conjugate gradients.
//
// Error codes (err, which the caller sets to 0 first):
//   QPROG: -1 wrong shapes, -2 fewer than 2 variables or a bad neq,
//          -3 no feasible point, 3 no convergence, 5 too many active
//          constraints, 0 success (also after stagnation).
//   LPROG/simplex: -1 shapes or LU failure, 1 contradictory constraints,
//          2 unbounded first phase, 3 no convergence, 4 singular basis.
#pragma once

#include "matrix/vorm.h"

void QPROG(Vector<double>& x, Matrix<double>& Q, Vector<double>& c, Matrix<double>& A, Vector<double>& b,
           Vector<double>& mult, int neq, int& err, char print, int maxit, double tol);

void LPROG(Vector<double>& x, Vector<double>& c, Matrix<double>& A, Vector<double>& b, int neq, int& err,
           int maxit = 100, double tol = 1e-8);

void simplex(Matrix<double>& A, Vector<double>& b, int n, int m, int neq, Vector<int>& basis, Matrix<double>& B,
             Vector<double>& x, int& err, int maxit, double tol);

void kktcg(Matrix<double>& Q, Matrix<double>& M, Vector<int>& flags, Vector<double>& g, Vector<double>& t, int n,
           int neq, int ncons, int active, int size, int maxit, double eps);
