// Column letters: the sheet's columns A to IV (1 to 256) written in bijective
// base 26, and the steps from one column to the next. The series subsystem's
// column parser reads letters through ColLettersToNum as well.
#include <cctype>
#include <cstdio>

#include "lang/groupspec.h"
#include "lang/output.h"
#include "spreadsheet/excel.h"

namespace {

const char* const beyondAorIV = "\nError:  cannot have columns before \"A\" or beyond \"IV\".\n";

// Gives 1 to 26 for a letter in either case, -1 for anything else.
int letterValue(int c) {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    return -1;
}

bool isletter(char c) { return letterValue(static_cast<unsigned char>(c)) > 0; }

}  // namespace

// Moves k columns right, or left for a negative k, by way of the column number: "Z" and 1 make 27,
// "AA". Leaving A to IV prints a line and returns the text "-1", which callers must test for
// before using the result as a column.
std::string Excel::ColOffset(const std::string& letters, int k) {
    long n = 0;
    if (letters.size() == 1) {
        n = std::tolower(static_cast<unsigned char>(letters[0])) - 96;
    } else if (letters.size() == 2) {
        const int a = std::tolower(static_cast<unsigned char>(letters[0]));
        const int b = std::tolower(static_cast<unsigned char>(letters[1]));
        if (a < 'a' || a > 'z' || b < 'a' || b > 'z') return "-1";
        // "IV" is 26 * 9 + 22 = 256, the last column allowed.
        n = 26L * (a - 96) + (b - 96);
    }
    n += k;
    if (n <= 0 || n > 256) {
        rprintf("%s", beyondAorIV);
        return "-1";
    }
    return ColNumToLetters(static_cast<int>(n));
}

// Steps one column right on the letters themselves, carrying at Z: "AZ" becomes "BA". A wrong
// length prints an error, but a two-character text with a non-letter returns "-1" silently.
std::string Excel::colmath(const std::string& letters) {
    if (letters.size() == 1) {
        const char c = letters[0];
        if (c == 'Z' || c == 'z') return "AA";
        return std::string(1, static_cast<char>(c + 1));
    }
    if (letters.size() != 2) {
        rprintf("\nError:  in Excel::colmath().\n");
        return "-1";
    }
    if (!isletter(letters[0]) || !isletter(letters[1])) return "-1";
    std::string r = letters;
    if (r[1] == 'Z' || r[1] == 'z') {
        r[0] = static_cast<char>(r[0] + 1);
        r[1] = 'A';
    } else {
        r[1] = static_cast<char>(r[1] + 1);
    }
    return r;
}

// Steps one column left, borrowing at A: "BA" becomes "AZ". Before A it prints its lines and
// returns "-1", which ends the loop in stepLeft.
std::string Excel::ColMinusOne(const std::string& letters) {
    if (letters.size() == 1) {
        const char c = letters[0];
        if (c == 'A' || c == 'a') {
            rprintf("\nError:  in Excel::ColMinusOne().\n");
            rprintf("\nCannot access column before 'A'.\n");
            return "-1";
        }
        return std::string(1, static_cast<char>(c - 1));
    }
    // Needs its own case because the result is one letter shorter; the borrow below would step the
    // first letter to the character before 'A'.
    if (letters == "AA" || letters == "aa") return "Z";
    if (letters.size() != 2) {
        rprintf("\nError:  in Excel::ColMinusOne().\n");
        return "-1";
    }
    if (!isletter(letters[0]) || !isletter(letters[1])) return "-1";
    std::string r = letters;
    if (r[1] == 'A' || r[1] == 'a') {
        r[0] = static_cast<char>(r[0] - 1);
        r[1] = 'Z';
    } else {
        r[1] = static_cast<char>(r[1] - 1);
    }
    return r;
}

std::string Excel::ColNumToLetters(int n) {
    if (n >= 1 && n <= 26) return std::string(1, static_cast<char>('A' + n - 1));
    if (n < 1 || n / 26 > 9) {
        rprintf("%s", beyondAorIV);
        return "-1";
    }
    // The test above lets numbers up to 259 through. Here 256 = 9 * 26 + 22 passes, and 257 to 259
    // are refused.
    if (n / 26 == 9 && n % 26 > 22) {
        rprintf("\nError:  cannot have columns beyond \"IV\".\n");
        return "-1";
    }
    char buf[3];
    // Bijective base 26 has no zero digit, hence n - 1: for 52, 51 / 26 = 1 gives 'A' and 51 % 26
    // = 25 gives 'Z', so "AZ". The buffer holds exactly two letters and the terminator.
    std::snprintf(buf, sizeof buf, "%c%c", (n - 1) / 26 + 64, (n - 1) % 26 + 65);
    return buf;
}

// The group specifications read column letters the same way (lang/groupspec.h).
int Excel::ColLettersToNum(const std::string& letters) { return collettersnum(letters.c_str()); }
