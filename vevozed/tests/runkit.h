// Shared pieces of the tests that run the vevozed program itself: a scratch
// folder holding the two runs' banks (base and alt, annual from 1990), the
// files it reads and writes, and one run of the program on tables.in with its
// console kept (CR LF read as LF) and its table file read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "series/kbank.h"
#include "series/missing.h"

namespace vztest {

namespace fs = std::filesystem;

inline std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void writeText(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

// An annual bank from 1990 (or baseYear) holding gdp and, when given, cons.
inline void makeBank(const fs::path& dir, const char* root, const char* title, const std::vector<float>& gdp,
                     const std::vector<float>& cons = {}, int baseYear = 1990) {
    std::string path = (dir / root).string();
    KBank b(path.c_str(), "New", baseYear, 20, 1, 1);
    ASSERT_TRUE(b.isopen());
    b.settitle(title);
    std::vector<float> g(MAXOBS + 1, MISSING), c(MAXOBS + 1, MISSING);
    std::copy(gdp.begin(), gdp.end(), g.begin());
    ASSERT_GE(b.addser("gdp", g.data()), 0);
    if (cons.empty()) return;
    std::copy(cons.begin(), cons.end(), c.begin());
    ASSERT_GE(b.addser("cons", c.data()), 0);
}

struct Outcome {
    int code = -1;
    std::string console;  // CR LF as LF
    std::string table;
};

// The table of a comparison in mode d after its page start: the dates row and
// what follows (the whole table when it has no such page start).
inline std::string tableBody(const Outcome& r) {
    const std::string head = "\nAlternatives are shown in deviations from base values.\n\n";
    const size_t at = r.table.find(head);
    return at == std::string::npos ? r.table : r.table.substr(at + head.size());
}

// A scratch folder under $TMPDIR with the base run (Base run: gdp 100 104 108
// 112 116 121, cons 60 ... 70) and the alternative (High growth: gdp 100 106
// 112 118 125 133.1, cons 60 ... 75); withCons false leaves cons out.
struct RunFolder {
    fs::path dir;
    explicit RunFolder(const char* prefix, bool withCons = true) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        dir = mkdtemp(buf.data());
        makeBank(dir, "base", "Base run", {100, 104, 108, 112, 116, 121},
                 withCons ? std::vector<float>{60, 62, 64, 66, 68, 70} : std::vector<float>{});
        makeBank(dir, "alt", "High growth", {100, 106, 112, 118, 125, 133.1f},
                 withCons ? std::vector<float>{60, 63, 66, 69, 72, 75} : std::vector<float>{});
    }
    ~RunFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // Runs vevozed silently on tables.in in the folder, standard input from
    // the given file (a path relative to the folder, or /dev/null).
    Outcome exec(const std::string& input = "/dev/null") const {
        fs::path out = dir / "console.out";
        std::string cmd = "cd '" + dir.string() + "' && '" VEVOZED_BINARY "' tables.in -s <'" + input + "' >'" +
                          out.string() + "' 2>&1";
        Outcome r;
        int st = std::system(cmd.c_str());
        r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::string raw = readAll(out);
        for (size_t i = 0; i < raw.size(); ++i)
            if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) r.console.push_back(raw[i]);
        r.table = readAll(dir / "out.txt");
        return r;
    }
};

}  // namespace vztest
