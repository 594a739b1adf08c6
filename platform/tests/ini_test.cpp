// The initialisation-file reader and writer: lookups, defaults, and rewrites
// that keep what a person put into the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/ini.h"

namespace {
const char* kSample =
    "; written by hand\r\n"
    "[Misc]\r\n"
    "LastPath=/home/a b/k.cfg\r\n"
    "\r\n"
    "[Last Model Run]\r\n"
    "  Macro Model Start Date = 1990q1  \r\n"
    "# a comment that must survive\r\n"
    "[Results]\r\n"
    "FontColor=-16777201\r\n"
    "Bold=7\r\n"
    "Italic=0\r\n"
    "FontSize=abc\r\n"
    "Charset=12x\r\n";
}  // namespace

TEST(Ini, LookupsAndDefaults) {
    IniFile ini;
    ini.parse(kSample);
    EXPECT_EQ(ini.getString("Misc", "LastPath", "-"), "/home/a b/k.cfg");
    EXPECT_EQ(ini.getString("misc", "lastpath", "-"), "/home/a b/k.cfg");  // names ignore case
    EXPECT_EQ(ini.getString("Last Model Run", "Macro Model Start Date", "-"), "1990q1");
    EXPECT_EQ(ini.getString("Misc", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.getString("Nowhere", "LastPath", "dflt"), "dflt");
    // A key of another section is not found in this one.
    EXPECT_EQ(ini.getString("Results", "LastPath", "dflt"), "dflt");

    struct IntCase { const char* key; long def; long want; };
    const IntCase ints[] = {
        {"FontColor", 0, -16777201},  // colours are signed decimal values
        {"FontSize", 7, 7},           // not a number: the default
        {"Charset", 1, 12},           // the leading number counts
        {"Missing", -1000, -1000},
    };
    for (const auto& c : ints) EXPECT_EQ(ini.getInt("Results", c.key, c.def), c.want) << c.key;
    EXPECT_TRUE(ini.getBool("Results", "Bold", false));  // any non-zero value is true
    EXPECT_FALSE(ini.getBool("Results", "Italic", true));
    EXPECT_TRUE(ini.getBool("Results", "Underline", true));
}

TEST(Ini, RewriteKeepsOrderAndCommentsAndAddsInOrder) {
    IniFile ini;
    ini.parse(kSample);
    ini.set("Results", "Bold", "1");
    ini.setInt("Results", "NewKey", -5);
    ini.set("Misc", "PanelTop", "1");
    ini.setBool("Options", "Flag", false);
    ini.set("Options", "Name With Blanks", "x y");
    EXPECT_EQ(ini.text(),
              "; written by hand\n"
              "[Misc]\n"
              "LastPath=/home/a b/k.cfg\n"
              "PanelTop=1\n"
              "[Last Model Run]\n"
              "  Macro Model Start Date = 1990q1  \n"
              "# a comment that must survive\n"
              "[Results]\n"
              "FontColor=-16777201\n"
              "Bold=1\n"
              "Italic=0\n"
              "FontSize=abc\n"
              "Charset=12x\n"
              "NewKey=-5\n"
              "[Options]\n"
              "Flag=0\n"
              "Name With Blanks=x y\n");
}

// A file read and written back reads back the same, whatever CRs end its
// lines (a line of "a=1\r\r\n" kept one CR in its text).
TEST(Ini, RewrittenTextReadsBackTheSame) {
    for (const std::string& text : {std::string("[S]\r\r\na=1\r\r\r\n; note\r\r\n"), std::string("[S]\ra=1\r\n\r\r\n"),
                                   std::string(kSample)}) {
        IniFile ini;
        ini.parse(text);
        IniFile again;
        again.parse(ini.text());
        EXPECT_EQ(again.text(), ini.text());
        EXPECT_EQ(ini.text().find("\r\n"), std::string::npos);
    }
    IniFile ini;
    ini.parse("[S]\r\r\na=1\r\r\n");
    EXPECT_EQ(ini.getString("S", "a", ""), "1");
    EXPECT_EQ(ini.text(), "[S]\na=1\n");
}

TEST(Ini, SaveAndLoadRoundTripAndMissingFile) {
    char dir[] = "/tmp/initestXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/KREG.INI";
    IniFile none;
    EXPECT_FALSE(none.load(path));
    EXPECT_EQ(none.getInt("Placement", "Top", -1000), -1000);

    IniFile ini;
    ini.set("Placement", "Width", "640");
    ini.set("Misc", "LastPath", "/a path/k.cfg");
    ASSERT_TRUE(ini.save(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "[Placement]\nWidth=640\n[Misc]\nLastPath=/a path/k.cfg\n");
    IniFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.getInt("Placement", "Width", 0), 640);
    EXPECT_EQ(back.text(), ini.text());
    // A folder that cannot be written: no file, no crash.
    EXPECT_FALSE(ini.save(std::string(dir) + "/no/such/dir/KREG.INI"));
    std::remove(path.c_str());
    rmdir(dir);
}
