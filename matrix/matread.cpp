// The text readers of VAM data: vmatdata, matin, matin5 and fvread take the
// lines that follow them in the script and write the numbers straight into
// the .vam file, after every range they write to has been checked; and the
// number readers that they and the packed-matrix readers share.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/matcmds.h"
#include "matrix/matconv.h"
#include "matrix/vamfile.h"

namespace {
constexpr size_t DATALINE = 3499;   // characters of a data line, its line feed included
// The same for matin5: room for five entries of the widest fields punch5 writes.
constexpr int MATIN5FIELD = 64;
constexpr size_t MATIN5LINE = 6 + 5 * 3 * MATIN5FIELD + 2;
constexpr int MASKLEN = 3500;
constexpr int MAXNAMELEN = 34;
constexpr int MAXVECTORS = 100;

int readnext(char* tok, FILE* fp) { return gettoken(tok, fp, 0, 78); }
bool isfloatchar(int c) { return isnumchar(c) || c == 'E'; }
size_t textlen(const std::string& line) {
    size_t n = line.size();
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
    return n;
}
std::string shown(const std::string& line) { return line.substr(0, textlen(line)); }
bool atend(const std::string& line, int16_t p) {
    return static_cast<size_t>(p) >= line.size() || line[static_cast<size_t>(p)] == '\n' || line[static_cast<size_t>(p)] == 0;
}

// The next data line that is longer than skip and not a comment; -1 at the end.
int nextline(FILE* src, std::string& line, int skip, size_t maxlen = DATALINE) {
    for (;;) {
        if (readdataline(src, line, maxlen) != 0) return -1;
        if (!line.empty() && line[0] == '#') continue;
        if (textlen(line) <= static_cast<size_t>(std::max(skip, 0))) continue;
        return 0;
    }
}

// True when the line holds something other than blanks.
bool hasdata(const std::string& line) {
    for (size_t i = 0; i < textlen(line); ++i)
        if (line[i] != ' ' && line[i] != '\t') return true;
    return false;
}

std::string datetext(float date) { return KDate(date).text('4'); }

// A matin5 field holds its number right-aligned: blanks, then the number up
// to the field's last character. A field that holds anything else (a number
// pushed out of place, a piece of one) is not read as a number.
bool matin5digits(const std::string& field, size_t& from) {
    from = field.find_first_not_of(" \t");
    return from != std::string::npos && !std::isspace(static_cast<unsigned char>(field.back()));
}
bool matin5int(const std::string& field, int& out) {
    size_t from = 0;
    if (!matin5digits(field, from)) return false;
    size_t i = from + (field[from] == '+' || field[from] == '-' ? 1 : 0);
    if (i == field.size() || field.size() - i > 9) return false;
    for (size_t k = i; k < field.size(); ++k)
        if (!isdigit_k(static_cast<unsigned char>(field[k]))) return false;
    out = std::atoi(field.c_str() + from);
    return true;
}
bool matin5float(const std::string& field, double& out) {
    size_t from = 0;
    if (!matin5digits(field, from)) return false;
    const char* b = field.c_str() + from;
    char* end = nullptr;
    out = std::strtod(b, &end);
    return end == field.c_str() + field.size();
}

// True when the line's first entry is a matin5 entry (right-aligned row,
// column and value fields after the six-column label): a line of entries and
// not a command.
bool matin5entryline(const std::string& line, size_t h, int iw, int w) {
    if (line.empty() || line[0] == '#' || line[0] == ';' || line.find("matin5") != std::string::npos) return false;
    if (textlen(line) < 5 + h) return false;
    int row = 0, col = 0;
    double v = 0;
    return matin5int(line.substr(5, static_cast<size_t>(iw)), row) &&
           matin5int(line.substr(5 + static_cast<size_t>(iw), static_cast<size_t>(iw)), col) &&
           matin5float(line.substr(5 + 2 * static_cast<size_t>(iw), static_cast<size_t>(w)), v);
}

// Reads the next data line: 1 when it is a matin5 entry line, 2 (with semi)
// when it is the ';' that closes the data. A line that is neither is given
// back, so that the token reader runs it as the next command; 0 then, and
// when the source cannot go back (the line is then left unread).
int matin5takes(FILE* fp, bool semi, size_t maxlen, size_t h, int iw, int w) {
    const size_t listat = linepos;
    long fileat = -1;
    if (listmode != 'y') {
        if (!fp || (fileat = std::ftell(fp)) < 0) return 0;
    }
    std::string next;
    if (readdataline(fp, next, maxlen) != 0) return 0;
    if (matin5entryline(next, h, iw, w)) return 1;
    if (semi && !next.empty() && next[0] == ';') return 2;
    if (listmode == 'y') linepos = listat;
    else std::fseek(fp, fileat, SEEK_SET);
    return 0;
}

// A typed command has no lines after it to read its data from.
bool nodatalines(FILE* src, const char* cmd) {
    if (listmode == 'y' || (boxinput == 'n' && src)) return false;
    rprintf("\nError:  %s reads its data from the lines that follow it in an add file.\n", cmd);
    return true;
}

bool writeok(VamFile* vam, long long pos, const float* v, size_t n, const char* what) {
    if (vam->writefloats(pos, v, n) == n) return true;
    rprintf("\nError:  cannot write %s into %s.\n", what, vam->filename());
    return false;
}
}  // namespace

void applymask(const std::string& mask, std::string& line, bool pastmarked) {
    const size_t n = textlen(line);
    for (size_t i = 0; i < n; ++i) {
        const bool marked = i < mask.size() ? mask[i] == 'r' : pastmarked;
        if (!marked) line[i] = ' ';
    }
}

int readfloatnum(std::string& line, FILE* src, int16_t* p, int skip, float* out) {
    for (;;) {
        while (!atend(line, *p) && !isfloatchar(static_cast<unsigned char>(line[static_cast<size_t>(*p)]))) ++*p;
        if (!atend(line, *p)) break;
        if (nextline(src, line, skip) != 0) return -1;
        *p = static_cast<int16_t>(std::min<size_t>(static_cast<size_t>(std::max(skip, 0)), line.size()));
    }
    const size_t start = static_cast<size_t>(*p);
    ++*p;
    // A lower-case exponent belongs to the number as an upper-case one does
    // (files written by other programs use it); it is taken only inside a
    // number, so that a word beginning with 'e' is still passed over.
    auto exponent = [](char c) { return c == 'E' || c == 'e'; };
    while (!atend(line, *p)) {
        const char c = line[static_cast<size_t>(*p)];
        const char before = line[static_cast<size_t>(*p) - 1];
        if (c == 'e') {
            if (!isdigit_k(static_cast<unsigned char>(before)) && before != '.') break;
        } else if (!isfloatchar(static_cast<unsigned char>(c))) {
            break;
        }
        if (c == '-' && !exponent(before)) break;
        ++*p;
    }
    *out = static_cast<float>(std::strtod(line.substr(start, static_cast<size_t>(*p) - start).c_str(), nullptr));
    return 0;
}

int readintnum(std::string& line, FILE* src, int16_t* p, int* out) {
    auto stop = [](int c) { return isdigit_k(c) || c == '+' || c == '-'; };
    for (;;) {
        while (!atend(line, *p) && !stop(static_cast<unsigned char>(line[static_cast<size_t>(*p)]))) ++*p;
        if (!atend(line, *p)) break;
        if (nextline(src, line, 0) != 0) return -1;
        *p = 0;
    }
    if (!isdigit_k(static_cast<unsigned char>(line[static_cast<size_t>(*p)]))) ++*p;  // the sign is not kept
    std::string digits;
    while (!atend(line, *p) && isdigit_k(static_cast<unsigned char>(line[static_cast<size_t>(*p)])) && digits.size() < 15)
        digits += line[static_cast<size_t>((*p)++)];
    *out = static_cast<int>(std::atol(digits.c_str()));
    return 0;
}

int readmaskednum(const std::string& mask, std::string& line, FILE* src, int16_t* p, int skip, float* out) {
    for (;;) {
        while (!atend(line, *p) && !isnumchar(static_cast<unsigned char>(line[static_cast<size_t>(*p)]))) ++*p;
        if (!atend(line, *p)) break;
        if (nextline(src, line, skip) != 0) return -1;
        applymask(mask, line, false);
        *p = static_cast<int16_t>(std::min<size_t>(static_cast<size_t>(std::max(skip, 0)), line.size()));
    }
    const size_t start = static_cast<size_t>(*p);
    bool point = line[start] == '.';
    ++*p;
    while (!atend(line, *p)) {
        const char c = line[static_cast<size_t>(*p)];
        if (!isnumchar(static_cast<unsigned char>(c)) || c == '-') break;
        if (c == '.') {
            if (point) {
                rprintf("\nError:  there are more than one decimal points in the data:\n%s\n", shown(line).c_str());
                rprintf("Returning 0; please fix problem.\n");
                *out = 0;
                return -1;
            }
            point = true;
        }
        ++*p;
    }
    *out = static_cast<float>(std::strtod(line.substr(start, static_cast<size_t>(*p) - start).c_str(), nullptr));
    return 0;
}

// ---------------------------------------------------------------------------
// vmatdata

namespace {
void vmatusage() {
    rprintf("vmatdat usage is:\n");
    rprintf("vmatdat <r or c> <# of vectors> <# of years> <first elem> <last elem> [skip]\n");
}

// The next token that is not a line end (names and periods may share lines).
int nextonline(char* tok, FILE* fp) {
    int k;
    do {
        k = readnext(tok, fp);
    } while (k == TK_EOL);
    return k;
}

int numberarg(char* tok, FILE* fp, int& v) {
    if (readnext(tok, fp) != TK_NUMBER) return -1;
    const double x = std::strtod(tok, nullptr);
    v = x < 1e9 ? static_cast<int>(x) : 1000000000;
    return 0;
}
}  // namespace

CmdStatus vmatdatacmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = fpof(src);
    if (nodatalines(fp, "vmatdata")) {
        skipline(fp);
        return CMD_ERR;
    }
    char tok[80];
    auto usage = [&]() {
        vmatusage();
        return CMD_ERR;
    };
    int k = readnext(tok, fp);
    if (k != TK_WORD || (tok[0] != 'r' && tok[0] != 'c')) return usage();
    const char view = tok[0];
    int nv = 0, ny = 0, f = 0, l = 0;
    if (numberarg(tok, fp, nv) || numberarg(tok, fp, ny) || numberarg(tok, fp, f) || numberarg(tok, fp, l)) return usage();
    if (nv > 1 && ny > 1) {
        rprintf("Number of vectors and number of years cannot both be > 1.\r\n");
        return usage();
    }
    if (nv < 1 || ny < 1) return usage();
    const int n = std::max(nv, ny);
    if (n > MAXVECTORS) {
        // The limit is 100 whatever the text says.
        rprintf(view == 'r' ? "Too many rows. 50 is max.\n" : "Too many cols. 50 is max.\n");
        return usage();
    }
    int skip = 0;
    k = readnext(tok, fp);
    if (k == TK_NUMBER) {
        const double x = std::strtod(tok, nullptr);
        skip = x < MASKLEN ? static_cast<int>(x) : MASKLEN;
        skipline(fp);
    } else if (k != TK_EOL) {
        ungettoken();
    }
    std::vector<std::string> names;
    std::vector<float> periods;
    auto cut = [](const char* s) { return std::string(s).substr(0, MAXNAMELEN); };
    auto outofrange = [&](float d) {
        if (vam->periodindex(d, false) >= 0) return false;
        rprintf("Warning: Period %s is out of range. \n", datetext(d).c_str());
        return true;
    };
    if (ny == 1) {
        if (nextonline(tok, fp) != TK_NUMBER) {
            rprintf("Need period at beginning of second line.\n");
            return usage();
        }
        periods.push_back(static_cast<float>(std::strtod(tok, nullptr)));
        for (int i = 0; i < nv; ++i) {
            if (nextonline(tok, fp) != TK_WORD) {
                rprintf("Need %d vector names.\n", nv);
                return usage();
            }
            names.push_back(cut(tok));
        }
        if (outofrange(periods[0])) return usage();
    } else {
        if (nextonline(tok, fp) != TK_WORD) {
            rprintf("Need vector name at beginning of second line.\n");
            return usage();
        }
        names.push_back(cut(tok));
        for (int i = 0; i < ny; ++i) {
            if (nextonline(tok, fp) != TK_NUMBER) {
                rprintf("Need %d years specified.\n", ny);
                return usage();
            }
            periods.push_back(static_cast<float>(std::strtod(tok, nullptr)));
            if (outofrange(periods.back())) return usage();
        }
    }
    // Every vector and element written must exist before anything is read
    // into them, so that a bad line cannot reach a neighbouring entry.
    std::vector<int> idx;
    for (size_t i = 0; i < names.size(); ++i) {
        const int e = vam->find(names[i].c_str());
        if (e < 0 || vam->getType(e) == 'p') {
            rprintf(i == 0 ? "\nError:  in vmatdata, cannot find vector \"%s\".\n"
                           : "\nError:  in vmatdata, cannot find sector \"%s\".\n",
                    names[i].c_str());
            return CMD_ERR;
        }
        if (f < 1 || l < f || l > vam->getSize(e)) {
            rprintf("\nError:  in vmatdata, elements %d to %d do not lie within \"%s\", which has %lld.\n", f, l,
                    names[i].c_str(), vam->getSize(e));
            return CMD_ERR;
        }
        idx.push_back(e);
    }
    storeheld(vam);
    const std::string mask = std::string(static_cast<size_t>(skip), ' ') + std::string(static_cast<size_t>(MASKLEN - skip), 'r');
    const int width = l - f + 1;
    std::vector<float> table;
    try {
        table.assign(static_cast<size_t>(n) * static_cast<size_t>(width), 0.0f);
    } catch (const std::bad_alloc&) {
        rprintf("Error exit from vmatdat.\n");
        return CMD_ERR;
    }
    const int lines = view == 'c' ? width : n;
    const int per = view == 'c' ? n : width;
    std::string line;
    for (int i = 0; i < lines; ++i) {
        for (;;) {
            if (readdataline(fp, line, DATALINE) != 0) {
                rprintf("Ran out of data\r\n");
                return CMD_ERR;
            }
            if ((!line.empty() && line[0] == '#') || textlen(line) <= static_cast<size_t>(skip)) continue;
            applymask(mask, line, false);
            if (hasdata(line)) break;
        }
        int16_t p = 0;
        for (int j = 0; j < per; ++j) {
            float v = 0;
            if (readmaskednum(mask, line, fp, &p, 0, &v) != 0) {
                rprintf("\nError:  reading %s with vmatdata.\n", names[0].c_str());
                rprintf("Error reading line %d.\n", i);
                rprintf("%s\n", shown(line).c_str());
                rprintf("\n");
                return usage();
            }
            if (view == 'r')
                table[static_cast<size_t>(i) * width + static_cast<size_t>(j)] = v;
            else
                table[static_cast<size_t>(j) * width + static_cast<size_t>(i)] = v;
        }
    }
    for (int i = 0; i < n; ++i) {
        const int e = ny == 1 ? idx[static_cast<size_t>(i)] : idx[0];
        const int t = vam->periodindex(ny == 1 ? periods[0] : periods[static_cast<size_t>(i)], false);
        if (!writeok(vam, vam->floatpos(t, e, f - 1), &table[static_cast<size_t>(i) * width],
                     static_cast<size_t>(width), vam->getName(e)))
            return CMD_ERR;
    }
    return CMD_OK;
}

// ---------------------------------------------------------------------------
// matin

namespace {
void matinusage() {
    rprintf("Usage is: matin <matrix name> <period> <firstrow> <lastrow> <firstcol> <lastcol> [skip]\n");
    rprintf("If skip is not specified, a format line must follow with an r in every column to be read.\n");
}
}  // namespace

CmdStatus matincmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = fpof(src);
    if (nodatalines(fp, "matin")) {
        skipline(fp);
        return CMD_ERR;
    }
    char tok[80], name[80];
    auto usage = [&]() {
        matinusage();
        return CMD_ERR;
    };
    if (readnext(tok, fp) != TK_WORD) return usage();
    std::snprintf(name, sizeof name, "%s", tok);
    if (readnext(tok, fp) != TK_NUMBER) return usage();
    const float value = static_cast<float>(std::strtod(tok, nullptr));
    KDate d(value);
    // The date type already puts a two-digit year into its century.
    if (value < 1900 && d.frequency != 0 && d.year < 1900) d = d + 1900;
    const float date = d.tofloat();
    // A date of another frequency than the file's is no period of it (as a
    // number, a half-year would read as the file's first year).
    const int t = d.frequency == vam->firstkdate().frequency ? vam->periodindex(date, false) : -1;
    if (t < 0) {
        rprintf("\r\nmatin date out of boundaries\n");
        return CMD_ERR;
    }
    int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    if (numberarg(tok, fp, r1) || numberarg(tok, fp, r2) || numberarg(tok, fp, c1) || numberarg(tok, fp, c2)) return usage();
    const int e = vam->find(name);
    if (e < 0) {
        rprintf("\nError:  in matin, cannot find matrix %s.\n", name);
        return CMD_ERR;
    }
    if (vam->getType(e) == 'p') {
        rprintf("matin does not work with packed matrices.\n");
        return CMD_ERR;
    }
    const int rows = vam->getRows(e), cols = vam->getCols(e);
    if (r1 < 1 || r2 < r1 || r2 > rows || c1 < 1 || c2 < c1 || c2 > cols) {
        rprintf("\nError:  in matin, rows %d to %d and columns %d to %d do not lie within %s, which is %d by %d.\n", r1,
                r2, c1, c2, name, rows, cols);
        return CMD_ERR;
    }
    storeheld(vam);
    int skip = 0;
    std::string mask;
    std::string line;
    const int k = readnext(tok, fp);
    if (k == TK_NUMBER) {
        const double x = std::strtod(tok, nullptr);
        skip = x < MASKLEN ? static_cast<int>(x) : MASKLEN;
        mask.assign(static_cast<size_t>(skip), ' ');
    } else {
        if (readdataline(fp, mask, DATALINE + 1) != 0) {
            rprintf("Ran out of data on line %d.\n", r1);
            return CMD_ERR;
        }
        mask.resize(textlen(mask));
    }
    const int nr = r2 - r1 + 1, nc = c2 - c1 + 1;
    std::vector<float> table;
    try {
        table.assign(static_cast<size_t>(nr) * static_cast<size_t>(nc), 0.0f);
    } catch (const std::bad_alloc&) {
        rprintf("Error exit from matin with matrix %s.\n", name);
        return CMD_ERR;
    }
    for (int r = r1; r <= r2; ++r) {
        for (;;) {
            if (readdataline(fp, line, DATALINE + 1) != 0) {
                rprintf("Ran out of data on line %d.\n", r);
                return CMD_ERR;
            }
            if (line.size() > DATALINE && line.back() != '\n') {
                rprintf("\nError:  Line of data is too long for matin command.\n");
                rprintf("matin can handle lines no longer than %d characters.\n", MASKLEN);
                return usage();
            }
            if ((!line.empty() && line[0] == '#') || textlen(line) <= static_cast<size_t>(skip)) continue;
            applymask(mask, line, true);
            if (hasdata(line)) break;
        }
        int16_t p = 0;
        for (int c = 0; c < nc; ++c) {
            float v = 0;
            if (readfloatnum(line, fp, &p, 0, &v) != 0) {
                rprintf("Error reading row %d\n", r);
                break;
            }
            table[static_cast<size_t>(r - r1) * nc + static_cast<size_t>(c)] = v;
        }
    }
    for (int r = r1; r <= r2; ++r) {
        const long long pos = vam->floatpos(t, e, static_cast<long long>(r - 1) * cols + (c1 - 1));
        if (vam->writefloats(pos, &table[static_cast<size_t>(r - r1) * nc], static_cast<size_t>(nc)) !=
            static_cast<size_t>(nc)) {
            rprintf("Error writing row %d \n", r);
            return CMD_ERR;
        }
    }
    return CMD_OK;
}

// ---------------------------------------------------------------------------
// matin5

CmdStatus matin5cmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = fpof(src);
    if (nodatalines(fp, "matin5")) {
        skipline(fp);
        return CMD_ERR;
    }
    char tok[80], name[80];
    auto usage = [&](int kk) {
        if (kk != TK_EOL && kk != TK_EOF && kk != TK_ABORT) skipline(fp);
        rprintf("Usage is: matin5 <matrix name> <period> \n");
        return CMD_ERR;
    };
    int k = readnext(tok, fp);
    if (k != TK_WORD) return usage(k);
    std::snprintf(name, sizeof name, "%s", tok);
    k = readnext(tok, fp);
    if (k != TK_NUMBER) return usage(k);
    const float date = static_cast<float>(std::strtod(tok, nullptr));
    const int t = vam->periodindex(date, false);
    if (t < 0) {
        rprintf("Cannot load matrix for period %s.\nStartDate = %s  EndDate = %s.\n", datetext(date).c_str(),
                datetext(vam->getFirstYear()).c_str(), datetext(vam->getLastYear()).c_str());
        skipline(fp);
        return CMD_ERR;
    }
    const int e = vam->find(name);
    if (e < 0) {
        rprintf("Cannot find matrix name. \n");
        skipline(fp);
        return CMD_ERR;
    }
    if (vam->getType(e) == 'p') {
        rprintf("matin5 does not work with packed matrices.\n");
        skipline(fp);
        return CMD_ERR;
    }
    int w = 9, iw = 4;
    k = readnext(tok, fp);
    if (k == TK_NUMBER) {
        w = std::atoi(tok);
        k = readnext(tok, fp);
        if (k == TK_NUMBER) {
            k = readnext(tok, fp);
            if (k == TK_NUMBER) iw = std::atoi(tok);
        }
    }
    // punch5 widens its fields as far as its widest number needs, which for
    // a float at 7 decimals is 48 characters; wider fields cannot come from it.
    if (w < 1 || w > MATIN5FIELD || iw < 1 || iw > MATIN5FIELD) return usage(k);
    storeheld(vam);
    const int rows = vam->getRows(e), cols = vam->getCols(e);
    std::vector<float> table;
    try {
        table.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0.0f);
    } catch (const std::bad_alloc&) {
        rprintf("Error exit from matin5 with matrix %s.\n", name);
        return CMD_ERR;
    }
    const size_t h = static_cast<size_t>(2 * iw + w);
    std::string line;
    bool done = false, failed = false;
    for (int lineno = 1; !done; ++lineno) {
        if (readdataline(fp, line, MATIN5LINE) != 0) break;
        if (!line.empty() && line[0] == '#') continue;
        if (!line.empty() && line[0] == ';') break;
        if (line.find("matin5") != std::string::npos) break;
        // A line longer than the reader takes would come back in pieces.
        if (line.size() >= MATIN5LINE && line.back() != '\n') {
            rprintf("\nError:  in matin5, line %d is longer than %d characters.\n", lineno, static_cast<int>(MATIN5LINE));
            while (line.back() != '\n' && readdataline(fp, line, MATIN5LINE) == 0) {
            }
            failed = true;
            continue;
        }
        const size_t len = textlen(line);
        for (size_t j = 0; j < 5; ++j) {
            const size_t pc = 5 + h * j;  // where the entry's row field begins, as punch5 writes it
            if (pc < line.size()) {
                if (line[pc] == '#') break;
                if (line[pc] == ';') {
                    done = true;
                    break;
                }
            }
            if (pc + 1 < line.size() && line[pc + 1] == ';') {
                done = true;
                break;
            }
            // A line that ends before an entry ends the data; one that ends
            // inside an entry has lost part of it.
            if (len < pc + h) {
                if (len > pc && hasdata(line.substr(pc))) {
                    rprintf("\nError:  in matin5, entry %d of line %d is cut short:\n%s\n", static_cast<int>(j) + 1,
                            lineno, shown(line).c_str());
                    failed = true;
                } else if (!failed && matin5takes(fp, false, MATIN5LINE, h, iw, w) == 1) {
                    // More entries after the line that ended the data: writing
                    // the matrix now would zero the cells they hold, and they
                    // would run as commands. The period is left as it was and
                    // the entry lines (and their ';') are passed over.
                    rprintf("\nError:  in matin5, line %d ends the data, but line %d holds more entries:\n%s\n",
                            lineno, lineno + 1, shown(line).c_str());
                    failed = true;
                    while (matin5takes(fp, true, MATIN5LINE, h, iw, w) == 1) {
                    }
                }
                done = true;
                break;
            }
            if (!hasdata(line.substr(pc, h))) continue;  // blanks hold no entry
            int row = 0, col = 0;
            double v = 0;
            const bool rowok = matin5int(line.substr(pc, static_cast<size_t>(iw)), row);
            if (rowok && row == 0) continue;  // an empty entry
            if (!rowok || !matin5int(line.substr(pc + static_cast<size_t>(iw), static_cast<size_t>(iw)), col) ||
                !matin5float(line.substr(pc + 2 * static_cast<size_t>(iw), static_cast<size_t>(w)), v)) {
                rprintf("\nError:  in matin5, cannot read entry %d of line %d:\n%s\n", static_cast<int>(j) + 1, lineno,
                        shown(line).c_str());
                failed = true;
                break;
            }
            if (row >= 1 && row <= rows && col >= 1 && col <= cols) {
                table[static_cast<size_t>(row - 1) * cols + static_cast<size_t>(col - 1)] = static_cast<float>(v);
            } else {
                rprintflong("Entry out of range in line %d.\n ", lineno);
                rprintf("Year: %f, Row: %d, Column: %d\n", static_cast<double>(date), row, col);
                rprintf("First Row: %d, Last Row: %d, First Col: %d, Last Col: %d\n", 1, rows, 1, cols);
                rprintf("Entry:  %s\n", shown(line).c_str());
                failed = true;
            }
        }
    }
    // A value that could not be taken fails the command and leaves the period
    // as it was, rather than writing the matrix without it.
    if (failed) {
        rprintf("Matrix %s for period %s is not changed.\n", name, datetext(date).c_str());
        return CMD_ERR;
    }
    return writeok(vam, vam->floatpos(t, e), table.data(), table.size(), name) ? CMD_OK : CMD_ERR;
}

// ---------------------------------------------------------------------------
// fvread

CmdStatus fvreadcmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = fpof(src);
    if (nodatalines(fp, "fvread")) {
        skipline(fp);
        return CMD_ERR;
    }
    char tok[80], name[80];
    auto refuse = [&](const std::string& text) {
        rprintf("%s", text.c_str());
        pausebox("Hit a key to continue", "");
        return CMD_ERR;
    };
    int k = readnext(tok, fp);
    if (k != TK_WORD) return refuse("Usage is: fvread <vector_name> <period> [skip]\n");
    std::snprintf(name, sizeof name, "%s", tok);
    if (readnext(tok, fp) != TK_NUMBER) return refuse("Need period value\n");
    const float date = static_cast<float>(std::strtod(tok, nullptr));
    storeheld(vam);
    int skip = 0;
    k = readnext(tok, fp);
    if (k == TK_NUMBER) {
        const double x = std::strtod(tok, nullptr);
        skip = x < MASKLEN ? static_cast<int>(x) : MASKLEN;
    }
    const int e = vam->find(name);
    if (e < 0 || (vam->getType(e) != 'v' && vam->getType(e) != 'l'))
        return refuse(kformat("%s is not a vector name.\n", name));
    const int t = vam->periodindex(date, true);
    if (t < 0) return CMD_ERR;
    const size_t size = static_cast<size_t>(std::max(0LL, vam->getSize(e)));
    std::vector<float> v(size);
    std::string line;
    size_t got = 0;
    if (nextline(fp, line, -1) == 0) {
        int16_t p = static_cast<int16_t>(std::min<size_t>(static_cast<size_t>(skip), line.size()));
        while (got < size && readfloatnum(line, fp, &p, skip, &v[got]) == 0) ++got;
    }
    if (got < size) {
        rprintf("Out of data in fvread. Read %d items.\n", static_cast<int>(got));
        return CMD_ERR;
    }
    return writeok(vam, vam->floatpos(t, e), v.data(), v.size(), name) ? CMD_OK : CMD_ERR;
}
