// The operating-system services that the utility commands use: the clock,
// running the POSIX shell, private temporary folders and free disk space.
// Kept behind these few functions so that the commands hold no system calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A moment as calendar fields.
struct SysTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Now, in UTC and in local time.
SysTime systemtimeutc();
SysTime localtimenow();
// Now as 100-nanosecond units since 1970 (for differences).
int64_t systemticks();

// Runs /bin/sh with the given arguments (argv[0] is not included) and waits
// for it; the exit status of the shell, or -1 when it could not be started.
// Its standard input is /dev/null, so that it never reads the lines meant for
// the program; with quiet its output goes to /dev/null as well.
int runshell(const std::vector<std::string>& args, bool quiet = false);

// A private folder (mode 0700) under TMPDIR or /tmp, removed with its files
// when the object goes; empty path when it could not be made.
class PrivateTempDir {
public:
    PrivateTempDir();
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;
    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

// Quotes a text as one word for the POSIX shell.
std::string shellquote(const std::string& text);

// Free space of the file system holding the folder, in bytes; -1 when unknown.
int64_t freebytes(const std::string& folder);

// The last-write time of a file in local time; false when it cannot be read.
bool filemtimelocal(const std::string& path, SysTime& out);
