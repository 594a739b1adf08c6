// The chow and normality commands, the Chow report over the recorded
// regressions and the Jarque-Bera statistic of a residual series.
#include "regression/chow.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "lang/addfile.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "regression/regress.h"

ChowTable chowtable;

namespace {

void endtest() {
    chowtable.entries.clear();
    chowtable.size = 0;
    chowtable.recorded = 0;
    chowtable.equations.clear();
    chowtable.pooled.clear();
}

bool among(const std::string& eq, const std::vector<std::string>& set) {
    for (const auto& e : set)
        if (e == eq) return true;
    return false;
}

// The test compares the sums of squares of one equation over periods, or of
// several equations against their pooled (common-coefficient) estimate:
// another equation's sum of squares measures nothing against them. Returns
// the number (from 1) of the first regression that does not belong, or 0.
int strayregression() {
    const int size = chowtable.size;
    const auto& eqs = chowtable.equations;
    if (chowtable.pooled[static_cast<size_t>(size - 1)]) {
        // The pooled regression last: each one before it is one of its equations.
        const auto& set = eqs[static_cast<size_t>(size - 1)];
        for (int i = 0; i < size - 1; ++i)
            for (const auto& eq : eqs[static_cast<size_t>(i)])
                if (!among(eq, set)) return i + 1;
        return 0;
    }
    for (int i = 1; i < size; ++i)
        if (eqs[static_cast<size_t>(i)] != eqs[0]) return i + 1;
    return 0;
}
}  // namespace

std::string chowequation(const std::string* names, int n) {
    // The texts joined by a character that no expression holds.
    std::string eq;
    for (int i = 0; i <= n; ++i) {
        if (i > 0) eq += '\n';
        eq += names[i];
    }
    return eq;
}

void chowrecord(double ssr, int k, int t, const std::vector<std::string>& equations, bool pooled) {
    if (chowtable.size <= 0 || chowtable.recorded >= chowtable.size) return;
    chowtable.equations[static_cast<size_t>(chowtable.recorded)] = equations;
    chowtable.pooled[static_cast<size_t>(chowtable.recorded)] = pooled ? 1 : 0;
    ChowEntry& c = chowtable.entries[static_cast<size_t>(chowtable.recorded)];
    c.ssr = ssr;
    c.k = k;
    c.t = t;
    ++chowtable.recorded;
}

bool chowdue() { return chowtable.size >= 2 && chowtable.recorded == chowtable.size; }

CmdStatus chowcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    if (gettoken(tok, fpof(src), 0, 78) != TK_NUMBER) {
        rprintf("Usage: chow <number>\n");
        return CMD_ERR;
    }
    const double v = std::strtod(tok, nullptr);
    if (!(v >= 0) || v > 32767 || v != std::floor(v)) {
        rprintf("Usage: chow <number>\n");
        return CMD_ERR;
    }
    // A new test replaces a running one. Fewer than two regressions make no
    // test: the count ends any running test and nothing is recorded.
    endtest();
    const int size = static_cast<int>(v);
    if (size < 2) return CMD_OK;
    chowtable.entries.assign(static_cast<size_t>(size), ChowEntry{});
    chowtable.equations.assign(static_cast<size_t>(size), {});
    chowtable.pooled.assign(static_cast<size_t>(size), 0);
    chowtable.size = size;
    // A script that stops before its regressions must not leave the test to
    // collect those of whatever runs next.
    static long serials = 0;
    const long serial = ++serials;
    chowtable.serial = serial;
    onaddstop([serial] {
        if (chowtable.serial == serial && chowtable.size > 0) endtest();
    });
    return CMD_OK;
}

int chowreport() {
    if (const int stray = strayregression()) {
        if (chowtable.pooled[static_cast<size_t>(chowtable.size - 1)])
            rprintf("\nChow test: regression %d is not one of the equations of the pooled regression; the test is "
                    "dropped.\n",
                    stray);
        else
            rprintf("\nChow test: regression %d is not the equation of the first one (its dependent variable or "
                    "regressors differ); the test is dropped.\n",
                    stray);
        endtest();
        return 0;
    }
    const int size = chowtable.size;
    const auto& en = chowtable.entries;
    int dfnum = 0, dfden = 0;
    double f = 0;
    bool report = true;
    if (size >= 3) {
        double s = 0;
        int kk = 0, nn = 0;
        for (int i = 0; i < size - 1; ++i) {
            s += en[i].ssr;
            kk += en[i].k;
            nn += en[i].t;
        }
        const ChowEntry& pooled = en[static_cast<size_t>(size - 1)];
        dfnum = kk - pooled.k;
        dfden = nn - kk;
        if (dfnum <= 0 || dfden <= 0 || !(s > 0)) {
            rprintf("\nChow test: the sub-period regressions leave no degrees of freedom.\n");
            report = false;
        } else {
            f = ((pooled.ssr - s) / dfnum) / (s / dfden);
        }
    } else {
        // The predictive form: the first regression's own degrees of freedom
        // measure its error variance.
        const ChowEntry& a = en[0];
        const ChowEntry& b = en[1];
        dfnum = b.t - a.t;
        dfden = a.t - a.k;
        if (dfden <= 0) {
            rprintf("\nChow test period longer than number of parameters.\n");
            report = false;
        } else if (dfnum <= 0) {
            rprintf("\nChow test: the second regression must have more observations than the first.\n");
            report = false;
        } else if (!(a.ssr > 0)) {
            rprintf("\nChow test: the first regression fits perfectly; no F statistic.\n");
            report = false;
        } else {
            f = ((b.ssr - a.ssr) / dfnum) / (a.ssr / dfden);
        }
    }
    if (report) {
        rprintflong("                 Chow Test Results");
        rprintflong("\r\n\r\nRegression   Number of   Number of   Sum of Squared");
        rprintflong("\r\n Number      Ind. Var.    Observ.      Residuals.");
        for (int i = 0; i < size; ++i) {
            if (i > 0 && i % 20 == 0) rprintflong("\r\n == More ==");
            rprintflong("\r\n  %3d            %3d      %5d       %12.4f", i + 1, en[i].k, en[i].t, en[i].ssr);
        }
        rprintflong("\r\nThe F statistic is %.4f", f);
        rprintflong("\r\nwith %d degrees of freedom in the numerator and %d in the denominator.\r\n", dfnum,
                    dfden);
        if (zipflag == 'n') {
            // Nothing is left on the line for the next text to join.
            pausebox("Tap any key to continue.", "");
        }
    }
    endtest();
    return 0;
}

CmdStatus normalitycmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    if (gettoken(tok, fpof(src), 0, 78) == TK_WORD && (tok[0] == 'y' || tok[0] == 'n' || tok[0] == 'f')) {
        normalityflag = tok[0];
        return CMD_OK;
    }
    rprintf("Usage is\n  normality  <yes | no | full>\n");
    return CMD_ERR;
}

float jarquebera(int n, const float* resid) {
    if (n < 1) return 0.0f;
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += resid[i];
    const double mean = sum / n;
    double mu2 = 0, mu3 = 0, mu4 = 0;
    for (int i = 0; i < n; ++i) {
        const double d = resid[i] - mean;
        const double d2 = d * d;
        mu2 += d2;
        mu3 += d2 * d;
        mu4 += d2 * d2;
    }
    mu2 /= n;
    mu3 /= n;
    mu4 /= n;
    // Residuals that do not vary (a perfect fit) have no shape to test.
    double beta1 = 0, beta2 = 3, jb = 0;
    if (mu2 > 0) {
        beta1 = mu3 * mu3 / (mu2 * mu2 * mu2);
        beta2 = mu4 / (mu2 * mu2);
        jb = n * (beta1 / 6 + (beta2 - 3) * (beta2 - 3) / 24);
    }
    if (normalityflag == 'f') {
        rprintflong("                        Normality Tests\r\n");
        rprintflong("mu2 = %.2f  mu3 = %.2f  mu4 = %.2f\r\n", mu2, mu3, mu4);
        rprintflong("Symmetry coefficient (beta1) = %.3f; normal = 0\r\n", beta1);
        rprintflong("Peakedness coefficient (beta2) = %.3f; normal = 3.0\r\n", beta2);
        // The reference values hold percent signs: they go out as text.
        rprintflong("Jarque-Bera test  = %.3f;", jb);
        rprintflong("%s", "  5% = 5.99  1% = 9.21\r\n");
        if (zipflag == 'n') getkey();
    }
    return static_cast<float>(jb);
}
