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
