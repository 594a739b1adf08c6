// Vormik: reading the description, the forecast header and the macro names,
// fetching macro variables and vector elements, splicing the history in front
// of the forecast, and the name listings.
#include "series/vormik.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "lang/output.h"
#include "lang/textutil.h"
#include "platform/binio.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "series/bankrecord.h"
#include "series/kdate.h"
#include "series/missing.h"

namespace {
// An integer at a column of a description line (0 when the line is shorter).
int intat(const std::string& line, size_t col, int width = 0) {
    // A width of 0 takes the rest of the line. Otherwise only that many characters are parsed, so
    // atoi cannot run on into the next column: "  10   5" read from its start with width 4 gives
    // 10. Text that does not begin with a number gives 0 as well.
    if (col >= line.size()) return 0;
    std::string part = line.substr(col, width > 0 ? static_cast<size_t>(width) : std::string::npos);
    return std::atoi(part.c_str());
}
// The text of a line up to its first comma.
std::string tocomma(const std::string& line) { return line.substr(0, line.find(',')); }
std::string lower(std::string s) {
    // The cast comes first because tolower is undefined for the negative values a plain char can
    // hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
bool hasdot(const std::string& s) { return s.find('.') != std::string::npos; }
}  // namespace

// openflag stays -1 until the last line, so each early return leaves an object that find and
// getser refuse with -1. The description must be read before the forecast file, because it gives
// H, the record length needed to locate the header.
Vormik::Vormik(const char* root, const char* descfile) : DataBank("") {
    tname = "Vormik";
    btype = 'd';
    firstper = 1;
    openflag = -1;
    descname = descfile ? descfile : "";
    iname = descname;
    desc = hostfopen(descname, "r");
    if (!desc) {
        rprintf("Cannot open %s.\n", descname.c_str());
        return;
    }
    const int r = readdesc();
    if (desc) {
        std::fclose(desc);
        desc = nullptr;
    }
    if (r != 0 || !descread) return;
    // The bank is only read: every file is opened read-only.
    std::string fn = root ? root : "";
    fcst = hostfopen(fn, "rb");
    // The name is tried as given first; the suffix is added only when that fails and the name has
    // no dot.
    if (!fcst && !hasdot(fn)) {
        fn += ".vmk";
        fcst = hostfopen(fn, "rb");
    }
    fname = fn;
    if (!fcst) {
        rprintf("Cannot open %s.\n", fn.c_str());
        return;
    }
    unsigned char h[VORMIK_HEADER];
    // The header lies one record of H floats into the file: with H = 50 it starts at byte 200.
    if (!readat(fcst, 4L * H, h, sizeof h)) {
        rprintf("Error reading Vormik.\n");
        return;
    }
    int by = getu16(h);
    // A year below 1900 is taken as counted from 1900, so 97 becomes 1997.
    if (by < 1900) by += 1900;
    F = geti16(h + 4);
    if (F < 0) {
        rprintf("\nError:  %s gives a negative number of forecast years.\n", fn.c_str());
        return;
    }
    title = fixedtext(h + 56, 41);
    baseyr = static_cast<uint16_t>(by);
    // The last history year and the first forecast year are both the base year, so it is counted
    // once. With Y = 20, F = 30 and base year 1997 the span is 49 years, histfirst is 1978, and
    // 1997 falls at index 19, which is Y - 1.
    const int span = histopen ? Y - 1 + F : F;
    maxobs_ = static_cast<uint16_t>(std::min(span, MAXOBS));
    if (histopen) histfirst = by - Y + 1;
    firstper = 1;
    freq_ = 1;
    openflag = 1;
}

Vormik::~Vormik() {
    for (FILE* f : {desc, fcst, hist, macf})
        if (f) std::fclose(f);
}

// Characters past VORMIK_LINELEN are dropped but still consumed, so the next call starts on the
// next line. A last line without a newline is still returned; false means the file ended with
// nothing more to give.
bool Vormik::readline(std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(desc)) != EOF && c != '\n')
        if (line.size() < VORMIK_LINELEN) line += static_cast<char>(c);
    if (c == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

int Vormik::badline(const std::string& line) {
    rprintf("Problem in VORMIK.DAT file! Line is:\n");
    rprintf("%s\n", line.c_str());
    return -1;
}

// The description is read strictly in sequence, so each readline call matters even where its text
// is ignored: dropping one would shift every later field. Returns 0 on success and -1 after
// printing a message.
int Vormik::readdesc() {
    std::string line;
    auto early = [&]() {
        rprintf("Error reading %s.\n", descname.c_str());
        return -1;
    };
    if (!readline(line)) return early();
    const int N = intat(line, 0);
    if (N < 0) return badline(line);
    // These 2N + 1 lines are passed over unread. The count is a long long so that doubling a large
    // N cannot overflow.
    for (long long i = 0; i < 2LL * N + 1; ++i)
        if (!readline(line)) return early();
    if (!readline(line)) return early();
    H = intat(line, 17, 3);
    // A record of no floats would put every series at byte 0.
    if (H < 1) return badline(line);
    if (!readline(line) || !readline(line)) return early();
    Y = intat(line, 17, 3);
    if (!readline(line)) return early();
    histname = tocomma(line);
    if (!readline(line)) return early();
    K = intat(line, 0);
    if (K < 0 || K > VORMIK_MAXKINDS) return badline(line);
    if (!readline(line)) return early();
    // The sizes stand in fields four characters wide from column 16: kind 1 at 16, kind 2 at 20,
    // and so on. The next line gives the name counts B in the same layout.
    for (int k = 1; k <= K; ++k) A[k] = intat(line, 16 + 4 * static_cast<size_t>(k - 1), 4);
    // Kept because line is overwritten by the B line before A is checked, and the message must
    // show the line that holds the bad value.
    const std::string aline = line;
    if (!readline(line)) return early();
    for (int k = 1; k <= K; ++k) {
        B[k] = intat(line, 16 + 4 * static_cast<size_t>(k - 1), 4);
        if (B[k] < 0 || B[k] > VORMIK_MAXNAMES) return badline(line);
        if (A[k] < 0 || A[k] > 32767) return badline(aline);
    }
    Q[0] = 1;
    // Q is a running total that starts at 1, adding size times name count for each kind. Sizes 10
    // and 5 with 3 and 2 names give Q[0] = 1, Q[1] = 31 and Q[2] = 41.
    for (int k = 1; k <= VORMIK_MAXKINDS; ++k) Q[k] = Q[k - 1] + A[k] * B[k];

    std::string hn = histname;
    hist = hn.empty() ? nullptr : hostfopen(hn, "rb");
    if (!hist && !hn.empty() && !hasdot(hn)) {
        hn += ".dhs";
        hist = hostfopen(hn, "rb");
    }
    // A history file that cannot be opened is reported but does not fail the bank; histopen stays
    // false and the series then hold the forecast alone.
    if (!hist) {
        rprintf("Cannot open %s.\n", hn.c_str());
    } else if (Y < 1) {
        // A history of no years cannot be spliced in front of anything.
        std::fclose(hist);
        hist = nullptr;
        rprintf("\nError:  %s gives no years for the history file %s.\n", descname.c_str(), hn.c_str());
        return -1;
    }
    histopen = hist != nullptr;

    nser = 0;
    // Blocks follow while lines remain; the macro block (kind 6) may come
    // after the vector kinds a model declares.
    while (readline(line)) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const int k = intat(line, 7);
        if (k < 1 || k > VORMIK_MAXKINDS) return badline(line);
        if (k == VORMIK_MACROKIND) {
            for (int i = 0; i < 3; ++i)
                if (!readline(line)) return early();
            // The loop leaves the third line of the block in line, and that one names the macro
            // file. The line after it is skipped, and the file may end there.
            macroname = tocomma(line);
            readline(line);
            continue;
        }
        for (int i = 0; i < B[k]; ++i) {
            if (!readline(line)) return early();
            // Entries must be numbered 1, 2, 3 and so on, since a vector's position in its block
            // is what vectorrecord later gets to find its data.
            if (intat(line, 6) != i + 1) return badline(line);
            std::string w = line.size() > 31 ? line.substr(31) : std::string();
            size_t a = w.find_first_not_of(" \t");
            w = a == std::string::npos ? std::string() : w.substr(a);
            // The name is the first word from column 31 on, in lower case. The second line of each
            // entry, read below, is not used.
            w = lower(w.substr(0, w.find_first_of(" \t")));
            vnames[k].push_back(w);
            vectorindex.emplace(w, std::make_pair(k, i));
            // Each element of a vector counts as a series of its own, so a name of size A[k] adds
            // A[k].
            nvec += A[k];
            if (!readline(line)) return early();
        }
        readline(line);
    }

    // A missing macro-name file fails the bank; it does not end the program.
    macf = macroname.empty() ? nullptr : hostfopen(macroname, "rb");
    if (!macf) {
        rprintf("Cannot open %s.\n", macroname.c_str());
        return -1;
    }
    unsigned char c[2];
    if (!readat(macf, 0, c, 2)) {
        rprintf("Error reading %s.\n", macroname.c_str());
        return -1;
    }
    M = geti16(c);
    macrooffset = 0;
    // An implausible count at byte 0 means the other layout is tried, with the count at byte 5. In
    // both layouts the names start four bytes after the count, at byte 4 or 9.
    if (M < 0 || M > VORMIK_MAXMACROS) {
        if (!readat(macf, 5, c, 2)) {
            rprintf("Error reading %s.\n", macroname.c_str());
            return -1;
        }
        M = geti16(c);
        macrooffset = 1;
        if (M < 0 || M > VORMIK_MAXMACROS) {
            rprintf("Can't read macronames on %s.\n", macroname.c_str());
            return -1;
        }
    }
    std::vector<unsigned char> nb(8u * static_cast<size_t>(M));
    if (!readat(macf, macrooffset ? 9 : 4, nb.data(), nb.size())) {
        rprintf("Error reading %s.\n", macroname.c_str());
        return -1;
    }
    macros.clear();
    for (int m = 0; m < M; ++m) {
        std::string s = fixedtext(nb.data() + 8 * m, 8);
        // Names fill eight bytes each and are cut at the first space. The position m is stored
        // because macrorecord turns it into a record number.
        s = lower(s.substr(0, s.find(' ')));
        macros.push_back(s);
        macroindex.emplace(s, m);
    }
    nser = static_cast<uint16_t>(nvec + M);
    // Set only here, after every check has passed; the constructor goes no further without it.
    descread = true;
    return 0;
}

// The year of the first value served, which is the forecast's base year only when there is no
// history.
int Vormik::baseyear() { return histopen ? histfirst : baseyr; }

void Vormik::clear(float* dst, int upto) const {
    // The clamp lets callers pass Y - 1 even when Y is 0: a negative count clears nothing, and a
    // large one stops at MAXOBS.
    std::fill(dst, dst + std::clamp(upto, 0, MAXOBS), 0.0f);
}

// Returns -2 for an unknown name, which getser takes as the cue to try a vector element, and -1
// for a failed read.
int Vormik::readmacro(const char* name, float* dst) {
    auto it = macroindex.find(name);
    if (it == macroindex.end()) {
        clear(dst, Y - 1);
        return -2;
    }
    const long long r = macrorecord(it->second);
    clear(dst, MAXOBS);
    // Only the copy is limited to MAXOBS; the file offset below still uses the full H, or later
    // records would be misplaced.
    const int h = std::min(H, MAXOBS);
    std::vector<unsigned char> b(4u * static_cast<size_t>(h));
    // A macro variable that cannot be read fails the lookup; the program goes on.
    if (!readat(fcst, static_cast<long>(4LL * H * r), b.data(), b.size())) {
        rprintf("Error reading Vormik.\n");
        return -1;
    }
    for (int j = 0; j < h; ++j) dst[j] = getf32(b.data() + 4 * j);
    return histopen ? splice(r, dst, true) : 0;
}

int Vormik::readvector(const char* stem, int e, float* dst) {
    auto it = vectorindex.find(stem);
    if (it == vectorindex.end()) {
        clear(dst, Y);
        return -2;
    }
    // An element past the vector's size is no series (its record would be
    // another vector's).
    if (e > A[it->second.first]) return -2;
    const long long r = vectorrecord(it->second.first, it->second.second, e);
    clear(dst, MAXOBS);
    const int h = std::min(H, MAXOBS);
    std::vector<unsigned char> b(4u * static_cast<size_t>(h));
    if (!readat(fcst, static_cast<long>(4LL * H * r), b.data(), b.size())) {
        rprintf("Error reading Vormik.\n");
        clear(dst, Y - 1);
        return -1;
    }
    for (int j = 0; j < h; ++j) {
        const float v = getf32(b.data() + 4 * j);
        const double a = std::fabs(static_cast<double>(v));
        // Values that are tiny, huge or not a number become 0: 5e-9 and 2e10 both do. Macro
        // variables are not filtered this way.
        dst[j] = (a < 0.00000001 || a > 10000000000.0 || std::isnan(v)) ? 0.0f : v;
    }
    return histopen ? splice(r, dst, false) : 0;
}

int Vormik::splice(long long r, float* dst, bool macro) {
    const int s = Y - 1;
    // The forecast moves up behind the history years; nothing moves past the array.
    for (int j = std::min(F, MAXOBS) - 1; j >= 0; --j)
        if (j + s < MAXOBS) dst[j + s] = dst[j];
    clear(dst, s);
    std::vector<unsigned char> b(4u * static_cast<size_t>(Y));
    // The history file uses the same record number r, but its records are Y floats long instead of
    // H. The limit keeps the offset within a 32-bit long.
    const long long at = r * Y * 4;
    if (at > 0x7fffffffLL) {
        rprintf("Error seeking to byte %lld of the history file.\n", at);
        return -1;
    }
    if (!readat(hist, static_cast<long>(at), b.data(), b.size())) {
        rprintf("Error reading Vormhist.\n");
        return -1;
    }
    std::vector<float> hv(static_cast<size_t>(Y));
    for (int j = 0; j < Y; ++j) {
        const uint32_t bits = getu32(b.data() + 4 * j);
        float v = getf32(b.data() + 4 * j);
        const double a = std::fabs(static_cast<double>(v));
        if (a < 0.00000001 || a > 10000000000000.0 || std::isnan(v)) v = 0.0f;
        if (macro && (bits == 0xFFFF4455u || bits == 0x7FFF4455u)) v = 0.0f;
        hv[static_cast<size_t>(j)] = v;
    }
    // The history is scaled to meet the forecast in the base year, where both
    // have a value: forecast over history, so a level gap closes.
    const float fbase = s < MAXOBS ? dst[s] : 0.0f;
    const double hbase = hv[static_cast<size_t>(s)];
    // With 110 in the forecast and 100 in the history for the base year, t is 1.1 and an earlier
    // 90 becomes 99. A zero on either side makes t 0, so the earlier years all become 0. The base
    // year itself keeps its forecast value.
    const double t = hbase == 0.0 ? 0.0 : static_cast<double>(fbase) / hbase;
    for (int j = 0; j < s && j < MAXOBS; ++j) dst[j] = static_cast<float>(hv[static_cast<size_t>(j)] * t);
    return 0;
}

int Vormik::find(const char* name) {
    if (openflag != 1 || !name) return -1;
    if (macroindex.count(name)) return 0;
    std::string stem(std::strlen(name) + 1, '\0');
    const int e = splitnum(name, stem.data());
    // c_str() ends the key at the first null; the string itself still has its full padded length
    // and would not match.
    auto it = vectorindex.find(stem.c_str());
    return it != vectorindex.end() && e >= 1 && e <= A[it->second.first] ? 0 : -1;
}

int Vormik::getser(const char* name, float* dst, int) {
    if (openflag != 1 || !name) return -1;
    // The bank reads its values from its own first year on; the caller gets
    // them at the workspace dates, missing where the bank holds no year.
    std::vector<float> own(MAXOBS, 0.0f);
    int r = readmacro(name, own.data());
    // Only an unknown name falls through to the vectors; a macro variable that failed to read
    // returns its error.
    if (r == -2) {
        std::string stem(std::strlen(name) + 1, '\0');
        const int e = splitnum(name, stem.data());
        if (e < 1) return -1;
        r = readvector(stem.c_str(), e, own.data());
    }
    if (r != 0 || !dst) return r;
    std::fill(dst, dst + MAXOBS, MISSING);
    const int g = KDate(static_cast<short>(baseyear()), 1, 1, 1).wsindex();
    for (int j = 0; j < maxobs_; ++j) {
        // g may be negative when the bank starts before the workspace: with g = -2 the first two
        // values are dropped and own[2] lands in dst[0].
        const long long at = static_cast<long long>(g) + j;
        if (at >= 0 && at < MAXOBS) dst[at] = own[static_cast<size_t>(j)];
    }
    return 0;
}

int Vormik::listnames(FILE* out, const char* pattern, int columns) {
    const char* pat = pattern ? pattern : "";
    NameLister lister(out, columns);
    for (int k = 1; k <= K; ++k) {
        if (k == VORMIK_MACROKIND) continue;
        for (const std::string& v : vnames[k])
            for (int e = 1; e <= A[k]; ++e) {
                const std::string s = v + std::to_string(e);
                // A false return from put ends the whole listing, macro names included.
                if (wildmatch(s.c_str(), pat) && !lister.put(s)) {
                    lister.finish();
                    return 0;
                }
            }
    }
    lister.finish();
    // The macro names five to a line whatever the setting.
    NameLister macrolister(out, 1);
    for (const std::string& s : macros)
        if (wildmatch(s.c_str(), pat) && !macrolister.put(s)) break;
    macrolister.finish();
    return 0;
}

// Gives names in the same order as listnames, elements before macros, and appends to list without
// emptying it.
int Vormik::namelist(std::vector<std::string>& list, const char* pattern, int) {
    const char* pat = pattern ? pattern : "";
    for (int k = 1; k <= K; ++k) {
        if (k == VORMIK_MACROKIND) continue;
        for (const std::string& v : vnames[k])
            for (int e = 1; e <= A[k]; ++e) {
                const std::string s = v + std::to_string(e);
                if (wildmatch(s.c_str(), pat)) list.push_back(s);
            }
    }
    for (const std::string& s : macros)
        if (wildmatch(s.c_str(), pat)) list.push_back(s);
    return 0;
}

int Vormik::info(int slot) {
    rprintflong("Index file read.\n");
    rprintflong("Title of assigned bank:%s\n", title.c_str());
    rprintflong("\r\nBase year %d.", baseyear());
    rprintflong("Max observations per series %d.\n", maxobs_);
    rprintflong("Contains %d series.\n", nser);
    // Slot 1 prints as b; slot 0 prints no such line.
    if (slot != 0) rprintflong("\r\nThis bank assigned as bank: %c.\r\n", 'a' + slot);
    return 0;
}
