// File names written for Windows: separators, drive prefixes, the case of the
// last component; and the confinement of names to the working folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/paths.h"

namespace {

class HostPath : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        char t[] = "/tmp/kuvo-paths-XXXXXX";
        dir_ = mkdtemp(t);
        std::filesystem::current_path(dir_);
        std::filesystem::create_directory("data");
        touch("data/hist.vam");
        touch("Model.CFG");
    }
    void TearDown() override {
        confinepaths(false);
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static void touch(const char* name) {
        FILE* f = std::fopen(name, "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::filesystem::path old_;
    std::string dir_;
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
