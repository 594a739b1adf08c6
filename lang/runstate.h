// The guards that runners of nested sources (add files, group loops, fadd,
// blocks, do and user functions) put around their run, so that the shared
// input state comes back as it was on every way out, errors included.
#pragma once

#include <optional>

#include "lang/macro.h"
#include "lang/tokens.h"

// Restores addargs and boxinput (and addprintflag when asked) from the start
// of the runner, and the reading state from the moment saveinput() was
// called: once a runner has read its own arguments from the caller's line,
// the caller goes on after them. The reading state is copied once per runner,
// never per pass.
class RunnerGuard {
public:
    explicit RunnerGuard(bool restoreprint)
        : args_(addargs), box_(boxinput), print_(addprintflag), restoreprint_(restoreprint) {}
    RunnerGuard(const RunnerGuard&) = delete;
    RunnerGuard& operator=(const RunnerGuard&) = delete;
    ~RunnerGuard() {
        if (in_) in_->restore();
        addargs = args_;
        boxinput = box_;
        if (restoreprint_) addprintflag = print_;
    }
    void saveinput() {
        in_.emplace(InputState::save());
        in_->boxinput = box_;
    }
    AddArgs* savedargs() const { return args_; }

private:
    AddArgs* args_;
    char box_;
    int print_;
    bool restoreprint_;
    std::optional<InputState> in_;
};

// Restores the line list, its position and listmode.
class ListGuard {
public:
    ListGuard() : list_(linelist), pos_(linepos), mode_(listmode) {}
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;
    ~ListGuard() {
        linelist = list_;
        linepos = pos_;
        listmode = mode_;
    }

private:
    LineList* list_;
    size_t pos_;
    char mode_;
};

// Restores addargs.
class ArgsGuard {
public:
    ArgsGuard() : args_(addargs) {}
    ArgsGuard(const ArgsGuard&) = delete;
    ArgsGuard& operator=(const ArgsGuard&) = delete;
    ~ArgsGuard() { addargs = args_; }
    AddArgs* saved() const { return args_; }

private:
    AddArgs* args_;
};
