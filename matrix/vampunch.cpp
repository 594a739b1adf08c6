// The punch writers and the pmpunch, punch5 and punchvec commands: VAM
// entries written as text that the VAM input commands read back.
#include "matrix/vampunch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "matrix/vamrouter.h"
#include "matrix/pmatrix.h"
#include "matrix/vamfile.h"
#include "matrix/vamlist.h"
#include "platform/atomicfile.h"
#include "platform/binio.h"
#include "platform/fpu.h"
#include "platform/paths.h"
#include "series/workspace.h"

namespace {

void punchendline(FILE* fp, int k) {
    if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) skipline(fp);
}

// The three field writers of a line under construction: each writes its text
// at pos and gives the position after its field. A number wider than its
// field widens it: the next field begins after the whole number, since
// letting it begin inside would cut the number's tail and write a wrong value.
size_t padfield(std::string& line, size_t pos, int width, const std::string& text) {
    std::string t = text.substr(0, static_cast<size_t>(width));
    t.resize(static_cast<size_t>(width), ' ');
    line.resize(pos);
    line += t;
    return pos + static_cast<size_t>(width);
}
size_t intfield(std::string& line, size_t pos, int width, int value) {
    line.resize(pos);
    line += kformat("%*d", width, value);
    return std::max(pos + static_cast<size_t>(width), line.size());
}
size_t floatfield(std::string& line, size_t pos, int width, int decs, double value) {
    line.resize(pos);
    line += kformat("%*.*f", width, decs, value);
    return std::max(pos + static_cast<size_t>(width), line.size());
}

bool put(FILE* out, const std::string& s) { return std::fputs(s.c_str(), out) >= 0; }

constexpr double PUNCH_TINY = 0.0000001;
constexpr size_t PUNCHVEC_LINE = 1499;
constexpr size_t VMATDAT_NAMELEN = 34;  // the longest vector name vmatdat reads

// The VAM file of an entry name with an optional bank prefix (default: the
// given file), or null after the message.
VamFile* punchbank(const VamRef& ref, VamFile* deflt, const char* cmd) {
    if (ref.slot == -2) {
        if (!deflt) {
            rprintf("No default Vam file has been assigned.\n");
            rprintf("Use vam command to assign a Vam file, then dvam to make it the default.\n");
        }
        return deflt;
    }
    if (ref.slot < 0 || ref.slot >= NBANKSLOTS) {
        rprintf("Bank designation out of range. Use a. through v. \n");
        return nullptr;
    }
    if (!banks[ref.slot] || banktype[ref.slot] == ' ') {
        rprintf("Bank %c not assigned.\n", 'a' + ref.slot);
        return nullptr;
    }
    if (banktype[ref.slot] != 'v') {
        if (cmd) rprintf("The %s command can be used only with Vam banks.\n", cmd);
        return nullptr;
    }
    return static_cast<VamFile*>(banks[ref.slot]);
}

std::string punchdate(float date) { return KDate(date).text('4'); }

// One element of a matin5 layout: its row, its column and its value.
struct Punch5Entry {
    int row, col;
    double value;
};

// matin5 reads every entry of a period at the places its widths give, so a
// number wider than its field would move every later entry of its line out
// of place. The period's layout is widened instead, as far as its widest
// number needs, and its matin5 line names the widths used; when every number
// fits, the layout is the one asked for. A field is at least one character.
void punch5widths(const std::vector<Punch5Entry>& entries, int decs, int& width, int& iwidth) {
    width = std::max(width, 1);
    iwidth = std::max(iwidth, 1);
    for (const Punch5Entry& e : entries) {
        width = std::max(width, static_cast<int>(kformat("%.*f", decs, e.value).size()));
        iwidth = std::max({iwidth, static_cast<int>(kformat("%d", e.row).size()),
                           static_cast<int>(kformat("%d", e.col).size())});
    }
}

// The data lines of a period: the label in five characters, then five
// entries a line. The last, partial line ends with a line feed before the
// closing ";" (lastlf) or runs straight into it.
bool punch5lines(FILE* out, const std::string& label, const std::vector<Punch5Entry>& entries, int width, int decs,
                 int iwidth, bool lastlf) {
    std::string line;
    size_t pos = 0;
    int items = 0;
    for (const Punch5Entry& e : entries) {
        if (items == 0) pos = padfield(line, 0, 5, label);
        pos = intfield(line, pos, iwidth, e.row);
        pos = intfield(line, pos, iwidth, e.col);
        pos = floatfield(line, pos, width, decs, e.value);
        if (++items == 5) {
            if (!put(out, line + "\n")) return false;
            items = 0;
        }
    }
    if (items > 0 && lastlf) return put(out, line + "\n") && put(out, ";\n");
    return put(out, (items > 0 ? line : std::string()) + ";\n");
}
}  // namespace

int dropview(VamFile& vam) { return vam.unload(); }

int pmpunchperiod(VamFile& vam, FILE* out, float date, int decs) {
    const std::string d = punchdate(date);
    put(out, d + "\n");
    if (addprintflag == 1) rprintf("%s\r", d.c_str());
    for (int i = 1; i <= vam.viewlines(); ++i) {
        int k = 0;
        for (int j = 1; j <= vam.viewwidth(); ++j)
            if (std::fabs(vam.viewat(i, j)) > PUNCH_TINY) ++k;
        if (k == 0) continue;
        std::string s = kformat("%2d %d\n", i, k);
        int n = 0;
        for (int j = 1; j <= vam.viewwidth(); ++j) {
            const double v = vam.viewat(i, j);
            if (std::fabs(v) <= PUNCH_TINY) continue;
            s += kformat(" %d %2.*f", j, decs, v);
            if (++n % 6 == 0) s += "\n";
        }
        if (k % 6 != 0) s += "\n";
        put(out, s);
    }
    return 0;
}

int punch5matrix(VamFile& vam, FILE* out, const char* name, float date, int width, int decs, int iwidth) {
    const std::string d = punchdate(date);
    std::vector<Punch5Entry> entries;
    for (int i = 1; i <= vam.viewlines(); ++i)
        for (int j = 1; j <= vam.viewwidth(); ++j) {
            const double v = vam.viewat(i, j);
            if (std::fabs(v) > PUNCH_TINY) entries.push_back({i, j, v});
        }
    punch5widths(entries, decs, width, iwidth);
    if (!put(out, kformat("matin5 %s %s %d %d %d\n", name, d.c_str(), width, decs, iwidth))) return -1;
    rprintf("%s\r", d.c_str());
    return punch5lines(out, name, entries, width, decs, iwidth, true) ? 0 : -1;
}

int punch5packed(VamFile& vam, FILE* out, const char* name, float date, int width, int decs, int iwidth) {
    const int idx = vam.find(name);
    const char* pm = idx >= 0 ? vam.getPmFile(vam.getLag(idx)) : nullptr;
    const std::string path = pmfilepath(vam, pm ? pm : "");
    if (path.empty()) {
        rprintf("Cannot open %s for reading.\r\n", pm ? pm : "");
        return -1;
    }
    FILE* fp = hostfopen(path, "rb");
    if (!fp) {
        rprintf("Can not find packed matrix %s\r\n", path.c_str());
        return -1;
    }
    PmatHeader h;
    std::vector<int> counts;
    std::vector<int16_t> cols;
    bool ok = readpmheader(fp, h);
    if (!ok) rprintf("\nError:  %s is not a sound packed-matrix file: it is shorter than its header.\n", path.c_str());
    ok = ok && readpmstructure(fp, path, h, counts, cols);
    const std::string d = punchdate(date);
    if (ok && addprintflag == 1) rprintf("Printing %s for period %s\n", name, d.c_str());
    std::vector<unsigned char> b(4 * cols.size());
    if (ok) {
        const int period = h.periodof(date);
        const long long pos = period < 0 ? -1 : h.blockpos(period);
        if (pos < 0 || pos > 0x7fffffffLL || !readat(fp, static_cast<long>(pos), b.data(), b.size())) {
            // Name the first row whose values the file does not hold.
            const long long have = pos < 0 ? 0 : std::max(0L, filesize(fp) - static_cast<long>(pos)) / 4;
            int row = 1;
            long long seen = 0;
            for (size_t r = 0; r < counts.size(); ++r) {
                seen += counts[r];
                row = static_cast<int>(r) + 1;
                if (seen > have) break;
            }
            rprintf("Could not read row %d. Bye.\n", row);
            ok = false;
        }
    }
    std::fclose(fp);
    if (!ok) return -1;
    auto writefail = [] {
        rprintf("Error writing string in punch5!");
        return -1;
    };
    std::vector<Punch5Entry> entries;
    size_t q = 0;
    for (size_t r = 0; r < counts.size(); ++r)
        for (int c = 0; c < counts[r]; ++c, ++q)
            entries.push_back({static_cast<int>(r) + 1, cols[q], getf32(b.data() + 4 * q)});
    punch5widths(entries, decs, width, iwidth);
    if (!put(out, kformat("matin5 %s %s %d %d %d\n", name, d.c_str(), width, decs, iwidth))) return writefail();
    return punch5lines(out, std::string(name).substr(0, 5), entries, width, decs, iwidth, false) ? 0 : writefail();
}

int punchvecwrite(VamFile& vam, FILE* out, const char* name, float first, float last, int width, int decs) {
    const int idx = vam.find(name);
    const int rows = vam.getRows(idx), cols = vam.getCols(idx);
    int n = 0;
    if (rows >= 2 && cols == 1) n = rows;
    if (rows == 1 && cols >= 2) n = cols;
    if (n == 0) {
        rprintf("\nError:  %s is not a vector.\n", name);
        return -1;
    }
    // vmatdat keeps only the first VMATDAT_NAMELEN characters of a name, so a
    // longer one would give a file that cannot be read back.
    if (std::strlen(name) > VMATDAT_NAMELEN) {
        rprintf("\nError:  in punchvec, vector name is too long.\n");
        return -1;
    }
    const int w = static_cast<int>(std::strlen(name)) + 3;
    const KDate f(first), l(last);
    const int periods = l - f + 1;
    const std::string ft = f.text('4'), lt = l.text('4');
    // The date line: each date right-aligned in its field with one blank after it.
    auto dateline = [&](int fw) {
        std::string dl;
        padfield(dl, 0, w + 1, name);
        for (int t = 0; t < periods; ++t) {
            const std::string dt = (f + t).text('4');
            dl += static_cast<int>(dt.size()) + 1 >= fw ? dt + " " : kformat("%*s ", fw - 1, dt.c_str());
            if (dl.size() >= PUNCHVEC_LINE) break;
        }
        rtrim(dl);
        if (dl.size() < PUNCHVEC_LINE) return dl;
        rprintf("\nError:  in punchvec, date line is too long; try fewer years or decrease the width setting.\n");
        return std::string();
    };
    std::string dl = dateline(width);
    if (dl.empty()) return -1;
    rprintf("Printing %s for years %s to %s.\r\n", name, ft.c_str(), lt.c_str());
    rprintf("  from vam file: %s\r\n", vam.filename());
    if (vam.loadcmd(name, 'x', 0) != 0) {
        okcancel("Load failure in punchvec", "Error");
        return -1;
    }
    // vmatdat takes the numbers of a line apart at the characters between
    // them, so every number needs a blank before it: when one would fill its
    // field, all fields are widened to keep the columns in line.
    const int t0 = f - vam.firstkdate();
    const int asked = width;
    for (int i = 1; i <= n; ++i)
        for (int t = 0; t < periods; ++t)
            width = std::max(width, static_cast<int>(kformat("%.*f", decs, vam.viewat(t0 + t + 1, i)).size()) + 1);
    if (width != asked) {
        dl = dateline(width);
        if (dl.empty()) return -1;
    }
    put(out, kformat("# Vector: %s\n", name));
    put(out, kformat("# For periods: %s to %s\n", ft.c_str(), lt.c_str()));
    put(out, kformat("# %d.%d format.\n", width, decs));
    put(out, kformat("vmatdat c 1 %d 1 %d %d\n", periods, n, w));
    put(out, dl + "\n");
    for (int i = 1; i <= n; ++i) {
        std::string line;
        size_t pos = padfield(line, 0, w, kformat("%s%d", name, i));
        for (int t = 0; t < periods; ++t) {
            pos = floatfield(line, pos, width, decs, vam.viewat(t0 + t + 1, i));
            if (line.size() >= PUNCHVEC_LINE) {
                rprintf("\nError:  in punchvec, output line is too long; try fewer years or decrease the width setting.\n");
                return -1;
            }
        }
        put(out, line + "\n");
    }
    if (fpstatus() & FPE_REPORTED) {
        fpclear();
        if (okcancel("Error:  In vecpunch.", "Error") == 27) return 27;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The commands

namespace {
// The entry name with its bank: slot -2 stands for the default file.
VamRef punchref(const char* tok) {
    VamRef r = splitvamname(tok, -2);
    return r;
}

// An output file written beside its target and put in its place only when
// the command closes it having written it whole: a command that fails part
// way (or is refused after the file was opened) leaves the old file as it was.
struct OutFile {
    std::unique_ptr<AtomicFile> file;
    FILE* fp = nullptr;
    std::string name;
    ~OutFile() { discard(); }
    bool open(const char* path) {
        name = path;
        file = std::make_unique<AtomicFile>(hostpath(path));
        fp = file->open();
        return fp != nullptr;
    }
    // Drops what was written: the old file, if any, stays as it was.
    void discard() {
        if (!fp) return;
        fp = nullptr;
        file->abort();
    }
    // False after a message when the file could not be written.
    bool close() {
        if (!fp) return true;
        fp = nullptr;
        if (file->commit()) return true;
        rprintf("\nError:  cannot write %s.\n", name.c_str());
        return false;
    }
};
}  // namespace

// The head every punch command shares: "<file> <entry>" read into file and
// name, the entry's bank found; null after the usage lines or the bank's own
// message, with the rest of the line passed over.
static VamFile* punchhead(FILE* fp, char* file, char* name, VamRef& ref, VamFile* deflt, const char* cmd,
                          void (*usage)()) {
    int k = getpathtoken(file, fp, 258);
    if (k == TK_WORD || k == TK_STRING) k = gettoken(name, fp, 0, 78);
    if (k != TK_WORD) {
        usage();
        punchendline(fp, k);
        return nullptr;
    }
    ref = punchref(name);
    VamFile* vam = punchbank(ref, deflt, cmd);
    if (!vam) skipline(fp);
    return vam;
}

CmdStatus pmpunchcmd(VamFile* deflt, CmdSource* src, int) {
    FILE* fp = fpof(src);
    auto usage = [] { rprintf("Usage is: pmpunch  <filename> <matname> <decs>]\n"); };
    char file[LINEBUF_SIZE], tok[LINEBUF_SIZE];
    VamRef ref;
    VamFile* vam = punchhead(fp, file, tok, ref, deflt, "pmpunch", usage);
    if (!vam) return CMD_ERR;
    int k = 0;
    if (vam->loaded()) vam->store();
    int decs = 3;
    char num[LINEBUF_SIZE];
    k = gettoken(num, fp, 0, 78);
    if (k == TK_NUMBER) {
        decs = std::atoi(num);
        k = gettoken(num, fp, 0, 78);
    }
    punchendline(fp, k);
    const int idx = vam->find(ref.name.c_str());
    if (idx < 0) {
        rprintf("Cannot find %s.\r\n", tok);
        return CMD_ERR;
    }
    OutFile out;
    if (refuseopenbankfile(file, "pmpunch")) return CMD_ERR;
    if (!out.open(file)) {
        rprintf("Cannot open %s for saving.\n", file);
        return CMD_ERR;
    }
    put(out.fp, kformat("pmatin %s %s.pmx\n", ref.name.c_str(), ref.name.c_str()));
    if (addprintflag == 1) rprintf("\n");
    int t0 = 0, t1 = -1;
    vamrange(*vam, t0, t1);
    int status = 0;
    for (int t = t0; t <= t1; ++t) {
        dropview(*vam);
        const float date = vamperioddate(*vam, t);
        if (vam->loadcmd(ref.name.c_str(), 'y', date) != 0) {
            rprintf("\nError:  in pmpunch command.  Cannot load data.\n");
            status = -1;
            break;
        }
        const char type = vam->getType(idx);
        if (type != 'p' && type != 'P' && type != 'm') {
            rprintf("pmpunch works only with matrices.  Try punchvec(pv) for vectors.\n");
            status = -1;
            break;
        }
        pmpunchperiod(*vam, out.fp, date, decs);
    }
    dropview(*vam);
    if (status != 0)
        out.discard();
    else if (!out.close())
        status = -2;
    if (addprintflag == 1) rprintf("\n");
    if (status == -2) return CMD_ERR;
    if (status != 0) {
        usage();
        return CMD_ERR;
    }
    return CMD_OK;
}

CmdStatus punch5cmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    auto usage = [] { rprintf("Usage is: punch5 <filename> <vecname> [<width> <decs> <Indexwidth>]\r\n"); };
    char file[LINEBUF_SIZE], name[LINEBUF_SIZE], tok[LINEBUF_SIZE];
    VamRef ref;
    VamFile* vam = punchhead(fp, file, name, ref, defaultvam(), "punch5", usage);
    if (!vam) return CMD_ERR;
    int k = 0;
    int nums[3] = {9, 3, 4};
    k = gettoken(tok, fp, 0, 78);
    for (int i = 0; i < 3 && k == TK_NUMBER; ++i) {
        nums[i] = std::atoi(tok);
        k = gettoken(tok, fp, 0, 78);
    }
    punchendline(fp, k);
    const int width = nums[0], decs = nums[1], iwidth = nums[2];
    OutFile out;
    if (refuseopenbankfile(file, "punch5")) return CMD_ERR;
    if (!out.open(file)) {
        rprintf("Cannot open %s for saving.\n", file);
        return CMD_ERR;
    }
    const int idx = vam->find(ref.name.c_str());
    if (idx < 0) {
        rprintf("Cannot find %s.\r\n", name);
        return CMD_ERR;
    }
    if (width < 0 || width > 15) {
        rprintf("Illegal width: %d.  Cannot exceed 15.\r\n", width);
        return CMD_ERR;
    }
    if (decs < 0 || decs > 7) {
        rprintf("Illegal decs: %d.  Cannot exceed 7.\r\n", decs);
        return CMD_ERR;
    }
    // The data lines are laid out for fields of at most 15 characters.
    if (iwidth < 0 || iwidth > 15) {
        rprintf("Illegal index width: %d.  Cannot exceed 15.\r\n", iwidth);
        return CMD_ERR;
    }
    const char type = vam->getType(idx);
    const bool packed = type == 'p' || type == 'P';
    if (!packed && type != 'm') {
        rprintf("punch5(p5) only works with matrices.  Try punchvec(pv) for vectors.\n");
        return CMD_ERR;
    }
    int t0 = 0, t1 = -1;
    vamrange(*vam, t0, t1);
    for (int t = t0; t <= t1; ++t) {
        const float date = vamperioddate(*vam, t);
        if (vam->loadcmd(ref.name.c_str(), 'y', date) != 0) return CMD_ERR;
        const int r = packed ? punch5packed(*vam, out.fp, ref.name.c_str(), date, width, decs, iwidth)
                             : punch5matrix(*vam, out.fp, ref.name.c_str(), date, width, decs, iwidth);
        if (r < 0) {
            out.discard();
            usage();
            return CMD_ERR;
        }
    }
    if (!out.close()) return CMD_ERR;
    const std::string a = punchdate(vamperioddate(*vam, t0)), b = punchdate(vamperioddate(*vam, t1));
    rprintf("\r\n %s %s printed from %s to %s in file %s\r\n", packed ? "Packed matrix" : "matrix",
            ref.name.c_str(), a.c_str(), b.c_str(), file);
    return CMD_OK;
}

CmdStatus punchveccmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    auto usage = [] {
        rprintf("Usage is: punchvec <filename> <vecname> <startyear> <endyear> [<width> <decs>]\n");
    };
    char file[LINEBUF_SIZE], name[LINEBUF_SIZE], tok[LINEBUF_SIZE];
    VamRef ref;
    VamFile* vam = punchhead(fp, file, name, ref, defaultvam(), "punchvec", usage);
    if (!vam) return CMD_ERR;
    int k = 0;
    float years[2] = {0, 0};
    int nums[2] = {8, 3};
    for (int i = 0; i < 2; ++i) {
        k = gettoken(tok, fp, 1, 78);
        if (k != TK_NUMBER) {
            usage();
            punchendline(fp, k);
            return CMD_ERR;
        }
        years[i] = static_cast<float>(std::atof(tok));
    }
    k = gettoken(tok, fp, 0, 78);
    for (int i = 0; k != TK_EOL && k != TK_EOF && k != TK_ABORT; ++i) {
        if (k != TK_NUMBER || i >= 2) {
            usage();
            punchendline(fp, k);
            return CMD_ERR;
        }
        nums[i] = std::atoi(tok);
        k = gettoken(tok, fp, 0, 78);
    }
    OutFile out;
    if (refuseopenbankfile(file, "punchvec")) return CMD_ERR;
    if (!out.open(file)) {
        rprintf("Cannot open %s for saving.\n", file);
        return CMD_ERR;
    }
    const int idx = vam->find(ref.name.c_str());
    if (idx < 0) {
        rprintf("Cannot find %s.\r\n", ref.name.c_str());
        return CMD_ERR;
    }
    const KDate f = vam->firstkdate(), l = f + (vam->getNumPeriods() - 1);
    const KDate a(years[0]), b(years[1]);
    auto inside = [&](const KDate& d) { return d.frequency == f.frequency && d >= f && d <= l; };
    if (!inside(a) || !inside(b)) {
        rprintf("One or both of the dates is too far out.\r\n");
        return CMD_ERR;
    }
    // Years in reverse would make a file of no periods that vmatdat refuses.
    if (b < a) {
        out.discard();
        rprintf("\nError:  in punchvec, the start year %s comes after the end year %s.\n", a.text('4').c_str(),
                b.text('4').c_str());
        return CMD_ERR;
    }
    if (nums[0] < 0 || nums[0] > 15) {
        rprintf("Illegal width: %d.\r\n", nums[0]);
        return CMD_ERR;
    }
    if (nums[1] < 0 || nums[1] > 7) {
        rprintf("Illegal decs: %d.\r\n", nums[1]);
        return CMD_ERR;
    }
    const char type = vam->getType(idx);
    if (type != 'v' && type != 'l') {
        rprintf("punchvec(pv) only works with vectors.  Try punch5(p5) for matrices.\n");
        return CMD_ERR;
    }
    const int r = punchvecwrite(*vam, out.fp, ref.name.c_str(), years[0], years[1], nums[0], nums[1]);
    if (r == 27) return 27;
    if (r != 0) {
        usage();
        return CMD_ERR;
    }
    return out.close() ? CMD_OK : CMD_ERR;
}
