// The nlp command: the objective of nl minimised by Powell's direction-set
// method. Each iteration minimises along every direction in turn (a bracketing
// search, then Brent's method) and may replace the direction of the largest
// decrease by the direction of the whole iteration's move.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lang/options.h"
#include "lang/output.h"
#include "platform/host.h"
#include "regression/nonlinear.h"
#include "regression/regress.h"
#include "series/missing.h"
#include "series/safemath.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

namespace {

constexpr int N = NLP_MAXPARAM;
constexpr int POWELL_ITMAX = 2000;
constexpr float GOLD = 1.618034f;
constexpr float GLIMIT = 100.0f;
constexpr float TINY = 1e-15f;
constexpr int BRENT_ITMAX = 100;
constexpr float CGOLD = 0.3819660f;
constexpr float ZEPS = 1e-10f;
constexpr float BRENT_TOL = 2e-4f;
// A direction along which the objective keeps falling has no minimum to
// bracket: the search gives up after this many extrapolations, or once the
// abscissa has grown so far that the next steps would overflow a float.
constexpr int BRACKET_MAXSTEPS = 1000;
constexpr float BRACKET_FAR = 1e30f;

// Gives the size of a with the sign of b; b = 0 counts as positive, so fsign(3, -2) is -3 and
// fsign(3, 0) is 3.
float fsign(float a, float b) { return b >= 0.0f ? std::fabs(a) : -std::fabs(a); }

// The line search's copy of the point and the direction, and the model.
struct Line {
    NlModel& m;
    int n;
    float pcom[N];
    float xicom[N];
    // Tells a runaway slope apart from Escape or a failed statement, since nlbracket returns false
    // for all three.
    bool unbounded = false;

    // Turns the n-dimensional objective into a function of one abscissa: x = 0 is the starting
    // point, x = 1 one full direction away. Each call overwrites m.fitted with the series of that
    // trial.
    float lineval(float x) {
        float xt[N];
        for (int j = 0; j < n; ++j) xt[j] = pcom[j] + x * xicom[j];
        return static_cast<float>(evaluate(m, xt, m.fitted.data()));
    }

    // Golden-section bracketing with parabolic extrapolation. False when no
    // bracket was found within the step limit or Escape was pressed.
    bool nlbracket(float& a, float& b, float& c, float& fa, float& fb, float& fc) {
        fa = lineval(a);
        fb = lineval(b);
        // From here on b is the lower of the two points and the search walks from a through b,
        // which may mean towards negative abscissae: 0 and 1 swapped give c = -1.618.
        if (fb > fa) {
            std::swap(a, b);
            std::swap(fa, fb);
        }
        c = b + GOLD * (b - a);
        fc = lineval(c);
        int steps = 0;
        // The loop runs while c is still lower than b. For (x - 3)^2 from 0 and 1, c is 2.618 and
        // the parabola gives u = 3; one more golden step to 3.618 leaves the bracket 2.618, 3,
        // 3.618.
        while (fb > fc) {
            if (++steps > BRACKET_MAXSTEPS || !(std::fabs(c) < BRACKET_FAR) || !std::isfinite(fc)) {
                unbounded = true;
                return false;
            }
            if (host().escapePressed() || nlerror) return false;
            // The parabola's products in double: on a long slope they pass
            // the float range well before the abscissae do.
            const double ba = static_cast<double>(b) - a, bc = static_cast<double>(b) - c;
            const double r = ba * (static_cast<double>(fb) - fc);
            const double q = bc * (static_cast<double>(fb) - fa);
            const double qr = q - r;
            // Three points on a straight line make qr zero. The floor keeps the division defined
            // and the sign of qr is kept, while the tests below deal with a far-flung u.
            const double floor = std::max(std::fabs(qr), static_cast<double>(TINY));
            const double div = 2.0 * (qr >= 0.0 ? floor : -floor);
            float u = static_cast<float>(b - (bc * q - ba * r) / div);
            // Farthest abscissa a parabolic step may reach: with b = 1 and c = 2.618 it is 162.8.
            const float ulim = b + GLIMIT * (c - b);
            float fu;
            // A product of two differences is positive only when u lies strictly between the two
            // points, whichever way the search is heading.
            if ((static_cast<double>(b) - u) * (static_cast<double>(u) - c) > 0.0) {
                fu = lineval(u);
                if (fu < fc) {
                    // u is lower than both b and c, so b, u, c is the bracket.
                    a = b;
                    b = u;
                    fa = fb;
                    fb = fu;
                    return true;
                }
                if (fu > fb) {
                    // u is higher than b, so the minimum is enclosed by a, b, u.
                    c = u;
                    fc = fu;
                    return true;
                }
                u = c + GOLD * (c - b);
                fu = lineval(u);
            } else if ((static_cast<double>(c) - u) * (static_cast<double>(u) - ulim) > 0.0) {
                fu = lineval(u);
                if (fu < fc) {
                    b = c;
                    c = u;
                    // The parabola's point was still downhill, so the triple moves on by one and a
                    // golden step beyond it supplies the new third point.
                    u = c + GOLD * (c - b);
                    fb = fc;
                    fc = fu;
                    fu = lineval(u);
                }
            } else if ((static_cast<double>(u) - ulim) * (static_cast<double>(ulim) - c) > 0.0) {
                u = ulim;
                fu = lineval(u);
            } else {
                u = c + GOLD * (c - b);
                fu = lineval(u);
            }
            // Drops the oldest point, so that a, b, c are again the three latest in walking order.
            a = b;
            b = c;
            c = u;
            fa = fb;
            fb = fc;
            fc = fu;
        }
        return true;
    }

    // Narrows the bracket ax, bx, cx around its middle point. x is the lowest point so far, w the
    // second lowest and v the earlier w; a and b enclose the minimum. The return value is the
    // objective at xmin.
    float brent(float ax, float bx, float cx, float& xmin) {
        float a = std::min(ax, cx), b = std::max(ax, cx);
        float x = bx, w = bx, v = bx;
        float fx = lineval(x);
        float fw = fx, fv = fx;
        float d = 0.0f, e = 0.0f;
        for (int iter = 1; iter <= BRENT_ITMAX && !host().escapePressed(); ++iter) {
            const float xm = 0.5f * (a + b);
            const float tol1 = BRENT_TOL * std::fabs(x) + ZEPS;
            const float tol2 = 2.0f * tol1;
            // Holds once both ends of the interval are within tol2 of x; near x = 1 that is about
            // 0.0004.
            if (std::fabs(x - xm) <= tol2 - 0.5f * (b - a)) {
                xmin = x;
                return fx;
            }
            bool golden = true;
            // e is the step before last. It starts at 0, so the first pass is a golden-section
            // step; later ones try a parabola through x, w and v.
            if (std::fabs(e) > tol1) {
                const float r = (x - w) * (fx - fv);
                float q = (x - v) * (fx - fw);
                float p = (x - v) * q - (x - w) * r;
                q = 2.0f * (q - r);
                if (q > 0.0f) p = -p;
                q = std::fabs(q);
                const float etemp = e;
                e = d;
                // The parabola's step p / q is taken only if it is shorter than half the step
                // before last and lands inside the interval; otherwise slow or cycling steps could
                // go on.
                if (!(std::fabs(p) >= std::fabs(0.5f * q * etemp) || p < q * (a - x) || p >= q * (b - x))) {
                    golden = false;
                    d = p / q;
                    const float u = x + d;
                    if (u - a < tol2 || b - u < tol2) d = fsign(tol1, xm - x);
                }
            }
            if (golden) {
                // Golden step into the larger part: with a = 0, b = 1, x = 0.6, e is -0.6, d is
                // -0.229 and the trial point is 0.371.
                e = x >= xm ? a - x : b - x;
                d = CGOLD * e;
            }
            // Never moves less than tol1, because closer points would differ by little more than
            // rounding.
            const float u = std::fabs(d) >= tol1 ? x + d : x + fsign(tol1, d);
            const float fu = lineval(u);
            if (fu < fx) {
                // The old x becomes the end of the interval on the side away from u; below, a u
                // that is no better becomes an end itself.
                if (u >= x)
                    a = x;
                else
                    b = x;
                v = w;
                w = x;
                x = u;
                fv = fw;
                fw = fx;
                fx = fu;
            } else {
                if (u < x)
                    a = u;
                else
                    b = u;
                if (fu < fw || w == x) {
                    v = w;
                    w = u;
                    fv = fw;
                    fw = fu;
                } else if (fu < fv || v == x || v == w) {
                    v = u;
                    fv = fu;
                }
            }
        }
        // Reached after the last pass or on Escape; the lowest point found so far is still handed
        // back.
        rprintf("BRENT exceed maximum iterations.\n");
        xmin = x;
        return fx;
    }
};

// Minimises along xit from p: p moves to the minimum, xit becomes the move and
// fret its value. False when the direction has no minimum.
bool linemin(NlModel& m, int n, float* p, float* xit, float& fret) {
    Line line{m, n, {}, {}};
    fret = static_cast<float>(evaluate(m, p, m.fitted.data()));
    for (int j = 0; j < n; ++j) {
        line.pcom[j] = p[j];
        line.xicom[j] = xit[j];
    }
    float a = 0.0f, b = 1.0f, c = 2.0f, fa, fb, fc;
    // Only the runaway case stops here, with p and xit untouched. After a failed statement brent
    // still runs, so callers must test nlerror before relying on p.
    line.nlbracket(a, b, c, fa, fb, fc);
    if (line.unbounded) {
        rprintf("\nError:  in nlp command, the objective keeps falling along a direction.\n");
        return false;
    }
    float xmin = 0.0f;
    fret = line.brent(a, b, c, xmin);
    for (int j = 0; j < n; ++j) {
        // With xmin = 0.5 the direction (1, 0) becomes the move (0.5, 0), which nlpcmd may then
        // store as a new direction.
        xit[j] *= xmin;
        p[j] += xit[j];
    }
    return true;
}

}  // namespace

CmdStatus nlpcmd(CmdSource* src, const CmdEntry&) {
    nlerror = 0;
    nlevals = 0;
    NlModel m;
    m.cmdname = "nlp";
    std::vector<float> start, step;
    if (readnlcommand(m, src, NLP_MAXPARAM, start, step) != 0) return CMD_ERR;
    const int n = m.n;
    float p[N], pt[N], ptt[N], xit[N], tol[N], xi[N][N] = {};
    for (int j = 0; j < n; ++j) {
        p[j] = start[j];
        tol[j] = static_cast<float>(0.1 * step[j]);
    }
    if (m.verbose) {
        rprintf(" Eval    Objective   Parameters\n");
        rprintf(" Count    Function\n");
    }
    // Directions are the columns of xi: xi[j][i] is component j of direction i. They start as the
    // coordinate axes, so the first trial along each is one unit, whatever the step sizes.
    for (int j = 0; j < n; ++j) xi[j][j] = 1.0f;

    InputStateGuard guard;
    m.reader = &guard.saved();

    float fret = static_cast<float>(evaluate(m, p, m.fitted.data()));
    for (int j = 0; j < n; ++j) pt[j] = p[j];
    if (nlerror) {
        rprintf("Error encountered. Escaping.\n");
        return CMD_ERR;
    }
    auto failed = [&]() {
        rprintf("Error encountered. Escaping.\n");
        return CMD_ERR;
    };
    CmdStatus status = CMD_OK;
    for (int iter = 1; iter <= POWELL_ITMAX && !host().escapePressed(); ++iter) {
        if (nlerror) return failed();
        const float fp = fret;
        int ibig = 0;
        float del = 0.0f;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) xit[j] = xi[j][i];
            const float fptt = fret;
            if (m.verbose) printprogress(p, n, fptt);
            if (!linemin(m, n, p, xit, fret)) return CMD_ERR;
            // A failed statement must not let its point pass for converged.
            if (nlerror) return failed();
            // Remembers which direction brought the largest change in this sweep; it is the
            // candidate for replacement.
            if (std::fabs(fptt - fret) > del) {
                del = std::fabs(fptt - fret);
                ibig = i;
            }
        }
        bool converged = true;
        // Converged when no parameter moved by more than a tenth of its step size over the whole
        // sweep; fabs allows negative steps.
        for (int j = 0; j < n; ++j)
            if (std::fabs(p[j] - pt[j]) > std::fabs(tol[j])) converged = false;
        if (converged) break;
        // Tested inside the last pass, so the results are still stored although the command
        // returns an error.
        if (iter == POWELL_ITMAX) {
            rprintf("Too many iterations in function POWELL");
            status = CMD_ERR;
            break;
        }
        for (int j = 0; j < n; ++j) {
            // Goes as far again beyond p as the sweep has moved: from 1 to 3 gives 5.
            ptt[j] = 2.0f * p[j] - pt[j];
            xit[j] = p[j] - pt[j];
            pt[j] = p[j];
        }
        const float fptt = static_cast<float>(evaluate(m, ptt, m.fitted.data()));
        if (fptt < fp) {
            const float d1 = fp - fret - del, d2 = fp - fptt;
            // Negative t means the overall move is worth keeping as a direction. With fp = 10,
            // fret = 6, fptt = 5, del = 3, t is 6 - 75 = -69 and it is taken; with fret = 4, fptt
            // = 9, del = 5, t is 22 - 5 = 17 and the old set stays.
            const float t = 2.0f * (fp - 2.0f * fret + fptt) * d1 * d1 - del * d2 * d2;
            if (t < 0.0f) {
                if (!linemin(m, n, p, xit, fret)) return CMD_ERR;
                for (int j = 0; j < n; ++j) xi[j][ibig] = xit[j];
            }
        }
    }
    // Catches a statement that failed after the last check in the loop, which Escape can end
    // before the next one.
    if (nlerror) return failed();

    // Results.
    const int T = m.fitcount();
    const float see = fret / T > 0 ? static_cast<float>(safesqrt(fret / T)) : MISSING;
    regsee = see;
    rprintf("\n:");
    std::vector<float> rcoef(WORKLEN, 0.0f);
    clearregresults(regresults);
    // Layout for n = 3: the count in 0, estimates in 1 to 3, zeros in 4 to 6, see in 7, and
    // t-values in 13 to 15.
    rcoef[0] = static_cast<float>(n);
    regresults["ncoef"] = static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        rcoef[i + 1] = p[i];
        regresults["beta" + std::to_string(i + 1)] = p[i];
    }
    rcoef[2 * n + 1] = see;
    rcoef[2 * n + 2] = 1.0f;
    rcoef[2 * n + 3] = 1.0f;
    regresults["see"] = see;
    wssetfreq(curfreq);
    wsaddser("depvar", m.target.data());
    wsaddser("predic", m.fitted.data());
    wsaddser("rcoef", rcoef.data());
    if (saveflag == 'y') nlsave(m, rcoef.data());
    float tvalues[N];
    varcov(m, fret, p, tol, tvalues);
    // The highest slot written is 3n + 6; the t-values are left out when they would not fit.
    if (3 * n + 7 < MAXOBS) {
        for (int i = 0; i < n; ++i) rcoef[2 * n + 7 + i] = tvalues[i];
        wsaddser("rcoef", rcoef.data());
    }
    return status;
}
