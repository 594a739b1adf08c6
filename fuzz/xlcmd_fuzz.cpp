// Arbitrary lines read as xl sub-commands with their arguments, run against
// the in-memory spreadsheet of the tests over a small workspace bank: no
// crash, no read past a buffer, no endless loop, whatever the words.
#include <cstdint>
#include <memory>
#include <string>

#include "lang/output.h"
#include "lang/tokens.h"
#include "fuzz/fuzzkit.h"
#include "series/kbank.h"
#include "series/workspace.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"
#include "spreadsheet/xlcmd.h"

namespace {

void setup() {
    static const bool done = [] {
        bankscratch("xlcmd");
        Excel::setBackendFactory([](bool) { return std::make_unique<FakeBackend>(); });
        return true;
    }();
    (void)done;
}

LineList lines(const uint8_t* data, size_t size) {
    LineList out;
    std::string cur;
    for (size_t i = 0; i < size && out.size() < 64; ++i) {
        cur.push_back(static_cast<char>(data[i]));
        if (data[i] == '\n') {
            out.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) out.push_back(cur + "\n");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    deleteallbanks();
    clearbankslots();
    wsbaseyear = 1990;
    wsfirstmonth = 1;
    nobs = 40;
    wsbank = new KBank("ws", "New", 1990, 40, 1, 1);
    theExcel.OpenExcel();
    theExcel.CreateNew("", "wb", "", "");
    LineList list = lines(data, size);
    resetinput();
    resetoutput();
    addprintflag = 0;
    boxinput = 'n';
    listmode = 'y';
    linelist = &list;
    linepos = 0;
    CmdSource src;
    const CmdEntry e{"xl", Match::Exact, 0, xlCommand};
    // Every call reads at least its sub-command word, so the lines run out;
    // what a failing handler leaves on its line is read as the next word.
    for (size_t guard = 0; linepos < list.count() && guard < 1024; ++guard) xlCommand(&src, e);
    theExcel.CloseExcel();
    theExcel.clearMissing();
    theExcel.setMissingSymbol(-0.000001f);
    theExcel.setLastString("");
    theExcel.setSeriesName("");
    resetinput();
    resetoutput();
    deleteallbanks();
    clearbankslots();
    return 0;
}
