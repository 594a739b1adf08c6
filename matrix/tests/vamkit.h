// Fixtures of the VAM file tests: a scratch working folder, a host that
// records what is printed and asked, a workspace start, and a writer of .vam
// files byte by byte, independent of the program's own writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/tests/testhost.h"
#include "matrix/vamfile.h"
#include "matrix/vamshow.h"
#include "platform/fpu.h"
#include "platform/host.h"
#include "series/kdate.h"
#include "series/workspace.h"
#include "platform/tests/scratchfolder.h"

namespace vamkit {

// Runs the test inside a fresh temporary folder.
class TempFolder : public ScratchFolder {
public:
    TempFolder() : ScratchFolder("kuvo-vam") {}
};

// Records the output for the life of the object; the option globals, the
// input state, the bank slots and the date ranges start fresh.
class Captured : public HostScope {
public:
    Captured() {
        resetoptions();
        resetinput();
        clearbankslots();
        setfdate(0, -1);
        setfdate(1, -1);
        wsstart = KDate(1990, 1, 1, 13);
        wsbaseyear = 1990;
        nobs = 40;
        fpclear();
    }
    ~Captured() {
        // Nothing a test does with VAM files may leave a floating-point
        // exception for the command loop to report.
        EXPECT_EQ(fpstatus() & FPE_REPORTED, 0u);
        deleteallbanks();
    }
};

inline void writetext(const std::string& name, const std::string& text) {
    std::ofstream f(name, std::ios::binary);
    f << text;
}

inline std::string readtext(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

inline long filesize(const std::string& name) {
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fclose(f);
    return n;
}

inline float floatat(const std::string& bytes, long pos) {
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(pos + i)]);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline int u16at(const std::string& b, long pos) {
    return static_cast<unsigned char>(b[static_cast<size_t>(pos)]) |
           static_cast<unsigned char>(b[static_cast<size_t>(pos + 1)]) << 8;
}
inline long i32at(const std::string& b, long pos) {
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(b[static_cast<size_t>(pos + i)]);
    return static_cast<int32_t>(u);
}

// A .vam file laid out by hand: the fields in file order, little-endian.
struct RawEntry {
    RawEntry(std::string n, int r, int c, int l, char t, std::string rt = "r.ttl", std::string ct = "")
        : name(std::move(n)), rows(r), cols(c), lag(l), type(t), rowtitle(std::move(rt)), coltitle(std::move(ct)) {}
    std::string name;
    int rows;
    int cols;
    int lag;
    char type;
    std::string rowtitle;
    std::string coltitle;
};

class RawVam {
public:
    std::string bytes;
    void u16(unsigned v) {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>((v >> 8) & 0xff);
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    }
    void f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        u32(u);
    }
    void fixed(const std::string& s, size_t n) {
        std::string t = s.substr(0, n);
        t.resize(n, '\0');
        bytes += t;
    }
    // Header, directory and `periods` blocks whose value k (from 0) of period
    // t is fillvalue(t, k).
    template <class Fill>
    static std::string build(float first, float last, const std::vector<RawEntry>& es, int periods, Fill fillvalue,
                             int npacked = 0) {
        RawVam r;
        long F = 0, P = 0;
        for (const auto& e : es) {
            if (e.type != 'p') F += static_cast<long>(e.rows) * e.cols;
            P += static_cast<long>(e.name.size()) + 1;
        }
        const long n = static_cast<long>(es.size());
        const long D = 104 + 32L * npacked + 73 * n + P;
        r.f32(first);
        r.f32(last);
        r.u32(static_cast<uint32_t>(F));
        r.u32(static_cast<uint32_t>(D));
        r.u16(static_cast<unsigned>(n));
        r.u16(static_cast<unsigned>(P));
        r.u16(static_cast<unsigned>(npacked));
        r.fixed("", 80);
        for (int j = 0; j < npacked; ++j) r.fixed(" ", 32);
        unsigned off = 0;
        r.u16(0);
        for (const auto& e : es) r.u16(off += static_cast<unsigned>(e.name.size()) + 1);
        for (const auto& e : es) r.u32(static_cast<uint32_t>(e.rows * e.cols));
        for (const auto& e : es) r.u16(static_cast<unsigned>(e.rows));
        for (const auto& e : es) r.u16(static_cast<unsigned>(e.cols));
        for (const auto& e : es) r.u16(static_cast<unsigned>(e.lag) & 0xffff);
        for (const auto& e : es) r.bytes += e.type;
        for (const auto& e : es) r.bytes += e.name + '\0';
        for (const auto& e : es) r.fixed(e.rowtitle, 30);
        for (const auto& e : es) r.fixed(e.coltitle, 30);
        for (int t = 0; t < periods; ++t)
            for (long k = 0; k < F; ++k) r.f32(fillvalue(t, k));
        return r.bytes;
    }
};

// Runs the show command on the rest of a script line, as read from a script,
// under a window: the test's own, or else one that shows the grid and stays
// open (show builds its grid only for a window).
inline int runshow(VamFile& v, const std::string& rest, int slot = 1) {
    struct Window {
        bool own = showgridhook == nullptr;
        Window() {
            if (own) showgridhook = [](ShowGrid&, bool) {};
        }
        ~Window() {
            if (own) showgridhook = nullptr;
        }
    } window;
    std::string text = rest + "\n";
    FILE* fp = fmemopen(text.data(), text.size(), "r");
    boxinput = 'n';
    listmode = 'n';
    lastch = '\n';
    addprintflag = 0;  // no echo of the line
    CmdSource src{fp};
    char name[80];
    gettoken(name, fp, 0, 33);
    int r = v.show(name, slot, &src);
    std::fclose(fp);
    resetinput();
    addprintflag = 1;
    return r;
}

}  // namespace vamkit
