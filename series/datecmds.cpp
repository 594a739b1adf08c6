// The date ranges and the date-number conversions.
#include "series/datecmds.h"

#include <cmath>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include <cstdlib>
#include <cstring>
#include <utility>
#include "series/workspace.h"

// Turns command-line date tokens into the date ranges held in these global arrays, and converts
// between date numbers and observation indexes. The handlers store a range as they read it, so an
// entry cut short can leave its earlier dates changed. Just the f range is tested against the
// workspace here, through the KDate form kept beside each float. The two conversions are tied
// together by curfreq: obsno sets it from the decimals of a date, and dateno reads it, so dateno
// depends on which frequency was set last.
float fdates[2] = {-1.0f, -1.0f};
KDate fdatek[2];
float tdates[2] = {0.0f, 0.0f};
KDate tdatek[2];
float gdates[3] = {0.0f, 0.0f, 0.0f};
float rdates[3] = {0.0f, 0.0f, 0.0f};

// Writes the float and its KDate together, so the range tests, which read fdatek, see the same
// date as the code that reads fdates. Zero is converted like a date; just negative numbers mean
// unset.
void setfdate(int i, float datenumber) {
    fdates[i] = datenumber;
    fdatek[i] = datenumber < 0 ? KDate() : KDate(datenumber);
}

// Both forms are copied as they stand, so the destructor restores the exact earlier pair without
// converting the floats again.
FdatesGuard::FdatesGuard() {
    for (int i = 0; i < 2; ++i) {
        f_[i] = fdates[i];
        k_[i] = fdatek[i];
    }
}

FdatesGuard::~FdatesGuard() {
    for (int i = 0; i < 2; ++i) {
        fdates[i] = f_[i];
        fdatek[i] = k_[i];
    }
}

int isnumchar(int c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// With no date, first and last keep the caller's values. On -1 both have already been overwritten.
// Two equal dates are accepted and return 2.
int xlDatesArg(CmdSource* src, KDate& first, KDate& last) {
    char tok[LINEBUF_SIZE];
    FILE* fp = fpof(src);
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        ungettoken();
        return 0;
    }
    first = KDate(static_cast<float>(std::strtod(tok, nullptr)));
    last = first;
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        ungettoken();
        return 1;
    }
    last = KDate(static_cast<float>(std::strtod(tok, nullptr)));
    if (last < first) return -1;
    return 2;
}

int obsno(double datenumber) {
    // Two-digit years count from 1900, for the base year and the date alike: 90.1 is read as
    // 1990.1.
    double b = wsbaseyear < 1900 ? wsbaseyear + 1900 : wsbaseyear;
    double d = datenumber < 1900 ? datenumber + 1900 : datenumber;
    if (b > d + 0.00001) return -1;
    // Floats near 1990 are about 0.00012 apart, so 1990.012 is held as roughly 1990.01196 and
    // would truncate to month 11. The small addition lifts it past .012 without reaching the next
    // thousandth.
    float df = static_cast<float>(d) + 0.0003f;
    // A NaN gets past the comparison above, since comparing with it is false, and must stop here
    // before the conversions to integer.
    if (!std::isfinite(df)) return -1;
    double y = std::trunc(static_cast<double>(df));
    long f = static_cast<long>(std::trunc(1000.0 * static_cast<double>(df)) - 1000.0 * y);
    int period = 0, start = 0;
    if (f >= 1 && f <= 13) {
        curfreq = 12;
        period = static_cast<int>(f);
        start = wsfirstmonth;
    } else if (f >= 14 && f <= 449) {
        curfreq = 4;
        period = static_cast<int>(f / 100);
        // Turns the first month into the quarter that contains it: month 4 gives (4 - 1) / 3 + 1 =
        // 2.
        start = (wsfirstmonth - 1) / 3 + 1;
    } else if (f > 450) {
        curfreq = 2;
        // Half-years are written .5 and .6: f = 500 gives period 1 and f = 600 gives period 2.
        period = static_cast<int>((f - 400) / 100);
        start = (wsfirstmonth - 1) / 6 + 1;
    } else {
        // No decimals (and the undefined .450): an annual date.
        curfreq = 1;
    }
    double idx = std::trunc((y - b) * curfreq + period - start);
    // Converting a double outside the range of int is undefined, so huge dates are held at a limit
    // first.
    if (idx > 1e9) idx = 1e9;
    if (idx < -1e9) idx = -1e9;
    return static_cast<int>(idx);
}

// Counts index 0 as period 1 of the base year. The result depends on curfreq, so it must already
// hold the wanted frequency.
double dateno(int index) {
    int b = wsbaseyear < 1900 ? wsbaseyear + 1900 : wsbaseyear;
    if (curfreq == 1) return b + index;
    if (curfreq == 4 || curfreq == 12) {
        int p = (index + 1) % curfreq;
        int y = b + (index + 1) / curfreq;
        // The last period of a year leaves remainder 0 and a year one too high. Quarterly from
        // 1990, index 3 gives p = 0 and y = 1991, corrected to 1990.4.
        if (p == 0) {
            p = curfreq;
            --y;
        }
        return curfreq == 4 ? y + p / 10.0 : y + p / 1000.0;
    }
    if (curfreq != 0) rprintf("number of observations per year must be either 1, 4, or 12 in dateno.\r\n");
    return -1;
}

namespace {

int fdateserror() {
    rprintf("\nError:  in fdate command.\n");
    rprintf("Format is: fdate <begin date> [stop date]\r\n");
    rprintf("       Or: fdate off\r\n");
    rprintf("Dates invalid in fdate command\r\n");
    return CMD_ERR;
}

int invalidfdates() {
    rprintf("Dates invalid in fdate command\r\n");
    return CMD_ERR;
}

// The first date must lie in the workspace.
int checkfirst() {
    int i = fdatek[0].wsindex();
    if (i < 0) {
        rprintf("\nError:  First date is before start date in k.cfg.\n");
        rprintf("Modify k.cfg and restart Kuvo.\n");
        return invalidfdates();
    }
    if (i >= nobs) {
        rprintf("\nError:  not enough observations available (%d).\n", nobs);
        rprintf("First date comes %d observations after start date in k.cfg.\n", i);
        rprintf("Modify k.cfg and restart Kuvo.\n");
        return invalidfdates();
    }
    return CMD_OK;
}

// A signed amount after '+' or '-': true with the amount, false when no number follows.
bool signedamount(FILE* fp, int sign, double& amount) {
    char tok[80];
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) return false;
    amount = sign == '-' ? -std::strtod(tok, nullptr) : std::strtod(tok, nullptr);
    return true;
}
}  // namespace

CmdStatus fdatescmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[80];
    int k = gettoken(tok, fp, 0, 78);
    if (k == '+' || k == '-') {
        double d;
        if (!signedamount(fp, k, d)) return fdateserror();
        setfdate(0, static_cast<float>(fdates[0] + d));
    } else {
        ungettoken();
        k = gettoken(tok, fp, 0, 78);
        if (k != TK_NUMBER) {
            if (k == TK_WORD && std::strcmp(tok, "off") == 0) {
                setfdate(0, -1.0f);
                setfdate(1, -1.0f);
                return CMD_OK;
            }
            if (fdates[0] > 0) {
                rprintf("Current fdate: %8.3f", static_cast<double>(fdates[0]));
                if (fdates[1] > 0) rprintf(" %8.3f", static_cast<double>(fdates[1]));
                rprintf("\n");
            } else {
                rprintf("No fdates defined.\n");
            }
            rprintf("Format is: fdate <begin date> [stop date]\r\n");
            rprintf("       Or: fdate off\r\n");
            return CMD_OK;
        }
        setfdate(0, static_cast<float>(std::strtod(tok, nullptr)));
    }
    if (checkfirst() != CMD_OK) return CMD_ERR;

    k = gettoken(tok, fp, 0, 78);
    if (k == '+' || k == '-') {
        double d;
        if (!signedamount(fp, k, d)) return fdateserror();
        // The shifted date is tested in a local and stored only when it passes, so a refused shift
        // leaves the last date as it was. An unset last date (-1) cannot be shifted.
        const float moved = static_cast<float>(fdates[1] + d);
        KDate m(moved);
        // A moved last date must stay in the workspace and not before the first.
        int i = m.wsindex();
        if (fdates[1] < 0 || m.frequency != fdatek[0].frequency || i < 0 || i >= nobs || (m < fdatek[0]) != 0) {
            rprintf("\nError:  the last fdate (%8.3f) would lie outside the workspace or before the first.\n",
                    static_cast<double>(moved));
            return invalidfdates();
        }
        setfdate(1, moved);
        return CMD_OK;
    }
    ungettoken();
    k = gettoken(tok, fp, 0, 78);
    if (k != TK_NUMBER) {
        // Giving just a first date clears any earlier last date, so the range is open at its end.
        setfdate(1, -1.0f);
        return CMD_OK;
    }
    setfdate(1, static_cast<float>(std::strtod(tok, nullptr)));
    if ((fdatek[1] < fdatek[0]) != 0) {
        rprintf("\nError:  Date 2 is before Date 1.\n");
        return invalidfdates();
    }
    int i = fdatek[1].wsindex();
    if (i >= nobs) {
        rprintf("\nError:  too many observations required.\n");
        rprintf("%d required, %d available.  Modify k.cfg and restart Kuvo.\n", i, nobs);
        return invalidfdates();
    }
    if (fdatek[1].frequency != fdatek[0].frequency) {
        rprintf("\nError:  frequency of first date does not match frequency of second.\n");
        return invalidfdates();
    }
    return CMD_OK;
}

CmdStatus tdatescmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[80];
    int k = gettoken(tok, fp, 0, 78);
    // Any word starting with 'a' selects all dates; the stored print dates are kept, just switched
    // off by the flag.
    if (k == TK_WORD && tok[0] == 'a') {
        tdatesflag = 'n';
        alldatesflag = 'y';
        return CMD_OK;
    }
    if (k == TK_NUMBER) {
        tdates[0] = static_cast<float>(std::strtod(tok, nullptr));
        if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
            rprintf("\r\nNeed two dates.\r\n");
            return CMD_ERR;
        }
        tdates[1] = static_cast<float>(std::strtod(tok, nullptr));
        echoline(0, 'a', 0);
        // Set only once both dates are read, so a missing second date does not switch the print
        // range on.
        tdatesflag = 'y';
        return CMD_OK;
    }
    rprintf("Present print dates are %7.3f %7.3f\r\n", static_cast<double>(tdates[0]), static_cast<double>(tdates[1]));
    return (k == TK_EOL || k == TK_EOF) ? CMD_OK : CMD_ERR;
}

CmdStatus gdatescmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[80];
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_WORD && tok[0] == 'a') {
        gdatesflag = 'n';
        alldatesflag = 'y';
        return CMD_OK;
    }
    if (k == TK_NUMBER) {
        gdates[0] = static_cast<float>(std::strtod(tok, nullptr));
        gdatesflag = 'y';
        if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
            rprintf("\r\nNeed at least two dates.\r\n");
            return CMD_ERR;
        }
        gdates[1] = static_cast<float>(std::strtod(tok, nullptr));
        if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
            // With two dates the middle and last coincide: 1980 1990 is stored as 1980, 1990,
            // 1990.
            gdates[2] = gdates[1];
            return CMD_OK;
        }
        gdates[2] = static_cast<float>(std::strtod(tok, nullptr));
        // Puts the middle and last dates in order: 1980 1995 1990 becomes 1980, 1990, 1995. The
        // first date is not compared.
        if (gdates[2] < gdates[1]) std::swap(gdates[1], gdates[2]);
        echoline(0, 'a', 0);
        return CMD_OK;
    }
    rprintf("Present graph dates are %7.3f %7.3f %7.3f\r\n", static_cast<double>(gdates[0]),
            static_cast<double>(gdates[1]), static_cast<double>(gdates[2]));
    return (k == TK_EOL || k == TK_EOF) ? CMD_OK : CMD_ERR;
}

CmdStatus limitscmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[80];
    auto present = [&]() {
        rprintf("Present limits are %7.3f %7.3f %7.3f\r\n", static_cast<double>(rdates[0]),
                static_cast<double>(rdates[1]), static_cast<double>(rdates[2]));
    };
    // One limit: 1 set, 0 no number followed (kind in *last).
    auto readlimit = [&](int i, int& last) {
        int k = gettoken(tok, fp, 0, 78);
        if (k == '+' || k == '-') {
            double d;
            if (!signedamount(fp, k, d)) {
                // Marks a sign with no number after it, which the caller answers with the present
                // limits and an error. Other token kinds are passed on, so that an empty line can
                // count as a plain query.
                last = -2;
                return 0;
            }
            // A signed amount moves the stored value of the same slot, not the limit just typed
            // before it: with 1970 1985 1990 stored, entering 1975 1988 +1 gives a forecast end of
            // 1991.
            rdates[i] = static_cast<float>(rdates[i] + d);
            return 1;
        }
        if (k == TK_NUMBER) {
            rdates[i] = static_cast<float>(std::strtod(tok, nullptr));
            return 1;
        }
        last = k;
        return 0;
    };
    int last = 0;
    if (!readlimit(0, last)) {
        present();
        if (last == -2) return CMD_ERR;
        if (last == TK_EOL || last == TK_EOF) return CMD_OK;
        return last == TK_ABORT ? CMD_ESC : CMD_ERR;
    }
    if (!readlimit(1, last)) {
        if (last == -2) {
            present();
            return CMD_ERR;
        }
        rprintf("\r\nNeed at least two dates in limits command\r\n");
        return CMD_ERR;
    }
    if (!readlimit(2, last)) {
        if (last == -2) {
            present();
            return CMD_ERR;
        }
        // Without a third limit the forecast end falls back to the last regression date, replacing
        // any earlier forecast end.
        rdates[2] = rdates[1];
    }
    return CMD_OK;
}
