// Entry of the generator: console set-up, the fixed files, init (build.cfg,
// the start-up add statement, the menu and the workspace header), the command
// loop on standard input, and cleanup on every path.
#include "codegen/startup.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codegen/addcmd.h"
#include "codegen/banks.h"
#include "codegen/buildcfg.h"
#include "codegen/commandloop.h"
#include "codegen/equations.h"
#include "codegen/genfiles.h"
#include "codegen/reader.h"
#include "codegen/state.h"
#include "codegen/vectors.h"
#include "codegen/workspace.h"
#include "platform/console.h"

namespace vq {

namespace {

const char kUsage[] =
    "Usage: vanteq [MASTERFILE [ARGUMENTS...]]\n"
    "Generate the C++ sources of a Tylomod model from its master file.\n"
    "\n"
    "vanteq reads build.cfg in the working folder, runs MASTERFILE as an add\n"
    "file (ARGUMENTS become %1 to %9) and writes heart.h, heart.cpp,\n"
    "callall.cpp, tseries.inc, heart.dat, heart.dim, vanteq.chk, run.lag,\n"
    "run.gr, exogall.reg, run.xog and the workspace bank named in build.cfg.\n"
    "Without MASTERFILE it offers a start menu and reads commands from\n"
    "standard input.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the run finished cleanly, 1 on an error in the master\n"
    "file or its data, 2 when heart.h, vanteq.chk or callall.cpp cannot be\n"
    "created.\n";

// The add statement built from the command line.
std::string masterLine;

bool plainWord(const std::string& a) {
    if (a.empty()) return false;
    unsigned char c0 = static_cast<unsigned char>(a[0]);
    bool name = std::isalpha(c0) || c0 == '\\';
    bool number = std::isdigit(c0);
    for (char ch : a) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (name && !(std::isalnum(c) || std::strchr("._$\\:&!", c))) return false;
        if (number && !(std::isdigit(c) || c == '.')) return false;
    }
    return name || number;
}

// Reads one line of standard input; false at its end.
bool readConsoleLine(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = fgetc(conIn)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c != '\r') line += static_cast<char>(c);
    }
    return any;
}

// Asks until a number is typed; the end of input keeps the value.
void askNumber(const char* question, int& value) {
    std::string line;
    while (true) {
        conPrintf("%s", question);
        if (!readConsoleLine(line)) return;
        char* end = nullptr;
        long v = strtol(line.c_str(), &end, 10);
        if (end != line.c_str()) {
            value = static_cast<int>(v);
            return;
        }
    }
}

// The menu asks for the last two digits of the base year, but the banks,
// build.cfg's limits and the dates of data lines carry four: a base year kept
// as typed (91) would put every bank series some 1900 years away, all
// missing. Years up to 299 are read as kuvo reads a short year in a date:
// 0 to 24 in this century, 25 to 299 as years since 1900.
int fullYear(int typed) {
    if (typed >= 0 && typed <= 24) return typed + 2000;
    if (typed >= 25 && typed <= 299) return typed + 1900;
    return typed;
}

void resetAll() {
    resetState();
    resetReader();
    resetWorkspace();
    closeBank();
    resetGenFiles();
    resetVectors();
    startupAdd.clear();
    masterLine.clear();
    resetAddDepth();
}

}  // namespace

int init(const std::vector<std::string>& args) {
    setLineCopyHook(copyLineIntoCode);
    cfg.allocLen = 200;
    cfg.echo = false;
    cfg.eqEcho = true;
    cfg.fexMode = false;
    cfg.manualSplit = 'n';
    cfg.globalInc = 'n';
    if (readBuildCfg() == -1) return -1;
    if (!args.empty()) {
        std::string line = "add";
        for (const std::string& a : args) {
            bool quote = !plainWord(a) && a.find('"') == std::string::npos;
            line += " " + (quote ? "\"" + a + "\"" : a);
        }
        masterLine = line + "\r\n";
    }
    cfg.echo = true;
    if (cfg.manualSplit != 'y') breakCmd(nullptr, "heart.cpp");
    openLaterFiles();
    clearScreen();
    conPrintf("\r\n                        This is Tylomod Build");
    conPrintf("\r\n                              %s", kVersion);
    if (args.empty()) {
        conPrintf("\r\n\n Please press:");
        conPrintf("\r\n Retrn To begin with new workspace with default base year.");
        conPrintf("\r\n a     To set range of the workspace file.\r\n=>");
        std::string line;
        if (readConsoleLine(line) && !line.empty() && line[0] == 'a') {
            askNumber("\n Last two digits of desired base year of workspace: ", cfg.baseYear);
            cfg.baseYear = fullYear(cfg.baseYear);
            askNumber("\nFirst month covered:", cfg.firstMonth);
            int n = cfg.nobs;
            askNumber("\nNumber of observations per series:", n);
            if (n >= 1 && n <= 32767) cfg.nobs = n;
            if (cfg.allocLen < cfg.nobs) cfg.allocLen = cfg.nobs + 20;
        }
    }
    writeWorkspaceHeader();
    return 0;
}

int runVanteq(const std::vector<std::string>& args) {
    resetAll();
    setupConsole();
    int code = 0;
    bool fatal = false;
    try {
        openFixedFiles();
        int st = kError;
        if (init(args) == 0) {
            st = kDone;
            if (!startupAdd.empty()) {
                // The start-up add file of build.cfg runs once the generated
                // files are open, before the master file.
                readerSetLine("add " + startupAdd + "\r\n");
                std::string word;
                getToken(word, nullptr);  // the word "add"
                st = addCmd(nullptr);
                if (st == kError) noteError();
                if (st == kEnd) st = kDone;
            }
            if (masterLine.empty()) readerBackToLine();
            else readerSetLine(masterLine);
            if (st != kError && st != kEscape && st != kQuit) st = commandLoop(conIn);
        }
        if (st != kQuit) {
            if (st != kError && st != kEscape)
                conPrintf("\nError:  the input ended before end or quit; the generated files are incomplete.\n");
            code = 1;
        } else if (finishTrouble() || reportedErrors > 0) {
            code = 1;
        }
    } catch (const FatalExit& e) {
        code = e.code;
        fatal = true;
    }
    closeCpp();
    closeGenFiles();
    writeIndexOnStop();
    closeWorkspace();
    closeBank();
    restoreConsole(!fatal && code == 0);
    return code;
}

int vanteqMain(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version" || a == "-V") {
            printf("vanteq (kuvo %s) %s\n", "code generator", kVersion);
            return 0;
        }
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            fprintf(stderr, "vanteq: unrecognized option '%s'\nTry 'vanteq --help' for more information.\n", a.c_str());
            return 2;
        }
        args.push_back(a);
    }
    return runVanteq(args);
}

}  // namespace vq
