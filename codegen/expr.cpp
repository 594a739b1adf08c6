// Evaluation of data expressions with the operator stack and the frequency
// check between terms.
#include "codegen/expr.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "codegen/seriesref.h"
#include "codegen/state.h"
#include "platform/console.h"

namespace vq {

namespace {

// Evaluates an expression in one pass over its tokens, without building a tree. A running term
// collects products and quotients, and a running sum takes in the term at each plus or minus,
// which gives * and / their precedence; parentheses recurse into evalExpr. The stack holds the
// additive operator that waits for the current term and, above it, at most one pending * or /.
// Frequencies travel through the shared curFreq, so it must be read right after an operand is
// evaluated, before the next one overwrites it.
enum class Prev { Start, Operand, Operator };

// Works in place on a, over the first nobs observations only; b must reach at least as far as that
// range.
void combine(std::vector<float>& a, const std::vector<float>& b, char op) {
    size_t n = std::min(static_cast<size_t>(cfg.nobs), a.size());
    for (size_t t = 0; t < n; ++t) {
        float x = a[t], y = b[t];
        if (ismissing(x) || ismissing(y)) {
            a[t] = kMissing;
            continue;
        }
        double dx = x, dy = y, r;
        switch (op) {
        case '+': r = dx + dy; break;
        case '-': r = dx - dy; break;
        case '*': r = dx * dy; break;
        default:
            // A divisor within 0.0000001 of zero gives a missing value instead of a huge quotient.
            if (std::fabs(dy) <= 0.0000001) {
                a[t] = kMissing;
                continue;
            }
            r = dx / dy;
        }
        a[t] = static_cast<float>(r);
    }
}

// Frequency 0 means none is known, as for a plain number, and agrees with any other.
bool freqConflict(int a, int b) {
    if (a != 0 && b != 0 && a != b) {
        conPrintf("\r\nFrequency conflict in expression.\r\n");
        return true;
    }
    return false;
}

}  // namespace

int evalExpr(std::vector<float>& result, Source src) {
    std::vector<float> sum = newSeries(0.0f), term = newSeries(0.0f), operand = newSeries(0.0f);
    std::vector<char> stack{'+'};
    int termFreq = 0, sumFreq = 0;
    Prev prev = Prev::Start;
    std::string tok;
    int ended = kLineEnd;

    // The operand joins the term: multiplied or divided in when a "*" or "/"
    // is pending, otherwise it becomes the term.
    auto join = [&](int freq) -> bool {
        char top = stack.back();
        if (top == '*' || top == '/') {
            if (freqConflict(freq, termFreq)) return false;
            combine(term, operand, top);
            // A term such as 2*x starts with frequency 0 and takes over that of x here.
            if (termFreq == 0) termFreq = freq;
            stack.pop_back();
        } else {
            term.swap(operand);
            termFreq = freq;
        }
        prev = Prev::Operand;
        return true;
    };
    auto addTerm = [&]() -> bool {
        if (freqConflict(termFreq, sumFreq)) return false;
        // The operator on top is the one read before this term. In 8-2*3 the sum is already 8, the
        // term has grown to 6 and the top is '-', which gives 2.
        combine(sum, term, stack.back());
        if (sumFreq == 0) sumFreq = termFreq;
        stack.pop_back();
        return true;
    };

    while (true) {
        int k = getToken(tok, src);
        if (k == kName) {
            if (getSeries(tok, operand, src, false) < 0) {
                if (waitKey() == 27) {
                    skipStatement(src);
                    return 27;
                }
                return -1;
            }
            if (!join(curFreq)) return -1;
        } else if (k == kNumber) {
            float v = static_cast<float>(strtod(tok.c_str(), nullptr));
            std::fill(operand.begin(), operand.end(), v);
            if (!join(0)) return -1;
        } else if (k == '(') {
            int r = evalExpr(operand, src);
            // The inner call has already reported its error or Escape, so the code is handed up
            // unchanged.
            if (r == -1 || r == 27) return r;
            if (r != ')') {
                conPrintf("error: missing )");
                skipStatement(src);
                return -1;
            }
            if (!join(curFreq)) return -1;
        } else if (k == '@') {
            if (atFunction(operand, src) != 0) return -1;
            if (!join(curFreq)) return -1;
        } else if (k == '*' || k == '/' || k == '+' || k == '-') {
            if (prev == Prev::Operator) {
                conPrintf("\r\nBad syntax in expression.\r\n");
                return -1;
            }
            if (k == '+' || k == '-') {
                if (stack.back() == '*' || stack.back() == '/') {
                    conPrintf("\r\nBad syntax in expression.\r\n");
                    return -1;
                }
                // A leading minus also passes here: the zero term is added to the zero sum, and
                // the operand that follows is then subtracted from 0.
                if (!addTerm()) return -1;
                std::fill(term.begin(), term.end(), 0.0f);
                termFreq = 0;
            }
            stack.push_back(static_cast<char>(k));
            prev = Prev::Operator;
        } else if (k == kLineEnd || k == kSourceEnd) {
            // A line end closes the expression only after an operand; after an operator the
            // expression runs on to the next line.
            if (prev == Prev::Operand) break;
            if (k == kSourceEnd) {
                conPrintf("\r\nUnrecognized element in expression\r\n");
                return -1;
            }
        } else if (k == ')' || k == ',' || k == ';' || k == '=') {
            ended = k;
            break;
        } else {
            conPrintf("\r\nUnrecognized element in expression\r\n");
            return -1;
        }
    }
    if (prev == Prev::Operator) {
        conPrintf("\r\nBad syntax in expression.\r\n");
        return -1;
    }
    if (!addTerm()) return -1;
    // The caller's buffer is replaced only here, so this function leaves it alone on every error
    // path.
    result = std::move(sum);
    curFreq = sumFreq;
    return ended;
}

}  // namespace vq
