// The table reader and the four-point interpolation of @interp.
#include "series/atinterp.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "platform/paths.h"
#include "series/atfuncs.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/workspace.h"

namespace {
// The next blank-separated word of the file (blanks, tabs, CR and LF all
// separate); false at the end of the file.
bool nextword(FILE* fp, std::string& w) {
    w.clear();
    int c;
    while ((c = std::fgetc(fp)) != EOF && std::isspace(c)) {
    }
    while (c != EOF && !std::isspace(c)) {
        if (w.size() < 200) w += static_cast<char>(c);
        c = std::fgetc(fp);
    }
    return !w.empty();
}

bool tonumber(const std::string& w, float& v) {
    char* end = nullptr;
    const double d = std::strtod(w.c_str(), &end);
    if (end == w.c_str() || *end != 0 || !std::isfinite(d) || std::fabs(d) > 3.4028234e38) return false;
    v = static_cast<float>(d);
    return true;
}
// The table file's name: a word, then everything up to the blank, ',' or
// ')' that ends the argument, so that a name in another folder
// (sub/t2.dat, ../t.dat) is read whole rather than cut at its '/'.
int interpTableName(char* buf, int maxlen, CmdSource* src, char*& cursor) {
    FILE* fp = src ? src->fp : nullptr;
    if (gettoken(buf, fp, 0, maxlen) != TK_WORD) return -1;
    size_t n = std::strlen(buf);
    for (;;) {
        const int c = chop(fp);
        if (c <= 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ')') {
            if (c > 0) unchop(c);
            break;
        }
        if (n + 1 < static_cast<size_t>(maxlen)) buf[n++] = static_cast<char>(c);
    }
    buf[n] = 0;
    atappend(cursor, buf);
    return TK_WORD;
}
}  // namespace

int readtable(FILE* fp, float* xt, float* yt, std::string& why) {
    int n = 0;
    std::string w;
    // A hundredth pair is read but not used; nothing after it is looked at.
    for (int pair = 0; pair <= TABPAIRS; ++pair) {
        if (!nextword(fp, w)) break;
        float a = 0, b = 0;
        std::string w2;
        if (!tonumber(w, a) || !nextword(fp, w2) || !tonumber(w2, b)) {
            why = "is not a list of pairs of numbers";
            return -1;
        }
        if (pair < TABPAIRS) {
            xt[n] = a;
            yt[n] = b;
            ++n;
        }
    }
    // Four points make one cubic; fewer would put the window before the table.
    if (n < 4) {
        why = "holds fewer than four pairs";
        return -1;
    }
    for (int i = 1; i < n; ++i) {
        if (!(xt[i] > xt[i - 1])) {
            why = "has x values that do not rise";
            return -1;
        }
    }
    return n;
}

double tabinterp(double x, const float* xt, const float* yt, int n) {
    int i = 0;
    while (i < n && x > xt[i]) ++i;
    if (i == 0) return yt[0];
    if (i == n) return yt[n - 1];
    int m = i - 2;
    if (m <= 0) m = 0;
    if (m > n - 4) m = n - 4;
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
        double p = yt[m + j];
        for (int k = 0; k < 4; ++k)
            if (k != j) p *= (x - xt[m + k]) / (static_cast<double>(xt[m + j]) - xt[m + k]);
        sum += p;
    }
    return sum;
}

int atinterp(float* x, CmdSource* src, char*& cursor, int) {
    auto fail = []() {
        rprintf("\r\nError in @interp function.\r\n");
        return -1;
    };
    char file[80], sep[80];
    if (atopen(src, cursor) != 0 || interpTableName(file, 78, src, cursor) != TK_WORD ||
        attoken(sep, 78, src, cursor, ',') != ',')
        return fail();
    float xt[TABPAIRS], yt[TABPAIRS];
    int n = 0;
    {
        FILE* fp = std::fopen(hostpath(file).c_str(), "r");
        if (!fp) {
            rprintf("\r\nCannot open %s\r\n", file);
            return fail();
        }
        std::string why;
        n = readtable(fp, xt, yt, why);
        std::fclose(fp);
        if (n < 0) {
            rprintf("\r\nError:  the table file %s %s.\r\n", file, why.c_str());
            return fail();
        }
    }
    if (atarg(x, src, cursor, RHS_RPAREN) != RHS_RPAREN) return fail();
    // Missing values are mapped like the number -0.000001.
    for (int i = 0; i < nobs; ++i) x[i] = static_cast<float>(tabinterp(x[i], xt, yt, n));
    return 0;
}
