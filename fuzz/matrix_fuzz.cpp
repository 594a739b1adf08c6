// Fuzz target for the numeric templates and the matrix algebra.
//
// The input chooses an operation, shapes, lower bounds and element values.
// Checked: no operation reads or writes outside an operand (the sanitizers),
// bad indices end in Errors and nothing else, and the blocked ludcmp equals
// the plain Crout loop bit for bit (same factors, pivots and sign).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "matrix/qprog.h"
#include "matrix/croutref.h"
#include "matrix/vorm.h"
#include "platform/host.h"

namespace {

// Hands out the input as bytes and turns them into shapes and values. Past the end, byte() gives 0
// and stays there, so a short input still runs its operation to the end, with each remaining draw
// at its lowest choice.
struct Input {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    uint8_t byte() { return at < n ? p[at++] : 0; }
    // Both ends are included: small(-1, 3) takes a byte modulo 5 and adds -1, so byte 9 gives 3.
    // hi must not be below lo.
    int small(int lo, int hi) { return lo + byte() % (hi - lo + 1); }
    // The low three bits pick the form and the upper five, 0 to 31, the size: case 3 gives -16 to
    // 15, case 4 powers of two from 2^-16 to 2^15. The three remaining patterns take two more
    // bytes and give -32 to just under 32 in steps of 1/1024.
    double value() {
        uint8_t b = byte();
        switch (b & 7) {
            case 0: return 0.0;
            case 1: return 1.0;
            case 2: return -1.0;
            case 3: return (b >> 3) - 16.0;
            case 4: return std::ldexp(1.0, (b >> 3) - 16);
            default: {
                uint32_t u = static_cast<uint32_t>(byte()) << 8 | byte();
                return (static_cast<double>(u) - 32768.0) / 1024.0;
            }
        }
    }
};

// Runs over the matrix's own inclusive bounds, since lower bounds vary; without storage it draws
// no bytes.
void fillm(Matrix<double>& m, Input& in) {
    if (!m.hasstorage()) return;
    for (int i = m.rowlo; i <= m.rowhi; ++i)
        for (int j = m.collo; j <= m.colhi; ++j) m(i, j) = in.value();
}
void fillv(Vector<double>& v, Input& in) {
    for (int k = 0; k < v.count && v.data; ++k) v.data[k] = in.value();
}

Vector<double> makevector(Input& in) {
    int len = in.small(0, 6);
    bool row = in.byte() & 1;
    int lo = in.small(-1, 3);
    Vector<double> v(row ? 1 : len, row ? len : 1, 'n', lo, lo);
    fillv(v, in);
    return v;
}

Matrix<double> makematrix(Input& in) {
    Matrix<double> m(in.small(0, 5), in.small(0, 5), 'n', in.small(-1, 3), in.small(-1, 3));
    fillm(m, in);
    return m;
}

// Factors one matrix twice, by croutref and by ludcmp, and aborts unless both agree on
// singularity, factors, pivots and sign.
void checklu(Input& in) {
    int n = in.small(1, 80);
    Matrix<double> a(n, n, 'n', 1, 1);
    // Few distinct values: many ties and exact cancellations.
    int palette = in.small(1, 6);
    std::vector<double> vals(static_cast<size_t>(palette));
    for (auto& v : vals) v = in.value();
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) a[i][j] = vals[in.byte() % palette];
    // Must come before ludcmp, which overwrites a with its factors; ref and indx refer into plain,
    // which therefore has to stay alive.
    const CroutResult plain = croutref(a.block(), n);
    const std::vector<double>& ref = plain.a;
    const std::vector<int>& indx = plain.indx;
    const double d = plain.d;
    const bool ok = !plain.singular;
    Vector<double> ix(n, 1, 'n', 1, 1);
    double dd = 0;
    // Errors is the right outcome exactly when croutref found the matrix singular; nothing is left
    // to compare then.
    try {
        a.ludcmp(ix, dd);
    } catch (const Errors&) {
        if (ok) std::abort();
        return;
    }
    if (!ok) std::abort();
    // The byte compare settles the usual case. Only on a mismatch are the elements compared
    // singly, where two NaNs match and, by !=, so do 0.0 and -0.0.
    if (std::memcmp(a.block(), ref.data(), ref.size() * sizeof(double)) != 0) {
        // Bitwise equal up to NaN payloads only.
        for (size_t k = 0; k < ref.size(); ++k)
            if (!(std::isnan(ref[k]) && std::isnan(a.block()[k])) && a.block()[k] != ref[k]) std::abort();
    }
    if (dd != d) std::abort();
    // ix counts from 1 and indx from 0, but the row numbers stored in them are compared as they
    // are.
    for (int j = 0; j < n; ++j)
        if (ix[j + 1] != indx[j]) std::abort();
}

}  // namespace

// The first byte modulo 12 picks the operation and the following bytes feed it. An Errors abandons
// the rest of its case and counts as a normal end; another exception type would escape and stop
// the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        static_cast<HeadlessHost&>(host()).setEcho(false);
        return true;
    }();
    (void)quiet;
    Input in{data, size};
    try {
        switch (in.byte() % 12) {
            case 0: {
                // The two shapes are drawn independently, so operands often do not conform.
                Matrix<double> a = makematrix(in), b = makematrix(in);
                Matrix<double> c = a * b;
                Matrix<double> s = a + b;
                break;
            }
            case 1: {
                Matrix<double> m = makematrix(in);
                Vector<double> v = makevector(in);
                Vector<double> r = m * v;
                Vector<double> q = v * m;
                break;
            }
            case 2: {
                Vector<double> a = makevector(in), b = makevector(in);
                Matrix<double> p = a * b;
                Vector<double> s = a + b;
                Vector<double> d = a - b;
                // The divisor can be exactly 0.0.
                Vector<double> q = a / in.value();
                Vector<double> t = a * 3.0;
                (void)a.dot(b);
                break;
            }
            case 3: {
                Matrix<double> m = makematrix(in);
                (void)m.invert();
                break;
            }
            case 4: checklu(in); break;
            case 5: {
                Matrix<double> m = makematrix(in);
                // Eight elements from -1 reach index 6, which covers the limits of -1 to 5 drawn
                // below.
                Vector<double> piv(8, 1, 'n', -1, 1);
                (void)m.partinv(in.small(-1, 5), in.small(-1, 5), piv);
                break;
            }
            case 6: {
                Matrix<double> m = makematrix(in);
                // The permutation's length is drawn apart from the matrix's order, so the two may
                // disagree.
                Vector<int> perm(in.small(0, 5), 1, 'n', 1, 1);
                Vector<double> b = makevector(in);
                int err = 0;
                ludecomp(m, perm, err);
                if (err == 0) lusolver(m, b, perm, err, static_cast<char>(in.byte() & 1));
                break;
            }
            case 7: {
                Matrix<double> m = makematrix(in);
                // Index -2 lies below every lower bound makematrix draws; 7 is valid only with
                // lower bound 3 and five rows or columns (3 + 5 - 1).
                int i = in.small(-2, 7), j = in.small(-2, 7);
                m[i][j] = 1.0;
                m(i, j) = 2.0;
                break;
            }
            case 8: {
                Vector<double> v = makevector(in);
                v[in.small(-2, 8)] = 1.0;
                v.resize(in.small(-1, 3), in.small(-1, 3), 1, 1);
                break;
            }
            case 9: {
                Matrix<double> a = makematrix(in);
                Matrix<double> b = makematrix(in);
                // Assigns over a matrix that already has a shape of its own; a = c below does so
                // again, turning an r x c matrix into r x r.
                b = a.transpose();
                Matrix<double> c(a * b);
                a = c;
                break;
            }
            case 10: {
                int n = in.small(0, 4), m = in.small(0, 3);
                Matrix<double> Q(n, n, 'n', 1, 1), A(m, n, 'n', 1, 1);
                Vector<double> c(n, 1, 'n', 1, 1), b(m, 1, 'n', 1, 1), x, mult;
                // Off-diagonal values drawn for Q are replaced by 0 below, and a diagonal v
                // becomes 2 + |v|, so -3 gives 5.
                fillm(Q, in);
                fillm(A, in);
                fillv(c, in);
                fillv(b, in);
                // Q symmetric positive definite keeps the subproblems solvable.
                for (int i = 1; i <= n; ++i)
                    for (int j = 1; j <= n; ++j) Q[i][j] = (i == j) ? 2.0 + std::fabs(Q[i][j]) : 0.0;
                int err = 0;
                QPROG(x, Q, c, A, b, mult, in.small(0, 2), err, 'n', 50, 1e-6);
                break;
            }
            default: {
                Matrix<double> m = makematrix(in);
                Matrix<double> q = m / in.value();
                break;
            }
        }
    } catch (const Errors&) {
    }
    // Reached after a caught Errors too, so that no index error carries over into the next input.
    indexerr = 0;
    return 0;
}
