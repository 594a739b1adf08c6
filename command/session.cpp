// Session top level shared by the headless program, the window and the tests.
#include "command/session.h"

#include <vector>

#include "command/cmdloop.h"
#include "command/output.h"
#include "command/tokens.h"
#include "platform/host.h"

namespace {
// Runs the registered start-up hooks in order until one returns CMD_QUIT, hands typed lines to the
// command loop and builds quoted add lines. The list is a function-local static, built on first
// use, so a hook registered during static initialisation finds it ready.
std::vector<CmdStatus (*)()>& startuphooks() {
    static std::vector<CmdStatus (*)()> hooks;
    return hooks;
}
}  // namespace

void addstartuphook(CmdStatus (*hook)()) { startuphooks().push_back(hook); }

CmdStatus startsession() {
    CmdStatus last = CMD_OK;
    for (auto h : startuphooks()) {
        last = h();
        if (last == CMD_QUIT) return last;
    }
    return last;
}

CmdStatus runtoplevel(const std::string& line) {
    host().clearEscape();
    std::string l = line.size() > 1000 ? line.substr(0, 1000) : line;
    setboxline(l);
    boxinput = 'y';
    listmode = 'n';
    return cmdloop(&boxsource);
}

std::string addline(const std::string& file, const std::vector<std::string>& args) {
    std::string l = "add \"" + file + "\"";
    for (const auto& a : args) {
        // An empty argument is quoted too, or it would vanish: "" and b c become "" "b c".
        bool plain = !a.empty() && a.find_first_of(" \t\"#") == std::string::npos;
        l += plain ? " " + a : " \"" + a + "\"";
    }
    return l;
}
