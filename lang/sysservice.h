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
// The hour of t on the 12-hour clock: noon is 12 PM and midnight 12 AM, there
// is no hour 0. halfofday gives the "AM" or "PM" that goes with it.
inline int hour12(const SysTime& t) { return t.hour % 12 == 0 ? 12 : t.hour % 12; }
inline const char* halfofday(const SysTime& t) { return t.hour >= 12 ? "PM" : "AM"; }
// Now as 100-nanosecond units since 1970 (for differences).
int64_t systemticks();

// How a run of the shell ended.
struct ShellRun {
    // The shell's exit status; -1 when it could not be started or was killed.
    int status = -1;
    // Escape (or a signal that stops the program) ended it: the shell and
    // everything it started were killed.
    bool interrupted = false;
};

// Runs /bin/sh with the given arguments (argv[0] is not included) and waits
// for it. Its standard input is /dev/null, so that it never reads the lines
// meant for the program. Its standard output and error go to outfd when that
// is 0 or more, to /dev/null with quiet, else to the program's own. extrafd,
// when 0 or more, is its descriptor 3 (a script it reads as /dev/fd/3).
// The shell runs in a process group of its own, and Escape or a stop
// signal while it runs ends that whole group at once (an Escape latched
// before the start runs nothing).
ShellRun runshellwatched(const std::vector<std::string>& args, int outfd, bool quiet, int extrafd = -1);

// The exit status of runshellwatched(args, -1, quiet).
int runshell(const std::vector<std::string>& args, bool quiet = false);

// A file without a name, open for reading and writing, under TMPDIR (or
// /tmp), or in memory where that folder cannot hold one: nothing of it is
// left however the program ends, and no other program can put a file or a
// link in its place. -1 when neither can be made.
int anonymousfile();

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
