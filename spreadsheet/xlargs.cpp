// The argument readers that every xl sub-command shares: a column (letters,
// or a number turned into letters), a row, a cell, a direction, a date range
// and a numbered group. Each reads from the command source through the token
// reader; a caller that wants a different message prints its own.
#include <cmath>
#include <cstdlib>

#include "lang/output.h"
#include "lang/tokens.h"
#include "lang/groupspec.h"
#include "series/workspace.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"

namespace {

// The integer part of a number token, clamped to what a long long holds.
long long wholeOf(const std::string& tok) {
    // Text that does not start with a number converts to 0, the same result a NaN gets below.
    const double v = std::strtod(tok.c_str(), nullptr);
    if (std::isnan(v)) return 0;
    // Casting a double outside the range of long long is undefined, so huge values and infinities
    // are pinned first. The cast at the end cuts toward zero: 3.9 gives 3 and -0.5 gives 0.
    if (v >= 9.0e18) return 9000000000000000000LL;
    if (v <= -9.0e18) return -9000000000000000000LL;
    return static_cast<long long>(v);
}
}  // namespace

// tok is overwritten on every call, even when the caller goes on to refuse the kind returned.
// maxlen is cut to the size of the local buffer, so a larger request cannot tell gettoken to write
// past it.
int xltoken(CmdSource* src, std::string& tok, int maxlen) {
    char buf[LINEBUF_SIZE];
    if (maxlen > LINEBUF_SIZE) maxlen = LINEBUF_SIZE;
    const int kind = gettoken(buf, fpof(src), 0, maxlen);
    tok = buf;
    return kind;
}

// The integer part is what is tested: 3.9 passes as column 3, while 0.5 fails as 0.
bool xlColumnNumber(const std::string& tok) {
    const long long n = wholeOf(tok);
    return n >= 1 && n <= Excel::columnLimit;
}

// Failure is silent here, so each caller words its own message. kind is set either way and tells
// the caller which token was met; col changes only on success.
int xlColumnArg(CmdSource* src, std::string& col, int& kind) {
    std::string tok;
    kind = xltoken(src, tok);
    if (kind != TK_WORD && kind != TK_NUMBER && kind != TK_STRING) return -1;
    if (kind == TK_NUMBER) {
        if (!xlColumnNumber(tok)) return -1;
        const long long n = wholeOf(tok);
        // Lower-case letters: references and the column conversions ignore case.
        if (n <= 26) {
            col = std::string(1, static_cast<char>('a' + n - 1));
        } else {
            // Past z the column takes two letters, worked out from n - 1. For 28, 27 / 26 = 1
            // gives 'a' and 27 % 26 = 1 gives 'b', so "ab"; 52 gives "az" and 53 "ba". The extra -
            // 1 is needed because the first letter starts at a quotient of 1, not 0.
            col = std::string(1, static_cast<char>('a' + (n - 1) / 26 - 1));
            col += static_cast<char>('a' + (n - 1) % 26);
        }
        return 0;
    }
    for (size_t i = 0; i < tok.size() && i < 2; ++i) {
        const unsigned char c = static_cast<unsigned char>(tok[i]);
        if (c > 'Z') tok[i] = static_cast<char>(c - 32);
    }
    col = tok;
    return 0;
}

// The row goes back as text rebuilt from the integer, so 12.7 comes out as "12". A token that is
// not a number fails silently; a number out of range prints its own message.
int xlRowArg(CmdSource* src, std::string& row, int& kind) {
    std::string tok;
    kind = xltoken(src, tok);
    if (kind != TK_NUMBER) return -1;
    const long long n = wholeOf(tok);
    if (n < 0 || n > 65536) {
        rprintf("\nError:  invalid row:  %lld.\n", n);
        return -1;
    }
    row = std::to_string(n);
    return 0;
}

// An out-of-range row prints two messages, the one from xlRowArg and then the one here. col may
// already hold the new column when the row fails.
int xlCellArg(CmdSource* src, std::string& col, std::string& row) {
    int kind = 0;
    if (xlColumnArg(src, col, kind) != 0) {
        rprintf("\nError:  invalid column.\n");
        return -1;
    }
    if (xlRowArg(src, row, kind) != 0) {
        rprintf("\nError:  invalid row.\n");
        return -1;
    }
    return 0;
}

int xlDateSpan(int i1, int i2, int length) {
    if (i1 < 0) {
        rprintf("\nError:  First date for xl is before beginning of workspace bank.\n");
        return -1;
    }
    if (i2 < 0) {
        rprintf("\nError:  in dates for xl command.\n");
        return -1;
    }
    // The tighter limit wins: with nobs 100 and length 80 the last i2 accepted is 79, with length
    // 200 it is 100.
    if (i2 > nobs || i2 > length - 1) {
        rprintf("\nError:  second date invalid in xl command.\n");
        return -1;
    }
    return 0;
}

int xlStartCellArg(CmdSource* src, const std::string& command, std::string& col, std::string& row) {
    int kind = 0;
    if (xlColumnArg(src, col, kind) != 0) {
        rprintf("\nError:  in \"%s\", following argument must specify the column.\n", command.c_str());
        return -1;
    }
    if (xlRowArg(src, row, kind) != 0) {
        rprintf("\nError:  in \"%s column\", following argument must specify the row.\n", command.c_str());
        return -1;
    }
    return 0;
}

int xlRangeArg(CmdSource* src, const std::string& command, std::string& c1, std::string& r1, std::string& c2,
               std::string& r2) {
    // xlCellArg has already said what was wrong; the message added here says which corner of the
    // range was being read.
    if (xlCellArg(src, c1, r1) != 0) {
        rprintf("\nError:  in \"%s\" command, next arguments must be \"<first column><first row>\".\n",
                command.c_str());
        return -1;
    }
    if (xlCellArg(src, c2, r2) != 0) {
        rprintf("\nError:  in \"%s <first column><first row>\" command, next arguments must be "
                "\"<second column><second row>\".\n",
                command.c_str());
        return -1;
    }
    return 0;
}

int xlDirectionArg(CmdSource* src, char& direction) {
    std::string tok;
    const int kind = xltoken(src, tok);
    // The first letter alone decides, so "d" and "down" are the same. Quoted text is refused,
    // since the kind must be TK_WORD.
    if (kind == TK_WORD && (tok[0] == 'd' || tok[0] == 'r' || tok[0] == 'u' || tok[0] == 'l')) {
        direction = tok[0];
        return 0;
    }
    rprintf("\nError:  invalid direction!  \nValid directions are \"down\", \"right\", \"up\", or \"left\".\n");
    return -1;
}

int xlGroupArg(CmdSource* src, int limit, const char* prefix, std::vector<int16_t>& members) {
    std::string tok;
    xltoken(src, tok);
    for (char& c : tok)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (tok != prefix) {
        rprintf("The Excel group must be preceeded by a %s\n", prefix);
        return -1;
    }
    // The opening parenthesis is optional; another token is pushed back so that readgroup still
    // gets it.
    if (const int k = xltoken(src, tok); k != '(') xlGiveBack(k);
    members.clear();
    const int n = readgroup(src, nullptr, members);
    // The count must stay below limit: with limit 10, 9 passes and 10 is refused. A negative
    // result shares the message, and members is emptied so that no partial group reaches the
    // caller.
    if (n < 0 || n >= limit) {
        rprintf("\nError:  the specified group is too large.\n");
        members.clear();
        return -1;
    }
    return 0;
}
