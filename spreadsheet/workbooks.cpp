// Opening, creating, naming, saving and closing the one workbook and its open
// worksheet and chart sheet; the file-format keywords of SaveAs and the
// LibreOffice filters that write them.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "lang/output.h"
#include "platform/paths.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/filearg.h"
#include "spreadsheet/officelock.h"

namespace {

enum class Writes { Yes, As97, No };

struct FileFormat {
    const char* keyword;
    int code;
    const char* extension;
    const char* filter;   // the office's export filter
    const char* options;  // its options (separator, quote, character set)
    Writes writes;
};

// The office's text filter: field separator, text quote, character set, first line.
#define KUVO_CSV(charset) "44,34," charset ",1,,0,false,true,true"
#define KUVO_TAB(charset) "9,34," charset ",1,,0,false,true,true"
constexpr const char* textFilter = "Text - txt - csv (StarCalc)";
constexpr const char* xls97 = "MS Excel 97";

// In lookup order; keywords compared without regard to case. The character
// sets: 76 UTF-8, 1 Windows-1252, 3 IBM 437, 2 Mac Roman, 65535 UTF-16.
constexpr FileFormat fileFormats[] = {
    {"AddIn", 18, ".xlam", "", "", Writes::No},
    {"CSV", 6, ".csv", textFilter, KUVO_CSV("76"), Writes::Yes},
    {"CSVMac", 22, ".csv", textFilter, KUVO_CSV("2"), Writes::Yes},
    {"CSVMSDOS", 24, ".csv", textFilter, KUVO_CSV("3"), Writes::Yes},
    {"CSVWindows", 23, ".csv", textFilter, KUVO_CSV("1"), Writes::Yes},
    {"DBF2", 7, ".dbf", "dBase", "", Writes::Yes},
    {"DBF3", 8, ".dbf", "dBase", "", Writes::Yes},
    {"DBF4", 11, ".dbf", "dBase", "", Writes::Yes},
    {"DIF", 9, ".dif", "DIF", "", Writes::Yes},
    {"Excel2", 16, ".xls", xls97, "", Writes::As97},
    {"Excel2FarEast", 27, ".xls", xls97, "", Writes::As97},
    {"Excel3", 29, ".xls", xls97, "", Writes::As97},
    {"Excel4", 33, ".xls", xls97, "", Writes::As97},
    {"Excel5", 39, ".xls", xls97, "", Writes::As97},
    {"Excel7", 39, ".xls", xls97, "", Writes::As97},
    {"Excel9795", 43, ".xls", xls97, "", Writes::As97},
    {"Excel4Workbook", 35, ".xls", xls97, "", Writes::As97},
    {"IntlAddIn", 26, ".xla", "", "", Writes::No},
    {"IntlMacro", 25, ".xlsm", "Calc MS Excel 2007 VBA XML", "", Writes::Yes},
    {"WorkbookNormal", -4143, ".xls", xls97, "", Writes::Yes},
    {"SYLK", 2, ".slk", "SYLK", "", Writes::Yes},
    {"Template", 17, ".xltx", "Calc MS Excel 2007 XML Template", "", Writes::Yes},
    {"TextMac", 19, ".txt", textFilter, KUVO_TAB("2"), Writes::Yes},
    {"TextMSDOS", 21, ".txt", textFilter, KUVO_TAB("3"), Writes::Yes},
    {"TextPrinter", 36, ".txt", "", "", Writes::No},
    {"TextWindows", 20, ".txt", textFilter, KUVO_TAB("1"), Writes::Yes},
    {"WK1", 5, ".wk1", "", "", Writes::No},
    {"WK1ALL", 31, ".wk1", "", "", Writes::No},
    {"WK1FMT", 30, ".wk1", "", "", Writes::No},
    {"WK3", 15, ".wk3", "", "", Writes::No},
    {"WK4", 38, ".wk4", "", "", Writes::No},
    {"WK3FM3", 32, ".wk3", "", "", Writes::No},
    {"WKS", 4, ".wks", "", "", Writes::No},
    {"WQ1", 34, ".wq1", "", "", Writes::No},
    {"UnicodeText", 42, ".txt", textFilter, KUVO_TAB("65535"), Writes::Yes},
    {"Html", 44, ".html", "HTML (StarCalc)", "", Writes::Yes},
};
static_assert(std::size(fileFormats) == 36);
constexpr FileFormat defaultFormat = {"", -4143, ".xls", xls97, "", Writes::Yes};

// A name that ends in one of these is written in its own format when the
// keyword says nothing, so that a .xlsx file never holds .xls content.
struct ByExtension {
    const char* extension;
    FileFormat format;
};
constexpr ByExtension byExtension[] = {
    {".xlsx", {"", 51, ".xlsx", "Calc MS Excel 2007 XML", "", Writes::Yes}},
    {".xlsm", {"", 52, ".xlsm", "Calc MS Excel 2007 VBA XML", "", Writes::Yes}},
    {".ods", {"", 60, ".ods", "calc8", "", Writes::Yes}},
    {".csv", {"", 6, ".csv", textFilter, KUVO_CSV("76"), Writes::Yes}},
};

bool endsWithNoCase(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

const FileFormat& lookupFormat(const std::string& keyword, const std::string& name) {
    for (const auto& f : fileFormats)
        if (strcasecmp(keyword.c_str(), f.keyword) == 0) return f;
    for (const auto& e : byExtension)
        if (endsWithNoCase(name, e.extension)) return e.format;
    return defaultFormat;
}

std::string workingFolder() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

// A whole number, nothing else ("3", "-2"); false for any other text.
bool wholeInteger(const std::string& s, long& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && *end == 0 && end != s.c_str();
}

}  // namespace

int Excel::OpenWorkbook(const std::string& name) {
    // A folder is never opened as a workbook (nor the office started for one).
    if (!name.empty() && refusefolder(name, name)) return -1;
    if (!application && OpenExcel() != 0) return -1;
    if (hasWorkbook) {
        rprintf("Warning:  Workbook already is open.  Closing and continuing....\n");
        if (CloseWorkbook() != 0 || CheckExcelStatus() != 0) return -1;
    }
    if (hasWorksheet && CloseWorksheet() != 0) return -1;
    if (hasChart && CloseChart() != 0) return -1;
    if (name.empty()) {
        // A new workbook that could not be made is a failure, not a success.
        try {
            return CreateNew("", "wb", "", "") != 0 ? -1 : 0;
        } catch (const std::exception&) {
            rprintf("\nError:  cannot open new Excel file.\n");
            return -1;
        }
    }
    std::string opening;  // the file handed to the office, for the message below
    try {
        hasWorkbook = true;
        workbook = 0;
        // Script names may be written for Windows; an absolute name is taken as
        // it stands, any other is found from the working folder, ".." included.
        const std::string given = hostpath(name);
        std::string path = given;
        bool announce = false;
        if (!given.empty() && given[0] == '/') {
            if (!pathexists(given)) {
                rprintf("\nWarning:  File %s not found in XL command.\n", given.c_str());
                rprintf("Check the path, and include full path with drive letter if problem persists.\n\n");
                CloseExcel();
                return -1;
            }
        } else {
            const std::string wd = workingFolder();
            if (given.rfind("..", 0) == 0) {
                // Each leading "../" takes one folder off the working folder.
                std::string rest = given;
                std::filesystem::path folder = wd;
                while (rest.size() >= 3 && rest.compare(0, 3, "../") == 0) {
                    if (folder == folder.root_path()) {
                        rprintf("\n\nError:  In \"xl open\" command.\n");
                        rprintf("Cannot open %s\n in directory %s.\n\n", name.c_str(), wd.c_str());
                        CloseExcel();
                        return -1;
                    }
                    folder = folder.parent_path();
                    rest.erase(0, 3);
                }
                path = (folder / rest).lexically_normal().string();
            } else {
                path = (std::filesystem::path(wd) / given).lexically_normal().string();
            }
            if (!pathexists(path)) {
                rprintf("Warning:  Excel file cannot be found.  Try providing the full path, including the drive letter.\n");
                // The advice above is about drives; this line gives the cause.
                rprintf("The file %s does not exist.\n", name.c_str());
                CloseExcel();
                return -1;
            }
            path = hostpath(path);
            announce = true;
        }
        opening = path;
        workbook = application->openDocument(path);
        opening.clear();
        if (announce) rprintf("Opening %s\n", path.c_str());
        return OpenWorksheet("") != 0 ? -1 : 0;
    } catch (const std::exception&) {
        rprintf("\nError:  cannot open Excel server application.\n");
        // The usual cause: another program (another kuvo, an office on the
        // desktop) holds the workbook, and its lock file says who.
        if (!opening.empty()) {
            OfficeLock lock;
            bool present = false;
            if (readofficelock(opening, lock, present))
                rprintf("The workbook %s is in use by %s.\n", name.c_str(), officelockholder(lock).c_str());
            else if (present)
                rprintf("The workbook %s is in use by another program.\n", name.c_str());
        }
        return -1;
    }
}

int Excel::openSheet(const std::string& name, bool chart) {
    if (!application) {
        rprintf("\nWarning:  Excel application not open.\n");
        return -1;
    }
    if (!hasWorkbook) {
        rprintf("\nWarning:  Excel workbook not open.\n");
        return -1;
    }
    int result = 0;
    if (chart ? hasChart : hasWorksheet) result = closeSheet(chart);
    try {
        SheetHandle& sheet = chart ? chartsheet : worksheet;
        (chart ? hasChart : hasWorksheet) = true;
        sheet = 0;
        openkind = chart ? 2 : 1;
        const std::vector<SheetHandle> all = application->sheets(workbook, chart);
        const long n = static_cast<long>(all.size());
        (chart ? chartcount : worksheetcount) = static_cast<int32_t>(n);
        long k = 1;
        const bool byNumber = name.empty() || (wholeInteger(name, k) && k != -1);
        if (name.empty()) k = 1;
        if (byNumber) {
            if (k < 1 || k > n) {
                rprintf(chart ? "\nError:  There is no chart \"%ld\" in this workbook.\n"
                              : "\nError:  There is no worksheet \"%ld\" in this workbook.\n",
                        k);
                closeSheet(chart);
                return -1;
            }
            sheet = all[static_cast<size_t>(k - 1)];
        } else {
            for (SheetHandle s : all) {
                sheet = s;
                if (strcasecmp(application->sheetName(s).c_str(), name.c_str()) == 0) break;
                sheet = 0;
            }
            if (sheet == 0) {
                openkind = 0;
                rprintf(chart ? "\nError:  Cannot open chart \"%s\".\n" : "\nError:  Cannot open sheet \"%s\".\n",
                        name.c_str());
                closeSheet(chart);
                return -1;
            }
        }
        if (!chart) application->activate(sheet);
        return result;
    } catch (const std::exception&) {
        rprintf("\nCannot open sheet.\n");
        return -1;
    }
}

int Excel::OpenWorksheet(const std::string& name) { return openSheet(name, false); }
int Excel::OpenChart(const std::string& name) { return openSheet(name, true); }

int Excel::createSheet(const std::string& name, bool chart, const std::string& position) {
    SheetHandle& sheet = chart ? chartsheet : worksheet;
    if (position.empty()) throw SheetError("no position");
    const SheetHandle active = application->activeSheet(workbook);
    (chart ? hasChart : hasWorksheet) = true;
    sheet = application->addSheet(workbook, active, position[0] == 'b', chart, "");
    openkind = chart ? 2 : 1;
    if (!name.empty()) {
        const std::string fresh = application->sheetName(sheet);
        int dups = 0;
        // Worksheets and chart sheets share one set of names in the workbook:
        // a chart sheet named like either kind gets the next free number too.
        std::vector<SheetHandle> all = application->sheets(workbook, false);
        for (SheetHandle s : application->sheets(workbook, true)) all.push_back(s);
        for (SheetHandle s : all) {
            std::string n = application->sheetName(s);
            if (n == fresh) continue;
            const size_t dash = n.rfind('-');
            if (dash != std::string::npos) n.erase(dash);
            if (n == name) ++dups;
        }
        const std::string unique = dups > 0 ? name + "-" + std::to_string(dups + 1) : name;
        if ((chart ? setChartName(unique) : setWorksheetName(unique)) != 0) return -1;
    }
    return 0;
}

int Excel::CreateNew(const std::string& name, const std::string& kind, const std::string& format,
                     const std::string& position) {
    const bool ws = kind == "worksheet" || kind == "ws";
    const bool ch = kind == "chart" || kind == "ch";
    if (!application && OpenExcel() != 0) return -1;
    if (!ws && !ch && hasWorkbook) {
        rprintf("Warning:  Workbook already is open.  Closing and continuing....\n");
        if (CloseWorkbook() != 0) return -1;
    }
    if (ws && !hasWorkbook) {
        rprintf("Error:  Workbook is not open.  \nCannot add worksheet.\n");
        return -1;
    }
    if (ch && !hasWorkbook) {
        rprintf("Error:  Workbook is not open.  \nCannot add chart.\n");
        return -1;
    }
    if (ws && hasWorksheet && CloseWorksheet() != 0) return -1;
    if (ch && hasChart && CloseChart() != 0) return -1;
    try {
        if (ws || ch) return createSheet(name, ch, position);
        hasWorkbook = hasWorksheet = true;
        workbook = application->newDocument();
        worksheet = application->activeSheet(workbook);
        openkind = 1;
        if (!name.empty()) SaveAs(name, format, 2);
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  cannot create new Excel %s.\n", ws ? "worksheet" : ch ? "chart" : "workbook");
        return -1;
    }
}

int Excel::closeSheet(bool chart) {
    bool& has = chart ? hasChart : hasWorksheet;
    if (!has) return 0;
    (chart ? chartsheet : worksheet) = 0;
    has = false;
    if (openkind == (chart ? 2 : 1)) openkind = 0;
    return 0;
}

int Excel::CloseWorksheet() { return closeSheet(false); }
int Excel::CloseChart() { return closeSheet(true); }

int Excel::CloseWorkbook() {
    int result = 0;
    const bool sheetOpen = hasWorksheet || hasChart;
    if (hasWorksheet && CloseWorksheet() != 0) result = -1;
    if (hasChart && CloseChart() != 0) result = -1;
    openkind = 0;
    if (!hasWorkbook) return result;
    if (sheetOpen && workbook != 0) {
        try {
            // Closing saves the changes to the workbook's own file; one that never
            // had a file cannot be saved without a name, and the hidden office
            // cannot ask. An unchanged workbook is not written again: stored
            // through its filter, a text file (CSV) would lose what the office
            // did not keep of it, such as leading zeros and long digit strings.
            if (application->documentPath(workbook).empty()) {
                rprintf("Warning:  closing %s without saving.\n", application->documentTitle(workbook).c_str());
            } else if (application->modified(workbook)) {
                application->store(workbook);
            }
            application->closeDocument(workbook);
        } catch (const std::exception&) {
            rprintf("\nError:  in Excel::CloseWorkbook(), cannot close worksheet.\n");
            okcancel("Error:  in Excel::CloseWorkbook().", "Error");
            hasWorkbook = hasChart = false;
            workbook = chartsheet = 0;
            return -1;
        }
    }
    hasWorkbook = false;
    workbook = 0;
    openkind = 0;
    return result;
}

int Excel::SaveWorksheet(const std::string& name, const std::string& format, int mode) {
    if (!application) {
        rprintf("Error:  Excel application not open, so you cannot save the worksheet.\n");
        return -1;
    }
    if (!hasWorkbook) {
        rprintf("Error:  Workbook is not open, so you cannot save the worksheet.\n");
        return -1;
    }
    if (!hasWorksheet && !hasChart) {
        rprintf("Error:  Worksheet is not open, so you cannot save the worksheet.\n");
        return -1;
    }
    return SaveAs(name, format, mode) != 0 ? -1 : 0;
}

int Excel::SaveAs(const std::string& name, const std::string& format, int mode) {
    if (!hasWorkbook) return 0;
    alertsOn = mode != 2;
    try {
        const FileFormat& f = lookupFormat(format, name);
        if (f.writes == Writes::No) {
            rprintf("\nError:  file format %s cannot be written.\n", format.c_str());
            throw SheetError("no export filter");
        }
        if (f.writes == Writes::As97 && !name.empty())
            rprintf("Warning:  %s is written in the Excel 97 format.\n", format.c_str());
        if (name.empty()) {
            application->store(workbook);
        } else {
            // A name ending in a slash names a folder, whatever extension
            // would follow; a folder is refused, not written into.
            const bool slash = name.back() == '/' || name.back() == '\\';
            if (slash && refusefolder(name, name)) {
                alertsOn = true;
                return -1;
            }
            std::string path = hostpath(name);
            // The extension goes by the name as given: the working folder's own
            // dots are no reason to leave it off.
            if (path.find('.') == std::string::npos) path += f.extension;
            if (path[0] != '/') path = (std::filesystem::path(workingFolder()) / path).lexically_normal().string();
            if (refusefolder(path, name)) {
                alertsOn = true;
                return -1;
            }
            // The office would make missing folders on its way to the file;
            // a save writes the named file and nothing else.
            std::error_code ec;
            if (!std::filesystem::is_directory(std::filesystem::path(path).parent_path(), ec))
                throw SheetError("no such folder");
            if (alertsOn && pathexists(path)) {
                const std::string q = "The file " + path + " already exists.  Replace it?";
                if (okcancel(q.c_str(), "Save As") == 27) throw SheetError("not replaced");
            }
            application->storeAs(workbook, path, f.filter, f.options);
        }
        alertsOn = true;
        return 0;
    } catch (const std::exception&) {
        alertsOn = true;
        rprintf("\nError:  in Excel::Save Worksheet().\n");
        okcancel("Error:  in Excel::Save Worksheet().", "Error");
        return -1;
    }
}

int Excel::setWorksheetName(const std::string& name) {
    if (!application || !hasWorkbook || !hasWorksheet || worksheet == 0) {
        rprintf("Error:  Worksheet is not open.  \nCannot name worksheet.\n");
        return -1;
    }
    try {
        application->setSheetName(worksheet, name);
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  cannot set worksheet name.\n");
        return -1;
    }
}

int Excel::setChartName(const std::string& name) {
    if (!application || !hasWorkbook || !hasChart || chartsheet == 0) {
        rprintf("Error:  Chart is not open.  \nCannot name chart sheet.\n");
        return -1;
    }
    try {
        application->setSheetName(chartsheet, name);
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  cannot set chart sheet name.\n");
        return -1;
    }
}

int Excel::getWorksheetName(std::string& out) {
    if (!application || !hasWorkbook || !hasWorksheet || worksheet == 0) {
        rprintf("Error:  Worksheet is not open.  \nCannot get name of worksheet.\n");
        return -1;
    }
    try {
        out = application->sheetName(worksheet);
        lastString = out;
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  cannot get worksheet name.\n");
        return -1;
    }
}

int Excel::getChartName(std::string& out) {
    if (!application || !hasWorkbook || !hasChart || chartsheet == 0) {
        rprintf("Error:  Chart is not open.  \nCannot get name of chart sheet.\n");
        return -1;
    }
    try {
        out = application->sheetName(chartsheet);
        lastString = out;
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  cannot get chart sheet name.\n");
        return -1;
    }
}

// Calc holds more rows and columns than the sheets these commands were made
// for; the limits they address are reported.
int Excel::rowCount() const { return hasWorksheet ? rowLimit : -1; }
int Excel::columnCount() const { return hasWorksheet ? columnLimit : -1; }
