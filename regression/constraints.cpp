// The constraint commands con, sma and qpcon, the two tables they fill, and
// what a regression does with them: soft constraints enter the moment matrix
// as weighted pseudo-observations, hard ones go to the quadratic programme.
#include "regression/constraints.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/qprog.h"
#include "matrix/vorm.h"

// Entries 0..count-1 are in force: each is one linear condition, with a multiplier per parameter
// column, the value the sum should reach and the trade-off that weights it.
SoftCons softcons;
// The relation is seen from the scalar on the left: 1 for scalar < expression, 0 for equality, -1
// for scalar > expression.
QpCons qpcons;

namespace {

// The plain commands know one equation, so only parameters with the letter a resolve; b and later
// letters come back as -2.
constexpr int kSingleEquation[1] = {0};

// A column beyond the table: the same refusal for all three commands.
void columnrefused(const char* cmd, const char* name) {
    rprintf("\nError:  in %s, only constraints on parameters \n", cmd);
    rprintf("a0, ... a%d, b0, ..., b%d, ... are allowed.\n", MAXCONCOLS - 1, MAXCONCOLS - 1);
    rprintf("Parameter %s is given.\n", name);
}

// The column of a parameter for a command, with the refusal printed; -1 when
// the word is not a parameter at all (the caller reports its own format error),
// -2 after a refusal.
int column(const char* cmd, const char* name, ConOffsets offsets) {
    const int c = paramcolumn(name, offsets);
    if (c == -1) return -1;
    if (c == -2) {
        rprintf("\nError:  in %s, parameter %s names an equation that is not being estimated.\n", cmd, name);
        return -2;
    }
    // This range test also refuses the -3 and the capped large numbers that paramcolumn returns.
    if (c < 0 || c >= MAXCONCOLS) {
        columnrefused(cmd, name);
        return -2;
    }
    return c;
}
}  // namespace

// Accepts one letter followed by digits only, in either case. For a the number is the column
// itself; for later letters it is offset + number - rank. With offsets {0, 5}, b2 gives 5 + 2 - 1
// = 6. Returns -1 for a word that is no parameter, -2 for a letter without an equation and -3 for
// a column below zero.
int paramcolumn(const char* name, ConOffsets offsets) {
    if (!name || !isletter_k(static_cast<unsigned char>(name[0])) || !name[1]) return -1;
    long number = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (!isdigit_k(static_cast<unsigned char>(*p))) return -1;
        // Digits stop counting once the number reaches 100000000, so it stays below 1000000000 and
        // cannot overflow even a 32-bit long. The results are then capped, still far outside the
        // table.
        if (number < 100000000) number = number * 10 + (*p - '0');
    }
    const int rank = std::tolower(static_cast<unsigned char>(name[0])) - 'a';
    if (rank == 0) return static_cast<int>(std::min(number, 100000000L));
    if (rank >= static_cast<int>(offsets.size())) return -2;
    const long c = offsets[static_cast<size_t>(rank)] + number - rank;
    // Far outside the table on either side: refused by the callers' range test.
    return c < 0 ? -3 : static_cast<int>(std::min(c, 100000000L));
}

// Sets a single multiplier in row which and leaves the count, value and trade-off alone. A bad
// name, column or row gives -1 and changes nothing.
int setcoef(const char* name, int which, float value, ConOffsets offsets) {
    const int c = paramcolumn(name, offsets);
    if (c < 0 || c >= MAXCONCOLS || which < 0 || which >= MAXCONS) return -1;
    softcons.row[static_cast<size_t>(which)][static_cast<size_t>(c)] = value;
    return 0;
}

// The binomial coefficient with alternating sign, as used in an n-th difference: n = 2 gives 1,
// -2, 1.
int signedbinom(int n, int j) {
    if (j < 0 || j > n) return 0;
    long long b = 1;
    // After step i, b is itself a binomial coefficient, so the integer division is exact. For n =
    // 4 and j = 2 it runs 1, 3, 6. The order matters: dividing before multiplying would lose
    // remainders.
    for (int i = 1; i <= j; ++i) b = b * (n - j + i) / i;
    return static_cast<int>((j % 2) ? -b : b);
}

// Reads a trade-off, a value, an equals sign and a sum of parameters, and appends them as one soft
// constraint. The offsets decide which equations' letters may appear.
int concmd(CmdSource* src, ConOffsets offsets) {
    FILE* fp = fpof(src);
    char tok[80];
    if (softcons.count >= MAXCONS) {
        rprintf("%5d is too many constraints.\n", softcons.count + 1);
        return CMD_ERR;
    }
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        rprintf("Need positive number for trade-off parameter.\n");
        return CMD_ERR;
    }
    const float tradeoff = static_cast<float>(std::strtod(tok, nullptr));
    int k = gettoken(tok, fp, 0, 78);
    float sign = 1.0f;
    // The minus comes as a token of its own, so it is taken off before the number. The trade-off
    // above has no such step and a leading minus there is refused.
    if (k == '-') {
        sign = -1.0f;
        k = gettoken(tok, fp, 0, 78);
    }
    if (k != TK_NUMBER) {
        rprintf("Number is needed for constraint.\n");
        return CMD_ERR;
    }
    const float value = sign * static_cast<float>(std::strtod(tok, nullptr));
    if (gettoken(tok, fp, 0, 78) != '=') {
        rprintf("Syntax requires = sign.\n");
        return CMD_ERR;
    }
    // The row is built aside, so that a failing command leaves the table as it was.
    const size_t at = static_cast<size_t>(softcons.count);
    std::array<float, MAXCONCOLS> row{};
    // Each pass takes one term: an optional sign, an optional multiplier and a parameter. "2 a1 -
    // a3" puts 2 in column 1 and -1 in column 3.
    for (;;) {
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_EOL || k == TK_EOF || k == ';') break;
        if (k == TK_ABORT || k == CMD_ESC || k == CMD_BREAK) return k == CMD_ESC ? CMD_ESC : CMD_ERR;
        float mult = 1.0f;
        if (k == '+') {
            k = gettoken(tok, fp, 0, 78);
            if (k == TK_EOL) k = gettoken(tok, fp, 0, 78);  // the sum goes on on the next line
        } else if (k == '-') {
            mult = -1.0f;
            k = gettoken(tok, fp, 0, 78);
        }
        if (k == TK_NUMBER) {
            mult *= static_cast<float>(std::strtod(tok, nullptr));
            k = gettoken(tok, fp, 0, 78);
        }
        int c = k == TK_WORD ? column("con", tok, offsets) : -1;
        // The refusal has already been printed by column(); only the -1 case still needs a message
        // here.
        if (c == -2) return CMD_ERR;
        if (c < 0) {
            rprintf("Bad format in con command.\n");
            return CMD_ERR;
        }
        row[static_cast<size_t>(c)] = mult;
    }
    // Nothing can fail from here on, so row, trade-off, value and count change together.
    softcons.row[at] = row;
    softcons.tradeoff[at] = tradeoff;
    softcons.value[at] = value;
    ++softcons.count;
    return CMD_OK;
}

// Makes the coefficients from a_first to a_last lie softly near a polynomial, by appending one
// constraint per difference that should be zero. The checks for room come before the first write,
// so a refused command adds no rows.
int smacmd(CmdSource* src, ConOffsets offsets) {
    FILE* fp = fpof(src);
    char tok[80];
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        rprintf("Need number for trade-off parameter. \n");
        return CMD_ERR;
    }
    const float tradeoff = static_cast<float>(std::strtod(tok, nullptr));
    int first = -1, last = -1;
    if (gettoken(tok, fp, 0, 78) != TK_WORD || (first = column("sma", tok, offsets)) == -1) {
        rprintf("Need an 'a' for a_first. \n");
        return CMD_ERR;
    }
    if (first < 0) return CMD_ERR;
    if (gettoken(tok, fp, 0, 78) != TK_WORD || (last = column("sma", tok, offsets)) == -1) {
        rprintf("Need an 'a' for a_last. \n");
        return CMD_ERR;
    }
    if (last < 0) return CMD_ERR;
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        rprintf("Need order of polynomial.)\n");
        return CMD_ERR;
    }
    // A polynomial of a given order has zero differences one order higher, hence the 1 added:
    // order 1, a straight line, uses m = 2 and the weights 1, -2, 1.
    const int m = static_cast<int>(std::strtod(tok, nullptr)) + 1;
    // By default the tail is tied: the coefficient after a_last is taken as zero, which adds one
    // constraint. A word starting with f leaves the end free.
    char tail = 'y';
    int k = gettoken(tok, fp, 0, 78);
    if (k != TK_EOL && k != TK_EOF) {
        if (k == TK_WORD && (tok[0] == 'f' || tok[0] == 'F')) tail = 'n';
        // After a semicolon the rest of the line belongs to the next command and must not be
        // skipped.
        if (k != ';') skipcmd(fp);
    }
    // For a1 to a6 with m = 2 there are 6 - 2 = 4 differences within the range, and 5 with the
    // tied tail.
    const int count = last - first + 1 - m + (tail == 'y' ? 1 : 0);
    // A range too short for even one difference is accepted and adds nothing.
    if (count <= 0) return CMD_OK;
    if (softcons.count + count > MAXCONS) {
        rprintf("%5d is too many constraints.\n", softcons.count + count);
        return CMD_ERR;
    }
    // The tied tail writes one column past a_last, which is then cleared again.
    const int top = first + count - 1 + m - (tail == 'y' ? 1 : 0);
    if (top >= MAXCONCOLS) {
        rprintf("\nError:  in sma, only constraints on parameters \n");
        rprintf("a0, ... a%d, b0, ..., b%d, ... are allowed.\n", MAXCONCOLS - 1, MAXCONCOLS - 1);
        rprintf("The polynomial reaches parameter a%d.\n", top);
        return CMD_ERR;
    }
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(softcons.count);
        // The row is cleared first because only m + 1 of its columns are written below.
        softcons.row[at].fill(0.0f);
        softcons.tradeoff[at] = tradeoff;
        softcons.value[at] = 0.0f;
        for (int j = 0; j <= m; ++j) {
            const int c = first + i + j;
            // When a_last is in the table's last column, the tied row reaches one column past the
            // end; that weight is left out.
            if (c < MAXCONCOLS) softcons.row[at][static_cast<size_t>(c)] = static_cast<float>(signedbinom(m, j));
        }
        // Dropping this weight is what sets the next coefficient to zero. For a1 to a6 with m = 2,
        // the last row 1, -2, 1 on columns 5 to 7 becomes a5 - 2 a6 = 0.
        if (tail == 'y' && i == count - 1 && last + 1 < MAXCONCOLS)
            softcons.row[at][static_cast<size_t>(last + 1)] = 0.0f;
        ++softcons.count;
    }
    return CMD_OK;
}

// Reads a scalar, a relation and a sum of parameters. Like con, it builds the row aside, so an
// error leaves the table unchanged.
int qpconcmd(CmdSource* src, ConOffsets offsets) {
    FILE* fp = fpof(src);
    char tok[80];
    if (qpcons.count >= MAXCONS) {
        rprintf("\nToo many constraints in qpcon command:  %d.\n", qpcons.count + 1);
        return CMD_ERR;
    }
    int k = gettoken(tok, fp, 0, 78);
    float sign = 1.0f;
    if (k == '-' || k == '+') {
        if (k == '-') sign = -1.0f;
        k = gettoken(tok, fp, 0, 78);
    }
    if (k != TK_NUMBER) {
        rprintf("\nError:  need scalar on LHS of qpcons command.\nHave \"%s\"\n", tok);
        return CMD_ERR;
    }
    const float scalar = sign * static_cast<float>(std::strtod(tok, nullptr));
    k = gettoken(tok, fp, 0, 78);
    float relation;
    if (k == '<')
        relation = 1.0f;
    else if (k == '=')
        relation = 0.0f;
    else if (k == '>')
        relation = -1.0f;
    else {
        rprintf("\nError:  In qpcon command, need scalar, then <, =, or >,\n and then an expression.\n");
        return CMD_ERR;
    }
    // An equals sign after the relation is optional and makes no difference, so "<" and "<=" are
    // stored alike. Any other token goes back, to be read as the start of the expression.
    if (gettoken(tok, fp, 0, 78) != '=') ungettoken();

    std::array<float, MAXCONCOLS> row{};
    auto badformat = [] {
        rprintf("Bad format in qpcon command.\n");
        rprintf("Syntax is \"qpcon <LHS> <[<][=][>]> [sign][multiplier]<a0> ....\n");
        return CMD_ERR;
    };
    for (;;) {
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_EOL || k == TK_EOF || k == ';') break;
        if (k == TK_ABORT || k == CMD_ESC || k == CMD_BREAK) return k == CMD_ESC ? CMD_ESC : CMD_ERR;
        float mult = 1.0f;
        if (k == '+') {
            k = gettoken(tok, fp, 0, 78);
            if (k == TK_EOL) k = gettoken(tok, fp, 0, 78);
        } else if (k == '-') {
            mult = -1.0f;
            k = gettoken(tok, fp, 0, 78);
        }
        if (k == TK_NUMBER) {
            mult *= static_cast<float>(std::strtod(tok, nullptr));
            k = gettoken(tok, fp, 0, 78);
            // Unlike con, a star between multiplier and parameter is allowed.
            if (k == '*') k = gettoken(tok, fp, 0, 78);
        }
        if (k != TK_WORD) return badformat();
        const int c = paramcolumn(tok, offsets);
        if (c == -1) return badformat();
        if (c == -2) {
            rprintf("\nError:  in qpcon, parameter %s names an equation that is not being estimated.\n", tok);
            return CMD_ERR;
        }
        if (c < 0 || c >= MAXCONCOLS) {
            columnrefused("qpcon", tok);
            return CMD_ERR;
        }
        row[static_cast<size_t>(c)] = mult;
    }
    const size_t at = static_cast<size_t>(qpcons.count);
    qpcons.row[at] = row;
    qpcons.relation[at] = relation;
    qpcons.scalar[at] = scalar;
    ++qpcons.count;
    return CMD_OK;
}

// The versions for the command table pass the single-equation offsets to the overloads above,
// which take the offsets of several equations.
CmdStatus concmd(CmdSource* src, const CmdEntry&) { return concmd(src, ConOffsets(kSingleEquation)); }
CmdStatus smacmd(CmdSource* src, const CmdEntry&) { return smacmd(src, ConOffsets(kSingleEquation)); }
CmdStatus qpconcmd(CmdSource* src, const CmdEntry&) { return qpconcmd(src, ConOffsets(kSingleEquation)); }

// Only rows below the counts are wiped, so the counts must be reset after the loops that use them.
void clearcons(int) {
    for (int i = 0; i < softcons.count; ++i) {
        softcons.row[static_cast<size_t>(i)].fill(0.0f);
        softcons.tradeoff[static_cast<size_t>(i)] = 0.0f;
        softcons.value[static_cast<size_t>(i)] = 0.0f;
    }
    for (int i = 0; i < qpcons.count; ++i) {
        qpcons.row[static_cast<size_t>(i)].fill(0.0f);
        qpcons.relation[static_cast<size_t>(i)] = 0.0f;
        qpcons.scalar[static_cast<size_t>(i)] = 0.0f;
    }
    softcons.count = 0;
    qpcons.count = 0;
}

namespace {
// Adds soft constraint i (its row with column 0 holding the value) with weight w
// to rows and columns 0..n.
void addone(Moments& m, int n, int i, double w) {
    const auto& r = softcons.row[static_cast<size_t>(i)];
    // Columns beyond the regression's n are ignored, and so are moments beyond the width of the
    // constraint table.
    const int top = std::min(n, MAXCONCOLS - 1);
    for (int j = 0; j <= top; ++j) {
        const double rj = j == 0 ? softcons.value[static_cast<size_t>(i)] : r[static_cast<size_t>(j)];
        if (rj == 0.0) continue;
        double* mj = m[j];
        for (int k = 0; k <= top; ++k) {
            const double rk = k == 0 ? softcons.value[static_cast<size_t>(i)] : r[static_cast<size_t>(k)];
            mj[k] += w * rj * rk;
        }
    }
}

// The bordered matrix is the raw one swept on row 1: these two turn it back
// and forth. Sweeping on p: [1][1] = 1/p, [1][k] = R[1][k]/p, [j][1] = -R[j][1]/p,
// [j][k] = R[j][k] - R[j][1] R[1][k] / p.
void unsweep1(Moments& m, int n) {
    const double p = 1.0 / m[1][1];
    std::vector<double> r1(static_cast<size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) r1[static_cast<size_t>(k)] = k == 1 ? p : m[1][k] * p;
    for (int j = 0; j <= n; ++j) {
        if (j == 1) continue;
        for (int k = 0; k <= n; ++k) {
            if (k == 1) continue;
            m[j][k] += r1[static_cast<size_t>(j)] * r1[static_cast<size_t>(k)] / p;
        }
    }
    for (int k = 0; k <= n; ++k) {
        m[1][k] = r1[static_cast<size_t>(k)];
        m[k][1] = r1[static_cast<size_t>(k)];
    }
}
void sweep1(Moments& m, int n) {
    const double p = m[1][1];
    std::vector<double> r1(static_cast<size_t>(n) + 1);
    // Row 1 is copied because the last loop overwrites both row and column 1 while still needing
    // the raw values.
    for (int k = 0; k <= n; ++k) r1[static_cast<size_t>(k)] = m[1][k];
    for (int j = 0; j <= n; ++j) {
        if (j == 1) continue;
        for (int k = 0; k <= n; ++k) {
            if (k == 1) continue;
            m[j][k] -= r1[static_cast<size_t>(j)] * r1[static_cast<size_t>(k)] / p;
        }
    }
    for (int k = 0; k <= n; ++k) {
        m[1][k] = r1[static_cast<size_t>(k)] / p;
        m[k][1] = -r1[static_cast<size_t>(k)] / p;
    }
    // This comes last because the loop above has just written the pivot cell as if it were an
    // ordinary one.
    m[1][1] = 1.0 / p;
}
}  // namespace

// When intercept is 1, m arrives already swept on the constant in row 1. A constraint without the
// constant leaves raw row 1 unchanged, so adding it to the swept matrix gives the same result as
// adding it before the sweep. The others must wait for the raw moments.
void addsoftcons(int nfit, int n, Moments& m, int intercept) {
    bool namesconstant = false;
    for (int i = 0; i < softcons.count; ++i) {
        // Moments are sums over observations, so scaling by nfit keeps a trade-off's strength
        // comparable between short and long fit periods.
        const double w = static_cast<double>(nfit) * softcons.tradeoff[static_cast<size_t>(i)];
        if (intercept == 1 && n >= 1 && softcons.row[static_cast<size_t>(i)][1] != 0.0f) {
            namesconstant = true;
            continue;
        }
        addone(m, n, i, w);
    }
    // Without a constraint on the constant, the matrix is spared the round trip through the raw
    // moments.
    if (!namesconstant) return;
    // The constant's constraints join the raw moments; the border is then rebuilt.
    unsweep1(m, n);
    // This pass takes exactly the constraints skipped above; the test on column 1 must stay the
    // opposite of the first one, or a constraint would count twice or not at all.
    for (int i = 0; i < softcons.count; ++i) {
        if (softcons.row[static_cast<size_t>(i)][1] == 0.0f) continue;
        addone(m, n, i, static_cast<double>(nfit) * softcons.tradeoff[static_cast<size_t>(i)]);
    }
    sweep1(m, n);
}
