// The wregress command. Which variables a configuration estimates, which
// estimates it accepts and which configuration follows a refused estimate are
// tables below; the fit itself is the engine's moment matrix and sweep.
#include "regression/share.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "regression/reglimits.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/safemath.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

FILE* rcoeffp = nullptr;
int qmissing = 0;
int wregzip = 0;

// nx, ZLAST, QSECOND, PFIX, QFIX
const std::array<ShareConfig, SHARE_NCONFIGS> shareconfigs = {{
    {4, false, false, false, false},  // C0   P, Q, Z
    {2, true, false, true, true},     // C1   Z; P = A, Q = B
    {3, true, true, true, false},     // C2   Q, Z; P = A
    {3, true, false, false, true},    // C3   P, Z; Q = B
    {3, false, false, false, false},  // C4   P, Q
    {2, false, true, true, false},    // C5   Q; P = A
    {2, false, false, false, true},   // C6   P; Q = B
    {3, true, false, false, false},   // C7   P, Z
    {2, true, false, true, false},    // C8   Z; P = A
    {3, true, true, false, false},    // C9   Q, Z
    {2, true, false, false, true},    // C10  Z; Q = B
    {2, false, false, false, false},  // C11  P
    {2, false, true, false, false},   // C12  Q
    {2, true, false, false, false},   // C13  Z
}};

namespace {

// The data row held by slot j of a configuration (0 the regressand, 1 the
// intercept).
int slotrow(const ShareConfig& c, int j) {
    if (c.zlast && j == c.nx) return SHARE_Z;
    if (c.qsecond && j == 2) return SHARE_Q;
    return j;
}
// The slot of a data row in a configuration, 0 when it is not estimated.
int slotof(const ShareConfig& c, int row) {
    for (int j = 2; j <= c.nx; ++j)
        if (slotrow(c, j) == row) return j;
    return 0;
}

// The checks of the estimates. A condition compares the estimate of P or Q
// with a bound, or asks whether Q is missing; a rule holds when both of its
// conditions do (an empty one always holds). Its outcome is a negative code,
// or 0: accepted, with the coefficients given (Est the estimate, Lo = A,
// Hi = B, Zero).
enum class Var : unsigned char { None, P, Q, QMissing };
enum class Op : unsigned char { Lt, Le, Gt, Ge };
struct Cond {
    Var var = Var::None;
    Op op = Op::Lt;
    int bound = 0;
};
enum class Coef : unsigned char { Est, Lo, Hi, Zero };
struct CheckRule {
    int config;
    Cond c1, c2;
    int code;
    Coef p, q, z;  // when the code is 0
};
constexpr Cond None{};
constexpr Cond Plt(int b) { return {Var::P, Op::Lt, b}; }
constexpr Cond Pgt(int b) { return {Var::P, Op::Gt, b}; }
constexpr Cond Pge(int b) { return {Var::P, Op::Ge, b}; }
constexpr Cond Qlt(int b) { return {Var::Q, Op::Lt, b}; }
constexpr Cond Qle(int b) { return {Var::Q, Op::Le, b}; }
constexpr Cond Qgt(int b) { return {Var::Q, Op::Gt, b}; }
constexpr Cond QMiss{Var::QMissing, Op::Lt, 0};
constexpr Coef E = Coef::Est, L = Coef::Lo, H = Coef::Hi, Z0 = Coef::Zero;

// In order within each configuration; C1, C8, C10 and C13 accept any estimate.
const CheckRule checkrules[] = {
    {C0, Plt(SHARE_A), Qgt(SHARE_B), -5, E, E, E},
    {C0, Plt(SHARE_A), Qgt(0), -4, E, E, E},
    {C0, Plt(0), Qgt(SHARE_B), -3, E, E, E},
    {C0, Pgt(0), None, -2, E, E, E},
    {C0, Qlt(0), None, -2, E, E, E},
    {C2, Qgt(SHARE_B), None, 0, L, H, E},
    {C2, Qlt(0), None, -2, E, E, E},
    {C3, Plt(SHARE_A), None, 0, L, H, E},
    {C3, Pgt(0), None, -2, E, E, E},
    {C4, Plt(SHARE_A), Qgt(SHARE_B), 0, L, H, Z0},
    {C4, Plt(SHARE_A), Qgt(0), -4, E, E, E},
    {C4, Plt(0), Qgt(SHARE_B), -3, E, E, E},
    {C4, Pgt(0), None, -2, E, E, E},
    {C4, Qlt(0), None, -2, E, E, E},
    {C5, Qgt(SHARE_B), None, 0, L, H, Z0},
    {C5, Qle(0), None, -2, E, E, E},
    {C6, Plt(SHARE_A), None, 0, L, H, Z0},
    {C6, Pge(0), None, -2, E, E, E},
    {C7, Plt(SHARE_A), None, -4, E, E, E},
    {C7, QMiss, None, -10, E, E, E},
    {C7, Pge(0), None, -2, E, E, E},
    {C9, Qgt(SHARE_B), None, -3, E, E, E},
    {C9, Qle(0), None, -2, E, E, E},
    {C11, Plt(SHARE_A), None, 0, L, Z0, Z0},
    {C11, Pgt(0), None, -2, E, E, E},
    {C12, Qgt(SHARE_B), None, 0, Z0, H, Z0},
    {C12, Qlt(0), None, -2, E, E, E},
};

// The transitions after a refused estimate. A row applies to attempt counters
// amin..amax and to its code; each switch of the failed configuration (and
// "QSECOND or Q not usable") is required set (Yes), clear (No) or either.
enum class Tri : unsigned char { Any, Yes, No };
struct Transition {
    int amin, amax;
    int code;
    Tri zlast = Tri::Any, qsecond = Tri::Any, qusable = Tri::Any, qsOrNoQ = Tri::Any;
    int next = C0;
};
constexpr int AMAX = std::numeric_limits<int>::max();
constexpr Tri Y = Tri::Yes, N = Tri::No, A = Tri::Any;
// clang-format off
const Transition transitions[] = {
    // attempts  code ZLAST QSECOND Q usable (QSECOND or Q not usable) next
    {1, 1,    -5,  A,    A,      A,        A,                C1},
    {1, 1,    -4,  A,    A,      A,        A,                C2},
    {1, 1,    -3,  A,    A,      A,        A,                C3},
    {1, 1,    -2,  A,    A,      A,        A,                C4},

    {2, 2,    -2,  Y,    A,      A,        A,                C4},
    {2, 2,    -4,  N,    A,      A,        A,                C5},
    {2, 2,    -3,  A,    A,      A,        A,                C6},
    {2, 2,    -2,  N,    A,      A,        A,                C7},

    {3, 3,    -4,  N,    A,      A,        A,                C5},
    {3, 3,    -3,  A,    A,      A,        A,                C6},
    {3, 3,    -2,  N,    A,      A,        A,                C7},
    {3, 3,    -4,  Y,    A,      A,        A,                C8},
    {3, 3,    -2,  Y,    A,      A,        A,                C9},

    {4, 4,    -2,  N,    A,      A,        A,                C7},
    {4, 4,    -4,  A,    A,      A,        A,                C8},
    {4, 4,    -2,  Y,    N,      Y,        A,                C9},
    {4, 4,    -3,  A,    A,      A,        A,                C10},
    {4, 4,    -2,  Y,    A,      A,        Y,                C11},

    {5, 5,    -4,  A,    A,      A,        A,                C8},
    {5, 5,    -2,  Y,    N,      Y,        A,                C9},
    {5, 5,    -3,  A,    A,      A,        A,                C10},
    {5, 5,    -2,  Y,    A,      A,        Y,                C11},
    {5, 5,    -2,  N,    N,      Y,        A,                C12},

    {6, 6,    -3,  A,    A,      A,        A,                C10},
    {6, 6,    -2,  Y,    A,      A,        Y,                C11},
    {6, 6,    -2,  N,    N,      Y,        A,                C12},
    {6, 6,    -2,  N,    A,      A,        Y,                C13},

    {7, 7,    -2,  A,    N,      Y,        A,                C12},
    {7, 7,    -2,  A,    A,      A,        Y,                C13},

    {8, 8,    -2,  A,    A,      A,        A,                C13},
    {8, AMAX, -10, A,    A,      A,        A,                C13},
};
// clang-format on

bool holds(const Cond& c, double p, double q) {
    if (c.var == Var::None) return true;
    if (c.var == Var::QMissing) return qmissing != 0;
    const double v = c.var == Var::P ? p : q;
    switch (c.op) {
        case Op::Lt:
            return v < c.bound;
        case Op::Le:
            return v <= c.bound;
        case Op::Gt:
            return v > c.bound;
        case Op::Ge:
            return v >= c.bound;
    }
    return false;
}

bool fits(Tri want, bool have) { return want == Tri::Any || (want == Tri::Yes) == have; }

double coefvalue(Coef c, double est) {
    switch (c) {
        case Coef::Est:
            return est;
        case Coef::Lo:
            return SHARE_A;
        case Coef::Hi:
            return SHARE_B;
        case Coef::Zero:
            return 0.0;
    }
    return 0.0;
}

// The accepted coefficient of a variable when no rule says otherwise: its
// estimate, its bound when fixed, 0 when left out.
Coef defaultcoef(const ShareConfig& c, int row) {
    if (slotof(c, row) != 0) return Coef::Est;
    if (row == SHARE_P && c.pfix) return Coef::Lo;
    if (row == SHARE_Q && c.qfix) return Coef::Hi;
    return Coef::Zero;
}

void fileline(const char* text) {
    if (!rcoeffp) return;
    std::fprintf(rcoeffp, "%60s  %s", titlebuf.c_str(), text);
    std::fflush(rcoeffp);
}

// The end of every command: rcoef.dat closed, the zip bit carried over, the
// equation line no longer copied, the prediction switch back.
struct ShareEnd {
    char predict = predictflag;
    ~ShareEnd() {
        if (rcoeffp) std::fclose(rcoeffp);
        rcoeffp = nullptr;
        if (wregzip) zipflag = 'y';
        copyline2 = 'n';
        predictflag = predict;
    }
};
}  // namespace

int nextshareconfig(int a, int code, int config, bool qusable) {
    const ShareConfig& c = shareconfigs[static_cast<size_t>(config)];
    for (const Transition& t : transitions) {
        if (a < t.amin || a > t.amax || code != t.code) continue;
        if (fits(t.zlast, c.zlast) && fits(t.qsecond, c.qsecond) && fits(t.qusable, qusable) &&
            fits(t.qsOrNoQ, c.qsecond || !qusable))
            return t.next;
    }
    return -1;
}

int mxmatrix(DataRows& data, CmdSource* src, NameTable& names, int& count, int& kind, int first, int last, int T) {
    FILE* fp = fpof(src);
    const size_t rowlen = static_cast<size_t>(last - first) + 2;
    std::vector<float> work(WORKLEN);
    std::vector<char> text(LINEBUF_SIZE + 16);
    char tok[80];
    kind = 1;
    if (gettoken(tok, fp, 0, 78) == '!')
        kind = 0;
    else
        ungettoken();
    data.resize(2);
    data[1].assign(rowlen, 1.0f);
    names.resize(2);
    names[1] = "intercept";
    int row = 2;
    int r;
    do {
        char* cur = text.data();
        text[0] = 0;
        r = rhs(work.data(), src, cur, text.data() + text.size());
        if (r == CMD_ERR || r == CMD_ESC) return r;
        std::string name = text.data();
        if (name.compare(0, 2, "a.") == 0) name.erase(0, 2);
        names.push_back(name);
        if (row == SHARE_Q) {
            bool positive = false;
            for (int t = first; t < first + T; ++t) positive = positive || work[static_cast<size_t>(t)] > 0.0f;
            if (!positive) qmissing = 1;
        }
        // P and Q enter in logarithms, the others in levels.
        if (row == SHARE_P || row == SHARE_Q)
            for (float& v : work) v = v > 0.0f ? static_cast<float>(safelog(v)) : MISSING;
        data.emplace_back(rowlen, 0.0f);
        place(data.back().data(), work.data(), first, last);
        ++row;
    } while (r == RHS_COMMA);
    if (r == 0) warnunused(src);
    count = row - 2;
    data.emplace_back(rowlen, 0.0f);  // the work row
    return 0;
}

int mxpx(const DataRows& data, Moments& m, std::vector<double>& means, std::vector<float>& sigma, int config, int kind,
         int T) {
    rprintf("Calculating ...\r\n");
    const ShareConfig& c = shareconfigs[static_cast<size_t>(config)];
    const int nx = c.nx;
    if (kind != 1) {
        // Without the intercept the matrix stays empty: the first pivot fails.
        m.resize(nx + 2);
        means.assign(static_cast<size_t>(nx) + 1, 0.0);
        sigma.assign(static_cast<size_t>(nx) + 1, 0.0f);
        return 0;
    }
    DataRows slots(static_cast<size_t>(nx) + 1, std::vector<float>(static_cast<size_t>(T), 0.0f));
    const float* y = data[0].data();
    const float* P = data[SHARE_P].data();
    const float* Q = data[SHARE_Q].data();
    for (int t = 0; t < T; ++t) {
        double v = y[t];
        bool missing = ismissing(y[t]);
        if (c.pfix) {
            v -= SHARE_A * static_cast<double>(P[t]);
            missing = missing || ismissing(P[t]);
        }
        if (c.qfix) {
            v -= SHARE_B * static_cast<double>(Q[t]);
            missing = missing || ismissing(Q[t]);
        }
        // A fixed variable with a missing value leaves the regressand missing.
        slots[0][static_cast<size_t>(t)] = missing ? MISSING : static_cast<float>(v);
    }
    std::fill(slots[1].begin(), slots[1].end(), 1.0f);
    for (int j = 2; j <= nx; ++j) {
        const float* x = data[static_cast<size_t>(slotrow(c, j))].data();
        std::copy(x, x + T, slots[static_cast<size_t>(j)].begin());
    }
    return xpx(slots, m, means, nx, 1, T, sigma);
}

void sharepredict(const DataRows& data, int T, const double coef[4]) {
    const float* y = data[0].data();
    double ssr = 0, sff = 0, syy = 0;
    float dd = 0.0f;
    double eprev = 0;
    for (int t = 0; t < T; ++t) {
        const double f = coef[0] + coef[1] * data[SHARE_P][static_cast<size_t>(t)] +
                         coef[2] * data[SHARE_Q][static_cast<size_t>(t)] +
                         coef[3] * data[SHARE_Z][static_cast<size_t>(t)];
        const double e = f - y[t];
        ssr += e * e;
        if (t >= 1) dd += static_cast<float>((e - eprev) * (e - eprev));
        eprev = e;
        sff += f * f;
        syy += static_cast<double>(y[t]) * y[t];
    }
    const double dw = ssr > 0 ? dd / ssr : 2.0;
    const double rho = 1.0 - 0.5 * dw;
    const double see = ssr > 0 ? safesqrt(ssr / T) : 0.0;
    const double ratio = syy > 0.0001 ? sff / syy : 0.0;
    fileline(kformat("%6.3f %6.3f %6.3f %6.3f %3.2f %3.2f %3.2f\n", coef[0], coef[1], coef[2], coef[3], see, rho, ratio)
                 .c_str());
}

int shareestimate(const DataRows& data, Moments& m, std::vector<double>& means, std::vector<float>& sigma, int config,
                  int kind, int T) {
    const ShareConfig& c = shareconfigs[static_cast<size_t>(config)];
    const int nx = c.nx;
    // The sum of squares after each pivot; a pivot that fails leaves its entry
    // unset, which names the dependent slot.
    std::vector<double> pssr(static_cast<size_t>(nx) + 1, std::numeric_limits<double>::quiet_NaN());
    DataRows norows(static_cast<size_t>(nx) + 2, std::vector<float>(static_cast<size_t>(T) + 1, 0.0f));
    NameTable nonames(static_cast<size_t>(nx) + 1);
    const char predict = predictflag;
    predictflag = 'n';
    const int status =
        xpxinv(norows, m, means, nx, nonames, T, T, kind, sigma, norows[static_cast<size_t>(nx) + 1].data(), 1, pssr);
    predictflag = predict;
    if (status != 0) {
        int slot = std::max(kind + 1, 1);
        while (slot < nx && !std::isnan(pssr[static_cast<size_t>(slot)])) ++slot;
        fileline(kformat("Error: Variable %d is a combination of preceeding variables\r\n", slot).c_str());
        return 3;
    }
    const int sp = slotof(c, SHARE_P), sq = slotof(c, SHARE_Q), sz = slotof(c, SHARE_Z);
    const double p = sp ? m[sp][0] : 0.0, q = sq ? m[sq][0] : 0.0, z = sz ? m[sz][0] : 0.0;
    Coef cp = defaultcoef(c, SHARE_P), cq = defaultcoef(c, SHARE_Q), cz = defaultcoef(c, SHARE_Z);
    for (const CheckRule& r : checkrules) {
        if (r.config != config || !holds(r.c1, p, q) || !holds(r.c2, p, q)) continue;
        if (r.code != 0) return r.code;
        cp = r.p;
        cq = r.q;
        cz = r.z;
        break;
    }
    const double coef[4] = {m[1][0], coefvalue(cp, p), coefvalue(cq, q), coefvalue(cz, z)};
    fpecheck("before predictreg", -1);
    sharepredict(data, T, coef);
    return 0;
}

CmdStatus wregresscmd(CmdSource* src, const CmdEntry&) {
    ShareEnd end;
    rcoeffp = std::fopen("rcoef.dat", "a");
    if (!rcoeffp) rprintf("Cannot open file to write");
    clearregresults(regresults);
    if (wregzip) {
        zipflag = 'n';
        wregzip = 0;
    }
    FILE* fp = fpof(src);
    RegRange range;
    if (!regrange("wregress", range)) return CMD_ERR;
    int first = range.first;
    const int middle = range.middle, last = range.last;
    int T = range.nfit();
    if (annsaveflag == 'y') {
        echoline(0, 'a', '%');
        copyline2 = 'y';
    }

    try {
        std::vector<float> share(WORKLEN);
        std::vector<char> text(LINEBUF_SIZE + 16);
        char* cur = text.data();
        text[0] = 0;
        const int r = rhs(share.data(), src, cur, text.data() + text.size());
        if (r == CMD_ERR || r == CMD_ESC) return r;
        if (r != RHS_EQUALS) {
            rprintf("An = sign is expected in an r command.\r\n");
            return CMD_ERR;
        }
        NameTable names{text.data()};

        const double base = share[static_cast<size_t>(std::max(middle - 1, 0))];
        if (catchflag == 'y' && catchfp) std::fprintf(catchfp, "Base Share: %9.4lf\n", base);

        int zeros = 0, ones = 0, significant = 0, run = 0;
        for (int t = first; t <= middle; ++t) {
            const double s = share[static_cast<size_t>(t)];
            zeros += std::fabs(s) < SHARE_ZERO;
            ones += std::fabs(s - 1.0) < SHARE_ZERO;
            significant += s >= SHARE_ZERO;
        }
        for (int t = middle; t >= first && share[static_cast<size_t>(t)] >= SHARE_ZERO; --t) ++run;

        // The shares that are not estimated, tested in this order.
        struct Skip {
            bool when;
            const char* text;
        };
        const Skip skips[] = {
            {zeros == T, "Zero shares.\n"},
            {ones == significant, "Monopoly.\n"},
            {run < 4, "Not enough significant shares.\n"},
        };
        for (const Skip& s : skips) {
            if (!s.when) continue;
            rprintf("%s", s.text);
            fileline(s.text);
            if (zipflag == 'n') wregzip = 1;
            skipcmd(fp);
            if (catchflag == 'y' && catchfp) std::fprintf(catchfp, "%s", s.text);
            return CMD_OK;
        }

        // Only the final run of significant shares is fitted; the first
        // regression limit moves to its first observation.
        if (run < T) {
            T = run;
            first = middle - run + 1;
            obsno(rdates[0]);  // the limits' frequency for dateno
            const double date = dateno(first);
            if (date >= 0) rdates[0] = static_cast<float>(date);
        }
        const int Ttot = last - first + 1;
        int config = T == 5 ? C11 : T == 6 ? C4 : C0;
        int attempt = 0;

        for (float& v : share) v = v > 0.0f ? static_cast<float>(safelog(v)) : MISSING;
        DataRows data;
        data.emplace_back(static_cast<size_t>(Ttot) + 1, 0.0f);
        place(data[0].data(), share.data(), first, last);

        qmissing = 0;
        fpecheck("before mxmatrix", -1);
        int count = 0, kind = 1;
        const int status = mxmatrix(data, src, names, count, kind, first, last, T);
        if (status != 0) return status;
        copyline2 = 'n';
        if (count < 3) {
            rprintf("\nError:  wregress needs three right-hand variables: P, Q and Z.\n");
            return CMD_ERR;
        }
        if (qmissing == 1 && T != 5) {
            config = C7;
            attempt = 2;
        }

        for (;;) {
            Moments m;
            std::vector<double> means;
            std::vector<float> sigma;
            fpecheck("before mxpx", -1);
            if (mxpx(data, m, means, sigma, config, kind, T) != 0) {
                fileline("Missing value.\n");
                return CMD_ERR;
            }
            fpecheck("before inversion", -1);
            const int code = shareestimate(data, m, means, sigma, config, kind, T);
            if (code == 3) return CMD_OK;
            if (code == 0) {
                fpecheck("after inversion.", -1);
                return CMD_OK;
            }
            ++attempt;
            if (attempt > SHARE_MAXATTEMPTS) {
                rprintf("\nError:  wregress found no acceptable configuration in %d fits.\n", SHARE_MAXATTEMPTS);
                return CMD_ERR;
            }
            const int next = nextshareconfig(attempt, code, config, qmissing == 0);
            if (next >= 0) config = next;
        }
    } catch (const std::bad_alloc&) {
        rprintf("Not enough memory.\r\n");
        return CMD_ERR;
    }
}
