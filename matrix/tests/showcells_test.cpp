// The grid windows' texts without a window: cell texts of each view, the
// scientific form, typed numbers, the copy and paste texts, and the save of
// the grid's edits through the bank slot into the file.
#include <gtest/gtest.h>

#include "matrix/showcells.h"
#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"
#include "matrix/vamshow.h"

using namespace vamkit;

namespace {
// The value spells out its place: t is the period from 0 and k the float within that period's
// record, counted over the entries in file order. gdp takes k 0 to 2 and flows k 3 to 11, row by
// row, so flows (3,2) in 1993 is t 3, k 3 + 7 = 10, giving 311.25. The quarter is exact in a
// float, so the values can be compared with EXPECT_EQ.
float val(int t, long k) { return static_cast<float>(100 * t + k + 1) + 0.25f; }

// hist.vam in slot b: gdp (3 elements) and flows (3 x 3), 1990 to 1995.
VamFile* assignhist() {
    // The last two arguments before the closing must fit the dates: 1990 to 1995 is 6 periods, and
    // val is asked for the 3 + 9 floats of each.
    writetext("hist.vam", RawVam::build(1990, 1995,
                                        {{"gdp", 3, 1, 0, 'v', "sec.ttl", ""},
                                         {"flows", 3, 3, 0, 'm', "sec.ttl", "sec.ttl"}},
                                        6, val));
    // A title line holds the short title, then after a semicolon the long one. Mining has no long
    // form and the third element has no line at all, so the tests also meet both fallbacks.
    writetext("sec.ttl", "Agriculture;Agriculture, forestry and fishing\nMining\n");
    auto* v = new VamFile("hist", 1);
    banks[1] = v;
    // The type mark has to be set along with the pointer: showsave looks at it and refuses to save
    // when it is not 'v'.
    banktype[1] = 'v';
    return v;
}
}  // namespace

TEST(ShowCells, TextsOfTheVectorAndTheYearView) {
    TempFolder tmp;
    Captured cap;
    VamFile* v = assignhist();
    ASSERT_EQ(runshow(*v, "gdp", 1), 0);
    const ShowGrid& g = *ShowFm;
    struct Case {
        int row, col;
        const char* text;
    };
    // In the vector view row 0 holds the heading, column 0 the element numbers, column 1 the
    // titles and the periods start at column 2, so 1990 to 1995 are columns 2 to 7. Cell (2,4) is
    // element 2 in 1992: 200 + 1 + 1 + 0.25 = 202.25, set right in 10 characters. An element
    // without a title shows its number, and a cell past the last row or column gives an empty text
    // instead of failing.
    for (const Case& c : std::initializer_list<Case>{{0, 0, ""},
                                                     {0, 1, "gdp"},
                                                     {0, 2, "1990"},
                                                     {0, 7, "1995"},
                                                     {1, 0, "1"},
                                                     {1, 1, "Agriculture"},
                                                     {3, 1, "3"},
                                                     {1, 2, "      1.25"},
                                                     {2, 4, "    202.25"},
                                                     {4, 2, ""},
                                                     {1, 8, ""}})
        EXPECT_EQ(showcelltext(g, c.row, c.col, 2), c.text) << c.row << "," << c.col;
    // The last argument asks for the long title; a line without one gives its short title instead.
    EXPECT_EQ(showcelltext(g, 1, 1, 2, true), "Agriculture, forestry and fishing");
    EXPECT_EQ(showcelltext(g, 2, 1, 2, true), "Mining");
    // The fourth argument is the number of decimals. It changes the digits but not the width of
    // 10.
    EXPECT_EQ(showcelltext(g, 1, 2, 0), "         1");
    EXPECT_EQ(showcelltext(g, 1, 2, 4), "    1.2500");

    ASSERT_EQ(runshow(*v, "flows y 1993", 1), 0);
    // The grid is fetched from ShowFm again after the second runshow; the reference g belongs to
    // the earlier view and is not used from here on.
    const ShowGrid& y = *ShowFm;
    // The year view has two heading rows and two heading columns, so the values begin at (2,2),
    // and grid cell (r,c) is matrix element (r-1,c-1). Cell (2,2) is element (1,1) with k 3 in
    // period 3: 300 + 3 + 1 + 0.25 = 304.25.
    for (const Case& c : std::initializer_list<Case>{{0, 0, ""},
                                                     {1, 0, ""},
                                                     {0, 1, "flows"},
                                                     {1, 1, "1993"},
                                                     {0, 3, "2"},
                                                     {1, 2, "Agriculture"},
                                                     {2, 0, "1"},
                                                     {3, 1, "Mining"},
                                                     {2, 2, "    304.25"},
                                                     {4, 3, "    311.25"}})
        EXPECT_EQ(showcelltext(y, c.row, c.col, 2), c.text) << c.row << "," << c.col;
    int t = 0, c = 0;
    // A heading cell has no element behind it and gives false. For grid cell (4,3) the numbers
    // handed back are the element's own, 3 and 2, counted from 1.
    EXPECT_FALSE(showvaluecell(y, 1, 2, t, c));
    ASSERT_TRUE(showvaluecell(y, 4, 3, t, c));
    EXPECT_EQ(t, 3);
    EXPECT_EQ(c, 2);

    ASSERT_EQ(runshow(*v, "flows r 2", 1), 0);
    EXPECT_EQ(showcelltext(*ShowFm, 0, 1, 2), "flows r2");
    ASSERT_EQ(runshow(*v, "flows c 3", 1), 0);
    EXPECT_EQ(showcelltext(*ShowFm, 0, 1, 2), "flows c3");
}

TEST(ShowCells, ScientificFormHasSevenDigitsAndFourExponentDigits) {
    struct Case {
        double v;
        const char* text;
    };
    // The mantissa is rounded, not cut, and rounding may carry into the exponent: 9.9999999e10
    // would become 10.000000E+0010 and has to come out as 1.000000E+0011. Zero takes a plus sign
    // and a zero exponent.
    for (const Case& c : std::initializer_list<Case>{{1234.5678, "1.234568E+0003"},
                                                     {0.0, "0.000000E+0000"},
                                                     {-0.00012345678, "-1.234568E-0004"},
                                                     {1e-300, "1.000000E-0300"},
                                                     {9.9999999e10, "1.000000E+0011"}})
        EXPECT_EQ(scientific7(c.v), c.text);
}

TEST(ShowCells, TypedNumbers) {
    struct Case {
        const char* text;
        bool ok;
        double v;
    };
    // Blanks and tabs around the number are accepted, but the rest must be one whole number: an
    // exponent without digits, a second number or trailing letters are refused. "inf" and "nan"
    // are refused too, although strtod would take them.
    for (const Case& c : std::initializer_list<Case>{{"12.5", true, 12.5},
                                                     {"  -3 ", true, -3},
                                                     {"\t.5", true, 0.5},
                                                     {"1e3", true, 1000},
                                                     {"2.E-1", true, 0.2},
                                                     {"", false, 0},
                                                     {"   ", false, 0},
                                                     {"abc", false, 0},
                                                     {"12x", false, 0},
                                                     {"1 2", false, 0},
                                                     {"1e", false, 0},
                                                     {"inf", false, 0},
                                                     {"nan", false, 0},
                                                     {".", false, 0},
                                                     {"-", false, 0}}) {
        double v = -99;
        EXPECT_EQ(readnumber(c.text, v), c.ok) << c.text;
        // After a refusal the test leaves open what v holds, so callers should go by the result
        // first.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.v) << c.text;
        }
    }
}

TEST(ShowCells, PastedTextSplitsIntoLinesAndFields) {
    using L = std::vector<std::vector<std::string>>;
    struct Case {
        const char* text;
        L lines;
    };
    // CR LF, CR and LF each end a line, an empty line stays as a line without fields, and a line
    // feed at the very end adds no further line. A run of blanks is one separator and blanks
    // beside a comma belong to it, while two commas enclose an empty field and a trailing comma
    // leaves one. Quotes keep blanks and commas inside a field; an unclosed quote runs to the end.
    for (const Case& c : std::initializer_list<Case>{
             {"1\t2\r\n3\t4", {{"1", "2"}, {"3", "4"}}},
             {"1\r2\n3", {{"1"}, {"2"}, {"3"}}},
             {"1,,2", {{"1", "", "2"}}},
             {"1, 2   3", {{"1", "2", "3"}}},
             {"  5 ,6,", {{"5", "6", ""}}},
             {",7", {{"", "7"}}},
             {"\"a b\",\"c,d\" 8", {{"a b", "c,d", "8"}}},
             {"1\n\n2\n", {{"1"}, {}, {"2"}}},
             {"\"open", {{"open"}}},
         })
        EXPECT_EQ(pastefields(c.text), c.lines) << c.text;
}

TEST(ShowCells, CopiedText) {
    // The stub pads its texts with blanks, so the expected results also show that copiedtext trims
    // them. Heading cells keep their text even when the scientific form is asked for.
    auto cell = [](int r, int c, bool sci) {
        if (sci && r > 0 && c > 0) return scientific7(1234.5678);
        return "  r" + std::to_string(r) + "c" + std::to_string(c) + " ";
    };
    CopyOptions none{false, false, false, false};
    EXPECT_EQ(copiedtext("Cap", 2, 3, 2, 3, none, cell), "r2c3");
    CopyOptions all{true, true, true, false};
    // With the first three options on, a single selected cell brings the caption and the heading
    // rows and columns with it. The caption ends in a bare line feed, rows are parted by CR LF,
    // and nothing follows the last row.
    EXPECT_EQ(copiedtext("Cap", 2, 2, 2, 2, all, cell), "Cap\nr0c0\tr0c1\tr0c2\r\nr1c0\tr1c1\tr1c2\r\nr2c0\tr2c1\tr2c2");
    CopyOptions sci{false, false, false, true};
    EXPECT_EQ(copiedtext("Cap", 1, 1, 2, 1, sci, cell), "1.234568E+0003\r\n1.234568E+0003");
}

TEST(ShowCells, SaveGoesThroughTheSlotIntoTheFile) {
    TempFolder tmp;
    Captured cap;
    VamFile* v = assignhist();
    ASSERT_EQ(runshow(*v, "gdp", 1), 0);
    ShowGrid& g = *ShowFm;
    EXPECT_EQ(showsave(g), 0);  // nothing changed: nothing done
    cap.clear();
    ASSERT_EQ(g.setvalue(1, 1, 12.5f), 0);
    ASSERT_EQ(v->unload(), 0);  // another command used the view meanwhile
    // The save has to work although the view was unloaded after the edit, and it has to do so
    // without printing anything.
    EXPECT_EQ(showsave(g), 0);
    EXPECT_FALSE(g.changed);
    EXPECT_EQ(cap.text(), "");
    ASSERT_EQ(v->loadcmd("gdp", 'x', 0), 0);
    EXPECT_EQ(v->viewat(1, 1), 12.5f);
    // The neighbouring period keeps its value from the file: viewat takes the period first, so
    // this is val(1, 0) = 101.25. A save that wrote the edit into the wrong period would show
    // here.
    EXPECT_EQ(v->viewat(2, 1), val(1, 0));

    // Another bank in the slot, then an empty slot: the edits stay.
    g.setvalue(2, 2, 7.0f);
    banktype[1] = 'w';
    EXPECT_EQ(showsave(g), -1);
    EXPECT_EQ(cap.text(), "The bank assigned as b has changed.  Cannot save changes.\n");
    banktype[1] = ' ';
    cap.clear();
    EXPECT_EQ(showsave(g), -1);
    EXPECT_EQ(cap.text(), "Bank b no longer assigned.  Cannot save changes.\n");
    // A refused save leaves the changed mark set, so the edits still count as unsaved.
    EXPECT_TRUE(g.changed);
    // The mark is put back to match the VamFile that is still in the slot.
    banktype[1] = 'v';
}
