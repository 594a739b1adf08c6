// TitleFile: the sector names of one classification, one quoted name a line.
// The file is read once to note where each name begins; a name is then
// fetched by seeking straight to it, so a listing of hundreds of sectors
// never holds or rereads the whole file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vz {

// Room that getTitle fills: the number, a blank and the name, with its end.
constexpr int kTitleBuf = 124;
// Lines are read in pieces of this many characters; more names are refused.
constexpr int kTitleLinePiece = 239;
constexpr int kMaxTitleNames = 3500;

class TitleFile {
public:
    // Reads the file; a file that cannot be read ends the program (exit
    // code 1) after its message, through titleFileFailed.
    explicit TitleFile(const char* path);
    ~TitleFile();
    TitleFile(const TitleFile&) = delete;
    TitleFile& operator=(const TitleFile&) = delete;

    // "%3d " and the name of sector n into buffer (kTitleBuf bytes); null
    // after a message when n is no name of the file or the seek fails.
    char* getTitle(char* buffer, int n);

    int count() const { return nameCount; }
    bool isOpen() const { return fileOpen == 1; }
    const std::string& name() const { return path; }

private:
    int readNames();

    FILE* stream = nullptr;
    std::vector<long> nameOffsets;  // entries 1..nameCount
    short nameCount = 0;
    short fileOpen = -1;
    std::string path;
};

// What a titles file that cannot be read does after its message: ends the
// program with the code. The fuzz target and the tests put a hook of their own.
extern void (*titleFileFailed)(int code);

}  // namespace vz
