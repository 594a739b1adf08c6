// The folder commands: dir lists the files of a folder that match a filter
// with their times and sizes; cd changes the working folder and is the one
// place that does (wsreset hands its folder to it).
#include "lang/dircmd.h"

#include <fnmatch.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "lang/cmdloop.h"
#include "lang/output.h"
#include "lang/sysservice.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

std::string workdir;

namespace {

constexpr size_t MAXFOLDERTEXT = 99;

// A name typed in double quotes (one that holds a blank) is the text
// between them.
void unquote(std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
}

std::string currentfolder() {
    std::error_code ec;
    return fs::current_path(ec).string();
}

// "MM\DD\YYYY" and "HH:MM AM" of a file's last-write time.
bool filetimetext(const std::string& path, std::string& date, std::string& time) {
    SysTime t;
    if (!filemtimelocal(path, t)) return false;
    date = kformat("%02d\\%02d\\%04d", t.month, t.day, t.year);
    time = kformat("%02d:%02d %s", hour12(t), t.minute, halfofday(t));
    return true;
}
}  // namespace

std::string sizetext(uint64_t size) {
    if (size < 1024) return kformat("%llu B", static_cast<unsigned long long>(size));
    if (size <= 1048575) return kformat("%lluKB", static_cast<unsigned long long>(size >> 10));
    if (size > 1073741823) return kformat("%lluGB", static_cast<unsigned long long>(size >> 30));
    return kformat("%lluMB", static_cast<unsigned long long>(size >> 20));
}

int changefolder(const std::string& folder) {
    if (folder.empty() || ::chdir(hostpath(folder).c_str()) != 0) {
        rprintf("Invalid directory: %s\n", folder.c_str());
        return -1;
    }
    return 0;
}

CmdStatus dircmd(CmdSource* src, const CmdEntry&) {
    // The filter is the rest of the line as typed; nothing of it is read as
    // a further command.
    std::string filter;
    {
        const int saved = macromode;
        macromode = 0;
        int c;
        while ((c = chop(fpof(src))) != '\n' && c != -1 && c != 18 && c != 27) filter.push_back(static_cast<char>(c));
        macromode = saved;
    }
    filter = filter.substr(0, filter.find_first_of("\r#"));
    size_t b = filter.find_first_not_of(" \t");
    filter = b == std::string::npos ? "" : filter.substr(b);
    rtrim(filter);
    unquote(filter);
    if (filter.empty()) filter = "*";

    std::string folder;
    std::string pattern = filter;
    // A folder in the filter ("sub/x", "../x", "C:\\x") lists that folder.
    if (filter.find_first_of("\\/") != std::string::npos) {
        std::string path = filter;
        for (char& c : path)
            if (c == '\\') c = '/';
        if (path.size() > 1 && path[1] == ':') path = path.substr(2);
        if (path[0] != '/') path = currentfolder() + "/" + path;
        rprintf("\n\nDirectory of: %s\n\n", path.c_str());
        size_t slash = path.rfind('/');
        folder = slash == 0 ? "/" : path.substr(0, slash);
        pattern = path.substr(slash + 1);
    } else {
        folder = currentfolder();
        rprintf("\n\nDirectory of: %s\n\n", folder.c_str());
    }
    if (pattern.empty() || pattern.back() != '*') pattern += '*';

    int files = 0, dirs = 0;
    uint64_t total = 0;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? "." : hostpath(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
        std::string date, time;
        if (!filetimetext(it->path().string(), date, time)) {
            rprintf("\nError:  in \"dir\" command.  Syntax is:\n");
            rprintf("dir [filter]\n");
            return CMD_ERR;
        }
        std::error_code e2;
        bool isdir = it->is_directory(e2);
        std::string size = " ";
        if (isdir) {
            ++dirs;
        } else {
            uint64_t n = it->file_size(e2);
            if (e2) n = 0;
            ++files;
            total += n;
            size = sizetext(n);
        }
        rprintflong("%s\t%s\t%7s\t%8s\t%s\n", date.c_str(), time.c_str(), isdir ? "<Dir>" : " ", size.c_str(),
                    name.c_str());
    }
    if (files == 0 && dirs == 0) {
        rprintf("\nFile \"%s\" not found.\n", filter.c_str());
        return CMD_ERR;
    }
    int64_t freeb = freebytes(folder.empty() ? "." : hostpath(folder));
    rprintf("\n\t\t%d file(s), %f MB\n", files, static_cast<double>(total) / 1048576.0);
    rprintf("\t\t%d Dir(s)\t%lld MB free\n\n\n", dirs, static_cast<long long>(freeb < 0 ? 0 : freeb / 1048576));
    return CMD_OK;
}

CmdStatus cdcmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    int c = chop(in);
    while (c == ' ' || c == '\t') c = chop(in);
    if (c == '\n' || c == '\r' || c == -1) {
        rprintf("\ncd command:  cd <directory>\n");
        rprintf("to change directories.\n");
        rprintf("Related command:  \"pwd\" prints the working directory.\r\n");
        if (c == '\r') skipline(in);
        return CMD_OK;
    }
    std::string folder;
    while (c != '\n' && c != '#' && c != -1 && c != 18 && c != 27) {
        if (c != '\r') folder.push_back(static_cast<char>(c));
        if (folder.size() > MAXFOLDERTEXT) break;
        c = chop(in);
    }
    // A longer name would be cut and then taken for another folder.
    if (folder.size() > MAXFOLDERTEXT) {
        skipline(in);
        rprintf("Invalid directory: the name is longer than %d characters.\n", static_cast<int>(MAXFOLDERTEXT));
        return CMD_ERR;
    }
    rtrim(folder);
    unquote(folder);
    int r = changefolder(folder);
    showcwd();
    workdir = currentfolder();
    if (c == '#') skipline(in);
    // A script must not go on writing its files in the wrong folder.
    return r == 0 ? CMD_OK : CMD_ERR;
}
