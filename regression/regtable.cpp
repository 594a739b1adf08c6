// The regression table and what a regression publishes: the results map read
// by the %-functions, the series rcoef, regsee, and the estimated equation in
// the save file and the rho line in the rhosave file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "regression/constraints.h"
#include "regression/regformat.h"
#include "regression/regress.h"
#include "series/missing.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

std::map<std::string, float> regresults;

void clearregresults(std::map<std::string, float>& results) { results.clear(); }

std::string regresulttext(const std::string& key) {
    auto it = regresults.find(key);
    if (it != regresults.end()) return numtotext(static_cast<double>(it->second));
    if (regresults.empty() && key == "ncoef") return "0";
    return "NA";
}

namespace {
// Appends v as printf's "%*d" with that width writes it.
void appendint(std::string& out, int v, int width) {
    const std::string digits = std::to_string(v);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), ' ');
    out += digits;
}

// This table's results written over the last table's: a table of the same
// size finds every key in place and makes no entry anew. What the last table
// had and this one has not is dropped at the end, so the results are this
// table's alone, as when the map is cleared first.
class ResultsUpdate {
public:
    explicit ResultsUpdate(std::map<std::string, float>& results) : r_(results) {}
    void put(const std::string& key, float v) {
        auto it = r_.try_emplace(key).first;
        it->second = v;
        set_.push_back(it);
    }
    void finish() {
        if (set_.size() == r_.size()) return;
        std::map<std::string, float> kept;
        for (auto it : set_) kept.insert(*it);
        r_.swap(kept);
    }

private:
    std::map<std::string, float>& r_;
    std::vector<std::map<std::string, float>::iterator> set_;
};

double shown(float date) { return date < 1900 ? static_cast<double>(date) + 1900 : static_cast<double>(date); }

void writesave(const Moments& m, const NameTable& names, int n, int nfit, double ssr, int row, int index) {
    if (n < 1 || !savefp) return;
    const std::string& dep = names[row];
    const std::string& first = names[row + 1];
    double b0 = m[index][0];
    if (hlmode == 'y' && first == "intercept") b0 /= 1.0 - hlrho;
    const bool gf = savetype == "gf";
    if (gf) {
        if (first == "intercept")
            std::fprintf(savefp, "f %s = %12.6f", dep.c_str(), b0);
        else
            std::fprintf(savefp, "f %s = %12.6f*%s", dep.c_str(), b0, first.c_str());
    } else {
        std::fprintf(savefp, "r %s = %12.6f*%s", dep.c_str(), b0, first.c_str());
    }
    for (int i = 1; i < n; ++i) {
        const double b = m[index + i][0];
        const char sign = b >= 0 ? '+' : '-';
        std::fprintf(savefp, gf ? " %c %12.6f*%s" : " %c\n      %12.6f*%s", sign, std::fabs(b),
                     names[row + 1 + i].c_str());
    }
    std::fprintf(savefp, "\n");
    if (gf) return;
    // The stochastic form needs an error variance, which takes a degree of freedom.
    // A hard-constrained estimate has no variance matrix to simulate with.
    if (stochastic == 'n' || qpcons.count != 0 || nfit - n <= 0) {
        std::fprintf(savefp, "d\n");
        return;
    }
    const double s2 = ssr / (nfit - n);
    std::fprintf(savefp, "s\n");
    std::fprintf(savefp, "rho = %12.6f", static_cast<double>(regrho));
    std::fprintf(savefp, "\nsee = %12.6f", std::sqrt(s2));
    std::fprintf(savefp, "\nvc_matrix = ");
    for (int i = 0; i < n; ++i) {
        std::fprintf(savefp, "\n    ");
        for (int j = 0; j < n; ++j) std::fprintf(savefp, "%13.9f ", s2 * m[index + i][index + j]);
    }
    std::fprintf(savefp, "\n");
    std::fflush(savefp);
}

}  // namespace

void printtitleline() {
    // Centred in a line of 90, a ':' marking where the padding starts.
    const int pad = (90 - static_cast<int>(titlebuf.size())) / 2;
    std::string prefix;
    if (pad > 0) {
        prefix.assign(static_cast<size_t>(pad), ' ');
        prefix[0] = ':';
    }
    if (prefix.size() + titlebuf.size() < 400) {
        // One piece: a line this short is never split by the results pane's
        // length limit, so the text is that of the two pieces below.
        const std::string line = prefix + titlebuf + '\n';
        rputs(line.c_str());  // as "%s" would, up to a NUL
        return;
    }
    rprintf("%s", prefix.c_str());
    rprintf("%s\n", titlebuf.c_str());
}

int printreg(Moments& m, const std::vector<double>& means, const NameTable& names, const std::vector<double>& pssr,
             int n, int nfit, int nall, const std::vector<float>& sigma, float dw, float mape, double ssr,
             float seetest, float mapetest, float seep1, int row, int index, int d, int e, int number, int maxlag,
             float jb) {
    const int T = nfit;
    const double rho = regrho;
    const double see = std::sqrt(ssr / T);
    regsee = static_cast<float>(see);

    printtitleline();
    if (number > 0) rprintf("Regression number %d, %-20s\n", number, names[row].c_str());

    const double sy = sigma[row];
    const double tss = sy * sy * T;
    if (!(std::fabs(tss) > 0.0)) {
        rprintf("Dependent variable is constant.\n");
        return -1;
    }
    // Figures that divide by the degrees of freedom exist only when there are some.
    const bool rbsqok = T - n > 0;
    const bool s2ok = d > 1 || T * d - e > 0;
    const bool showt = showtflag != 0 && rbsqok && s2ok;
    const double rsq = 1.0 - ssr / tss;
    const double rbsq = rbsqok ? 1.0 - (ssr / (T - n)) / (tss / (T - 1)) : 0.0;
    // The equations of a system fit are numbered; their swept moments already
    // carry Sigma, so the variances are not scaled again by the equation's own
    // SSR, with one equation as with several.
    const bool systemfit = number > 0;
    double s2 = s2ok && d == 1 && !systemfit ? ssr / (T * d - e) : 1.0;

    // The usual head of the table: each line formed in one piece, every number
    // as printf writes it (lines this short are never split by the results
    // pane's length limit, so the text is that of the printf pieces below,
    // which the rarer forms keep).
    const bool fasthead = rbsqok && maxlag == 0 && mape < 999999.0f;
    if (fasthead) {
        std::string line = "  SEE   = ";
        appendfixed(line, see, 10, 2);
        line += " RSQ   = ";
        appendfixed(line, rsq, 6, 4);
        line += " RHO = ";
        appendfixed(line, rho, 6, 2);
        line += " Obser  = ";
        appendint(line, T * d, 4);
        line += " from ";
        appendfixed(line, shown(rdates[0]), 8, 3);
        line += '\n';
        rputs(line);
        line = "  SEE+1 = ";
        appendfixed(line, static_cast<double>(seep1), 10, 2);
        line += " RBSQ  = ";
        appendfixed(line, rbsq, 6, 4);
        line += " DW  = ";
        appendfixed(line, static_cast<double>(dw), 6, 2);
        line += " DoFree = ";
        appendint(line, T * d - e, 4);
        line += " to   ";
        appendfixed(line, shown(rdates[1]), 8, 3);
        line += "\n";
        rputs(line);
        line = "  MAPE  = ";
        appendfixed(line, 100.0 * mape, 10, 2);
        rputs(line);
    } else {
        rprintf("  SEE   = %10.2f RSQ   = %6.4f RHO = %6.2f Obser  = %4d from %8.3f\n", see, rsq, rho, T * d,
                shown(rdates[0]));
        if (rbsqok)
            rprintf("  SEE+1 = %10.2f RBSQ  = %6.4f", static_cast<double>(seep1), rbsq);
        else
            rprintf("  SEE+1 = %10.2f RBSQ  = %6s", static_cast<double>(seep1), "NA");
        if (maxlag == 0) {
            rprintflong(" DW  = %6.2f", static_cast<double>(dw));
        } else if (s2ok) {
            const int L = index + maxlag - 1;
            const double h = 1.0 - T * m[L][L] * s2;
            const double durh = h > 0 ? rho * std::sqrt(T / h) : 999.0;
            rprintflong(" DurH = %5.2f", durh);
        } else {
            rprintflong(" DurH = %5s", "NA");
        }
        rprintf(" DoFree = %4d to   %8.3f\n", T * d - e, shown(rdates[1]));
        if (mape < 999999.0f)
            rprintf("  MAPE  = %10.2f", 100.0 * mape);
        else
            rprintf("  MAPE  = %10.2e", 100.0 * mape);
    }
    if (normalityflag != 'n') rprintflong(" JarqBer = %4.2f", static_cast<double>(jb));
    if (d > 1) {
        rprintflong(" SEESUR = %10.2f", std::sqrt(m[0][0] / (T * d)));
        s2 = 1.0;
    }
    if (hlmode == 'y') rprintflong(" HLRHO = %6.4f", static_cast<double>(hlrho));
    if (forecastmode == 0 && nall > T) {
        const double end = shown(rdates[2]);
        if (100.0 * mapetest < 999999.0)
            rprintflong(" Test period:   SEE %8.2f MAPE   %6.2f end  %8.3f", static_cast<double>(seetest),
                        100.0 * mapetest, end);
        else
            rprintflong(" Test period:   SEE %8.2f MAPE %8.2e end  %8.3f", static_cast<double>(seetest),
                        100.0 * mapetest, end);
    }
    rputs("\n");
    rputs(showt ? "    Variable name           Reg-Coef  Mexval  Elas   NorRes     Mean   Beta  t-value  F-Stat\n"
                : "    Variable name           Reg-Coef  Mexval  Elas   NorRes     Mean   Beta\n");

    const std::string& depname = names[row];
    const bool fastdep = depname.size() <= 100;
    if (fastdep) {
        std::string line = " ";
        appendint(line, row, 2);
        line += ' ';
        line += depname;
        if (depname.size() < 20) line.append(20 - depname.size(), ' ');
        line += ' ';
        rputs(line);
    } else {
        rprintf(" %2d %-20s ", row, depname.c_str());
    }
    if (rhosaveflag == 'y' && rhosavefile) {
        std::fprintf(rhosavefile, "rho %s %4.2f\n", names[row].c_str(), rho);
        std::fflush(rhosavefile);
    }
    if (fastdep) {
        std::string line = " - - - - - - - - - - - - - - - - - ";
        appendfixed(line, means[row], 9, 2);
        line += showt ? " - - - - - - - - - - - \n" : " - - -\n";
        rputs(line);
    } else {
        rprintflong(" - - - - - - - - - - - - - - - - - %9.2f - - -", means[row]);
        rprintf(showt ? " - - - - - - - - \n" : "\n");
    }

    if (!rbsqok || !s2ok)
        rprintf("  No degrees of freedom: RBSQ, t-values, F-Stats and the variance matrix are left out.\n");
    if (!(m[0][0] > 0) || !(s2 > 0)) {
        m[0][0] = 1.0;
        s2 = 1.0;
        rprintf("  Perfect fit. Mexvals and T-stats meaningless.\n");
    }

    std::vector<float> rcoef(std::max<size_t>(WORKLEN, 2 * static_cast<size_t>(n) + 7), 0.0f);
    ResultsUpdate results(regresults);
    const double finalssr = n > 0 ? pssr[index + n - 1] : ssr;
    const double my = means[row];
    for (int i = 0; i < n; ++i) {
        const int k = index + i;
        const double b = m[k][0];
        const double ckk = m[k][k];
        // Leaving a variable out says nothing under hard constraints.
        const double mexval = qpcons.count != 0 ? 0.0 : 100.0 * (std::sqrt(1.0 + b * b / (ckk * m[0][0])) - 1.0);
        const double tval = b / std::sqrt(ckk * s2);
        const double mx = means[row + 1 + i];
        const double elas = my != 0 ? b * mx / my : 0.0;
        double norres = finalssr > 0 ? pssr[k] / finalssr : 0.0;
        if (norres > 9999.99) norres = 9999.99;
        const std::string& name = names[row + 1 + i];
        const double beta = i > 0 && sy > 0 ? b * sigma[row + 1 + i] / sy : 0.0;
        double f = 0;
        if (i > 0 && showt) {
            f = finalssr == 0 ? 10000.0 : ((pssr[k - 1] - finalssr) / (n - i)) / (finalssr / (T - n));
            if (f > 9999.99) f = 9999.99;
        }
        if (name.size() <= 100) {
            // The line in one piece, each number as printf writes it: a line
            // this short is never split by the results pane's length limit,
            // so the text is that of the pieces below.
            std::string line = " ";
            const std::string num = std::to_string(i + 1);
            if (num.size() < 2) line += ' ';
            line += num;
            line += ' ';
            line += name;
            if (name.size() < 20) line.append(20 - name.size(), ' ');
            line += "  ";
            appendfixed(line, b, 10, 5);
            line += ' ';
            appendfixed(line, mexval, 7, 1);
            line += ' ';
            appendfixed(line, elas, 6, 2);
            line += ' ';
            appendfixed(line, norres, 7, 2);
            line += ' ';
            appendfixed(line, mx, 9, 2);
            if (i == 0) {
                if (showt) {
                    line += "        ";
                    appendfixed(line, tval, 7, 3);
                }
            } else {
                appendfixed(line, beta, 7, 3);
                if (showt) {
                    line += ' ';
                    appendfixed(line, tval, 7, 3);
                    appendfixed(line, f, 8, 2);
                }
            }
            line += '\n';
            rputs(line);
        } else {
            rprintf(" %2d %-20s ", i + 1, name.c_str());
            rprintf(" %10.5f %7.1f", b, mexval);
            rprintf(" %6.2f %7.2f %9.2f", elas, norres, mx);
            if (i == 0) {
                if (showt) rprintf("        %7.3f", tval);
                rprintf("\n");
            } else {
                rprintf("%7.3f", beta);
                if (showt) {
                    rprintf(" %7.3f", tval);
                    rprintf("%8.2f\n", f);
                } else {
                    rprintf("\n");
                }
            }
        }
        rcoef[1 + i] = static_cast<float>(b);
        rcoef[n + 1 + i] = static_cast<float>(mexval);
        results.put("beta" + std::to_string(i + 1), static_cast<float>(b));
        results.put("mexval" + std::to_string(i + 1), static_cast<float>(mexval));
    }

    if (cmtype == 1 && qpcons.count == 0) {
        rprintf("\n");
        rprintf("Partial derivatives of regression coefficients with respect to each other.\n");
        rprintf("   ");
        for (int j = 0; j < n; ++j) rprintf(" %12d", index + j);
        rprintf("\n");
        for (int i = 0; i < n; ++i) {
            rprintf("%2d ", index + i);
            for (int j = 0; j < n; ++j) {
                const double dj = m[index + j][index + j];
                rprintflong(" %12.5f", dj > 0 ? m[index + i][index + j] / dj : 0.0);
            }
            rprintf("\n");
        }
    }

    rcoef[0] = static_cast<float>(n);
    rcoef[2 * n + 1] = static_cast<float>(see);
    rcoef[2 * n + 2] = static_cast<float>(rsq);
    rcoef[2 * n + 3] = static_cast<float>(rho);
    rcoef[2 * n + 4] = rbsqok ? static_cast<float>(rbsq) : MISSING;
    rcoef[2 * n + 5] = mape;
    rcoef[2 * n + 6] = static_cast<float>(T);
    results.put("ncoef", static_cast<float>(n));
    results.put("see", static_cast<float>(see));
    results.put("rsq", static_cast<float>(rsq));
    results.put("rho", static_cast<float>(rho));
    if (rbsqok) results.put("rbarsq", static_cast<float>(rbsq));
    results.put("mape", mape);
    results.put("obs_in_regress", static_cast<float>(T));
    results.put("dw", dw);
    results.finish();
    const int freq = curfreq;
    wssetfreq(freq);
    wsaddser(numname("rcoef", number).c_str(), rcoef.data());
    curfreq = freq;
    rputs("\n");

    if (saveflag == 'y') writesave(m, names, n, T, ssr, row, index);
    return 0;
}
