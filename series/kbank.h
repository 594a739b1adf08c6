// KBank: the program's own read/write bank of time series on a pair of files,
// root.bnk (an 86-byte header and one fixed record per series) and root.ind
// (the series count, the name offsets and the names). The workspace bank is a
// KBank; so is every bank assigned with the bank command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "command/cmdstatus.h"
#include "series/databank.h"

constexpr int KBANK_HEADER = 86;
constexpr int KBANK_TITLELEN = 80;
// The name area is addressed by 16-bit offsets: a name's NUL may end at 65534.
constexpr int KBANK_NAMEEND = 65534;
// At this many bytes of names the bank warns that it is nearly full.
constexpr int KBANK_NAMEWARN = 65516;

class KBank : public DataBank {
public:
    // mode "New" creates (or empties) both files with the given base year,
    // maximum observations and first period; "Read" and "ReadWrite" open
    // existing files and take those from the header. quiet suppresses the
    // opening messages except for a damaged or overflowing index.
    KBank(const char* root, const char* mode, int baseyear, int maxobs, int firstper, int quiet);
    ~KBank() override;

    // dst holds at least MAXOBS values; count -1 means the bank's maximum.
    int getser(const char* name, float* dst, int count) override;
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
    int lastfrequency() const { return lastfreq; }
    // Name of series i in index order (file mode), or null.
    const char* nameat(int i) const;
    int count() const { return static_cast<int>(namelist_.size()); }

private:
    int readindex(int quiet);
    bool readrecord(int i, int& freq, float* dst, int count);
    bool writerecord(int i, int freq, const float* values, int count);
    long recordpos(int i) const { return KBANK_HEADER + static_cast<long>(i) * (1 + 4L * maxobs_); }
    bool writeheader();
    void rebuildlookup();
    int rename_entry(int i, const std::string& newname);
    int cacheon();
    void syncnser();

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    int32_t nameslen = 0;
    std::vector<std::string> namelist_;  // names in index order
    int32_t nameend = 0;                 // offset[n]: bytes of names with their NULs
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> lookup;  // first index of each name
    char mode = 'r';
    char cachemode = 0;
    uint8_t lastfreq = 0;
    bool indexstale = false;  // the index file differs from the names in memory
    std::vector<unsigned char> recbuf;
    // The bank keeps an image of its data file in memory, read once at opening
    // and written through with every record, so that a fetch costs a copy
    // rather than a system call. Another bank of this program that writes the
    // same file drops the image; the bank then reads from the file again.
    std::vector<unsigned char> image;
    bool imaged = false;
    unsigned long long fileid[2] = {0, 0};  // device and inode of the .bnk
    void identify();
    void loadimage();
    void dropimages();
};

// The wscache and wsdump commands on the workspace bank.
CmdStatus wscachecmd(CmdSource* src, const struct CmdEntry& e);
CmdStatus wsdumpcmd(CmdSource* src, const struct CmdEntry& e);
