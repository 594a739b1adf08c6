// The private office process behind the UNO backend: started with its own
// temporary profile and a pipe of its own name, ended with the backend.
#pragma once

#include <sys/types.h>

#include <string>

struct OfficeProcess {
    pid_t pid = 0;
    std::string profile;  // the private user installation, removed at the end
    std::string pipe;     // the pipe name the office accepts connections on

    // Starts the office; false after printing a line that names what is missing.
    bool start(bool visible);
    // True while the process runs.
    bool running();
    // Waits up to ms for the process to end, then kills it; removes the profile.
    void finish(int ms);
};
