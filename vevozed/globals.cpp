// Definitions of the run's globals.
#include "vevozed/globals.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "vevozed/sorttable.h"

namespace vz {

// Holds the state that the stub commands and table printers share, and manages the files of the
// run. The table file is owned by the AtomicFile in outAtomic, and outFile is the stream into it;
// the open, close and drop functions change the two together, so other code should go through
// them. Files written and files read are kept in two lists by full path, which lets a writer ask
// about a name before it opens it.
short quiet = 0;
FILE* answersFile = nullptr;
char answerBuf[kAnswerBuf] = {};
short bankCount = 0;
DataBank* altBanks[kMaxAlternatives] = {};
KBank* scratchBanks[kMaxAlternatives] = {};
short scratchOpen = 0;
short allVam = 0;
short groupsLoaded = 0;
char matlistCfg[kNameBuf] = "matlist.cfg";
char stubName[kNameBuf] = {};
FILE* stubFile = nullptr;
char outName[kNameBuf] = {};
FILE* outFile = nullptr;
char tableName[kNameBuf] = {};
bool outputFailed = false;

namespace {
// Null while no table file is open. Being local to the function, it is built at the first call.
std::unique_ptr<AtomicFile>& outAtomic() {
    static std::unique_ptr<AtomicFile> f;
    return f;
}
}  // namespace

FILE* openOutFile(const char* name) {
    auto f = std::make_unique<AtomicFile>(hostpath(name));
    FILE* fp = f->open();
    if (!fp) return nullptr;
    // The current table file is committed before its owner is replaced. If that fails, only
    // outputFailed tells of it, as the new file is still returned.
    closeOutFile();
    outAtomic() = std::move(f);
    outFile = fp;
    return fp;
}

bool closeOutFile() {
    outFile = nullptr;
    // With nothing open there is nothing to lose, so a second call also succeeds.
    if (!outAtomic()) return true;
    const bool ok = outAtomic()->commit();
    if (!ok) {
        conPrintf("\nError:  cannot finish writing %s (%s); the old file is left as it was.\n",
                  outAtomic()->target().c_str(), outAtomic()->error().c_str());
        outputFailed = true;
    }
    // Let go only now, because the message above still takes the target and the error from it.
    outAtomic().reset();
    return ok;
}

void dropOutFile() {
    outFile = nullptr;
    outAtomic().reset();
}

void discardOutFile(const char* name) {
    // Noted first, because dropOutFile clears outFile. With no table file open, a file of that
    // name is left alone.
    const bool had = outFile != nullptr;
    dropOutFile();
    if (had && name && name[0]) std::remove(hostpath(name).c_str());
}

FILE* replaceOutFile(const char* name, const char* oldName) {
    auto f = std::make_unique<AtomicFile>(hostpath(name));
    FILE* fp = f->open();
    if (!fp) return nullptr;
    // Must come before the move below, since it empties outAtomic and would otherwise give up the
    // new file.
    discardOutFile(oldName);
    outAtomic() = std::move(f);
    outFile = fp;
    return fp;
}

namespace {
// The files the run has taken, each by full path with its kind.
struct RunFile {
    std::string path;
    RunFileKind kind;
};

std::vector<RunFile>& runFiles() {
    static std::vector<RunFile> files;
    return files;
}

std::string fullPath(const std::string& name) {
    std::error_code ec;
    // The normal form makes a/../b.txt and b.txt compare equal. With ec a failure yields an empty
    // path instead of an exception.
    return std::filesystem::absolute(hostpath(name), ec).lexically_normal().string();
}

// A file of the run of one of the kinds given names the same file as name.
bool runFileNamed(const std::string& name, std::initializer_list<RunFileKind> kinds) {
    // samefile is asked only when the texts of the paths differ.
    const std::string full = fullPath(name);
    for (const RunFile& f : runFiles())
        if (std::find(kinds.begin(), kinds.end(), f.kind) != kinds.end() &&
            (f.path == full || samefile(f.path, full)))
            return true;
    return false;
}
}  // namespace

void noteRunFile(const std::string& name, RunFileKind kind) {
    // Looks for the same kind only, so one path can stand in the list once for each kind it was
    // taken as.
    if (!runFileNamed(name, {kind})) runFiles().push_back({fullPath(name), kind});
}

bool writtenThisRun(const std::string& name) {
    return runFileNamed(name, {RunFileKind::RichText, RunFileKind::Sheet});
}

bool sheetWrittenThisRun(const std::string& name) { return runFileNamed(name, {RunFileKind::Sheet}); }

bool tableFileThisRun(const std::string& name) {
    return runFileNamed(name, {RunFileKind::Table, RunFileKind::RichText});
}

namespace {
std::vector<std::pair<std::string, std::string>>& readFiles() {
    static std::vector<std::pair<std::string, std::string>> files;
    return files;
}
}  // namespace

void noteRead(const std::string& name, const char* what) {
    // The first note stands: a file read again for another purpose keeps its first description.
    if (readThisRun(name).empty()) readFiles().emplace_back(fullPath(name), what);
}

std::string readThisRun(const std::string& name) {
    const std::string full = fullPath(name);
    for (const auto& [f, what] : readFiles())
        if (f == full || samefile(f, full)) return what;
    return std::string();
}

FILE* openOutFileAppending(const char* name) {
    // The old text is copied into the new file first, so the file stays whole
    // whatever becomes of the run.
    std::string old;
    const std::string path = hostpath(name);
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        // An old file that is there but cannot be opened ends the call here, before a new file
        // could take its place without the old text.
        if (!in.good() && !in.eof()) return nullptr;
        old = ss.str();
    }
    FILE* fp = openOutFile(name);
    if (!fp || old.empty()) return fp;
    if (std::fwrite(old.data(), 1, old.size(), fp) != old.size()) {
        // An incomplete copy must not replace the old file. The previous table file was already
        // closed by openOutFile, so this failure leaves no outFile, unlike a failed open.
        dropOutFile();
        return nullptr;
    }
    return fp;
}
short status = 0;
short tokenKind = 0;
char tokenBuf[kTokenBuf] = {};

short pageNumber = 0;
short pageLine = 0;
int sheetRow = 0;

long rowStart = 0;
short firstRowDone = 0;
short echoStub = 0;
short stubDebug = 0;
unsigned char excelOpen = 0;
short obsCount = 0;
short sortActive = 0;
short lineEnded = 0;
float rowValues[kAltValues + 1] = {};

// Leaves the banks, the open files and the names other than tableName as they are.
void resetRunState() {
    pageNumber = 0;
    pageLine = 0;
    sheetRow = 0;
    rowStart = 0;
    firstRowDone = 0;
    echoStub = 0;
    stubDebug = 0;
    excelOpen = 0;
    obsCount = 0;
    sortActive = 0;
    lineEnded = 0;
    tableName[0] = 0;
    outputFailed = false;
    runFiles().clear();
    resetSortState();
}

// One reader, made at the first call and shared by all callers, so a position or a word given back
// is seen by whichever reads next.
Chopper& stubReader() {
    static Chopper reader;
    return reader;
}

// One table for the whole process: what a stub command sets in it is there for later commands and
// the printers.
TableLine& theTable() {
    static TableLine table;
    return table;
}

}  // namespace vz
