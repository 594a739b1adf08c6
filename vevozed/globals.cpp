// Definitions of the run's globals.
#include "vevozed/globals.h"

#include <filesystem>
#include <fstream>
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
std::unique_ptr<AtomicFile>& outAtomic() {
    static std::unique_ptr<AtomicFile> f;
    return f;
}
}  // namespace

FILE* openOutFile(const char* name) {
    auto f = std::make_unique<AtomicFile>(hostpath(name));
    FILE* fp = f->open();
    if (!fp) return nullptr;
    closeOutFile();
    outAtomic() = std::move(f);
    outFile = fp;
    return fp;
}

bool closeOutFile() {
    outFile = nullptr;
    if (!outAtomic()) return true;
    const bool ok = outAtomic()->commit();
    if (!ok) {
        conPrintf("\nError:  cannot finish writing %s (%s); the old file is left as it was.\n",
                  outAtomic()->target().c_str(), outAtomic()->error().c_str());
        outputFailed = true;
    }
    outAtomic().reset();
    return ok;
}

void dropOutFile() {
    outFile = nullptr;
    outAtomic().reset();
}

void discardOutFile(const char* name) {
    const bool had = outFile != nullptr;
    dropOutFile();
    if (had && name && name[0]) std::remove(hostpath(name).c_str());
}

FILE* replaceOutFile(const char* name, const char* oldName) {
    auto f = std::make_unique<AtomicFile>(hostpath(name));
    FILE* fp = f->open();
    if (!fp) return nullptr;
    discardOutFile(oldName);
    outAtomic() = std::move(f);
    outFile = fp;
    return fp;
}

namespace {
// The files of the run by kind; each list holds full paths.
std::vector<std::string>& writtenFiles() {
    static std::vector<std::string> files;
    return files;
}

std::vector<std::string>& sheetFiles() {
    static std::vector<std::string> files;
    return files;
}

std::vector<std::string>& tableFiles() {
    static std::vector<std::string> files;
    return files;
}

std::string fullPath(const std::string& name) {
    std::error_code ec;
    return std::filesystem::absolute(hostpath(name), ec).lexically_normal().string();
}

bool fileListed(const std::vector<std::string>& files, const std::string& name) {
    const std::string full = fullPath(name);
    for (const std::string& f : files)
        if (f == full || samefile(f, full)) return true;
    return false;
}

void listFile(std::vector<std::string>& files, const std::string& name) {
    if (!fileListed(files, name)) files.push_back(fullPath(name));
}
}  // namespace

void noteWritten(const std::string& name) { listFile(writtenFiles(), name); }

bool writtenThisRun(const std::string& name) { return fileListed(writtenFiles(), name); }

void noteSheetWritten(const std::string& name) {
    listFile(writtenFiles(), name);
    listFile(sheetFiles(), name);
}

bool sheetWrittenThisRun(const std::string& name) { return fileListed(sheetFiles(), name); }

void noteTableFile(const std::string& name) { listFile(tableFiles(), name); }

bool tableFileThisRun(const std::string& name) { return fileListed(tableFiles(), name); }

namespace {
std::vector<std::pair<std::string, std::string>>& readFiles() {
    static std::vector<std::pair<std::string, std::string>> files;
    return files;
}
}  // namespace

void noteRead(const std::string& name, const char* what) {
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
        if (!in.good() && !in.eof()) return nullptr;
        old = ss.str();
    }
    FILE* fp = openOutFile(name);
    if (!fp || old.empty()) return fp;
    if (std::fwrite(old.data(), 1, old.size(), fp) != old.size()) {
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
    writtenFiles().clear();
    sheetFiles().clear();
    tableFiles().clear();
    resetSortState();
}

Chopper& stubReader() {
    static Chopper reader;
    return reader;
}

TableLine& theTable() {
    static TableLine table;
    return table;
}

}  // namespace vz
