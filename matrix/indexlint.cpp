// The index and lint commands: each selected element of a vector or matrix
// of the default VAM file follows a guide series from a base date (index) or
// has the gaps inside its series filled linearly (lint). Vectors go through
// the loaded view; full matrices are written into the .vam file; packed
// matrices are rewritten in their own files (pmxrow, pmlint).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "matrix/elemcmds.h"
#include "matrix/matconv.h"
#include "matrix/pmatrix.h"
#include "matrix/vamfile.h"
#include "platform/binio.h"
#include "platform/paths.h"
#include "series/gapfill.h"
#include "series/getseries.h"
#include "series/kbank.h"
#include "lang/groupspec.h"
#include "lang/options.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {
// A punctuation token: its kind is the character itself.
bool lintpunc(int k, const char* tok, char c) { return (k == c || k == TK_OTHER) && tok[0] == c; }

// The periods of the fdates range that the file holds, as [lo, hi] from 0.
void fdrange(const VamFile& vam, int& lo, int& hi) {
    const KDate v1(vam.getFirstYear());
    lo = std::max(0, fdatek[0].frequency ? fdatek[0] - v1 : 0);
    hi = std::min(vam.getNumPeriods() - 1, fdatek[1].frequency ? fdatek[1] - v1 : vam.getNumPeriods() - 1);
}

// One element of the held view through its series: index or lint.
int elementop(VamFile* vam, int el, bool isindex, const IndexGuide* g, float base, std::vector<float>& buf) {
    if (vam->getcolumn(el, buf.data()) != 0) return 0;  // no such element of the view: nothing to do
    if (isindex) {
        if (indexcolumn(*vam, buf.data(), *g, el, base) != 0) return -1;
    } else {
        lintcolumn(buf.data(), vam->viewlines());
    }
    if (vam->putseries(el, buf.data(), 0) != 0) return -1;
    vam->setmodified();
    return 0;
}

// All elements of the held view for the number 0.
int allelements(VamFile* vam) {
    const int e = vam->loadedentry();
    switch (vam->viewletter()) {
    case 'x': return std::max(vam->getRows(e), vam->getCols(e));
    case 'r': return vam->getCols(e);
    case 'c': return vam->getRows(e);
    default: return -1;
    }
}

// A number or ':' item: elements of the entry in the view.
int heldelements(VamFile* vam, const std::vector<int>& els, bool isindex, const IndexGuide* g, float base,
                 std::vector<float>& buf) {
    for (int el : els) {
        if (el < 0) continue;
        if (el == 0) {
            const int n = allelements(vam);
            if (n < 0) {
                // A whole matrix of one year has no single list of elements.
                rprintf("\nError:  in %s, element 0 needs a vector, a row or a column loaded, not a matrix of one year.\n",
                        isindex ? "index" : "lint");
                return -1;
            }
            for (int k = 1; k <= n; ++k)
                if (elementop(vam, k, isindex, g, base, buf) != 0) return -1;
        } else if (elementop(vam, el, isindex, g, base, buf) != 0) {
            return -1;
        }
    }
    return 0;
}

std::string pmpath(VamFile* vam, int idx) {
    const char* f = vam->getPmFile(vam->getLag(idx));
    const std::string p = pmfilepath(*vam, f ? f : "");
    return p.empty() ? std::string(f ? f : "") : p;
}

// The base date's value of a series guide, or -1 after a message when the
// workspace does not reach the base, so the guide has no value there.
// The guide at the base: 0 with g0 set (0 where a VAM guide has no value
// there), 1 when the value is missing (after the warning; whatever it guides
// is left as it was), -1 after a message when a series guide does not reach
// the base.
int seriesbase(const IndexGuide& g, const KDate& bd, int r, double& g0) {
    g0 = 0;
    const int got = g.lookup(bd, g.kind == 2 ? r : 1, g0, true);
    if (got == 2) return 1;
    if (got == 1 || g.kind == 2) return 0;
    rprintflong("Error in index command.  Bad basedate for K series: %d.\r\n", wsbaseyear);
    return -1;
}

// A VAM guide without a value r: row or element r of the entry would have
// nothing to follow, which is said rather than passed over. Checked for the
// last row or element of an item before any is written.
int guidewidth(const IndexGuide& g, int r, const char* what, const char* entry) {
    if (g.kind != 2 || r <= g.width) return 0;
    rprintf("\nError:  in index, the guide %s has no element %d for %s %d of %s.\n", g.name.c_str(), r, what, r,
            entry);
    return -1;
}

// A full matrix indexed by a series guide: the selected rows of the base
// period, scaled, written straight into every period of the range.
int indexfullseries(VamFile* vam, int idx, const char* stem, int r0, int r1, const IndexGuide& g, float base) {
    const KDate bd(base);
    double g0 = 0;
    // A base that is no period of the file is refused before the guide there
    // is looked at.
    if (vam->periodindex(base) < 0) return -1;
    if (const int b = seriesbase(g, bd, 1, g0); b != 0) return b;
    if (!(std::fabs(g0) > 0)) {
        rprintf("Cannot divide by a 0.n");
        return 1;
    }
    if (vam->loadcmd(stem, 'y', base) != 0 || !vam->loadeddata()) {
        loadfailure(vam, " in index");
        return -1;
    }
    const int cols = vam->getCols(idx);
    const size_t n = static_cast<size_t>(r1 - r0 + 1) * static_cast<size_t>(cols);
    std::vector<float> basev(vam->loadeddata() + static_cast<size_t>(r0 - 1) * static_cast<size_t>(cols),
                             vam->loadeddata() + static_cast<size_t>(r0 - 1) * static_cast<size_t>(cols) + n);
    // The view holds the base period unchanged: drop it, so no later store
    // can write it over what follows.
    vam->unload();
    std::vector<float> out(n);
    int lo = 0, hi = -1;
    fdrange(*vam, lo, hi);
    const KDate v1(vam->getFirstYear());
    if (addprintflag == 1) rprintf("Working on period\n");
    for (int p = lo; p <= hi; ++p) {
        const KDate d = v1 + p;
        if (addprintflag == 1) rprintf("%s\n", d.text('4').c_str());
        // A period the guide does not reach keeps its values.
        double gt = 0;
        if (g.lookup(d, 1, gt) != 1) continue;
        const double f = gt / g0;
        for (size_t k = 0; k < n; ++k) out[k] = static_cast<float>(basev[k] * f);
        const long long pos = vam->floatpos(p, idx, static_cast<long long>(r0 - 1) * cols);
        if (pos < 0) {
            // Rows written after a failed seek would land somewhere else.
            rprintf("Fseek failed on row %d.\n", r0);
            return -1;
        }
        const size_t got = vam->writefloats(pos, out.data(), n);
        if (got != n) {
            rprintf("\nIncomplete write of row %d.\n", r0 + static_cast<int>(got / static_cast<size_t>(cols)));
            return -1;
        }
    }
    if (addprintflag == 1) rprintflong("\n");
    return 0;
}

// A full matrix indexed by a VAM guide: row r follows guide value r.
int indexfullvam(VamFile* vam, int idx, int r0, int r1, const IndexGuide& g, float base) {
    const int cols = vam->getCols(idx);
    const KDate bd(base), v1(vam->getFirstYear());
    const int bp = vam->periodindex(base);
    if (bp < 0) return -1;
    std::vector<float> row(static_cast<size_t>(cols)), out(static_cast<size_t>(cols));
    int lo = 0, hi = -1;
    fdrange(*vam, lo, hi);
    for (int r = r0; r <= r1; ++r) {
        double gb = 0;
        if (seriesbase(g, bd, r, gb) != 0 || gb == 0) continue;
        const long long bpos = vam->floatpos(bp, idx, static_cast<long long>(r - 1) * cols);
        if (bpos < 0 || vam->readfloats(bpos, row.data(), row.size()) != row.size()) {
            rprintf("Could not read row %d. Bye.\r\n", r);
            return -1;
        }
        for (int p = lo; p <= hi; ++p) {
            double gt = 0;
            if (p == bp || g.lookup(v1 + p, r, gt) != 1) continue;
            const double f = gt / gb;
            for (size_t k = 0; k < row.size(); ++k) out[k] = static_cast<float>(row[k] * f);
            const long long pos = vam->floatpos(p, idx, static_cast<long long>(r - 1) * cols);
            if (pos < 0 || vam->writefloats(pos, out.data(), out.size()) != out.size()) {
                rprintf("\nIncomplete write of row %d.\n", r);
                return -1;
            }
        }
    }
    return 0;
}

// The VAM file whose whole vector or matrix the guide name names, with the
// entry's name in stem; null when the name is read as a series. The name is
// looked for where the series lookup looks: a bank letter's file, else the
// workspace, the bank slots in the find order and the default VAM file.
// Under vammode a, a VAM file's whole names belong first to its companion
// bank; under either mode the entry itself guides when no series does.
VamFile* guidefile(const char* name, std::string& stem) {
    auto companionhas = [](VamFile* v, const char* n) {
        DataBank* c = v->companion();
        return vammode == 'a' && c && c->find(n) != -1;
    };
    auto whole = [&](DataBank* b, const char* n) -> VamFile* {
        auto* v = dynamic_cast<VamFile*>(b);
        if (!v || !v->isopen()) return nullptr;
        std::vector<char> s(std::strlen(n) + 1);
        int row = 0;
        if (splitelem(n, s.data(), &row) != 0 || v->find(s.data()) < 0 || companionhas(v, n)) return nullptr;
        stem = s.data();
        return v;
    };
    if (name[0] && name[1] == '.') {
        const int slot = name[0] - 'a';
        if (slot < 0 || slot >= NBANKSLOTS || banktype[slot] == ' ') return nullptr;
        return whole(banks[slot], name + 2);
    }
    if (wsbank && wsbank->find(name) != -1) return nullptr;
    for (int slot = 0; slot < NBANKSLOTS; ++slot) {
        DataBank* b = banks[slot];
        if (banktype[slot] == ' ' || !b) continue;
        if (findmode == 'm' && slot != 0 && slot != defvam) continue;
        auto* v = dynamic_cast<VamFile*>(b);
        if (!v) {
            if (b->find(name) != -1) return nullptr;
            continue;
        }
        if (companionhas(v, name)) return nullptr;
        std::vector<char> s(std::strlen(name) + 1);
        int row = 0;
        if (splitelem(name, s.data(), &row) != 0) {
            // An element of an entry (g1, m2.1) is a series.
            if (v->getser(name, nullptr, -1) == 0) return nullptr;
        } else if (vammode != 'a') {
            // Under vammode a the lookup takes no whole entry from the files
            // in the slots, only from the default VAM file below.
            if (VamFile* w = whole(v, name)) return w;
        }
    }
    if (defvam < 0 || defvam >= NBANKSLOTS) return nullptr;
    VamFile* w = whole(banks[defvam], name);
    // The lookup takes a whole vector, not a whole matrix, from the default file.
    if (w) {
        const int t = w->elemtype(w->find(stem.c_str()));
        if (t == 'm' || t == 'p') return nullptr;
    }
    return w;
}

// The items after the fixed arguments of both commands.
// A name the file does not hold, or a token that is no item: each command
// says so in its own words.
void unrecognized(bool isindex, const char* tok) {
    if (isindex)
        rprintflong("Unrecognized name: %s\n", tok);
    else
        rprintflong("Unrecognized name %s\r\n", tok);
}

// Element numbers refer to the entry in the view: without one there is
// nothing to work on, and the add file must not go on as if there were.
bool viewheld(VamFile* vam, bool isindex, const char* item) {
    if (vam->loaded()) return true;
    rprintf("\nError:  in %s, element numbers (%s) need a loaded vector or matrix: name it first.\n",
            isindex ? "index" : "lint", item);
    return false;
}

int items(VamFile* vam, CmdSource* src, bool isindex, const IndexGuide* g, float base) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    const char* cmdword = isindex ? "index" : "lint";
    std::vector<float> buf(static_cast<size_t>(std::max(vam->getNumPeriods(), 1)) + 1);
    for (;;) {
        const int k = gettoken(tok, fp, 0, 78);
        if (k == TK_EOL || k == TK_EOF) return 0;
        if (k == TK_WORD) {
            std::vector<char> stem(std::strlen(tok) + 1);
            int rowpart = 0;
            const int el = splitelem(tok, stem.data(), &rowpart);
            const int idx = vam->find(stem.data());
            if (idx < 0) {
                unrecognized(isindex, tok);
                return -1;
            }
            const int rows = vam->getRows(idx), cols = vam->getCols(idx);
            const bool vector = rows == 1 || cols == 1;
            if (vector) {
                if (vam->loadcmd(stem.data(), 'x', 0) != 0) {
                    loadfailure(vam, isindex ? " in index" : " in index ");
                    return -1;
                }
                // An element the vector does not have would be passed over
                // as if it had been done.
                if (el > std::max(rows, cols)) {
                    rprintf("\nError:  in %s, %s has %d elements: there is no element %d.\n", cmdword,
                            stem.data(), std::max(rows, cols), el);
                    return -1;
                }
                if (isindex && guidewidth(*g, el > 0 ? el : std::max(rows, cols), "element", stem.data()) != 0)
                    return -1;
                const int n = el > 0 ? el : 0;
                if (heldelements(vam, {n}, isindex, g, base, buf) != 0) return -1;
                continue;
            }
            if (el > rows) {
                rprintf("\nError:  in %s, %s has %d rows: there is no row %d.\n", cmdword, stem.data(), rows, el);
                return -1;
            }
            const int r0 = el > 0 ? el : 1, r1 = el > 0 ? el : rows;
            if (isindex && guidewidth(*g, r1, "row", stem.data()) != 0) return -1;
            if (isindex) {
                if (vam->getType(idx) == 'p') {
                    const std::string file = pmpath(vam, idx);
                    if (pmxrow(vam, file.c_str(), base, *g, r0, r1) != 0) {
                        rprintf("Error in index a packed matrix %s\n", file.c_str());
                        return -1;
                    }
                } else {
                    storeheld(vam);
                    const int r = g->kind == 0 ? indexfullseries(vam, idx, stem.data(), r0, r1, *g, base)
                                               : indexfullvam(vam, idx, r0, r1, *g, base);
                    if (r < 0) return -1;
                }
            } else {
                if (vam->getType(idx) == 'p') {
                    if (pmlint(vam, pmpath(vam, idx).c_str()) != 0) return -1;
                } else {
                    if (addprintflag == 1) rprintf("\r\nWorking on row:\n");
                    for (int r = 1; r <= rows; ++r) {
                        if (addprintflag == 1) rprintf("\r %d", r);
                        if (vam->loadcmd(stem.data(), 'r', static_cast<float>(r)) != 0) {
                            loadfailure(vam, " in index");
                            return -1;
                        }
                        for (int c = 1; c <= cols; ++c)
                            if (elementop(vam, c, false, g, base, buf) != 0) return -1;
                        if (vam->store() != 0) return -1;
                    }
                }
                if (addprintflag == 1) rprintf("\rDone\r\n");
            }
            continue;
        }
        if (k == TK_NUMBER) {
            const int n = std::atoi(tok);
            if (n < 0) continue;
            if (!viewheld(vam, isindex, tok)) return -1;
            if (heldelements(vam, {n}, isindex, g, base, buf) != 0) return -1;
            continue;
        }
        if (lintpunc(k, tok, ':')) {
            // A ':' that ends the line names the dynamic group; it is seen
            // in the line itself, so that no token of the next line is read.
            const char* q = linep;
            while (q && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
            const bool lineend = !q || *q == '\n' || *q == 0;
            const int k2 = lineend ? TK_EOL : gettoken(tok, fp, 0, 78);
            std::vector<int> members;
            bool found = false;
            std::string gname;
            if (k2 == TK_EOL || k2 == TK_EOF) {
                found = groupmembers && groupmembers(nullptr, members);
                gname = "(dynamic)";
                if (!lineend) ungettoken();
            } else if (k2 == TK_NUMBER || (isindex && k2 == TK_WORD)) {
                gname = tok;
                found = groupmembers && groupmembers(tok, members);
            } else {
                // lint names a group by its number only; a word is passed over.
                continue;
            }
            if (!found) {
                rprintflong("No such group: %s\n", gname.c_str());
                return -1;
            }
            if (!viewheld(vam, isindex, (":" + gname).c_str())) return -1;
            members.erase(std::remove_if(members.begin(), members.end(), [](int m) { return m <= 0; }), members.end());
            if (heldelements(vam, members, isindex, g, base, buf) != 0) return -1;
            continue;
        }
        unrecognized(isindex, tok);
        return -1;
    }
}

// Header and structure of a packed-matrix file opened for update.
struct PmFile {
    FILE* fp = nullptr;
    PmatHeader h;
    std::vector<int> counts;
    std::vector<int16_t> cols;
    std::vector<long long> start;
    ~PmFile() {
        if (fp) std::fclose(fp);
    }
    bool open(const char* file) {
        fp = hostfopen(file, "rb+");
        if (!fp) return false;
        if (!readpmheader(fp, h)) {
            rprintf("\nError:  %s is not a sound packed-matrix file: it is shorter than its header.\n", file);
            return false;
        }
        if (!readpmstructure(fp, file, h, counts, cols)) return false;
        start.assign(counts.size() + 1, 0);
        for (size_t r = 0; r < counts.size(); ++r) start[r + 1] = start[r] + counts[r];
        return true;
    }
    bool readrow(int p, int r, float* v) const {
        const size_t n = static_cast<size_t>(counts[static_cast<size_t>(r)]);
        std::vector<unsigned char> raw(4 * n);
        const long long pos = h.blockpos(p) + 4 * start[static_cast<size_t>(r)];
        if (pos > 0x7fffffffLL || !readat(fp, static_cast<long>(pos), raw.data(), raw.size())) return false;
        for (size_t k = 0; k < n; ++k) v[k] = getf32(raw.data() + 4 * k);
        return true;
    }
    bool writerow(int p, int r, const float* v) const {
        const size_t n = static_cast<size_t>(counts[static_cast<size_t>(r)]);
        std::vector<unsigned char> raw(4 * n);
        for (size_t k = 0; k < n; ++k) putf32(raw.data() + 4 * k, v[k]);
        const long long pos = h.blockpos(p) + 4 * start[static_cast<size_t>(r)];
        return pos <= 0x7fffffffLL && writeat(fp, static_cast<long>(pos), raw.data(), raw.size());
    }
};
}  // namespace

int gatherelement(VamFile*, float* dest, int col, int count, float* const* rows) {
    for (int i = 0; i < count; ++i) dest[i] = rows[i][col];
    return count;
}

int scatterelement(VamFile*, const float* source, int col, int count, float* const* rows) {
    for (int i = 0; i < count; ++i) rows[i][col] = source[i];
    return count;
}

int lintelement(VamFile*, float* series, int count) {
    lintcolumn(series, count);
    return 0;
}

void lintcolumn(float* c, int n) {
    int pos = 0;
    while (pos < n && pos < MAXOBS && (ismissing(c[pos]) || iszero(c[pos]))) ++pos;
    while (pos < n) {
        const int next = lintfill(c, pos, n, 2);
        // Every call moves on, so a run that cannot be filled ends the loop.
        pos = next > pos ? next : pos + 1;
    }
}

int IndexGuide::lookup(const KDate& d, int r, double& v, bool base) const {
    float x = 0;
    if (kind != 2) {
        const int w = d.wsindex();
        if (w < 0 || w >= MAXOBS || static_cast<size_t>(w) >= series.size()) return 0;
        x = series[static_cast<size_t>(w)];
    } else {
        if (d.frequency != first.frequency || r < 1 || r > width) return 0;
        const int t = d - first;
        if (t < 0 || t >= lines) return 0;
        x = table[static_cast<size_t>(t) * static_cast<size_t>(width) + static_cast<size_t>(r - 1)];
    }
    if (ismissing(x)) {
        const std::string label = kind == 2 ? name + std::to_string(r) : name;
        if (base)
            rprintf("Warning:  the guide %s is missing in the base period %s; what it guides is left as it was.\n",
                    label.c_str(), d.text('4').c_str());
        else
            rprintf("Warning:  the guide %s is missing in %s; what it guides is left as it was there.\n",
                    label.c_str(), d.text('4').c_str());
        return 2;
    }
    v = x;
    return 1;
}


int indexcolumn(const VamFile& vam, float* c, const IndexGuide& g, int el, float base) {
    const KDate v1(vam.getFirstYear()), bd(base);
    // A base outside the file has no value of the element to scale from.
    const int k = vam.periodindex(base);
    if (k < 0) return -1;
    if (guidewidth(g, el, "element", vam.loadedname()) != 0) return -1;
    double gb = 0;
    // A VAM guide was checked to hold the base period when it was read.
    if (const int b = seriesbase(g, bd, el, gb); b != 0) return b < 0 ? -1 : 0;
    if (gb == 0) {
        rprintf("Zero in base year of index.\n");
        return 0;
    }
    const double f = static_cast<double>(c[k]) / gb;
    int lo = 0, hi = -1;
    fdrange(vam, lo, hi);
    for (int i = lo; i <= hi; ++i) {
        double gi = 0;
        if (g.lookup(v1 + i, el, gi) == 1) c[i] = static_cast<float>(gi * f);
    }
    return 0;
}

int pmxrow(VamFile* vam, const char* file, float base, const IndexGuide& guide, int first, int last) {
    const KDate v1(vam->getFirstYear()), bd(base);
    const int k = bd - v1;
    const int w = v1.wsindex();
    // A series guide needs the workspace to reach the base; a VAM guide
    // holds its own periods, checked when it was read.
    double gb = 0;
    if (guide.kind != 2 && k + w < 0) {
        rprintflong("Error in index command.  Bad basedate for K series: %d.\r\n", wsbaseyear);
        return -1;
    }
    try {
        PmFile pf;
        if (!pf.open(file)) {
            rprintf("Cannot find packed matrix file %s.\r\n", file);
            return -1;
        }
        // Rows are written in place period by period: a file cut short would
        // be written past its end and left with periods missing between.
        if (filesize(pf.fp) < pf.h.blockpos(pf.h.periods())) {
            rprintf("\nError:  %s is not a sound packed-matrix file: its periods run past the end of the file.\n",
                    file);
            return -1;
        }
        const int bp = pf.h.periodof(base);
        if (bp < 0) {
            rprintf("Error:  the base date %s is not a period of %s.\n", bd.text('4').c_str(), file);
            return -1;
        }
        if (guide.kind != 2)
            if (const int b = seriesbase(guide, bd, 1, gb); b != 0) return b < 0 ? -1 : 0;
        std::vector<float> bv, out;
        int lo = 0, hi = -1;
        fdrange(*vam, lo, hi);
        first = std::max(first, 1);
        last = std::min(last, static_cast<int>(pf.h.rows));
        for (int r = first; r <= last; ++r) {
            const int n = pf.counts[static_cast<size_t>(r - 1)];
            if (n <= 0) continue;
            if (guide.kind == 2 && seriesbase(guide, bd, r, gb) != 0) continue;
            // Rows whose guide is 0 at the base have nothing to scale by.
            if (gb == 0) continue;
            try {
                bv.resize(static_cast<size_t>(n));
                out.resize(static_cast<size_t>(n));
            } catch (const std::bad_alloc&) {
                memfatal("in pmxrow");
            }
            if (!pf.readrow(bp, r - 1, bv.data())) {
                rprintf("Could not read row %d. Bye.\r\n", r);
                return -1;
            }
            for (int p = lo; p <= hi; ++p) {
                const KDate d = v1 + p;
                if (d == bd) continue;
                const int tp = pf.h.periodof(d.tofloat());
                if (tp < 0) continue;
                // A period the guide does not reach keeps its values.
                double gt = 0;
                if (guide.lookup(d, r, gt) != 1) continue;
                const double f = gt / gb;
                for (size_t q = 0; q < bv.size(); ++q) out[q] = static_cast<float>(bv[q] * f);
                if (!pf.writerow(tp, r - 1, out.data())) {
                    rprintf("\nIncomplete write of row %d.\n", r);
                    return -1;
                }
            }
        }
        return 0;
    } catch (const MemFatal&) {
        return -1;
    }
}

int pmlint(VamFile*, const char* file) {
    try {
        PmFile pf;
        if (!pf.open(file)) return -1;
        const int nper = pf.h.periods();
        if (nper <= 0) return 0;
        std::vector<float> vals, series;
        std::vector<float*> rowsof;
        for (int r = 1; r <= pf.h.rows; ++r) {
            if (addprintflag == 1) rprintflong("pmlint in row %4d\n", r);
            const int n = pf.counts[static_cast<size_t>(r - 1)];
            if (n <= 0) continue;
            try {
                vals.resize(static_cast<size_t>(n) * static_cast<size_t>(nper));
                series.resize(static_cast<size_t>(nper));
                rowsof.resize(static_cast<size_t>(nper));
            } catch (const std::bad_alloc&) {
                memfatal("in pmlint");
            }
            for (int p = 0; p < nper; ++p) {
                rowsof[static_cast<size_t>(p)] = vals.data() + static_cast<size_t>(p) * static_cast<size_t>(n);
                if (!pf.readrow(p, r - 1, rowsof[static_cast<size_t>(p)])) {
                    rprintf("Could not read row %d. Bye.\r\n", r);
                    return -1;
                }
            }
            for (int e = 0; e < n; ++e) {
                gatherelement(nullptr, series.data(), e, nper, rowsof.data());
                lintelement(nullptr, series.data(), nper);
                scatterelement(nullptr, series.data(), e, nper, rowsof.data());
            }
            for (int p = 0; p < nper; ++p)
                if (!pf.writerow(p, r - 1, rowsof[static_cast<size_t>(p)])) {
                    rprintf("\nError:  cannot write row %d of %s.\n", r, file);
                    return -1;
                }
        }
        if (addprintflag == 1) rprintflong("\r\n");
        return 0;
    } catch (const MemFatal&) {
        return -1;
    }
}

CmdStatus indexcmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        rprintf("Format is: index <basedate> <guide> <name1> [more names]\n");
        return CMD_ERR;
    }
    const float base = static_cast<float>(std::strtod(tok, nullptr));
    if (gettoken(tok, fp, 0, 78) != TK_WORD) {
        rprintf("Need name of guide series.\n");
        return CMD_ERR;
    }
    IndexGuide g;
    g.name = tok;
    std::string stem;
    VamFile* gv = guidefile(tok, stem);
    if (gv) {
        // The guide is read through its file's view. When that is the file
        // being indexed, the view it held before (or none) is put back after,
        // so that element numbers still mean the entry the user loaded and
        // never the guide.
        const bool sameview = gv == vam;
        const bool held = sameview && vam->loaded();
        const std::string heldname = held ? vam->loadedname() : "";
        const char heldview = held ? vam->viewletter() : 0;
        const float heldline = held ? vam->viewline() : 0.0f;
        if (gv->loadcmd(stem.c_str(), 'x', 0) != 0 || !gv->loadeddata()) {
            loadfailure(gv, " in index");
            return CMD_ERR;
        }
        g.kind = 2;
        g.lines = gv->viewlines();
        g.width = gv->viewwidth();
        g.first = KDate(gv->getFirstYear());
        g.table.assign(gv->loadeddata(),
                       gv->loadeddata() + static_cast<size_t>(g.lines) * static_cast<size_t>(g.width));
        if (sameview) {
            if (!held)
                vam->unload();
            else if (vam->loadcmd(heldname.c_str(), heldview, heldline) != 0)
                return CMD_ERR;
        }
        // Every row and element is scaled by the guide at the base.
        if (gv->periodindex(base) < 0) return CMD_ERR;
    } else {
        g.series.assign(MAXOBS, 0.0f);
        if (getseries(tok, g.series.data(), nullptr, src, 1) != 0) return CMD_ERR;
    }
    return items(vam, src, true, &g, base) == 0 ? CMD_OK : CMD_ERR;
}

CmdStatus lintcmd(VamFile* vam, CmdSource* src, int) {
    return items(vam, src, false, nullptr, 0) == 0 ? CMD_OK : CMD_ERR;
}
