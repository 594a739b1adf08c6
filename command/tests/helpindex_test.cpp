// Where help finds its pages: the help folder of k.cfg first, then the pages
// installed beside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
