// The shutdown routine of the window and the registry of command files.
#include "shell/shutdown.h"

#include "lang/cmdloop.h"
#include "lang/output.h"
#include "platform/atomicfile.h"
#include "lang/savefiles.h"

namespace {
// The shutdown whose refusals quit asks (the window's one).
ShellShutdown* quitowner = nullptr;
}  // namespace

ShellShutdown::~ShellShutdown() {
    if (quitowner == this) {
        quitowner = nullptr;
        quitrefused = nullptr;
    }
}

void ShellShutdown::addRefusal(std::function<bool()> refuses) {
    refusals_.push_back(std::move(refuses));
    // quit asks before the engine frees its banks, so a refusal leaves them.
    quitowner = this;
    quitrefused = [this] { return refused(); };
}

bool ShellShutdown::refused() {
    for (auto& r : refusals_)
        if (r()) return true;
    return false;
}
void ShellShutdown::addRelease(std::function<void()> step) { release_.push_back(std::move(step)); }

int ShellShutdown::closeProgram() {
    if (refused()) return 27;
    if (closingflag_ == 0 && !mainClosed_ && closeMainWindow) {
        mainClosed_ = true;
        closeMainWindow();
    }
    closeUnasked();
    return 0;
}

void ShellShutdown::closeUnasked() {
    // The engine's own releases (the workspace bank, the bank slots; a VAM
    // file writes a changed view back first) test and forget what they free.
    ::closeProgram();
    for (auto& step : release_) step();
    closecommandfiles();
}

int ShellShutdown::formClose() {
    closingflag_ = 1;
    int r = closeProgram();
    if (r == 27) {
        closingflag_ = 0;
        return 27;
    }
    mainClosed_ = true;
    return 0;
}

std::vector<OpenCommandFile>& commandfiles() {
    static std::vector<OpenCommandFile> files = {
        {"save", &savefp, &saveflag},
        {"annsave", &annsavefp, &annsaveflag},
        {"rhosave", &rhosavefile, &rhosaveflag},
        {"catch", &catchfp, &catchflag},
    };
    return files;
}

int closecommandfiles() {
    int n = 0;
    for (auto& f : commandfiles()) {
        if (!*f.fp) continue;
        closereplacing(*f.fp);
        *f.fp = nullptr;
        if (f.flag) *f.flag = 'n';
        ++n;
    }
    return n;
}
