// The window's shutdown: one routine for every way out (closing the main
// window, File>Exit, quit). First every window that may hold unsaved work is
// asked whether it lets the program end; only when none refuses is anything
// released. Each release step tests its object and forgets it afterwards, so
// the routine may run twice (once for quit or Exit, once more from the main
// window's close) and frees nothing twice.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class ShellShutdown {
public:
    ShellShutdown() = default;
    ShellShutdown(const ShellShutdown&) = delete;
    ShellShutdown& operator=(const ShellShutdown&) = delete;
    ~ShellShutdown();
    // A refusal hook returns true to keep the program running (an editor
    // whose user cancelled the save question).
    void addRefusal(std::function<bool()> refuses);
    // Release steps run in the order they were added; each must be safe to
    // run again.
    void addRelease(std::function<void()> step);
    // Asks the main window to close when the shutdown was not started by its
    // own close (step between freeing the windows and freeing the data).
    std::function<void()> closeMainWindow;

    // 0 when everything was released, 27 when a window refused (nothing
    // released then).
    int closeProgram();
    // The releases of closeProgram() without asking any window: the program
    // is ending because it was told to (SIGTERM, SIGHUP), and no one may be
    // there to answer. The main window is left open.
    void closeUnasked();
    // true when a window keeps the program open (asked by quit before the
    // engine releases anything).
    bool refused();
    // The main window's close: 0 lets it close, 27 refuses.
    int formClose();
    bool closing() const { return closingflag_ != 0; }

private:
    std::vector<std::function<bool()>> refusals_;
    std::vector<std::function<void()>> release_;
    char closingflag_ = 0;
    bool mainClosed_ = false;
};

// Files that commands leave open across commands (save, annsave, rhosave,
// catch and the like): closed, so their data reaches the disk, when the
// program ends. Each entry names the command's file variable and its on/off
// flag.
struct OpenCommandFile {
    const char* command;
    FILE** fp;
    char* flag;  // set to 'n' when the file is closed; may be null
};
// The registry; a command family adds its file here.
std::vector<OpenCommandFile>& commandfiles();
// Closes every registered file that is open; returns how many were closed.
int closecommandfiles();
