// File-name arguments of the workbook and worksheet commands.
#include "spreadsheet/filearg.h"

#include <sys/stat.h>

#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/paths.h"

int sheetfiletoken(FILE* src, std::string& name) {
    char buf[LINEBUF_SIZE];
    // A path is longer than the 77 characters of other arguments: the
    // workbook commands have always taken names of up to 249.
    const int kind = getpathtoken(buf, src, 250);
    name = buf;
    return kind;
}

bool refusefolder(const std::string& path, const std::string& given) {
    const std::string host = hostpath(path);
    struct stat st {};
    const bool slash = !path.empty() && (path.back() == '/' || path.back() == '\\');
    const bool folder = slash || (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    if (folder) rprintf("\nError:  %s is a folder, not a file.\n", given.c_str());
    return folder;
}
