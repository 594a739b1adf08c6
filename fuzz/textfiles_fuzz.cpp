// Fuzz target of the small text files of kuvo and vevozed that are read
// through a command or at start-up. The first byte picks the file, the rest
// of the input is its content:
//   0 KREG.INI: the settings file's parser and the settings read from it
//   1 file_history.dat: the File menu's recent files (the window reads the
//     file through Qt and hands its bytes to this parser)
//   2 an @interp table file, through "f y = @interp(tab.txt, a)"
//   3 a gtfile graph-title file, then gtitle of a few of its lines
//   4 gidmake's configuration file
//   5 vamcreate's configuration file
//   6 fadd's argument file, with a fixed command file
//   7 vevozed's answers file (tables.in): a whole run beside a small bank and stub
// One target for all of them keeps the fuzz phase short: each reader is small.
// Names in the files stay inside the scratch folder, and no file grows past
// a few megabytes (a write beyond fails, as on a full disk).
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzzkit.h"
#include "lang/addfile.h"
#include "lang/cmdloop.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "fuzz/stubfuzz.h"
#include "matrix/elemcmds.h"
#include "platform/console.h"
#include "platform/ini.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/workspace.h"
#include "shell/settings.h"
#include "vevozed/startup.h"

namespace {

using FuzzHost = PollingHost;

const std::string& setup() {
    static const std::string dir = [] {
        static FuzzHost host;
        setHost(&host);
        confinestubfiles("textfiles");
        const std::string d = scratchdir("textfiles");
        if (!std::freopen("/dev/null", "r", stdin)) std::abort();
        conForceNonInteractive(true);
        // vamcreate makes a file as large as its configuration asks.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim{8 << 20, 8 << 20};
        setrlimit(RLIMIT_FSIZE, &lim);
        wsbaseyear = 1990;
        wsfirstmonth = 1;
        nobs = 12;
        wsstart = KDate(1990, 1, 1, 13);
        wsbank = new KBank((d + "/ws").c_str(), "New", 1990, 12, 1, 1);
        std::vector<float> v(MAXOBS + 1, MISSING);
        for (int i = 0; i < 12; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i) * 1.5f - 3.5f;
        wsbank->setfreq(1);
        wsbank->addser("a", v.data());
        // vevozed's alternative bank and stub.
        {
            KBank alt((d + "/alt").c_str(), "New", 1990, 30, 1, 1);
            std::vector<float> g(MAXOBS + 1, MISSING);
            for (int i = 0; i < 30; ++i) g[static_cast<size_t>(i)] = static_cast<float>(100 + 3 * i);
            alt.addser("gdp", g.data());
        }
        return d;
    }();
    return dir;
}

void writefile(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void writefile(const std::string& name, const std::string& text) {
    writefile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}


void inifile(const std::string& text) {
    IniFile ini;
    ini.parse(text);
    Settings s;
    loadsettings(s, ini, 1920, 1080);
    IniFile out;
    savesettings(s, out);
    // A file read and written back reads back the same.
    IniFile again;
    again.parse(ini.text());
    if (again.text() != ini.text()) std::abort();
}

void filehistory(const std::string& text) {
    for (const std::string& l : fileHistoryLines(text))
        if (l.empty() || l.find('\n') != std::string::npos || l.back() == '\r') std::abort();
}

void gidmake() {
    resetinput();
    char args[] = "gid.cfg gid.out\n";
    FILE* fp = fmemopen(args, sizeof args - 1, "r");
    if (!fp) return;
    boxinput = 'n';
    lastch = ' ';
    CmdSource src{fp};
    gidmakecmd(nullptr, &src, 0);
    std::fclose(fp);
    resetoutput();
}

void answersfile() {
    std::string console;
    conCapture(&console);
    char prog[] = "vevozed", answers[] = "tables.in";
    char* argv[] = {prog, answers, nullptr};
    char* envp[] = {nullptr};
    vz::runVevozed(2, argv, envp);
    conCapture(nullptr);
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BackHome back;
    const std::string& dir = setup();
    if (size < 1 || size > 8192) return 0;
    if (chdir(dir.c_str()) != 0) std::abort();
    static_cast<FuzzHost&>(host()).polls = 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 8) {
    case 0:
        inifile(text);
        break;
    case 1:
        filehistory(text);
        break;
    case 2:
        writefile("tab.txt", text);
        runscripttext("f y = @interp(tab.txt, a)\nf y = @interp(tab.txt, a * 1e30)\n");
        break;
    case 3:
        writefile("t.ttl", text);
        runscripttext("gtfile t.ttl\ngtitle 1\ngtitle 2\ngtitle 7\ngtitle 100\ngtfile off\n");
        break;
    case 4:
        writefile("gid.cfg", text);
        gidmake();
        break;
    case 5:
        writefile("v.cfg", text);
        runscripttext("vamcreate v.cfg v\n");
        break;
    case 6:
        writefile("cmd.add", "f z = %1\n");
        writefile("args.txt", text);
        runscripttext("fadd cmd.add args.txt\n");
        break;
    default:
        writefile("stub.stb", "\\title GDP\ngdp\n");
        writefile("tables.in", text);
        answersfile();
        break;
    }
    emptyscratch(dir, {"ws.bnk", "ws.ind", "alt.bnk", "alt.ind"});
    return 0;
}
