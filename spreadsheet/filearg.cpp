// File-name arguments of the workbook and worksheet commands.
#include "spreadsheet/filearg.h"

#include <cctype>
#include <cstdlib>

#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/paths.h"

int sheetfiletoken(FILE* src, std::string& name) {
    char buf[LINEBUF_SIZE];
    // A path is longer than the 77 characters of other arguments: the
    // workbook commands have always taken names of up to 249.
    const int kind = getpathtoken(buf, src, 250);
    name = buf;
    // A bare number is no workbook: where p123 and xl expect a file, a number
    // is the next argument (p123's dates) and is refused as a name.
    if (kind == TK_WORD && !name.empty()) {
        char* end = nullptr;
        std::strtod(name.c_str(), &end);
        if (end && *end == 0 && (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '.')) return TK_NUMBER;
    }
    return kind;
}

bool refusefolder(const std::string& path, const std::string& given) {
    const bool slash = !path.empty() && (path.back() == '/' || path.back() == '\\');
    const bool folder = slash || isfolder(path);
    if (folder) rprintf("\nError:  %s is a folder, not a file.\n", given.c_str());
    return folder;
}
