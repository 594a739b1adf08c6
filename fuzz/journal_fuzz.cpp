// Fuzz target of the journal replay: the input is a journal left beside two
// files of 4,096 bytes; whatever it says, the replay reads nothing past the
// journal and writes nothing unless every range it holds was checked, and a
// side log it hands back is settled.
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = scratchdir("journal");
    const std::string jpath = dir + "/f-journal";
    FILE* f = std::fopen(jpath.c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    int fds[2];
    for (int k = 0; k < 2; ++k) {
        fds[k] = ::open((dir + "/f" + std::to_string(k)).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        (void)::ftruncate(fds[k], 4096);
    }
    // A far position leaves a sparse file, cut back to size on the next run.
    JournalLog log;
    if (journalrecover(jpath, fds, 2, &log) >= 0 && !log.bytes.empty()) {
        const unsigned char index[4] = {0, 0, 0, 0};
        journalsettle(jpath, 1, fds[1], 0, index, sizeof index);
    }
    for (int fd : fds) ::close(fd);
    ::unlink(jpath.c_str());
    return 0;
}
