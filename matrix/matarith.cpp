// madd and mmult: sums, differences, products and element-wise operations of
// VAM matrices, period by period, into a third matrix that may be one of the
// operands and may lie in another bank's VAM file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/matcmds.h"
#include "matrix/matconv.h"
#include "matrix/vamfile.h"

namespace {

void maddusage() {
    rprintf("Usage: madd <result matrix> = <term1 matrix> + <term2 matrix> [yr]\r\n");
    rprintf("Or   : madd <result matrix> = <term1 matrix> - <term2 matrix> [yr]\r\n");
    rprintf("where yr is the year for copy. Default copy range is specified by fdates.\r\n");
}
void mmultusage() {
    rprintf("Usage: mmult <result> = <term1> * <term2> [yr] for standard matrix multiplication\r\n");
    rprintf("Or   : mmult <result> = <term1> ' <term2> [yr] to transpose term1 before multiplying\r\n");
    rprintf("Or   : mmult <result> = <term1> & <term2> [yr] for element-by-element multiplication\r\n");
    rprintf("Or   : mmult <result> = <term1> / <term2> [yr] for element-by-element division\r\n");
    rprintf("where yr is the year for copy. Default copy range is specified by fdates.\r\n");
}

// The optional year: a number token whose value is not 0.
float readyear(LineTokens& lt) {
    // A result of 0 means that no year was given. maddcmd passes it on to matperiods, and mmultcmd
    // tests for it to choose between one checked period and the default range.
    const int k = lt.get();
    if (k == TK_NUMBER) return yearof(lt.tok);
    return 0;
}

// Prints the refusal itself, so a caller chains it after findmatrix with || and only has to return
// CMD_ERR.
bool notpacked(const MatOperand& op, const char* cmd) {
    if (!op.packed()) return true;
    rprintflong("%s does not work with packed matrices.\r\n", cmd);
    return false;
}

// Row-major offset of the 0-based element (i, j). Both factors are widened before the
// multiplication, so a large matrix cannot overflow int. With 4 columns, element (2, 1) is at 2 *
// 4 + 1 = 9.
size_t arithat(int i, int j, int cols) { return static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j); }
}  // namespace

// Parses the whole line first, then checks names and shapes, and only then touches data, one
// period at a time. A failure in a later period returns at once; the periods already handed to
// storeview are not undone here.
CmdStatus maddcmd(VamFile* vam, CmdSource* src, int) {
    storeheld(vam);
    LineTokens lt{fpof(src)};
    if (lt.get() != TK_WORD) {
        lt.finish();
        maddusage();
        return CMD_ERR;
    }
    const std::string rname = lt.tok;
    if (lt.get() != '=') {
        rprintf("No = in madd command. One supplied.\r\n");
        // The token that was read in place of = is put back and becomes the first term, so "madd c
        // a + b" is read as "madd c = a + b".
        lt.unget();
    }
    // Errors are counted rather than returned at once, so one bad line can report several mistakes
    // before the usage text.
    int errors = 0;
    std::string t1name, t2name;
    if (lt.get() == TK_WORD) {
        t1name = lt.tok;
    } else {
        rprintf("Improper Term1 name in madd command.\r\n");
        ++errors;
    }
    const int op = lt.get();
    if (op != '+' && op != '-') {
        rprintf("Improper operator %s in madd command. Should be + or -.\r\n", lt.tok);
        ++errors;
    }
    if (lt.get() == TK_WORD) {
        t2name = lt.tok;
    } else {
        rprintf("Improper Term2 name in madd command.\r\n");
        t2name = lt.tok;
    }
    const float year = errors ? 0 : readyear(lt);
    lt.finish();
    if (errors) {
        maddusage();
        return CMD_ERR;
    }
    MatOperand a, b, r;
    if (!findmatrix(t1name.c_str(), vam, true, a) || !notpacked(a, "madd")) return CMD_ERR;
    if (!findmatrix(t2name.c_str(), vam, true, b) || !notpacked(b, "madd")) return CMD_ERR;
    if (!findmatrix(rname.c_str(), vam, true, r) || !notpacked(r, "madd")) return CMD_ERR;
    if (a.rows != b.rows || a.cols != b.cols) {
        rprintf("The two right side matrices must have the same dimension.\r\n");
        return CMD_ERR;
    }
    // The result may be larger than the operands. The loop below then assigns only its upper left
    // a.rows x a.cols block.
    if (r.rows < a.rows || r.cols < a.cols) {
        rprintf("The left side matrix must be big enough to hold the result.\r\n");
        return CMD_ERR;
    }
    const PeriodSpan span = matperiods(year, {a.vam, b.vam, r.vam});
    // Both operands are copied before the result is opened for writing, so naming an operand as
    // the result cannot change values that are still to be read.
    std::vector<float> wa, wb;
    for (int p = 0; p < span.count; ++p) {
        const float date = span.at(p).tofloat();
        if (!loadcopy(a, date, " in madd for term1", wa) || !loadcopy(b, date, " in madd for term2", wb)) {
            maddusage();
            return CMD_ERR;
        }
        float* res = loady(r, date, " in madd for result matrix");
        if (!res) {
            maddusage();
            return CMD_ERR;
        }
        for (int i = 0; i < a.rows; ++i)
            for (int j = 0; j < a.cols; ++j) {
                const float x = wa[arithat(i, j, a.cols)], y = wb[arithat(i, j, a.cols)];
                // The result is addressed with its own column count, which may exceed that of the
                // operands. For 2 x 2 operands and a 3 x 3 result, element (1, 1) is read at
                // offset 3 and written at offset 4.
                res[arithat(i, j, r.cols)] = op == '+' ? x + y : x - y;
            }
        if (storeview(r) != 0) return CMD_ERR;
    }
    return CMD_OK;
}

namespace {
// One right-hand operand of mmult: a matrix, or a number that stands for a
// matrix every element of which is that number.
struct Term {
    bool scalar = false;
    float value = 0;
    // Stays empty for a number. After a failed readterm it holds the token that was refused.
    std::string name;
    MatOperand op;
    // For a matrix these are copied from op. For a number they stay 0 until mmultcmd derives them
    // from the operator, the other operand and the result.
    int rows = 0, cols = 0;
    // The elements in row-major order with cols as the stride: refilled each period for a matrix,
    // filled once for a number.
    std::vector<float> w;
};

// Only classifies the token. Whether the name exists is found out later by findmatrix, after the
// rest of the line has been parsed.
bool readterm(LineTokens& lt, Term& t) {
    const int k = lt.get();
    if (k == TK_WORD) {
        t.name = lt.tok;
        return true;
    }
    if (k == TK_NUMBER) {
        t.scalar = true;
        t.value = static_cast<float>(std::strtod(lt.tok, nullptr));
        return true;
    }
    t.name = lt.tok;
    return false;
}

bool ismultop(int c) { return c == '*' || c == '\'' || c == '&' || c == '/' || c == '<' || c == '>'; }
}  // namespace

// Brings both operands to plain float arrays of known shape, numbers included, so that the
// arithmetic needs no special case for a number. The order is fixed: matrices are looked up first,
// since the shape of a number is derived from them, and the shapes must be set before the
// compatibility tests and the filling of w.
CmdStatus mmultcmd(VamFile* vam, CmdSource* src, int) {
    storeheld(vam);
    LineTokens lt{fpof(src)};
    if (lt.get() != TK_WORD) {
        lt.finish();
        mmultusage();
        return CMD_ERR;
    }
    const std::string rname = lt.tok;
    if (lt.get() != '=') {
        rprintf("No = in mmult command. One supplied.\r\n");
        lt.unget();
    }
    int errors = 0;
    Term a, b;
    if (!readterm(lt, a)) {
        rprintf("Improper Term1 name in mmult command.\r\n");
        ++errors;
    }
    const int op = lt.get();
    if (!ismultop(op)) {
        rprintf("Improper operator %s in mmult command. Should be *, ', &, /, < or >.\r\n", lt.tok);
        ++errors;
    }
    if (!readterm(lt, b)) rprintf("Improper Term2 name in mmult command.\r\n");
    const float year = errors ? 0 : readyear(lt);
    lt.finish();
    if (errors) {
        mmultusage();
        return CMD_ERR;
    }
    MatOperand r;
    if (!findmatrix(rname.c_str(), vam, true, r) || !notpacked(r, "mmult")) return CMD_ERR;
    for (Term* t : {&a, &b}) {
        if (t->scalar) continue;
        if (!findmatrix(t->name.c_str(), vam, true, t->op) || !notpacked(t->op, "mmult")) return CMD_ERR;
        t->rows = t->op.rows;
        t->cols = t->op.cols;
    }
    // A number has no VAM file, so the list holds one to three entries, the result's file first.
    std::vector<const VamFile*> files{r.vam};
    if (!a.scalar) files.push_back(a.op.vam);
    if (!b.scalar) files.push_back(b.op.vam);
    PeriodSpan span;
    if (year != 0) {
        // An explicit year must exist in every file involved, otherwise nothing is computed.
        for (const VamFile* f : files)
            if (f->periodindex(year, false) < 0) {
                rprintf("Error:  in mmult, invalid date has been specified.\r\n");
                return CMD_ERR;
            }
        span.first = KDate(year);
        span.count = 1;
    } else {
        span = matperiods(0, {files[0], files.size() > 1 ? files[1] : nullptr, files.size() > 2 ? files[2] : nullptr});
        if (span.count == 0) {
            rprintf("Error:  in mmult, invalid date range.\r\n");
            return CMD_ERR;
        }
    }
    // This has to precede the shape rules below, because each of them takes a dimension from the
    // other operand.
    if (a.scalar && b.scalar) {
        rprintf("Error:  in mmult, at least one of the RHS arguments must be a matrix; both cannot be scalars.\r\n");
        return CMD_ERR;
    }
    const bool elementwise = op != '*' && op != '\'';
    // For * a number on the left gets the rows of the result and as many columns as term2 has
    // rows. With a 3 x 5 term2 and a 2 x 5 result, the number 2 becomes a 2 x 3 matrix of twos,
    // and each result element is twice a column sum of term2.
    if (a.scalar) {
        a.rows = elementwise ? b.rows : r.rows;
        a.cols = elementwise ? b.cols : b.rows;
    }
    if (b.scalar) {
        b.rows = elementwise ? a.rows : op == '*' ? a.cols : a.rows;
        b.cols = elementwise ? a.cols : r.cols;
    }
    const bool minmax = op == '<' || op == '>';
    int outr, outc;  // the block of the result that is computed
    if (op == '*') {
        if (a.cols != b.rows) {
            rprintf("The two right side matrices must have compatible dimensions.\r\n");
            return CMD_ERR;
        }
        outr = a.rows;
        outc = b.cols;
    } else if (op == '\'') {
        if (a.rows != b.rows) {
            rprintf("The two right side matrices must have compatible dimensions.\r\n");
            return CMD_ERR;
        }
        // Term1 is transposed, so its columns become the rows of the result: a 3 x 2 term1 and a 3
        // x 4 term2 give a 2 x 4 block.
        outr = a.cols;
        outc = b.cols;
    } else {
        if (a.rows != b.rows || a.cols != b.cols) {
            rprintf(minmax ? "\nError:  in mmult, the two right side matrices must have the same dimensions.\r\n"
                           : "The two right side matrices must have the same dimensions.\r\n");
            return CMD_ERR;
        }
        outr = a.rows;
        outc = a.cols;
    }
    if (r.rows < outr || r.cols < outc) {
        rprintf(minmax ? "\nError:  In mmult, the left side matrix must be big enough to hold the result.\r\n"
                       : "The left side matrix must be big enough to hold the result.\r\n");
        return CMD_ERR;
    }
    // Done once before the period loop. loadcopy is skipped for a number, so this fill serves all
    // periods.
    for (Term* t : {&a, &b})
        if (t->scalar) t->w.assign(static_cast<size_t>(t->rows) * static_cast<size_t>(t->cols), t->value);
    std::vector<double> acc(static_cast<size_t>(std::max(outc, 0)));
    for (int p = 0; p < span.count; ++p) {
        const float date = span.at(p).tofloat();
        if ((!a.scalar && !loadcopy(a.op, date, " in mmult for term1", a.w)) ||
            (!b.scalar && !loadcopy(b.op, date, " in mmult for term2", b.w))) {
            mmultusage();
            return CMD_ERR;
        }
        float* res = loady(r, date, " in mmult for result matrix");
        if (!res) {
            mmultusage();
            return CMD_ERR;
        }
        const float* A = a.w.data();
        const float* B = b.w.data();
        if (op == '*' || op == '\'') {
            // Row by row, each sum taken in increasing k from 0 in double.
            const int inner = op == '*' ? a.cols : a.rows;
            for (int i = 0; i < outr; ++i) {
                std::fill(acc.begin(), acc.end(), 0.0);
                for (int k = 0; k < inner; ++k) {
                    // The transpose is never formed; swapping the indices reads column i of term1
                    // instead of row i.
                    const double x = op == '*' ? A[arithat(i, k, a.cols)] : A[arithat(k, i, a.cols)];
                    const float* brow = B + arithat(k, 0, b.cols);
                    // Scaling whole rows of term2 into acc keeps memory access sequential. The
                    // sums stay in double and are rounded to float once, when the row is stored.
                    for (int j = 0; j < outc; ++j) acc[static_cast<size_t>(j)] += x * static_cast<double>(brow[j]);
                }
                for (int j = 0; j < outc; ++j) res[arithat(i, j, r.cols)] = static_cast<float>(acc[static_cast<size_t>(j)]);
            }
        } else {
            for (int i = 0; i < outr; ++i)
                for (int j = 0; j < outc; ++j) {
                    const float x = A[arithat(i, j, a.cols)], y = B[arithat(i, j, b.cols)];
                    float v;
                    switch (op) {
                    case '&': v = x * y; break;
                    // A divisor of magnitude up to 1e-7 leaves the numerator as it is: 6 / 0 gives
                    // 6, not infinity.
                    case '/': v = std::fabs(y) > 1e-7f ? x / y : x; break;
                    case '<': v = x < y ? x : y; break;
                    default: v = x > y ? x : y; break;
                    }
                    res[arithat(i, j, r.cols)] = v;
                }
        }
        if (storeview(r) != 0) return CMD_ERR;
    }
    return CMD_OK;
}
