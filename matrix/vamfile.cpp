// VamFile: opening a .vam file and checking its directory against the file,
// the directory accessors, element series for the series lookup, writing a
// series into the loaded view, the name listings, the description and the
// title files.
#include "matrix/vamfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "matrix/vamrouter.h"
#include "matrix/vamshow.h"
#include "platform/binio.h"
#include "platform/journal.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "series/groups.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {
std::string fixedtitle;

// Opening and closing a VAM file discard the group store's dynamic group.
void dropdyngroup() { dropdyn(); }

bool ispacked(char t) { return t == 'p' || t == 'P'; }

}  // namespace

// Why a header date is no period of a VAM file, or null when it is one: a
// finite date number of an annual, quarterly or monthly period (the forms of
// KDate::tofloat that vamcreate writes) in the years 1 to 9999, within which
// the float still tells every month apart.
const char* vamdatefault(float x) {
    if (!std::isfinite(x)) return "is not a finite number";
    const KDate d(x);
    if (d.frequency == 0 || d.year < 1 || d.year > 9999) return "lies outside the years 1 to 9999";
    const int f = d.frequency;
    if ((f != 1 && f != 4 && f != 12) || d.period < 1 || d.period > f)
        return "is not an annual, quarterly or monthly period";
    return nullptr;
}

void vamfixedtitle(const char* t) { fixedtitle = t ? t : ""; }

std::string vamfolder(const std::string& datafile, bool& ok) {
    ok = true;
    // Backslashes and a drive prefix are the normaliser's business.
    const std::string name = hostpath(datafile);
    size_t slash = name.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : (slash == 0 ? "/" : name.substr(0, slash));
    if (!dir.empty() && dir[0] == '/') return dir;
    int up = 0;
    while (dir.compare(0, 3, "../") == 0 || dir == "..") {
        ++up;
        dir = dir.size() > 3 ? dir.substr(3) : std::string();
    }
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) {
        ok = false;
        return std::string();
    }
    std::string base = cwd;
    for (int i = 0; i < up; ++i) {
        size_t p = base.rfind('/');
        if (p == std::string::npos || base.size() <= 1) {
            rprintf("\nError: in Vam constructor, could not set path.\n");
            ok = false;
            return std::string();
        }
        base.resize(p == 0 ? 1 : p);
    }
    if (!dir.empty()) base += (base == "/" ? "" : "/") + dir;
    return base;
}

VamFile::VamFile(const char* root, int quiet) : DataBank("") {
    btype = 'v';
    dropdyngroup();
    std::string r = root ? root : "";
    fname = r + ".vam";
    iname.clear();
    std::string path = hostpath(fname);
    pbank = pathexists(path) ? std::fopen(path.c_str(), "r+b") : nullptr;
    if (!pbank) {
        if (!quiet) rprintf("Cannot open %s.\n", fname.c_str());
        btype = 'x';
        openflag = -1;
        return;
    }
    tname = "VamFile";
    title = fixedtitle.empty() ? " " : fixedtitle;
    folder_ = vamfolder(path, hasfolder);
    // The file is opened to write: another program writing it leaves this
    // one a reader, and a journal left by a killed writer is completed
    // before anything is read.
    lockedout_ = !lock_.acquire(path);
    if (!lockedout_ && !recover()) {
        std::fclose(pbank);
        pbank = nullptr;
        lock_.release();
        btype = 'x';
        openflag = -1;
        return;
    }
    if (!readheader()) {
        std::fclose(pbank);
        pbank = nullptr;
        entries.clear();
        index.clear();
        btype = 'x';
        openflag = -1;
        return;
    }
    openflag = 1;
    pmheaders();
    if (vammode == 'a') openbank();
    uint16_t count = 0;
    for (const VamEntry& e : entries)
        if (e.cols == 1) count = static_cast<uint16_t>(count + static_cast<uint16_t>(e.size));
    if (companionopen) count = static_cast<uint16_t>(count + companion_->nseries());
    nser = count;
    firstper = 1;
    rprintf("Found %d static groups.\n", staticgroups());
    setfreq(KDate(firstdate).frequency);
}

VamFile::~VamFile() {
    // The grid window goes first: its save question may store its edits
    // through this file's view, which must still be open for them.
    if (ShowFm && ShowFm->bank == this) closeshowgrid();
    if (loadedflag == 'y') store();
    dropdyngroup();
    companion_.reset();
    closetitlefiles();
    if (pbank && std::fclose(pbank) != 0) rprintf("\nProblem in vam destructor:  cannot close pbank.\n");
    pbank = nullptr;
    if (ipbank && std::fclose(ipbank) != 0) rprintf("\nProblem in vam destructor:  cannot close ipbank.\n");
    ipbank = nullptr;
}

bool VamFile::recover() {
    const int fd = fileno(pbank);
    const int r = journalrecover(hostpath(fname) + "-journal", &fd, 1);
    if (r < 0) {
        rprintf("\nError:  cannot complete the interrupted update of %s from %s-journal.\n", fname.c_str(),
                fname.c_str());
        return false;
    }
    if (r > 0) rprintf("Completed an interrupted update of %s from its journal.\n", fname.c_str());
    return true;
}

void VamFile::closetitlefiles() {
    if (frstb && std::fclose(frstb) != 0) rprintf("\nProblem in vam destructor:  cannot close frstb.\n");
    if (fcstb && std::fclose(fcstb) != 0) rprintf("\nProblem in vam destructor:  cannot close fcstb.\n");
    frstb = fcstb = nullptr;
}

// The header and directory, each count and offset checked against the file
// before anything is allocated or read: a damaged file is refused by name.
bool VamFile::readheader() {
    const long long fsize = filesize(pbank);
    auto bad = [&](const std::string& why) {
        rprintf("\nError:  %s is not a sound VAM file: %s.\n", fname.c_str(), why.c_str());
        return false;
    };
    unsigned char h[VAM_HEADER];
    if (fsize < VAM_HEADER || !readat(pbank, 0, h, sizeof h)) return bad("it is shorter than its header");
    firstdate = getf32(h);
    lastdate = getf32(h + 4);
    yearlen = geti32(h + 8);
    datastart = geti32(h + 12);
    const int n = geti16(h + 16);
    int k = geti16(h + 20);
    if (k < 0) k = 0;
    npacked = static_cast<int16_t>(k);
    title80 = fixedtext(h + 22, VAM_TITLELEN);
    if (n < 0) return bad("its number of entries is negative");

    // The dates, before a period count or a base year is formed from them:
    // two periods of one frequency, the last not before the first.
    if (const char* why = vamdatefault(firstdate)) return bad(std::string("its first date ") + why);
    if (const char* why = vamdatefault(lastdate)) return bad(std::string("its last date ") + why);
    const KDate a(firstdate), b(lastdate);
    if (a.frequency != b.frequency) return bad("its first and last dates differ in frequency");
    const int span = b - a;  // at most 9999 years of 12 months: no overflow
    if (span < 0) return bad("its last date is before its first date");
    if (span >= 32767) return bad("it spans too many periods");
    nperiods = span + 1;

    const long long fixed = 32LL * k + 2LL * (n + 1) + 4LL * n + 6LL * n + n;
    if (VAM_HEADER + fixed > fsize) return bad("its directory runs past the end of the file");
    std::vector<unsigned char> d(static_cast<size_t>(fixed));
    if (!readat(pbank, VAM_HEADER, d.data(), d.size())) return bad("its directory cannot be read");
    const unsigned char* p = d.data();
    pmfiles.resize(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j, p += VAM_PMNAMELEN) pmfiles[static_cast<size_t>(j)] = fixedtext(p, VAM_PMNAMELEN);
    std::vector<uint16_t> nameoff(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i, p += 2) nameoff[static_cast<size_t>(i)] = getu16(p);
    entries.assign(static_cast<size_t>(n), VamEntry{});
    for (int i = 0; i < n; ++i, p += 4) entries[static_cast<size_t>(i)].size = getu32(p);
    for (int i = 0; i < n; ++i, p += 2) entries[static_cast<size_t>(i)].rows = getu16(p);
    for (int i = 0; i < n; ++i, p += 2) entries[static_cast<size_t>(i)].cols = getu16(p);
    for (int i = 0; i < n; ++i, p += 2) entries[static_cast<size_t>(i)].lag = geti16(p);
    for (int i = 0; i < n; ++i, ++p) entries[static_cast<size_t>(i)].type = static_cast<char>(*p);

    if (nameoff[0] != 0) return bad("its first name does not start the name pool");
    for (int i = 0; i < n; ++i)
        if (nameoff[static_cast<size_t>(i) + 1] <= nameoff[static_cast<size_t>(i)])
            return bad("its name offsets are out of order");
    const long long pool = nameoff[static_cast<size_t>(n)];
    const long long dirend = VAM_HEADER + fixed + pool + 2LL * VAM_STUBLEN * n;
    if (dirend > fsize) return bad("its names run past the end of the file");
    std::vector<unsigned char> rest(static_cast<size_t>(dirend - VAM_HEADER - fixed));
    if (!rest.empty() && !readat(pbank, static_cast<long>(VAM_HEADER + fixed), rest.data(), rest.size()))
        return bad("its names cannot be read");
    for (int i = 0; i < n; ++i) {
        size_t a = nameoff[static_cast<size_t>(i)], b = nameoff[static_cast<size_t>(i) + 1];
        if (rest[b - 1] != 0) return bad("a name in its directory is not terminated");
        entries[static_cast<size_t>(i)].name = fixedtext(rest.data() + a, b - a);
    }
    const unsigned char* stubs = rest.data() + pool;
    for (int i = 0; i < n; ++i)
        entries[static_cast<size_t>(i)].rowtitle = fixedtext(stubs + static_cast<size_t>(i) * VAM_STUBLEN, VAM_STUBLEN);
    stubs += static_cast<size_t>(n) * VAM_STUBLEN;
    for (int i = 0; i < n; ++i)
        entries[static_cast<size_t>(i)].coltitle = fixedtext(stubs + static_cast<size_t>(i) * VAM_STUBLEN, VAM_STUBLEN);

    for (const VamEntry& e : entries) {
        if (static_cast<uint64_t>(e.size) != static_cast<uint64_t>(e.rows) * e.cols)
            return bad("an entry's size is not its rows times its columns");
        if (ispacked(e.type) && (e.lag < 0 || e.lag >= k)) return bad("a packed matrix has no packed-matrix file");
    }
    layout();
    if (offsets.back() != yearlen) return bad("its floats per period do not match its entries");
    if (datastart < dirend) return bad("its data start lies inside the directory");

    if (static_cast<long long>(datastart) + 4LL * yearlen * nperiods > fsize)
        return bad("it holds fewer period blocks than its dates span");
    maxobs_ = static_cast<uint16_t>(nperiods);
    // The integer part of the first date, which vamdatefault kept within 0 to 9999.
    int by = static_cast<int>(firstdate);
    if (by < 1900) by += 1900;
    baseyr = static_cast<uint16_t>(by);

    index.clear();
    index.reserve(entries.size());
    for (int i = 0; i < n; ++i) index.emplace(entries[static_cast<size_t>(i)].name, i);
    return true;
}

void VamFile::layout() {
    offsets.assign(entries.size() + 1, 0);
    for (size_t i = 0; i < entries.size(); ++i)
        offsets[i + 1] = offsets[i] + (ispacked(entries[i].type) ? 0 : static_cast<long long>(entries[i].size));
}

void VamFile::openbank() {
    std::string root = fname.substr(0, fname.size() - 4);
    if (!pathexists(root + ".bnk")) return;
    companion_ = std::make_unique<KBank>(root.c_str(), "Read", 1965, 200, 1, 1);
    companionopen = companion_->isopen();
}

int VamFile::pmheaders() {
    pmheads.assign(pmfiles.size(), PmatHeader{});
    const KDate f(firstdate), l(lastdate);
    for (const VamEntry& e : entries) {
        if (!ispacked(e.type) || e.lag < 0 || e.lag >= static_cast<int>(pmheads.size())) continue;
        PmatHeader& h = pmheads[static_cast<size_t>(e.lag)];
        h = PmatHeader{};
        h.name = e.name;
        h.fper = f.period, h.fday = f.day, h.ffreq = f.frequency;
        h.lper = l.period, h.lday = l.day, h.lfreq = l.frequency;
        h.fyear = f.year;
        h.lyear = l.year;
        h.rows = static_cast<int16_t>(e.cols ? e.size / e.cols : 0);
        h.cols = static_cast<int16_t>(e.cols);
        h.rowlo = h.collo = 1;
        h.rowhi = h.rows;
        h.colhi = h.cols;
        h.state = 'n';
    }
    return 0;
}

const char* VamFile::getPmFile(int j) const {
    if (j < 0 || j >= static_cast<int>(pmfiles.size())) return nullptr;
    return pmfiles[static_cast<size_t>(j)].c_str();
}

int VamFile::find(const char* name) {
    if (!name) return -1;
    auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

int VamFile::rows(int i) {
    if (!valid(i) || entries[static_cast<size_t>(i)].cols == 0) return -1;
    return static_cast<int>(entries[static_cast<size_t>(i)].size / entries[static_cast<size_t>(i)].cols);
}
int VamFile::cols(int i) { return valid(i) ? entries[static_cast<size_t>(i)].cols : -1; }
int VamFile::elemtype(int i) { return valid(i) ? entries[static_cast<size_t>(i)].type : -1; }

int VamFile::getser(const char* name, float* dst, int m) {
    if (!isopen() || !name) return -1;
    // Periods the file does not cover have no value: they read as missing,
    // never as a 0 that would pass for data.
    if (dst) std::fill(dst, dst + MAXOBS, MISSING);
    std::string stemtext(std::strlen(name) + 1, '\0');
    char* stem = stemtext.data();
    int r = -1;
    const int c = splitelem(name, stem, &r);

    auto companionask = [&]() {
        DataBank* cb = companion();
        if (!cb) return -1;
        return cb->getser(name, dst, -1) == 0 ? 0 : -1;
    };

    // The stem l names the loaded view, unless the file has an entry named l:
    // vf writes such an entry's elements, and reading them must give the same
    // numbers back, not those of whatever view is loaded.
    if (std::strcmp(stem, "l") != 0 || find(stem) >= 0) {
        if (c <= 0 && vammode == 'a') return companionask();
        const int idx = find(stem);
        if (idx >= 0 && c == 0) {
            if (!dst) return 2;
            return loadcmd(stem, 'x', 0) == 0 ? 2 : -1;
        }
        if (idx < 0) return companionask();
        const VamEntry& e = entries[static_cast<size_t>(idx)];
        if ((e.type == 'm' || ispacked(e.type)) && e.cols >= 1 && (c > e.cols || r > rows(idx)))
            return companionask();
        if ((e.type == 'v' || e.type == 'l') && e.cols == 1 && c > rows(idx)) return companionask();
        // An element beyond what the view would hold is no element of it.
        const long long width = r > 0 ? e.cols : static_cast<long long>(e.size);
        if (c < 1 || c > width || r > rows(idx)) return companionask();
        if (!dst) return 0;
        const char want = r > 0 ? 'r' : 'x';
        const bool asis = loadedflag == 'y' && lname == stem && elemrow == r && view == want &&
                          loadedidx == idx;
        if (!asis) {
            if (r > 0) {
                if (loadcmd(stem, 'r', static_cast<float>(r)) != 0) return -1;
                elemrow = r;
            } else {
                if (loadcmd(stem, 'x', 0) != 0) return -1;
                elemrow = 0;
            }
            lname = stem;
        }
    } else if (loadedflag != 'y') {
        rprintf("Nothing loaded.\n");
        return -1;
    } else if (c < 1 || c > vwidth) {
        return -1;
    } else if (!dst) {
        return 0;
    }

    // Value c of every line of the view, then aligned to the workspace start.
    const int avail = std::min(vlines, MAXOBS);
    for (int t = 0; t < avail; ++t) dst[t] = viewat(t + 1, c);
    const int s = KDate(firstdate).wsindex();
    if (s > 0) {
        for (int t = avail - 1; t >= 0; --t)
            if (t + s < MAXOBS) dst[t + s] = dst[t];
        std::fill(dst, dst + std::min(s, MAXOBS), MISSING);
    } else if (s < 0) {
        // Periods before the workspace start are dropped; only values the view
        // has are moved, and the places they leave are missing.
        const int d = -s;
        for (int t = 0; t + d < avail; ++t) dst[t] = dst[t + d];
        for (int t = std::max(0, avail - d); t < avail; ++t) dst[t] = MISSING;
    }
    (void)m;
    return 0;
}

int VamFile::putseries(int j, const float* x, char op) {
    if (loadedflag != 'y' || viewtable.empty() || j < 1 || j > vwidth) {
        rprintf("\nError:  in putseries() function.\nReturning...\r\n");
        okcancel("Error!", "");
        return -1;
    }
    const KDate first(firstdate);
    // A side of fdates that is not set (no frequency) leaves the view open there.
    int lo = 1, hi = vlines;
    if (fdatek[0].frequency != 0) lo = std::max(1, (fdatek[0] - first) + 1);
    if (fdatek[1].frequency != 0) hi = std::min(vlines, (fdatek[1] - first) + 1);
    for (int t = lo; t <= hi; ++t) {
        float& v = viewat(t, j);
        const float y = x[t - 1];
        if (op == 0) {
            v = y;
        } else if (ismissing(v) || ismissing(y)) {
            v = MISSING;
        } else if (op == '+') {
            v = static_cast<float>(static_cast<double>(v) + y);
        } else if (op == '-') {
            v = static_cast<float>(static_cast<double>(v) - y);
        } else if (op == '*') {
            v = static_cast<float>(static_cast<double>(v) * y);
        } else if (std::fabs(y) > 0.000001f) {
            v = static_cast<float>(static_cast<double>(v) / y);
        }
    }
    modflag = 'y';
    return 0;
}

int VamFile::namelist(std::vector<std::string>& list, const char* pattern, int) {
    list.clear();
    for (int i = 0; i < nelements(); ++i) {
        const VamEntry& e = entries[static_cast<size_t>(i)];
        if (e.cols != 1) continue;
        const int nrows = rows(i);
        for (int k = 1; k <= nrows; ++k) {
            std::string nm = numname(e.name, k);
            if (wildmatch(nm.c_str(), pattern ? pattern : "") == 1) list.push_back(std::move(nm));
        }
        if (host().escapePressed()) break;
    }
    return 0;
}

int VamFile::listnames(FILE* out, const char* pattern, int columns) {
    std::vector<std::string> names;
    namelist(names, pattern, columns);
    int onrow = 0;
    auto put = [&](const std::string& text) {
        if (out)
            std::fputs(text.c_str(), out);
        else
            rprintf("%s", text.c_str());
    };
    for (const std::string& nm : names) {
        put(kformat("%-15s", nm.c_str()));
        ++onrow;
        if (!columns || onrow == 5) {
            put("\n");
            onrow = 0;
        }
    }
    if (onrow > 0) put("\n");
    return 0;
}

int VamFile::info(int slot) {
    rprintf("Index file read.\n");
    rprintf("Title of assigned bank:%s\n", title.c_str());
    rprintf("\r\nBase year %d.", baseyr);
    rprintf("Max observations per series %d.\n", maxobs_);
    rprintf("Contains %d series.\n", nser);
    if (slot != 0) rprintflong("\r\nThis bank assigned as bank: %c.\r\n", 'a' + slot);
    return 0;
}

int VamFile::readtitles(const char* file, std::vector<std::string>& list, int count, FILE*& fp) {
    if (count < 1 || count > 100000) {
        rprintf("Error:  Illegal size specified for title file.\n");
        return -1;
    }
    list.clear();
    if (fp) std::fclose(fp);
    fp = nullptr;
    const std::string name = file ? file : "";
    // Title files are looked up as the packed-matrix files are.
    if (const std::string p = pmfilepath(*this, name); !p.empty()) fp = std::fopen(p.c_str(), "r");
    if (!fp) {
        rprintf("Cannot open %s for reading.\r\n", name.c_str());
    } else {
        char buf[491];  // a title keeps at most 490 characters
        while (static_cast<int>(list.size()) < count && std::fgets(buf, sizeof buf, fp)) {
            size_t len = std::strlen(buf);
            bool whole = len > 0 && buf[len - 1] == '\n';
            while (len > 0 && (buf[len - 1] == '\n' || buf[len - 1] == '\r')) buf[--len] = 0;
            list.emplace_back(buf, len);
            if (!whole) {
                // A line longer than a title keeps its first 490 characters.
                int ch;
                while ((ch = std::fgetc(fp)) != EOF && ch != '\n') {
                }
            }
        }
        std::fclose(fp);
        fp = nullptr;
    }
    for (int k = static_cast<int>(list.size()) + 1; k <= count; ++k) list.push_back(kformat("%d;%d", k, k));
    return 0;
}

DataBank* openvambank(const char* root) { return new VamFile(root, 0); }

VamFile* defaultvam() { return static_cast<VamFile*>(defaultvambank()); }
