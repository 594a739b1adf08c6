// The set of vector names and the table of declared vectors and matrices.
#include "codegen/vectors.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "codegen/cppnames.h"
#include "codegen/genfiles.h"
#include "codegen/seriesref.h"
#include "codegen/workspace.h"
#include "codegen/state.h"
#include "platform/console.h"

namespace vq {

// Turns the vector, matrix and mop commands into C statements for the generated model, and keeps
// the two tables behind them. One table is a set of bare names that isvectorCmd fills and
// vectorElement consults to split a name into vector and element number. The other is the list of
// declared vectors and matrices: vectorCmd and matrixCmd append to it through findMatrix, and
// mopCmd looks its operands up there, so declarations must come before use. A declaration that
// fails after its entry was added takes the entry off again. Dimensions are checked and stored
// even when cfg.codeOn is false; only the output is suppressed.
StringSet vectorNames;
std::vector<MatrixEntry> matrices;

// Refuses the string once kMax (50) are held. Duplicates are not filtered, so a repeated name
// takes another slot.
int StringSet::add(const std::string& s) {
    if (items_.size() >= kMax) {
        conPrintf("Error:  cannot add more strings to set.\n");
        return -1;
    }
    items_.push_back(s);
    return 0;
}

int StringSet::contains(const std::string& s) const {
    for (const std::string& i : items_)
        if (i == s) return 1;
    return 0;
}

// Walks back from the end over the digits: "price12" gives "price" and 12, "price" gives "price"
// and 1. A name made of digits alone leaves out empty.
int splitName(const std::string& name, std::string& out) {
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
    out = name.substr(0, end);
    if (end == name.size()) return 1;
    std::string digits = name.substr(end);
    // Only the last nine digits are kept, so the value stays at or below 999999999 and std::stoi
    // cannot throw for overflow.
    if (digits.size() > 9) digits = digits.substr(digits.size() - 9);
    return std::stoi(digits);
}

bool vectorElement(const std::string& name, std::string& vec, int& number) {
    // With an empty set, vec and number are left untouched. Otherwise both are overwritten even
    // when the result is false, so callers should use them only after true.
    if (vectorNames.size() == 0) return false;
    number = splitName(name, vec);
    return vectorNames.contains(vec) != 0;
}

void resetVectors() {
    vectorNames.clear();
    matrices.clear();
}

}  // namespace vq

// ------------------------------------------------------------------ commands

namespace vq {

namespace {

// Counts one extra character per name for a terminating zero: "ab" and "xyz" use 3 + 4 = 7
// characters of the pool.
size_t namePoolUsed() {
    size_t n = 0;
    for (const MatrixEntry& m : matrices) n += m.name.size() + 1;
    return n;
}

void usage(const char* const* lines, size_t count) {
    for (size_t i = 0; i < count; ++i) conPrintf("%s", lines[i]);
}

}  // namespace

// Operand mode returns the index of an existing entry and treats an unknown name as an error.
// Define mode does the reverse: an existing name is the error, and a new one is appended with zero
// dimensions. Either way -1 means the message has already been shown. A defined entry is the last
// in the table, which is why callers can undo it with pop_back.
int findMatrix(const std::string& name, FindMode mode) {
    for (size_t i = 0; i < matrices.size(); ++i) {
        if (matrices[i].name != name) continue;
        if (mode == FindMode::Operand) return static_cast<int>(i);
        conPrintf("\nDuplicated matrix name %s .", name.c_str());
        waitKey();
        return -1;
    }
    if (mode == FindMode::Operand) {
        conPrintf("\nmatrix %s undefined.", name.c_str());
        waitKey();
        return -1;
    }
    if (!isCppIdentifier(name)) {
        conPrintf("\nError:  %s cannot be a C++ name.\n", name.c_str());
        waitKey();
        return -1;
    }
    // Both limits are tested before the append, with the new name and its zero byte counted in, so
    // a name that fills the pool to exactly 400 is still accepted.
    if (matrices.size() >= kMaxMatrices || namePoolUsed() + name.size() + 1 > kMatrixNamePool) {
        conPrintf("\nError:  no room for %s: at most %zu vectors and matrices with %zu characters of names.\n",
                  name.c_str(), kMaxMatrices, kMatrixNamePool);
        waitKey();
        return -1;
    }
    matrices.push_back(MatrixEntry{name, 0, 0, false, {}});
    return static_cast<int>(matrices.size()) - 1;
}

// Tokens that are not names, such as commas, are skipped. The word clear empties the set at its
// place in the list, so names after it on the same statement are kept. A bad name is reported and
// noted, and the rest of the list is still processed.
int isvectorCmd(Source src) {
    std::string tok;
    int k;
    while ((k = getToken(tok, src)) != kLineEnd && k != kSourceEnd) {
        if (k != kName) continue;
        if (tok == "clear") {
            vectorNames.clear();
            continue;
        }
        if (!isCppIdentifier(tok)) {
            conPrintf("\nError:  %s cannot be a C++ name.\n", tok.c_str());
            noteError();
            continue;
        }
        vectorNames.add(tok);
    }
    return kDone;
}

int listvectorCmd(Source src) {
    // Five names to a line: the fifth, tenth and so on are followed by a newline, the others by a
    // space.
    for (size_t i = 0; i < vectorNames.size(); ++i)
        conPrintf("%10s%c", vectorNames.get(i)->c_str(), (i + 1) % 5 == 0 ? '\n' : ' ');
    skipStatement(src);
    return kDone;
}

namespace {

// Second pass over the statement text, which the caller must have rewound. Names are matched by
// position with m.elements, filled in the same order by the first pass, so the list must not be
// empty.
void writeVectorElements(Source src, int index) {
    const MatrixEntry& m = matrices[static_cast<size_t>(index)];
    std::string tok;
    getToken(tok, src);  // the vector name
    int k, pos = 0;
    while ((k = getToken(tok, src)) != kLineEnd && k != kSourceEnd) {
        // Skips the dimensions and separators, so pos counts element names only.
        if (k != kName) continue;
        int el = m.elements[static_cast<size_t>(pos)];
        int lag = (el >= 0 && static_cast<size_t>(el) < ws.maxLag.size()) ? ws.maxLag[static_cast<size_t>(el)] : 0;
        if (cfg.codeOn) {
            // A column vector runs down the first subscript and a row vector along the second: the
            // third element is v[2][0] in a 5 by 1 vector and v[0][2] in a 1 by 5 one.
            codePrintf("%s[%d][%d] = vp[%d]", m.name.c_str(), m.cols == 1 ? pos : 0, m.cols == 1 ? 0 : pos, el);
            if (lag > 0) codePrintf("[t-%d];\n", lag);
            else codePrintf("[t];\n");
        }
        if (++pos >= static_cast<int>(m.elements.size())) break;
    }
}

}  // namespace

// Works in two passes over the collected text. The first checks the dimensions and resolves each
// element to a workspace index; the second, in writeVectorElements, writes the assignments. The
// initialization code written here therefore starts only after the whole list has been accepted.
int vectorCmd(Source src) {
    static const char* const kForm[] = {"\n The correct form of vector command is:",
                                        "\n vector  vec nam = rowdim,coldim,var1,var2,..",
                                        "\n for column vector, coldim = 1,", "\n for row vector, rowdim = 1."};
    std::string text, tok;
    collectList(src, text);
    readerUseText(text);
    if (getToken(tok, src) != kName) {
        usage(kForm, 4);
        waitKey();
        readerBackToLine();
        return kError;
    }
    int idx = findMatrix(tok, FindMode::Define);
    if (idx < 0) {
        readerBackToLine();
        return kError;
    }
    // Common exit for errors after findMatrix has added the entry: removes it, clears eqMode and
    // returns the reader to its line. pop_back hits the right entry because the new one is last.
    auto drop = [&](bool showForm) {
        if (showForm) {
            usage(kForm, 4);
            waitKey();
        }
        matrices.pop_back();
        cfg.eqMode = false;
        readerBackToLine();
        return kError;
    };
    int counts = 0;
    std::vector<float> buf = newSeries(kMissing);
    // Stays set while the element names are looked up; both drop and the normal path clear it.
    cfg.eqMode = true;
    int k;
    while ((k = getToken(tok, src)) != kLineEnd && k != kSourceEnd) {
        MatrixEntry& m = matrices[static_cast<size_t>(idx)];
        if (k == kNumber) {
            // Exactly two numbers are allowed, rows then columns, and both must precede the first
            // name.
            if (counts == 2) return drop(true);
            long v = strtol(tok.c_str(), nullptr, 10);
            if (v < 1 || v > 32767) return drop(true);
            (counts == 0 ? m.rows : m.cols) = static_cast<int>(v);
            ++counts;
        } else if (k == kName) {
            if (counts < 2) return drop(true);
            // The room is the length of the vector: 3,1 allows three elements and 1,4 allows four,
            // with kMaxElements as the upper bound.
            size_t room = static_cast<size_t>(m.cols == 1 ? m.rows : m.cols);
            if (m.elements.size() >= kMaxElements || m.elements.size() >= room) {
                conPrintf("\nError:  vector %s has room for %zu elements.\n", m.name.c_str(), std::min(room, kMaxElements));
                return drop(false);
            }
            int el = getSeries(tok, buf, src, false);
            if (el < 0) return drop(false);
            if (findInWorkspace(tok) < 0) {
                // A bank series named as an element of a declared vector is
                // not copied by the lookup; vp needs it in the workspace.
                el = addToWorkspace(tok, buf);
                if (el < 0) return drop(false);
            }
            m.elements.push_back(el);
        }
    }
    cfg.eqMode = false;
    if (counts < 2) return drop(true);
    MatrixEntry& m = matrices[static_cast<size_t>(idx)];
    if (cfg.codeOn) codePrintf("/* initialize vector %s */\n", m.name.c_str());
    // Without a list of elements the vector just starts at zero. Its modified flag stays false, so
    // mopCmd does not copy results back to any series.
    if (m.elements.empty()) {
        if (cfg.codeOn) {
            codePrintf("for(i=0;i<%d;i++)\n", m.rows);
            codePrintf("for(j=0;j<%d;j++)\n", m.cols);
            codePrintf("%s[i][j] = 0;\n", m.name.c_str());
        }
    } else {
        // Marks the vector as tied to workspace series, which makes mopCmd write the elements back
        // when this vector is a result.
        m.modified = true;
        readerUseText(text);
        writeVectorElements(src, idx);
    }
    readerBackToLine();
    return kDone;
}

// The entry is added before the dimensions are known and removed if they turn out wrong. The file
// name is optional: without it the generated code fills the matrix with zeros, with it the values
// are read row by row.
int matrixCmd(Source src) {
    std::string text, tok, file;
    collectList(src, text);
    readerUseText(text);
    auto form = [&] {
        conPrintf("\n The correct form of matrix command is:");
        conPrintf("\n matrix  matrix name = rowdim,columndim,filename ");
        waitKey();
    };
    if (getToken(tok, src) != kName) {
        form();
        readerBackToLine();
        return kError;
    }
    int idx = findMatrix(tok, FindMode::Define);
    if (idx < 0) {
        readerBackToLine();
        return kError;
    }
    int items = 0, k;
    int dims[2] = {0, 0};
    // Any name, number or quoted string out of its place ends the loop, as does a dimension
    // outside 1 to 32767; other tokens are skipped. The check after the loop tells these cases
    // from a complete statement.
    while (items < 3 && (k = getToken(tok, src)) != kLineEnd && k != kSourceEnd) {
        if (k == kNumber && items < 2) {
            long v = strtol(tok.c_str(), nullptr, 10);
            if (v < 1 || v > 32767) break;
            dims[items++] = static_cast<int>(v);
        } else if ((k == kName || k == kQuoted) && items == 2) {
            file = tok;
            ++items;
        } else if (k == kName || k == kNumber || k == kQuoted) {
            break;
        }
    }
    // Two items are enough only if the statement ended there. In "m = 2,3,4" the 4 stops the loop
    // with two items, but the last token is a number, so the form is shown.
    if (items < 2 || (items == 2 && lastKind() != kLineEnd && lastKind() != kSourceEnd)) {
        form();
        matrices.pop_back();
        readerBackToLine();
        return kError;
    }
    readerBackToLine();
    MatrixEntry& m = matrices[static_cast<size_t>(idx)];
    m.rows = dims[0];
    m.cols = dims[1];
    if (!cfg.codeOn) return kDone;
    if (!file.empty()) {
        codePrintf("fmatrix = fopen(\"%s\",\"rt\");\n", cppString(file).c_str());
        codePrintf("if(fmatrix == 0){\n");
        // Here the name lands inside a printf format of the generated program, where a percent
        // sign would start a conversion, so it goes through a different helper from the plain
        // string in the fopen call.
        codePrintf("  printf(\"can't open %s \\n\");\n", cppFormatString(file).c_str());
        codePrintf("    return(ERR);\n");
        codePrintf("  }\n");
        // Only a terminal is asked for a key; a batch run goes straight on.
        waitKey();
    }
    codePrintf("/* initialize matrix %s */\n", m.name.c_str());
    codePrintf("for(i=0;i<%d;i++)\n", m.rows);
    codePrintf("for(j=0;j<%d;j++)\n", m.cols);
    if (file.empty()) {
        codePrintf("%s[i][j]=0;\n", m.name.c_str());
    } else {
        codePrintf("fscanf(fmatrix,\"%%lf\",&%s[i][j]);\n", m.name.c_str());
        codePrintf("fclose(fmatrix);\n");
    }
    return kDone;
}

// The names are taken in the order result, first operand, second operand, and the operator counts
// only between the last two. Since operands are looked up and not added, the table does not grow
// here and the references and name pointers taken below stay valid.
int mopCmd(Source src) {
    std::string text, tok;
    collectList(src, text);
    readerUseText(text);
    int ids[3] = {-1, -1, -1};
    int names = 0, k;
    char op = 0;
    while (names < 3 && (k = getToken(tok, src)) != kLineEnd && k != kSourceEnd) {
        if (k == kName) {
            int i = findMatrix(tok, FindMode::Operand);
            if (i < 0) {
                readerBackToLine();
                return kError;
            }
            ids[names++] = i;
        } else if (names == 2 && (k == '+' || k == '-' || k == '*' || k == '^' || k == '\'')) {
            op = static_cast<char>(k);
            // Transposition has no second operand, so reading stops here with two names.
            if (op == '\'') break;
        }
    }
    readerBackToLine();
    if (op == 0 || names < (op == '\'' ? 2 : 3)) {
        conPrintf("\nError:  mop needs a result, an operand, one of + - * ^ ' and a second operand.\n");
        waitKey();
        return kError;
    }
    const MatrixEntry& R = matrices[static_cast<size_t>(ids[0])];
    const MatrixEntry& A = matrices[static_cast<size_t>(ids[1])];
    // For a transposition the third id is still -1, so B is bound to the first operand to keep the
    // index valid.
    const MatrixEntry& B = matrices[static_cast<size_t>(ids[op == '\'' ? 1 : 2])];
    const char *r = R.name.c_str(), *a = A.name.c_str(), *b = B.name.c_str();
    bool ok = false;
    if (op == '+' || op == '-') {
        ok = R.rows == A.rows && A.rows == B.rows && R.cols == A.cols && A.cols == B.cols;
        if (ok && cfg.codeOn) {
            codePrintf("for(i=0;i<%d;i++)\n", R.rows);
            codePrintf("for(j=0;j<%d;j++)\n", R.cols);
            codePrintf("%s[i][j]=%s[i][j] %c %s[i][j];\n", r, a, op, b);
        }
    } else if (op == '*') {
        // A 2 by 4 matrix times a 4 by 3 one needs a 2 by 3 result; the inner loop then runs over
        // the 4 rows of B.
        ok = R.rows == A.rows && R.cols == B.cols && B.rows == A.cols;
        if (ok && cfg.codeOn) {
            codePrintf("for(i=0;i<%d;i++)\n", R.rows);
            codePrintf("for(j=0;j<%d;j++){\n", R.cols);
            // The product is built in scratch and copied afterwards, so the result may also be one
            // of the operands without its old values being overwritten too early.
            codePrintf("    scratch[i][j]=0;\n");
            codePrintf("    for(k=0;k<%d;k++)\n", B.rows);
            codePrintf("    scratch[i][j] += %s[i][k] * %s[k][j];\n", a, b);
            codePrintf("    }\n");
            codePrintf("for(i=0;i<%d;i++)\n", R.rows);
            codePrintf("for(j=0;j<%d;j++)\n", R.cols);
            codePrintf("%s[i][j] = scratch[i][j];\n", r);
        }
    } else if (op == '^') {
        // This is an element by element product, accepted only for column vectors of equal length.
        ok = R.rows == A.rows && A.rows == B.rows && R.cols == 1 && A.cols == 1 && B.cols == 1;
        if (ok && cfg.codeOn) {
            codePrintf("for(i=0;i<%d;i++)\n", R.rows);
            codePrintf("    scratch[i][0] = %s[i][0] * %s[i][0];\n", a, b);
            codePrintf("for(i=0;i<%d;i++)\n", R.rows);
            codePrintf("%s[i][0] = scratch[i][0];\n", r);
        }
    } else {
        ok = R.rows == A.cols && R.cols == A.rows;
        if (ok && cfg.codeOn) {
            codePrintf("for(i=0;i<%d;i++)\n", R.rows);
            codePrintf("for(j=0;j<%d;j++)\n", R.cols);
            codePrintf("%s[i][j] = %s[j][i];\n", r, a);
        }
    }
    if (!ok) {
        conPrintf("\nwrong dimensions.");
        noteError();
        waitKey();
    }
    if (R.modified && cfg.codeOn) {
        codePrintf("/* modifying vector %s */\n", r);
        // Fewer elements may have been listed than the vector has room for; only the listed ones
        // have a series to write to.
        size_t count = std::min(static_cast<size_t>(R.rows) * static_cast<size_t>(R.cols), R.elements.size());
        for (size_t e = 0; e < count; ++e) {
            // Element 2 of a 3 by 1 vector is [2][0], and of a 1 by 3 vector [0][2]. A 1 by 1
            // vector takes the second branch and gives [0][0].
            int row = R.cols < R.rows ? static_cast<int>(e) : 0;
            int col = R.cols < R.rows ? 0 : static_cast<int>(e);
            codePrintf("dum[cumul[%d]]=%s[%d][%d];\n", R.elements[e], r, row, col);
            // The model computes this series from the vector from now on:
            // it is endogenous, not data for run.gr, exogall.reg and run.xog.
            raiseUse(R.elements[e]);
        }
    }
    return kDone;
}

}  // namespace vq
