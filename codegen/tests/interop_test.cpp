// The workspace bank of a vanteq run read by the kuvo program: the vanteq
// program builds a small monthly model, and kuvo --batch assigns its bank,
// lists its names and types its series, as a person checks a model's data.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "codegen/tests/fixtures.h"

using namespace vqtest;

#if defined(VANTEQ_BINARY) && defined(KUVO_BINARY)

namespace {

const char kKcfg[] =
    "Name of workspace; ws.bnk\n"
    "Name of workspace index; ws.ind\n"
    "Name of default bank;\n"
    "Name of default bank index;\n"
    "Path to help files; x\n"
    "Reserved for future use; x\n"
    "Default regression limits; 1990.001 1990.012 1991.012\n"
    "Default base year of workspace file; 1990\n"
    "First month covered; 1\n"
    "Default maximum number of observations per series in workspace; 36\n"
    "Add file to run at startup;\n";

long sizeOf(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The kuvo side holds here until the test lets it go on.
const char kHold[] = "dos -i while [ ! -e go ]; do sleep 0.01; done\n";

}  // namespace

TEST(VanteqBankInKuvo, TheWorkspaceBankOfARunIsAssignedListedAndTyped) {
    ScratchDir dir;
    writeStandardBank("hist", 1990, 1, 12, {{"gdp", 12, {100, 101, 102}}});
    writeText("build.cfg", buildCfg("vq", "hist.bnk", "1991.001 1991.012 1991.012", 1990, 36));
    writeText("master",
              "data mm 1990.001 1 2 3 4 5 6 7 8 9 10 11 12 13 14 ;\n"
              "data qq 1990.001 5 6 7 ;\n"
              "f twice = mm * 2\n"
              "end\n");
    ASSERT_EQ(shell("'" VANTEQ_BINARY "' master < /dev/null > vanteq.log 2>&1"), 0) << readText("vanteq.log");
    // Three names of 3, 3 and 6 bytes with their zero bytes, and the byte after them.
    EXPECT_EQ(readBytes("vq.ind").size(), 2u + 2u * 4u + 12u + 1u);

    writeText("k.cfg", kKcfg);
    writeText("run.add",
              "bank vq b\n"
              "lnc b *\n"
              "tdates 1990.001 1991.002\n"
              "type b.mm\n"
              "type b.twice\n");
    ASSERT_EQ(shell("'" KUVO_BINARY "' --batch run.add < /dev/null > kuvo.out 2>&1"), 0) << readText("kuvo.out");
    const std::string expected =
        "bank vq b\n"
        "Index file read.\n"
        "Title of assigned bank:Historical Values\n"
        "Base year 1990; first month covered 1\n"
        "Max observations per series 36.\n"
        "Contains 3 series.\n"
        "\n"
        "This bank assigned as bank: b.\n"
        "lnc b *\n"
        "mm\n"
        "qq\n"
        "twice\n"
        "\n"
        "tdates 1990.001 1991.002\n"
        "type b.mm\n"
        "b.mm\n"
        "1990.001  1.0000000   2.000000   3.000000   4.000000   5.000000   6.000000   7.000000   8.000000   9.000000  "
        "10.000000   11.00000   12.00000\n"
        "1991.001   13.00000   14.00000\n"
        "type b.twice\n"
        "b.twice\n"
        "1990.001   2.000000   4.000000   6.000000   8.000000  10.000000   12.00000   14.00000   16.00000   18.00000   "
        "20.00000   22.00000   24.00000\n"
        "1991.001   26.00000   28.00000\n";
    EXPECT_EQ(readText("kuvo.out"), expected);
}

// kuvo and vanteq in one folder whose workspace is one bank, ws.bnk: the
// program that opens it first keeps it. A vanteq that comes second is
// refused with kuvo's own message and changes nothing; a kuvo that comes
// second works in a workspace of its own. Neither reads the other's series.
TEST(VanteqBankInKuvo, KuvoAndVanteqNeverWriteOneWorkspaceBank) {
    ScratchDir dir;
    writeStandardBank("hist", 1990, 1, 12, {{"gdp", 1, {100, 101, 102}}});
    writeText("build.cfg", buildCfg("ws", "hist.bnk", "1990 1992 1995", 1990, 10));
    writeText("master", "data gdp 1990 100 101 102 ;\nend\n");
    std::string kcfg = kKcfg;
    kcfg.replace(kcfg.find("1990.001 1990.012 1991.012"), 26, "1990 1992 1995");
    writeText("k.cfg", kcfg);

    // kuvo first: vanteq is refused while kuvo holds the bank.
    writeText("first.run", std::string("addprint n\ndfreq 1\nf mine1 = 11\nic stored\n") + kHold +
                               "tdates 1990 1992\ntype mine1\nic done\n");
    Running kuvo({KUVO_BINARY, "--batch", "first.run"});
    ASSERT_TRUE(kuvo.waitfor("stored")) << kuvo.text;
    const auto before = readBytes("ws.bnk");
    Running vanteq({VANTEQ_BINARY, "master"});
    EXPECT_EQ(vanteq.finish(), 1) << vanteq.text;
    EXPECT_NE(vanteq.text.find("Error:  ws.bnk is being written by another program; it is not opened for writing."),
              std::string::npos)
        << vanteq.text;
    EXPECT_EQ(readBytes("ws.bnk"), before);
    writeText("go", "");
    EXPECT_EQ(kuvo.finish(), 0) << kuvo.text;
    EXPECT_NE(kuvo.text.find("mine1\n    1990   11.00000   11.00000   11.00000\n"), std::string::npos) << kuvo.text;
    EXPECT_EQ(kuvo.text.find("100.0"), std::string::npos) << kuvo.text;
    std::remove("go");
    for (const char* f : {"ws.bnk", "ws.ind"}) std::remove(f);

    // vanteq first, reading its master from the console and waiting there
    // for more: a kuvo started meanwhile works in its own bank.
    Running vq({VANTEQ_BINARY});
    vq.type("\ndata gdp 1990 100 101 102 ;\n");
    const long full = 86 + 1 + 4 * 10;
    for (int k = 0; k < 6000 && sizeOf("ws.bnk") < full; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(sizeOf("ws.bnk"), full) << vq.text;
    writeText("second.run", "addprint n\ndfreq 1\nf mine1 = 11\ntdates 1990 1992\ntype mine1\ntype gdp\nic done\n");
    Running second({KUVO_BINARY, "--batch", "second.run"});
    second.finish();
    EXPECT_NE(second.text.find("The workspace bank ws.bnk is in use by another program; this kuvo works in its own, "
                               "ws-2.bnk."),
              std::string::npos)
        << second.text;
    EXPECT_NE(second.text.find("mine1\n    1990   11.00000   11.00000   11.00000\n"), std::string::npos) << second.text;
    EXPECT_EQ(second.text.find("100.0"), std::string::npos) << second.text;
    vq.type("end\n");
    EXPECT_EQ(vq.finish(), 0) << vq.text;
    // The bank vanteq made holds its own series alone, whole.
    const auto ind = readBytes("ws.ind");
    ASSERT_GE(ind.size(), 2u + 4u + 4u) << vq.text;
    EXPECT_EQ(i16(ind, 0), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ind.data()) + 6, 3), "gdp");
    const auto bnk = readBytes("ws.bnk");
    ASSERT_EQ(bnk.size(), static_cast<size_t>(full));
    EXPECT_EQ(f32(bnk, 87), 100.0f);
    EXPECT_EQ(f32(bnk, 91), 101.0f);
    EXPECT_EQ(f32(bnk, 95), 102.0f);
}

// A compressed or hashed bank read by vanteq and by kuvo gives the same
// series: a plain record holds as many floats as its count says, and the
// bytes after them are the next record, never a value of this one.
TEST(VanteqBankInKuvo, PlainRecordsOfCompressedAndHashedBanksReadAlike) {
    struct Case {
        const char* ext;
        const char* assign;  // the kuvo command that assigns such a bank
    } cases[] = {{"cbk", "cbk"}, {"hbk", "hbk"}};
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::vector<std::pair<std::string, PackedRecord>> series = {
            {"pl", {90, 1, 1, 255, {1.5f, 2.5f, 3.5f}, 0, {}}},
            {"pk", {90, 1, 1, 0x00, {}, 10, {1, 2}}},
        };
        if (std::string(c.ext) == "cbk") writeCompressedBank("hist", series);
        else writeHashedBank("hist", 7, series);
        writeText("build.cfg", buildCfg("vq", std::string("hist.") + c.ext, "1990 1992 1995", 1990, 6));
        writeText("master", "f a2 = pl + 0\nf b2 = pk + 0\nend\n");
        ASSERT_EQ(shell("'" VANTEQ_BINARY "' master < /dev/null > vanteq.log 2>&1"), 0) << c.ext << readText("vanteq.log");
        // The series vanteq stored: three values, then missing to the end.
        const auto bnk = readBytes("vq.bnk");
        ASSERT_EQ(bnk.size(), static_cast<size_t>(86 + 4 * (1 + 4 * 6))) << c.ext;
        for (int rec : {0, 1}) {  // pl as read from the bank, then a2
            const size_t at = 86 + static_cast<size_t>(rec) * (1 + 4 * 6) + 1;
            const float want[6] = {1.5f, 2.5f, 3.5f, -0.000001f, -0.000001f, -0.000001f};
            for (size_t k = 0; k < 6; ++k) EXPECT_EQ(f32(bnk, at + 4 * k), want[k]) << c.ext << " record " << rec << " obs " << k;
        }

        std::string kcfg = kKcfg;
        kcfg.replace(kcfg.find("1990.001 1990.012 1991.012"), 26, "1990 1992 1995");
        writeText("k.cfg", kcfg);
        writeText("run.add", std::string("addprint n\n") + c.assign + " hist c\nbank vq b\ndfreq 1\ntdates 1990 1995\n" +
                                 "type c.pl\ntype b.a2\ntype c.pk\ntype b.b2\n");
        ASSERT_EQ(shell("'" KUVO_BINARY "' --batch run.add < /dev/null > kuvo.out 2>&1"), 0) << readText("kuvo.out");
        const std::string out = readText("kuvo.out");
        const std::string plain = "    1990   1.500000   2.500000   3.500000  -0.000001  -0.000001\n    1995  -0.000001\n";
        const std::string packed = "    1990  10.000000   11.00000   13.00000  -0.000001  -0.000001\n    1995  -0.000001\n";
        EXPECT_NE(out.find("c.pl\n" + plain), std::string::npos) << c.ext << out;
        EXPECT_NE(out.find("b.a2\n" + plain), std::string::npos) << c.ext << out;
        EXPECT_NE(out.find("c.pk\n" + packed), std::string::npos) << c.ext << out;
        EXPECT_NE(out.find("b.b2\n" + packed), std::string::npos) << c.ext << out;
    }
}

// A run that stops on an error in its master file leaves a workspace bank
// whose index names the series stored before the error: kuvo opens the pair
// and reads them.
TEST(VanteqBankInKuvo, ARunStoppedByAnErrorLeavesABankKuvoOpens) {
    ScratchDir dir;
    writeStandardBank("hist", 1990, 1, 3, {{"gdp", 1, {100, 101, 102}}, {"inv", 1, {20, 21, 22}}});
    writeText("build.cfg", buildCfg("vq", "hist.bnk", "1990 1991 1992", 1990, 3));
    writeText("master", "f cons = gdp - inv\nf bad = gdp - \nf never = gdp\nend\n");
    EXPECT_EQ(shell("'" VANTEQ_BINARY "' master < /dev/null > vanteq.log 2>&1"), 1) << readText("vanteq.log");
    std::string kcfg = kKcfg;
    kcfg.replace(kcfg.find("1990.001 1990.012 1991.012"), 26, "1990 1991 1992");
    writeText("k.cfg", kcfg);
    writeText("run.add", "addprint n\nbank vq b\nlnc b *\ndfreq 1\ntdates 1990 1992\ntype b.cons\n");
    EXPECT_EQ(shell("'" KUVO_BINARY "' --batch run.add < /dev/null > kuvo.out 2>&1"), 0) << readText("kuvo.out");
    const std::string out = readText("kuvo.out");
    EXPECT_EQ(out.find("Error:"), std::string::npos) << out;
    EXPECT_NE(out.find("b.cons\n    1990   80.00000   80.00000   80.00000\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("never"), std::string::npos) << out;
}

#endif
