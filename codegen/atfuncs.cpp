// The @-functions of data expressions: the table of names in the order they
// are tried, the value-by-value transformations, the cumulations with
// spill-over, the group sum @csum and @rand.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "codegen/dates.h"
#include "codegen/expr.h"
#include "codegen/seriesref.h"
#include "codegen/state.h"
#include "codegen/workspace.h"
#include "platform/console.h"

namespace vq {

namespace {

// Evaluates the @-functions of a data expression. atFunction reads the name, finds its row in
// kAtFunctions and calls it with the value buffer and the token source; the function then takes
// its own parentheses and arguments from the source and works on that same buffer. Arguments go
// through evalExpr, whose return value is the token that ended the expression, so callers test it
// against a comma or a closing parenthesis. curFreq is shared state that evaluation changes, so
// functions that evaluate more than their main argument save it and put it back. Value loops stop
// at the shorter of cfg.nobs and the buffer.
size_t nobs(const std::vector<float>& b) { return std::min(static_cast<size_t>(cfg.nobs), b.size()); }

// The token is consumed even when it does not match, so a caller cannot try another kind after a
// false result.
bool expectToken(Source src, int kind) {
    std::string tok;
    return getToken(tok, src) == kind;
}

// Returns -1 so that a caller can report and fail in one return statement.
int errorIn(const char* shown) {
    conPrintf("\r\n error in %s function \r\n", shown);
    return -1;
}

// A function of one argument applied value by value.
template <typename F>
int unary(std::vector<float>& buf, Source src, const char* shown, F f) {
    if (!readArgument(buf, src)) return errorIn(shown);
    // The result replaces the argument in place; values past nobs stay as evalExpr left them.
    for (size_t t = 0; t < nobs(buf); ++t) buf[t] = f(buf[t]);
    return 0;
}

int fnExp(std::vector<float>& b, Source s) {
    return unary(b, s, "@exp", [](float v) { return ismissing(v) ? v : static_cast<float>(std::exp(static_cast<double>(v))); });
}
int fnLog(std::vector<float>& b, Source s) {
    // Zero and negative values have no logarithm and become kMissing; 1 gives 0.
    return unary(b, s, "@log", [](float v) { return v > 0 ? static_cast<float>(std::log(static_cast<double>(v))) : kMissing; });
}
int fnSin(std::vector<float>& b, Source s) {
    return unary(b, s, "@sin", [](float v) { return static_cast<float>(std::sin(static_cast<double>(v))); });
}
int fnFabs(std::vector<float>& b, Source s) {
    return unary(b, s, "@fabs", [](float v) { return ismissing(v) ? v : std::fabs(v); });
}
int fnSq(std::vector<float>& b, Source s) {
    return unary(b, s, "@sq", [](float v) { return ismissing(v) ? v : static_cast<float>(static_cast<double>(v) * v); });
}
int fnSqrt(std::vector<float>& b, Source s) {
    // A negative value gives 0 where std::sqrt would give a NaN: 9 becomes 3, -4 becomes 0.
    return unary(b, s, "@sqrt", [](float v) { return v < 0 ? 0.0f : static_cast<float>(std::sqrt(static_cast<double>(v))); });
}
int fnPos(std::vector<float>& b, Source s) {
    return unary(b, s, "@pos", [](float v) { return ismissing(v) ? v : (v < 0 ? 0.0f : v); });
}
int fnIfpos(std::vector<float>& b, Source s) {
    // A missing value counts as not positive and gives 0 instead of staying missing.
    return unary(b, s, "@ifpos", [](float v) { return !ismissing(v) && v > 0 ? 1.0f : 0.0f; });
}
int fnZero(std::vector<float>& b, Source s) {
    return unary(b, s, "@zero", [](float v) { return ismissing(v) ? 0.0f : v; });
}
int fnMiss(std::vector<float>& b, Source s) {
    // The counterpart of fnZero: an exact zero turns into kMissing, while a tiny nonzero value
    // stays.
    return unary(b, s, "@miss", [](float v) { return v == 0.0f ? kMissing : v; });
}

int fnPct(std::vector<float>& b, Source s) {
    if (!readArgument(b, s)) return errorIn("@pct");
    size_t n = nobs(b);
    // Runs from the last value down to index 1, because b[t] needs the original b[t - 1]; going
    // forward would divide by percentages already stored. 100, 110, 121 becomes missing, 10, 10.
    // With n of 0 or 1 the body does not run.
    for (size_t t = n; t-- > 1;) {
        float x = b[t], p = b[t - 1];
        b[t] = (ismissing(x) || ismissing(p) || p == 0) ? kMissing
                                                         : static_cast<float>(100.0 * (static_cast<double>(x) - p) / p);
    }
    // The first value has no predecessor to compare with.
    if (n > 0) b[0] = kMissing;
    return 0;
}

// A number, optionally preceded by "-"; false when none follows.
bool signedNumber(Source src, double& v) {
    std::string tok;
    int k = getToken(tok, src);
    bool neg = false;
    if (k == '-') {
        neg = true;
        k = getToken(tok, src);
    }
    // v is set only when true is returned. One minus sign is accepted, so -2 is read and a second
    // minus fails.
    if (k != kNumber) return false;
    v = strtod(tok.c_str(), nullptr);
    if (neg) v = -v;
    return true;
}

int fnPow(std::vector<float>& b, Source s) {
    if (!expectToken(s, '(')) return errorIn("@pow");
    int r = evalExpr(b, s);
    // The base must end at a comma, since the exponent that follows is one signed constant and not
    // a series, as in @pow(x,-2).
    if (r != ',') return -1;
    double e;
    if (!signedNumber(s, e) || !expectToken(s, ')')) return errorIn("@pow");
    for (size_t t = 0; t < nobs(b); ++t)
        if (!ismissing(b[t])) b[t] = static_cast<float>(std::pow(static_cast<double>(b[t]), e));
    return 0;
}

int fnRound(std::vector<float>& b, Source s) {
    if (!expectToken(s, '(') || evalExpr(b, s) != ',') return errorIn("round");
    double d;
    if (!signedNumber(s, d) || !expectToken(s, ')')) return errorIn("round");
    float m = 1.0f;
    // d is cut to a whole number of decimals. The cap of 38 keeps m finite, as 10 to the 38th is
    // the largest power of ten a float can hold; a negative d leaves m at 1.
    for (int i = 0; i < static_cast<int>(d) && i < 38; ++i) m *= 10.0f;
    for (size_t t = 0; t < nobs(b); ++t) {
        double x = b[t];
        // Adding half with the sign of x and then truncating rounds halves away from zero: with
        // one decimal, 2.25 becomes 22.5 + 0.5 = 23 and then 2.3, and -2.25 becomes -2.3.
        double shifted = static_cast<double>(m) * x + (x < 0 ? -0.5 : 0.5);
        b[t] = static_cast<float>(std::trunc(shifted) / static_cast<double>(m));
    }
    return 0;
}

int fnSum(std::vector<float>& b, Source s) {
    if (!readArgument(b, s)) return errorIn("@sum");
    // Saved across the two dateIndex calls, so that the result keeps the frequency of the argument
    // whatever they do to curFreq.
    int freq = curFreq;
    int i0 = dateIndex(cfg.limits[0]);
    int i1 = dateIndex(cfg.limits[1]);
    curFreq = freq;
    double total = 0;
    // A range reaching outside the data is clipped at both ends, which also keeps a negative i0
    // from being used as an index.
    for (int t = std::max(i0, 0); t <= i1 && static_cast<size_t>(t) < nobs(b); ++t) total += b[static_cast<size_t>(t)];
    // The total goes to the period of the upper limit and the other periods become 0. For 1, 2, 3,
    // 4, 5 with limits at indexes 1 and 3 the result is 0, 0, 0, 9, 0.
    for (size_t t = 0; t < nobs(b); ++t) b[t] = static_cast<int>(t) == i1 ? static_cast<float>(total) : 0.0f;
    return 0;
}

int fnLint(std::vector<float>& b, Source s) {
    if (!readArgument(b, s)) return errorIn("@lint");
    // Missing values before the first known one have no left end to start from, so t skips them
    // and they stay missing.
    size_t n = nobs(b), t = 0;
    while (t < n && ismissing(b[t])) ++t;
    while (t < n) {
        size_t a = t;  // known
        size_t e = a + 1;
        while (e < n && ismissing(b[e])) ++e;
        if (e >= n) break;  // missing values at the end stay
        // With 10 at index 2 and 16 at index 5 the step is 6 / 3 = 2, which fills 12 and 14.
        // Neighbouring known values leave the fill loop empty.
        double step = (static_cast<double>(b[e]) - b[a]) / static_cast<double>(e - a);
        for (size_t j = a + 1; j < e; ++j) b[j] = static_cast<float>(b[j - 1] + step);
        // The right end of this gap is the left end of the next one.
        t = e;
    }
    return 0;
}

int fnRand(std::vector<float>& b, Source s) {
    if (!expectToken(s, '(') || !expectToken(s, ')')) return errorIn("@rand");
    RandomGen gen(static_cast<unsigned>(time(nullptr)));
    for (size_t t = 0; t < nobs(b); ++t) b[t] = static_cast<float>(gen.next() * (1.0 / 32768.0));
    // No series was read, so there is no frequency to pass on; fnCsum likewise leaves 0 when it
    // finds no member.
    curFreq = 0;
    return 0;
}

// Stores the output of @cum or @peak and raises its largest lag to 1.
int storeOutput(const std::string& name, const std::vector<float>& b) {
    int idx = addToWorkspace(name, b);
    // The index must be checked before the cast below, where a negative one would become a huge
    // subscript into ws.maxLag.
    if (idx < 0) return -1;
    if (ws.maxLag[static_cast<size_t>(idx)] < 1) ws.maxLag[static_cast<size_t>(idx)] = 1;
    return 0;
}

int fnCum(std::vector<float>& b, Source s) {
    const char* msg = "syntax error in @cum(output,input,spill)";
    std::string name;
    if (!expectToken(s, '(') || getToken(name, s) != kName || !expectToken(s, ',')) {
        conPrintf("%s", msg);
        return -1;
    }
    std::vector<float> spill = newSeries(0.0f);
    int freq;
    if (evalExpr(b, s) != ',') {
        conPrintf("%s", msg);
        return -1;
    }
    // Taken before the spill expression is evaluated, because that evaluation may set curFreq
    // again and the output belongs to the input's frequency.
    freq = curFreq;
    if (evalExpr(spill, s) != ')') {
        conPrintf("%s", msg);
        return -1;
    }
    // Goes forward on purpose: b[t - 1] is already cumulated. Input 10, 10, 10 with a spill of 0.1
    // gives 10, 19, 27.1. The first value stands as it is.
    for (size_t t = 1; t < nobs(b); ++t)
        b[t] = static_cast<float>((1.0 - spill[t]) * b[t - 1] + b[t]);
    curFreq = freq;
    return storeOutput(name, b);
}

int fnPeak(std::vector<float>& b, Source s) {
    const char* msg = "syntax error in @peak(output,input,spill)";
    std::string name;
    if (!expectToken(s, '(') || getToken(name, s) != kName || !expectToken(s, ',')) {
        conPrintf("%s", msg);
        return -1;
    }
    if (evalExpr(b, s) != ',') return -1;
    int freq = curFreq;
    double spill;
    if (!signedNumber(s, spill) || !expectToken(s, ')')) {
        conPrintf("%s", msg);
        return -1;
    }
    // Each value is raised to what is left of the previous peak: 100, 80, 95 with a spill of 0.1
    // gives 100, 90, 95, since 90 exceeds 80 but the next carry of 81 is below 95.
    for (size_t t = 1; t < nobs(b); ++t) {
        double v = (1.0 - spill) * b[t - 1];
        // Cuts off the endless tail of a decaying peak, so that it reaches exactly 0.
        if (std::fabs(v) < 0.000001) v = 0;
        if (b[t] < v) b[t] = static_cast<float>(v);
    }
    curFreq = freq;
    return storeOutput(name, b);
}

// Reads a group definition up to the ")" that closes the call; members 0 to
// 499. -1 after a message for what cannot be a group.
int readGroup(Source s, std::vector<bool>& member) {
    std::string tok;
    // Numbers inside an inner pair of parentheses are taken out again. After the opening one that
    // fnCsum has read, 1-5 (3)) sets 1 to 5, clears 3 and leaves 1, 2, 4, 5; order matters, as a
    // later element overrides an earlier one.
    bool adding = true;
    int last = -1;
    std::string prev;
    while (true) {
        int k = getToken(tok, s);
        if (k == ')') {
            // This parenthesis closes an exclusion, not the call, so reading goes on in adding
            // mode.
            if (!adding) {
                adding = true;
                continue;
            }
            return 0;
        }
        if (k == '(') {
            adding = false;
            continue;
        }
        if (k == ',') {
            prev = tok;
            continue;
        }
        if (k == kLineEnd) {
            // A comma at the end of a line continues the definition on the next line; otherwise
            // the line end closes the group.
            if (prev == ",") continue;
            return 0;
        }
        if (k == kSourceEnd) return 0;
        if (k == kNumber) {
            long v = strtol(tok.c_str(), nullptr, 10);
            if (v < 0 || v > 499) {
                conPrintf("\nInvalid index in group.");
            } else {
                member[static_cast<size_t>(v)] = adding;
                last = static_cast<int>(v);
            }
        } else if (k == '-') {
            if (getToken(tok, s) != kNumber) {
                conPrintf("\nA - must be followed by a number.");
                return -1;
            }
            long v = strtol(tok.c_str(), nullptr, 10);
            // last is -1 until a valid number has been read, so a range without a start is
            // reported and skipped.
            if (v < 0 || v > 499 || last < 0) {
                conPrintf("\nInvalid index in group.");
            } else {
                // The ends may come in either order: 5-2 covers the same members as 2-5.
                for (long j = std::min<long>(last, v); j <= std::max<long>(last, v); ++j) member[static_cast<size_t>(j)] = adding;
                last = static_cast<int>(v);
            }
        } else if (k == ':') {
            if (getToken(tok, s) != kNumber) conPrintf("\nA : must be followed by a number.");
            else conPrintf("\nError:  named groups are not available in equations.\n");
            return -1;
        } else {
            conPrintf("\nUnrecognized element %s", tok.c_str());
            return 0;
        }
        prev = tok;
    }
}

int fnCsum(std::vector<float>& b, Source s) {
    std::string name;
    if (!expectToken(s, '(') || getToken(name, s) != kName || !expectToken(s, ',')) {
        conPrintf("Syntax error in @csum(name,groupdefn)\n");
        return -1;
    }
    std::vector<bool> member(500, false);
    if (readGroup(s, member) != 0) return -1;
    std::fill(b.begin(), b.end(), 0.0f);
    std::vector<float> m = newSeries(0.0f);
    int freq = 0;
    for (int i = 1; i < 500; ++i) {
        if (!member[static_cast<size_t>(i)]) continue;
        std::string nm = name + std::to_string(i);
        // A member that cannot be found is reported and counted as an error, but the remaining
        // ones are still summed.
        if (lookupSeries(nm, m, true) < 0) {
            conPrintf("cannot find %s%d\n", name.c_str(), i);
            noteError();
            waitKey();
            continue;
        }
        // The first series found fixes the frequency of the sum, because later lookups can change
        // curFreq.
        if (freq == 0) freq = curFreq;
        // One missing member makes the sum missing for that period, and the test on b[t] keeps it
        // so for the members that follow.
        for (size_t t = 0; t < nobs(b); ++t)
            b[t] = (ismissing(b[t]) || ismissing(m[t])) ? kMissing : static_cast<float>(static_cast<double>(b[t]) + m[t]);
    }
    curFreq = freq;
    return 0;
}

// These wrappers give the shared routines the signature that AtRow needs; they differ in the
// routine, the number and the flag they pass.
int fnAtoq(std::vector<float>& b, Source s) { return interpolate(b, s, 4, false); }
int fnAtoqe(std::vector<float>& b, Source s) { return interpolate(b, s, 4, true); }
int fnQtom(std::vector<float>& b, Source s) { return interpolate(b, s, 3, false); }
int fnQtome(std::vector<float>& b, Source s) { return interpolate(b, s, 3, true); }
int fnStoq(std::vector<float>& b, Source s) { return interpolate(b, s, 2, false); }
int fnAtoqi(std::vector<float>& b, Source s) { return indicatorInterpolate(b, s, 4); }
int fnQtoa(std::vector<float>& b, Source s) { return aggregate(b, s, 4, false); }
int fnQtoae(std::vector<float>& b, Source s) { return aggregate(b, s, 4, true); }
int fnQtos(std::vector<float>& b, Source s) { return aggregate(b, s, 2, false); }
int fnMtoq(std::vector<float>& b, Source s) { return aggregate(b, s, 3, false); }
int fnMtoqe(std::vector<float>& b, Source s) { return aggregate(b, s, 3, true); }

// A name stands here without its @, since atFunction starts reading after that sign.
struct AtRow {
    const char* name;
    int (*fn)(std::vector<float>&, Source);
};

// Tried in this order, by exact name.
const AtRow kAtFunctions[] = {
    {"cum", fnCum},     {"csum", fnCsum},   {"exp", fnExp},     {"log", fnLog},     {"sin", fnSin},
    {"fabs", fnFabs},   {"sq", fnSq},       {"sqrt", fnSqrt},   {"sum", fnSum},     {"pct", fnPct},
    {"pos", fnPos},     {"pow", fnPow},     {"peak", fnPeak},   {"atoq", fnAtoq},   {"atoqi", fnAtoqi},
    {"qtom", fnQtom},   {"qtos", fnQtos},   {"atoqe", fnAtoqe}, {"qtome", fnQtome}, {"qtoa", fnQtoa},
    {"mtoq", fnMtoq},   {"qtoae", fnQtoae}, {"mtoqe", fnMtoqe}, {"rand", fnRand},   {"round", fnRound},
    {"stoq", fnStoq},   {"lint", fnLint},   {"interp", interpCmd}, {"ifpos", fnIfpos}, {"zero", fnZero},
    {"miss", fnMiss},
};

}  // namespace

bool readArgument(std::vector<float>& buf, Source src) {
    if (!expectToken(src, '(')) return false;
    // A comma or a line end in place of the closing parenthesis fails, so a second argument is
    // rejected here.
    return evalExpr(buf, src) == ')';
}

int atFunction(std::vector<float>& buf, Source src) {
    std::string name;
    if (getToken(name, src) != kName) {
        conPrintf("@ must be followed by function name");
        return -1;
    }
    // Whole names are compared, so atoq does not catch atoqi although it stands before it.
    for (const AtRow& row : kAtFunctions)
        if (name == row.name) return row.fn(buf, src);
    conPrintf(" %s is not a recognized function", name.c_str());
    return -1;
}

}  // namespace vq
