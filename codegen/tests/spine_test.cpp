// Whole runs of the generator: start-up, build.cfg, the command loop and the
// finishing sequence, checked through the files they leave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codegen/commandloop.h"
#include "codegen/tests/fixtures.h"

using namespace vqtest;

TEST(VanteqSpine, DataThenUnknownWordThenEnd) {
    ScratchDir dir;
    standardFixture();
    writeText("m.mod", "data x 1970 1 2 3\nfoo\nend\n");
    std::string out;
    int code = run({"m.mod"}, out);
    EXPECT_NE(out.find("\n foo is not an Vanteq command."), std::string::npos) << out;
    // An unknown word is an error in the master file: the make step must not trust the sources.
    EXPECT_EQ(code, 1);

    auto b = readBytes("ws.bnk");
    ASSERT_EQ(b.size(), 86u + 1 + 4 * 40);
    EXPECT_EQ(i16(b, 0), 1970);
    EXPECT_EQ(i16(b, 2), 1);
    EXPECT_EQ(i16(b, 4), 40);
    std::string title(reinterpret_cast<const char*>(&b[6]), 80);
    EXPECT_EQ(title, std::string("Historical Values") + '\0' + std::string(62, ' '));
    EXPECT_EQ(b[86], 1);
    EXPECT_FLOAT_EQ(f32(b, 87), 1.0f);
    EXPECT_FLOAT_EQ(f32(b, 91), 2.0f);
    EXPECT_FLOAT_EQ(f32(b, 95), 3.0f);
    for (size_t i = 3; i < 40; ++i) EXPECT_FLOAT_EQ(f32(b, 87 + 4 * i), -0.000001f) << i;

    // The count, the offsets, the name with its zero byte and the byte after
    // the last name that the banks of the other programs end with.
    auto ind = readBytes("ws.ind");
    ASSERT_EQ(ind.size(), 9u);
    EXPECT_EQ(i16(ind, 0), 1);
    EXPECT_EQ(i16(ind, 2), 0);
    EXPECT_EQ(i16(ind, 4), 2);
    EXPECT_EQ(ind[6], 'x');
    EXPECT_EQ(ind[7], 0);
    EXPECT_EQ(ind[8], 0);

    std::string h = readText("heart.h");
    EXPECT_EQ(h.rfind("//HEART.H -- Created by Vanteq Version 6.115\n// It is now ", 0), 0u) << h;
    EXPECT_NE(h.find("#ifndef HEART_H\n#define HEART_H\n\n"), std::string::npos);
    EXPECT_NE(h.find("\n#endif // HEART_H\n"), std::string::npos);
    EXPECT_EQ(readText("tseries.inc").find("GLOBAL Tseries x;\n"), readText("tseries.inc").find("GLOBAL"));
    EXPECT_EQ(readText("heart.dim"), "     0\n");
}

TEST(VanteqSpine, CleanRunExitsZeroAndRunWithoutEndExitsNonZero) {
    ScratchDir dir;
    standardFixture();
    writeText("m.mod", "data x 1970 1 2 3\nend\n");
    std::string out;
    EXPECT_EQ(run({"m.mod"}, out), 0) << out;
    // Without end the sources are incomplete; the end of standard input stops the run.
    writeText("m2.mod", "data x 1970 1 2 3\n");
    EXPECT_EQ(run({"m2.mod"}, out), 1);
    // The bank of the stopped run still has its index: x, stored before the
    // input ended, is in it.
    EXPECT_EQ(readBytes("ws.ind").size(), 9u);
    // ... while an end typed at the prompt finishes it.
    EXPECT_EQ(run({"m2.mod"}, out, "end\n"), 0) << out;
    EXPECT_EQ(readBytes("ws.ind").size(), 9u);
}

TEST(VanteqSpine, CommandWordMatching) {
    struct Case {
        const char* word;
        const char* keyword;  // null: no command
    } cases[] = {
        {"q", "quit"},        {"qu", "quit"},        {"quit", "quit"},       {"quits", nullptr},
        {"ti", "title"},      {"tixyz", "title"},    {"co", nullptr},        {"com", "commands"},
        {"ba", "bank"},       {"bank", "bank"},      {"b", nullptr},         {"banks", nullptr},
        {"addp", "addprint"}, {"addpq", "addprint"}, {"addt", "addtype"},    {"ad", "ad"},
        {"cb", "cbk"},        {"ch", "check"},       {"cheese", "check"},    {"f", "f"},
        {"fe", nullptr},      {"up", "update"},      {"listv", "listvector"}, {"list", nullptr},
        {"isv", "isvector"},  {"is", nullptr},       {"mat", "matrix"},      {"mopx", "mop"},
        {"cls", "cls"},       {"Bank", nullptr},     {"ve", "vector"},       {"sh", "sh"},
    };
    for (const Case& c : cases) {
        const vq::CommandRow* row = vq::findCommand(c.word);
        if (c.keyword == nullptr) EXPECT_EQ(row, nullptr) << c.word;
        else {
            ASSERT_NE(row, nullptr) << c.word;
            EXPECT_STREQ(row->word, c.keyword) << c.word;
        }
    }
}

TEST(VanteqSpine, AddFileArgumentsAndNesting) {
    ScratchDir dir;
    standardFixture();
    writeText("sub.add", "data %2 %1 7 8\n");
    writeText("m.mod", "add sub.add 1990 pop\nend\n");
    std::string out;
    EXPECT_EQ(run({"m.mod"}, out), 0) << out;
    auto b = readBytes("ws.bnk");
    // pop from observation 20 (1990) on.
    EXPECT_FLOAT_EQ(f32(b, 87 + 4 * 20), 7.0f);
    EXPECT_FLOAT_EQ(f32(b, 87 + 4 * 21), 8.0f);
    EXPECT_FLOAT_EQ(f32(b, 87 + 4 * 19), -0.000001f);
    EXPECT_EQ(readBytes("ws.ind")[6], 'p');

    // A %3 that was not given is refused and ends the run with an error.
    writeText("sub.add", "data %3 1970 1\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("%3 has no argument"), std::string::npos) << out;

    // Without arguments a "%" stays in the line: a cc line keeps its printf
    // format, in the master file and in a file it adds without arguments.
    writeText("sub.add", "cc printf(\"%1d\", k);\n");
    writeText("m.mod", "cc printf(\"%5.2f\", x);\nadd sub.add\nend\n");
    EXPECT_EQ(run({"m.mod"}, out), 0) << out;
    EXPECT_NE(readText("heart.cpp").find("/* end of standard prolog */\nprintf(\"%5.2f\", x);\nprintf(\"%1d\", k);\n"),
              std::string::npos)
        << readText("heart.cpp");

    // Command-line arguments become %1 of the master file.
    writeText("m3.mod", "data %1 1970 5\nend\n");
    EXPECT_EQ(run({"m3.mod", "gdp"}, out), 0) << out;
    EXPECT_EQ(readBytes("ws.ind")[6], 'g');

    // A file that adds itself stops at the nesting limit with an error.
    writeText("self.add", "add self.add\n");
    writeText("m.mod", "add self.add\nend\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("add files nested more than 50 deep"), std::string::npos);
}

TEST(VanteqSpine, OverlongInputIsRefused) {
    ScratchDir dir;
    standardFixture();
    writeText("m.mod", "data x 1970 " + std::string(450, '1') + "\nend\n");
    std::string out;
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("line longer than 399 characters"), std::string::npos) << out;
    writeText("m.mod", "data " + std::string(90, 'a') + " 1970 1\nend\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("word longer than 79 characters"), std::string::npos) << out;
    // The stopped run leaves an index that names every record of the bank.
    const auto ind = readBytes("ws.ind"), bnk = readBytes("ws.bnk");
    ASSERT_GE(ind.size(), 2u);
    ASSERT_GE(bnk.size(), 86u);
    EXPECT_EQ(static_cast<size_t>(i16(ind, 0)), (bnk.size() - 86) / (1 + 4 * 40));
}

TEST(VanteqSpine, BuildCfgRefusesToTruncateTheDefaultBank) {
    ScratchDir dir;
    standardFixture();
    auto before = readBytes("hist.bnk");
    writeText("build.cfg", buildCfg("hist"));
    writeText("m.mod", "end\n");
    std::string out;
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("would overwrite the default bank"), std::string::npos) << out;
    EXPECT_EQ(readBytes("hist.bnk"), before);
    // The same through another spelling of the name.
    writeText("build.cfg", buildCfg("HIST"));
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_EQ(readBytes("hist.bnk"), before);
}

TEST(VanteqSpine, BuildCfgErrors) {
    ScratchDir dir;
    std::string out;
    writeText("m.mod", "end\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("\r\nProvide build.cfg file\r\n"), std::string::npos);
    standardFixture();
    writeText("build.cfg", buildCfg("ws", "hist.vmk"));
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("Unrecognized bank type hist.vmk\n"), std::string::npos) << out;
    writeText("build.cfg", buildCfg("ws", "nothere.bnk"));
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("\r\nCannot open nothere.bnk\r\nNo bank now assigned\r\n"), std::string::npos) << out;
}

TEST(VanteqSpine, StartupAddLineAndMenu) {
    ScratchDir dir;
    standardFixture();
    writeText("build.cfg", buildCfg() + "Start-up; add first.add\n");
    writeText("first.add", "data y 70 4\n");
    std::string out;
    // No arguments: the menu reads its answer, then commands come from standard input.
    EXPECT_EQ(run({}, out, "a\n70\n1\n12\nend\n"), 0) << out;
    EXPECT_NE(out.find("\r\n a     To set range of the workspace file.\r\n=>"), std::string::npos);
    auto b = readBytes("ws.bnk");
    // The menu's two-digit base year is stored with its century.
    EXPECT_EQ(i16(b, 0), 1970);
    EXPECT_EQ(i16(b, 4), 12);
    EXPECT_EQ(b.size(), 86u + 1 + 4 * 12);
    EXPECT_EQ(readBytes("ws.ind")[6], 'y');
}

TEST(VanteqSpine, DataLinesWithDates) {
    ScratchDir dir;
    standardFixture();
    // Lines that begin with dates, ended by ";"; a date before the workspace is reported.
    writeText("m.mod", "data w\n1971 1 2 3\n1980 4 -5\n1960 9 9\n;\nupdate w\n1972 30\nend\n");
    std::string out;
    EXPECT_EQ(run({"m.mod"}, out), 0) << out;
    EXPECT_NE(out.find("\r\nDate before beginning of workspace"), std::string::npos);
    auto b = readBytes("ws.bnk");
    float expect[40];
    for (float& e : expect) e = -0.000001f;
    expect[1] = 1;
    expect[2] = 30;
    expect[3] = 3;
    expect[10] = 4;
    expect[11] = -5;
    for (size_t i = 0; i < 40; ++i) EXPECT_FLOAT_EQ(f32(b, 87 + 4 * i), expect[i]) << i;
    // Junk where a date is expected is an error.
    writeText("m.mod", "data w\n1971 1\n= 3\nend\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("\r\nJunk on data line"), std::string::npos);
}

TEST(VanteqSpine, WorkspaceHoldsAtMost3000Series) {
    ScratchDir dir;
    standardFixture();
    writeText("build.cfg", buildCfg("ws", "hist.bnk", "1980 1995 2005", 1970, 2));
    std::string m;
    for (int i = 0; i < 3001; ++i) m += "data s" + std::to_string(i) + " 1970 1\n";
    m += "end\n";
    writeText("m.mod", m);
    std::string out;
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("\r\nNo room for any more variables in data bank\r\n\r\nSeries = 3000;"), std::string::npos);
    // The 3000th series is written; the run stopped there and was not finished.
    EXPECT_EQ(readBytes("ws.bnk").size(), 86u + 3000u * 9u);
}

// The first month of build.cfg is the workspace's, as written (an annual
// workspace starts with its year): the first limit's frequency does not take
// its place, so data typed from the workspace's first period are all kept,
// and values that do lie before it are dropped with one warning naming the
// series and the date typed.
TEST(VanteqSpine, FirstMonthIsTakenAsWritten) {
    struct Case {
        const char* limits;
        const char* month;     // line 9 as written
        const char* data;      // one data statement
        int headerMonth;       // first month in the workspace bank's header
        int freq;              // frequency byte of the series
        std::vector<float> values;  // the first observations; the rest missing
        const char* warning;   // nullptr: no warning
    } cases[] = {
        {"1991.001 1991.012 1991.012", "1", "data mm 1990.001 1 2 3 4 5 6 7 8 9 10 11 12 13 14 ;", 1, 12,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, nullptr},
        {"1991.1 1991.4 1991.4", "1", "data qq 1990.1 1 2 3 4 5 6 ;", 1, 4, {1, 2, 3, 4, 5, 6}, nullptr},
        {"1991 1995 1999", "7", "data aa 1990 1 2 3 ;", 1, 1, {1, 2, 3}, nullptr},
        // Months before the workspace.
        {"1991.001 1991.012 1991.012", "1", "data mb 1989.011 7 8 9 10 ;", 1, 12, {9, 10},
         "\r\nWarning:  2 values of mb from 1989.011 lie before the start of the workspace and are dropped.\r\n"},
        // A workspace from April: its first quarter is the second.
        {"1991.1 1991.4 1991.4", "4", "data q4 1990.1 1 2 3 ;", 4, 4, {2, 3},
         "\r\nWarning:  1 value of q4 from 1990.1 lies before the start of the workspace and is dropped.\r\n"},
        {"1991.001 1991.012 1991.012", "3", "data m3 1990.001 1 2 3 4 ;", 3, 12, {3, 4},
         "\r\nWarning:  2 values of m3 from 1990.001 lie before the start of the workspace and are dropped.\r\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        standardFixture();
        std::string cfg = buildCfg("ws", "hist.bnk", c.limits, 1990, 36);
        const std::string line9 = "First month covered; 1\n";
        cfg.replace(cfg.find(line9), line9.size(), std::string("First month covered; ") + c.month + "\n");
        writeText("build.cfg", cfg);
        writeText("m.mod", std::string(c.data) + "\nend\n");
        std::string out;
        ASSERT_EQ(run({"m.mod"}, out), 0) << c.data << "\n" << out;
        if (c.warning) {
            const size_t at = out.find(c.warning);
            EXPECT_NE(at, std::string::npos) << c.data << "\n" << out;
            EXPECT_EQ(out.find("Warning", at + std::strlen(c.warning)), std::string::npos)
                << "one warning only\n" << out;
        } else {
            EXPECT_EQ(out.find("Warning"), std::string::npos) << c.data << "\n" << out;
        }
        auto b = readBytes("ws.bnk");
        ASSERT_EQ(b.size(), 86u + 1 + 4 * 36) << c.data;
        EXPECT_EQ(i16(b, 0), 1990);
        EXPECT_EQ(i16(b, 2), c.headerMonth) << c.data;
        EXPECT_EQ(b[86], c.freq) << c.data;
        for (size_t i = 0; i < 36; ++i)
            EXPECT_FLOAT_EQ(f32(b, 87 + 4 * i), i < c.values.size() ? c.values[i] : -0.000001f)
                << c.data << " obs " << i;
    }
}

TEST(VanteqSpine, FirstMonthOutsideTheYearIsRefused) {
    for (const char* month : {"0", "13"}) {
        ScratchDir dir;
        standardFixture();
        std::string cfg = buildCfg("ws", "hist.bnk", "1991.001 1991.012 1991.012", 1990, 36);
        const std::string line9 = "First month covered; 1\n";
        cfg.replace(cfg.find(line9), line9.size(), std::string("First month covered; ") + month + "\n");
        writeText("build.cfg", cfg);
        writeText("m.mod", "end\n");
        std::string out;
        EXPECT_EQ(run({"m.mod"}, out), 1) << month;
        EXPECT_NE(out.find("\nError:  the first month covered must be from 1 to 12.\n"), std::string::npos)
            << month << "\n" << out;
    }
}

// An observations count that cannot be a count is refused before any file is
// made, whether it is out of range or not a number at all: a negative count
// reads as a sign and a number, and an empty one as nothing.
TEST(VanteqSpine, UnreadableObservationCountIsRefused) {
    for (const char* nobs : {"-5", "- 5", "0", "99999", "", "?"}) {
        ScratchDir dir;
        standardFixture();
        std::string cfg = buildCfg("ws", "hist.bnk", "1980 1995 2005", 1970, 40);
        const std::string line10 = "Default maximun number of observations per series in workspace; 40\n";
        cfg.replace(cfg.find(line10), line10.size(),
                    std::string("Default maximun number of observations per series in workspace; ") + nobs + "\n");
        writeText("build.cfg", cfg);
        writeText("m.mod", "data x 1980 1 2 3\nend\n");
        std::string out;
        EXPECT_EQ(run({"m.mod"}, out), 1) << "[" << nobs << "]\n" << out;
        EXPECT_NE(out.find("\nError:  the number of observations must be from 1 to 32767.\n"), std::string::npos)
            << "[" << nobs << "]\n" << out;
        EXPECT_FALSE(fileExists("ws.bnk")) << nobs;
    }
}
