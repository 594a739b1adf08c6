// The workbook output end to end against a real office: the vevozed program
// writes tab.xls, soffice converts it to .xlsx, and openpyxl and zipfile,
// which know nothing of our code, read what an outside program finds in it.
// Also the run that cannot reach an office.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "vevozed/tests/runkit.h"

namespace {

using vztest::Outcome;
using vztest::readAll;
using vztest::writeText;

const char kAnswers[] = "2\nw\nbase\nw\nalt\nd\nt.stb\nout.txt\n";

// The office libraries keep allocations until exit; the sanitizer build
// names them in the suppressions file of the office tests.
void officeEnvironment() {
    const std::string lsan = std::string("suppressions=") + KUVO_SOURCE_DIR +
                             "/spreadsheet/uno/tests/lsan.supp:print_suppressions=0";
    setenv("LSAN_OPTIONS", lsan.c_str(), 1);
}

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// Runs a shell command in dir; its exit code, its output in out.
int shell(const std::filesystem::path& dir, const std::string& cmd, std::string& out) {
    const std::string full = "cd '" + dir.string() + "' && " + cmd + " > shell.out 2>&1";
    const int st = std::system(full.c_str());
    out = readAll(dir / "shell.out");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// What the converted workbook holds, as the checks below print it.
const char kCheck[] = R"PY(
import openpyxl, zipfile, re, sys
wb = openpyxl.load_workbook('tab.xlsx')
print('sheets', [ws.title for ws in wb.worksheets if not ws.title.startswith('Chart')])
ws = wb['Results']
def row_of(text):
    for r in range(1, ws.max_row + 1):
        if ws.cell(r, 1).value == text:
            return r
    return 0
g = row_of('GDP')
c = row_of('Consumption')
print('rows', g, c)
for r in (g, g + 1, c):
    print('values', [ws.cell(r, k).value if isinstance(ws.cell(r, k).value, str) else round(ws.cell(r, k).value, 4) for k in (2, 3, 4)],
          [ws.cell(r, k).number_format for k in (2, 3)])
d = g - 1
for k in (2, 3, 4):
    x = ws.cell(d, k)
    print('date', repr(x.value), x.number_format, x.font.b, x.font.u, x.alignment.horizontal)
rule = [ws.cell(r, 1).value for r in range(1, ws.max_row + 1) if str(ws.cell(r, 1).value).startswith('=REPT')]
print('rule', rule)
print('freeze', ws.freeze_panes)
z = zipfile.ZipFile('tab.xlsx')
charts = [n for n in z.namelist() if re.match(r'xl/charts/chart\d+\.xml$', n)]
print('charts', len(charts))
for n in charts:
    x = z.read(n).decode('utf-8')
    print('series', x.count('<c:ser>'))
    # The title's text whole (a line break is written &#10;), and how often
    # the subtitle's words appear anywhere in the chart.
    t = re.search(r'<c:title>.*?</c:title>', x, re.S)
    print('title', ''.join(re.findall(r'<a:t>([^<]*)</a:t>', t.group(0))) if t else None)
    print('subtitle', x.count('in 1990 prices'))
    names = []
    for f in re.findall(r'<c:tx><c:strRef><c:f>([^<]*)</c:f>', x):
        sheet, cell = f.rsplit('!', 1)
        names.append(wb[sheet.strip("'")][cell.replace('$', '')].value)
    print('names', names)
    cats = re.findall(r'<c:cat>.*?<c:f>([^<]*)</c:f>', x, re.S)
    if cats:
        sheet, cells = cats[0].rsplit('!', 1)
        a, b = cells.replace('$', '').split(':')
        vals = [v.value for row in wb[sheet.strip("'")][a:b] for v in row]
        print('categories', [v.year if hasattr(v, 'year') else v for v in vals])
p2 = wb['Results2']
print('page2', [[round(p2.cell(r, 4).value, 4), p2.cell(r, 5).value] for r in range(1, p2.max_row + 1)
                if p2.cell(r, 1).value == 'GDP'])
)PY";

}  // namespace

TEST(WorkbookOffice, TablesChartAndPanesInTheSavedWorkbook) {
    std::string office;
    ASSERT_EQ(shell("/", "command -v soffice", office), 0) << "LibreOffice Calc is needed (scripts/deps installs it)";
    officeEnvironment();
    vztest::RunFolder f("vzxls");
    // Consumption has no 1995 in either run.
    vztest::makeBank(f.dir, "base", "Base run", {100, 104, 108, 112, 116, 121}, {60, 62, 64, 66, 68});
    vztest::makeBank(f.dir, "alt", "High growth", {100, 106, 112, 118, 125, 133.1f}, {60, 63, 66, 69, 72});
    writeText(f.dir / "tables.in", kAnswers);
    writeText(f.dir / "t.stb",
              "\\xls tab.xls\n\\wstitle Results\n\\dates 1990 1995 1990-1995\n&\ngdp;GDP\ncons;Consumption\n"
              "\\line =\n\\wsfreeze B5\n\\xlgraph 1990 1995 line\n\\xlgraph title \"GDP\"\n\\xlgraph subtitle \"in 1990 prices\"\ngdp;GDP\n"
              "cons;Consumption\n\\xlgraph\n*\ngdp;GDP\n");
    Outcome r = f.exec();
    ASSERT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "Writing Excel XLS spreadsheet to tab.xls.\n")) << r.console;
    EXPECT_FALSE(std::filesystem::exists(f.dir / "out.txt"));
    const std::string bytes = readAll(f.dir / "tab.xls");
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));  // the compound file of .xls

    std::string out;
    ASSERT_EQ(shell(f.dir,
                    "soffice -env:UserInstallation=file://" + f.dir.string() +
                        "/profile --headless --convert-to xlsx tab.xls",
                    out),
              0)
        << out;
    writeText(f.dir / "check.py", kCheck);
    ASSERT_EQ(shell(f.dir, std::string(KUVO_PYTHON3) + " check.py", out), 0) << out;
    // The page header takes rows 1 to 12 (top margin 3, the heading line 2,
    // an empty row, the runs' titles 3, an empty row, the mode sentence 2),
    // so the dates row is 13, GDP 14 and 15, Consumption 16 and 17.
    // Dates row: the years as numbers without decimals, the growth column as
    // text, bold, double-underlined and centred. Values with one decimal, the
    // growth 100 ln(121/100) / 5 = 3.8124; 1995 of Consumption missing.
    const std::string expected =
        "sheets ['Results', 'Results2']\n"
        "rows 14 16\n"
        "values [100, 121, 3.8124] ['0.0', '0.0']\n"
        "values [0, 12.1, 1.9062] ['0.0', '0.0']\n"
        "values [60, '-0.0', '-0.0'] ['0.0', '@']\n"
        "date 1990 0 True double center\n"
        "date 1995 0 True double center\n"
        "date '90-95' @ True double center\n"
        "rule ['=REPT(\"=\",600)']\n"
        "freeze B5\n"
        "charts 1\n"
        "series 4\n"
        "title GDP&#10;in 1990 prices\n"
        "subtitle 1\n"
        "names ['GDP', 'Alternative 1a', 'Consumption', 'Alternative 2a']\n"
        "categories [1990, 1991, 1992, 1993, 1994, 1995]\n"
        "page2 [[3.8124, None]]\n";
    EXPECT_EQ(out, expected);
}

// A chart opened before the first page has started: the page's heading is
// written first and the chart's dates row stands right above its rows, so
// the dates are the categories and every series is a row of the table (the
// dates themselves are no series).
TEST(WorkbookOffice, AChartOpenedBeforeTheFirstPageTakesItsDatesAsCategories) {
    std::string office;
    ASSERT_EQ(shell("/", "command -v soffice", office), 0) << "LibreOffice Calc is needed (scripts/deps installs it)";
    officeEnvironment();
    vztest::RunFolder f("vzxlsgraph");
    writeText(f.dir / "tables.in", kAnswers);
    writeText(f.dir / "t.stb", "\\xls tab.xlsx\n\\dates 1990 1995\n\\xlgraph 1990 1995 line\ngdp;GDP\ncons;Consumption\n"
                               "\\xlgraph\n");
    Outcome r = f.exec();
    ASSERT_EQ(r.code, 0) << r.console;
    writeText(f.dir / "chart.py", R"PY(
import openpyxl, zipfile, re, html
wb = openpyxl.load_workbook('tab.xlsx')
z = zipfile.ZipFile('tab.xlsx')
charts = [n for n in z.namelist() if re.match(r'xl/charts/chart\d+\.xml$', n)]
print('charts', len(charts))
x = z.read(charts[0]).decode('utf-8')
print('series', x.count('<c:ser>'))
names = []
for ref in re.findall(r'<c:tx><c:strRef><c:f>([^<]*)</c:f>', x):
    sheet, cell = html.unescape(ref).rsplit('!', 1)
    names.append(wb[sheet.strip("'")][cell.replace('$', '')].value)
print('names', names)
cats = re.findall(r'<c:cat>.*?<c:f>([^<]*)</c:f>', x, re.S)
if cats:
    sheet, cells = html.unescape(cats[0]).rsplit('!', 1)
    a, b = cells.replace('$', '').split(':')
    vals = [v.value for row in wb[sheet.strip("'")][a:b] for v in row]
    print('categories', [v.year if hasattr(v, 'year') else v for v in vals])
)PY");
    std::string out;
    ASSERT_EQ(shell(f.dir, std::string(KUVO_PYTHON3) + " chart.py", out), 0) << out;
    EXPECT_EQ(out,
              "charts 1\n"
              "series 4\n"
              "names ['GDP', 'Alternative 1a', 'Consumption', 'Alternative 2a']\n"
              "categories [1990, 1991, 1992, 1993, 1994, 1995]\n")
        << r.console;
}

// \xls n finishes the workbook, and the rows after it go to the table file
// again (reopened: the workbook took it over); when the table file is the
// workbook itself the command is refused and the run ends with an error.
TEST(WorkbookOffice, RowsAfterTheWorkbookIsSwitchedOffGoToTheTableFile) {
    std::string office;
    ASSERT_EQ(shell("/", "command -v soffice", office), 0) << "LibreOffice Calc is needed (scripts/deps installs it)";
    officeEnvironment();
    vztest::RunFolder f("vzxlsoff");
    writeText(f.dir / "tables.in", "1\nw\nbase\nt.stb\nout.txt\n");
    writeText(f.dir / "t.stb", "\\dates 1990 1995\n&\ngdp;Before\n\\xls tab.xls\ngdp;GDP\n\\xls n\ngdp;Later\n");
    Outcome r = f.exec();
    ASSERT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "Writing Excel XLS spreadsheet to tab.xls.\n\nWriting out.txt ...\n")) << r.console;
    EXPECT_EQ(r.table, "Later" + std::string(27, ' ') + "  100.0  121.0\n");
    const std::string bytes = readAll(f.dir / "tab.xls");
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));

    writeText(f.dir / "tables.in", "1\nw\nbase\nt.stb\nown.xls\n");
    writeText(f.dir / "t.stb", "\\dates 1990 1995\n&\n\\xls\ngdp;GDP\n\\xls n\ngdp;Later\n");
    r = f.exec();
    EXPECT_EQ(r.code, 1) << r.console;
    EXPECT_TRUE(contains(r.console, "\nError:  the tables cannot go back to the table file own.xls: it is the "
                                    "spreadsheet's own file.  The spreadsheet stays open.\n"))
        << r.console;
    const std::string own = readAll(f.dir / "own.xls");
    ASSERT_GE(own.size(), 8u);
    EXPECT_EQ(own.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

// Without an office the workbook cannot be made: the stub ends with the
// message and the program with 1.
TEST(WorkbookOffice, NoOfficeEndsTheStub) {
    officeEnvironment();
    vztest::RunFolder f("vzxls0");
    writeText(f.dir / "tables.in", kAnswers);
    writeText(f.dir / "t.stb", "\\xls tab\n\\dates 1990\n&\ngdp;GDP\n");
    setenv("KUVO_SOFFICE", (f.dir / "no-such-office").c_str(), 1);
    Outcome r = f.exec();
    unsetenv("KUVO_SOFFICE");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.console, "Unable to open tab for writing.\n")) << r.console;
    EXPECT_FALSE(std::filesystem::exists(f.dir / "tab.xls"));
}
