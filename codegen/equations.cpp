// Each equation is evaluated on the workspace data and then read a second time
// from its collected text to write its C++.
#include "codegen/equations.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "codegen/cppnames.h"
#include "codegen/expr.h"
#include "codegen/genfiles.h"
#include "codegen/matsqrt.h"
#include "codegen/seriesref.h"
#include "codegen/state.h"
#include "codegen/vectors.h"
#include "codegen/workspace.h"
#include "platform/console.h"

namespace vq {

namespace {

// A series name that the code must use as an identifier.
bool codeNameOk(const std::string& name) {
    // The test is made on the form that reaches the code, so a "$" in the bank name is no
    // obstacle. A failure is counted and reported here; the caller decides whether to go on.
    if (isCppIdentifier(codeName(name))) return true;
    conPrintf("\nError:  %s cannot be a C++ name.\n", name.c_str());
    noteError();
    return false;
}

// Writes "@name" as the function name; for @csum the whole call. Returns 1
// when the next name is the output series of @cum or @peak, 0 otherwise, -1
// on a faulty @csum.
int writeFunction(Source src, bool write, bool waitOnError) {
    // The caller has already consumed the "@". With write off the tokens are still read, so the
    // reader ends at the same place either way.
    std::string fn;
    if (getToken(fn, src) != kName) {
        if (write) codePuts(fn);
        return 0;
    }
    if (fn == "interp") {
        // The table is a file, not a series: it goes into the code as a literal.
        std::string tok, file;
        if (write) codePuts(fn);
        // A token that does not fit is pushed back for the caller to handle as ordinary equation
        // text. After the file name the caller also copies the remaining arguments and the closing
        // parenthesis.
        if (getToken(tok, src) != '(') {
            pushBackToken();
            return 0;
        }
        if (write) codePuts(tok);
        if (getToken(file, src) != kName) {
            pushBackToken();
            return 0;
        }
        if (write) codePrintf("\"%s\"", cppString(file).c_str());
        return 0;
    }
    if (fn != "csum") {
        if (write) codePuts(fn);
        // The 1 makes the caller write the following series name bare, without a time index, since
        // the function fills the whole series.
        return (fn == "cum" || fn == "peak") ? 1 : 0;
    }
    // The call is turned round into a member call: @csum(out,1-3 (2)) is written as
    // out.csum("1-3(2)").
    std::string tok, name;
    if (getToken(tok, src) != '(' || getToken(name, src) != kName || getToken(tok, src) != ',') {
        conPrintf("Error in @csum function.\n");
        noteError();
        if (waitOnError) waitKey();
        return -1;
    }
    std::string group;
    // The opening parenthesis of the call is already consumed, so depth counts only the nested
    // ones. A ")" met at depth 0 closes the call and stays out of the group text.
    int depth = 0;
    while (true) {
        int k = getToken(tok, src);
        if (k == kLineEnd || k == kSourceEnd) {
            // The line end goes back so that the caller's own loop sees it and stops.
            pushBackToken();
            break;
        }
        if (k == '(') ++depth;
        if (k == ')' && depth-- == 0) break;
        // Members written one after another stay apart.
        if ((k == kName || k == kNumber) && !group.empty() &&
            (std::isalnum(static_cast<unsigned char>(group.back())) || group.back() == '.'))
            group += ' ';
        group += tok;
    }
    if (write) codePrintf("%s.csum(\"%s\")", codeName(name).c_str(), cppString(group).c_str());
    return 0;
}

// The caller writes the opening bracket: a lag of 2 completes it as "t-2]", and a lag of 0 as
// "t]".
std::string lagIndex(int lag) { return lag > 0 ? strPrintf("t-%d]", lag) : std::string("t]"); }

}  // namespace

void copyLineIntoCode(const std::string& line) {
    codePuts(line);
    codePuts("\n");
}

// Evaluates "name = expression" from the text the caller has set up and stores the result in the
// workspace. A negative result means failure, with -27 set apart for Escape so that fCmd and
// fexCmd can return kEscape instead of kError.
int fEval(Source src) {
    std::string name, tok;
    if (getToken(name, src) != kName) {
        conPrintf(" \n no left side variable ");
        waitKey();
        return -1;
    }
    if (getToken(tok, src) != '=') {
        conPrintf("\n No = in f command; one supplied.");
        waitKey();
        return -1;
    }
    std::vector<float> buf = newSeries(0.0f);
    int r = evalExpr(buf, src);
    // The expression must use up the whole text. Stopping at anything but the line end, such as a
    // surplus ")", is an error.
    if (r != kLineEnd) {
        if (r != 27) {
            conPrintf(" \n error in f command; check parentheses");
            waitKey();
        }
        return r == 27 ? -27 : -1;
    }
    return addToWorkspace(name, buf);
}

// Copies the equation token by token, left side included, turning names into indexed series: with
// a lag of 1 on x, "y = x + 3" gives " y[t]= x[t-1]+3;". A bad name or @csum does not stop the
// copying; it makes the result -1 at the end.
int writeEquation(Source src) {
    std::string tok;
    std::vector<float> buf = newSeries(kMissing);
    bool write = cfg.codeOn;
    bool outputNext = false;
    int plus = 0;
    bool ok = true;
    while (true) {
        int k = getToken(tok, src);
        if (k == kLineEnd || k == kSourceEnd) break;
        if (k == kName) {
            std::string vec;
            int number = 0;
            // A vector element carries its element number in the brackets instead of a time index.
            // A number of 0 or less is handled as a plain series.
            if (vectorElement(tok, vec, number) && number > 0) {
                getSeries(tok, buf, src, true);
                if (write) codePrintf(" %s[%d]", vec.c_str(), number);
                continue;
            }
            int idx = getSeries(tok, buf, src, false);
            if (!codeNameOk(tok)) ok = false;
            // This name is the output series of @cum or @peak, so it counts as a used series and
            // is written without an index.
            if (outputNext) {
                raiseUse(idx);
                if (write) codePrintf("%s", codeName(tok).c_str());
                outputNext = false;
                continue;
            }
            // lastLag belongs to the lookup just made, so it must be used before another getSeries
            // call.
            if (write) codePrintf(" %s[%s", codeName(tok).c_str(), lagIndex(lastLag).c_str());
            continue;
        }
        if (k == '@') {
            int r = writeFunction(src, write, true);
            if (r < 0) ok = false;
            outputNext = r == 1;
            continue;
        }
        if (k == kQuoted) {
            if (write) codePrintf("\"%s\"", cppString(tok).c_str());
            continue;
        }
        if (write) codePuts(tok);
        // Breaks the generated line after the third, sixth and further plus signs to keep it
        // short.
        if (k == '+' && ++plus % 3 == 0 && write) codePuts("\n");
    }
    if (write) codePuts(";\n");
    return ok ? 0 : -1;
}

// The collected text is read twice, first to compute the series and then to write the code. The
// reader must be given the text again before the second pass and returned to the source line on
// both ways out.
int fCmd(Source src) {
    std::string text;
    collectEquation(src, text);
    readerUseText(text);
    cfg.eqMode = true;
    int idx = fEval(src);
    cfg.eqMode = false;
    // Evaluation comes first, so an equation that fails here leaves nothing in the generated code.
    if (idx < 0) {
        readerBackToLine();
        return idx == -27 ? kEscape : kError;
    }
    raiseUse(idx);
    readerUseText(text);
    int st = writeEquation(src);
    readerBackToLine();
    return st;
}

// Evaluates like fCmd but under fexMode. The series reaches the workspace, yet no code is written
// and its use count is not raised.
int fexCmd(Source src) {
    std::string text;
    collectEquation(src, text);
    readerUseText(text);
    cfg.fexMode = true;
    int idx = fEval(src);
    cfg.fexMode = false;
    readerBackToLine();
    if (idx < 0) return idx == -27 ? kEscape : kError;
    return kDone;
}

// Writes the right side for idrCmd and returns the number of coefficients. For an r statement the
// numbers go to the data file and the code refers to coef[row][column]; for an id they stay in the
// code and the count is 0. In row 4, "1.5*x - 2*z" writes "coef[4][0]*x[t]+coef[4][1]*z[t]" and
// the data "1.5  -2  ".
int writeRhs(Source src, char which) {
    std::string tok;
    std::vector<float> buf = newSeries(kMissing);
    bool write = cfg.codeOn;
    bool outputNext = false;
    int plus = 0, ncoef = 0;
    int prevKind = '=';
    while (true) {
        int k = getToken(tok, src);
        if (k == kLineEnd || k == kSourceEnd) break;
        if (k == kName) {
            std::string vec;
            int number = 0;
            bool element = vectorElement(tok, vec, number) && number > 0;
            // Vector elements are looked up like any series, so a missing
            // one is listed in vanteq.chk as well.
            int idx = getSeries(tok, buf, src, false);
            // A missing series is reported, but writing goes on, so the coefficient count still
            // covers the whole equation.
            if (idx < 0) {
                conPrintf("%s not found.\n", tok.c_str());
                waitKey();
            }
            if (element) {
                if (write) codePrintf(" %s[%d]", vec.c_str(), number);
            } else {
                codeNameOk(tok);
                if (outputNext) raiseUse(idx);
                if (write) codePrintf("%s[%s", codeName(tok).c_str(), lagIndex(lastLag).c_str());
            }
            outputNext = false;
        } else if (k == kNumber) {
            if (which == 'r') {
                datPrintf("%s  ", tok.c_str());
                if (write) codePrintf("coef[%d][%d]", gen.coefRow, ncoef);
                ++ncoef;
            } else if (write) {
                codePuts(tok);
            }
        } else if (k == '-') {
            // Looks one token ahead and pushes it back. In a regression, a minus before a number
            // belongs to the coefficient's value, so it goes to the data file and the code gets a
            // plus.
            std::string next;
            int nk = getToken(next, src);
            pushBackToken();
            if (which == 'r' && nk == kNumber) {
                datPrintf("-");
                // After a "+" the joining sign is already in the code, so "+ -2" does not produce
                // two.
                if (prevKind != '+' && write) codePuts("+");
            } else if (write) {
                codePuts("-");
            }
        } else if (k == '@') {
            int r = writeFunction(src, write, false);
            outputNext = r == 1;
        } else if (k == kQuoted) {
            if (write) codePrintf("\"%s\"", cppString(tok).c_str());
        } else {
            if (write) codePuts(tok);
            if (k == '+' && ++plus % 3 == 0) {
                if (write) codePuts("\n");
                if (which == 'r') datPrintf("\n");
            }
        }
        prevKind = k;
    }
    if (which == 'r') {
        datPrintf("\n");
        // The row advances even when code output is off, which keeps coef rows in step with the
        // data file.
        ++gen.coefRow;
    }
    if (write) codePuts(";\n");
    // Ends the mode idrCmd switched on; its normal path has no reset of its own.
    cfg.eqMode = false;
    return ncoef;
}

namespace {

// Reads the n by n matrix of an s line from the source: values are runs of
// digits, signs, points and e; anything else separates them.
bool readSMatrix(Source src, int n, std::vector<double>& a) {
    a.clear();
    size_t want = static_cast<size_t>(n) * static_cast<size_t>(n);
    std::string v;
    // Starting at the line end means that when nothing is read, as with n of 0, the skip below
    // does not swallow a line.
    int c = '\n';
    // Runs of separators give empty values, which are ignored.
    auto flush = [&] {
        if (!v.empty() && a.size() < want) a.push_back(strtod(v.c_str(), nullptr));
        v.clear();
    };
    // A value is stored only when the separator after it is read. So c then holds that separator,
    // and if it is the newline the skip below stops at once.
    while (a.size() < want && src && (c = fgetc(src)) != EOF) {
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e') v += static_cast<char>(c);
        else flush();
    }
    // Catches a last value that ends at the end of the file with no separator.
    flush();
    // The rest of the line that held the last value.
    while (src && c != '\n' && c != EOF) c = fgetc(src);
    return a.size() == want;
}

// Works on the raw source with fgetc, past the token reader. The next two lines are copied to the
// data file as they stand, then the n by n matrix is replaced by the result of matrixSqrt and
// written after them.
void sLine(Source src, int n) {
    for (int i = 0; i < 2; ++i) {
        std::string line;
        int c;
        while (src && (c = fgetc(src)) != EOF) {
            line += static_cast<char>(c);
            if (c == '\n') break;
        }
        // The last line of a file may lack its newline; adding it keeps the numbers that follow on
        // lines of their own.
        if (!line.empty() && line.back() != '\n') line += '\n';
        datPrintf("%s", line.c_str());
    }
    std::vector<double> a;
    if (!readSMatrix(src, n, a)) {
        conPrintf("\nError:  the s line needs %d values.\n", n * n);
        noteError();
        return;
    }
    matrixSqrt(a, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Also true at j = 0, so a matrix row starts on a new line. With n of 5 a row takes
            // two lines, of four values and one.
            if (j % 4 == 0) datPrintf("\n");
            datPrintf("%12.6f  ", a[static_cast<size_t>(i * n + j)]);
        }
    }
    datPrintf("\n");
}

}  // namespace

// Handles both id ('i') and r ('r'). The left side is checked and counted, then writeRhs writes
// the rest. From here on, an early return must clear eqMode and put the reader back on its line,
// or later statements would be read wrongly.
int idrCmd(Source src, char which) {
    std::string text, name, tok;
    collectEquation(src, text);
    readerUseText(text);
    cfg.eqMode = true;
    if (getToken(name, src) != kName) {
        conPrintf(" \n no left side variable ");
        noteError();
        waitKey();
        cfg.eqMode = false;
        readerBackToLine();
        return kError;
    }
    std::vector<float> buf = newSeries(kMissing);
    std::string vec;
    int number = 0;
    bool element = vectorElement(name, vec, number) && number > 0;
    int idx = getSeries(name, buf, src, false);
    // Not fatal: the code is still written, but with no index there is no use count to raise.
    if (idx < 0) {
        conPrintf("%s is not in the data and has not been previously created.\n", name.c_str());
        conPrintf("It cannot be used on the left of a r or id command.\n");
        conPrintf("I will continue, but results will be unusable.\n");
        waitKey();
    } else if (!element || findInWorkspace(name) >= 0) {
        // A vector element read from the bank is not copied into the
        // workspace and has no use count of its own; its index 0 would mark
        // the first workspace series endogenous.
        raiseUse(idx);
    }
    // The "=" is checked before anything is written, so a faulty statement
    // leaves no half line in the code.
    std::string code = codeName(name);
    if (getToken(tok, src) != '=') {
        conPrintf("Error:  '=' expected following %s.\n", code.c_str());
        noteError();
        cfg.eqMode = false;
        readerBackToLine();
        return kError;
    }
    // A vector element is exempt because the code uses its vector's name and a number, not this
    // name.
    if (!element && !codeNameOk(name)) {
        cfg.eqMode = false;
        readerBackToLine();
        return kError;
    }
    // Must precede writeRhs, which appends the coefficient values under this heading.
    if (which == 'r') datPrintf("%s\ncoeff =\n", name.c_str());
    if (cfg.codeOn) {
        // An element is assigned directly, as in " v[3] = ", for both kinds of statement. A plain
        // regression series is computed into depend first, and the modify call after writeRhs
        // hands it over.
        if (element) codePrintf(" %s[%d] = ", vec.c_str(), number);
        else if (which == 'i') codePrintf(" %s[t] = ", code.c_str());
        else codePrintf("/* %s */ depend = ", code.c_str());
    }
    int ncoef = writeRhs(src, which);
    readerBackToLine();
    if (which == 'r' && cfg.codeOn && !element) codePrintf("        %s.modify(depend);\n", code.c_str());
    skipStatement(src);
    // The token after a regression tells how its error data are given: a name starting with "s"
    // brings a matrix sized by the coefficient count, one starting with "d" brings none, and
    // anything else ends the run.
    if (which == 'r') {
        int k = getToken(tok, src);
        std::string first = k == kSourceEnd ? std::string() : tok.substr(0, 1);
        // Records the kind and size of the regression, such as "s  3", ahead of the check on the
        // letter.
        dimPrintf("%.1s  %d\n", first.c_str(), ncoef);
        ++gen.regCount;
        if (k == kName && tok[0] == 's') {
            sLine(src, ncoef);
        } else if (!(k == kName && tok[0] == 'd')) {
            errPrintf("\nAn S or D line must follow regression.  Use K 5.4 or above.\n");
            fatalExit(1);
        }
        readerBackToLine();
    }
    return kDone;
}

int idCmd(Source src) { return idrCmd(src, 'i'); }
int rCmd(Source src) { return idrCmd(src, 'r'); }

int titleCmd(Source src) {
    if (cfg.codeOn) {
        // The title is cut from the raw line, from its first blank on, so its own spacing and
        // punctuation survive. This must happen before skipStatement moves the reader. A line
        // without a blank gives an empty comment.
        const std::string& line = currentLine();
        size_t blank = line.find(' ');
        std::string rest = blank == std::string::npos ? std::string() : line.substr(blank);
        while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
        codePrintf("/* %s */\n", cppComment(rest).c_str());
    }
    skipStatement(src);
    return kDone;
}

int ccCmd(Source src) {
    const std::string& line = currentLine();
    // Drops the three characters "cc " and copies the rest as C++. This counts on the command
    // starting in the first column.
    std::string rest = line.size() > 3 ? line.substr(3) : std::string();
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
    codePrintf("%s\n", rest.c_str());
    // The whole line goes, since semicolons in it belong to the C++ text and do not end a command.
    skipLine(src);
    return kDone;
}

// Opens the body of heart(). Equations written from here until endHeart supplies the closing brace
// land inside it, so the two commands must come in pairs.
int startHeart(Source src) {
    if (cfg.codeOn) codePuts("\nshort heart(void){\n");
    skipStatement(src);
    return kDone;
}

int endHeart(Source src) {
    if (cfg.codeOn) codePuts("\n}\n\n");
    skipStatement(src);
    return kDone;
}

}  // namespace vq
