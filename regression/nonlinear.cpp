// What nl and nlp share: reading the command (statement text, parameter count,
// start values and steps), the objective that re-runs the statements at a
// trial point, the progress line, the save-file lines and the covariance
// report from numerical derivatives.
#include "regression/nonlinear.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "platform/host.h"
#include "regression/regress.h"
#include "series/getseries.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/safemath.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

int nlevals = 0;
char nlerror = 0;

namespace {

bool continues(int prev) {
    switch (prev) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '_':
        case ';':
        case '=':
            return true;
        case ',':
            return !host().escapePressed();
        default:
            return false;
    }
}

// Points the reader at the statement text for one pass and puts it back as
// the command left it on every way out.
class TextReader {
public:
    explicit TextReader(const NlModel& m) : m_(m) {
        const size_t len = m.text.size();  // at most NL_MAXTEXT + 2, well inside linebuf
        std::memcpy(linebuf, m.text.data(), len);
        linebuf[len] = 0;
        linep = linebuf;
        lastch = 0;
        pushch = 0;
        tokenback = 0;
        // Reading past the text meets the end of an empty line list, never the script.
        listmode = 'y';
        linelist = nullptr;
        linepos = 0;
        boxinput = 'n';
    }
    ~TextReader() {
        if (m_.reader) m_.reader->restore();
    }
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

private:
    const NlModel& m_;
};

// Trial parameters visible to series lookup for the life of the object.
class TrialParams {
public:
    TrialParams(double* values, int n) {
        nlparams = values;
        nlparamcount = n;
        nlactive = 'y';
    }
    ~TrialParams() {
        nlactive = 'n';
        nlparams = nullptr;
        nlparamcount = 0;
    }
    TrialParams(const TrialParams&) = delete;
    TrialParams& operator=(const TrialParams&) = delete;
};

bool iskeyword(const char* tok, int kind, const char* word) { return kind == TK_WORD && std::strcmp(tok, word) == 0; }

}  // namespace

int readparams(float* values, int n, CmdSource* src, const char* cmdname) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[LINEBUF_SIZE];
    for (int i = 0; i < n; ++i) {
        bool negate = false;
        for (;;) {
            int k = gettoken(tok, fp, 0, 80);
            if (k == TK_EOF || k == TK_ABORT) {
                rprintf("\nError:  in %s command, the input ended after %d of %d numbers.\n", cmdname, i, n);
                return -1;
            }
            if (k == TK_NUMBER) break;
            // The tokenizer gives a lone minus sign its own character as kind.
            if (k == '-') {
                negate = true;
                k = gettoken(tok, fp, 0, 80);
                if (k == TK_EOF || k == TK_ABORT) {
                    rprintf("\nError:  in %s command, the input ended after %d of %d numbers.\n", cmdname, i, n);
                    return -1;
                }
                break;
            }
        }
        float v = static_cast<float>(std::atof(tok));
        values[i] = negate ? -v : v;
    }
    return 0;
}

namespace {
// A name a<k> reads trial parameter k. One at or beyond the count reads no
// parameter: it would be missing at every trial point, so the search would
// end where it started and report that point as an estimate.
int checkparamnames(NlModel& m) {
    std::string bad;
    {
        InputStateGuard guard;
        m.reader = &guard.saved();
        TextReader reader(m);
        char tok[LINEBUF_SIZE];
        for (;;) {
            int k = gettoken(tok, nullptr, 0, LINEBUF_SIZE - 1);
            if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) break;
            if (k != TK_WORD || tok[0] != 'a' || !isdigit_k(static_cast<unsigned char>(tok[1]))) continue;
            long p = 0;
            for (const char* c = tok + 1; isdigit_k(static_cast<unsigned char>(*c)) && p < m.n; ++c)
                p = p * 10 + (*c - '0');
            if (p >= m.n) {
                bad = tok;
                break;
            }
        }
    }
    m.reader = nullptr;
    if (bad.empty()) return 0;
    if (m.n == 1)
        rprintf("\nError:  in %s command, %s is not a parameter: the only parameter is a0.\n", m.cmdname, bad.c_str());
    else
        rprintf("\nError:  in %s command, %s is not a parameter: the %d parameters are a0 to a%d.\n", m.cmdname,
                bad.c_str(), m.n, m.n - 1);
    return -1;
}
}  // namespace

int readnlcommand(NlModel& m, CmdSource* src, int maxparam, std::vector<float>& start, std::vector<float>& step) {
    FILE* fp = src ? src->fp : nullptr;
    int c = chop(fp);
    while (c == ' ' || c == '\t' || c == '-') {
        if (c == '-') m.verbose = true;
        c = chop(fp);
    }
    m.text.clear();
    int prev = 0;
    bool toolong = false;
    for (;; c = chop(fp)) {
        if (c == -1 || c == 18 || c == 27) break;
        if (c == '\n') {
            if (!continues(prev)) break;
            c = ' ';
        }
        if (m.text.size() >= static_cast<size_t>(NL_MAXTEXT))
            toolong = true;
        else
            m.text += static_cast<char>(c);
        prev = c;
    }
    if (toolong) {
        rprintf("\nError:  in %s command, the statements are longer than %d characters.\n", m.cmdname, NL_MAXTEXT);
        return -1;
    }
    m.text += "\n";

    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 80);
    if (std::strcmp(m.cmdname, "nlp") == 0 && k != TK_NUMBER) {
        rprintf("\nError:  in nlp command, number of parameters not read correctly.\n");
        return -1;
    }
    m.n = std::atoi(tok);
    if (m.n < 1 || m.n > maxparam) {
        rprintf("\nError:  in %s command, the number of parameters must be 1 to %d.\n", m.cmdname, maxparam);
        return -1;
    }
    start.assign(static_cast<size_t>(m.n), 0.0f);
    step.assign(static_cast<size_t>(m.n), 0.0f);
    if (readparams(start.data(), m.n, src, m.cmdname) != 0) return -1;
    if (readparams(step.data(), m.n, src, m.cmdname) != 0) return -1;
    for (int i = 0; i < m.n; ++i)
        if (step[i] == 0.0f) {
            // The step sets the tolerance and the derivative step of the
            // covariance report, which divides by it.
            rprintf("\nError:  in %s command, the step size of a%d is 0.\n", m.cmdname, i);
            return -1;
        }

    // The fit range: first and middle regression limits.
    const int first = obsno(rdates[0]);
    const int last = obsno(rdates[1]);
    if (first == -1 || last == -1) {
        rprintf("\nError:  in %s command, %s date is before workspace begins.\n", m.cmdname,
                first == -1 ? "first" : "middle");
        return -1;
    }
    if (last >= nobs || last >= MAXOBS) {
        rprintf("\nError:  in %s command, middle date is beyond the end of the workspace.\n", m.cmdname);
        return -1;
    }
    if (last < first) {
        rprintf("\nError:  in %s command, middle date is before first date.\n", m.cmdname);
        return -1;
    }
    m.first = first;
    m.last = last;
    if (checkparamnames(m) != 0) return -1;
    m.target.assign(WORKLEN, 0.0f);
    m.fitted.assign(WORKLEN, 0.0f);
    m.fentry = findcommand("f");
    m.rentry = findcommand("r");
    m.conentry = findcommand("con");
    return 0;
}

double evaluate(NlModel& m, const float* x, float* fitted) {
    constexpr double failed = std::numeric_limits<double>::infinity();
    fpecheck("before evaluate", -1);
    ++nlevals;
    for (int i = 0; i < m.n; ++i) m.trial[i] = x[i];
    TrialParams params(m.trial, m.n);
    TextReader reader(m);

    // The statements run at every trial point: their copies into the save
    // files would repeat once per evaluation and name the parameters, not
    // their estimates. Only nlsave writes the fitted equation.
    struct SaveFilesOff {
        char save = saveflag, ann = annsaveflag, rho = rhosaveflag;
        SaveFilesOff() { saveflag = annsaveflag = rhosaveflag = 'n'; }
        ~SaveFilesOff() {
            saveflag = save;
            annsaveflag = ann;
            rhosaveflag = rho;
        }
    } savesoff;

    char tok[LINEBUF_SIZE];
    for (;;) {
        int k = gettoken(tok, nullptr, 0, 80);
        if (iskeyword(tok, k, "f") && m.fentry && m.fentry->handler)
            m.fentry->handler(nullptr, *m.fentry);
        else if (iskeyword(tok, k, "r") && m.rentry && m.rentry->handler)
            m.rentry->handler(nullptr, *m.rentry);
        else if (iskeyword(tok, k, "con") && m.conentry && m.conentry->handler)
            m.conentry->handler(nullptr, *m.conentry);
        else {
            ungettoken();
            break;
        }
    }

    // The closing statement: target = expression. A target or "=" that
    // fails here fails at every point, so it stops the search like a failed
    // expression does.
    char target[LINEBUF_SIZE];
    int k = gettoken(target, nullptr, 0, 79);
    const bool islast = k == TK_WORD && std::strcmp(target, "last") == 0;
    const bool iszero = k == TK_WORD && std::strcmp(target, "zero") == 0;
    float* tv = m.target.data();
    if (islast || iszero) {
        std::fill(tv, tv + MAXOBS, 0.0f);
    } else {
        char sub[LINEBUF_SIZE];
        // An empty text has no target at all.
        if (target[0] == 0 || getseries(target, tv, sub, nullptr, 1, sub + sizeof sub) != 0) {
            nlerror = 1;
            return failed;
        }
    }
    k = gettoken(tok, nullptr, 0, 80);
    if (std::strcmp(tok, "=") != 0) {
        rprintf("= sign expected\n");
        nlerror = 1;
        return failed;
    }
    char expr[LINEBUF_SIZE];
    char* cursor = expr;
    int r = rhs(fitted, nullptr, cursor, expr + sizeof expr);
    if (r == CMD_ERR || r == CMD_ESC) {
        nlerror = 1;
        return failed;
    }
    if (r == 0) warnunused(nullptr);

    if (islast) return fitted[m.last];
    double sum = 0.0;
    if (iszero) {
        for (int t = m.first; t <= m.last; ++t) sum += fitted[t];
        return sum;
    }
    for (int t = m.first; t <= m.last; ++t) {
        const float d = fitted[t] - tv[t];
        sum += static_cast<double>(d) * static_cast<double>(d);
    }
    return sum;
}

void printprogress(const float* x, int n, double value) {
    rprintf(" %5d", nlevals);
    rprintf(" %11.5f ", value);
    for (int i = 0; i < n; ++i) {
        if (i % 6 == 5) rprintf("\n                ");
        rprintf(" %10.4f", static_cast<double>(x[i]));
    }
    rprintf("\n");
}

int nlsave(NlModel& m, const float* rcoef) {
    fpecheck("before nlsave", -1);
    if (!savefp) return 0;
    TextReader reader(m);
    // Each statement of the text gets a line of its own, so that the lines
    // read back as commands: the f, r and con statements before the closing
    // one as written, the closing statement as an "r" equation. Tokens are
    // written without separators except between two names or numbers, which
    // would otherwise run together ("f z", "con 1000 0").
    char tok[LINEBUF_SIZE];
    bool linestart = true;
    bool prevword = false;
    for (;;) {
        if (host().escapePressed()) break;
        int k = gettoken(tok, nullptr, 0, LINEBUF_SIZE - 1);
        if (k == TK_EOF) return -1;
        if (k == TK_ABORT) return CMD_ESC;
        if (k == TK_EOL) break;
        if (linestart) {
            linestart = false;
            if (!iskeyword(tok, k, "f") && !iskeyword(tok, k, "r") && !iskeyword(tok, k, "con"))
                std::fputs("r ", savefp);
            prevword = false;
        }
        if (k == ';') {
            std::fputs("\n", savefp);
            linestart = true;
            continue;
        }
        const bool word = k == TK_WORD || k == TK_NUMBER;
        if (word && prevword) std::fputs(" ", savefp);
        prevword = word;
        if (tok[0] == 'a' && isdigit_k(static_cast<unsigned char>(tok[1]))) {
            const int p = std::atoi(tok + 1);
            if (p < m.n) {
                std::fprintf(savefp, "%7.5f", static_cast<double>(rcoef[p + 1]));
                continue;
            }
        }
        std::fprintf(savefp, "%s", tok);
    }
    std::fputs(stochastic == 'y' ? "\ns\n" : "\nd\n", savefp);
    return 0;
}

int varcov(NlModel& m, double objective, const float* point, const float* step, float* tvalues) {
    fpecheck("before varcov", -1);
    const int n = m.n;
    const int T = m.fitcount();
    std::vector<float> F2(WORKLEN), F1(WORKLEN), G1(WORKLEN), G2(WORKLEN);
    DataRows D(static_cast<size_t>(n), std::vector<float>(static_cast<size_t>(T) + 1, 0.0f));
    float x[NLP_MAXPARAM];
    for (int i = 0; i < n; ++i) {
        const float h = 0.1f * step[i];
        for (int j = 0; j < n; ++j) x[j] = point[j];
        x[i] = point[i] + 2.0f * h;
        evaluate(m, x, F2.data());
        x[i] = point[i] + h;
        evaluate(m, x, F1.data());
        x[i] = point[i] - h;
        evaluate(m, x, G1.data());
        x[i] = point[i] - 2.0f * h;
        evaluate(m, x, G2.data());
        float* row = D[static_cast<size_t>(i)].data();
        const double den = 12.0 * static_cast<double>(h);
        for (int t = m.first; t <= m.last; ++t)
            row[t - m.first] =
                static_cast<float>((8.0 * F1[t] - F2[t] - 8.0 * G1[t] + G2[t]) / den);
    }

    // Raw moments of the derivative rows, then the sweep over every row so that
    // M becomes their inverse.
    Moments M;
    std::vector<double> means;
    std::vector<float> sigma;
    xpx(D, M, means, n - 1, 0, T, sigma);
    if (M.dim() < n) M.resize(n + 1);
    for (int i = 0; i < n; ++i) {
        const double p = M[i][i];
        if (!(p > 0.0)) {
            rprintf("Error: Variable %d is a combination of preceeding variables\r\n", i);
            break;
        }
        double* ri = M[i];
        ri[i] = 1.0;
        for (int c = 0; c < n; ++c) ri[c] /= p;
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            double* rj = M[j];
            const double v = rj[i];
            if (v == 0.0) continue;
            rj[i] = 0.0;
            for (int c = 0; c < n; ++c) rj[c] -= v * ri[c];
        }
    }

    rprintf(":%s\n", titlebuf.c_str());
    rprintf("SEE = %f\n", static_cast<double>(regsee));
    float s2 = static_cast<float>(objective / (T - n));
    if (M[0][0] <= 0 || s2 <= 0) {
        M[0][0] = 1.0;
        s2 = 1.0f;
        rprintf("Perfect Fit.\n");
    }
    rprintf("Param         Coef     T-value      StdDev\n");
    for (int i = 0; i < n; ++i) {
        rprintf("    a%d    %12.6f", i, static_cast<double>(point[i]));
        const double v = s2 * M[i][i];
        const float sd = v > 0 ? static_cast<float>(safesqrt(v)) : MISSING;
        const float t = point[i] / sd;
        tvalues[i] = t;
        rprintf(" %7.2f %12.6f\n", static_cast<double>(t), static_cast<double>(sd));
    }
    rprintf("\n");
    rprintf("The Variance-Covariance Matrix\n");
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) rprintf(" %11.4e ", s2 * M[i][j]);
        rprintf("\n");
    }
    if (saveflag == 'y' && stochastic == 'y' && savefp) {
        std::fputs("vc_matrix = ", savefp);
        for (int i = 0; i < n; ++i) {
            std::fputs("\n    ", savefp);
            for (int j = 0; j < n; ++j) std::fprintf(savefp, "%13.9f ", s2 * M[i][j]);
        }
        std::fputs("\n", savefp);
    }
    return 0;
}
