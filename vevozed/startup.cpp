// The answers dialogue and the run around it.
#include "vevozed/startup.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#include "matrix/vamfile.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "series/bankopen.h"
#include "series/databank.h"
#include "series/groups.h"
#include "series/kbank.h"
#include "vevozed/dates.h"
#include "vevozed/globals.h"
#include "vevozed/kmessage.h"
#include "vevozed/stubcmds.h"
#include "vevozed/stubfile.h"
#include "vevozed/toc.h"

namespace vz {

namespace {

constexpr const char* kVersion = "6.5972";

// The answers file named on the command line (empty when the answers are typed):
// no output of the run may be written over it.
std::string runAnswersPath;

const char kTooManyWrong[] =
    "\r\n\r\nVevozed Warning Message:\r\nThere have been more than 5 wrong responses.\n\rCheck the input "
    "response file, or what you are typing.\n\rA common problem is that one or more banks doesn't exist.\n\rYou "
    "may also want to check the bank type you are giving.\r\nDo you have the manual: \"How to Use "
    "Vevozed\"?\r\n";

// Longest answers taken for the short questions and for the file names.
constexpr int kShortAnswer = 80;
constexpr int kNameAnswer = 119;

bool inputEnded = false;
int wrongResponses = 0;

// The end of the answers is a refused answer: the question's own refusal
// follows, and the count of wrong responses ends the run in time.
void answer(char* buf, int size) {
    if (!readAnswer(buf, size, answersFile)) {
        if (!inputEnded) conPrintf("%s", catalogue().text("msgutil", 0));
        inputEnded = true;
        buf[0] = 0;
    }
}

// Counts one wrong response; true (after the warning) when that was one too many.
bool tooManyWrong() {
    if (++wrongResponses <= 5) return false;
    conPrintf("%s", kTooManyWrong);
    return true;
}

std::string workingFolder() {
    std::string buf(256, '\0');
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

std::string joinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

void notInFolder(const std::string& name, const std::string& folder, const char* tail) {
    conPrintf("\n\nError:  when reading .in file.\n");
    conPrintf("Cannot open %s bank in directory %s.\n%s", name.c_str(), folder.c_str(), tail);
}

const char* bankExtension(char type) {
    switch (type) {
    case 'w': return ".bnk";
    case 'c': return ".cbk";
    case 'h': return ".hbk";
    case 'd': return ".vmk";
    default: return ".vam";
    }
}

}  // namespace

// The workspace and VAM banks are opened quietly and report through the
// catalogue, so that their messages read as the rest of the program's.
DataBank* openAlternative(char type, const std::string& root, const std::string& dat) {
    if (type == 'w') {
        auto* b = new KBank(root.c_str(), "Read", 1965, 200, 1, 1);
        if (!b->isopen()) {
            std::string bnk = root + ".bnk", ind = root + ".ind";
            if (!pathexists(bnk))
                conPrintf(catalogue().text("msgbk", 1), bnk.c_str());
            else if (!pathexists(ind))
                conPrintf(catalogue().text("msgbk", 2), ind.c_str());
        }
        return b;
    }
    if (type == 'v') {
        auto* b = new VamFile(root.c_str(), 1);
        if (!b->isopen()) conPrintf(catalogue().text("msgbk", 24), (root + ".vam").c_str());
        return b;
    }
    if (!bankavailable(type)) {
        banknotavailable(type);
        return nullptr;
    }
    return openbank(type, root.c_str(), dat.c_str());
}

namespace {

[[noreturn]] void memoryWarning() {
    conPrintf("\n\nWARNING!!\n");
    conPrintf("Error allocating memory.  Check your stub file.\n");
    std::exit(1);
}

bool isSwitchText(const char* a) {
    if (a[0] == '-') return true;
    // A full path begins with '/' too: only a single word that names no file is a switch.
    return a[0] == '/' && a[1] != 0 && std::strchr(a + 1, '/') == nullptr && !pathexists(a);
}

// Releases the stub, the groups, the banks and the answers file (step 20).
void release() {
    delete grouphome;
    grouphome = nullptr;
    if (stubFile) {
        std::fclose(stubFile);
        stubFile = nullptr;
    }
    if (outFile) {
        closeOutFile();
        theTable().tableFile = nullptr;
    }
    for (int i = 0; i < kMaxAlternatives; ++i) {
        delete altBanks[i];
        altBanks[i] = nullptr;
        delete scratchBanks[i];
        scratchBanks[i] = nullptr;
        theTable().altValues[i].clear();
        theTable().altValues[i].shrink_to_fit();
    }
    if (answersFile && answersFile != stdin) std::fclose(answersFile);
    answersFile = nullptr;
    runAnswersPath.clear();
}

}  // namespace

// What an output name is when it names a file the run reads (the answers
// file, the stub, a file of an alternative's bank, the group file, the matrix
// listing configuration, a file the stub has read): the run would replace it
// with the table. Empty for any other name.
std::string inputNamed(const char* name) {
    auto same = [name](const char* other) { return other && other[0] && samefile(name, other); };
    if (!runAnswersPath.empty() && same(runAnswersPath.c_str())) return "the answers file";
    if (same(stubName)) return "the stub file";
    for (int i = 0; i < bankCount; ++i) {
        for (DataBank* b = altBanks[i]; b; b = b == altBanks[i] ? b->companion() : nullptr)
            if (same(b->filename()) || same(b->indexname()))
                return "a file of the bank of alternative " + std::to_string(i + 1);
    }
    // The folder's group store and the matrix listing configuration are read
    // by name whenever the stub asks; files the stub has read so far say what
    // they were.
    if (same("groups.bin")) return "the group file of this folder";
    if (same(matlistCfg)) return "the matrix listing configuration";
    return readThisRun(name);
}

Args::Args(int argc, char** argv, char** envp) {
    plain_.emplace_back(argc > 0 && argv[0] ? argv[0] : "vevozed");
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a) continue;
        if (isSwitchText(a)) {
            if (static_cast<int>(switches_.size()) < kMaxSwitches) switches_.emplace_back(a + 1);
        } else if (static_cast<int>(plain_.size()) < kMaxPlain) {
            plain_.emplace_back(a);
        }
    }
    for (char** e = envp; e && *e; ++e) env_.emplace_back(*e);
}

bool Args::hasSwitch(const char* text) const {
    for (const std::string& s : switches_)
        if (s == text) return true;
    return false;
}

const char* Args::arg(int i) const { return i >= 0 && i < count() ? plain_[static_cast<size_t>(i)].c_str() : nullptr; }

char* readAnswer(char* buf, int size, FILE* file) {
    if (!buf || size <= 0 || !file) return nullptr;
    int n = 0, c = EOF;
    bool any = false;
    while ((file == stdin || n < size - 1) && (c = std::getc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (n < size - 1) buf[n++] = static_cast<char>(c);
    }
    buf[n] = 0;
    if (!any) return nullptr;
    int start = 0;
    while (buf[start] == ' ' || buf[start] == '\t' || buf[start] == '\r' || buf[start] == '\n') ++start;
    int end = n;
    while (end > start &&
           (buf[end - 1] == ' ' || buf[end - 1] == '\t' || buf[end - 1] == '\r' || buf[end - 1] == '\n'))
        --end;
    std::memmove(buf, buf + start, static_cast<size_t>(end - start));
    buf[end - start] = 0;
    return buf;
}

void stripQuotes(char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n < 3 || text[0] != '"' || text[n - 1] != '"') return;
    std::memmove(text, text + 1, n - 2);
    text[n - 2] = 0;
}

bool hasExtension(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot && !std::strchr(dot, '\\') && !std::strchr(dot, '/');
}

int locateBank(std::string& name, std::string& root) {
    const std::string cwd = workingFolder();
    const bool full = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
    if (full) {
        if (pathexists(name)) return 0;
        conPrintf("\n\nError:  when reading .in file.\n");
        conPrintf("Cannot open %s bank in directory %s.\n", name.c_str(), cwd.c_str());
        conPrintf("Warning:  Try providing the full path, including the drive letter.\n");
        return -1;
    }
    if (name.compare(0, 2, "..") == 0) {
        size_t p = 0;
        int levels = 0;
        while (name.compare(p, 2, "..") == 0) {
            ++levels;
            p += 2;
            while (p < name.size() && (name[p] == '\\' || name[p] == '/')) ++p;
        }
        std::string folder = cwd;
        for (int i = 0; i < levels; ++i) {
            size_t cut = folder.rfind('/');
            if (cut == std::string::npos) {
                notInFolder(name, cwd, "\n");
                return -1;
            }
            folder.resize(cut);
        }
        std::string candidate = folder + "/" + name.substr(p);
        if (!pathexists(candidate)) {
            conPrintf("Warning:  bank file cannot be found.  Try providing the full path, including the drive "
                      "letter.\n");
            return -1;
        }
        name = hostpath(candidate);
    } else {
        // Only the working folder: a file of the same name elsewhere (the
        // root folder) must never stand in for the user's bank.
        std::string candidate = joinFolder(cwd, name);
        if (!pathexists(candidate)) {
            notInFolder(name, joinFolder(cwd, ""), "\n");
            conPrintf("Warning:  Try providing the full path, including the drive letter.\n");
            return -1;
        }
        name = hostpath(candidate);
    }
    root = hasExtension(name.c_str()) ? name.substr(0, name.rfind('.')) : name;
    if (!pathexists(name)) {
        conPrintf("\nError:  bank is not accessible.\n");
        return -1;
    }
    return 0;
}

int runVevozed(int argc, char** argv, char** envp) {
    Args args(argc, argv, envp);
    // A bank or stub that cannot be found ends the run at once.
    auto notLocated = [] {
        release();
        return kRunNotLocated;
    };
    std::set_new_handler(memoryWarning);
    TableLine& table = theTable();
    inputEnded = false;
    groupsLoaded = 0;
    quiet = args.hasSwitch("s") || args.hasSwitch("S") || args.hasSwitch("silent") ? 1 : 0;
    table.tableFile = nullptr;
    table.pageLength = 66;
    table.topMargin = 3;
    table.bottomMargin = 9;
    table.titleWidth = 32;
    table.fieldWidth = 7;
    table.decimals = 1;
    scratchOpen = 0;
    bankCount = 0;
    for (int i = 0; i < kMaxAlternatives; ++i) {
        table.altFlags[i] = 0;
        altBanks[i] = nullptr;
        scratchBanks[i] = nullptr;
    }
    std::strcpy(matlistCfg, "matlist.cfg");

    setupConsole();
    clearWindow();
    conPrintf("\r\n                              VODERIR EZE REDOZED");
    conPrintf("\r\n                                 Version %s", kVersion);
    conPrintf("\r\n\r\n");

    stubReader().setFile(stdin);
    if (args.count() == 2) {
        runAnswersPath = args.arg(1);
        answersFile = hostfopen(args.arg(1), "rt");
        if (!answersFile) {
            conPrintf("Cannot open %s.", args.arg(1));
            release();
            return kRunAbandoned;
        }
    } else {
        answersFile = stdin;
    }

    // How many alternatives.
    wrongResponses = 0;
    for (;;) {
        if (!quiet) conPrintf("How many alternatives?  ");
        answer(answerBuf, kShortAnswer);
        long n = std::strtol(answerBuf, nullptr, 10);
        if (n >= 1 && n <= kMaxAlternatives) {
            table.altCount = static_cast<int>(n);
            if (!quiet) conPrintf("%d\r\n", table.altCount);
            break;
        }
        conPrintf("\r\nSorry, you can't have %d alternatives.\r\n",
                  static_cast<int>(n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : n));
        if (tooManyWrong()) {
            release();
            return kRunAbandoned;
        }
    }
    allVam = 1;
    wrongResponses = 0;

    // One bank per alternative.
    while (bankCount < table.altCount) {
        if (!quiet) {
            conPrintf("Alternative %d:\r\n", bankCount + 1);
            conPrintf("Bank type (w=workspace,c=compressed,h=hashed bank,d=vormik,v=vam):");
        }
        answer(answerBuf, kShortAnswer);
        const char type = answerBuf[0];
        std::string root, dat;
        bool refused = false;
        if (type == 'v') {
            if (!quiet) conPrintf("Root name of Vam file: ");
            answer(answerBuf, kShortAnswer);
            stripQuotes(answerBuf);
            if (!answerBuf[0]) {
                conPrintf("Must give name of Vam file.\r\n");
                refused = true;
            } else if (hasExtension(answerBuf)) {
                conPrintf("Do not give file extension.  It will be assumed!\r\n");
                refused = true;
            }
            root = answerBuf;
        } else if (type == 'd') {
            if (!quiet) conPrintf("Name of vormik: ");
            answer(answerBuf, kShortAnswer);
            stripQuotes(answerBuf);
            if (!answerBuf[0]) {
                conPrintf("Must give name of vormik.\n");
                refused = true;
            } else {
                root = answerBuf;
                conPrintf("Name of vormik.dat ({enter} to accept \"vormik.dat\"): ");
                answer(answerBuf, kShortAnswer);
                stripQuotes(answerBuf);
                dat = answerBuf[0] ? answerBuf : "vormik.dat";
                allVam = 0;
            }
        } else if (type == 'w' || type == 'c' || type == 'h') {
            if (!quiet) conPrintf("Root name of bank: ");
            answer(answerBuf, kShortAnswer);
            stripQuotes(answerBuf);
            if (!answerBuf[0]) {
                conPrintf("Must give root name of bank.\n");
                refused = true;
            } else if (hasExtension(answerBuf)) {
                conPrintf("Do not give file extension.  It will be assumed!\n");
                refused = true;
            }
            root = answerBuf;
            allVam = 0;
        } else {
            conPrintf("Illegal choice.  Pick w,c,h,d or v\n");
            refused = true;
        }
        if (refused) {
            if (tooManyWrong()) {
                release();
                return kRunAbandoned;
            }
            continue;
        }

        std::string file = root + bankExtension(type);
        if (file.size() >= sizeof tokenBuf) {
            conPrintf("\nError:  bank name longer than %d characters.\n", static_cast<int>(sizeof tokenBuf) - 1);
            return notLocated();
        }
        if (locateBank(file, root) != 0) return notLocated();
        std::snprintf(tokenBuf, sizeof tokenBuf, "%s", file.c_str());

        DataBank* bank = openAlternative(type, root, dat);
        if (!bank || !bank->isopen()) {
            delete bank;
            conPrintf("Unable to open %s\r\n", root.c_str());
            conPrintf("Do you want to continue? (y/n):");
            // The reply always comes from the keyboard; none to be had means n.
            tokenKind = static_cast<short>(getKey());
            if (tokenKind == 'y') continue;
            release();
            return kRunAbandoned;
        }
        altBanks[bankCount] = bank;
        if (!quiet) conPrintf("%s\r\n", root.c_str());
        setDate(table.altStart[bankCount], bank->baseyear(), 1, bank->freq());
        table.altValues[bankCount].assign(kAltValues, 0.0f);
        ++bankCount;
    }

    // Display mode. Any other letter would leave the tables without a
    // comparison (every alternative 0): it is refused as the other answers
    // are, and the sixth refusal ends the run.
    if (bankCount > 1) {
        wrongResponses = 0;
        for (;;) {
            if (!quiet) conPrintf("\r\nShow alternatives as (a)ctual,(d)eviations, or (p)ercentages? ");
            answer(tokenBuf, kShortAnswer);
            char m = static_cast<char>(std::tolower(static_cast<unsigned char>(tokenBuf[0])));
            if (m == 'a' || m == 'd' || m == 'p') {
                table.mode = m;
                if (!quiet) conPrintf("%c\r\n", m);
                break;
            }
            conPrintf("Illegal choice.  Pick a,d or p\n");
            if (tooManyWrong()) {
                release();
                return kRunAbandoned;
            }
        }
    }

    // The stub file.
    wrongResponses = 0;
    for (;;) {
        if (!quiet) conPrintf("\r\nWith what stub? ");
        answer(stubName, kNameAnswer);
        if (!pathexists(stubName) && args.count() >= 2) {
            std::string first = args.arg(1);
            for (char& ch : first)
                if (ch == '\\') ch = '/';
            size_t cut = first.rfind('/');
            std::string folder = cut == std::string::npos ? "" : first.substr(0, cut + 1);
            // The folder is made full before the working folder moves to it.
            if (folder.empty() || folder[0] != '/') folder = joinFolder(workingFolder(), folder);
            if (folder.back() != '/') folder += '/';
            std::string full = folder + stubName;
            if (stubName[0] && pathexists(full)) {
                if (full.size() >= sizeof stubName) {
                    conPrintf("\nError:  the stub file's full name %s is longer than %d characters.\n",
                              full.c_str(), static_cast<int>(sizeof stubName) - 1);
                    return notLocated();
                }
                if (chdir(folder.c_str()) == 0) {
                    conPrintf("\nFound stub file %s in %s.  Changing directory to %s.\n", stubName, full.c_str(),
                              folder.c_str());
                    std::snprintf(stubName, sizeof stubName, "%s", full.c_str());
                } else {
                    conPrintf("\nError:  Stub file is not accessible.\n");
                    return notLocated();
                }
            } else {
                conPrintf("\nError:  Stub file is not accessible.\n");
                return notLocated();
            }
        }
        stubFile = hostfopen(stubName, "rt");
        if (stubFile) break;
        conPrintf("\n Can't open stub file: %s\r\n", stubName);
        if (tooManyWrong()) {
            release();
            return kRunAbandoned;
        }
    }
    if (!quiet) conPrintf("%s\r\n", stubName);

    // The output file.
    if (!quiet) conPrintf("\r\nName of output file: ");
    answer(outName, kNameAnswer);
    const std::string input = outName[0] ? inputNamed(outName) : std::string();
    if (!input.empty()) {
        conPrintf("\nError:  %s is %s; the table is not written over it.\r\n", outName, input.c_str());
        release();
        return kRunAbandoned;
    }
    if (!outName[0] || !openOutFile(outName)) {
        conPrintf("\nError: Can't open %s to write output.\r\n", outName);
        release();
        return kRunAbandoned;
    }
    if (!quiet) conPrintf("%s\r\n", outName);
    noteRunFile(outName, RunFileKind::Table);
    table.tableFile = outFile;
    stubReader().setFile(stdin);
    conPrintf("\r\nNow making the table as file %s.\r\n\r\n", outName);

    // Titles of the runs compared.
    if (bankCount == 1) table.title = altBanks[0]->gettitle();
    for (int i = 0; i < bankCount; ++i) {
        std::string t = altBanks[i]->gettitle();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        table.altTitles[i] = t;
    }
    table.showAltTitles = 1;
    conPrintf("    Simulations being compared:\r\n");
    for (int i = 0; i < bankCount; ++i) conPrintf("  %d. %s\r\n", i + 1, table.altTitles[i].c_str());
    conPrintf("\r\n");

    // The store is read from the folder the tables are made in, and only when
    // it is there: a comparison run never leaves a new groups.bin behind.
    groupsLoaded = 0;
    if (pathexists("groups.bin")) {
        delete grouphome;
        grouphome = new GroupHome("groups.bin");
        groupsLoaded = 1;
    }

    status = processStub(&stubFile, &table);
    if (stubFile) {
        std::fclose(stubFile);
        stubFile = nullptr;
    }
    if (status != -1) {
        fillPage(&table);
        if (table.tableFile && table.tocWanted && !table.prn) {
            std::fputs(table.toRtf ? "\\page " : "\f", table.tableFile);
            table.contents.printToc(table.tableFile, static_cast<int16_t>(table.pageWidth), table.pagePrefix,
                                    table.lineEnd, table.toRtf != 0);
        }
    }
    // A worksheet still open ends with its used range, then EOF.
    finishWriter(&table);
    // After \wk1 the text file is gone and only the worksheet was written.
    if (outFile) {
        if (table.toRtf) std::fputs("\n}", outFile);
        closeOutFile();
    }
    table.tableFile = nullptr;
    release();
    if (outputFailed) return kRunAbandoned;
    return status == -1 ? kRunAbandoned : 0;
}

}  // namespace vz
