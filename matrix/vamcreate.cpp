// vamcreate: a new .vam file from a configuration file (the periods, then one
// line per vector or matrix, with @missing and @matonly settings), every value
// set to the @missing value, plus the .glb and .rsz declaration files that the
// model code includes. The configuration is read with the token reader.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "matrix/vamrouter.h"
#include "matrix/vamfile.h"
#include "platform/atomicfile.h"
#include "platform/binio.h"
#include "platform/filelock.h"
#include "platform/paths.h"
#include "series/missing.h"

namespace {
constexpr int MAXENTRIES = 999;
constexpr int MAXNAMEBYTES = 60000;
constexpr int TOKLEN = 79;  // tokens of at most 78 characters
// The largest .vam file vamcreate writes: every byte of it must be reachable
// by the signed 32-bit file positions of the programs that share the format,
// and a file beyond it is far more often a mistyped year range than a model.
constexpr long long MAXVAMBYTES = 2147483647LL;

struct CfgEntry {
    std::string name;
    uint16_t rows = 0;
    uint16_t cols = 0;
    int16_t lag = 0;
    char type = 'v';
    std::string rowtitle;
    std::string coltitle;
};

// Echo of script lines off while the configuration is read; back on every way out.
struct EchoOff {
    int saved = addprintflag;
    EchoOff() { addprintflag = 0; }
    ~EchoOff() { addprintflag = saved; }
};

struct FileCloser {
    FILE* fp = nullptr;
    ~FileCloser() {
        if (fp) std::fclose(fp);
    }
};

bool istext(int k) { return k == TK_WORD || k == TK_STRING; }

std::string upper(const std::string& s) {
    std::string u = s;
    for (char& ch : u)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return u;
}

// The configuration file's name without the extension of its last component:
// the .glb and .rsz files are written beside it.
std::string declbase(const std::string& cfgname) {
    std::string b = hostpath(cfgname);
    size_t slash = b.rfind('/');
    size_t dot = b.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) b.resize(dot);
    return b;
}

class Creator {
public:
    Creator(const std::string& vamname, const std::string& cfgname) : vamname_(vamname), cfgname_(cfgname) {}
    // True when the .vam file was written.
    bool run();

private:
    bool readconfig(FILE* cfg);
    bool readentry(FILE* cfg, int k, const char* first);
    void entryerror(const CfgEntry& e, const std::string& lagtext);
    bool writevam();
    bool writedecls();

    std::string vamname_;
    std::string cfgname_;
    float first_ = 0;
    float last_ = 0;
    float fill_ = 0.0f;
    bool matonly_ = false;
    std::vector<CfgEntry> entries_;
    long long namebytes_ = 0;
    int npacked_ = 0;
};

bool Creator::run() {
    FileCloser cfg;
    std::string path = hostpath(cfgname_);
    cfg.fp = pathexists(path) ? std::fopen(path.c_str(), "r") : nullptr;
    if (!cfg.fp) {
        rprintf("Could not open %s.\n", cfgname_.c_str());
        return false;
    }
    if (!readconfig(cfg.fp)) return false;
    std::fclose(cfg.fp);
    cfg.fp = nullptr;
    if (!writevam()) return false;
    // The model code that includes the declarations needs them as much as
    // the file: one that cannot be written fails the command.
    return writedecls();
}

bool Creator::readconfig(FILE* cfg) {
    char tok[TOKLEN + 1];
    int k;
    do {
        k = gettoken(tok, cfg, 0, TOKLEN);
    } while (k == TK_EOL);
    // Each date must be a period the file can hold (a year past 9999, or one
    // past what a date holds at all, would be stored as another date).
    auto date = [&](float& out) {
        if (k != TK_NUMBER) return false;
        const float x = static_cast<float>(std::clamp(texttodouble(tok), -3.0e38, 3.0e38));
        const KDate d(x);
        if (d.frequency == 0) return false;
        out = d.tofloat();
        return vamdatefault(out) == nullptr;
    };
    bool ok = date(first_);
    if (ok) {
        k = gettoken(tok, cfg, 0, TOKLEN);
        ok = date(last_);
    }
    // Both dates must have one frequency and come in order, or the file could
    // never be opened: a reversed range would make a file of no periods that
    // the reader refuses.
    const KDate a(first_), b(last_);
    if (ok && (a.frequency != b.frequency || a.frequency == 0 || b - a < 0 ||
               static_cast<long long>(b - a) + 1 > 32767))
        ok = false;
    if (!ok) {
        rprintf("\nError:  invalid dates in vam config file.\n");
        okcancel("Error:  in vamcreate.", "");
        return false;
    }

    for (;;) {
        k = gettoken(tok, cfg, 0, TOKLEN);
        if (k == TK_EOF || k == TK_ABORT) return true;
        if (k == TK_EOL) continue;
        if (k == '@') {
            k = gettoken(tok, cfg, 0, TOKLEN);
            if (k == TK_WORD && std::strcmp(tok, "missing") == 0) {
                if (gettoken(tok, cfg, 0, TOKLEN) != '=') {
                    rprintf("\nError:  in vamcreate, \"@missing\" must be followed\n");
                    rprintf("by \"=\" and then a number or \"MISSING.\"\n");
                    return false;
                }
                k = gettoken(tok, cfg, 0, TOKLEN);
                if ((k == TK_WORD && tok[0] == 'M') || tok[0] == 'm')
                    fill_ = MISSING;
                else if (k == TK_NUMBER)
                    fill_ = static_cast<float>(texttodouble(tok));
                continue;
            }
            if (k == TK_WORD && std::strcmp(tok, "matonly") == 0) {
                k = gettoken(tok, cfg, 0, TOKLEN);
                const char c0 = (k == TK_WORD || k == TK_NUMBER || k == TK_STRING) ? tok[0] : 0;
                if (c0 == 'y' || c0 == '1' || c0 == 't') {
                    matonly_ = true;
                } else if (c0 == 'n' || c0 == '0' || c0 == 'f') {
                    matonly_ = false;
                } else if (k == TK_WORD) {
                    // Only a word is refused; any other token leaves the mode as it was.
                    rprintf("\nError:  in vamcreate, \"@matonly\" must be followed\n");
                    rprintf("by <y|n>, <1|0>, or <true|false>.\"\n");
                    return false;
                }
                continue;
            }
            // Any other setting word is skipped and the line read as an entry.
            if (k == TK_WORD) k = gettoken(tok, cfg, 0, TOKLEN);
        }
        if (!readentry(cfg, k, tok)) return false;
        const CfgEntry& last = entries_.back();
        if (namebytes_ >= MAXNAMEBYTES) {
            rprintf("\nError:  problem in vamcreate.  Cumulative length of vector\n");
            rprintf("and matrix names is too long.\n");
            rprintf("Last element added was \"%s\"\n", last.name.c_str());
            return true;
        }
        if (static_cast<int>(entries_.size()) >= MAXENTRIES) {
            rprintf("Error:  To many matrices and vectors specified in vam config file.\n");
            rprintf("Maximum number of vectors and matrices is %d.\n", MAXENTRIES);
            rprintf("Last element added was \"%s\"\n", last.name.c_str());
            return true;
        }
    }
}

void Creator::entryerror(const CfgEntry& e, const std::string& lagtext) {
    rprintf("\nError:  in vam configuration file.\n");
    rprintf("\n   name        = %s\n", e.name.c_str());
    rprintf("   rows        = %d\n", e.rows);
    rprintf("   columns     = %d\n", e.cols);
    rprintf("   p or lag    = %s\n", lagtext.c_str());
    rprintf("   row stub    = %s\n", e.rowtitle.c_str());
    rprintf("   column stub = %s\n", e.coltitle.c_str());
    okcancel("Error:  in vamcreate.", "");
}

bool Creator::readentry(FILE* cfg, int k, const char* first) {
    CfgEntry e;
    std::string lagtext;
    char tok[TOKLEN + 1];
    auto fail = [&]() {
        entryerror(e, lagtext);
        return false;
    };
    if (!istext(k)) return fail();
    e.name = first;
    if (gettoken(tok, cfg, 0, TOKLEN) != TK_NUMBER) return fail();
    e.rows = static_cast<uint16_t>(texttoint(tok));
    if (e.rows == 0) return fail();
    if (gettoken(tok, cfg, 0, TOKLEN) != TK_NUMBER) return fail();
    e.cols = static_cast<uint16_t>(texttoint(tok));
    if (e.cols == 0) return fail();
    k = gettoken(tok, cfg, 0, TOKLEN);
    if (!istext(k) && k != TK_NUMBER) return fail();
    lagtext = tok;
    if (!istext(gettoken(tok, cfg, 0, TOKLEN))) return fail();
    e.rowtitle = tok;
    if (e.cols > 1 || matonly_) {
        if (!istext(gettoken(tok, cfg, 0, TOKLEN))) return fail();
        e.coltitle = tok;
    } else {
        k = gettoken(tok, cfg, 0, TOKLEN);
        if (k != TK_EOL && k != TK_EOF) return fail();
    }

    if (e.rowtitle.size() >= VAM_STUBLEN || e.coltitle.size() >= VAM_STUBLEN) {
        rprintf("Warning:  file names for titles in vam.cfg must be <30 characters.\n");
        okcancel("Warning!", "");
        if (e.rowtitle.size() >= VAM_STUBLEN) e.rowtitle.resize(VAM_STUBLEN - 1);
        if (e.coltitle.size() >= VAM_STUBLEN) e.coltitle.resize(VAM_STUBLEN - 1);
    }

    if (lagtext[0] == 'p' || lagtext[0] == 'P') {
        e.type = 'p';
        e.lag = static_cast<int16_t>(npacked_++);
    } else {
        int lag = texttoint(lagtext.c_str());
        if (e.rows == 1 || e.cols == 1) {
            e.type = lag > 0 ? 'l' : (matonly_ ? 'm' : 'v');
        } else {
            e.type = 'm';
            if (lag != 0) {
                rprintf("Matrix %s illegally has lagged values. Lags set to 0. \n", e.name.c_str());
                lag = 0;
            }
        }
        e.lag = static_cast<int16_t>(lag);
    }
    namebytes_ += static_cast<long long>(e.name.size()) + 1;
    entries_.push_back(std::move(e));
    return true;
}

bool Creator::writevam() {
    const int n = static_cast<int>(entries_.size());
    const int k = npacked_;
    long long F = 0;
    for (const CfgEntry& e : entries_)
        if (e.type != 'p') F += static_cast<long long>(e.rows) * e.cols;
    if (F > INT_MAX / 4) {
        rprintf("\nError:  in vamcreate, the vectors and matrices of %s take more than %d floats a period.\n",
                vamname_.c_str(), INT_MAX / 4);
        return false;
    }
    long long periods = static_cast<long long>(KDate(last_) - KDate(first_)) + 1;
    if (periods < 0) periods = 0;
    const long long P = namebytes_;
    const long long D = 104 + 32LL * k + 73LL * n + P;
    // Refused before anything is written, the old file left as it was.
    const long long total = D + 4LL * F * periods;
    if (total > MAXVAMBYTES) {
        rprintf("\nError:  in vamcreate, %s would take %lld bytes (%lld periods of %lld floats); a VAM file holds at most %lld bytes.\n",
                vamname_.c_str(), total, periods, F, MAXVAMBYTES);
        return false;
    }

    std::vector<unsigned char> h(static_cast<size_t>(D), 0);
    unsigned char* p = h.data();
    putf32(p, first_);
    putf32(p + 4, last_);
    putu32(p + 8, static_cast<uint32_t>(F));
    putu32(p + 12, static_cast<uint32_t>(D));
    puti16(p + 16, static_cast<int16_t>(n));
    putu16(p + 18, static_cast<uint16_t>(P));
    puti16(p + 20, static_cast<int16_t>(k));
    p += VAM_HEADER;
    for (int j = 0; j < k; ++j, p += VAM_PMNAMELEN) p[0] = ' ';
    uint16_t off = 0;
    putu16(p, 0);
    p += 2;
    for (const CfgEntry& e : entries_) {
        off = static_cast<uint16_t>(off + e.name.size() + 1);
        putu16(p, off);
        p += 2;
    }
    for (const CfgEntry& e : entries_) {
        putu32(p, static_cast<uint32_t>(e.rows) * e.cols);
        p += 4;
    }
    for (const CfgEntry& e : entries_) {
        putu16(p, e.rows);
        p += 2;
    }
    for (const CfgEntry& e : entries_) {
        putu16(p, e.cols);
        p += 2;
    }
    for (const CfgEntry& e : entries_) {
        puti16(p, e.lag);
        p += 2;
    }
    for (const CfgEntry& e : entries_) *p++ = static_cast<unsigned char>(e.type);
    for (const CfgEntry& e : entries_) {
        std::memcpy(p, e.name.data(), e.name.size());
        p += e.name.size() + 1;
    }
    for (const CfgEntry& e : entries_) {
        std::memcpy(p, e.rowtitle.data(), e.rowtitle.size());
        p += VAM_STUBLEN;
    }
    for (const CfgEntry& e : entries_) {
        std::memcpy(p, e.coltitle.data(), e.coltitle.size());
        p += VAM_STUBLEN;
    }

    const std::string path = hostpath(vamname_);
    // A file another program is writing is not replaced under it.
    FileLock busy;
    if (pathexists(path) && !busy.acquire(path)) {
        rprintf("\nError:  %s is being written by another program; it is not created anew.\n", vamname_.c_str());
        return false;
    }
    // A bank of this program still reads and writes the old file through its
    // own descriptor: replaced under it, its writes would go to a file no
    // longer on the disk.
    if (busy.sharedhere()) {
        rprintf("\nError:  %s is assigned as a bank; close it before it is created anew.\n", vamname_.c_str());
        return false;
    }
    // Written beside the old file and put in its place only when whole: a
    // failed write leaves the old file as it was.
    AtomicFile file(path);
    FILE* out = file.open();
    if (!out) {
        rprintf("Could not open %s.\n", vamname_.c_str());
        return false;
    }
    bool ok = std::fwrite(h.data(), 1, h.size(), out) == h.size();
    // The period blocks, every value the @missing value, written in chunks.
    std::vector<unsigned char> chunk(static_cast<size_t>(std::min<long long>(F, 65536)) * 4);
    for (size_t i = 0; i < chunk.size(); i += 4) putf32(chunk.data() + i, fill_);
    long long left = F * periods;
    while (ok && left > 0) {
        const long long m = std::min<long long>(left, static_cast<long long>(chunk.size() / 4));
        ok = std::fwrite(chunk.data(), 4, static_cast<size_t>(m), out) == static_cast<size_t>(m);
        left -= m;
    }
    // A short write is a failed write, whatever the stream's flags say.
    if (!ok) file.abort();
    if (!ok || !file.commit()) {
        rprintf("\nError:  cannot write %s.\n", vamname_.c_str());
        return false;
    }
    return true;
}

bool Creator::writedecls() {
    const std::string base = declbase(cfgname_);
    std::string glb, rsz;
    // .glb: the vectors, the matrices, then the lag matrices of lagged vectors,
    // seven names to a line.
    auto glbpass = [&](const char* head, auto want, auto nameof) {
        int counter = 0;
        bool any = false;
        for (const CfgEntry& e : entries_) {
            if (!want(e)) continue;
            glb += any ? ", " : head;
            any = true;
            if (++counter == 8) {
                glb += "\n   ";
                counter = 1;
            }
            glb += nameof(e);
        }
        if (any) glb += ";\n";
    };
    auto isvec = [](const CfgEntry& e) { return e.cols == 1; };
    auto ismat = [](const CfgEntry& e) { return e.cols != 1; };
    auto islag = [](const CfgEntry& e) { return e.cols == 1 && e.lag != 0; };
    auto plain = [](const CfgEntry& e) { return e.name; };
    auto lagname = [](const CfgEntry& e) { return upper(e.name) + "lag"; };
    glbpass("GLOBAL Vector ", isvec, plain);
    glbpass("GLOBAL Matrix ", ismat, plain);
    glbpass("GLOBAL Matrix ", islag, lagname);

    // .rsz: the read calls, three then four to a line; the lag matrices seven.
    auto rszpass = [&](auto want, bool lags) {
        int counter = 0;
        bool any = false;
        for (const CfgEntry& e : entries_) {
            if (!want(e)) continue;
            if (any) rsz += lags ? ", " : "; ";
            any = true;
            ++counter;
            if (!lags && counter == 4) {
                rsz += "\n   ";
                counter = 0;
            } else if (lags && counter == 8) {
                rsz += "\n   ";
                counter = 1;
            }
            rsz += kformat("%s.r(\"%s\")", lags ? lagname(e).c_str() : e.name.c_str(), e.name.c_str());
        }
        if (any || !lags) rsz += ";\n";
    };
    rszpass(isvec, false);
    rszpass(ismat, false);
    rszpass(islag, true);

    for (const auto& [ext, text] : {std::pair<const char*, const std::string*>{".glb", &glb}, {".rsz", &rsz}}) {
        const std::string name = base + ext;
        AtomicFile file(hostpath(name));
        FILE* f = file.open();
        if (!f) {
            rprintf("\nError:  cannot open file %s for writing.\n", name.c_str());
            return false;
        }
        const bool whole = std::fwrite(text->data(), 1, text->size(), f) == text->size();
        if (!whole) file.abort();
        if (!whole || !file.commit()) {
            rprintf("\nError:  cannot write %s.\n", name.c_str());
            return false;
        }
    }
    return true;
}
}  // namespace

VamFile::VamFile(const char* root, const char* cfgfile) {
    tname = "VamFile";
    std::string r = root ? root : "";
    fname = r + ".vam";
    title = " ";
    btype = 'v';
    openflag = -1;  // never assigned to a slot
    folder_ = vamfolder(hostpath(fname), hasfolder);
    // The configuration file is the reader's only source while it is read.
    InputStateGuard guard;
    EchoOff echo;
    boxinput = 'n';
    listmode = 'n';
    linelist = nullptr;
    lastch = '\n';
    pushch = 0;
    tokenback = 0;
    linebuf[0] = 0;
    linep = linebuf;
    // The type letter tells the command whether the file was made.
    btype = Creator(fname, cfgfile ? cfgfile : "").run() ? 'v' : 'x';
}

CmdStatus vamcrcmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = src ? src->fp : nullptr;
    char cfg[LINEBUF_SIZE], bank[LINEBUF_SIZE];
    // Both names run to the next blank, quoted or not: sub/io.cfg, ../io.
    int k = getpathtoken(cfg, fp, 260);
    int k2 = istext(k) ? getpathtoken(bank, fp, 260) : 0;
    if (!istext(k) || !istext(k2)) {
        rprintf("Usage: vamcr <name of .cfg file> <name of bank>\n");
        return CMD_ERR;
    }
    bool made;
    {
        VamFile created(bank, cfg);
        made = created.type() == 'v';
    }
    // Done only when the file exists: a script that goes on would otherwise
    // open a bank that was never written.
    return made ? 1 : CMD_ERR;
}
