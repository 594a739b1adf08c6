// Write-ahead journals for the files this program updates in place (a bank's
// records and index, a VAM file's period blocks). Before an update touches
// its file, the new bytes and where they go are written to a journal file
// beside it and only then marked complete; the update follows and the mark is
// cleared. A program killed in between leaves a complete journal, and the next
// program to open the file replays it: every update is then wholly there.
// A journal that was never marked complete is simply dropped, since its file
// was never touched. Nothing here is synced: a killed program's writes are in
// the kernel's hands, and against a power cut the files are no safer than the
// disk's own write order makes them.
//
// Layout, little-endian: "KJNL", state (uint32: 1 complete, else not),
// target (uint32: which of the owner's files), the count of further ranges
// (uint32), position (uint64), length (uint64), then the bytes. An update of
// several ranges (a record moved and the index that says so) has each further
// range after the bytes of the one before: target (uint32), 4 spare bytes,
// position (uint64), length (uint64), the bytes. The ranges of one update are
// replayed all or none. State 2 is complete too, and says that the update
// settles the side log (below): once it is replayed, the log holds nothing.
//
// A mapped journal may carry a side log at its end: bytes appended one
// record after another, each made part of the log by one store of its new
// length, for what an owner keeps in memory and writes to its file only
// later (a bank's new names under deferred index writes). Its trailer, the
// file's last 16 bytes: "KJLG", the owner's tag (uint32), the bytes in the
// log (uint32), the log's room (uint32); the log's bytes come just before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t JOURNAL_HEADER = 32;
// The header of each range after the first.
constexpr size_t JOURNAL_RANGEHEADER = 24;

// One update through a journal file that exists only while the update is in
// flight: the bytes go to path, then to fd at pos, and path goes. False when
// the journal or the update could not be written (the journal is gone; the
// file may hold part of the update only when the update's own write failed).
bool journalwrite(const std::string& path, int fd, long long pos, const void* data, size_t n);

// One update of several ranges of one file (the cells of one element over a
// file's periods), written through the journal at path as journalwrite
// writes one: a kill leaves all of the ranges or none. The journal is built
// in memory and written in one piece, so an update of many small ranges
// costs one journal file and one positioned write per range.
struct JournalRange {
    long long pos = 0;
    const void* data = nullptr;
    size_t n = 0;
};
bool journalwriteranges(const std::string& path, int fd, const JournalRange* ranges, size_t count);

// Replays a complete journal at path into fds[target] (ntargets of them) and
// removes it: 1 when an update was replayed, 0 when there was none (or only
// an incomplete one, now removed), -1 when the replay failed (the journal is
// kept for the next try). Every range is checked before any is written, so a
// journal that does not fit its files changes none of them.
// With log given, a side log that holds bytes (and that the replayed update
// did not settle) is handed back there, and the journal is kept until the
// caller has written what the log holds and calls journalsettle (or removes
// it, when the log no longer applies).
struct JournalLog {
    uint32_t tag = 0;
    std::vector<unsigned char> bytes;
};
int journalrecover(const std::string& path, const int* fds, int ntargets, JournalLog* log = nullptr);

// Writes the n bytes at pos of fd (target's file) as the update that settles
// the side log of the journal at path (kept by journalrecover): the bytes
// become the journal's complete update first, so a kill at any point leaves
// the log or the update to replay; then the journal is removed. False when
// any write failed (the journal then stays for the next try).
bool journalsettle(const std::string& path, int target, int fd, long long pos, const void* data, size_t n);

// A journal kept mapped for as long as its file is open for writing, so that
// an update costs memory copies and no system call: the bank's record stores.
// The file is made full size at once, so writing into it never meets a full
// disk. It is removed when closed.
class MappedJournal {
public:
    MappedJournal() = default;
    ~MappedJournal() { close(); }
    MappedJournal(const MappedJournal&) = delete;
    MappedJournal& operator=(const MappedJournal&) = delete;

    // Creates path with room for capacity bytes of update and a side log of
    // logcapacity bytes; false (errno kept) when it cannot be made.
    bool open(const std::string& path, size_t capacity, size_t logcapacity = 0);
    void close();
    bool ready() const { return base_ != nullptr; }
    size_t capacity() const { return cap_; }
    // Where the caller builds the bytes of the next update.
    unsigned char* area() const { return base_ + JOURNAL_HEADER; }
    // Marks the n bytes in area() complete, bound for target at pos;
    // settles: the update makes the side log void once it is in its file.
    void begin(int target, long long pos, size_t n, bool settles = false);
    // An update of several ranges: place(0, ...) is the first (at area()),
    // place(1, ...) the next, and so on; each gives where that range's n
    // bytes go, or null when they do not fit beside the ones placed before.
    // beginplaced() then marks all of them complete at once.
    unsigned char* place(int k, int target, long long pos, size_t n);
    void beginplaced(bool settles = false);
    // The update is wholly in its file: the journal holds nothing to replay.
    void end();

    // The side log: emptied under a new tag, and records appended (false
    // when there is no room for one).
    void logreset(uint32_t tag);
    bool logappend(const void* data, size_t n);
    // Which of the journal's users writes the log (the journal is shared by
    // the users of one file; only one of them keeps a log in it).
    const void* logowner = nullptr;

private:
    void mark(unsigned char state);
    unsigned char* base_ = nullptr;
    size_t cap_ = 0, maplen_ = 0, logcap_ = 0;
    std::string path_;
    // The ranges placed so far: the first one's header, the bytes used.
    int placed_ = 0, firsttarget_ = 0;
    long long firstpos_ = 0;
    size_t firstlen_ = 0, used_ = 0;
};
