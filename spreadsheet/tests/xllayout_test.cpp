// The xl sub-commands of formats, layout and VAM data on the in-memory
// spreadsheet: how the setting words are read (push-backs and defaults), the
// bounds of merge and freeze, the runs of vecwrite, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "command/tests/testkit.h"
#include "matrix/vamfile.h"
#include "series/tests/serieskit.h"
#include "series/workspace.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"
#include "spreadsheet/tests/xlfixture.h"
#include "spreadsheet/xlcmd.h"

namespace {

// The xl tests' sheet with the default font and fill of theExcel put back
// before and after each test.
struct XlLayout : XlSheetTest {
    void startSettings() override {
        theExcel.setFont(KFont());
        theExcel.setBackground("");
    }
    void endSettings() override { startSettings(); }
    std::vector<std::string> trace() {
        std::vector<std::string> t = fake->trace;
        fake->trace.clear();
        return t;
    }
};

TEST_F(XlLayout, FontSettingsReadOneTokenAtATime) {
    EXPECT_EQ(xl("font A 1 B 1 bold 1"), CMD_OK);  // the 1 is the size, not bold's value
    EXPECT_EQ(cell("B1").bold, 1);
    EXPECT_EQ(cell("B1").size, 1);
    EXPECT_EQ(xl("font A 1 A 1 bold no italic"), CMD_OK);
    EXPECT_EQ(cell("A1").bold, 0);
    EXPECT_EQ(cell("A1").italic, 1);
    EXPECT_EQ(xl("font A 2 A 2 size"), CMD_OK);
    EXPECT_EQ(cell("A2").size, 12);
    EXPECT_EQ(xl("font A 3 A 3 size14 right"), CMD_OK);
    EXPECT_EQ(cell("A3").size, 14);
    EXPECT_EQ(cell("A3").hAlign, -4152);
    EXPECT_EQ(xl("font A 4 A 4 point 9 underline ="), CMD_OK);
    EXPECT_EQ(cell("A4").size, 9);
    EXPECT_EQ(cell("A4").underline, -4119);
    EXPECT_EQ(xl("font A 5 A 5 underline vcenter"), CMD_OK);  // pushed back: single, then vcenter
    EXPECT_EQ(cell("A5").underline, 2);
    EXPECT_EQ(cell("A5").vAlign, -4108);
    // No underline must not come out as the single underline of an unknown mark.
    EXPECT_EQ(xl("font A 6 A 6 underline = underline no"), CMD_OK);
    EXPECT_EQ(cell("A6").underline, -4142);
    EXPECT_EQ(xl("font A 7 A 7 wrap"), CMD_OK);
    EXPECT_EQ(cell("A7").wrap, 1);
    EXPECT_EQ(xl("font A 7 A 7 wrap off"), CMD_OK);
    EXPECT_EQ(cell("A7").wrap, 0);
    EXPECT_EQ(xl("font A 8 A 8 RGB(1,2,3) TF(\"Courier New\")"), CMD_OK);
    // Colour numbers keep red in the low byte.
    EXPECT_EQ(cell("A8").color, 3 * 65536 + 2 * 256 + 1);
    EXPECT_EQ(cell("A8").font, "Courier New");
    // A separator without a number format sets nothing on the cells.
    fake->log.clear();
    EXPECT_EQ(xl("font A 9 A 9 separator"), CMD_OK);
    EXPECT_TRUE(fake->log.empty());
    EXPECT_EQ(out(), "");
}

TEST_F(XlLayout, AFontSettingAtTheEndOfTheInputEndsTheCommand) {
    // The end of the input after bold or underline is not handed back to the
    // reader, which would give the setting word again for ever.
    for (const char* text : {"font A 1 A 2 bold", "font A 1 A 2 underline", "font A 1 A 2 bold %\n"}) {
        ScriptText s(text);
        CmdSource src{s.fp};
        const CmdEntry e{"xl", Match::Exact, 0, xlCommand};
        xlCommand(&src, e);
        src.fp = nullptr;
        EXPECT_EQ(cell("A2").bold || cell("A2").underline != 0, true) << text;
    }
    // Nor after a setting whose value may follow (size, wrap, separator): a
    // missing add-file argument (%) ends the input there too.
    struct Ended {
        const char* text;
        const char* at;
        bool (*took)(const FakeCell&);
    } ended[] = {
        {"font A 3 A 3 size %\n", "A3", [](const FakeCell& c) { return c.size == 12; }},
        {"font A 4 A 4 point", "A4", [](const FakeCell& c) { return c.size == 12; }},
        {"font A 5 A 5 pitch %\n", "A5", [](const FakeCell& c) { return c.size == 12; }},
        {"font A 6 A 6 wrap %\n", "A6", [](const FakeCell& c) { return c.wrap == 1; }},
        {"font A 7 A 7 wrap", "A7", [](const FakeCell& c) { return c.wrap == 1; }},
        {"font A 8 A 8 bold separator %\n", "A8", [](const FakeCell& c) { return c.bold == 1; }},
    };
    for (const Ended& c : ended) {
        ScriptText s(c.text);
        CmdSource src{s.fp};
        const CmdEntry e{"xl", Match::Exact, 0, xlCommand};
        xlCommand(&src, e);
        src.fp = nullptr;
        EXPECT_TRUE(c.took(cell(c.at))) << c.text;
    }
}

TEST_F(XlLayout, FontAndBackgroundRefusals) {
    struct Case {
        const char* line;
        const char* first;  // the message before the syntax lines
        const char* syntax;
    } cases[] = {
        {"font A 1 B x", "\nError:  in \"xl font <col 1><row 1><col 2>\" command, next argument must be \"second row\".\n",
         "Syntax is\n\t\"xl font"},
        {"font A 1 B 1 bold (", "\nError:  in \"xl font <col 1><row 1><col 2><row 2>\" command, \nnext argument must be a "
                                "valid font setting (e.g. \"bold\").\n",
         "Syntax is\n\t\"xl font"},
        {"setfont RGB(1,2", "\nError:  in \"xl font\" command, \nthe RGB color syntax is incorrect (i.e. "
                            "\"RGB(<int1>,<int2>,<int3>)\").\n",
         "Syntax is\n\t\"xl font"},
        {"background A 1 B 1 bold", "\nError:  in \"xl background <col 1><row 1><col 2><row 2>\" command, \nnext "
                                    "argument must be a valid background setting (e.g. \"yellow\").\n",
         "Syntax is\n\t\"xl background <col 1><row 1><col 2><row 2><setting>\"\n\t\"Valid settings include\n\t\tNone"},
        {"background A 1 B 1 5", "\nError:  in \"xl background <col 1><row 1><col 2><row 2>\" command, \nnext argument "
                                 "must be a valid color setting.\n",
         "Syntax is\n\t\"xl background"},
        {"border A 1 B 1 thick sideways", "\nError:  in \"xl border <col 1><row 1><col 2><row 2>\" command, \nnext "
                                          "argument must be a valid border setting (e.g. \"off\").\n",
         "Syntax is\n\t\"xl border <col 1><row 1><col 2><row 2><setting>\"\n\t\"Valid settings include\n\t\t\"off\", "
         "color, style, weight, and position.\n"},
        // A stop code among the settings (a cancelled question: the missing
        // argument of a lone %) stops the command as a failure.
        {"font A 1 B 1 %", "\nError:  in \"xl font <col 1><row 1><col 2><row 2>\" command, \nnext argument "
                                   "must be a valid font setting (e.g. \"bold\").\n",
         "Syntax is\n\t\"xl font"},
        {"font A 1 B 1 bold %", "\nError:  in \"xl font <col 1><row 1><col 2><row 2>\" command, \nnext argument "
                                   "must be a valid font setting (e.g. \"bold\").\n",
         "Syntax is\n\t\"xl font"},
        {"font A 1 B 1 underline %", "\nError:  in \"xl font <col 1><row 1><col 2><row 2>\" command, \nnext argument "
                                   "must be a valid font setting (e.g. \"bold\").\n",
         "Syntax is\n\t\"xl font"},
        {"background A 1 B 1 yellow %", "\nError:  in \"xl background <col 1><row 1><col 2><row 2>\" command, \nnext "
                                           "argument must be a valid background setting (e.g. \"yellow\").\n",
         "Syntax is\n\t\"xl background"},
        {"border A 1 B 1 thick %", "\nError:  in \"xl border <col 1><row 1><col 2><row 2>\" command, \nnext "
                                      "argument must be a valid border setting (e.g. \"off\").\n",
         "Syntax is\n\t\"xl border"},
    };
    cap->h.setAnswer(HeadlessHost::Answer::Cancel);
    for (const Case& c : cases) {
        EXPECT_EQ(xl(c.line), CMD_ERR) << c.line;
        const std::string said = out();
        EXPECT_EQ(said.substr(0, std::string(c.first).size()), c.first) << c.line;
        EXPECT_NE(said.find(c.syntax), std::string::npos) << c.line << "\n" << said;
    }
    // Nothing after the command: nothing to do.
    EXPECT_EQ(xl("font"), CMD_OK);
    EXPECT_EQ(xl("background"), CMD_OK);
    EXPECT_EQ(out(), "");
}

TEST_F(XlLayout, SetfontAndSetbackgroundAreDefaults) {
    EXPECT_EQ(xl("setfont bold italic wrap"), CMD_OK);
    EXPECT_EQ(xl("write C 3 \"x\""), CMD_OK);
    EXPECT_EQ(cell("C3").bold, 1);
    EXPECT_EQ(cell("C3").italic, 1);
    EXPECT_EQ(trace().size(), 0u) << "no fill before xl setbackground";
    EXPECT_EQ(xl("setbackground yellow"), CMD_OK);
    EXPECT_EQ(xl("background A 1 B 2 yellow clear"), CMD_OK);
    EXPECT_EQ(trace(), (std::vector<std::string>{"setBackground A1:B2 65535", "setBackground A1:B2 -1"}));
    // The default fill goes on each cell written after it (a formula's cell
    // before the formula, as its font), until clear.
    EXPECT_EQ(xl("write D 4 \"y\""), CMD_OK);
    EXPECT_EQ(xl("formula E 4 \"=1\""), CMD_OK);
    EXPECT_EQ(trace(), (std::vector<std::string>{"setBackground D4:D4 65535", "setBackground E4:E4 65535",
                                                 "setFormula E4:E4 =1"}));
    EXPECT_EQ(xl("setbackground clear"), CMD_OK);
    EXPECT_EQ(xl("write D 5 \"z\""), CMD_OK);
    EXPECT_EQ(trace().size(), 0u);
}

TEST_F(XlLayout, BorderKeepsTheLastOfEachKind) {
    EXPECT_EQ(xl("border A 1 D 4 hairline thin red bottom dash"), CMD_OK);
    EXPECT_EQ(trace(), (std::vector<std::string>{"setBorder A1:D4 9 weight 2", "setBorder A1:D4 9 style -4115",
                                                 "setBorder A1:D4 9 color 255"}));
    // A word that begins with hair is a weight word, but only hairline is a weight.
    EXPECT_EQ(xl("border A 1 D 4 hair"), CMD_ERR);
    EXPECT_TRUE(trace().empty());
    EXPECT_EQ(xl("border A 1 D 4 off"), CMD_OK);
    EXPECT_EQ(trace(), (std::vector<std::string>{"setBorder A1:D4 0 style -4142"}));
}

TEST_F(XlLayout, Gridlines) {
    EXPECT_EQ(xl("gridlines off"), CMD_OK);
    EXPECT_EQ(xl("gridlines on red"), CMD_OK);
    EXPECT_EQ(xl("gridlines RGB(0,0,255)"), CMD_OK);
    EXPECT_EQ(trace(), (std::vector<std::string>{"setGridlines off", "setGridlines on", "setGridlineColor 255",
                                                 "setGridlineColor 16711680"}));
    out();
    EXPECT_EQ(xl("gridlines"), CMD_ERR);
    EXPECT_EQ(out(), "\nError:  Syntax is\n\txl gridlines [<on|off>] [<color>] \n");
    EXPECT_EQ(xl("gridlines purplish"), CMD_ERR);
    EXPECT_EQ(out(), "\nError:  Syntax is\n\txl gridlines [<on|off>] [<color>] \n");
    EXPECT_TRUE(trace().empty());
}

TEST_F(XlLayout, ColumnsAndRows) {
    for (const char* line : {"column width B 20", "column w C 15", "column wide 5 12", "row height 5 30"})
        EXPECT_EQ(xl(line), CMD_OK) << line;
    const FakeSheet& s = fake->sheetsById.at(sheet());
    EXPECT_EQ(s.widths.at(2), 20);
    EXPECT_EQ(s.widths.at(3), 15);
    EXPECT_EQ(s.widths.at(5), 12);
    EXPECT_EQ(s.heights.at(5), 30);
    out();
    const std::string colSyntax = "Syntax is\n\t\"xl column width <column> <width>\n\t\"xl column delete <column>\n";
    const std::string rowSyntax = "Syntax is\n\t\"xl row height <row> <height>\n\t\"xl row delete <row>\n";
    struct Case {
        const char* line;
        std::string said;
    } cases[] = {
        {"column", colSyntax},
        {"column width B", "\nError:  in \"xl column width <column>\" command,\nnext argument must specify the width.\n" +
                               colSyntax},
        {"column shrink B 2", "\nError:  in \"xl column\" command, next argument must specify a valid instruction.\n" +
                                  colSyntax},
        {"column 5 B", "\nError:  in \"xl column\" command, next argument must specify an instruction.\n" + colSyntax},
        {"row", rowSyntax},
        {"row height 5", "\nError:  in \"xl row height <row>\" command,\nnext argument must specify the height.\n" +
                             rowSyntax},
        {"row height x", "\nError:  in \"xl row height\", following argument must specify the row.\n" + rowSyntax},
    };
    cap->h.setAnswer(HeadlessHost::Answer::Cancel);
    for (const Case& c : cases) {
        EXPECT_EQ(xl(c.line), CMD_ERR) << c.line;
        EXPECT_EQ(out(), c.said) << c.line;
    }
}

TEST_F(XlLayout, MergeStaysInsideTheSheet) {
    EXPECT_EQ(xl("merge A 1 D 1"), CMD_OK);
    EXPECT_EQ(xl("merge A 1 D 1 off"), CMD_OK);
    std::vector<std::string> t = trace();
    EXPECT_EQ(t.at(1), "setMerged A1:D1 on");
    EXPECT_EQ(t.at(3), "setMerged A1:D1 off");
    for (const char* line : {"merge D 1 A 1", "merge A 2 B 1", "merge A 0 B 1", "merge A 1 B 1 on"}) {
        EXPECT_EQ(xl(line), CMD_ERR) << line;
        EXPECT_NE(out().find("Syntax is\n"), std::string::npos) << line;
    }
    EXPECT_TRUE(trace().empty());
}

TEST_F(XlLayout, FreezeChecksEveryPartGiven) {
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {
        {"freeze 3", true},       {"freeze B", true},      {"freeze B3", true},    {"freeze off", true},
        {"freeze 10 2", true},    {"freeze 10 2 A20", true}, {"freeze B3 A2 C5", true}, {"freeze C A", true},
        {"freeze 10 12", false},  {"freeze 10 10", false}, {"freeze 10 2 A5", false}, {"freeze 0", false},
        {"freeze 65537", false},  {"freeze B B", false},   {"freeze B3 B1", false},   {"freeze B3 A3", false},
        {"freeze C A B1", false}, {"freeze 10 A", false},  {"freeze B 2", false},    {"freeze IW", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xl(c.line), c.ok ? CMD_OK : CMD_ERR) << c.line;
        const std::string said = out();
        if (!c.ok) {
            EXPECT_EQ(said, "Syntax is\n\txl freeze <[r | c | rc | off]> [[r | c | rc] [rc]]>\n") << c.line;
        }
    }
    trace();
    EXPECT_EQ(xl("freeze 10 2 A20"), CMD_OK);
    const std::vector<std::string> t = trace();
    EXPECT_EQ(t.front(), "setFreezePanes off");
    EXPECT_EQ(t.at(1), "setScrollRow 2");
    EXPECT_EQ(t.back(), "setScrollRow 20");
    // The line ended before anything: the dispatcher fails the command.
    EXPECT_EQ(xl("freeze"), CMD_ERR);
    EXPECT_EQ(out(), "Syntax is\n\txl freeze <[r | c | rc | off]> [[r | c | rc] [rc]]>\n");
}

// A VAM file in slot v with the vector out (3 sectors) and the 5 x 3 matrix
// flows over 2000 to 2010; out holds 100 * sector + year index.
struct XlVam : XlLayout {
    VamFile* vam = nullptr;
    void SetUp() override {
        XlLayout::SetUp();
        FILE* f = std::fopen("t.cfg", "w");
        ASSERT_TRUE(f);
        std::fputs("2000 2010\nout 3 1 0 t.ttl\nflows 5 3 0 t.ttl t.ttl\n", f);
        std::fclose(f);
        { VamFile created("t", "t.cfg"); }
        vam = new VamFile("t", 1);
        ASSERT_TRUE(vam->isopen());
        banks['v' - 'a'] = vam;
        banktype['v' - 'a'] = 'v';
        ASSERT_EQ(vam->loadcmd("out", 'x', 0), 0);
        for (int t = 0; t < 11; ++t)
            for (int s = 1; s <= 3; ++s) vam->loadeddata()[t * 3 + s - 1] = static_cast<float>(100 * s + t);
        ASSERT_EQ(vam->store(), 0);
        cap->clear();
    }
    double number(const char* ref) { return cell(ref).value.number; }
};

TEST_F(XlVam, VecwriteSplitsRunsAndRestoresFdates) {
    setfdate(0, 1995);
    setfdate(1, 1996);
    fake->log.clear();
    EXPECT_EQ(xl("vecwrite v.out v(1-3) c(2 3 6) r(5) down 2000 2005"), CMD_OK) << out();
    long blocks = 0;
    for (const std::string& c : fake->log) blocks += c == "setNumbers";
    EXPECT_EQ(blocks, 2);  // columns 2-3 and column 6
    EXPECT_EQ(number("B5"), 100);
    EXPECT_EQ(number("C10"), 205);
    EXPECT_EQ(number("F5"), 300);
    EXPECT_EQ(number("F10"), 305);
    EXPECT_EQ(cell("F5").format, "0.00");
    EXPECT_EQ(fake->cell(sheet(), 5, 4).value.kind, CellValue::Empty);
    EXPECT_EQ(fdates[0], 1995);
    EXPECT_EQ(fdates[1], 1996);
}

TEST_F(XlVam, VecwriteRefusals) {
    struct Case {
        const char* line;
        const char* said;
    } cases[] = {
        {"vecwrite v.out v(1-3) c(2 3) r(5) down 2000 2005",
         "Error:  In xl vecwrite, when years run down the worksheet, the number of Excel columns\n selected (2) must "
         "equal the number of vector rows selected (3)\n"},
        {"vecwrite v.out v(1-3) c(2 3 6) r(5) up 2000 2005",
         "Error:  In xl vecwrite, direction must be \"right\", \"left\", \"up\", or \"down\".\n"},
        {"vecwrite v.out v(1 4) c(2 3) r(5) down 2000 2005",
         "Error:  In xl vecwrite, vector row 4 is out of bounds for v.out.\n"},
        {"vecwrite v.out v(1) c(2) r(5) down 1999 2005",
         "Error:  In xl vecwrite, first date for xl is before beginning of Vam bank.\n"},
        {"vecwrite v.out v(1) c(2) r(5) down 2000 2011", "Error:  In xl vecwrite, second date invalid in xl command.\n"},
        {"vecwrite v.flows v(1) c(2) r(5) down 2000 2001", "Error:  xl vecwrite only writes vectors.\n"},
        {"vecwrite q.out v(1) c(2) r(5) down 2000 2001",
         "Error:  In xl vecwrite, q is not a valid bank letter, or no bank loaded,\n or the specified bank is not a vam "
         "file.\n"},
        {"vecwrite out v(1) c(2) r(5) down 2000 2001",
         "Error:  In xl vecwrite, out has no bank letter and no default Vam file is assigned.\n"},
    };
    cap->h.setAnswer(HeadlessHost::Answer::Cancel);
    for (const Case& c : cases) {
        EXPECT_EQ(xl(c.line), CMD_ERR) << c.line;
        const std::string said = out();
        EXPECT_EQ(said.substr(0, std::string(c.said).size()), c.said) << c.line << "\n" << said;
        EXPECT_NE(said.find("Syntax for xl vecwrite:\n"), std::string::npos) << c.line;
    }
}

TEST_F(XlVam, VecreadTriesEverySectorAndFailsWhenOneFailed) {
    ASSERT_EQ(xl("vecwrite v.out v(3 2) c(2 3) r(5) down 2000 2010"), CMD_OK);
    // Sector 9 is beyond the vector: sector 1 after it is still read, and the
    // command fails although the last write succeeded.
    EXPECT_EQ(xl("vecread c(2 3) r(5) down v.out v(9 1) 2000 2010"), CMD_ERR);
    EXPECT_NE(out().find("\nError:  in xl, cannot write vector to vam bank.\n"), std::string::npos);
    ASSERT_EQ(vam->loadcmd("out", 'x', 0), 0);
    EXPECT_EQ(vam->loadeddata()[0 * 3 + 0], 200);
    EXPECT_EQ(vam->loadeddata()[10 * 3 + 0], 210);
    EXPECT_EQ(xl("vecread c(2) r(5) down out v(1) 2000 2010"), CMD_ERR);
    EXPECT_EQ(out(), "\nError:  in xl vecread, out has no bank letter and no default Vam file is assigned.\n");
}

TEST_F(XlVam, MatreadSetsListedElements) {
    ASSERT_EQ(xl("vecwrite v.out v(1-3) c(1) r(1-3) right 2000 2001"), CMD_OK);  // A1:B3 = 100 101 / 200 201 / 300 301
    EXPECT_EQ(xl("matread c(1 2) r(1 3) v.flows c(3 1) r(5 2) 2003"), CMD_OK) << out();
    ASSERT_EQ(vam->loadcmd("flows", 'y', 2003), 0);
    const float* m = vam->loadeddata();
    EXPECT_EQ(m[4 * 3 + 2], 100);  // row 5, column 3 from A1
    EXPECT_EQ(m[4 * 3 + 0], 101);  // row 5, column 1 from B1
    EXPECT_EQ(m[1 * 3 + 2], 300);  // row 2, column 3 from A3
    EXPECT_EQ(m[1 * 3 + 0], 301);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(xl("matread c(1) r(1) v.flows c(1) r(6) 2003"), CMD_ERR);
    EXPECT_EQ(out(), "\nError:  row index is out of bounds for Vam matrix.\n");
    EXPECT_EQ(xl("matread c(1) r(1) v.flows c(4) r(1) 2003"), CMD_ERR);
    EXPECT_EQ(out(), "\nError:  column index is out of bounds for Vam matrix.\n");
    EXPECT_EQ(xl("matread c(1 2) r(1) v.flows c(1) r(1) 2003"), CMD_ERR);
    EXPECT_EQ(out(), "The number of Excel columns (2) must equal the number of matrix columns(1)\n");
    EXPECT_EQ(xl("matread c(1) r(1) flows c(1) r(1) 2003"), CMD_ERR);
    EXPECT_EQ(out(), "\nError:  \"xl matread\" command works only with Vam files.\n");
    EXPECT_EQ(xl("matread c(1) r(1) v.out c(1) r(1) 2003"), CMD_ERR);
    EXPECT_EQ(out(), "\nError:  \"xl matread\" operates on a matrix.\n");
}

}  // namespace
