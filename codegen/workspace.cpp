// Workspace bank writer and reader: header, records, and the index written at
// the end of the run.
#include "codegen/workspace.h"

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "codegen/state.h"
#include "platform/binio.h"
#include "platform/console.h"
#include "platform/filelock.h"
#include "platform/paths.h"

namespace vq {

Workspace ws;

namespace {
// The locks of the workspace files, held while they are open.
std::vector<std::unique_ptr<FileLock>> wsLocks;

long long recordPos(int i) { return kHeaderBytes + static_cast<long long>(i) * (4LL * cfg.nobs + 1); }

void removeLast() {
    ws.index.erase(ws.names.back());
    ws.poolChars -= ws.names.back().size() + 1;
    ws.names.pop_back();
    ws.useCount.pop_back();
    ws.maxLag.pop_back();
}
}  // namespace

void raiseUse(int idx) {
    if (idx >= 0 && static_cast<size_t>(idx) < ws.useCount.size()) ++ws.useCount[static_cast<size_t>(idx)];
}

int findInWorkspace(const std::string& name) {
    auto it = ws.index.find(name);
    return it == ws.index.end() ? -1 : it->second;
}

size_t namePoolChars() { return ws.poolChars; }

int addToWorkspace(const std::string& name, const std::vector<float>& values) {
    int i = findInWorkspace(name);
    bool added = false;
    if (i < 0) {
        // The index keeps 16-bit offsets and the tables have fixed room: refuse
        // a name that would not fit rather than write past them.
        if (static_cast<int>(ws.names.size()) >= kMaxSeries || ws.poolChars + name.size() + 1 > 33000) {
            conPrintf("\r\nNo room for any more variables in data bank\r\n");
            conPrintf("\r\nSeries = %d; Characters in names = %zu", static_cast<int>(ws.names.size()), ws.poolChars);
            return -1;
        }
        i = static_cast<int>(ws.names.size());
        ws.names.push_back(name);
        ws.index.emplace(name, i);
        ws.poolChars += name.size() + 1;
        ws.useCount.push_back(0);
        ws.maxLag.push_back(0);
        added = true;
    }
    if (ws.bnk == nullptr || !seekto(ws.bnk, recordPos(i))) {
        conPrintf("\r\nCannot position to write ");
        if (added) removeLast();
        return -1;
    }
    bool ok = writeu8(ws.bnk, static_cast<uint8_t>(curFreq));
    for (int k = 0; ok && k < cfg.nobs; ++k) {
        float v = static_cast<size_t>(k) < values.size() ? values[static_cast<size_t>(k)] : kMissing;
        ok = writef32(ws.bnk, v);
    }
    if (ok) ok = fflush(ws.bnk) == 0;
    if (!ok) {
        conPrintf("\r\nCannot write %s on %s", name.c_str(), ws.bnkName.c_str());
        if (added) removeLast();
        return -1;
    }
    if (static_cast<int>(ws.names.size()) >= kMaxSeries || ws.poolChars >= kNamePoolFull) {
        conPrintf("\r\nNo room for any more variables in data bank\r\n");
        conPrintf("\r\nSeries = %d; Characters in names = %zu", static_cast<int>(ws.names.size()), ws.poolChars);
        return -1;
    }
    return i;
}

int readWorkspaceSeries(int i, std::vector<float>& buf, bool quiet) {
    if (ws.bnk == nullptr || !seekto(ws.bnk, recordPos(i))) {
        if (!quiet) {
            conPrintf(" \n cannot fseek ");
            waitKey();
        }
        return -1;
    }
    uint8_t fr = 0;
    bool ok = readu8(ws.bnk, fr);
    for (int k = 0; ok && k < cfg.nobs; ++k) {
        float v;
        ok = readf32(ws.bnk, v);
        if (ok && static_cast<size_t>(k) < buf.size()) buf[static_cast<size_t>(k)] = v;
    }
    if (!ok) {
        if (!quiet) {
            conPrintf(" \n cannot read %s from %d ", ws.names[static_cast<size_t>(i)].c_str(), i);
            waitKey();
        }
        return -1;
    }
    curFreq = fr;
    return 0;
}

void writeWorkspaceHeader() {
    if (ws.bnk == nullptr || !seekto(ws.bnk, 0)) {
        conPrintf("\r\nCannot seek on ws bank.\r\n");
        fatalExit(1);
    }
    char title[80];
    std::memset(title, ' ', sizeof title);
    static const char kTitle[] = "Historical Values";
    std::memcpy(title, kTitle, sizeof kTitle);  // with its zero byte
    bool ok = writei16(ws.bnk, static_cast<int16_t>(cfg.baseYear)) &&
              writei16(ws.bnk, static_cast<int16_t>(cfg.firstMonth)) &&
              writei16(ws.bnk, static_cast<int16_t>(cfg.nobs)) && writebytes(ws.bnk, title, sizeof title) &&
              fflush(ws.bnk) == 0;
    if (!ok) {
        conPrintf("\r\nCannot write on ws .bnk file.\r\n");
        fatalExit(1);
    }
    ws.headerWritten = true;
}

int writeIndex() {
    if (ws.ind == nullptr || !seekto(ws.ind, 0)) {
        conPrintf(" \r\nCannot fseek.\r\n");
        return -1;
    }
    if (!writei16(ws.ind, static_cast<int16_t>(ws.names.size()))) {
        conPrintf("\r\nCannot write index file.\r\n");
        return -1;
    }
    uint32_t off = 0;
    bool ok = writeu16(ws.ind, 0);
    for (const std::string& n : ws.names) {
        off += static_cast<uint32_t>(n.size() + 1);
        if (ok) ok = writeu16(ws.ind, static_cast<uint16_t>(off));
    }
    if (!ok) {
        conPrintf("\r\nIndex file not written \r\n");
        return -1;
    }
    for (const std::string& n : ws.names)
        if (ok) ok = writebytes(ws.ind, n.c_str(), n.size() + 1);
    // The banks of the other programs end the name area with one byte more
    // than the last name's zero byte, and the older readers among them read it.
    if (ok) ok = writeu8(ws.ind, 0);
    if (ok) ok = fflush(ws.ind) == 0;
    if (!ok) {
        conPrintf("\r\nIndex file not written.\r\n");
        return -1;
    }
    return 0;
}

void writeIndexOnStop() {
    // An empty index beside stored records is a bank no program opens: the
    // series of a stopped run would be lost with the previous bank.
    if (ws.bnk && ws.ind && ws.headerWritten) writeIndex();
}

FILE* createWorkspaceFile(const std::string& name) {
    const std::string path = hostpath(name);
    // Opened without emptying it first: the file is emptied only once the
    // lock shows that no other program writes it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    auto lock = std::make_unique<FileLock>();
    if (!lock->acquire(path)) {
        ::close(fd);
        conPrintf("\nError:  %s is being written by another program; it is not opened for writing.\n", name.c_str());
        return nullptr;
    }
    wsLocks.push_back(std::move(lock));
    // A journal left by a kuvo killed while it wrote this bank belongs to
    // the old content; replayed over the new one it would spoil it.
    ::unlink((path + "-journal").c_str());
    FILE* f = ::ftruncate(fd, 0) == 0 ? ::fdopen(fd, "w+b") : nullptr;
    if (!f) ::close(fd);
    return f;
}

void closeWorkspace() {
    if (ws.bnk) fclose(ws.bnk);
    if (ws.ind) fclose(ws.ind);
    ws.bnk = ws.ind = nullptr;
    wsLocks.clear();
}

void resetWorkspace() {
    closeWorkspace();
    ws = Workspace{};
}

}  // namespace vq
