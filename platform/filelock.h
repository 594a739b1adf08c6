// Advisory locks that keep a second program from writing a bank or VAM file
// this program writes. A lock is taken on the file's identity (device and
// inode) for the whole program: banks of this program that write the same
// file share it, as they always could, and it is let go when the last of
// them closes. Programs that only read hold no lock and never stop a writer;
// one may ask first whether another program writes the file (vanteq does, so
// as not to read a bank half written).
#pragma once

#include <string>

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the write lock on the existing file path without waiting; false
    // when another program holds it (or the file cannot be opened to lock).
    bool acquire(const std::string& path);
    // The same for the file open on fd (a stream's file that may not yet
    // stand at its name).
    bool acquirefd(int fd);
    void release();
    bool held() const { return key_ != nullptr; }
    // Held, and by another user in this program as well (an open bank or
    // VAM file of it): a file in use here that must not be replaced.
    bool sharedhere() const;
    // True when another program holds the write lock of the file open on fd
    // (a bank it writes now, whose records and index may be half written).
    // A reader asks this before it reads and takes no lock of its own: a
    // shared lock is taken and let go at once, so a writer that starts
    // afterwards is not kept out.
    static bool writtenelsewhere(int fd);

private:
    bool take(int fd);  // locks on fd, which is then the lock's or closed
    void* key_ = nullptr;  // the shared entry of the file's lock
};
