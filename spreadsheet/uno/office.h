// The private office process behind the UNO backend: started with its own
// temporary profile and a pipe of its own name, ended with the backend. A
// small guard process watches this program: should it end without ending the
// office (killed, crashed), the guard ends the office, removes the lock files
// of the documents it had open and the profile, so that no way out leaves an
// office, a profile folder or a lock file behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The full name of program found on the PATH (/usr/bin:/bin when it is not
// set): a regular file that may be run. Empty when there is none.
std::string findOnPath(const std::string& program);

struct OfficeProcess {
    pid_t pid = 0;
    std::string profile;  // the private user installation, removed at the end
    std::string pipe;     // the pipe name the office accepts connections on

    // Starts the office and its guard; false after printing a line that names
    // what is missing.
    bool start(bool visible);
    // True while the process runs.
    bool running();
    // Notes a file the office opened or wrote: the office keeps a lock file
    // beside it while it holds the document.
    void noteDocument(const std::string& path);
    // Waits up to ms for the process to end, then kills it; removes the lock
    // files it left and the profile, and lets the guard go.
    void finish(int ms);

private:
    pid_t guard_ = 0;
    int guardFd_ = -1;  // write end of the guard's pipe; its end tells the guard we are gone
    struct Lock {
        std::string path;
        bool made;  // no lock file stood there when the office took the document
    };
    std::vector<Lock> locks_;
    void tellGuard(const std::string& line);
    void startGuard();
    void removeLocks();
};
