// Where help finds its pages: the help folder of k.cfg first, then the pages
// installed beside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lang/session.h"
#include "command/tests/testkit.h"
#include "command/windowcmds.h"
#include "series/kcfg.h"

namespace {

struct HelpFolder : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("kuvo-help-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override {
        kcfghelpdir.clear();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(HelpFolder, KcfgFolderWithAnIndexComesFirst) {
    std::ofstream(dir / "index.html") << "<html></html>\n";
    kcfghelpdir = dir.string();
    EXPECT_EQ(helpindex(), (dir / "index.html").string());
    EXPECT_EQ(helpindexplaces().front(), (dir / "index.html").string());
}

TEST_F(HelpFolder, KcfgFolderWithoutIndexFallsBackToThePagesBesideTheProgram) {
    for (const char* value : {"x", "", "no-such-folder"}) {
        kcfghelpdir = value;
        if (std::string(value) == "no-such-folder") kcfghelpdir = (dir / value).string();
        const std::string found = helpindex();
        // Whatever is found lies beside the test program, never in the k.cfg folder.
        if (!found.empty()) {
            EXPECT_NE(found.find("/share/kuvo/help/index.html"), std::string::npos) << value;
        }
        const auto places = helpindexplaces();
        ASSERT_GE(places.size(), 2u);
        EXPECT_NE(places[places.size() - 2].find("/share/kuvo/help/index.html"), std::string::npos);
        EXPECT_EQ(places.size(), std::string(value) == "no-such-folder" ? 3u : 2u) << value;
    }
}

TEST_F(HelpFolder, HelpWithoutTheWindowNamesTheIndexAndTheCommandThatOpensIt) {
    CaptureHost cap;
    // A folder name with a blank and a quote: the command line quotes it so a
    // shell opens the right file.
    const std::filesystem::path odd = dir / "my help's";
    std::filesystem::create_directories(odd);
    std::ofstream(odd / "index.html") << "<html></html>\n";
    kcfghelpdir = odd.string();
    runtoplevel("help");
    const std::string index = (odd / "index.html").string();
    std::string quoted = "'";
    for (char c : index) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"The help pages start at " + index,
                                                     "Open them in a browser with:  xdg-open " + quoted}));
    cap.lines().clear();
    // A plain path goes in as it is; h is the same command.
    kcfghelpdir = dir.string();
    std::ofstream(dir / "index.html") << "<html></html>\n";
    runtoplevel("h");
    const std::string plain = (dir / "index.html").string();
    ASSERT_EQ(cap.lines().size(), 2u);
    EXPECT_EQ(cap.lines()[1], "Open them in a browser with:  xdg-open " + plain);
}

}  // namespace
