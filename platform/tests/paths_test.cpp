// File names written for Windows: separators, drive prefixes, the case of the
// last component; opening and comparing such names; and the confinement of
// names to the working folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/paths.h"
#include "platform/tests/scratchfolder.h"

namespace {

class HostPath : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<ScratchFolder>("kuvo-paths");
        std::filesystem::create_directory("data");
        touch("data/hist.vam");
        touch("Model.CFG");
    }
    void TearDown() override {
        confinepaths(false);
        dir_.reset();
    }
    static void touch(const char* name) {
        FILE* f = std::fopen(name, "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::unique_ptr<ScratchFolder> dir_;
};

TEST_F(HostPath, WindowsNamesFindTheFilesOnDisk) {
    struct Case {
        const char* given;
        const char* want;
    } cases[] = {
        {"data\\hist.vam", "data/hist.vam"},   // separators
        {"C:data\\HIST.VAM", "data/hist.vam"},  // drive prefix and case of the last component
        {"model.cfg", "Model.CFG"},            // only the case differs
        {"Model.CFG", "Model.CFG"},            // the exact name
        {"DATA\\hist.vam", "DATA/hist.vam"},   // only the last component is matched
        {"new.bnk", "new.bnk"},                // a new file keeps its name
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(hostpath(c.given), c.want) << c.given;
    EXPECT_TRUE(pathexists("data\\HIST.vam"));
    EXPECT_FALSE(pathexists("data\\other.vam"));
}

TEST_F(HostPath, OpeningAndComparingNormalisedNames) {
    FILE* f = hostfopen("DATA\\HIST.VAM", "r");
    EXPECT_EQ(f, nullptr) << "only the last component is matched ignoring case";
    f = hostfopen("C:data\\HIST.VAM", "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::filesystem::create_symlink("data", "alias");
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"data\\hist.vam", "C:data/HIST.VAM", true},  // the same after normalising
        {"alias/hist.vam", "data/hist.vam", true},     // one file under two folder names
        {"./Model.CFG", "model.cfg", true},
        {"new.bnk", "new.bnk", true},                  // a name not yet on disk is itself
        {"new.bnk", "data/new.bnk", false},
        {"model.cfg", "data/hist.vam", false},
    };
    for (const auto& c : cases) EXPECT_EQ(samefile(c.a, c.b), c.same) << c.a << " ~ " << c.b;
}

TEST_F(HostPath, ConfinedNamesStayInTheWorkingFolder) {
    confinepaths(true);
    struct Case {
        const char* given;
        const char* want;
    } cases[] = {
        {"/etc/passwd", "passwd"}, {"..\\..\\x.sav", "x.sav"}, {"data/hist.vam", "hist.vam"},
        {"..", "."},               {"/", "."},                 {"sub/", "sub"},
        {"model.cfg", "Model.CFG"},
    };
    for (const auto& c : cases) EXPECT_EQ(hostpath(c.given), c.want) << c.given;
    confinepaths(false);
    EXPECT_EQ(hostpath("data/hist.vam"), "data/hist.vam");
}

}  // namespace
