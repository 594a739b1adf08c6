// The %-functions: the ordered table of their names and their handlers. A
// name matches a row when it equals the row's name or, for a row with a
// prefix length, when its first letters are the row's; the first row in table
// order that matches decides.
#include "command/pctfuncs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "series/datecmds.h"
#include "lang/kstring.h"
#include "lang/macro.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "regression/regress.h"
#include "series/databank.h"
#include "series/getseries.h"
#include "lang/groupspec.h"
#include "series/kbank.h"
#include "series/kdate.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/workspace.h"
#include "spreadsheet/excel.h"

namespace {

// One call of a %-function.
struct Call {
    // The strings are references into the caller, so a handler works on the caller's line: reading
    // arguments may rewrite text and moves pos, and what stands in value at the end is the result.
    const std::string& name;
    std::string& value;
    std::string& text;
    size_t& pos;
    int k;  // the row's constant
};

using PctHandler = int (*)(Call& c);

// A row ties a name to its handler. The constant k lets several names share one handler, as lower,
// upper and titlecase do with casefn.
struct PctEntry {
    const char* name;
    int prefix;  // 0: the name must be equal; n: its first n letters decide
    PctHandler handler;
    int k;
};

// ---- the messages of wrong argument lists

const char* const FORM_LITERAL = "(\"<string>\")";
const char* const FORM_STRING = "(<string>)";
const char* const FORM_TWOSTRINGS = "(<string>,<string>)";
const char* const FORM_NCMP = "(<string>,<string>,<int>)";
const char* const FORM_NUMBER = "(<number>)";
const char* const FORM_TWONUMBERS = "(<number>,<number>)";
const char* const FORM_STRINGNUMBER = "(<string>,<number>)";
const char* const FORM_SUBSTRING = "(<string> [,<int> [,<int]])";
const char* const FORM_INT = "(<int>)";
const char* const FORM_IF = "(<condition> ,<if_true_string>, <if_false_string>)";

// An argument or syntax error: the message, then -1; read quietly (free
// text, a comment) the item stays in the line as it was written.
int argerror(Call& c, const char* form) {
    if (macromode == 2) {
        // Emptied so that no half-built result goes back along with PCT_ASTEXT.
        c.value.clear();
        return PCT_ASTEXT;
    }
    rprintf("\nError:  in %%%s() routine, need \n\t'%%%s%s'.\n", c.name.c_str(), c.name.c_str(), form);
    return -1;
}

// A message of the other errors (unknown format or date names); read
// quietly the item stays as text.
int nameerror(Call& c, const char* fmt) {
    if (macromode == 2) {
        c.value.clear();
        return PCT_ASTEXT;
    }
    rprintf(fmt, c.name.c_str());
    return -1;
}

// Reads the arguments against sig; true when their texts number one of the
// allowed counts. On false, r holds what the function gives.
bool args(Call& c, const char* sig, std::initializer_list<size_t> counts, const char* form,
          std::vector<std::string>& list, int& r) {
    // The list that pctsig fills holds the brackets and commas as well as the arguments: "(S,S)"
    // gives five texts, with the strings at 1 and 3. That is why the handlers read odd indexes and
    // allow odd counts, and why a signature without its opening bracket shifts the arguments to
    // even indexes.
    int kind = 0;
    list.clear();
    int s = pctsig(c.text, c.pos, kind, sig, list);
    // Cancel has to be caught before argerror, which would turn it into -1 or, in a quiet reading,
    // into plain text.
    if (s != 0 && kind == 27) {
        r = 27;
        return false;
    }
    if (s == 0 && std::find(counts.begin(), counts.end(), list.size()) != counts.end()) return true;
    r = argerror(c, form);
    return false;
}

// strtod stops at the first character that does not fit, so "12abc" gives 12 and a text without a
// leading number gives 0.
double tonum(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

// An integer argument, clamped to the range of int.
int toint(const std::string& t) {
    double v = tonum(t);
    // Only NaN differs from itself. It is caught here, and values out of range below, because
    // casting either to int is undefined. Other values lose their fraction: 3.9 gives 3 and -3.9
    // gives -3.
    if (!(v == v)) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// ---- literals

int literal(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(l)", {3}, FORM_LITERAL, l, r)) return r;
    std::string v = l[1];
    // Only eliteral, whose constant is 1, decodes backslash pairs. An unknown pair such as \q
    // keeps its backslash and the q follows on the next round; a backslash at the very end stays
    // too.
    if (c.k) {
        std::string e;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] != '\\' || i + 1 >= v.size()) {
                e.push_back(v[i]);
                continue;
            }
            const char d = v[i + 1];
            char x = 0;
            bool known = true;
            switch (d) {
            case '0': x = '\0'; break;
            case 'a': x = '\a'; break;
            case 'b': x = '\b'; break;
            case 't': x = '\t'; break;
            case 'f': x = '\f'; break;
            case 'n': x = '\n'; break;
            case 'r': x = '\r'; break;
            case '\\': x = '\\'; break;
            case '"': x = '"'; break;
            case '\'': x = '\''; break;
            default: known = false; break;
            }
            if (known) {
                e.push_back(x);
                // The letter after the backslash is used up as well, so the loop must step over
                // it.
                ++i;
            } else {
                e.push_back('\\');
            }
        }
        v = e;
    }
    c.value = v;
    // The reader takes exactly these characters as one string token.
    literallen = static_cast<unsigned>(v.size());
    return 0;
}

// ---- results of the last regression

// Writes a result under a temporary setting of the decimals.
std::string resulttext(double v, int decs) {
    // numtotext takes no count of decimals and follows the globals, so they are changed for this
    // one call. Both have to be put back, or the user's decs setting would be lost by merely
    // reading a result.
    const int saveddecs = decsgiven, savedprdecs = prdecs;
    decsgiven = 1;
    prdecs = decs;
    std::string t = numtotext(v);
    decsgiven = saveddecs;
    prdecs = savedprdecs;
    return t;
}

int regresult(Call& c) {
    const bool isncoef = c.k == 'n';
    const bool isobs = c.k == 'o';
    // Before any regression has left results, the number of coefficients is 0 and the other items
    // read NA; neither is an error.
    if (regresults.empty()) {
        c.value = isncoef ? "0" : "NA";
        return 0;
    }
    // The entry ncoef must be there for every key once results exist, because it bounds the
    // coefficient numbers below.
    auto nc = regresults.find("ncoef");
    if (nc == regresults.end()) {
        rprintf("\nError:  in %%%s keyword.\n", c.name.c_str());
        return -1;
    }
    std::string key;
    switch (c.k) {
    case 'n': key = "ncoef"; break;
    case 'o': key = "obs_in_regress"; break;
    case 'b':
    case 'm': {
        // The number is the first run of digits in the name, so beta3 looks up the key "beta3". A
        // name without digits gives 0, which is out of range. With four coefficients, beta5 yields
        // "0" and no error, so a script can loop past the last one.
        size_t d = c.name.find_first_of("0123456789");
        long n = d == std::string::npos ? 0 : std::strtol(c.name.c_str() + d, nullptr, 10);
        const float ncoef = nc->second;
        if (n < 1 || static_cast<double>(n) > static_cast<double>(ncoef)) {
            c.value = "0";
            return 0;
        }
        key = (c.k == 'b' ? "beta" : "mexval") + std::to_string(n);
        break;
    }
    // The rows that get here have constant 0 and match by exact name, so the name itself is the
    // key.
    default: key = c.name; break;
    }
    auto it = regresults.find(key);
    if (it == regresults.end()) {
        rprintf("\nError:  %%%s keyword not found.\n", c.name.c_str());
        return -1;
    }
    const double v = static_cast<double>(it->second);
    // Counts are cut to whole numbers and written without decimals; the other results get five.
    if (isncoef || isobs)
        c.value = resulttext(std::trunc(v), 0);
    else
        c.value = resulttext(v, 5);
    return 0;
}

// ---- titles and print format

int titles(Call& c) {
    c.value = c.k == 't' ? titlebuf : c.k == 's' ? subtitlebuf : vaxtitlebuf;
    return 0;
}

int format(Call& c) {
    const bool given = c.name.compare(0, 11, "formatgiven") == 0;
    // The format row matches on six letters, so the name is at least that long and substr cannot
    // throw. What follows the stem must be one digit from 1 to 3: width, decimals or observations
    // per line.
    const std::string digits = c.name.substr(given ? 11 : 6);
    int n = 0;
    if (digits.size() == 1 && digits[0] >= '1' && digits[0] <= '3') n = digits[0] - '0';
    if (n == 0) return nameerror(c, "\nError:  %%%s keyword not found.\n");
    const int flag = n == 1 ? widthgiven : n == 2 ? decsgiven : obsplgiven;
    if (given) {
        c.value = flag ? "1" : "0";
    } else {
        const int v = n == 1 ? prwidth : n == 2 ? prdecs : probspl;
        // An unset item gives an empty text, not its start value: format1 is empty until a width
        // is given, while formatgiven1 answers "0".
        c.value = flag ? std::to_string(v) : "";
    }
    return 0;
}

// ---- text functions

int trimfn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(So,l)", {3, 5}, FORM_TWOSTRINGS, l, r)) return r;
    std::string set = " \t\f\v\n\r";
    if (l.size() == 5) {
        // A second argument replaces the white-space set rather than adding to it, so blanks then
        // stay unless they are listed.
        set.clear();
        const std::string& lit = l[3];
        for (size_t i = 0; i < lit.size(); ++i) {
            if (lit[i] == '\\' && i + 1 < lit.size()) {
                const char d = lit[i + 1];
                // The two texts run in step: the place of a letter in from is the place of its
                // character in to. Because to begins with a zero byte it may only be indexed, not
                // read as a C string, and the test of d keeps strchr from matching the terminator
                // of from.
                const char* from = "0abtfnr\\";
                const char* to = "\0\a\b\t\f\n\r\\";
                if (const char* p = std::strchr(from, d); p && d) {
                    set.push_back(to[p - from]);
                    ++i;
                    continue;
                }
            }
            set.push_back(lit[i]);
        }
    }
    std::string v = l[1];
    // The constant names the side: 'l' skips this step, 'r' skips the next one and 'b' takes both.
    // A text made up wholly of characters in the set ends up empty.
    if (c.k != 'l') {
        size_t last = v.find_last_not_of(set);
        v.erase(last == std::string::npos ? 0 : last + 1);
    }
    if (c.k != 'r') {
        size_t first = v.find_first_not_of(set);
        v.erase(0, first == std::string::npos ? v.size() : first);
    }
    c.value = v;
    return 0;
}

int casefn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(S)", {3}, FORM_STRING, l, r)) return r;
    std::string v = l[1];
    for (size_t i = 0; i < v.size(); ++i) {
        char& ch = v[i];
        bool up;
        if (c.k == 'u')
            up = true;
        else if (c.k == 'l')
            up = false;
        else
            up = i == 0 || v[i - 1] == ' ' || v[i - 1] == '\t';
        if (up && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (!up && (c.k == 'l' || i > 0) && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    c.value = v;
    return 0;
}

int strlenfn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(S)", {3}, FORM_STRING, l, r)) return r;
    // Counts bytes, so a letter stored in two bytes counts as two.
    c.value = std::to_string(l[1].size());
    return 0;
}

int strnset(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(S,n)", {5}, FORM_STRINGNUMBER, l, r)) return r;
    // The text is repeated n times: "ab" and 3 give "ababab". A count of zero or less gives an
    // empty value, and an empty text ends the loop at once, where a huge n would otherwise turn it
    // over to no effect.
    const int n = toint(l[3]);
    c.value.clear();
    // No line holds more than LINEBUF_SIZE characters: a longer value would be
    // refused where it is put in place, so it is not built past that.
    for (int i = 0; i < n && !l[1].empty() && c.value.size() <= static_cast<size_t>(LINEBUF_SIZE); ++i)
        c.value += l[1];
    return 0;
}

int strstrfn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(S,S)", {5}, FORM_TWOSTRINGS, l, r)) return r;
    // The value is the rest of the first text from the match on: "abcde" and "cd" give "cde". No
    // match gives an empty value.
    size_t at = l[1].find(l[3]);
    c.value = at == std::string::npos ? "" : l[1].substr(at);
    return 0;
}

int lowerch(int ch) { return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch; }

// Compares like the C library: the sign of the first difference, the end of a
// text counting as a zero byte.
int comparen(const std::string& a, const std::string& b, size_t n, bool nocase) {
    for (size_t i = 0; i < n; ++i) {
        // Reading the bytes as unsigned puts those above 127 after the plain letters, whether or
        // not char is signed.
        int ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        int cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        if (nocase) {
            ca = lowerch(ca);
            cb = lowerch(cb);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        // Both texts ended together. This return is what stops the call from strcmpfn, whose limit
        // is npos.
        if (ca == 0) return 0;
    }
    return 0;
}

int strcmpfn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(S,So,n)", {5, 7}, FORM_TWOSTRINGS, l, r)) return r;
    c.value = std::to_string(comparen(l[1], l[3], std::string::npos, c.k == 'i'));
    return 0;
}

int strncmpfn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(S,S,n)", {7}, FORM_NCMP, l, r)) return r;
    const int n = toint(l[5]);
    // A negative count acts as 0, which compares nothing and gives "0".
    const size_t count = n < 0 ? 0 : static_cast<size_t>(n);
    // The case-sensitive form answers -1 as soon as either text is shorter than the count, even
    // for equal texts: "ab", "ab" and 3 give -1, while strncmpi gives 0 for them.
    if (c.k != 'i' && (l[1].size() < count || l[3].size() < count)) {
        c.value = "-1";
        return 0;
    }
    c.value = std::to_string(comparen(l[1], l[3], count, c.k == 'i'));
    return 0;
}

// Characters i to j (1-based) of v; with cut a j beyond the end is cut to it.
bool substring(const std::string& v, const std::vector<std::string>& l, size_t first, bool cut, std::string& out) {
    // first is the index of the text right after the argument being cut, a comma or the closing
    // bracket. With first at 2, i stands at index 3 and j at index 5. A list that ends at first
    // has no numbers, and the whole text is the result.
    if (l.size() <= first + 1) {
        out = v;
        return true;
    }
    const long i = toint(l[first + 1]);
    // With i alone a single character is taken: "hello" and 2 give "e", while 2 and 4 give "ell".
    long j = i;
    if (l.size() > first + 3) j = toint(l[first + 3]);
    const long len = static_cast<long>(v.size());
    // A start beyond the end is refused even with cut, so an empty v has no valid i. Only j may be
    // cut: "hello" with 4 and 9 gives "lo" for %s but is an error for %w.
    if (i < 1 || j < 1 || j < i || i > len) return false;
    if (j > len) {
        if (!cut) return false;
        j = len;
    }
    out = v.substr(static_cast<size_t>(i - 1), static_cast<size_t>(j - i + 1));
    return true;
}

int sfn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(So,no,n)", {3, 5, 7}, FORM_SUBSTRING, l, r)) return r;
    if (!substring(l[1], l, 2, true, c.value)) return argerror(c, FORM_SUBSTRING);
    return 0;
}

int wfn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(no,no,n)", {3, 5, 7}, FORM_SUBSTRING, l, r)) return r;
    std::string word;
    // The first argument is the number of a word, which kstring looks up; the optional numbers
    // then cut characters out of that word, at the same indexes as in sfn.
    if (kstring.getarg(toint(l[1]), word) != 0) return argerror(c, FORM_SUBSTRING);
    if (!substring(word, l, 2, false, c.value)) return argerror(c, FORM_SUBSTRING);
    return 0;
}

int kstringinfo(Call& c) {
    switch (c.k) {
    case 'n': c.value = std::to_string(kstring.nargs()); break;
    case 'l': c.value = std::to_string(kstring.linelen()); break;
    default: c.value = kstring.line(); break;
    }
    return 0;
}

int nargsfn(Call& c) {
    c.value = std::to_string(countargs());
    return 0;
}

// ---- arithmetic

int math1(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(n)", {3}, FORM_NUMBER, l, r)) return r;
    const double v = tonum(l[1]);
    // The absolute value, logarithm and exponential follow prdecs, whether or not a decs command
    // was given, while ceiling and floor print no decimals. With prdecs at 1, the natural
    // logarithm of 100 gives "4.6".
    switch (c.k) {
    case 'a': c.value = kformat("%.*f", prdecs, std::fabs(v)); break;
    case 'l': c.value = kformat("%.*f", prdecs, std::log(v)); break;
    case 'e': c.value = kformat("%.*f", prdecs, std::exp(v)); break;
    case 'c': c.value = kformat("%.0f", std::ceil(v)); break;
    default: c.value = kformat("%.0f", std::floor(v)); break;
    }
    return 0;
}

int math2(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(n,n)", {5}, FORM_TWONUMBERS, l, r)) return r;
    const double a = tonum(l[1]), b = tonum(l[3]);
    // fmod keeps the sign of its first argument, so -7 and 3 give -1, not 2.
    const double v = c.k == 'm' ? std::fmod(a, b) : c.k == 'x' ? std::max(a, b) : std::min(a, b);
    c.value = numtotext(v);
    return 0;
}

// ---- spreadsheet column letters and the spreadsheet object

std::string colletters(int n) {
    // Covers the 256 columns A to IV; outside them the result is the text "-1", not an error
    // status.
    if (n < 1 || n > 256) return "-1";
    std::string s;
    // Subtracting 1 first makes the letters start from zero: for 28, 27 / 26 is 1, which gives A,
    // and 27 % 26 is 1, which gives B, so the column is AB.
    if (n > 26) s.push_back(static_cast<char>('A' + (n - 1) / 26 - 1));
    s.push_back(static_cast<char>('A' + (n - 1) % 26));
    return s;
}

int xlcol(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(A)", {3}, FORM_INT, l, r)) return r;
    const std::string& a = l[1];
    // Works in both directions: a leading digit means a column number to be turned into letters,
    // anything else means letters to be turned into a number. A number below 1 gives -1 without a
    // message.
    if (!a.empty() && a[0] >= '0' && a[0] <= '9') {
        const int n = toint(a);
        if (n < 1) return -1;
        c.value = colletters(n);
        return 0;
    }
    const int n = collettersnum(a.c_str());
    if (n < 1) return -1;
    c.value = std::to_string(n);
    return 0;
}

// What the spreadsheet object read last; nothing here changes it.
int spreadsheet(Call& c) {
    switch (c.k) {
    case 's': c.value = theExcel.getLastString(); break;
    case 'd': c.value = theExcel.dateText(0); break;
    case 'g': c.value = theExcel.dateLabel(); break;
    case 'y': c.value = theExcel.getYear(); break;
    case 'q': c.value = theExcel.getQuarter(); break;
    case 'm': c.value = theExcel.getMonth(); break;
    case 'a': c.value = theExcel.getDay(); break;
    default: c.value.clear(); break;
    }
    return 0;
}

// ---- fonts and colours of the windows

int font(Call& c) {
    const FontState& f = c.k >= 100 ? edfont : mainfont;
    const auto bit = [](bool b) { return std::string(b ? "1" : "0"); };
    // The constant packs two choices: 100 and up means the editor font, and the remainder picks
    // the property, so 104 is edfont's bold flag. Properties 9 and 10 are not part of a font and
    // come from globals of their own.
    switch (c.k % 100) {
    case 0: c.value = f.name; break;
    case 1: c.value = std::to_string(f.size); break;
    case 2: c.value = std::to_string(f.color); break;
    case 3: c.value = std::to_string(f.charset); break;
    case 4: c.value = bit(f.bold); break;
    case 5: c.value = bit(f.italic); break;
    case 6: c.value = bit(f.underline); break;
    case 7: c.value = bit(f.strikeout); break;
    case 8: c.value = std::to_string(f.background); break;
    case 9: c.value = bit(mainautofontsize); break;
    default: c.value = bit(autocompleteflag); break;
    }
    return 0;
}

// ---- dates and times

int clock(Call& c) {
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    char buf[128];
    // %x and %X follow the date and time style of the C locale in force, so scripts should not
    // count on fixed positions in the text.
    size_t n = std::strftime(buf, sizeof buf, c.k == 'd' ? "%x" : "%X", &tmv);
    c.value.assign(buf, n);
    return 0;
}

std::string datetext(float d) {
    char buf[KDATE_TEXTLEN];
    // The '4' is passed outright, so the yearformat command has no effect on these texts.
    KDate(d).format(buf, '4');
    return buf;
}

// fdate1, fdates2, tdate1, gdates3, lim2, rdates1, ...: the group letter is
// the row's constant; the digit at the end picks the date.
int datefn(Call& c) {
    const std::string& n = c.name;
    const char g = static_cast<char>(c.k);
    const size_t stem = g == 'l' ? 3 : 5;
    std::string rest = n.substr(stem);
    // The group name may carry a plural s: fdates2 loses its five-letter stem, then the s, and
    // leaves "2". lim takes no s, so its digit must follow directly.
    if (g != 'l' && !rest.empty() && rest[0] == 's') rest.erase(0, 1);
    int i = rest.size() == 1 && rest[0] >= '1' && rest[0] <= '3' ? rest[0] - '0' : 0;
    // The fdates and tdates groups offer two dates, the others three. Together with the lower
    // bound of 1 this limits the index used below.
    const int most = g == 'f' || g == 't' ? 2 : 3;
    if (g == 'l' && n[0] == 'r') {
        // rdate1 .. rdates3 are exact rows; lim takes nothing between.
        i = n.back() - '0';
    } else if (g == 'l' && rest.size() != 1) {
        i = 0;
    }
    if (i < 1 || i > most) return nameerror(c, "\nError:  Invalid %%%s syntax.\n");
    switch (g) {
    case 'f': c.value = datetext(fdates[i - 1]); break;
    case 't':
        // The tdates and gdates are readable only once their flag is 'y'; the fdates and rdates
        // have no such condition.
        if (tdatesflag != 'y') {
            rprintf("\nError:  tdates have not been set.\n");
            return -1;
        }
        c.value = datetext(tdates[i - 1]);
        break;
    case 'g':
        if (gdatesflag != 'y') {
            rprintf("\nError:  gdates have not been set.\n");
            return -1;
        }
        c.value = datetext(gdates[i - 1]);
        break;
    default: c.value = datetext(rdates[i - 1]); break;
    }
    return 0;
}

// ---- series and banks

// Restores addprintflag on every way out of eval.
struct PrintFlagGuard {
    int saved = addprintflag;
    ~PrintFlagGuard() { addprintflag = saved; }
};

// Reads "(EXPRESSION, DATE)". The expression is the text up to the first
// comma outside its brackets, so that x - y or @log(x) reach the evaluator
// whole rather than stopping the argument list at their second token; a
// quoted expression is taken without its quotes. On false, r holds what the
// function gives; read quietly, an item whose list does not parse stays in
// the line as it was written.
bool evalargs(Call& c, std::string& expr, std::string& datetext, int& r) {
    auto bad = [&](int kind) {
        r = kind == 27 ? 27 : argerror(c, FORM_STRINGNUMBER);
        return false;
    };
    std::string tok;
    int k = 0;
    if (pcttoken(tok, c.text, c.pos, k) != 0 || k != '(') {
        r = k == 27 ? 27 : argerror(c, FORM_STRINGNUMBER);
        return false;
    }
    // pos now stands just behind the opening bracket, and the reader moves it on token by token,
    // so start marks where the expression's text begins.
    const size_t start = c.pos;
    int depth = 0, count = 0, firstkind = 0;
    std::string first;
    for (;;) {
        if (pcttoken(tok, c.text, c.pos, k) != 0) return bad(k);
        if (k == TK_EOL) return bad(0);
        // Only a comma outside inner brackets ends the expression: in (max(a,b), 85.1) the first
        // comma is at depth 1 and is passed over. A closing bracket at depth 0 means that the date
        // is missing, and a comma before any token means an empty expression.
        if (depth == 0 && (k == ',' || k == ')')) {
            if (k == ')' || count == 0) return bad(0);
            break;
        }
        if (k == '(' || k == '[' || k == '{') ++depth;
        if (k == ')' || k == ']' || k == '}') --depth;
        if (count++ == 0) {
            first = tok;
            firstkind = k;
        }
    }
    // A lone string or word is taken from its token, which is how a quoted expression loses its
    // quotes. Anything longer is cut from the line instead, so that its spacing and operators stay
    // as they are.
    if (count == 1 && (firstkind == TK_STRING || firstkind == TK_WORD)) {
        expr = first;
    } else {
        // The text as the tokens read it, nested items expanded in place.
        expr = c.text.substr(start, c.pos - 1 - start);
        // The piece ends just before the comma, so blanks next to the bracket or the comma may
        // still be on it.
        rtrim(expr);
        const size_t lead = expr.find_first_not_of(" \t");
        expr.erase(0, lead == std::string::npos ? expr.size() : lead);
    }
    std::vector<std::string> l;
    int kind = 0;
    // The opening bracket, the expression and its comma are already read, so the signature starts
    // at the number and a good list has two texts: the date and the closing bracket.
    if (pctsig(c.text, c.pos, kind, "n)", l) != 0 || l.size() != 2) return bad(kind);
    datetext = l[0];
    return true;
}

int evalfn(Call& c) {
    // Works in three steps: evalargs splits off the expression and the date, rhs evaluates the
    // expression from the shared line buffer into a whole series, and the date then picks one
    // value of it. A failure in any step returns before value is set.
    std::string expr, datetext;
    int r = 0;
    if (!evalargs(c, expr, datetext, r)) return r;
    const KDate date(static_cast<float>(tonum(datetext)));
    // The expression is read from the input line, followed by its comma; a
    // %-token may be longer than that line holds.
    if (expr.size() + 2 > static_cast<size_t>(LINEBUF_SIZE - 1)) {
        // The comma and the zero byte written behind the expression need room too, which makes
        // LINEBUF_SIZE - 3 the longest length accepted.
        rprintf("\nError:  in \"%%%s()\", the expression is longer than %d characters.\n", c.name.c_str(),
                LINEBUF_SIZE - 3);
        return -1;
    }
    std::vector<float> values(WORKLEN, 0.0f);
    int status;
    {
        // Both guards live only in this block, so addprintflag is back at its old setting before
        // the messages below are printed. The globals of the reader may be changed only after the
        // guards stand.
        InputStateGuard input;
        PrintFlagGuard print;
        std::memcpy(linebuf, expr.data(), expr.size());
        // The added comma is the end mark that the check after the block relies on: rhs has to
        // stop there and report RHS_COMMA, and any other status is treated as an error in the
        // expression.
        linebuf[expr.size()] = ',';
        linebuf[expr.size() + 1] = 0;
        linep = linebuf;
        listmode = 'n';
        boxinput = 'y';
        tokenback = 0;
        pushch = 0;
        addprintflag = 0;
        // The compact text of the expression is no longer than its source text.
        std::vector<char> buf(expr.size() + RHS_TEXTMIN);
        char* cursor = buf.data();
        CmdSource none;
        status = rhs(values.data(), &none, cursor, buf.data() + buf.size());
    }
    if (status != RHS_COMMA) {
        rprintf("\nError:  in \"%%%s()\", error in expression.\n", c.name.c_str());
        return -1;
    }
    // Turns the date into a place in the series. It must be checked at both ends before values is
    // indexed.
    const int index = date.wsindex();
    if (index < 0) {
        rprintf("\nError:  in \"%%%s()\" command, date is before start date in k.cfg.\n", c.name.c_str());
        return -1;
    }
    if (index >= nobs || index >= MAXOBS) {
        rprintf("\nError:  in \"%%%s()\" command, date exceeds the end of the workspace.\n", c.name.c_str());
        return -1;
    }
    int decs = widthgiven ? prdecs : 3;
    decs = std::clamp(decs, 0, 20);
    c.value = kformat("%-30.*f", decs, static_cast<double>(values[static_cast<size_t>(index)]));
    // The format pads the number on the right to 30 columns; trimming leaves the bare number.
    rtrim(c.value);
    return 0;
}

int existsfn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(s)", {3}, FORM_STRING, l, r)) return r;
    const std::string name = l[1].substr(0, 90);
    // Nothing is passed to receive data, as only the status matters: 0 means found. The name is
    // cut to 90 characters first.
    c.value = getseries(name.c_str(), nullptr, nullptr, nullptr, 0) == 0 ? "1" : "0";
    return 0;
}

int sexistsfn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(s)", {3}, FORM_STRING, l, r)) return r;
    c.value = kstring.exists(l[1]) ? "1" : "0";
    return 0;
}

int nseriesfn(Call& c) {
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "(s)", {3}, FORM_STRINGNUMBER, l, r)) return r;
    const char b = l[1].empty() ? 0 : l[1][0];
    // The letter w means the workspace while there is one; otherwise it is looked up like any
    // other bank letter.
    if (b == 'w' && wsbank) {
        c.value = std::to_string(wsbank->nseries());
        return 0;
    }
    // The letter range is tested first because it guards the array indexes that follow: 'c' is
    // slot 2, and an empty argument, read as 0, stops here.
    if (b < 'a' || b > 'z' || !banks[b - 'a'] || banktype[b - 'a'] == ' ') return -1;
    c.value = std::to_string(banks[b - 'a']->nseries());
    return 0;
}

// ---- %if

int iffn(Call& c) {
    std::string tok;
    int kind = 0;
    if (pcttoken(tok, c.text, c.pos, kind) != 0 && kind == 27) return 27;
    if (kind != '(') {
        if (macromode == 2) return argerror(c, FORM_IF);
        rprintf("\nError:  the \"%%if()\" function must be followed by a \"(\".\n");
        return -1;
    }
    int truth = 0;
    // pctif reads the condition and reports its truth separately, so a false condition is not a
    // failure. What is left of the list is then read against "S,S)".
    if (pctif(c.text, c.pos, kind, truth) != 0) {
        if (kind == 27) return 27;
        if (macromode == 2) return argerror(c, FORM_IF);
        rprintf("\nError:  in the arguments for the \"%%if()\" command.\n");
        return -1;
    }
    std::vector<std::string> l;
    int r = 0;
    if (!args(c, "S,S)", {4}, FORM_IF, l, r)) return r;
    // Both strings have been read by now whatever the condition was, so a mistake in the one not
    // chosen still makes the call fail. They stand at 0 and 2 because the opening bracket is not
    // in this list.
    c.value = truth ? l[0] : l[2];
    return 0;
}

// Row order matters, since a prefix row takes any longer name that starts with its letters. An
// exact name such as "limit" placed below the lim row would go to datefn, so a new name of that
// kind has to stand above the prefix row.
const PctEntry funcs[] = {
    {"literal", 3, literal, 0},
    {"eliteral", 4, literal, 1},
    {"ncoef", 0, regresult, 'n'},
    {"beta", 4, regresult, 'b'},
    {"mexval", 6, regresult, 'm'},
    {"see", 0, regresult, 0},
    {"rsq", 0, regresult, 0},
    {"rho", 0, regresult, 0},
    {"rbarsq", 0, regresult, 0},
    {"mape", 0, regresult, 0},
    {"dw", 0, regresult, 0},
    {"logl", 0, regresult, 0},
    {"nobs", 4, regresult, 'o'},
    {"obsinregression", 8, regresult, 'o'},
    {"title", 0, titles, 't'},
    {"subtitle", 5, titles, 's'},
    {"vaxtitle", 5, titles, 'v'},
    {"format", 6, format, 0},
    {"trim", 0, trimfn, 'b'},
    {"trimleft", 0, trimfn, 'l'},
    {"trimright", 0, trimfn, 'r'},
    {"lower", 0, casefn, 'l'},
    {"upper", 0, casefn, 'u'},
    {"titlecase", 0, casefn, 't'},
    {"fabs", 0, math1, 'a'},
    {"log", 0, math1, 'l'},
    {"exp", 0, math1, 'e'},
    {"ceiling", 4, math1, 'c'},
    {"floor", 0, math1, 'f'},
    {"modulus", 3, math2, 'm'},
    {"max", 0, math2, 'x'},
    {"min", 0, math2, 'n'},
    {"strnset", 0, strnset, 0},
    {"strstr", 0, strstrfn, 0},
    {"strlen", 0, strlenfn, 0},
    {"strcmp", 0, strcmpfn, 0},
    {"strcmpi", 0, strcmpfn, 'i'},
    {"strncmp", 0, strncmpfn, 0},
    {"strncmpi", 0, strncmpfn, 'i'},
    {"NARGS", 0, nargsfn, 0},
    {"s", 0, sfn, 0},
    {"w", 0, wfn, 0},
    {"numwords", 7, kstringinfo, 'n'},
    {"linelen", 7, kstringinfo, 'l'},
    {"line", 0, kstringinfo, 0},
    {"xlcol", 0, xlcol, 0},
    {"date", 0, clock, 'd'},
    {"time", 0, clock, 't'},
    {"fdate", 5, datefn, 'f'},
    {"tdate", 5, datefn, 't'},
    {"gdate", 5, datefn, 'g'},
    {"lim", 3, datefn, 'l'},
    {"rdate1", 0, datefn, 'l'},
    {"rdates1", 0, datefn, 'l'},
    {"rdate2", 0, datefn, 'l'},
    {"rdates2", 0, datefn, 'l'},
    {"rdate3", 0, datefn, 'l'},
    {"rdates3", 0, datefn, 'l'},
    {"xls", 0, spreadsheet, 's'},
    {"xldate", 0, spreadsheet, 'd'},
    {"xlgdate", 0, spreadsheet, 'g'},
    {"xlyear", 0, spreadsheet, 'y'},
    {"xlquarter", 0, spreadsheet, 'q'},
    {"xlmonth", 0, spreadsheet, 'm'},
    {"xlday", 0, spreadsheet, 'a'},
    {"mainfontname", 0, font, 0},
    {"mainfontsize", 0, font, 1},
    {"mainfontcolor", 0, font, 2},
    {"mainfontcharset", 0, font, 3},
    {"mainfontbold", 0, font, 4},
    {"mainfontitalic", 0, font, 5},
    {"mainfontunderline", 0, font, 6},
    {"mainfontstrikeout", 0, font, 7},
    {"maincolor", 0, font, 8},
    {"mainautofontsize", 0, font, 9},
    {"autocomplete", 0, font, 10},
    {"edfontname", 0, font, 100},
    {"edfontsize", 0, font, 101},
    {"edfontcolor", 0, font, 102},
    {"edfontcharset", 0, font, 103},
    {"edfontbold", 0, font, 104},
    {"edfontitalic", 0, font, 105},
    {"edfontunderline", 0, font, 106},
    {"edfontstrikeout", 0, font, 107},
    {"edcolor", 0, font, 108},
    {"eval", 0, evalfn, 0},
    {"getval", 0, evalfn, 0},
    {"exists", 0, existsfn, 0},
    {"exist", 0, existsfn, 0},
    {"sexists", 0, sexistsfn, 0},
    {"sexist", 0, sexistsfn, 0},
    {"nseries", 0, nseriesfn, 0},
    {"if", 0, iffn, 0},
};
constexpr size_t NROWS = sizeof funcs / sizeof funcs[0];
// Adding or removing a row stops the build until this count is changed as well.
static_assert(NROWS == 93, "every %-function name of the language");

// The rows by exact name, and the prefix rows by their leading letters (one
// map per prefix length), each giving the first row in table order.
struct Index {
    std::unordered_map<std::string, size_t> exact;
    std::vector<std::pair<size_t, std::unordered_map<std::string, size_t>>> prefixes;
    Index() {
        for (size_t i = 0; i < NROWS; ++i) {
            const PctEntry& e = funcs[i];
            // emplace leaves an existing key alone, and the rows come in table order, so a
            // repeated name or prefix keeps its first row. Prefix rows are entered here too, under
            // their full name.
            exact.emplace(e.name, i);
            if (e.prefix == 0) continue;
            const size_t n = static_cast<size_t>(e.prefix);
            auto it = std::find_if(prefixes.begin(), prefixes.end(), [n](const auto& p) { return p.first == n; });
            if (it == prefixes.end()) {
                prefixes.emplace_back(n, std::unordered_map<std::string, size_t>{});
                // Growing the vector may move its elements, so the iterator is taken afresh.
                it = prefixes.end() - 1;
            }
            it->second.emplace(std::string(e.name, n), i);
        }
    }
    // The first row that accepts name, or NROWS.
    size_t find(const std::string& name) const {
        // NROWS is higher than any row number, so it serves both as "not found" and as the start
        // for taking the lowest match. "modulo" has no exact row, but its first three letters lead
        // to the modulus row.
        size_t best = NROWS;
        if (auto it = exact.find(name); it != exact.end()) best = it->second;
        for (const auto& [n, rows] : prefixes) {
            if (name.size() < n) continue;
            if (auto it = rows.find(name.substr(0, n)); it != rows.end()) best = std::min(best, it->second);
        }
        return best;
    }
};

}  // namespace

int pctfunctiontable(const std::string& name, std::string& value, std::string& text, size_t& pos) {
    // Built on the first call and kept for later ones.
    static const Index index;
    const size_t row = index.find(name);
    // Returns with text, pos and value untouched, so the caller can still try the name as
    // something else.
    if (row == NROWS) return PCT_UNKNOWN;
    Call c{name, value, text, pos, funcs[row].k};
    // The handler's status goes back unchanged: 0 with the result in value, -1 for an error, 27
    // for Cancel, or PCT_ASTEXT when the item is to stay as written.
    return funcs[row].handler(c);
}

int pctfunctioncount() { return static_cast<int>(NROWS); }
