// The workspace bank of a vanteq run read by the kuvo program: the vanteq
// program builds a small monthly model, and kuvo --batch assigns its bank,
// lists its names and types its series, as a person checks a model's data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "codegen/tests/fixtures.h"

using namespace vqtest;

#if defined(VANTEQ_BINARY) && defined(KUVO_BINARY)

namespace {

int shell(const std::string& cmd) {
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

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

#endif
