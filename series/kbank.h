// KBank: the program's own read/write bank of time series on a pair of files,
// root.bnk (an 86-byte header and one fixed record per series) and root.ind
// (the series count, the name offsets and the names). The workspace bank is a
// KBank; so is every bank assigned with the bank command.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lang/cmdstatus.h"
#include "platform/filelock.h"
#include "series/databank.h"

class MappedJournal;
struct JournalLog;

constexpr int KBANK_HEADER = 86;
constexpr int KBANK_TITLELEN = 80;
// The name area is addressed by 16-bit offsets: a name's NUL may end at 65534.
constexpr int KBANK_NAMEEND = 65534;
// At this many bytes of names the bank warns that it is nearly full.
constexpr int KBANK_NAMEWARN = 65516;
// getser's result when the series is in the index but its record cannot be
// read: an error, unlike -1 (no such series).
constexpr int KBANK_READERROR = -2;

class KBank : public DataBank {
public:
    // mode "New" creates (or empties) both files with the given base year,
    // maximum observations and first period; "Read" and "ReadWrite" open
    // existing files and take those from the header. quiet suppresses the
    // opening messages except for a damaged or overflowing index. A bank
    // another program is writing is not opened in "New" or "ReadWrite"
    // (lockrefused()).
    KBank(const char* root, const char* mode, int baseyear, int maxobs, int firstper, int quiet);
    ~KBank() override;

    // dst holds at least MAXOBS values; count -1 means the bank's maximum.
    // -1 when the name is not in the bank, KBANK_READERROR (after a message)
    // when its record cannot be read.
    int getser(const char* name, float* dst, int count) override;
    // As filling dst[0 .. len-1] with fill and then getser(name, dst, -1), at
    // the cost of one copy: the series lookup's fetch from the workspace.
    // With owed non-null, the values from *owed on (never below nobs) may be
    // left as they were where they would only have been filled: *owed is
    // then where they start, else -1.
    int fetch(const char* name, float* dst, int len, float fill, int* owed = nullptr);
    int find(const char* name) override;
    // Stores values under name (new names go to the end of the index); returns
    // the series index or -1. rewrite 'y' writes the index file afterwards
    // (when it changed), except in the workspace bank while wrindex is 'n'.
    int addser(const char* name, const float* values, char rewrite = 'y', int count = -1);
    int deleteser(const char* name);
    int renameser(const char* oldname, const char* newname);
    int writeindex();
    const char* settitle(const char* newtitle) override;
    int listnames(FILE* out, const char* pattern, int columns) override;
    int namelist(std::vector<std::string>& list, const char* pattern, int columns) override;
    int show(const char*, int, CmdSource*) override { return 1; }

    int cachecmd(CmdSource* src);
    int dumpcmd(CmdSource* src);
    int getcachemode() const { return cachemode; }
    void setcachemode(int m);
    // Writes the cached series to the files and leaves cache mode (0 or -1).
    int flushcache();

    char openmode() const { return mode; }
    // The bank was not opened because another program writes its files.
    bool lockrefused() const { return lockrefused_; }
    int lastfrequency() const { return lastfreq; }
    // Name of series i in index order (file mode), or null.
    const char* nameat(int i) const;
    int count() const { return static_cast<int>(namelist_.size()); }

private:
    int readindex(int quiet);
    // Replays the journal a killed writer left; 0, or -1 when it could not.
    int recover();
    // Adds the names a killed writer logged to the index file (through the
    // journal at jpath): how many, or -1 when the index could not be written.
    int addlogged(const JournalLog& log, const std::string& jpath, int indexfd);
    // This bank keeps the journal's log, from the names the index file has.
    void startlog();
    bool putindex();
    size_t indexbytes() const;
    void buildindex(unsigned char* buf) const;
    bool readrecord(int i, int& freq, float* dst, int count);
    bool writerecord(int i, int freq, const float* values, int count);
    // Copies len bytes of a record (already in the journal) to pos.
    bool storerecord(long pos, const unsigned char* rec, size_t len);
    long recordpos(int i) const { return KBANK_HEADER + static_cast<long>(i) * (1 + 4L * maxobs_); }
    bool writeheader();
    void rebuildlookup();
    int rename_entry(int i, const std::string& newname);
    int cacheon();
    void syncnser();

    // The in-memory index: open addressing over the positions of namelist_,
    // so a lookup hashes the caller's text once and compares one name.
    class NameTable {
    public:
        void clear();
        void reserve(size_t n);
        // Keeps the first index given for a name.
        void insert(const std::string& name, int index, const std::vector<std::string>& names);
        int find(const char* name, const std::vector<std::string>& names) const;
        void erase(const std::string& name, const std::vector<std::string>& names);

    private:
        static uint32_t hash(const char* s, size_t& len);
        size_t slotof(const char* s, size_t len, uint32_t h, const std::vector<std::string>& names) const;
        std::vector<int32_t> slot;  // index into namelist_, or -1
        std::vector<uint32_t> hashes;
        size_t used = 0;
    };

    int32_t nameslen = 0;
    std::vector<std::string> namelist_;  // names in index order
    int32_t nameend = 0;                 // offset[n]: bytes of names with their NULs
    NameTable lookup;                    // first index of each name
    char mode = 'r';
    char cachemode = 0;
    uint8_t lastfreq = 0;
    bool indexstale = false;  // the index file differs from the names in memory
    std::vector<unsigned char> recbuf;
    // A bank that writes holds its data file's lock and journals every record
    // and index write: a kill leaves each record and the index old or new.
    FileLock lock_;
    std::shared_ptr<MappedJournal> journal_;
    bool lockrefused_ = false;
    // The data file is mapped shared, so a fetch is a copy from the page cache
    // and a store is a copy into it: no system call per series, and what a
    // store wrote is in the kernel's hands at once (a crash of the program
    // loses nothing, and other programs reading the file see it). A bank opened
    // to read maps the file as it is; one that writes maps room for every
    // record it may hold; a record that passes the file's end is written by a
    // positioned write, so the file is always exactly as long as its records.
    // A bank of this program that truncates the file first unmaps the others,
    // which then read and write by positioned transfers.
    unsigned char* map_ = nullptr;
    size_t mapcap_ = 0;     // bytes mapped
    long filelen_ = 0;      // bytes of the file known to exist
    bool mapwrite_ = false;
    unsigned long long fileid[2] = {0, 0};  // device and inode of the .bnk
    void identify();
    void mapfile();
    void unmapfile();
    static void unmapothers(const std::string& path, const KBank* except);
};

// The workspace bank created New on root, the files of the workspace until
// the program ends. When another program is writing root's files, they are
// left alone: the message says so and the workspace is a bank of this
// program's own beside them (the first of root-2, root-3, ... that no other
// program holds), which later creations of the workspace then use too.
KBank* newworkspace(const char* root, int baseyear, int maxobs, int firstper);

// The wscache and wsdump commands on the workspace bank.
CmdStatus wscachecmd(CmdSource* src, const struct CmdEntry& e);
CmdStatus wsdumpcmd(CmdSource* src, const struct CmdEntry& e);
