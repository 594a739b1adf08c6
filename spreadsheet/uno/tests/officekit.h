// Helpers of the office tests: what a case printed, a file's bytes, and a new
// workbook whose saved file a Python script reads back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "command/tests/testkit.h"
#include "platform/tests/scratchfolder.h"
#include "spreadsheet/excel.h"

// The lines captured so far, then what is still waiting to be printed.
inline std::string said(CaptureHost& cap) {
    std::string all;
    for (const auto& l : cap.lines()) all += l + "\n";
    return all + pendingoutput();
}

inline std::string fileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// theExcel's settings as a case starts from them: one office serves the whole
// program and theExcel keeps its settings from case to case.
inline void startsettings() {
    Excel& xl = theExcel;
    xl.clearMissing();
    xl.setMissingSymbol(-0.000001f);
    xl.setReplaceValue(-0.000001f);
    xl.setDecimals(2);
    xl.setFont(KFont());
    xl.setFrequency(1);
    xl.setLastString("");
    xl.setSeriesName("");
}

// Every case of the office tests: it starts from those settings, and whatever
// it changed, or wherever it stopped (a failed assertion returns early), the
// next case finds them again and no workbook of its left open.
struct OfficeCase : ::testing::Test {
    void SetUp() override { startsettings(); }
    void TearDown() override {
        if (theExcel.workbookOpen()) {
            CaptureHost quiet;
            theExcel.CloseWorkbook();
        }
        startsettings();
    }
};

// A new workbook in a scratch folder; check() saves it and runs a Python
// script on the file (its name is the script's `path`), giving what it printed.
struct Book {
    ScratchFolder dir{"kuvo-sheet"};
    CaptureHost cap;
    Excel& xl = theExcel;
    Book() {
        // theExcel keeps its settings from case to case.
        xl.setMissingSymbol(-0.000001f);
        xl.clearMissing();
        xl.setDecimals(2);
        xl.setFont(KFont());
        if (xl.CreateNew("", "wb", "", "") != 0) ADD_FAILURE() << said(cap);
    }
    ~Book() { xl.CloseWorkbook(); }
    std::string check(const std::string& name, const std::string& script) {
        if (xl.SaveAs(name, "", 2) != 0) return "not saved: " + said(cap);
        const std::string file = dir.path() + "/" + name;
        if (const char* keep = std::getenv("KUVO_TEST_OUT"); keep && *keep) {
            std::error_code ec;
            std::filesystem::copy_file(file, std::string(keep) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        std::ofstream("check.py") << "import openpyxl, zipfile, re\npath = '" + file + "'\n" + script;
        const std::string cmd = std::string(KUVO_PYTHON3) + " check.py > check.txt 2>&1";
        const int rc = std::system(cmd.c_str());
        return (rc == 0 ? "" : "python failed: ") + fileText("check.txt");
    }
};

// Scripts for Book::check shared by the cases.

// Lists the conditional formats of the active sheet, ranges in order and
// their rules by priority: range, type, operator, formulas, then the look
// (bold, italic, font colour, fill colour) that a rule gives.
inline const std::string kListConditionalFormats = R"PY(ws = openpyxl.load_workbook(path).active
for cf in sorted(ws.conditional_formatting, key=lambda c: str(c.sqref)):
    for r in sorted(cf.rules, key=lambda r: r.priority):
        d = r.dxf
        look = []
        if d is not None and d.font is not None:
            look += ['bold' if d.font.b else '', 'italic' if d.font.i else '',
                     d.font.color.rgb[-6:] if d.font.color is not None and d.font.color.rgb else '']
        if d is not None and d.fill is not None and d.fill.bgColor is not None and d.fill.bgColor.rgb:
            look.append('fill ' + d.fill.bgColor.rgb[-6:])
        print(cf.sqref, r.type, r.operator, r.formula, ' '.join(x for x in look if x))
)PY";

// Prints the print area and the orientation of a sheet.
inline std::string printSetupOf(const std::string& sheet) {
    return "ws = openpyxl.load_workbook(path)['" + sheet + "']\n"
           "print(ws.print_area, ws.page_setup.orientation)\n";
}

// Python functions over the chart parts of the package: a script about
// charts starts with them.
inline const std::string kChartFunctions = R"PY(def chart_parts(z):
    return sorted(n for n in z.namelist() if re.match(r'xl/charts/chart\d+\.xml$', n))
def title_run(x):
    # The first text run of the chart's title; None for a chart without one.
    t = re.search(r'<c:title>.*?</c:title>', x, re.S)
    return re.findall(r'<a:r>.*?</a:r>', t.group(0), re.S)[0] if t else None
def run_text(r):
    return re.search(r'<a:t>([^<]*)</a:t>', r).group(1)
def run_bold(r):
    return re.findall(r' b="(\d)"', r)
)PY";
