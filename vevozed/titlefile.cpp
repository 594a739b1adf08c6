// The titles file of the matrix listings: offsets of the names noted once,
// each name fetched by one seek and one short read.
#include "vevozed/titlefile.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/console.h"
#include "vevozed/globals.h"

namespace vz {

namespace {
[[noreturn]] void exitWith(int code) { std::exit(code); }
}  // namespace

void (*titleFileFailed)(int code) = exitWith;

TitleFile::TitleFile(const char* p) : path(p ? p : "") {
    if (readNames() != 0) {
        if (stream) std::fclose(stream);
        stream = nullptr;
        fileOpen = -1;
        nameCount = 0;
        nameOffsets.assign(1, 0);
        titleFileFailed(1);
    }
}

TitleFile::~TitleFile() {
    if (stream) std::fclose(stream);
}

int TitleFile::readNames() {
    // Only a plain file is read: a device or a pipe named as a titles file
    // may never end, and the names are found again later by seeking.
    struct stat st {};
    const bool plain = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    stream = plain ? std::fopen(path.c_str(), "r") : nullptr;
    if (!stream) {
        conPrintf("\nCannot open %s.\n", path.c_str());
        return -1;
    }
    fileOpen = 1;
    noteRead(path, "a titles file");
    nameOffsets.assign(1, 0);
    char line[kTitleLinePiece + 1];
    int count = 0;
    for (;;) {
        const long at = std::ftell(stream);
        if (!std::fgets(line, sizeof line, stream)) break;
        const size_t len = std::strlen(line);
        if (len < 5) continue;
        ++count;
        if (count > kMaxTitleNames) {
            conPrintf("Too many names in titlefile %s: %d.\n", path.c_str(), count);
            return -1;
        }
        const char* quote = static_cast<const char*>(std::memchr(line, '"', len));
        if (!quote) {
            conPrintf("\nNo opening quote on the line:\n%s\nin file %s, line %d\n", line, path.c_str(), count);
            return -1;
        }
        nameOffsets.push_back(at + (quote - line) + 1);
    }
    nameCount = static_cast<short>(count);
    return 0;
}

char* TitleFile::getTitle(char* buffer, int n) {
    if (n < 1 || n > nameCount || !stream) {
        conPrintf("Error: sector number %d is illegal.\n", n);
        return nullptr;
    }
    const long at = nameOffsets[static_cast<size_t>(n)];
    if (std::fseek(stream, at, SEEK_SET) != 0) {
        conPrintf("Unable to fseek in titles file %s.  Pos = %ld. \n", path.c_str(), at);
        return nullptr;
    }
    int head = std::snprintf(buffer, kTitleBuf, "%3d ", n);
    if (head < 0) head = 0;
    if (head > kTitleBuf - 1) head = kTitleBuf - 1;
    // The name fills what the number leaves of the buffer, never more, so a
    // four-digit sector number cannot push the text past its end.
    const int room = kTitleBuf - head;
    if (room > 1 && !std::fgets(buffer + head, room, stream)) buffer[head] = 0;
    char* close = std::strchr(buffer + head, '"');
    if (close) *close = 0;
    return buffer;
}

}  // namespace vz
