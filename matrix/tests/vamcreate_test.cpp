// vamcreate: the byte layout of the written .vam file (checked against a file
// laid out by hand), the settings of the configuration file, its errors and
// limits, and the .glb and .rsz declaration files.
#include <gtest/gtest.h>

#include "matrix/vamrouter.h"
#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"
#include "series/missing.h"

using namespace vamkit;

namespace {
void create(const std::string& cfgtext, const char* bank = "hist", const char* cfgname = "vam.cfg") {
    writetext(cfgname, cfgtext);
    // The constructor with a file name as second argument makes the bank; the one with a number
    // opens an existing bank. The object dies at the end of this helper, so the file is closed
    // before a test reads or reopens it.
    VamFile v(bank, cfgname);
}
}  // namespace

TEST(VamCreate, SmallFileMatchesHandLayout) {
    TempFolder tmp;
    Captured cap;
    create("1990 1995\ngdp 3 1 0 sec.ttl\nflows 3 3 0 sec.ttl sec.ttl\n");
    EXPECT_EQ(cap.text(), "");
    // 104 bytes of fixed part, 73 for each of 2 entries and 10 for the names with their end zeros
    // ("gdp" 4, "flows" 6) put the data at 260. Then follow 12 floats for 6 periods, 288 bytes,
    // which makes 548.
    ASSERT_EQ(filesize("hist.vam"), 548);
    std::string want = RawVam::build(
        1990, 1995, {{"gdp", 3, 1, 0, 'v', "sec.ttl", ""}, {"flows", 3, 3, 0, 'm', "sec.ttl", "sec.ttl"}}, 6,
        [](int, long) { return 0.0f; });
    EXPECT_EQ(readtext("hist.vam"), want);
    std::string b = readtext("hist.vam");
    EXPECT_EQ(i32at(b, 8), 12);   // floats per period
    EXPECT_EQ(i32at(b, 12), 260);  // data start
    EXPECT_EQ(u16at(b, 102), 0);  // name offsets begin right after the header
    // The second name starts after the three letters of gdp and their end zero.
    EXPECT_EQ(u16at(b, 104), 4);
    EXPECT_EQ(readtext("vam.glb"), "GLOBAL Vector gdp;\nGLOBAL Matrix flows;\n");
    EXPECT_EQ(readtext("vam.rsz"), "gdp.r(\"gdp\");\nflows.r(\"flows\");\n");
}

TEST(VamCreate, DataStartAndPackedEntries) {
    TempFolder tmp;
    Captured cap;
    create("2000 2001\na 2 1 0 t\nbb 1 1 0 t\n");
    std::string b = readtext("hist.vam");
    EXPECT_EQ(i32at(b, 12), 255);  // 104 + 73 * 2 + 5
    EXPECT_EQ(u16at(b, 18), 5);

    // Packed entries take no room in a period's record. After x with 3 floats, c1 has offset 3 and
    // so has y; c2 follows y at 7, which is also the length of the whole record. A small p gives
    // lag 0 and a capital P lag 1.
    create("2000 2001\nx 3 1 0 t\nc1 3 4 p t t\ny 4 1 0 t\nc2 2 2 P t t\n");
    VamFile v("hist", 1);
    ASSERT_TRUE(v.isopen());
    EXPECT_EQ(v.getYearLength(), 7);
    EXPECT_EQ(v.getOffset(0), 0);
    EXPECT_EQ(v.getOffset(1), 3);
    EXPECT_EQ(v.getOffset(2), 3);
    EXPECT_EQ(v.getOffset(3), 7);
    EXPECT_EQ(v.getType(1), 'p');
    EXPECT_EQ(v.getLag(1), 0);
    EXPECT_EQ(v.getLag(3), 1);
    // The index counts the packed entries alone, not all entries, so of four elements two have a
    // slot and index 2 gives null.
    EXPECT_STREQ(v.getPmFile(0), " ");
    EXPECT_STREQ(v.getPmFile(1), " ");
    EXPECT_EQ(v.getPmFile(2), nullptr);
    // The two packed entries add 64 bytes, 32 apiece, to the fixed part; the last 10 are the names
    // with their end zeros, 2 + 3 + 2 + 3.
    EXPECT_EQ(v.getDataStart(), 104 + 64 + 73 * 4 + 10);
}

TEST(VamCreate, DatesOnly) {
    TempFolder tmp;
    Captured cap;
    create("1990 2000\n");
    EXPECT_EQ(filesize("hist.vam"), 104);
    EXPECT_EQ(readtext("vam.glb"), "");
    // Without entries the .rsz file still gets the ends of its vector and matrix statements, while
    // the .glb file stays empty.
    EXPECT_EQ(readtext("vam.rsz"), ";\n;\n");
    // Comment and blank lines before the dates are skipped, and a two-digit year is taken into the
    // 1900s. A decimal part makes the periods quarters: 95.1 to 95.4 is 4 of them, with a
    // frequency of 4.
    create("# quarters\n\n95.1 95.4\nq 2 1 0 t\n");
    {
        VamFile v("hist", 1);
        EXPECT_FLOAT_EQ(v.getFirstYear(), 1995.1f);
        EXPECT_EQ(v.getNumPeriods(), 4);
        EXPECT_EQ(v.freq(), 4);
    }
}

TEST(VamCreate, MissingSetting) {
    TempFolder tmp;
    Captured cap;
    // Without the setting the data are filled with 0. The word is matched loosely, so small
    // letters and even "Mx" stand for MISSING, while a quoted text is no error and gives 0.
    struct Case {
        const char* setting;
        float value;
    } cases[] = {{"", 0.0f},
                 {"@missing = MISSING\n", MISSING},
                 {"@missing = missing\n", MISSING},
                 {"@missing = Mx\n", MISSING},
                 {"@missing = 5\n", 5.0f},
                 {"@missing = \"x\"\n", 0.0f}};
    for (const Case& c : cases) {
        create(std::string("1990 1991\n") + c.setting + "v 2 1 0 t\n");
        std::string b = readtext("hist.vam");
        // The name "v" takes 2 bytes with its end zero, and 2 floats in 2 periods take 16, so the
        // four values start at 104 + 73 + 2 = 179.
        ASSERT_EQ(b.size(), 104u + 73 + 2 + 16) << c.setting;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(floatat(b, 104 + 73 + 2 + 4 * k), c.value) << c.setting;
    }
}

TEST(VamCreate, MatonlyAndLags) {
    TempFolder tmp;
    Captured cap;
    // While the matonly mode is on, an entry of one column is stored as a matrix and needs both
    // title files; with lags it gets the type 'l'. The mode holds until it is switched off, after
    // which v0 is a plain vector again. An unknown @ word is passed over, and the rest of its line
    // is read as an entry.
    create(
        "1990 1991\n@matonly y\nm0 4 1 0 t t\nl2 4 1 2 t t\n@matonly false\nv0 4 1 0 t\nmx 2 2 3 t t\n"
        "@other pv 3 1 p t\n");
    EXPECT_TRUE(cap.printed("Matrix mx illegally has lagged values. Lags set to 0. \n"));
    VamFile v("hist", 1);
    ASSERT_TRUE(v.isopen());
    EXPECT_EQ(v.getType(v.find("m0")), 'm');
    EXPECT_EQ(v.getType(v.find("l2")), 'l');
    EXPECT_EQ(v.getLag(v.find("l2")), 2);
    EXPECT_EQ(v.getType(v.find("v0")), 'v');
    EXPECT_EQ(v.getType(v.find("mx")), 'm');
    // Lags on a true matrix are not fatal: the 3 is replaced by 0 after the message, and the file
    // is still written.
    EXPECT_EQ(v.getLag(v.find("mx")), 0);
    EXPECT_EQ(v.getType(v.find("pv")), 'p');
    EXPECT_EQ(v.getEntry(v.find("m0"))->coltitle, "t");
}

// Only a word after @matonly can be refused; a number or the line end that
// is none of the switches leaves the mode as it was.
TEST(VamCreate, MatonlyWithoutAWordKeepsTheMode) {
    TempFolder tmp;
    Captured cap;
    // Traced through: y turns the mode on, 5 and the bare line end leave it on for b and c, 0
    // turns it off, and 7 leaves it off for d.
    create("1990 1991\n@matonly y\n@matonly 5\nb 2 1 0 t t\n@matonly\nc 2 1 0 t t\n@matonly 0\n@matonly 7\nd 2 1 0 t\n");
    EXPECT_FALSE(cap.printed("\"@matonly\" must be followed")) << cap.text();
    EXPECT_TRUE(cap.questions().empty());
    VamFile v("hist", 1);
    ASSERT_TRUE(v.isopen());
    EXPECT_EQ(v.getType(v.find("b")), 'm');
    EXPECT_EQ(v.getType(v.find("c")), 'm');
    EXPECT_EQ(v.getType(v.find("d")), 'v');
    EXPECT_TRUE(exists("vam.glb"));
}

TEST(VamCreate, ErrorsWriteNothing) {
    TempFolder tmp;
    Captured cap;
    struct Case {
        const char* cfg;
        const char* message;
        // Whether the error also puts up a question; the two errors in the settings' own form
        // print a message and nothing more.
        bool asks;
    } cases[] = {
        {"x 1995\n", "\nError:  invalid dates in vam config file.\n", true},
        {"1990\n", "\nError:  invalid dates in vam config file.\n", true},
        {"1990 1995.2\n", "\nError:  invalid dates in vam config file.\n", true},
        // Reversed dates would make a file of no periods that no reader accepts.
        {"2000 1995\nq 2 1 0 t\n", "\nError:  invalid dates in vam config file.\n", true},
        {"1990 1995\n@missing 5\n", "\nError:  in vamcreate, \"@missing\" must be followed\nby \"=\" and then a number or \"MISSING.\"\n", false},
        {"1990 1995\n@matonly maybe\n", "by <y|n>, <1|0>, or <true|false>.\"\n", false},
        {"1990 1995\nv 3 1 0 t t\n", "   column stub = \n", true},
        {"1990 1995\nm 3 3 0 t\n", "   row stub    = t\n   column stub = \n", true},
        {"1990 1995\nz 0 3 0 t t\n", "\n   name        = z\n   rows        = 0\n", true},
        {"1990 1995\n5 3 1 0 t\n", "\nError:  in vam configuration file.\n", true},
        {"1990 1995\n@missing = -5\nv 3 1 0 t\n", "\n   name        = \n", true},
    };
    // A file is already there, so the loop can show that a failed run neither empties nor replaces
    // the old bank.
    writetext("hist.vam", "untouched");
    for (const Case& c : cases) {
        cap.clear();
        create(c.cfg);
        EXPECT_TRUE(cap.printed(c.message)) << c.cfg << cap.text();
        // The record is cleared for each case, so a question counted here comes from this
        // configuration alone.
        EXPECT_EQ(!cap.questions().empty(), c.asks) << c.cfg;
        if (c.asks) {
            EXPECT_EQ(cap.questions()[0].first, "Error:  in vamcreate.");
        }
        EXPECT_EQ(readtext("hist.vam"), "untouched") << c.cfg;
        EXPECT_FALSE(exists("vam.glb"));
        EXPECT_FALSE(exists("vam.rsz"));
    }
    cap.clear();
    VamFile v("hist", "nosuch.cfg");
    EXPECT_EQ(cap.text(), "Could not open nosuch.cfg.\n");
}

TEST(VamCreate, LongTitleNamesAreCut) {
    TempFolder tmp;
    Captured cap;
    const std::string t30(30, 'a'), t29(29, 'a');
    // 30 letters are one too many and are cut to 29, while 29 pass as they are. That is why
    // exactly one question is expected for the two entries.
    create("1990 1991\nm 2 2 0 " + t30 + " short\nok 2 1 0 " + t29 + "\n");
    EXPECT_TRUE(cap.printed("Warning:  file names for titles in vam.cfg must be <30 characters.\n"));
    ASSERT_EQ(cap.questions().size(), 1u);
    EXPECT_EQ(cap.questions()[0].first, "Warning!");
    VamFile v("hist", 1);
    EXPECT_EQ(v.getEntry(0)->rowtitle, t29);
    EXPECT_EQ(v.getEntry(0)->coltitle, "short");
    EXPECT_EQ(v.getEntry(1)->rowtitle, t29);
}

TEST(VamCreate, DeclarationFileLines) {
    TempFolder tmp;
    Captured cap;
    std::string cfg = "1990 1991\n";
    // The first eight vectors have a lag and the ninth has none, so v9 is declared as a vector but
    // gets no lag matrix. The names run long enough to make the lists break across lines.
    for (int i = 1; i <= 9; ++i) cfg += "v" + std::to_string(i) + " 2 1 " + (i <= 8 ? "1" : "0") + " t\n";
    // A single row does not make a vector: only one column does, so row with 1 by 3 is declared as
    // a matrix.
    cfg += "m1 2 2 0 t t\nrow 1 3 0 t t\n";
    create(cfg, "hist", "run.cfg");
    // The declaration files are named after the configuration file, not the bank. The name of a
    // lag matrix is the vector's with its first letter made a capital and "lag" added, v1 giving
    // V1lag.
    EXPECT_EQ(readtext("run.glb"),
              "GLOBAL Vector v1, v2, v3, v4, v5, v6, v7, \n   v8, v9;\n"
              "GLOBAL Matrix m1, row;\n"
              "GLOBAL Matrix V1lag, V2lag, V3lag, V4lag, V5lag, V6lag, V7lag, \n   V8lag;\n");
    // The argument of each call keeps the vector's name as it was written, so V1lag is sized by
    // "v1".
    EXPECT_EQ(readtext("run.rsz"),
              "v1.r(\"v1\"); v2.r(\"v2\"); v3.r(\"v3\"); \n   v4.r(\"v4\"); v5.r(\"v5\"); v6.r(\"v6\"); "
              "v7.r(\"v7\"); \n   v8.r(\"v8\"); v9.r(\"v9\");\n"
              "m1.r(\"m1\"); row.r(\"row\");\n"
              "V1lag.r(\"v1\"), V2lag.r(\"v2\"), V3lag.r(\"v3\"), V4lag.r(\"v4\"), V5lag.r(\"v5\"), "
              "V6lag.r(\"v6\"), V7lag.r(\"v7\"), \n   V8lag.r(\"v8\");\n");
}

TEST(VamCreate, DeclarationFilesBesideTheConfiguration) {
    TempFolder tmp;
    Captured cap;
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(mkdir("dir.v2", 0755), 0);
    ASSERT_EQ(chdir("sub"), 0);
    writetext("../run.cfg", "1990 1991\na 2 1 0 t\n");
    { VamFile v("hist", "..\\run.cfg"); }
    // A backslash in the path is taken as a separator, and the files land beside the configuration
    // and not in the current folder.
    EXPECT_EQ(readtext("../run.glb"), "GLOBAL Vector a;\n");
    EXPECT_TRUE(exists("../run.rsz"));
    // Cutting the extension at the first dot of "../run.cfg" would leave an empty stem and make
    // this file.
    EXPECT_FALSE(exists(".glb"));
    ASSERT_EQ(chdir(".."), 0);
    writetext("dir.v2/model", "1990 1991\na 2 1 0 t\n");
    { VamFile v("hist", "dir.v2/model"); }
    // A dot in a folder name is no extension: the stem stays dir.v2/model and the new endings are
    // added to it.
    EXPECT_TRUE(exists("dir.v2/model.glb"));
    EXPECT_TRUE(exists("dir.v2/model.rsz"));
}

TEST(VamCreate, EntryLimitWritesWhatWasRead) {
    TempFolder tmp;
    Captured cap;
    std::string cfg = "1990 1990\n";
    // 1001 entries pass the limit of 999. Reading stops after e998, and the bank is still written
    // with what was read until then.
    for (int i = 0; i < 1001; ++i) cfg += "e" + std::to_string(i) + " 1 1 0 t\n";
    create(cfg);
    EXPECT_TRUE(cap.printed("Error:  To many matrices and vectors specified in vam config file.\n"
                            "Maximum number of vectors and matrices is 999.\nLast element added was \"e998\"\n"));
    {
        // Closed before the file is made anew: an open one is not replaced.
        VamFile v("hist", 1);
        ASSERT_TRUE(v.isopen());
        EXPECT_EQ(v.nelements(), 999);
    }

    cap.clear();
    cfg = "1990 1990\n";
    const std::string stem(70, 'n');
    // Adding 1000 keeps the number at four digits, so each name has 74 letters and takes 75 bytes
    // with its end zero. 900 of them would need 67500 bytes.
    for (int i = 0; i < 900; ++i) cfg += stem + std::to_string(1000 + i) + " 1 1 0 t\n";
    create(cfg);
    EXPECT_TRUE(cap.printed("and matrix names is too long.\n"));
    VamFile w("hist", 1);
    ASSERT_TRUE(w.isopen());
    // The name space is full at 800 names, since 800 * 75 is exactly 60000; the 800th is still
    // stored and reading stops there.
    EXPECT_EQ(w.nelements(), 60000 / 75);  // the name that reaches the limit is kept
}

TEST(VamCreate, CommandReadsTwoNamesAndRestoresTheReader) {
    TempFolder tmp;
    Captured cap;
    writetext("vam.cfg", "1990 1991\na 2 1 0 t\n");
    setboxline("vamcreate vam.cfg hist");
    char word[80];
    // The command word is read first, as the command is called with the reader standing at its
    // first argument.
    ASSERT_EQ(gettoken(word, nullptr, 0, 78), TK_WORD);
    CmdEntry e{"vamcreate", Match::Prefix, 4, vamcrcmd};
    EXPECT_EQ(vamcrcmd(nullptr, e), 1);
    EXPECT_EQ(boxinput, 'y');
    EXPECT_EQ(addprintflag, 1);
    // After the bank is made the reader is back on the command line, at its end, and not inside
    // the configuration file.
    EXPECT_EQ(gettoken(word, nullptr, 0, 78), TK_EOL);
    EXPECT_EQ(filesize("hist.vam"), 104 + 73 + 2 + 16);

    cap.clear();
    setboxline("vamcr vam.cfg");
    gettoken(word, nullptr, 0, 78);
    // With the bank name missing the command returns CMD_ERR and prints how to call it.
    EXPECT_EQ(vamcrcmd(nullptr, e), CMD_ERR);
    EXPECT_EQ(cap.text(), "Usage: vamcr <name of .cfg file> <name of bank>\n");
}
