// Add files run through a nested stub processor on the one stub reader; what
// the nested run changes in the reader (its arguments, its source) is put
// back by a guard, so an early return cannot leave the caller's file reading
// the add file's arguments.
#include "vevozed/addfiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "lang/cmdstatus.h"
#include "lang/tokens.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "series/databank.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "vevozed/evalscope.h"
#include "vevozed/globals.h"
#include "vevozed/kmessage.h"
#include "vevozed/stubcmds.h"
#include "vevozed/stubfile.h"
#include "vevozed/tableline.h"

namespace vz {

namespace {

int addDepth = 0;

// The arguments of one add-file run: texts packed one after the other in a
// fixed buffer, pointers ended by a null entry.
struct ArgList {
    char text[kAddArgBuf] = {};
    char* ptr[kAddArgMax + 1] = {};
    int count = 0;
    int used = 0;
    // False when the text does not fit the buffer.
    bool add(const char* word) {
        size_t n = std::strlen(word);
        if (used + static_cast<int>(n) + 1 > kAddArgBuf) return false;
        std::memcpy(text + used, word, n + 1);
        ptr[count++] = text + used;
        ptr[count] = nullptr;
        used += static_cast<int>(n) + 1;
        return true;
    }
    char** list() { return count ? ptr : nullptr; }
};

// Reads tokens to the line end (at most ten become arguments); false after
// the message when they overflow the argument buffer.
bool readArgs(Chopper& r, ArgList& args) {
    char word[kChopperTokenMax + 1];
    for (;;) {
        int k = r.getWord(word, sizeof word);
        if (k == 'f' || k == 'e') {
            lineEnded = 1;
            return true;
        }
        if (args.count >= kAddArgMax) continue;
        if (!args.add(word)) {
            conPrintf("\nError:  add file arguments longer than %d characters.  Add skipped.\n", kAddArgBuf);
            return false;
        }
    }
}

// The reader's arguments and source while a nested file runs; put back when
// the nested run ends, however it ends.
class ReaderGuard {
public:
    explicit ReaderGuard(Chopper& r) : r_(r), args_(r.args()), file_(r.file() ? r.file() : stdin) { ++addDepth; }
    ~ReaderGuard() {
        --addDepth;
        r_.setArgs(args_);
        r_.setFile(file_);
    }
    ReaderGuard(const ReaderGuard&) = delete;
    ReaderGuard& operator=(const ReaderGuard&) = delete;
    FILE* file() const { return file_; }

private:
    Chopper& r_;
    char** args_;
    FILE* file_;
};

bool tooDeep() {
    if (addDepth < kAddDepthMax) return false;
    conPrintf("\nError:  add files nested deeper than %d.  Add skipped.\n", kAddDepthMax);
    return true;
}

std::string bankName(DataBank* bank) {
    std::string name = bank ? bank->filename() : "";
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

namespace {
// What addStub and faddStub give for a table file of the run named as the file
// to read: the stub stops there, as for a writer refused on a file of the run.
constexpr short kTableFileRefused = -2;

// A table file of the run was emptied when the run took it: read as an add
// file it would give nothing, silently. The message, and true.
bool tableFileOfTheRun(const char* name) {
    if (!tableFileThisRun(name)) return false;
    conPrintf("\nError:  %s is a table file of this run; it is not read as an add file.\n", name);
    return true;
}
}  // namespace

short addStub(TableLine* t) {
    Chopper& r = stubReader();
    char name[kChopperTokenMax + 1];
    int k = r.getWord(name, sizeof name);
    if (k != 'a') {
        conPrintf("Illegal filename: %s.\n", name);
        lineEnded = k == 'f' || k == 'e';
        return -1;
    }
    ArgList args;
    if (!readArgs(r, args)) return -1;
    if (tooDeep()) return -1;
    const bool keyboard = std::strcmp(name, "keyboard") == 0;
    if (!keyboard && tableFileOfTheRun(name)) return kTableFileRefused;
    // hostfopen refuses a folder, which would otherwise read as an empty file.
    FILE* f = keyboard ? stdin : hostfopen(name, "r");
    if (!f) {
        conPrintf("Error opening add file %s.\r\n", name);
        return -1;
    }
    if (!keyboard) noteRead(name, "an add file of the stub");
    short result;
    {
        ReaderGuard guard(r);
        r.setArgs(args.list());
        result = processStub(&f, t);
        if (f && f != stdin) std::fclose(f);
    }
    // processStub has closed the file and emptied f; typed input stays open.
    if (keyboard) std::clearerr(stdin);
    lineEnded = 1;
    return result;
}

short faddStub(TableLine* t) {
    Chopper& r = stubReader();
    char cmd[kChopperTokenMax + 1], argName[kChopperTokenMax + 1];
    int k = r.getWord(cmd, sizeof cmd);
    if (k != 'a') {
        conPrintf("Bad Filename: %s.\n", cmd);
        lineEnded = k == 'f' || k == 'e';
        return -1;
    }
    k = r.getWord(argName, sizeof argName);
    if (k != 'a') {
        conPrintf("Bad Filename: %s.\n", argName);
        lineEnded = k == 'f' || k == 'e';
        return -1;
    }
    if (tooDeep()) return -1;
    if (tableFileOfTheRun(cmd) || tableFileOfTheRun(argName)) return kTableFileRefused;
    FILE* argFile = hostfopen(argName, "r");
    if (!argFile) {
        conPrintf("Unable to open %s.\n", argName);
        return -1;
    }
    noteRead(argName, "an argument file of the stub");
    noteRead(cmd, "an add file of the stub");
    // The rest of the \fadd line goes with it: the reader is attached anew below.
    r.skipLine();
    lineEnded = 1;
    short result = 0;
    {
        ReaderGuard guard(r);
        std::string line;
        bool more = true;
        while (more) {
            line.clear();
            int c;
            bool tooLong = false;
            for (c = std::getc(argFile); c != EOF && c != '\n'; c = std::getc(argFile)) {
                if (static_cast<int>(line.size()) < kArgLineMax)
                    line.push_back(static_cast<char>(c));
                else
                    tooLong = true;
            }
            more = c != EOF;
            if (tooLong) {
                conPrintf("\nError:  argument line longer than %d characters in %s.  Line skipped.\n", kArgLineMax,
                          argName);
                continue;
            }
            while (!line.empty() && (line.back() == '\r')) line.pop_back();
            size_t lead = line.find_first_not_of(" \t");
            if (lead == std::string::npos || line[lead] == ';') continue;
            Chopper words;
            std::string text = line.substr(lead) + "\r\n";
            words.setString(text.c_str());
            ArgList args;
            if (!readArgs(words, args)) continue;
            if (args.count == 0) continue;
            r.setFile(guard.file());
            FILE* f = hostfopen(cmd, "r");
            if (!f) {
                conPrintf("Unable to open %s.\n", cmd);
                result = -1;
                break;
            }
            r.setArgs(args.list());
            result = processStub(&f, t);
            if (f) std::fclose(f);
            if (result == 27) break;
        }
    }
    std::fclose(argFile);
    lineEnded = 1;
    return result;
}

namespace {

const char kScratchTitle[] = "Vevozed workspace bank for: ";

// A bank of a scratch bank's name that the program did not make (its title
// tells) is the user's: true for one, or for any file of those names that is
// no bank at all.
bool userBankInTheWay(const char* root) {
    const std::string r = root;
    if (!pathexists(r + ".bnk") && !pathexists(r + ".ind")) return false;
    KBank old(root, "Read", 1965, 200, 1, 1);
    return !old.isopen() || std::strncmp(old.gettitle(), kScratchTitle, sizeof kScratchTitle - 1) != 0;
}

}  // namespace

void openScratchBanks(int altCount) {
    if (scratchOpen) return;
    DataBank* base = altBanks[0];
    int baseYear = base ? fullBaseYear(base) : 1990;
    int maxObs = base ? base->maxobs() : MAXOBS;
    int first = base ? base->firstperiod() : 1;
    // Each run makes its scratch banks new; a bank of the user's that has
    // their name is never emptied for them. All the names are looked at
    // before any bank is made, so a run that stops here empties none.
    for (int i = 0; i < altCount && i < kMaxAlternatives; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "cws%d", i);
        if (userBankInTheWay(name)) {
            conPrintf("\r\nError:  the bank %s in the working folder is not a scratch bank of Vevozed; it is left "
                      "as it is.\r\n",
                      name);
            conPrintf("  Hit a key and Vevozed will quit:");
            tapKey();
            conPrintf("\r\n");
            std::exit(1);
        }
    }
    for (int i = 0; i < altCount && i < kMaxAlternatives; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "cws%d", i);
        KBank* bank = new KBank(name, "New", baseYear, maxObs, first < 1 ? 1 : first, 1);
        if (!bank->isopen()) {
            delete bank;
            conPrintf("Unable to open %s scratch bank.  Probably you have too many banks.\r\n", name);
            conPrintf("  Hit a key and Vevozed will quit:");
            tapKey();
            conPrintf("\r\n");
            std::exit(1);
        }
        std::string title = kScratchTitle + bankName(altBanks[i]);
        if (title.size() > 78) title.resize(78);
        bank->settitle(title.c_str());
        scratchBanks[i] = bank;
    }
    scratchOpen = 1;
}

short stubFcmd(Chopper& r, int alt) {
    // One block: the expression's values, then the same moved onto the
    // scratch bank's start (below).
    const std::unique_ptr<float[]> work(new (std::nothrow) float[2 * (MAXOBS + 1)]);
    if (!work) {
        conPrintf("\r\n Out of memory in fcmd.\r\n");
        conPrintf("  Hit a key, and Vevozed will quit:");
        tapKey();
        std::exit(1);
    }
    // A refused text is read to its end, so that the next line comes from the file.
    auto refuse = [&r](int kind) -> short {
        if (kind != 'f' && kind != 'e')
            for (int c = r.getChar(); c != -1 && c != '\n' && c != 0; c = r.getChar()) {
            }
        return -1;
    };
    char name[kChopperTokenMax + 1];
    int k = r.getWord(name, sizeof name);
    if (k != 'a') {
        conPrintf("Illegal name %s in f command!\r\n", name);
        return refuse(k);
    }
    char eq[kChopperTokenMax + 1];
    k = r.getWord(eq, sizeof eq);
    if (k != '=') {
        conPrintf("Need an = sign in f command!\r\n");
        return refuse(k);
    }
    std::string expr;
    for (int c = r.getChar(); c != -1 && c != '\n' && c != 0; c = r.getChar()) expr.push_back(static_cast<char>(c));
    DataBank* bank = altBanks[alt];
    KBank* scratch = scratchBanks[alt];
    if (!bank || !scratch) return -1;
    int code;
    // The scratch banks all start where the base alternative's bank starts,
    // while the expression is computed over this alternative's own range: the
    // values are moved onto the scratch bank's start before they are stored, or
    // a later row of this alternative would read them shifted in time.
    float* const placed = work.get() + MAXOBS + 1;
    {
        EvalScope scope(bank, scratch);
        InputStateGuard guard;
        setboxline(expr);
        boxinput = 'y';
        listmode = 'n';
        linelist = nullptr;
        macromode = 0;
        CmdSource src;
        char text[kFLineMax + RHS_TEXTMIN];
        char* cursor = text;
        code = rhs(work.get(), &src, cursor, text + sizeof text);
        const int fr = bank->freq() > 0 ? bank->freq() : 1;
        KDate home;
        home.setmonth(fullBaseYear(scratch), scratch->firstperiod() > 0 ? scratch->firstperiod() : 1, fr);
        const int off = home.wsindex();
        const int n = scope.observations();
        for (int j = 0; j <= MAXOBS; ++j) {
            const long from = static_cast<long>(j) + off;
            placed[j] = from >= 0 && from < n ? work[from] : MISSING;
        }
    }
    if (code == CMD_ESC) return 27;
    if (code == CMD_ERR) return -1;
    int f = bank->freq();
    if (bank->type() == 'w' && f <= 0) bank->setfreq(1);
    if (f <= 0) f = 1;
    scratch->setfreq(f);
    if (scratch->addser(name, placed, 'y') < 0) return -1;
    return 0;
}

short addCmd(TableLine* t, Chopper&) {
    status = addStub(t);
    if (status != kTableFileRefused) return kStubDone;
    status = -1;
    return kStubStop;
}

short faddCmd(TableLine* t, Chopper&) {
    status = faddStub(t);
    if (status != kTableFileRefused) return kStubDone;
    status = -1;
    return kStubStop;
}

short fCmd(TableLine* t, Chopper& r) {
    std::string line;
    bool tooLong = false;
    for (int c = r.getChar(); c != -1 && c != '\n' && c != 0; c = r.getChar()) {
        if (static_cast<int>(line.size()) < kFLineMax)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    lineEnded = 1;
    if (tooLong) {
        conPrintf("\nError:  f command longer than %d characters.  Line skipped.\n", kFLineMax);
        status = -1;
        return kStubDone;
    }
    openScratchBanks(t->altCount);
    std::string exprLine = line + "\r\n";
    if (stubDebug) conPrintf("%s\n", exprLine.c_str());
    for (int i = 0; i < t->altCount && i < kMaxAlternatives; ++i) {
        r.setString(exprLine.c_str());
        status = stubFcmd(r, i);
    }
    return kStubDone;
}

}  // namespace vz
