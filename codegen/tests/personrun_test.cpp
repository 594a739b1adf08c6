// vanteq run as a person runs it, in a folder of its own: `vanteq master`
// (or the start menu typed on standard input), with build.cfg as the model
// dialog writes it, and its files read back with the kuvo program where the
// model's data are meant to go next: the workspace bank's names, data typed
// past the workspace's end, the menu's two-digit base year, vectors changed by
// mop, the run.xog script and a default bank that a kuvo is writing.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "codegen/tests/fixtures.h"

using namespace vqtest;

#if defined(VANTEQ_BINARY) && defined(KUVO_BINARY)

namespace personrun {

// vanteq on the master file, its standard input empty (as tmmodel.sh runs it).
int vanteqOn(const std::string& master, std::string& out) {
    const int st = shell("'" VANTEQ_BINARY "' " + master + " < /dev/null > vanteq.log 2>&1");
    out = readText("vanteq.log");
    return st;
}

// The k.cfg of kuvo: an annual workspace of its own.
void kuvoCfg() {
    writeText("k.cfg",
              "Name of workspace; kws.bnk\n"
              "Name of workspace index; kws.ind\n"
              "Name of default bank;\n"
              "Name of default bank index;\n"
              "Path to help files; x\n"
              "Reserved for future use; x\n"
              "Default regression limits; 1990 1995 2001\n"
              "Default base year of workspace file; 1990\n"
              "First month covered; 1\n"
              "Default maximum number of observations per series in workspace; 12\n"
              "Add file to run at startup;\n");
}

// kuvo --batch on the add file text.
int kuvoRuns(const std::string& add, std::string& out) {
    kuvoCfg();
    writeText("kuvo.add", add);
    const int st = shell("'" KUVO_BINARY "' --batch kuvo.add < /dev/null > kuvo.log 2>&1");
    out = readText("kuvo.log");
    return st;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The names an index file holds, each followed by a blank: the name pool up
// to the offset where the next name would go.
std::string indexNames(const std::string& file) {
    const auto b = readBytes(file);
    if (b.size() < 2) return "";
    const size_t count = static_cast<size_t>(i16(b, 0));
    const size_t pool = 2 + 2 * (count + 1);
    if (b.size() < pool) return "?";
    const size_t end = pool + static_cast<size_t>(i16(b, 2 + 2 * count));
    std::string names;
    for (size_t at = pool; at < end && at < b.size(); ++at) names += b[at] ? static_cast<char>(b[at]) : ' ';
    return names;
}

// The history bank of the tests: annual from 1990, twelve observations.
void history() {
    std::vector<float> gdp, inv, c1, c2;
    for (int i = 0; i < 12; ++i) {
        gdp.push_back(static_cast<float>(100 + 3 * i));
        inv.push_back(static_cast<float>(20 + i));
        c1.push_back(static_cast<float>(1 + i));
        c2.push_back(static_cast<float>(2 + i));
    }
    writeStandardBank("hist", 1990, 1, 12, {{"gdp", 1, gdp}, {"inv", 1, inv}, {"c1", 1, c1}, {"c2", 1, c2}});
}

// The folder of a model run: the history bank, and build.cfg making the
// workspace bank model (annual from 1990, twelve observations) over it.
void modelFolder() {
    history();
    writeText("build.cfg", buildCfg("model", "hist.bnk", "1991 1995 2001", 1990, 12));
}

// vanteq on a master file of the text, as vanteqOn.
int vanteqRuns(const std::string& master, std::string& out) {
    writeText("master", master);
    return vanteqOn("master", out);
}

}  // namespace personrun

using namespace personrun;

// Lines 1 and 2 of build.cfg name the workspace bank and its index, which the
// run empties and writes. A name with a blank used to be read up to the blank,
// so that both became the file "my" and the bank and its index were written
// into it over each other, with status 0. Such a name, and one file named on
// both lines, now stop the run before anything is made; a name in double
// quotes keeps its blank.
TEST(VanteqAsRun, WorkspaceFileNamesOfBuildCfg) {
    struct Case {
        const char* bnk;
        const char* ind;
        int status;
        const char* message;  // empty: the run goes through
        const char* made;     // the bank file the run leaves ("" for none)
    } cases[] = {
        {"my model.bnk", "my model.ind", 1,
         "Error:  the file name on line 1 of build.cfg, my model.bnk, holds a blank; write it in double quotes or "
         "without the blank.",
         ""},
        {"model.bnk", "my model.ind", 1,
         "Error:  the file name on line 2 of build.cfg, my model.ind, holds a blank; write it in double quotes or "
         "without the blank.",
         ""},
        {"model.bnk", "model.bnk", 1, "The workspace file model.bnk is the workspace index file model.bnk.", ""},
        {"\"my model.bnk\"", "\"my model.ind\"", 0, "", "my model.bnk"},
        {"model.bnk   ", "model.ind", 0, "", "model.bnk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bnk) + " / " + c.ind);
        ScratchDir dir;
        history();
        std::string cfg = buildCfg("ws", "hist.bnk", "1991 1995 2001", 1990, 12);
        cfg.replace(cfg.find("ws.bnk"), 6, c.bnk);
        cfg.replace(cfg.find("ws.ind"), 6, c.ind);
        writeText("build.cfg", cfg);
        writeText("master", "f cons = gdp - inv\nend\n");
        std::string out;
        EXPECT_EQ(vanteqOn("master", out), c.status) << out;
        EXPECT_FALSE(fileExists("my")) << out;
        if (*c.message) {
            EXPECT_TRUE(has(out, c.message)) << out;
            EXPECT_FALSE(fileExists("heart.cpp")) << "nothing is made before build.cfg is read";
        }
        if (*c.made) {
            // The bank holds gdp, inv and cons, each record 1 + 4 * 12 bytes.
            EXPECT_EQ(readBytes(c.made).size(), 86u + 3u * 49u) << out;
            const std::string ind = std::string(c.made).substr(0, std::string(c.made).size() - 3) + "ind";
            EXPECT_EQ(indexNames(ind), "gdp inv cons ") << out;
        }
    }
}

// A value of a data or update statement past the workspace's last
// observation used to be dropped without a word (the workspace bank keeps n
// values a series). The statement is now refused as kuvo refuses it, naming
// the value's date and the workspace's last date at the data's frequency,
// and the run stops with status 1 without storing the series.
TEST(VanteqAsRun, DataPastTheWorkspaceEndIsRefused) {
    struct Case {
        const char* statement;
        const char* message;  // empty: stored
        const char* name;
    } cases[] = {
        {"data z 2000 1 2 3 4 ;",
         "Error:  in data command, a value for 2002, past the end of the workspace (2001).", "z"},
        {"data z2 2035 1 ;", "Error:  in data command, a value for 2035, past the end of the workspace (2001).",
         "z2"},
        {"data u\n2001 1\n2002 2\n;", "Error:  in data command, a value for 2002, past the end of the workspace (2001).",
         "u"},
        {"data q 1992.3 1 2 3 ;",
         "Error:  in data command, a value for 1993.1, past the end of the workspace (1992.4).", "q"},
        {"data m 1990.011 1 2 3 ;",
         "Error:  in data command, a value for 1991.001, past the end of the workspace (1990.012).", "m"},
        {"data h 1995.6 1 2 ;", "Error:  in data command, a value for 1996.5, past the end of the workspace (1995.6).",
         "h"},
        // gdp itself is in the workspace: update copied it from the bank.
        {"update gdp 2000 7 8 9 ;",
         "Error:  in data command, a value for 2002, past the end of the workspace (2001).", ""},
        {"data last 2000 1 2 ;", "", "last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ScratchDir dir;
        modelFolder();
        std::string out;
        const int st = vanteqRuns(std::string(c.statement) + "\nf after = 1\nend\n", out);
        if (*c.message) {
            EXPECT_EQ(st, 1) << out;
            EXPECT_TRUE(has(out, c.message)) << out;
            // The statement stored nothing and the run went no further.
            if (*c.name) {
                EXPECT_EQ(indexNames("model.ind").find(std::string(c.name) + " "), std::string::npos) << out;
            }
            EXPECT_EQ(indexNames("model.ind").find("after"), std::string::npos) << out;
            continue;
        }
        EXPECT_EQ(st, 0) << out;
        std::string kout;
        EXPECT_EQ(kuvoRuns("addprint n\nbank model m\ntdates 1999 2001\ntype m.last\n", kout), 0) << kout;
        EXPECT_TRUE(has(kout, "m.last\n    1999  -0.000001  1.0000000   2.000000\n")) << kout;
    }
}

// The start menu asks for the last two digits of the base year. Kept as
// typed (91), the base year put every series of a four-digit bank some 1900
// years away: all missing, status 0. A short year is now read as kuvo reads
// one in a date; four digits are kept.
TEST(VanteqAsRun, StartMenuBaseYear) {
    struct Case {
        const char* typed;
        int base;  // in the workspace bank's header
        float x0;  // x = gdp at the workspace's first year
    } cases[] = {
        {"91", 1991, 103.0f},
        {"1991", 1991, 103.0f},
        {"95", 1995, 115.0f},
        {"05", 2005, -0.000001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScratchDir dir;
        modelFolder();
        writeText("typed", std::string("a\n") + c.typed + "\n1\n10\nf x = gdp\nend\n");
        EXPECT_EQ(shell("'" VANTEQ_BINARY "' < typed > vanteq.log 2>&1"), 0) << readText("vanteq.log");
        const auto bnk = readBytes("model.bnk");
        ASSERT_GE(bnk.size(), 86u + 2u * 41u) << readText("vanteq.log");
        EXPECT_EQ(i16(bnk, 0), c.base);
        EXPECT_EQ(i16(bnk, 4), 10);
        // Records: gdp (read from the bank), then x.
        EXPECT_EQ(f32(bnk, 86 + 41 + 1), c.x0);
        std::string kout;
        EXPECT_EQ(kuvoRuns("addprint n\nbank model m\n", kout), 0) << kout;
        EXPECT_TRUE(has(kout, "Base year " + std::to_string(c.base) + "; first month covered 1")) << kout;
    }
}

// mop writes code by which the element series of a vector built from series
// follow the vector's new values: the model computes them. They used to stay
// "Exogenous variable" in run.gr and got trend blocks in exogall.reg and
// lines in run.xog as data to be supplied; they are endogenous now. The
// series of an operand vector that mop does not change stay exogenous.
TEST(VanteqAsRun, SeriesOfAVectorChangedByMopAreEndogenous) {
    ScratchDir dir;
    modelFolder();
    std::string out;
    ASSERT_EQ(vanteqRuns("vector c = 2,1,c1,c2\n"
                         "vector d = 2,1,inv,gdp\n"
                         "mop c = c + d\n"
                         "vector e = 1,2,c1,c2\n"
                         "matrix t = 2,1\n"
                         "mop t = e '\n"
                         "end\n",
                         out),
              0)
        << out;
    EXPECT_EQ(readText("run.gr"),
              "ti    0 c1          Endogenous variable\ngr b.c1 c.c1\n"
              "ti    1 c2          Endogenous variable\ngr b.c2 c.c2\n"
              "ti    2 inv         Exogenous variable\ngr b.inv c.inv\n"
              "ti    3 gdp         Exogenous variable\ngr b.gdp c.gdp\n");
    const std::string reg = readText("exogall.reg");
    EXPECT_FALSE(has(reg, "ti c1\n")) << reg;
    EXPECT_FALSE(has(reg, "ti c2\n")) << reg;
    EXPECT_TRUE(has(reg, "ti inv\nr b.inv = timet\n")) << reg;
    EXPECT_TRUE(has(reg, "ti gdp\nr b.gdp = timet\n")) << reg;
    EXPECT_TRUE(has(readText("heart.cpp"), "/* modifying vector c */\ndum[cumul[0]]=c[0][0];\ndum[cumul[1]]=c[1][0];\n"));
    EXPECT_EQ(readText("run.xog"),
              "dos cp hist.bnk base.bnk && cp hist.ind base.ind\nwsb base\nadd inv.xog\nadd gdp.xog\nwsb ws\n");
}

// A date in braces names one observation of the series. One whose
// thousandths are 450 is no date of any frequency: it used to give a series
// missing in every year, and the run ended with status 0. It now stops the
// run as a date that is not a number does; a good date still reads its value.
TEST(VanteqAsRun, ADateOfNoFrequencyInBracesStopsTheRun) {
    ScratchDir dir;
    modelFolder();
    std::string out;
    EXPECT_EQ(vanteqRuns("f y = gdp{1990.45}\nend\n", out), 1) << out;
    EXPECT_TRUE(has(out, "Date must be a valid K date.")) << out;
    ASSERT_EQ(vanteqRuns("f z = gdp{1991}\nend\n", out), 0) << out;
    EXPECT_FALSE(has(out, "Date must be")) << out;
}

// run.xog is a kuvo script: copy the history bank to base, make base the
// workspace and add each exogenous series' NAME.xog into it. Its copy line
// was "dos copy hist.* base.*", which the POSIX shell under kuvo's dos does
// not know ("copy: not found"): base was made empty and held the added
// series alone. Run by kuvo as written, it now leaves base a copy of hist
// with the trend series added.
TEST(VanteqAsRun, RunXogScriptCopiesTheHistoryBankInKuvo) {
    ScratchDir dir;
    modelFolder();
    std::string out;
    ASSERT_EQ(vanteqRuns("f cons = gdp - inv\nend\n", out), 0) << out;
    // What exogall.reg's sty lines would have saved for the two series.
    writeText("gdp.xog", "data gdp 1999 127 130 200 ;\n");
    writeText("inv.xog", "data inv 1999 29 30 50 ;\n");
    std::string kout;
    EXPECT_EQ(kuvoRuns("add run.xog\naddprint n\nbank base b\ntdates 1999 2001\ntype b.gdp\ntype b.inv\ntype b.c1\n",
                       kout),
              0)
        << kout;
    EXPECT_FALSE(has(kout, "not found")) << kout;
    EXPECT_TRUE(has(kout, "b.gdp\n    1999   127.0000   130.0000   200.0000\n")) << kout;
    EXPECT_TRUE(has(kout, "b.inv\n    1999   29.00000   30.00000   50.00000\n")) << kout;
    EXPECT_TRUE(has(kout, "b.c1\n    1999  10.000000   11.00000   12.00000\n")) << kout;
    // The history bank itself is untouched.
    EXPECT_EQ(indexNames("hist.ind"), "gdp inv c1 c2 ");
}

// A kuvo that has the default bank open for writing (as its workspace or a
// bank it saves into) holds the bank's lock; its records and index may be
// half written. vanteq used to read it all the same. It now refuses with a
// message, at the assignment of build.cfg and at a series read after kuvo
// began to write, and the run stops with status 1; once kuvo has let the
// bank go, the same run goes through.
TEST(VanteqAsRun, DefaultBankBeingWrittenByKuvoIsNotRead) {
    ScratchDir dir;
    modelFolder();
    writeText("master", "f cons = gdp - inv\nend\n");
    const char hold[] = "dos -i while [ ! -e go ]; do sleep 0.01; done\n";
    const char refusal[] = "Error:  hist.bnk is being written by another program; it is not opened for reading.";
    kuvoCfg();
    writeText("hold.add", std::string("addprint n\nwsbank hist\ndata gdp 1990 1 ;\nic holding\n") + hold + "ic done\n");

    // kuvo first: vanteq is refused while kuvo holds the bank.
    {
        Running kuvo({KUVO_BINARY, "--batch", "hold.add"});
        ASSERT_TRUE(kuvo.waitfor("holding")) << kuvo.text;
        std::string out;
        EXPECT_EQ(vanteqOn("master", out), 1) << out;
        EXPECT_TRUE(has(out, refusal)) << out;
        writeText("go", "");
        EXPECT_EQ(kuvo.finish(), 0) << kuvo.text;
        std::remove("go");
    }
    // kuvo has let it go: the run reads gdp as kuvo left it.
    {
        std::string out;
        EXPECT_EQ(vanteqOn("master", out), 0) << out;
        EXPECT_FALSE(has(out, refusal)) << out;
        const auto bnk = readBytes("model.bnk");
        ASSERT_EQ(bnk.size(), 86u + 3u * 49u) << out;
        EXPECT_EQ(f32(bnk, 86 + 2 * 49 + 1), 1.0f - 20.0f);  // cons 1990 = 1 - 20
    }
    // vanteq first, at its console with the bank assigned; a kuvo then opens
    // the bank for writing: the next series vanteq reads from it is refused.
    {
        // The run above left a model.bnk of three records: without removing it,
        // the wait below would end at once and kuvo could take the bank before
        // vanteq has read c1.
        std::remove("model.bnk");
        std::remove("model.ind");
        Running vq({VANTEQ_BINARY});
        vq.type("\nf a = c1 * 2\n");
        // c1 copied from the bank and a stored: two records of 1 + 4 * 12 bytes.
        for (int k = 0; k < 6000 && readBytes("model.bnk").size() < 86u + 2u * 49u; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GE(readBytes("model.bnk").size(), 86u + 2u * 49u) << vq.text;
        Running kuvo({KUVO_BINARY, "--batch", "hold.add"});
        ASSERT_TRUE(kuvo.waitfor("holding")) << kuvo.text;
        vq.type("f b = c2 * 2\nend\n");
        EXPECT_EQ(vq.finish(), 1) << vq.text;
        EXPECT_TRUE(has(vq.text, refusal)) << vq.text;
        writeText("go", "");
        EXPECT_EQ(kuvo.finish(), 0) << kuvo.text;
        std::remove("go");
        EXPECT_EQ(indexNames("model.ind"), "c1 a ") << vq.text;
    }
}

#endif
