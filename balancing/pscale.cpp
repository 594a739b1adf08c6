// Proportional scaling to a control total. The absolute-value method moves each
// element by f times its magnitude; when that would flip a sign, or the control
// is zero, the order-keeping method spreads the gap over weights |x| + 1 and
// flattens them (the power 1/r, r found by bisection) until neighbours keep
// their rank.
#include "balancing/pscale.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "lang/alloc.h"
#include "lang/output.h"
#include "platform/fpu.h"

namespace {
// Elements and controls below this magnitude count as zero, and so do differences from the
// control.
constexpr double ZERO = 1e-7;
constexpr double START = -1e201;  // g1, g2 before any pair is seen
constexpr double NOPAIR = -1e101;  // objective when the weights never decrease

// Element numbers run from 1 to n; entries of the list outside that range are passed over without
// a message.
bool listed(int i, int n) { return i >= 1 && i <= n; }

// The work of one call of the order-keeping method: the working values X in
// ascending order with their element numbers, the weights W and the pair
// terms L (all 0-based here), and scratch for the bent weights, so that no
// evaluation of the objective allocates.
struct KeepWork {
    // X, W and V have m elements and L one fewer, since L[k] belongs to the pair k and k + 1. V is
    // overwritten by each call of the objective.
    std::vector<double> X, W, L, V;
    std::vector<int16_t> elem;
    size_t m = 0;
};

// The largest pair term left once the weights are bent by 1/r; at or below 0
// the bent weights keep every neighbour in order.
double pscaleobjective(KeepWork& w, double r) {
    double s = 0;
    for (size_t k = 0; k < w.m; ++k) {
        w.V[k] = pscalepow(w.W[k], 1.0 / r);
        s += w.V[k];
    }
    double value = NOPAIR;
    for (size_t k = 0; k + 1 < w.m; ++k) {
        // Only pairs whose weight falls are measured. With a positive gap, an upper neighbour of
        // equal or greater weight moves up at least as far and cannot be overtaken.
        if (w.V[k + 1] >= w.V[k]) continue;
        const double t = w.L[k] - (w.V[k + 1] - w.V[k]) / s;
        if (t > value) value = t;
    }
    if (pscalecheck() != 0) return PSCALE_CANCEL;
    return value;
}

// Widens [a, b] upwards until the objective changes sign; only b moves.
bool pscalebracket(KeepWork& w, double& a, double& b) {
    // An empty interval would never widen, since each step adds a multiple of its width.
    if (a == b) return false;
    const double f1 = pscaleobjective(w, a);
    double f2 = pscaleobjective(w, b);
    // From a = 1 and b = 10 the upper end moves to 24.4, then 61.84, and so on for up to 53 steps.
    // A false answer covers both a cancelled run and a bracket not found.
    for (int j = 0; j < 53; ++j) {
        if (pscalecheck() != 0) return false;
        // The product must be strictly negative, so an end that lies exactly on the root does not
        // count as a bracket.
        if (f1 * f2 < 0) return true;
        b += 1.6 * (b - a);
        f2 = pscaleobjective(w, b);
    }
    return false;
}

// Bisection for the root of the objective in [x1, x2]; the last point reached
// is left in root whether or not it converged.
bool rtbis(KeepWork& w, double x1, double x2, double& root) {
    // Relative to the size of the ends: 1 and 10 give 5.5e-11. For ends that are not negative the
    // interval falls below this after at most 38 halvings, inside the 40 allowed.
    const double tol = (std::fabs(x1) + std::fabs(x2)) * 1e-11 * 0.5;
    const double f = pscaleobjective(w, x1);
    double fmid = pscaleobjective(w, x2);
    root = x1;
    if (f * fmid >= 0) {
        rprintf("Error:  Root must be bracketed for bisection in rtbis");
        return false;
    }
    double dx;
    // root starts at the end where the objective is negative and dx points to the other end. Since
    // root moves only to points with a value of at most 0, the answer lies on the side where the
    // order is kept.
    if (f < 0) {
        dx = x2 - x1;
        root = x1;
    } else {
        dx = x1 - x2;
        root = x2;
    }
    for (int j = 0; j < 40; ++j) {
        dx *= 0.5;
        const double xmid = root + dx;
        fmid = pscaleobjective(w, xmid);
        if (fmid <= 0) root = xmid;
        if (std::fabs(dx) < tol || fmid == 0) return true;
    }
    rprintf("Error:  Too many bisections in rtbis");
    return false;
}

// Ascending heap sort of the working set. The comparison may be overridden by
// Cancel on its check (or meet a NaN), so the sort must stay within bounds
// whatever the comparisons answer: a heap sort does.
void sortkeep(KeepWork& w) {
    // The sort moves positions, not values, so that X and elem can be rearranged together
    // afterwards.
    std::vector<size_t> ord(w.m);
    for (size_t k = 0; k < w.m; ++k) ord[k] = k;
    auto less = [&](size_t a, size_t b) {
        bool lt = w.X[a] < w.X[b];
        if (pscalecheck() != 0) lt = true;
        return lt;
    };
    // Lets the entry at root sink below its larger child until neither child exceeds it. The tests
    // against end come before each access, which bounds the walk whatever less answers.
    auto sift = [&](size_t root, size_t end) {
        for (;;) {
            size_t child = 2 * root + 1;
            if (child >= end) return;
            if (child + 1 < end && less(ord[child], ord[child + 1])) ++child;
            if (!less(ord[root], ord[child])) return;
            std::swap(ord[root], ord[child]);
            root = child;
        }
    };
    // Builds a heap with the largest value on top; the loop after it moves the top to the end of a
    // shrinking range, which leaves ascending order.
    for (size_t i = w.m / 2; i-- > 0;) sift(i, w.m);
    for (size_t end = w.m; end > 1; --end) {
        std::swap(ord[0], ord[end - 1]);
        sift(0, end - 1);
    }
    std::vector<double> xs(w.m);
    std::vector<int16_t> es(w.m);
    // One permutation for both arrays, so elem[k] still names the element that X[k] came from.
    for (size_t k = 0; k < w.m; ++k) {
        xs[k] = w.X[ord[k]];
        es[k] = w.elem[ord[k]];
    }
    w.X.swap(xs);
    w.elem.swap(es);
}

// Adds f times its magnitude to each element, with f the gap divided by the sum of magnitudes. For
// 10 and -5 with control 8, f is (8 - 5) / 15 = 0.2 and the result is 12 and -4. pscale sends it
// only cases where no sign would flip.
int absolutemethod(double* x, int16_t n, const int16_t* list, int16_t count, double control, double& factor,
                   double sum, double abssum, bool haspos, bool hasneg) {
    // Already at the control: absolute for a control near zero, relative otherwise, since the
    // second test divides by the control. The elements stay untouched and factor stays 0.
    if ((std::fabs(control) < ZERO && std::fabs(control - sum) < ZERO) ||
        (std::fabs(control) > ZERO && std::fabs((control - sum) / control) < ZERO)) {
        if (pscalecheck() != 0) return PSCALE_CANCEL;
        return PSCALE_OK;
    }
    // Elements that are all near zero give no base to scale from, so the factor is 0.
    const double f = abssum > ZERO ? (control - sum) / abssum : 0.0;
    factor = f;
    for (int j = 0; j < count; ++j) {
        const int i = list[j];
        if (!listed(i, n)) continue;
        double d = std::fabs(x[i]) * f;
        if (pscalecheck() != 0) return PSCALE_CANCEL;
        // An exact zero still moves a little, in the direction of the change.
        if (std::fabs(d) <= 1e-100) d = d >= 0 ? 1e-100 : -1e-100;
        x[i] += d;
        if (pscalecheck() != 0) return PSCALE_CANCEL;
    }
    if (haspos && hasneg) {
        // Here f is 1 and the negative elements cancel out: 10 and -5 with control 20 become 20
        // and 0. In the next case f is -1 and the positive elements vanish, as with control -10.
        if (std::fabs(control - (sum + abssum)) <= ZERO) return PSCALE_NEGZERO;
        if (std::fabs(control - (sum - abssum)) <= ZERO) return PSCALE_POSZERO;
        return PSCALE_ABS;
    }
    if (!hasneg && haspos && control < -ZERO) return PSCALE_POSNEG;
    if (!haspos && hasneg && control > ZERO) return PSCALE_NEGPOS;
    if (std::fabs(control) < ZERO) return PSCALE_CANCEL;
    return PSCALE_ABS;
}

// Spreads the gap over the elements by weight, so elements may cross zero yet keep their rank. It
// leaves the caller's factor at 0, as no single factor describes the change.
int keepmethod(double* x, int16_t n, const int16_t* list, int16_t count, double control, bool allzero) {
    const double A = std::fabs(control);
    // A negative control is handled as its mirror image: elements and control are multiplied by s,
    // the work is done for a positive total, and s turns the results back.
    const double s = control >= 0 ? 1.0 : -1.0;
    int result = PSCALE_OK;
    if (!allzero && std::fabs(control) < ZERO) {
        rprintf("Warning:  vector elements are not zero, but control is zero.\n");
        for (int j = 0; j < count; ++j) {
            const int i = list[j];
            if (!listed(i, n)) continue;
            rprintf("%d (%15.8f), %s", i, x[i], (j + 1) % 5 == 0 ? "\n" : "");
        }
        rprintf("\ncontrol:  %15.8f\n", control);
        // Only a warning: the scaling goes on and this code is returned if it succeeds.
        result = PSCALE_ZEROCTRL;
    }
    if (allzero) {
        rprintf("Warning:  vector elements are zero, but control is not zero.\n");
        return PSCALE_ERROR;
    }

    KeepWork w;
    for (int j = 0; j < count; ++j) {
        const int i = list[j];
        // Elements near zero take no part and keep their value. The range test has to come first,
        // as it protects the access to x.
        if (!listed(i, n) || std::fabs(x[i]) < ZERO) continue;
        w.X.push_back(s * x[i]);
        w.elem.push_back(static_cast<int16_t>(i));
    }
    w.m = w.X.size();
    sortkeep(w);
    if (pscalecheck() != 0) return PSCALE_CANCEL;

    const size_t m = w.m;
    w.W.resize(m);
    w.V.resize(m);
    // Without the test, m - 1 would wrap around to a huge size for an empty working set.
    w.L.assign(m > 0 ? m - 1 : 0, 0.0);
    double sx = 0, wsum = 0;
    for (size_t k = 0; k < m; ++k) {
        sx += w.X[k];
        // The added 1 keeps each weight at 1 or more, so small elements still move and the sum of
        // weights is not zero.
        w.W[k] = std::fabs(w.X[k]) + 1;
        wsum += w.W[k];
    }
    const double D = A - sx;
    const double Dd = std::fabs(D) > 1e-10 ? D : 1.0;
    for (size_t k = 0; k + 1 < m; ++k) w.L[k] = (w.X[k] - w.X[k + 1]) / Dd;
    const double md = static_cast<double>(m);
    const double s2 = md < wsum ? wsum - md : 1.0;
    double g1 = START, g2 = START;
    for (size_t k = 0; k + 1 < m; ++k) {
        // A positive value means that the movement would reverse a pair. For -5 and -1 with
        // control 10 the gap is 16, the weights are 6 and 2, and the term is -0.25 + 4/8 = 0.25:
        // the elements would become 7 and 3.
        g1 = std::fmax(g1, w.L[k] - (w.W[k + 1] - w.W[k]) / wsum);
        g2 = std::fmax(g2, w.L[k] - (w.W[k + 1] - w.W[k]) / s2);
    }
    if (pscalecheck() != 0) return PSCALE_CANCEL;

    if (g1 > 0 && std::fabs(g2) > ZERO) {
        // The weights |X| + 1 would reverse a pair: bend them towards uniform.
        double a = 1, b = 10;
        if (!pscalebracket(w, a, b)) {
            rprintf("Warning:  in pscale, trouble finding bracket for solution.\n");
            for (size_t k = 0; k < m; ++k)
                rprintf("x%d = %f (Element %d, value %f), w%d = %f\n", static_cast<int>(k), w.X[k], w.elem[k],
                        x[w.elem[k]], static_cast<int>(k), w.W[k]);
            rprintf("ctrl = %f\n", A);
            rprintf("Employ uniform weights in place of proportional weights.\n");
            // Equal weights move each element by the same amount, D / m, so the differences and
            // the order remain.
            for (size_t k = 0; k < m; ++k) w.W[k] = 1;
            wsum = md;
        } else {
            double r = 0;
            // An r below 1 would pull the weights apart instead of together, so it counts as no
            // solution. The working values are printed before the error is returned.
            if (!rtbis(w, a, b, r) || r < 1) {
                for (size_t k = 0; k < m; ++k)
                    rprintf("x%d = %f (Element %d, value %f)\n", static_cast<int>(k), w.X[k], w.elem[k],
                            x[w.elem[k]]);
                rprintf("ctrl = %f\n", A);
                for (size_t k = 0; k < m; ++k) rprintf("w%d = %f\n", static_cast<int>(k), w.W[k]);
                for (size_t k = 0; k + 1 < m; ++k) rprintf("lhs%d = %f\n", static_cast<int>(k), w.L[k]);
                rprintf("D = %f\n", D);
                rprintf("sx = %f\n", sx);
                rprintf("n = %f\n", r);
                rprintf("Error:  in pscale, trouble finding solution.\n");
                if (pscalecheck() != 0) return PSCALE_CANCEL;
                return PSCALE_ERROR;
            }
            // The bent weights have a new sum, which must replace the old one or the shares below
            // would not add up to 1.
            wsum = 0;
            for (size_t k = 0; k < m; ++k) {
                w.W[k] = pscalepow(w.W[k], 1.0 / r);
                wsum += w.W[k];
            }
        }
    }
    // The shares W / wsum add up to 1, so the movements add up to D and the working set reaches
    // the control. For -5 and -1 with control 10 the bent weights stand near 5 to 3, and both
    // elements end at about 5 instead of changing places.
    for (size_t k = 0; k < m; ++k) {
        w.X[k] += D * w.W[k] / wsum;
        x[w.elem[k]] = s * w.X[k];
    }
    if (pscalecheck() != 0) return PSCALE_CANCEL;
    return result;
}
}  // namespace

// The status is cleared before the question, so one error is reported once. Only the answer 27
// yields PSCALE_CANCEL; otherwise the work goes on with the values as they are.
int pscalecheck() {
    if ((fpstatus() & FPE_REPORTED) == 0) return 0;
    fpclear();
    rprintf("Error:  numerical error in proportional scaling routine.\n");
    return okcancel("Error:  in proportional scaling routine.", "Error") == 27 ? PSCALE_CANCEL : 0;
}

// Limits the exponent so that the power stays within the range of a double. For w = 1000 it is
// held between -102 and 102, so the largest result is 1e306.
double pscalepow(double w, double e) {
    const double ln10 = std::log(10.0);
    // Up to w = 1 the logarithm is zero, negative or undefined, so 1 stands in for it and the
    // limits become 709 and -706.
    const double L = w > 1 ? std::log(w) : 1.0;
    const double hi = std::trunc(308 * ln10 / L);
    const double lo = std::trunc(-307 * ln10 / L);
    if (e > hi) e = hi;
    if (e < lo) e = lo;
    return std::pow(w, e);
}

// Scales the listed elements of x, counted from 1, to the control and returns a code for what
// happened. factor is nonzero only when the absolute-value method has moved the elements.
int pscale(double* x, int16_t n, const int16_t* list, int16_t count, double control, double& factor) {
    factor = 0;
    if (pscalecheck() != 0) return PSCALE_CANCEL;
    double sum = 0, abssum = 0;
    bool haspos = false, hasneg = false;
    for (int j = 0; j < count; ++j) {
        const int i = list[j];
        if (!listed(i, n)) continue;
        sum += x[i];
        abssum += std::fabs(x[i]);
        // Elements within ZERO of zero count for neither sign but still enter both sums.
        if (x[i] > ZERO) haspos = true;
        if (x[i] < -ZERO) hasneg = true;
    }
    const bool allzero = !haspos && !hasneg;
    // sum + abssum is twice the positive part and sum - abssum twice the
    // negative one: the first two tests are the cases in which moving by
    // magnitudes would carry an element across zero.
    const bool keep = (control - (sum + abssum) >= ZERO && hasneg) || (control - (sum - abssum) <= -ZERO && haspos) ||
                      (allzero && std::fabs(control) > ZERO) || (!allzero && std::fabs(control) < ZERO);
    if (!keep) return absolutemethod(x, n, list, count, control, factor, sum, abssum, haspos, hasneg);
    try {
        // The working arrays may fail to allocate. Elements are written back only in the final
        // loop of keepmethod, after the last allocation, so x is then unchanged.
        return keepmethod(x, n, list, count, control, allzero);
    } catch (const std::exception&) {
        if (pscalecheck() != 0) return PSCALE_CANCEL;
        rprintf("Error:  in pscale routine.\n");
        return PSCALE_ERROR;
    }
}

// The same scaling for floats, carried out on a double copy counted from 1. v receives the results
// only after pscale has returned and the check after it has passed.
int pscalefloat(float* v, int16_t n, const int16_t* list, int16_t count, float control, float& factor) {
    factor = 0;
    if (pscalecheck() != 0) return PSCALE_ERROR;
    // Keeps the range from 1 to hi valid when n is zero or negative.
    const long hi = n > 0 ? n : 1;
    double* x = dvector(1, hi);
    if (!x) {
        rprintf("Error:  cannot allocate memory in the pscale function\n");
        return PSCALE_ERROR;
    }
    for (int i = 1; i <= n; ++i) x[i] = v[i];
    if (pscalecheck() != 0) {
        free_dvector(x, 1);
        return PSCALE_ERROR;
    }
    double f = 0;
    const int code = pscale(x, n, list, count, static_cast<double>(control), f);
    factor = static_cast<float>(f);
    if (pscalecheck() != 0) {
        free_dvector(x, 1);
        // Leaves v as it was and hands back the code of the scaling.
        return code;
    }
    for (int i = 1; i <= n; ++i) {
        const double d = x[i];
        const double a = std::fabs(d);
        // Converting a double beyond the float range is undefined, so such values are set to the
        // largest float of their sign.
        if (a > FLT_MAX)
            v[i] = d < 0 ? -FLT_MAX : FLT_MAX;
        else if (a >= 1e-37)
            v[i] = static_cast<float>(d);
        else
            v[i] = 0.0f;
        if (pscalecheck() != 0) {
            free_dvector(x, 1);
            return code;
        }
    }
    free_dvector(x, 1);
    if (pscalecheck() != 0) return PSCALE_ERROR;
    return code;
}

// Explains a code to the user and returns it, except that PSCALE_ZEROCTRL and RDSCALE_DONE become
// 0 because the scaling was carried out or needs no action.
int scalemsg(int code) {
    switch (code) {
    case PSCALE_ERROR:
        rprintf("Error:  in scaling routine.\n");
        return PSCALE_ERROR;
    case PSCALE_NEGFLIP:
        rprintf("\nThe control total is greater than the sum of the elements and\n");
        rprintf("the sum of the absolute values of the elements.\n");
        rprintf("\nThe negative elements become positive and their rank order is changed.\n");
        return code;
    case PSCALE_NEGZERO:
        rprintf("\nThe control total is equal to the sum of the elements and\n");
        rprintf("the sum of the absolute values of the elements.\n");
        rprintf("\nThe negative elements become zero and their rank order is changed.\n");
        return code;
    case PSCALE_POSZERO:
        rprintf("\nThe control total is equal to the difference between the sum of\n");
        rprintf("the elements and the sum of the absolute values of the elements.\n");
        rprintf("\nThe positive elements become zero and their rank order is changed.\n");
        return code;
    case PSCALE_POSFLIP:
        rprintf("\nThe control total is less than the difference between the sum of\n");
        rprintf("the elements and the sum of the absolute values of the elements.\n");
        rprintf("\nThe positive elements become negative and their rank order is changed.\n");
        return code;
    case PSCALE_POSNEG:
        rprintf("The control total is less than zero and all of the elelments are greater than\n");
        rprintf("or equal to zero.\n");
        rprintf("The positive elements become negative.\n");
        return code;
    case PSCALE_NEGPOS:
        rprintf("The control total is greater than zero and all of the elements are less than\n");
        rprintf("or equal to zero.\n");
        rprintf("The negative elements become positive.\n");
        return code;
    case PSCALE_CANCEL:
        rprintf("The control total is zero and either all of the elements positive or\n");
        rprintf("all of the elements are negative.\n");
        rprintf("All of the elements become zero.\n");
        return code;
    case PSCALE_ZEROCTRL:
        rprintf("The control total is zero but the elements are not zero\n");
        return 0;
    case RDSCALE_DONE:
        return 0;
    // Codes without a message of their own are returned silently.
    default:
        return code;
    }
}
