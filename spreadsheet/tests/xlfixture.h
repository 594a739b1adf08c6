// The fixture the xl command tests share: theExcel on a fresh in-memory
// spreadsheet with a new workbook open, over a workspace of 1990 to 2029
// (annual), with running one xl line, taking what it printed and reaching a
// cell of the active sheet.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "command/tests/testkit.h"
#include "series/tests/serieskit.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"
#include "spreadsheet/xlcmd.h"

struct XlSheetTest : ::testing::Test {
    FakeBackend* fake = nullptr;
    TempFolder folder;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<Captured> cap;

    // The settings of theExcel a test starts from, made before it connects.
    virtual void startSettings() {}
    // What a test puts back before the spreadsheet closes.
    virtual void endSettings() {}

    void SetUp() override {
        ws = std::make_unique<Workspace>(1990, 1, 40);
        cap = std::make_unique<Captured>();
        Excel::setBackendFactory([this](bool) {
            auto b = std::make_unique<FakeBackend>();
            fake = b.get();
            return b;
        });
        startSettings();
        ASSERT_EQ(theExcel.OpenExcel(), 0);
        ASSERT_EQ(theExcel.CreateNew("", "wb", "", ""), 0);
        cap->clear();
    }
    void TearDown() override {
        endSettings();
        theExcel.CloseExcel();
        Excel::setBackendFactory(nullptr);
        cap.reset();
        ws.reset();
    }

    // Runs one xl line (without the word xl) as a script line.
    int xl(const std::string& line) {
        const CmdEntry e{"xl", Match::Exact, 0, xlCommand};
        return runScriptLine(e, line + "\n");
    }
    std::string out() { return cap->take(); }
    SheetHandle sheet() { return fake->docs.rbegin()->second.active; }
    FakeCell& cell(const char* ref) {
        const int col = Excel::ColLettersToNum(std::string(1, ref[0]));
        return fake->cell(sheet(), std::atoi(ref + 1), col);
    }
};
