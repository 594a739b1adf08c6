// Whole files written beside their target and renamed over it when complete,
// so that a reader, a kill or a full disk sees the old file or the new one,
// never a piece of either. The new file is flushed to the disk before the
// rename: a rename that outlived a power cut must not point at empty blocks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class AtomicFile {
public:
    // Nothing is created until open().
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // A new temporary file beside the target, opened for writing (binary);
    // null when it cannot be made (error() says why). A target that is no
    // regular file (a device, a pipe) is opened and written as it is; one
    // reached through a symbolic link is replaced where the link points.
    FILE* open();
    FILE* fp() const { return fp_; }
    // Flushes and syncs the temporary file and renames it over the target;
    // false when any write since open() failed or the rename did: the
    // temporary file is then gone and the target as it was.
    bool commit() { return finish(true); }
    // As commit, but the stream stays open (and is no longer this object's):
    // for the end of the program, when its owner may still close it.
    bool commitleaveopen() { return finish(false); }
    // Drops the temporary file; the target stays as it was.
    void abort();
    // Puts what is written so far in the target's place now; the stream
    // goes on writing the file there, and commit() then only closes it.
    bool publish();
    // The reason of the last failure ("No space left on device").
    const std::string& error() const { return error_; }
    const std::string& target() const { return target_; }

private:
    bool finish(bool closestream);
    std::string target_, temp_;
    std::string error_;
    FILE* fp_ = nullptr;
};

// The whole of data as the new content of path; false (with the reason in
// *why when given) leaves the old file as it was.
bool writefileatomic(const std::string& path, const void* data, size_t n, std::string* why = nullptr);
inline bool writefileatomic(const std::string& path, const std::string& data, std::string* why = nullptr) {
    return writefileatomic(path, data.data(), data.size(), why);
}

// A stream written over a session (a save or punch file, opened by one
// command and closed by another) whose file takes the target's place when it
// is closed. Streams still open when the program ends normally are closed
// then; a program killed first leaves the old file as it was.
FILE* openreplacing(const std::string& path);
// As openreplacing, but the new file starts as a copy of the old one and the
// stream writes on after it: an append that fails (a full disk) leaves the old
// file whole. Null when the copy cannot be made (errno says why). A target
// that is no regular file is opened for appending as it is.
FILE* openappending(const std::string& path);
// Closes fp: through its replacement when openreplacing gave it, else with
// fclose. False when the file could not be written (the old file stays).
bool closereplacing(FILE* fp);
// Closes fp and drops what it wrote: the target stays as it was.
void dropreplacing(FILE* fp);
// Puts every such stream's file in its target's place as it stands, for
// another program to read (the dos command): from then on those streams
// write their target itself.
void publishreplacing();
