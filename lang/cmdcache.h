// The command cache: every line typed at the command prompt, in order, so
// that they can be listed or run again (commandcache clear|print|replay).
// The reader of typed lines fills it; scripts and replayed lines do not.
#pragma once

#include <string>
#include <vector>

#include "lang/cmdtable.h"

class CommandCache {
public:
    void add(const std::string& line) { lines_.push_back(line); }
    void clear() { lines_.clear(); }
    const std::vector<std::string>& lines() const { return lines_; }
    // "# Command History:" and every cached line.
    void print() const;
    // Runs the cached lines through the add-file runner, as a line list.
    CmdStatus replay() const;

private:
    std::vector<std::string> lines_;
};

extern CommandCache commandcache;

CmdStatus cachecmd(CmdSource* src, const CmdEntry& e);
