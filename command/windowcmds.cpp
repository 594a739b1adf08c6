// The engine's side of clear and help.
#include "command/windowcmds.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "lang/output.h"
#include "series/kcfg.h"

std::function<void()> clearhook;
std::function<void()> helphook;

CmdStatus clearcmd(CmdSource*, const CmdEntry&) {
    if (clearhook) clearhook();
    return CMD_OK;
}

namespace {
bool isfile(const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}
}  // namespace

std::string programfolder() {
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    buf.resize(static_cast<size_t>(n));
    size_t slash = buf.rfind('/');
    return slash == std::string::npos ? std::string() : buf.substr(0, slash);
}

std::vector<std::string> helpindexplaces() {
    std::vector<std::string> places;
    // The help folder of k.cfg comes first; "x" and an empty value name none.
    // A relative folder stays relative to the working folder, as written.
    if (!kcfghelpdir.empty() && kcfghelpdir != "x")
        places.push_back((std::filesystem::path(kcfghelpdir) / "index.html").string());
    const std::string prog = programfolder();
    if (!prog.empty()) {
        places.push_back(prog + "/share/kuvo/help/index.html");
        places.push_back(std::filesystem::path(prog + "/../share/kuvo/help/index.html").lexically_normal().string());
    }
    return places;
}

std::string helpindex() {
    for (const std::string& p : helpindexplaces())
        if (isfile(p)) return p;
    return {};
}

CmdStatus helpcmd(CmdSource*, const CmdEntry&) {
    if (helphook) {
        helphook();
        return CMD_OK;
    }
    const std::string index = helpindex();
    if (index.empty()) {
        const std::vector<std::string> places = helpindexplaces();
        rprintf("The help pages were not found (looked for %s).\n",
                places.empty() ? "share/kuvo/help/index.html" : places.back().c_str());
        return CMD_OK;
    }
    // A path with characters the shell would read is quoted in the command.
    std::string arg = index;
    if (arg.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+-") !=
        std::string::npos) {
        std::string q = "'";
        for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        arg = q + "'";
    }
    rprintf("The help pages start at %s\n", index.c_str());
    rprintf("Open them in a browser with:  xdg-open %s\n", arg.c_str());
    return CMD_OK;
}
