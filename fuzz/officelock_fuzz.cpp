// Fuzz target of the reader of the office's lock files (".~lock.NAME#"), which
// kuvo reads when a workbook cannot be opened, to say who holds it. The text
// is parsed as it stands and also read back from a lock file beside a
// document in a scratch folder. An entry gives five fields that together are
// shorter than the text (the separators and escapes take room), a text over
// the limit is never an entry, reading the file gives what parsing its text
// gives, and the holder's description is built from the fields alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/scratch.h"
#include "spreadsheet/officelock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    OfficeLock lock;
    const bool parsed = parseofficelock(text, lock);
    if (parsed) {
        if (text.size() > OFFICELOCK_MAXBYTES) std::abort();
        const size_t fields =
            lock.name.size() + lock.account.size() + lock.host.size() + lock.date.size() + lock.profile.size();
        if (fields + 5 > text.size()) std::abort();
        const std::string who = officelockholder(lock);
        if (who.find(lock.account) == std::string::npos || who.find(lock.host) == std::string::npos) std::abort();
    }

    const std::string dir = scratchdir("officelock");
    const std::string doc = dir + "/book.xlsx";
    const std::string path = officelockpath(doc);
    if (path != dir + "/.~lock.book.xlsx#") std::abort();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    OfficeLock read;
    bool present = false;
    const bool got = readofficelock(doc, read, present);
    if (!present) std::abort();
    // The file reader refuses a file over the limit and drops the line ends
    // after the entry, nothing else.
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
    OfficeLock again;
    if (got != (text.size() <= OFFICELOCK_MAXBYTES && parseofficelock(trimmed, again))) std::abort();
    if (got && (read.account != again.account || read.profile != again.profile)) std::abort();
    std::remove(path.c_str());
    return 0;
}
