// Fisher chain indexes. The component series come in pairs (the i-th name of
// the first half with the i-th of the second half); the indexes are chained
// period by period over the fdates range and scaled at a base date.
#include "series/chainindex.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "series/atfuncs.h"
#include "series/databank.h"
#include "series/getseries.h"
#include "lang/groupspec.h"
#include "series/kdate.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {
// Turns a parsed list of series into quantity and price indexes, each link being the geometric
// mean of a base-weighted and a current-weighted relative. atchain and atchwt run the same path:
// readchainargs collects the names and base date, chainrange turns dates into workspace positions,
// readcomponents loads the values, and the links are multiplied up and rescaled at the base. Both
// store their indexes through storerange, under the shared names chwqi and chwpi, before
// writeresult hands one of them back. The frequency for storing is taken from storefreq after the
// components are read and before anything is stored.
constexpr int MAXNAMES = 3000;

// Order matters in names: with n pairs, entry i belongs with entry n + i, so callers must refuse
// an odd count before they halve the list.
struct ChainArgs {
    std::vector<std::string> names;
    KDate base;
    bool zero = false;
};

// Reads the argument list after '(' up to its ')': 0 or -1 after a message.
int readchainargs(CmdSource* src, char*& cursor, bool chwt, ChainArgs& a) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[LINEBUF_SIZE], next[80];
    bool first = true;
    auto badtext = []() {
        rprintf("Error:  when reading text in chain routine.\n");
        return -1;
    };
    // Puts the comma before every item except the first, since the commas read from the input are
    // dropped.
    auto sep = [&]() {
        if (!first) atappend(cursor, ",");
        first = false;
    };
    for (;;) {
        if (static_cast<int>(a.names.size()) >= MAXNAMES) {
            rprintf("Error:  in chain weighting routine, too many series given (more than %d).\n", MAXNAMES / 2);
            return -1;
        }
        int k = gettoken(tok, fp, 0, 78);
        if (k == ',' || k == TK_EOL) continue;
        if (k == ')') {
            atappend(cursor, ")");
            return 0;
        }
        if (k == TK_WORD) {
            sep();
            std::string stem = tok;
            // One token of lookahead tells a group from a plain name; anything but '(' is pushed
            // back for the next round.
            if (gettoken(next, fp, 0, 2) == '(') {
                std::string text;
                std::vector<int16_t> members;
                if (readgroup(src, &text, members) < 0) return -1;
                if (members.size() > 1501) {
                    rprintf("Error:  in chain weighting routine, too many series given (more than %d).\n", MAXNAMES / 2);
                    return -1;
                }
                // The group is echoed once in its written form while names receives each member:
                // stem q with members 1, 2 and 3 adds q1, q2 and q3.
                atappend(cursor, stem + "(\"" + text + "\")");
                for (int16_t m : members) {
                    if (m < 0) continue;
                    if (static_cast<int>(a.names.size()) >= MAXNAMES) {
                        rprintf("Error:  in chain weighting routine, too many series given (more than %d).\n",
                                MAXNAMES / 2);
                        return -1;
                    }
                    a.names.push_back(stem + std::to_string(m));
                }
            } else {
                ungettoken();
                atappend(cursor, stem);
                a.names.push_back(stem);
            }
            continue;
        }
        if (k == TK_NUMBER) {
            sep();
            atappend(cursor, tok);
            a.base = KDate(tok);
            k = gettoken(next, fp, 0, 78);
            if (k == ')') {
                atappend(cursor, ")");
                return 0;
            }
            if (!chwt || k != ',') return badtext();
            // Only the first letter is tested, so any word beginning with z turns the option on.
            if (gettoken(next, fp, 0, 78) != TK_WORD || next[0] != 'z') return badtext();
            atappend(cursor, std::string(",") + next);
            a.zero = true;
            if (gettoken(next, fp, 0, 2) != ')') return badtext();
            atappend(cursor, ")");
            return 0;
        }
        return badtext();
    }
}

void printnames(const std::vector<std::string>& names, size_t from, size_t to) {
    int used = 0;
    for (size_t i = from; i < to; ++i) {
        const int len = static_cast<int>(names[i].size()) + 1;
        // Each name costs its length plus the leading space. The test on used keeps a name too
        // long for a line from being preceded by an empty one.
        if (used > 0 && used + len > 80) {
            rprintf("\r\n");
            used = 0;
        }
        rprintf(" %s", names[i].c_str());
        used += len;
    }
    rprintf("\r\n");
}

void report(const ChainArgs& a, bool chwt, int which) {
    const size_t half = a.names.size() / 2;
    rprintf("Fisher %s chain index requested.\r\n", which == 'q' ? "quantity" : "price");
    if (chwt) {
        rprintf("There are %d nominal and quantity variables\r\n", static_cast<int>(half));
        rprintf("The nominal variables are:\r\n");
    } else {
        rprintf("There are %d quantity and price variables\r\n", static_cast<int>(half));
        rprintf("The quantity variables are:\r\n");
    }
    printnames(a.names, 0, half);
    rprintf(chwt ? "The quantity variables are:\r\n" : "The price variables are:\r\n");
    printnames(a.names, half, a.names.size());
    rprintf("The base date of the chain function is %s\r\n", a.base.text(yearformat).c_str());
    if (chwt && a.zero) rprintf("Replacing missing values with zero.\r\n");
    rprintf("Calculating...\r\n");
}

// The range: workspace index of its first date and its length. Without an
// f range, with a range outside the workspace, or with a base date of another
// frequency there is nothing to chain over.
bool chainrange(const KDate& first, const KDate& last, const KDate& base, int& off, int& count) {
    if (first.frequency == 0 || last.frequency == 0 || base.frequency != first.frequency ||
        first.frequency != last.frequency) {
        rprintf("Error:  In @chwt function, frequency for base date does not match fdates.\r\n");
        return false;
    }
    off = first.wsindex();
    count = (last - first) + 1;
    if (off < 0 || count <= 0 || off + count > MAXOBS) {
        rprintf("Error:  In @chwt function, frequency for base date does not match fdates.\r\n");
        return false;
    }
    return true;
}

// Fetches every component over the range; missing values become 0 when
// zero is set, otherwise they fail (chwt) or count as 0 (chain).
bool readcomponents(const ChainArgs& a, int off, int count, const KDate& first, bool chwt,
                    std::vector<std::vector<double>>& data) {
    // One buffer serves every series in turn, so the wanted span is copied into data before the
    // next fetch overwrites it. The buffer is indexed from the workspace start, data from the
    // start of the range.
    static float work[WORKLEN];
    data.assign(a.names.size(), std::vector<double>(static_cast<size_t>(count), 0.0));
    for (size_t i = 0; i < a.names.size(); ++i) {
        if (getseries(a.names[i].c_str(), work, nullptr, nullptr, 1) != 0) return false;
        for (int t = 0; t < count; ++t) {
            float v = work[off + t];
            if (ismissing(v)) {
                if (chwt && !a.zero) {
                    rprintf("Error:  in chwt command, there is a missing value in %s in %f.\r\n", a.names[i].c_str(),
                            static_cast<double>((first + t).tofloat()));
                    return false;
                }
                v = 0.0f;
            }
            data[i][static_cast<size_t>(t)] = v;
        }
    }
    return true;
}

// Call it right after the components are read: a bank such as CompBank sets its frequency from the
// record it fetched last, so the answer follows the last series read.
int storefreq() { return lastbank ? lastbank->freq() : curfreq; }

// Stores values over [off, off + count) with missing values elsewhere.
bool storerange(const char* name, const std::vector<double>& v, int off, int freq) {
    static float work[WORKLEN];
    // The buffer is static and still holds the previous index, so all of it is reset before the
    // new span is laid in.
    for (int i = 0; i < WORKLEN; ++i) work[i] = MISSING;
    for (size_t t = 0; t < v.size(); ++t) work[off + static_cast<int>(t)] = static_cast<float>(v[t]);
    // The frequency is set before the series is added, so that it is stored under freq and not
    // under whatever was current.
    curfreq = freq;
    return wssetfreq(freq) >= 0 && wsaddser(name, work) >= 0;
}

void writeresult(float* result, const std::vector<double>& v, int off) {
    for (int i = 0; i < nobs; ++i) result[i] = MISSING;
    for (size_t t = 0; t < v.size(); ++t) result[off + static_cast<int>(t)] = static_cast<float>(v[t]);
}
}  // namespace

int atchain(float* result, CmdSource* src, char*& cursor, int which) {
    auto failed = []() {
        rprintf("Error in chain function!\r\n");
        return -1;
    };
    if (atopen(src, cursor) != 0) return failed();
    ChainArgs a;
    // readchainargs has already printed its own message, so the general one from failed is not
    // added.
    if (readchainargs(src, cursor, false, a) != 0) return -1;
    if (a.names.size() % 2 != 0) {
        rprintf("Error in @chain function: Odd number of series: %d.\r\n", static_cast<int>(a.names.size()));
        return -1;
    }
    report(a, false, which);
    const KDate first = fdatek[0], last = fdatek[1];
    int off = 0, T = 0;
    if (!chainrange(first, last, a.base, off, T)) return -1;
    // b is the base's offset within the range, not a workspace index; it indexes PI, QI and data
    // directly.
    const int b = a.base - first;
    // The base date must be one of the chained periods.
    if (b < 0 || b >= T) {
        rprintf("Error:  In @chwt function, frequency for base date does not match fdates.\r\n");
        return -1;
    }
    std::vector<std::vector<double>> data;
    if (!readcomponents(a, off, T, first, false, data)) return failed();
    const int freq = storefreq();
    const size_t n = a.names.size() / 2;
    // The first half of the names holds quantities and the second half prices, which is why p adds
    // n to the index.
    auto q = [&](size_t i, int t) { return static_cast<float>(data[i][static_cast<size_t>(t)]); };
    auto p = [&](size_t i, int t) { return static_cast<float>(data[n + i][static_cast<size_t>(t)]); };
    std::vector<double> PI(static_cast<size_t>(T), 1.0), QI(static_cast<size_t>(T), 1.0);
    for (int t = 1; t < T; ++t) {
        // The four sums value this and the previous period's quantities at this and the previous
        // period's prices. With one pair going from price 2, quantity 10 to price 3, quantity 12,
        // they are v1 = 24, v2 = 20, v3 = 30 and v4 = 36.
        float v1 = 0, v2 = 0, v3 = 0, v4 = 0;
        for (size_t i = 0; i < n; ++i) {
            v1 += p(i, t - 1) * q(i, t);
            v2 += p(i, t - 1) * q(i, t - 1);
            v3 += p(i, t) * q(i, t - 1);
            v4 += p(i, t) * q(i, t);
        }
        double qf = 1.0, pf = 1.0;
        // v1, v2 and v3 are the divisors below. When one is zero both factors stay 1.0, so the
        // indexes carry the previous level forward; v4 may be zero, which makes both factors 0.
        if (v1 == 0.0f || v2 == 0.0f || v3 == 0.0f) {
            rprintf("Warning:  in the chain function, data is missing in the %dth year.\n", t);
        } else {
            // lq and lp weight with the previous period, pq and pp with the current one. For the
            // sums 24, 20, 30 and 36 this gives lq = pq = 1.2 and lp = pp = 1.5, so qf = 1.2 and
            // pf = 1.5, whose product 1.8 equals the change in value, 36 / 20.
            const double lq = double(v1) / v2, lp = double(v3) / v2, pq = double(v4) / v3, pp = double(v4) / v1;
            const double prq = lq * pq, prp = lp * pp;
            if (prq < 0 || prp < 0)
                rprintf("Warning:  illegal (negative) value in the chain function, in the %dth year.\n", t);
            // Only the factor whose product is negative falls back to 1.0, keeping sqrt away from
            // a negative argument; the other is still used.
            qf = prq < 0 ? 1.0 : std::sqrt(prq);
            pf = prp < 0 ? 1.0 : std::sqrt(prp);
        }
        QI[static_cast<size_t>(t)] = QI[static_cast<size_t>(t - 1)] * qf;
        PI[static_cast<size_t>(t)] = PI[static_cast<size_t>(t - 1)] * pf;
    }
    const size_t bb = static_cast<size_t>(b);
    if (std::fabs(PI[bb]) < 1e-7) {
        rprintf("Error, price is zero in base year!\r\n");
        return failed();
    }
    // The divisor must be copied first: the loop turns PI[bb] itself into 1, and later periods
    // would then be divided by 1.
    const double pb = PI[bb];
    for (double& v : PI) v /= pb;
    if (std::fabs(QI[bb]) < 1e-7) {
        rprintf("Error, quantity is zero in base year!\r\n");
        return failed();
    }
    // Unlike the price index, which becomes 1 at the base, the quantity index takes the sum of the
    // base period's quantities there. With quantities 10 and 30 and QI[b] = 1.25, scale is 40 /
    // 1.25 = 32, so a level of 1.5 becomes 48.
    double qsum = 0;
    for (size_t i = 0; i < n; ++i) qsum += q(i, b);
    const double scale = qsum / QI[bb];
    for (double& v : QI) v *= scale;
    if (!storerange("chwqi", QI, off, freq) || !storerange("chwpi", PI, off, freq)) return failed();
    writeresult(result, which == 'q' ? QI : PI, off);
    curfreq = freq;
    return 0;
}

int atchwt(float* result, CmdSource* src, char*& cursor, int which) {
    auto failed = []() {
        rprintf("Error in chwt function!\r\n");
        return -1;
    };
    if (atopen(src, cursor) != 0) return failed();
    ChainArgs a;
    if (readchainargs(src, cursor, true, a) != 0) return -1;
    if (a.names.size() % 2 != 0) {
        rprintf("Error in @chwt function: Odd number of series: %d.\r\n", static_cast<int>(a.names.size()));
        return -1;
    }
    if (a.names.empty()) {
        rprintf("Error:  In @chwt function, zero data series found.\r\n");
        return -1;
    }
    // The range as given is kept because the widened one is only for chaining; results are cut
    // back to it at the end.
    const KDate ofirst = fdatek[0], olast = fdatek[1];
    KDate first = ofirst, last = olast;
    // Widen the range to take in the base date.
    if (a.base.frequency != 0 && a.base.frequency == first.frequency && first.frequency == last.frequency) {
        // With dates 1990 to 2000 and base 1985 the chain runs from 1985, so T is 16 and b is 0.
        // After this step the base lies inside the range and b needs no check of its own.
        if (a.base < first) first = a.base;
        if (a.base > last) last = a.base;
    }
    report(a, true, which);
    int off = 0, T = 0;
    if (!chainrange(first, last, a.base, off, T)) return -1;
    const int b = a.base - first;
    std::vector<std::vector<double>> data;
    if (!readcomponents(a, off, T, first, true, data)) return failed();
    const int freq = storefreq();
    const size_t n = a.names.size() / 2;
    const double MISS = static_cast<double>(MISSING);
    // Values are worked on as doubles, but the missing marker is a float, so the test converts
    // back first.
    auto miss = [](double v) { return ismissing(static_cast<float>(v)); };
    auto nom = [&](size_t i, int t) { return data[i][static_cast<size_t>(t)]; };
    auto q = [&](size_t i, int t) { return data[n + i][static_cast<size_t>(t)]; };
    const size_t TT = static_cast<size_t>(T);
    std::vector<double> SN(TT, 0.0), QI(TT, MISS);
    std::vector<char> restarted(TT, 0);
    for (int t = 0; t < T; ++t)
        for (size_t i = 0; i < n; ++i)
            if (!miss(nom(i, t))) SN[static_cast<size_t>(t)] += nom(i, t);
    const size_t bb = static_cast<size_t>(b);
    // The base total divides QI[bb] further down, so a zero total has to stop here.
    if (miss(SN[bb]) || std::fabs(SN[bb]) < 1e-7) {
        rprintf("Error:  nominal data is zero in the base year.\r\n");
        return failed();
    }
    QI[0] = std::fabs(SN[0]) > 1e-6 ? 1.0 : MISS;
    for (int t = 1; t < T; ++t) {
        const size_t ts = static_cast<size_t>(t);
        bool gap = false;
        // The previous total is the divisor of the weights in L; without it there is no link into
        // t.
        if (std::fabs(SN[ts - 1]) < 1e-6) {
            rprintf("Error:  in chwt function, source data is zero in %s.\n", (first + (t - 1)).text(yearformat).c_str());
            gap = true;
        }
        if (!gap) {
            // L averages the quantity relatives with the previous period's nominal shares. D
            // values the previous quantities at current prices, nominal over quantity, and P
            // averages the same relatives with shares of D. For nominals 60 and 40 going to 90 and
            // 40, and quantities 30 and 20 going to 36 and 20, L = 1.12, D = 115 and P = 130 /
            // 115, about 1.130, so the link is about 1.125.
            double L = 0, D = 0, P = 0;
            for (size_t i = 0; i < n; ++i)
                if (std::fabs(q(i, t - 1)) > 1e-6) L += (nom(i, t - 1) / SN[ts - 1]) * q(i, t) / q(i, t - 1);
            for (size_t i = 0; i < n; ++i)
                if (std::fabs(q(i, t)) > 1e-6) D += (nom(i, t) / q(i, t)) * q(i, t - 1);
            if (std::fabs(D) < 1e-6) {
                rprintf("Error:  in chwt function, source data is zero in %s.\n", (first + t).text(yearformat).c_str());
                gap = true;
            } else {
                for (size_t i = 0; i < n; ++i) {
                    if (!(std::fabs(q(i, t)) > 1e-7 && std::fabs(D) > 1e-7)) continue;
                    const double v = (nom(i, t) / q(i, t)) * q(i, t - 1) / D;
                    if (std::fabs(q(i, t - 1)) > 1e-6) P += v * q(i, t) / q(i, t - 1);
                }
                if (L * P > 1e-6) {
                    // After a missing period there is no level to multiply, so a new chain starts
                    // at 1.0.
                    QI[ts] = miss(QI[ts - 1]) ? 1.0 : QI[ts - 1] * std::sqrt(L * P);
                } else if (a.zero && (t == 1 || restarted[ts])) {
                    QI[ts - 1] = QI[ts] = MISS;
                    if (t + 1 < T) {
                        QI[ts + 1] = 1.0;
                        restarted[ts + 1] = 1;
                    }
                } else if (a.zero && !miss(QI[ts - 1])) {
                    QI[ts] = MISS;
                } else {
                    rprintf("Warning:  illegal (negative) value in the chain function, in the %dth year.\n", t);
                    return failed();
                }
            }
        }
        // A gap means that no link could be formed. If t has a nominal total the chain restarts
        // there at 1.0, with or without the zero option, except that under the option period 1 is
        // left missing. A zero total is missing under the option and an error otherwise.
        if (gap) {
            if (a.zero && (t == 1 || std::fabs(SN[ts]) < 1e-6))
                QI[ts] = MISS;
            else if (std::fabs(SN[ts]) >= 1e-6)
                QI[ts] = 1.0;
            else
                return failed();
        }
    }
    // Dividing by s makes the index equal the nominal total in the base period: QI[b] = 1.25 and
    // SN[b] = 500 give s = 0.0025, and a level of 1.5 becomes 600. A missing base level is turned
    // into 0 so that the next test rejects it.
    const double s = miss(QI[bb]) ? 0.0 : QI[bb] / SN[bb];
    if (std::fabs(s) < 1e-11) {
        rprintf("Error, quantity is zero in base year!\r\n");
        return failed();
    }
    for (double& v : QI)
        if (!miss(v)) v /= s;
    // Results over the range as it was before it was widened.
    const int from = ofirst - first;
    const int len = (olast - ofirst) + 1;
    const int ooff = off + from;
    std::vector<double> q2(static_cast<size_t>(len)), p2(static_cast<size_t>(len)), n2(static_cast<size_t>(len));
    for (int t = 0; t < len; ++t) {
        const size_t src_t = static_cast<size_t>(from + t), d = static_cast<size_t>(t);
        q2[d] = QI[src_t];
        n2[d] = SN[src_t];
        // Price is nominal over the rescaled quantity, hence 1 in the base period, and is missing
        // wherever the quantity index is.
        p2[d] = miss(QI[src_t]) ? MISS : SN[src_t] / QI[src_t];
    }
    if (!storerange("chwqi", q2, ooff, freq) || !storerange("chwpi", p2, ooff, freq) ||
        !storerange("chwni", n2, ooff, freq))
        return failed();
    writeresult(result, which == 'q' ? q2 : p2, ooff);
    curfreq = freq;
    return 0;
}
