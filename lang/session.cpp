// Session top level shared by the headless program, the window and the tests.
#include "lang/session.h"

#include <vector>

#include "lang/cmdloop.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/host.h"

namespace {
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

namespace {
CmdStatus runboxline(const std::string& line) {
    setboxline(line);
    boxinput = 'y';
    listmode = 'n';
    return cmdloop(&boxsource);
}
}  // namespace

void startrun() {
    host().clearEscape();
    inputfailed = false;
    takecatchfailure();
}

CmdStatus runtoplevel(const std::string& line) {
    startrun();
    // A typed line is read as a script line of the same text would be: one
    // that does not fit the reader with its line feed is warned about and not
    // run at all (a part of it would run as a different, shorter command).
    if (line.size() < static_cast<size_t>(MAX_SCRIPT_LINE)) return runboxline(line);
    warnlongline();
    return CMD_ERR;
}

std::string addline(const std::string& file, const std::vector<std::string>& args) {
    std::string l = "add \"" + file + "\"";
    for (const auto& a : args) {
        bool plain = !a.empty() && a.find_first_of(" \t\"#") == std::string::npos;
        l += plain ? " " + a : " \"" + a + "\"";
    }
    return l;
}
