// The data-entry commands: series typed as numbers after the command, one at a
// time or in columns, updates by expression and the frequency commands. Every
// series they make goes to the workspace bank with its frequency set first.
#include "series/dataentry.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "series/getseries.h"
#include "lang/groupspec.h"
#include "series/missing.h"
#include "series/prcmd.h"
#include "series/rhs.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

namespace {

// A read interrupted by Escape or a cancelled question stops the script.
constexpr int ABORTSTATUS = CMD_ESC;

int storeentered(const char* name, const float* x) {
    // Input that stopped on an error of the reader (a number too long to
    // read, an item that could not be expanded) is not what was written:
    // the series keeps what it held.
    if (inputfailed) return -1;
    if (wssetfreq(curfreq) < 0) return -1;
    return wsaddser(name, x) < 0 ? -1 : 0;
}

// The name line of data and monup, shown unless the line was typed or echoed.
void showname(const char* name) {
    if (boxinput != 'y' && !addprintflag) rprintf("data %-20s\n", name);
}


// A line of advice for the two slips that give junk most often: a quarter or
// month written with a letter, and an exponent with a small e.
std::string junkadvice(const std::string& item) {
    size_t i = 0;
    while (i < item.size() && isdigit_k(static_cast<unsigned char>(item[i]))) ++i;
    if (i == 4 && i + 1 < item.size()) {
        const char letter = static_cast<char>(item[i] | 0x20);
        size_t j = i + 1;
        while (j < item.size() && isdigit_k(static_cast<unsigned char>(item[j]))) ++j;
        const int period = j - i - 1 <= 2 ? std::atoi(item.c_str() + i + 1) : 0;
        if (j == item.size() && ((letter == 'q' && period >= 1 && period <= 4) ||
                                 (letter == 'm' && period >= 1 && period <= 12))) {
            const std::string date = letter == 'q' ? kformat("%.4s.%d", item.c_str(), period)
                                                   : kformat("%.4s.%03d", item.c_str(), period);
            return kformat("A date is written %s, not %s.\n", date.c_str(), item.c_str());
        }
    }
    const size_t e = item.find('e');
    if (e != std::string::npos && e > 0) {
        char* stop = nullptr;
        std::strtod(item.c_str(), &stop);
        if (stop && *stop == 0) {
            std::string capital = item;
            capital[e] = 'E';
            return kformat("Write the exponent with a capital E: %s.\n", capital.c_str());
        }
    }
    return "";
}

int junk(const char* tok) {
    const std::string item = typedword(tok);
    rprintf("\nError:  in data command, Junk on data line: \"%s\".\n", item.c_str());
    const std::string advice = junkadvice(item);
    if (!advice.empty()) rprintf("%s", advice.c_str());
    return -1;
}

// The array holds WORKLEN values; a block that runs past it is refused
// rather than written beyond the array.
int toomany() {
    rprintf("\nError:  in data command, more than %d values from the workspace start.\n", WORKLEN);
    return -1;
}

// A value whose place lies past the workspace's last observation would be
// dropped when the series is stored: the block is refused instead, naming the
// value's date and the last date the workspace holds at that frequency.
int pastend(int idx) {
    KDate start;
    start.setmonth(wsbaseyear, wsfirstmonth, curfreq > 0 ? curfreq : 1);
    rprintf("\nError:  in data command, a value for %s, past the end of the workspace (%s).\n",
            (start + idx).text('4').c_str(), (start + (nobs - 1)).text('4').c_str());
    return -1;
}

void fillmissing(float* x, int n) {
    for (int i = 0; i < n; ++i) x[i] = MISSING;
}

// The observation index of a data date. A year below 1900 is read as years
// since 1900 (90 is 1990), but a four-digit year below 1900 is a date before
// any workspace: taken so, 1800 would put the values 1900 years on, out of
// sight, and the series would be made all missing without a word.
int dataobsno(double date) {
    if (date >= 1000.0 && date < 1900.0) return -1;
    return obsno(date);
}
}  // namespace

int readdata(float* x, CmdSource* src, int wantfreq, bool toworkspace) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    // A date of another frequency would put the values at the wrong periods
    // and relabel the whole series with that frequency.
    auto wrongfreq = [&]() {
        if (wantfreq <= 0 || curfreq == wantfreq) return false;
        // A date glued to letters (1990m3) is a slip in writing the date,
        // which the junk message explains.
        if (typedword(tok) != tok) {
            junk(tok);
            return true;
        }
        rprintf("\nError:  in data command, the date %s does not fit the series' %d observations per year.\n", tok,
                wantfreq);
        return true;
    };
    int idx = 0;
    bool dated = false;  // the start date was on the command line
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_NUMBER) {
        const double date = std::strtod(tok, nullptr);
        idx = dataobsno(date);
        if (idx == -1) {
            rprintf("\nError:  the data series that you are attempting to read\nbegins in %f, but the workspace begins in %d.\n",
                    date, wsbaseyear);
            return -1;
        }
        if (wrongfreq()) return -1;
        while (idx < 0) {
            getnum(fp);
            ++idx;
        }
        dated = true;
    } else {
        ungettoken();
    }

    // Returns 1 when a value line follows, 0 at the end of the data, or a status.
    auto linestart = [&]() -> int {
        for (;;) {
            int kk = gettoken(tok, fp, 0, 78);
            if (kk == TK_EOL) continue;
            if (kk == TK_ABORT) return ABORTSTATUS;
            if (kk == TK_WORD || kk == TK_STRING || kk == TK_EOF) {
                ungettoken();
                return kk == TK_EOF && inputfailed ? -1 : 0;
            }
            if (kk == ';') return 0;
            if (kk != TK_NUMBER) return junk(tok);
            idx = dataobsno(std::strtod(tok, nullptr));
            if (idx >= 0 && wrongfreq()) return -1;
            if (idx < 0) {
                rprintf("Date before beginning of workspace\n");
                skipline(fp);
                continue;
            }
            return 1;
        }
    };

    if (!dated) {
        int r = linestart();
        if (r != 1) return r;
    }
    bool negate = false;
    for (;;) {
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_NUMBER || k == '?') {
            if (idx >= WORKLEN) return toomany();
            if (toworkspace && idx >= nobs) return pastend(idx);
            float v = MISSING;
            if (k == TK_NUMBER) {
                double d = std::strtod(tok, nullptr);
                v = static_cast<float>(negate ? -d : d);
            }
            x[idx++] = v;
            negate = false;
        } else if (k == '-') {
            if (negate && idx > 0) {
                x[idx - 1] = -x[idx - 1];
                negate = false;
            } else {
                negate = true;
            }
        } else if (k == TK_EOL) {
            if (dated) continue;
            int r = linestart();
            if (r != 1) return r;
        } else if (k == ';') {
            return 0;
        } else if (k == TK_EOF) {
            ungettoken();
            return inputfailed ? -1 : 0;
        } else if (k == TK_ABORT) {
            return ABORTSTATUS;
        } else {
            return junk(tok);
        }
    }
}

CmdStatus datacmd(CmdSource* src, const CmdEntry&) {
    static float x[WORKLEN];
    char name[80];
    if (gettoken(name, fpof(src), 0, 78) != TK_WORD) {
        rprintf("No name on data command.\n");
        pausebox("Hit a key to continue", "");
        return CMD_ERR;
    }
    showname(name);
    fillmissing(x, MAXOBS);
    x[MAXOBS] = 0.0f;
    int r = readdata(x, src, 0, true);
    if (r != 0) {
        rprintf("\nError:  in data command.\n");
        return r;
    }
    return storeentered(name, x);
}

CmdStatus updatecmd(CmdSource* src, const CmdEntry&) {
    static float x[WORKLEN];
    char name[80];
    if (gettoken(name, fpof(src), 0, 78) != TK_WORD) {
        rprintf("No name on data command.\n");
        return CMD_ERR;
    }
    fillmissing(x, WORKLEN);
    if (getseries(name, x, nullptr, src, 1) != 0) return CMD_ERR;
    const int freq = curfreq;
    // What was read before an error or a cancel is kept, but the script must
    // learn of the failure: the reader's status is the command's. The series
    // keeps its own frequency whatever dates the lines held.
    const int r = readdata(x, src, freq, true);
    curfreq = freq;
    if (storeentered(name, x) != 0) return CMD_ERR;
    if (saveflag == 'y') {
        int p = prseries(name, 'n', nullptr, src);
        if (p != 0) return p;
    }
    return r;
}

CmdStatus monupcmd(CmdSource* src, const CmdEntry&) {
    static float x[WORKLEN];
    FILE* fp = fpof(src);
    char name[80], tok[LINEBUF_SIZE];
    if (gettoken(name, fp, 0, 78) != TK_WORD) {
        rprintf("No name on data command\n");
        return CMD_ERR;
    }
    showname(name);
    fillmissing(x, WORKLEN);
    if (getseries(name, x, nullptr, src, 1) != 0) return CMD_ERR;
    int k = 0;
    for (;;) {
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_EOL) continue;
        if (k == TK_ABORT) return ABORTSTATUS;
        if (k == TK_WORD || k == TK_STRING || k == ';' || k == TK_EOF) break;
        if (k != TK_NUMBER) {
            rprintf("Junk on data line\n");
            return CMD_ERR;
        }
        int idx = obsno(std::strtod(tok, nullptr));
        if (idx < 0 || idx >= MAXOBS) {
            rprintf("Error in date on data line.\n");
            return CMD_ERR;
        }
        x[idx] = MISSING;
        int inquarter = 0;
        bool negate = false;
        for (;;) {
            k = gettoken(tok, fp, 0, 78);
            if (k == '-') {
                negate = true;
                continue;
            }
            if (k != TK_NUMBER) break;
            double v = std::strtod(tok, nullptr);
            if (negate) v = -v;
            negate = false;
            x[idx] = static_cast<float>(static_cast<double>(x[idx]) + v);
            if (++inquarter == 3) {
                x[idx] = static_cast<float>(static_cast<double>(x[idx]) / 3.0);
                inquarter = 0;
                ++idx;
                if (idx >= MAXOBS) {
                    rprintf("Error in date on data line.\n");
                    return CMD_ERR;
                }
                x[idx] = MISSING;
            }
        }
        if (inquarter != 0) {
            if (k == TK_EOL)
                rprintf("All observations for a quarter must be on the same line.\n");
            else
                rprintf("all observations for a quarter must be on the same line.\n");
            return CMD_ERR;
        }
        if (k == TK_EOL) continue;
        if (k == TK_ABORT) return ABORTSTATUS;
        if (k == TK_WORD || k == TK_STRING || k == ';' || k == TK_EOF) break;
        rprintf("Junk on data line\n");
        return CMD_ERR;
    }
    if (k != ';') ungettoken();
    return storeentered(name, x) != 0 ? CMD_ERR : CMD_OK;
}

namespace {
int matformat() {
    rprintf("format: matdata <rootname(group)> <start_date>\n");
    return CMD_ERR;
}

// matdata root(group) date: one line of values per member of the group.
int matroot(CmdSource* src) {
    static float x[WORKLEN];
    FILE* fp = fpof(src);
    char root[80], tok[LINEBUF_SIZE];
    if (gettoken(root, fp, 0, 78) != TK_WORD) return matformat();
    if (gettoken(tok, fp, 0, 2) != '(') return matformat();
    std::vector<int16_t> members;
    if (readgroup(src, nullptr, members) < 0) return CMD_ERR;
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) return matformat();
    const int start = obsno(std::strtod(tok, nullptr));
    // A start outside the workspace would place values outside the array.
    if (start < 0 || start >= MAXOBS) {
        rprintf("Observation outside range of workspace bank. %s\n", tok);
        return CMD_ERR;
    }
    const int freq = curfreq;
    skipline(fp);
    for (int16_t m : members) {
        if (m <= 0) continue;
        fillmissing(x, WORKLEN);
        int idx = start;
        int sign = 0;
        bool linestart = true;
        for (;;) {
            int k = gettoken(tok, fp, 0, 78);
            // A member's line that begins with a word, a quoted text or ';'
            // is not data but what follows the block: the lines ran out.
            if (linestart && (k == TK_WORD || k == TK_STRING || k == ';')) {
                if (k != ';') ungettoken();
                rprintf("Insufficient data lines\n");
                return matformat();
            }
            linestart = false;
            if (k == TK_NUMBER || (k == '?' && sign == 0)) {
                if (idx < MAXOBS) {
                    double v = k == '?' ? static_cast<double>(MISSING) : std::strtod(tok, nullptr);
                    x[idx] = static_cast<float>(sign < 0 ? -v : v);
                }
                ++idx;
                sign = 0;
                continue;
            }
            if (sign != 0) return matformat();
            if (k == '+' || k == '-') {
                sign = k == '-' ? -1 : 1;
                continue;
            }
            if (k == TK_EOL) break;
            if (k == TK_EOF || k == TK_ABORT) {
                rprintf("Insufficient data lines\n");
                return matformat();
            }
            skipline(fp);
            break;
        }
        std::string name = kformat("%s%d", root, static_cast<int>(m));
        curfreq = freq;
        if (storeentered(name.c_str(), x) != 0) return CMD_ERR;
    }
    return CMD_OK;
}
}  // namespace

namespace {
// One value of a matdata row: a number (after a '-' negated) or "?" for the
// missing value. TK_NUMBER with v set, or the kind of the token that is not
// a value. Unlike getnum it never reads on into the next line.
int rowvalue(FILE* fp, char* tok, float& v) {
    bool negate = false;
    for (;;) {
        const int k = gettoken(tok, fp, 0, 78);
        if (k == '-' && !negate) {
            negate = true;
            continue;
        }
        if (k == TK_NUMBER) {
            const double d = std::strtod(tok, nullptr);
            v = static_cast<float>(negate ? -d : d);
            return TK_NUMBER;
        }
        if (k == '?' && !negate) {
            v = MISSING;
            return TK_NUMBER;
        }
        return k;
    }
}

// A row that does not hold one value for each series is refused whole:
// reading on into the next line would put values in the wrong periods and
// take the next command for data. Nothing is stored.
int badrow(FILE* fp, int k, const char* tok, int idx, int freq, int ncols) {
    KDate start;
    start.setmonth(wsbaseyear, wsfirstmonth, freq > 0 ? freq : 1);
    const bool lineend = k == TK_EOL || k == ';' || k == TK_EOF;
    if (!lineend)
        rprintf("\nError:  in matdata command, the row for %s does not hold one value for each of the %d series (at \"%s\").\n",
                (start + idx).text('4').c_str(), ncols, tok);
    else
        rprintf("\nError:  in matdata command, the row for %s does not hold one value for each of the %d series.\n",
                (start + idx).text('4').c_str(), ncols);
    if (!lineend) skipline(fp);
    return CMD_ERR;
}
}  // namespace

CmdStatus matdatacmd(CmdSource* src, const CmdEntry& e) {
    constexpr int MAXCOLS = 20;
    static float cols[MAXCOLS][WORKLEN];
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_WORD) {
        ungettoken();
        return matroot(src);
    }
    bool dated = false;
    int idx = 0;
    int freq = curfreq;
    if (k == TK_NUMBER) {
        dated = true;
        idx = obsno(std::strtod(tok, nullptr)) - 1;
        freq = curfreq;
        skipline(fp);
    } else if (k != TK_EOL) {
        skipline(fp);
    }
    std::vector<std::string> names;
    for (;;) {
        k = gettoken(tok, fp, 0, 78);
        if (k != TK_WORD) break;
        if (static_cast<int>(names.size()) == MAXCOLS) {
            rprintf("No more than 20 series allowed on matdat command.\n");
            return CMD_ERR;
        }
        names.emplace_back(tok);
    }
    if (k != TK_EOL) ungettoken();
    const int ncols = static_cast<int>(names.size());
    for (int c = 0; c < ncols; ++c) fillmissing(cols[c], WORKLEN);

    for (;;) {
        if (dated) {
            // A row that holds nothing but the end of the data ends it; an
            // empty line is no row.
            k = gettoken(tok, fp, 0, 78);
            if (k == TK_EOL) continue;
            if (k == ';' || k == TK_EOF || k == TK_ABORT) break;
            if (k == TK_WORD || k == TK_STRING) {
                ungettoken();
                break;
            }
            ungettoken();
            ++idx;
        } else {
            k = gettoken(tok, fp, 0, 78);
            if (k == TK_EOL) continue;
            if (k != TK_NUMBER) {
                if (k != ';') ungettoken();
                break;
            }
            idx = obsno(std::strtod(tok, nullptr));
            freq = curfreq;
        }
        if (idx >= nobs) {
            rprintf("Observation outside range of workspace bank. %s\n", lasttoken);
            return CMD_ERR;
        }
        if (idx < 0) {
            // The row is skipped and the rows after it are read, dated or
            // not, as data does with a line dated before the workspace.
            rprintf("Observation outside range of workspace bank. %s\n", lasttoken);
            skipline(fp);
            continue;
        }
        for (int c = 0; c < ncols; ++c) {
            float v = 0;
            k = rowvalue(fp, tok, v);
            if (k == TK_ABORT) return ABORTSTATUS;
            if (k != TK_NUMBER) return badrow(fp, k, tok, idx, freq, ncols);
            cols[c][idx] = v;
        }
        k = gettoken(tok, fp, 0, 78);
        if (k == ';') break;
        if (k == TK_EOL) continue;
        // One more value than there are series: the row does not match the
        // names, and the value would be lost.
        if (k == TK_NUMBER || k == '?' || k == '-') return badrow(fp, k, tok, idx, freq, ncols);
        ungettoken();
        break;
    }

    static float old[WORKLEN];
    for (int c = 0; c < ncols; ++c) {
        if (e.k1 == 'u') {
            fillmissing(old, WORKLEN);
            if (getseries(names[static_cast<size_t>(c)].c_str(), old, nullptr, nullptr, 1) != 0) return CMD_ERR;
            for (int t = 0; t < nobs; ++t)
                if (!ismissing(cols[c][t])) old[t] = cols[c][t];
            std::memcpy(cols[c], old, sizeof old);
        }
        curfreq = freq;
        if (storeentered(names[static_cast<size_t>(c)].c_str(), cols[c]) != 0) return CMD_ERR;
    }
    return CMD_OK;
}

CmdStatus bupcmd(CmdSource* src, const CmdEntry&) {
    static float x[WORKLEN], v[WORKLEN];
    FILE* fp = fpof(src);
    char name[80], tok[80];
    if (gettoken(name, fp, 0, 78) != TK_WORD) {
        rprintf("Bad format; see help menu\n");
        return CMD_ERR;
    }
    fillmissing(x, WORKLEN);
    int oldfreq = 0;
    const int got = getseries(name, x, nullptr, src, 1);
    // A series that cannot be read is an error, never a new one.
    if (got == GS_READERROR) return CMD_ERR;
    if (got != 0)
        fillmissing(x, WORKLEN);
    else
        oldfreq = curfreq;
    if (gettoken(tok, fp, 0, 2) != '=') {
        rprintf("Supplied = sign\n");
        ungettoken();
    }
    static char text[LINEBUF_SIZE];
    char* cur = text;
    int r = rhs(v, src, cur, text + sizeof text);
    if (r == CMD_ERR) {
        rprintf("Error in bup command; check parentheses.\n");
        return CMD_ERR;
    }
    if (r == CMD_ESC) return CMD_ESC;
    if (r == 0) warnunused(src);
    for (int t = 0; t < nobs; ++t)
        if (!ismissing(v[t])) x[t] = v[t];
    // An expression of constants has no frequency; the series keeps its own.
    if (curfreq == 0) curfreq = oldfreq;
    return storeentered(name, x) != 0 ? CMD_ERR : CMD_OK;
}

CmdStatus freqcmd(CmdSource* src, const CmdEntry&) {
    static float x[WORKLEN];
    FILE* fp = fpof(src);
    char name[80], tok[80];
    if (gettoken(name, fp, 0, 78) != TK_WORD) return CMD_ERR;
    if (getseries(name, x, nullptr, src, 1) != 0) return CMD_ERR;
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        ungettoken();
        rprintf("%s has %d observations per year.\n", name, curfreq);
        skipcmd(fp);
        return CMD_OK;
    }
    curfreq = std::atoi(tok);
    return storeentered(name, x) != 0 ? CMD_ERR : CMD_OK;
}

CmdStatus dfreqcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_NUMBER) {
        int n = std::atoi(tok);
        if (n == 0 || n == 1 || n == 2 || n == 4 || n == 6 || n == 12) {
            dfreq = n;
            return CMD_OK;
        }
        rprintf("\n.incorrect frequency %d\n", n);
        return CMD_ERR;
    }
    if (k == TK_EOL || k == TK_EOF || k == ';') {
        rprintf("\ndefault frequncy: %d\n", dfreq);
        return CMD_OK;
    }
    rprintf("\ndfreq format: dfreq [0|1|2|4|6|12]\n");
    return CMD_ERR;
}
