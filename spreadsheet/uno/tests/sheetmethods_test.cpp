// The spreadsheet methods against the program's one real office (started by
// the office tests' environment): each case builds a workbook, saves it as
// .xlsx and reads it back with openpyxl and zipfile, which know nothing of
// our code. The saved files stay in $KUVO_TEST_OUT when it is set.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "command/tests/testkit.h"
#include "platform/tests/scratchfolder.h"
#include "spreadsheet/excel.h"

namespace {

std::string said(CaptureHost& cap) {
    std::string all;
    for (const auto& l : cap.lines()) all += l + "\n";
    return all + pendingoutput();
}

std::string fileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A new workbook in a scratch folder; check() saves it and runs a Python
// script on the file (its name is the script's `path`), giving what it printed.
struct Book {
    ScratchFolder dir{"kuvo-sheet"};
    CaptureHost cap;
    Excel& xl = theExcel;
    Book() {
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

}  // namespace

TEST(SheetMethods, FormulasAndRaisedCharacters) {
    Book b;
    Excel& xl = b.xl;
    const float r1[] = {1.5f, 2.5f}, r2[] = {10, 20};
    const float* rows[] = {r1, r2};
    ASSERT_EQ(xl.WriteFloatArray("B", 2, 2, 2, rows), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormula("D", 2, "D", 2, "=SUM(B2:C2)"), 0) << said(b.cap);
    // A block gets the formula of its first cell with relative references moved.
    ASSERT_EQ(xl.setFormula("E", 2, "E", 3, "=IF(B2>2,C2*2,-1)"), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormula("F", 2, "F", 2, "=ROUND(AVERAGE(B2:C3),1)"), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormula("A", 1, "A", 1, "abcde"), 0) << said(b.cap);
    ASSERT_EQ(xl.Superscript("A", 1, 4, 2, false, "abcde"), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormula("A", 5, "A", 5, "H2O"), 0) << said(b.cap);
    ASSERT_EQ(xl.Superscript("A", 5, 2, 1, true, "H2O"), 0) << said(b.cap);
    EXPECT_EQ(said(b.cap), "");
    const std::string out = b.check("formula.xlsx",
        "ws = openpyxl.load_workbook(path).active\n"
        "vs = openpyxl.load_workbook(path, data_only=True).active\n"
        "for c in ('D2', 'E2', 'E3', 'F2'):\n"
        "    print(c, ws[c].value, vs[c].value)\n"
        "z = zipfile.ZipFile(path).read('xl/sharedStrings.xml').decode()\n"
        "for run in re.findall(r'<r>(.*?)</r>', z):\n"
        "    m = re.search(r'vertAlign val=\"(\\w+)\"', run)\n"
        "    print('run', re.search(r'<t[^>]*>(.*?)</t>', run).group(1), m.group(1) if m else 'baseline')\n");
    EXPECT_EQ(out,
              "D2 =SUM(B2:C2) 4\n"
              "E2 =IF(B2>2,C2*2,-1) -1\n"
              "E3 =IF(B3>2,C3*2,-1) 40\n"
              "F2 =ROUND(AVERAGE(B2:C3),1) 8.5\n"
              "run abc baseline\n"
              "run de superscript\n"
              "run H baseline\n"
              "run 2 subscript\n"
              "run O baseline\n");
    // Characters past the end of the text are refused.
    CaptureHost cap;
    EXPECT_EQ(xl.Superscript("A", 1, 5, 3, false, "abcde"), -1);
    EXPECT_EQ(said(cap), "Error:  in Excel::Superscript().\n");
}
