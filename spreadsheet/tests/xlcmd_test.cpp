// The xl command on the in-memory spreadsheet: the sub-command table, the
// argument readers, writing and reading cells, series and dates, missing-value
// settings, mkseries and modify, and the Excel methods behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "command/tests/testkit.h"
#include "series/getseries.h"
#include "series/tests/serieskit.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"
#include "spreadsheet/tests/xlfixture.h"
#include "spreadsheet/xlcmd.h"

namespace {

// The xl tests' sheet with the missing-value codes, frequency and last names
// of theExcel back at their start values.
struct XlFixture : XlSheetTest {
    // The tests work on the one global theExcel, so codes, symbol, frequency or held names set by
    // one test would otherwise still be there in the next. The DispatchTable test, for one, ends
    // with the frequency at 12.
    void startSettings() override {
        theExcel.clearMissing();
        theExcel.setMissingSymbol(-0.000001f);
        theExcel.setFrequency(1);
        theExcel.setLastString("");
        theExcel.setSeriesName("");
    }
    // Only the value is replaced; a format given to the cell beforehand stays, which the C3 check
    // in WriteTextsAndNumbers depends on.
    void put(const char* ref, CellValue v) { cell(ref).value = std::move(v); }
    // Uses EXPECT and not ASSERT because a fatal gtest assertion needs a function returning void.
    // After a failed lookup the caller therefore still gets the buffer and goes on, so its own
    // value checks may fail as well.
    std::vector<float> series(const char* name) {
        std::vector<float> v(WORKLEN, 0);
        EXPECT_EQ(getseries(name, v.data(), nullptr, nullptr, 0), 0) << name;
        return v;
    }
    // Serial day of 1 January of a year (days from 1899-12-30).
    static double jan1(int y) {
        // Adds the lengths of the whole years from 1900 up to y. Day 0 is 1899-12-30, so 1 January
        // 1900 is day 2, hence the final + 2. For 1990 that is 90 * 365 + 22 leap days + 2 =
        // 32874; 1900 itself is no leap year by the century rule. Years before 1900 are not
        // handled and all give 2.
        double d = 0;
        for (int k = 1900; k < y; ++k) d += (k % 4 == 0 && (k % 100 != 0 || k % 400 == 0)) ? 366 : 365;
        return d + 2;
    }
};

}  // namespace

// The sub-command words in their table order: exact words, prefixes of at
// least n letters, words that begin with a text; everything else refused.
TEST_F(XlFixture, DispatchTable) {
    // The text in said is compared exactly and as a whole. Where a sub-command fails inside its
    // own handler, the inner message comes first and the caller's line after it, as in the "mod"
    // and "mks" cases. "mo" is too short for modify, "mod" is enough, and "modifyx" fails because
    // it runs on past the word.
    struct Case {
        const char* line;
        int status;
        const char* said;
    } cases[] = {
        {"mo", -1, "\nError:  \"mo\" is not a valid argument in xl.\n"},
        {"modifyx", -1, "\nError:  \"modifyx\" is not a valid argument in xl.\n"},
        {"mod", -1, "\nError:  invalid command in \"xl modify.\"\nError:  in \"xl modify\".\n"},
        {"mks", -1,
         "\nError:  in \"xl mkseries column\", the first argument must provide the frequency.\n"
         "Error:  in \"xl mkseries\".\n"},
        {"Create", -1, "\nError:  \"Create\" is not a valid argument in xl.\n"},
        {"\"open\"", -1, "\nError:  \"open\" is not a valid argument.\n"},
        {"", -1, "\nError:  \"\" is not a valid argument.\n"},
        {"condfor", -1, "\nError:  \"condfor\" is not a valid argument in xl.\n"},
        {"vecread v.out 1", -1,
         "The Excel group must be preceeded by a c\nThe Excel column group must be preceeded by a c or a C\n"},
        {"setfreq 4", 0, ""},
        {"setfrXYZ 12", 0, ""},
        {"setfrequency 13", -1, "Error:  in xl setfreqency, a valid frequency must be specified.\n"},
        {"clear nothing", -1, "Error:  illegal argument in \"xl clear\".\n"},
        {"open 5", -1, "\nError:  in \"xl open\" line; argument 5 is not valid.\n\n"},
        {"name Sheet2", -1, "\nError:  syntax is \"xl name <ws|ch> <name>\".\nPlease include \"ws\" or \"ch\"\n"},
        {"formula", -1, "Syntax is\n\txl formula <column> <row> \"<formula>\"\n\t\t\"such as \"=sum(A1:A10)\"\n"},
        {"formula D x", -1,
         "\nError:  in \"xl formula <col 1>\" command, next argument must be \"row\".\n"
         "Syntax is\n\txl formula <column> <row> \"<formula>\"\n\t\t\"such as \"=sum(A1:A10)\"\n"},
    };
    // The cases run in order on the same sheet and settings, so a new case that changes state can
    // affect those below it. Each out() hands over the text printed since the last call, which
    // keeps one case's messages out of the next comparison.
    for (const Case& c : cases) {
        EXPECT_EQ(xl(c.line), c.status) << c.line;
        EXPECT_EQ(out(), c.said) << c.line;
    }
    // "setfreq 4" and then "setfrXYZ 12" both took effect, which shows that only the beginning of
    // that word counts. The refused 13 left the 12 in place.
    EXPECT_EQ(theExcel.getFrequency(), 12);
}

TEST_F(XlFixture, ArgumentReaders) {
    // A column number from 1 to 256 becomes lower-case letters, while letters given as such come
    // back in upper case. 52 is still "az" (26 + 26), 53 starts "ba", and 256 is 9 * 26 + 22, the
    // letters i and v.
    struct Col {
        const char* text;
        int result;
        const char* letters;
    } cols[] = {{"27", 0, "aa"}, {"52", 0, "az"}, {"53", 0, "ba"}, {"256", 0, "iv"}, {"1", 0, "a"},
                {"257", -1, ""}, {"0", -1, ""},   {"b", 0, "B"},    {"ab", 0, "AB"}, {"\"c\"", 0, "C"},
                {"(", -1, ""}};
    for (const Col& c : cols) {
        ScriptText s(std::string(c.text) + "\n");
        // The source reads from the script's open file, so the ScriptText has to be declared first
        // and stay alive as long as the source is used.
        CmdSource src{s.fp};
        std::string col;
        int kind = 0;
        EXPECT_EQ(xlColumnArg(&src, col, kind), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(col, c.letters) << c.text;
        }
    }
    // Refused columns print nothing here; the reader only returns -1, and any message is up to its
    // caller.
    EXPECT_EQ(out(), "");

    // 65536 is the last row taken, and only a number above it prints a message. A negative number
    // or a word is refused silently, while 0 passes this reader.
    struct Row {
        const char* text;
        int result;
        const char* said;
    } rows[] = {{"65537", -1, "\nError:  invalid row:  65537.\n"},
                {"65536", 0, ""},
                {"0", 0, ""},
                {"-3", -1, ""},
                {"x", -1, ""}};
    for (const Row& r : rows) {
        ScriptText s(std::string(r.text) + "\n");
        CmdSource src{s.fp};
        std::string row;
        int kind = 0;
        EXPECT_EQ(xlRowArg(&src, row, kind), r.result) << r.text;
        EXPECT_EQ(out(), r.said) << r.text;
    }

    {
        // Both calls read from the same source, each taking one word: "dn" gives 'd' although it
        // is not one of the full direction words, then "x" is refused with the message.
        ScriptText s("dn x\n");
        CmdSource src{s.fp};
        char d = 0;
        EXPECT_EQ(xlDirectionArg(&src, d), 0);
        EXPECT_EQ(d, 'd');
        EXPECT_EQ(xlDirectionArg(&src, d), -1);
        EXPECT_EQ(out(), "\nError:  invalid direction!  \nValid directions are \"down\", \"right\", \"up\", or \"left\".\n");
    }
    {
        // One date is a range of one period; a second date before the first fails.
        ScriptText s("1995 x\n");
        CmdSource src{s.fp};
        // The start values differ from the dates in the script, so the checks can tell a date that
        // was set from one left alone. The result is 1 when a date was read, 0 when the line has
        // none, and -1 for a bad range.
        KDate a(1990.0f), b(2000.0f);
        EXPECT_EQ(xlDatesArg(&src, a, b), 1);
        EXPECT_EQ(a.year, 1995);
        EXPECT_EQ(b.year, 1995);
        ScriptText t("2000 1990\n");
        CmdSource src2{t.fp};
        EXPECT_EQ(xlDatesArg(&src2, a, b), -1);
        ScriptText u("\n");
        CmdSource src3{u.fp};
        KDate c(1990.0f), d(2000.0f);
        // With no date on the line the caller's values must stay as they were, because the
        // caller's default range is passed in through them.
        EXPECT_EQ(xlDatesArg(&src3, c, d), 0);
        EXPECT_EQ(c.year, 1990);
        EXPECT_EQ(d.year, 2000);
    }
    {
        // The vector is used again for each script, and the limit of 500 is exclusive: 1-499 fits,
        // while 1-500 is refused as too large. The capital C passes as the group letter, since
        // that script fails on its size and not on its letter.
        std::vector<int16_t> g;
        ScriptText s("c (1-3 7)\n");
        CmdSource src{s.fp};
        EXPECT_EQ(xlGroupArg(&src, 500, "c", g), 0);
        EXPECT_EQ(g, (std::vector<int16_t>{1, 2, 3, 7}));
        ScriptText t("r (1-3)\n");
        CmdSource src2{t.fp};
        EXPECT_EQ(xlGroupArg(&src2, 500, "c", g), -1);
        EXPECT_EQ(out(), "The Excel group must be preceeded by a c\n");
        ScriptText u("C (1-500)\n");
        CmdSource src3{u.fp};
        EXPECT_EQ(xlGroupArg(&src3, 500, "c", g), -1);
        EXPECT_EQ(out(), "\nError:  the specified group is too large.\n");
        ScriptText v("c (1-499)\n");
        CmdSource src4{v.fp};
        EXPECT_EQ(xlGroupArg(&src4, 500, "c", g), 0);
        EXPECT_EQ(g.size(), 499u);
    }
}

TEST_F(XlFixture, WriteTextsAndNumbers) {
    // A quoted number is still stored as a number, but the cell gets the text format "@".
    EXPECT_EQ(xl("write A 1 \"12.5\""), 0);
    EXPECT_EQ(cell("A1").value.kind, CellValue::Number);
    EXPECT_DOUBLE_EQ(cell("A1").value.number, 12.5);
    EXPECT_EQ(cell("A1").format, "@");
    // A text becomes a number only if all of it reads as one, so "12a", "1-2" and "1.2.3" stay
    // texts, as does a lone sign. The eleven digits of 99999999999 also stay text. Every case
    // writes to B2, so each must fully replace the kind left by the one before.
    struct Case {
        const char* text;
        CellValue::Kind kind;
        double number;
    } cases[] = {{"12", CellValue::Number, 12},     {"-3", CellValue::Number, -3}, {"12a", CellValue::Text, 0},
                 {"1-2", CellValue::Text, 0},       {"+", CellValue::Text, 0},     {"1.2.3", CellValue::Text, 0},
                 {"99999999999", CellValue::Text, 0}, {"abc", CellValue::Text, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(xl(std::string("write B 2 \"") + c.text + "\""), 0) << c.text;
        EXPECT_EQ(cell("B2").value.kind, c.kind) << c.text;
        if (c.kind == CellValue::Number) EXPECT_DOUBLE_EQ(cell("B2").value.number, c.number);
        else EXPECT_EQ(cell("B2").value.text, c.text);
    }
    // The empty text empties the cell and sets no format.
    cell("C3").format = "0.00";
    put("C3", CellValue::num(4));
    EXPECT_EQ(xl("write C 3 \"\""), 0);
    EXPECT_EQ(cell("C3").value.kind, CellValue::Empty);
    EXPECT_EQ(cell("C3").format, "0.00");
    EXPECT_EQ(out(), "");
}

TEST_F(XlFixture, WriteSeriesInFourDirections) {
    // Position 0 of the workspace is 1990, so x holds 1 to 5 for 1990 to 1994 with 1991 missing,
    // and everything later is missing too.
    std::vector<float> v(WORKLEN, MISSING);
    for (int i = 0; i < 5; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    v[1] = MISSING;
    ASSERT_GE(wsaddser("x", v.data()), 0);

    // Going up from row 7, 1990 lands in B7, 1991 in B6 and 1994 in B3. The out() after << is
    // evaluated only when the check fails, so on success it does not empty the gathered text.
    EXPECT_EQ(xl("write B 7 up x 1990 1994"), 0) << out();
    EXPECT_DOUBLE_EQ(cell("B7").value.number, 1);
    EXPECT_DOUBLE_EQ(cell("B5").value.number, 3);
    EXPECT_DOUBLE_EQ(cell("B3").value.number, 5);
    // The missing second value shows the symbol in a text cell.
    EXPECT_EQ(cell("B6").format, "@");
    // The symbol is held as a float while the cell holds a double, so the cell value is brought
    // back to float before comparing.
    EXPECT_FLOAT_EQ(static_cast<float>(cell("B6").value.number), -0.000001f);
    EXPECT_EQ(cell("B5").format, "0.00");

    EXPECT_EQ(xl("print missing \"NA\""), 0);
    // Five values leftward from E end exactly in column A, the last one that fits. The missing
    // 1991 value in D2 now shows the text symbol set just above.
    EXPECT_EQ(xl("write E 2 left x 1990 1994"), 0) << out();
    EXPECT_DOUBLE_EQ(cell("E2").value.number, 1);
    EXPECT_DOUBLE_EQ(cell("A2").value.number, 5);
    EXPECT_EQ(cell("D2").value.text, "NA");

    // Five values leftward from C would run past column A. The range has to be checked before
    // anything is sent, so neither the number of backend calls nor the number of cells may change;
    // a late check would leave a half-written row.
    const long before = fake->calls();
    const size_t cellsBefore = fake->sheetsById[sheet()].cells.size();
    EXPECT_EQ(xl("write C 2 left x 1990 1994"), -1);
    EXPECT_EQ(out(), "\nError:  in Excel::ColMinusOne().\n\nCannot access column before 'A'.\n");
    EXPECT_EQ(fake->calls(), before);
    EXPECT_EQ(fake->sheetsById[sheet()].cells.size(), cellsBefore);

    // Without dates the print range decides; the print decimals, when given
    // and below 10, set the number format.
    tdates[0] = 1990;
    tdates[1] = 1991;
    decsgiven = 1;
    prdecs = 3;
    EXPECT_EQ(xl("write H 1 down x"), 0) << out();
    EXPECT_EQ(cell("H1").format, "0.000");
    EXPECT_EQ(cell("H3").value.kind, CellValue::Empty);
    prdecs = 12;
    EXPECT_EQ(xl("write I 1 down x"), 0) << out();
    EXPECT_EQ(cell("I1").format, "0.00");
    // These print settings are globals outside theExcel, so the flag is switched off here to keep
    // the later writes on the default format.
    decsgiven = 0;

    // A series of another frequency, and dates outside the workspace.
    ASSERT_EQ(wssetfreq(4), 4);
    ASSERT_GE(wsaddser("q", v.data()), 0);
    struct Case {
        const char* line;
        const char* said;
    } cases[] = {
        {"write B 2 down q 1990 1991", "\nError:  frequency of dates for xl command does not match frequency of series.\n"},
        {"write B 2 down q 1980.1 1981.1", "\nError:  First date for xl is before beginning of workspace bank.\n"},
        {"write B 2 down nosuch 1990 1991", "\nnosuch can't be found.\nError:  cannot find nosuch.\n"},
        {"write B 2 down 1990 2050", "\nError:  second date invalid in xl command.\n"},
        {"write B 2 sideways x", "\nError:  invalid direction!  \nValid directions are \"down\", \"right\", \"up\", or \"left\".\n"
                                 "\nError:  in \"xl write column row\", following argument must\n"
                                 "specify the direction:  \"down\", \"right\", \"up\", or \"left\".\n"},
        {"write B 2 down 2000 1990", "\nError:  in \"xl write column row direction\", following arguments must\n"
                                     "specify the starting and ending dates.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xl(c.line), -1) << c.line;
        EXPECT_EQ(out(), c.said) << c.line;
    }
    // The last observation plus one is still a place of the buffer.
    EXPECT_EQ(xl("write B 2 down 2029 2030"), 0) << out();
}

TEST_F(XlFixture, WriteDatesAndReadThemBack) {
    // An annual date series down, then read back as the date buffer.
    EXPECT_EQ(xl("write A 2 down 1990 2000"), 0) << out();
    for (int y = 1990; y <= 2000; ++y) {
        const std::string ref = "A" + std::to_string(y - 1988);
        EXPECT_EQ(cell(ref.c_str()).value.kind, CellValue::Date) << ref;
        EXPECT_DOUBLE_EQ(cell(ref.c_str()).value.number, jan1(y)) << ref;
    }
    // B2 to B12 get 100 to 110, one beside each date. The same cells are read twice, first with a
    // range given on the line and then by the dates read from the sheet; both must give the same
    // series.
    for (int i = 0; i < 11; ++i) put(("B" + std::to_string(i + 2)).c_str(), CellValue::num(100 + i));
    EXPECT_EQ(xl("read B 2 down gdp2 1990 2000"), 0) << out();
    // A2 to F9 spans several rows and several columns, and dates can only be read along one line
    // of cells.
    EXPECT_EQ(xl("read A 2 date F 9"), -1);
    EXPECT_EQ(out(), "\nError:  in \"xl read column1 row1 date column2 row2\", either a single row or single column must "
                     "be specified.\n");
    EXPECT_EQ(xl("read A 2 date A 12"), 0) << out();
    // After a read the current date is the last one in the range, here the 2000 in A12.
    EXPECT_EQ(theExcel.getYear(), "2000");
    EXPECT_EQ(xl("read B 2 down gdp3 xldates"), 0) << out();
    const std::vector<float> g2 = series("gdp2"), g3 = series("gdp3");
    EXPECT_EQ(curfreq, 1);
    for (int i = 0; i < 40; ++i) {
        if (i <= 10) EXPECT_FLOAT_EQ(g2[static_cast<size_t>(i)], static_cast<float>(100 + i));
        else EXPECT_TRUE(ismissing(g2[static_cast<size_t>(i)])) << i;
        // Compared exactly, including the positions after 2000, so the missing values must agree
        // as well and not only the eleven that were read.
        EXPECT_EQ(g2[static_cast<size_t>(i)], g3[static_cast<size_t>(i)]) << i;
    }
    // The f range comes back after the read.
    EXPECT_EQ(fdates[0], -1);

    // A dated read places each value at its date: the dates out of order.
    put("A3", CellValue{CellValue::Date, jan1(1995), {}});
    put("A4", CellValue{});
    EXPECT_EQ(xl("read A 2 date A 4"), 0);
    EXPECT_EQ(theExcel.dateCount(), 3u);
    EXPECT_EQ(xl("read B 2 down late xldates"), 0) << out();
    const std::vector<float> late = series("late");
    EXPECT_FLOAT_EQ(late[0], 100);
    EXPECT_FLOAT_EQ(late[5], 101);
    EXPECT_TRUE(ismissing(late[1]));
    EXPECT_TRUE(ismissing(late[6]));
}

TEST_F(XlFixture, ReadIntoExistingSeriesKeepsTheRest) {
    std::vector<float> v(WORKLEN, MISSING);
    // The old values are 1000 plus the position, so 1992 to 1994 are positions 2 to 4, and their
    // neighbours 1001 and 1005 show whether the read touched anything outside its range.
    for (int i = 0; i < 40; ++i) v[static_cast<size_t>(i)] = 1000.0f + static_cast<float>(i);
    ASSERT_GE(wsaddser("gdp", v.data()), 0);
    put("B3", CellValue::num(7));
    put("B4", CellValue{});
    put("B5", CellValue::str("NA"));
    // Until "NA" is declared a missing code, a text in the range makes the read fail and names its
    // cell. After that both "NA" and the empty B4 take the replacement value -5.
    EXPECT_EQ(xl("read B 3 down gdp 1992 1994"), -1);
    EXPECT_EQ(out(), "\nError:  in XL read; got bad value.\nIn Excel file, Column B, Row 5.\n");
    EXPECT_EQ(xl("missing NA"), 0);
    EXPECT_EQ(xl("replace \"-5\""), 0);
    EXPECT_EQ(xl("read B 3 down gdp 1992 1994"), 0) << out();
    const std::vector<float> g = series("gdp");
    EXPECT_FLOAT_EQ(g[1], 1001);
    EXPECT_FLOAT_EQ(g[2], 7);
    EXPECT_FLOAT_EQ(g[3], -5);
    EXPECT_FLOAT_EQ(g[4], -5);
    EXPECT_FLOAT_EQ(g[5], 1005);
    // A bank letter that no bank answers.
    EXPECT_EQ(xl("read B 3 down q.gdp 1992 1994"), -1);
    EXPECT_EQ(out(), "\nError:  bank not open in the xl command.\n");
    // This test has read no dates, so the check needs a date buffer that is empty when the test
    // starts.
    EXPECT_EQ(xl("read B 3 down gdp xldates"), -1);
    EXPECT_EQ(out(), "\nError:  in \"xl read <column> <row> <direction> <series name> [xldates]\"\n"
                     "        no xl dates have been set.\n");
}

TEST_F(XlFixture, MissingCodesReplaceAndSymbol) {
    // The second, equal code is accepted but not stored again, so the count stays at 1.
    EXPECT_EQ(xl("missing NA"), 0);
    EXPECT_EQ(xl("missing NA"), 0);
    EXPECT_EQ(theExcel.missingCount(), 1);
    EXPECT_EQ(xl("missing -99"), 0);
    EXPECT_EQ(xl("missing ?"), 0);
    EXPECT_EQ(theExcel.missingCount(), 3);
    // missingCode counts from 0 while the printed list counts from 1. The unquoted -99 is held as
    // a float, "NA" and "?" as texts.
    EXPECT_FLOAT_EQ(std::get<float>(theExcel.missingCode(1)), -99.0f);
    EXPECT_EQ(xl("missing - NA"), -1);
    const std::string list = "\nList of missing value codes:\n1\tNA\n2\t-99\n3\t?\n\n";
    EXPECT_EQ(out(), "\nError:  \"xl missing\" must be followed by a valid\nargument, e.g. \"NA\", 0.0, ?, ....\n" + list);
    // The bare command prints the same message and list as the refused one above, but returns 0.
    EXPECT_EQ(xl("missing"), 0);
    EXPECT_EQ(out(), "\nError:  \"xl missing\" must be followed by a valid\nargument, e.g. \"NA\", 0.0, ?, ....\n" + list);
    // Three codes are held already, so these seven fill the list to its limit of ten and the next
    // one must fail.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(xl("missing c" + std::to_string(i)), 0);
    EXPECT_EQ(xl("missing c11"), -1);
    EXPECT_EQ(out(), "Error:  cannot have more than 10 different entries for \"xl missing\".\n"
                     "You can clear the list with \"xl clear missing\".\n");

    // A negative replacement has to be quoted; the bare -5 is refused. Clearing the codes also
    // puts the replacement value back to its start value.
    EXPECT_EQ(xl("replace -5"), -1);
    EXPECT_EQ(out(), "Error:  illegal argument in \"xl replace\".  Argument must be a number.\n");
    EXPECT_EQ(xl("replace \"-5\""), 0);
    EXPECT_FLOAT_EQ(theExcel.replaceValue(), -5.0f);
    EXPECT_EQ(xl("clear missing"), 0);
    EXPECT_EQ(theExcel.missingCount(), 0);
    EXPECT_FLOAT_EQ(theExcel.replaceValue(), -0.000001f);

    // An empty symbol is stored as a single blank, and the bare "print missing" then shows it
    // between quotes.
    EXPECT_EQ(xl("print missing \"\""), 0);
    EXPECT_EQ(std::get<std::string>(theExcel.missingSymbolValue()), " ");
    EXPECT_EQ(xl("print missing"), 0);
    EXPECT_EQ(out(), "\nxl will print missing values as \" \"\n");
    EXPECT_EQ(xl("print missing 0"), 0);
    EXPECT_FLOAT_EQ(std::get<float>(theExcel.missingSymbolValue()), 0.0f);
    // The two failed lines are read together by one out(), so their messages appear one after the
    // other in the expected text.
    EXPECT_EQ(xl("print"), -1);
    EXPECT_EQ(xl("print symbols"), -1);
    EXPECT_EQ(out(), "\nError:  \"xl print\" must be followed by a valid\nargument, e.g. \"missing [<symbol>]\"\n"
                     "\nError:  cannot process argument \"symbols\" in \n\"xl print\" command.\n");
}

TEST_F(XlFixture, MkseriesAndModify) {
    put("C1", CellValue::str("gdp"));
    put("C2", CellValue::str("1abc"));
    // The name is the quoted prefix joined to the text of cell C1. The new series starts out all
    // missing and has the frequency given on the line, not the workspace's.
    EXPECT_EQ(xl("mkseries 4 \"q_\" C 1"), 0) << out();
    EXPECT_EQ(theExcel.getSeriesName(), "q_gdp");
    const std::vector<float> q = series("q_gdp");
    EXPECT_EQ(curfreq, 4);
    EXPECT_TRUE(ismissing(q[0]));
    EXPECT_EQ(xl("mkseries 1 C 2"), -1);
    EXPECT_EQ(out(), "\nError:  invalid series name specified in xl mkseries (1abc).\n"
                     "Series names must start with a letter.\nError:  in \"xl mkseries\".\n");
    EXPECT_EQ(xl("mkseries 2 C 1"), -1);
    EXPECT_EQ(out(), "\nError:  in \"xl mkseries column\", the frequency must be 1, 4, or 12.\nError:  in \"xl mkseries\".\n");
    EXPECT_EQ(xl("mkseries 1 C 1 \"_x\" junk"), -1);
    EXPECT_EQ(out(), "\nError:  extra text in xl mkseries (junk).\n"
                     "Syntax:  \"xl mkseries <frequency>[\"<prefix>\"]<column><row>[\"<suffix>\"]\",\n"
                     "Error:  in \"xl mkseries\".\n");

    // A name longer than the store's limit is refused; one at the limit is made.
    const std::string p77(77, 'p');
    put("D1", CellValue::str(std::string(20, 'z')));
    EXPECT_EQ(xl("mkseries 1 \"" + p77 + "\" \"" + p77 + "\" \"" + p77 + "\" D 1"), 0) << out();
    EXPECT_EQ(theExcel.seriesNameLength(), 251);
    put("D1", CellValue::str(std::string(21, 'z')));
    EXPECT_EQ(xl("mkseries 1 \"" + p77 + "\" \"" + p77 + "\" \"" + p77 + "\" D 1"), -1);
    EXPECT_EQ(out(), "\nError:  series name in xl mkseries is too long (252 characters; at most 251).\n"
                     "Error:  in \"xl mkseries\".\n");
    // The long name just made has become the held one; the rename further down works on the held
    // name, so q_gdp is put back.
    theExcel.setSeriesName("q_gdp");

    // The held string: replaced as long as the target occurs, but never by a
    // text that holds the target.
    put("E1", CellValue::str("aaaa"));
    // "aaaa" with "aa" replaced by "a" must end as a single "a": replacing goes on until no "aa"
    // is left, where one pass over the text would stop at "aa". For the same reason "xay" is
    // refused for "a", since each replacement would bring the target back and the loop would not
    // end.
    EXPECT_EQ(xl("read E 1 string"), 0);
    EXPECT_EQ(theExcel.getLastString(), "aaaa");
    EXPECT_EQ(xl("modify strreplace aa a"), 0);
    EXPECT_EQ(theExcel.getLastString(), "a");
    EXPECT_EQ(xl("modify strreplace a xay"), -1);
    EXPECT_EQ(out(), "\nError:  in \"xl modify\", the replacement text \"xay\" contains the text to be replaced \"a\".\n"
                     "Error:  in \"xl modify\".\n");
    EXPECT_EQ(theExcel.getLastString(), "a");
    EXPECT_EQ(xl("modify strreplace a"), -1);
    EXPECT_EQ(out(), "\nError:  need to supply replacement text in \"xl modify strreplace <target> <replacement>.\"\n"
                     "Error:  in \"xl modify\".\n");

    // The held series name, renamed in the workspace bank.
    EXPECT_EQ(xl("modi serrename q_ quarterly_"), 0) << out();
    EXPECT_EQ(theExcel.getSeriesName(), "quarterly_gdp");
    EXPECT_EQ(wsbank->find("q_gdp"), -1);
    EXPECT_GE(wsbank->find("quarterly_gdp"), 0);
    EXPECT_EQ(xl("modify serrename q quq"), -1);
    EXPECT_EQ(theExcel.getSeriesName(), "quarterly_gdp");
    out();
    // A read that names no series takes the held one.
    theExcel.setSeriesName("held");
    // The line gives only a date after the direction, so the value goes to the series "held" at
    // 1995, position 5.
    put("B2", CellValue::num(3));
    EXPECT_EQ(xl("read B 2 down 1995"), 0) << out();
    EXPECT_FLOAT_EQ(series("held")[5], 3);
}

TEST_F(XlFixture, SaveAndName) {
    // The word after the file type is ignored. Only the form with "ws" reports the save; the plain
    // form below prints nothing.
    EXPECT_EQ(xl("save ws out.xlsx xlsx trailing"), 0) << out();
    const auto& stores = fake->docs.rbegin()->second.stores;
    // A fatal check, because stores[0] must not be read when nothing was saved.
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_NE(stores[0].first.find("out.xlsx"), std::string::npos);
    EXPECT_EQ(out(), "Workbook saved:  out.xlsx\n");
    EXPECT_EQ(xl("save out2.xlsx"), 0);
    EXPECT_EQ(out(), "");
    EXPECT_EQ(xl("save 5"), -1);
    EXPECT_EQ(out(), "Error:  5 is not a legal worksheet name.\n");
    EXPECT_EQ(xl("name ws Data"), 0);
    // Without a new name the command asks for the current one and leaves it in the held string.
    // After "create ws" it answers with the new sheet, which has become the current one.
    EXPECT_EQ(xl("name ws"), 0);
    EXPECT_EQ(theExcel.getLastString(), "Data");
    EXPECT_EQ(xl("create ws Results"), 0);
    EXPECT_EQ(xl("name ws"), 0);
    EXPECT_EQ(theExcel.getLastString(), "Results");
    EXPECT_EQ(xl("close"), 0);
    EXPECT_FALSE(theExcel.workbookOpen());
}

TEST_F(XlFixture, OpenAndCreateWords) {
    // Joins the sheet names of the newest document in tab order, each followed by a blank, so one
    // comparison covers both names and order.
    auto names = [this] {
        std::string all;
        for (SheetHandle s : fake->docs.rbegin()->second.order) all += fake->sheetsById[s].name + " ";
        return all;
    };
    // Placement words go by their first letter; the kind and name follow.
    EXPECT_EQ(xl("create ws Results"), 0);
    EXPECT_EQ(xl("create left ws First"), 0);
    EXPECT_EQ(xl("create r ws Last"), 0);
    EXPECT_EQ(names(), "Sheet1 First Last Results ");
    // Sheets are opened by their position counted from 1, so 2 is First; with no number the first
    // sheet is opened.
    EXPECT_EQ(xl("open ws 2"), 0);
    EXPECT_EQ(xl("name ws"), 0);
    EXPECT_EQ(theExcel.getLastString(), "First");
    EXPECT_EQ(xl("open ws"), 0);
    EXPECT_EQ(xl("name ws"), 0);
    EXPECT_EQ(theExcel.getLastString(), "Sheet1");
    // A workbook name that starts like a placement word is taken as one.
    const size_t docs = fake->docs.size();
    EXPECT_EQ(xl("create budget.xls"), 0) << out();
    EXPECT_EQ(fake->docs.size(), docs + 1);
    EXPECT_TRUE(fake->docs.rbegin()->second.stores.empty());
    out();
    EXPECT_EQ(xl("create ws ("), -1);
    EXPECT_EQ(xl("create ( x"), -1);
    EXPECT_EQ(out(), "\nError:  Invalid argument in xl create command:  (\n"
                     "\nError:  Invalid argument in xl create command:  (\n");
    // xl open alone starts the application again, as xl open excel does.
    EXPECT_EQ(xl("open"), 0);
    EXPECT_TRUE(fake->docs.empty());
    // rfind with position 0 tests only whether the output begins with the warning, so text printed
    // after it does not matter.
    EXPECT_EQ(out().rfind("\nWarning:  Excel already is running.  Closing and reopening Excel...\n", 0), 0u);
    EXPECT_EQ(xl("open wb"), 0);
    EXPECT_TRUE(theExcel.worksheetOpen());
}

// The date routines of the Excel object: the buffer, the current date and its label.
TEST_F(XlFixture, DateBufferAndLabels) {
    // Twelve monthly dates from March 1990 in A2:A13, with A5 empty.
    for (int m = 0; m < 12; ++m) {
        // Month 3 + m runs past December: m = 10 gives 13, which becomes January 1991. The fixed
        // 28 days for February hold because neither 1990 nor 1991 is a leap year. A2 is March 1990
        // and A13 is February 1991.
        const int month = 3 + m, y = 1990 + (month - 1) / 12, mm = (month - 1) % 12 + 1;
        double serial = jan1(y);
        static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int k = 1; k < mm; ++k) serial += days[k - 1];
        put(("A" + std::to_string(m + 2)).c_str(), CellValue{CellValue::Date, serial, {}});
    }
    put("A5", CellValue{});
    std::string text;
    ASSERT_EQ(theExcel.ReadDates("A", 2, text, "A", 13), 0) << out();
    EXPECT_EQ(theExcel.dateCount(), 12u);
    EXPECT_EQ(theExcel.getYear(), "1991");
    EXPECT_EQ(theExcel.getMonth(), "2");
    EXPECT_EQ(theExcel.getQuarter(), "1");
    // A refused frequency must leave the old one in force.
    EXPECT_EQ(theExcel.setFrequency(13), -1);
    EXPECT_EQ(theExcel.getFrequency(), 1);
    ASSERT_EQ(theExcel.setFrequency(12), 0);
    // Both calls make the date they find the current one, which dateLabel then prints in the set
    // frequency. February 1991 is in the twelfth row but has index 10, as the empty A5 is not
    // counted here, although dateCount includes it.
    EXPECT_EQ(theExcel.earliestDate(), 0);
    EXPECT_EQ(theExcel.dateLabel(), "1990.003");
    EXPECT_EQ(theExcel.latestDate(), 10);
    EXPECT_EQ(theExcel.dateLabel(), "1991.002");
    ASSERT_EQ(theExcel.setFrequency(4), 0);
    EXPECT_EQ(theExcel.dateLabel(), "1991.1");
    // With two periods a year February falls in the first half, so the label must read back as
    // period 1 with frequency 2.
    ASSERT_EQ(theExcel.setFrequency(2), 0);
    EXPECT_EQ(KDate(std::strtof(theExcel.dateLabel().c_str(), nullptr)).period, 1);
    EXPECT_EQ(KDate(std::strtof(theExcel.dateLabel().c_str(), nullptr)).frequency, 2);
    ASSERT_EQ(theExcel.setFrequency(1), 0);
    EXPECT_EQ(theExcel.dateLabel(), "1991");
    // A row beyond the buffer gives a date with year 0 instead of reading past the end.
    EXPECT_EQ(theExcel.rowDate(50).year, 0);

    // With monthly dates a value dated May 1990 goes to position 2.
    ASSERT_EQ(theExcel.setFrequency(12), 0);
    for (int i = 0; i < 12; ++i) put(("B" + std::to_string(i + 2)).c_str(), CellValue::num(i));
    std::vector<float> vals(12, MISSING);
    ASSERT_EQ(theExcel.ReadNumberArray("B", 2, 'd', 12, vals.data(), true), 0) << out();
    // Each value goes to the date of its own row: B5 beside the empty A5 has
    // none and is left out with a warning; B6 on keep their rows' months.
    EXPECT_FLOAT_EQ(vals[2], 2);
    EXPECT_TRUE(ismissing(vals[3]));
    EXPECT_FLOAT_EQ(vals[4], 4);
    EXPECT_FLOAT_EQ(vals[11], 11);
    EXPECT_EQ(out(), "\nWarning:  in xl read, no date for the value in Column B, Row 5; the value is skipped.\n");

    // The latest of unordered dates; equal values keep the earlier entry.
    put("C1", CellValue{CellValue::Date, jan1(1990) + 59, {}});
    put("C2", CellValue{CellValue::Date, jan1(1991), {}});
    put("C3", CellValue{CellValue::Date, jan1(1990) + 151, {}});
    ASSERT_EQ(theExcel.ReadDates("C", 1, text, "C", 3), 0);
    EXPECT_EQ(theExcel.latestDate(), 1);
    EXPECT_EQ(theExcel.getYear(), "1991");
    EXPECT_EQ(theExcel.getMonth(), "1");

    // One empty cell is no date; a text among dates is named.
    EXPECT_EQ(theExcel.ReadDates("H", 1, text, "H", 1), -1);
    EXPECT_EQ(out(), "\nError:  in XL read dates; got bad value.\nIn Excel file, Column H, Row 1.\n");
    put("C2", CellValue::str("x"));
    // The read along A3 to C3 stops at B3, which holds the plain number 1 put there above; a
    // number that is not of the date kind is refused.
    EXPECT_EQ(theExcel.ReadDates("A", 3, text, "C", 3), -1);
    EXPECT_EQ(out(), "\nError:  in XL read dates; got bad value.\nIn Excel file, Column B, Row 3.\n");
    // The range must run from the lower column to the higher one.
    EXPECT_EQ(theExcel.ReadDates("C", 3, text, "A", 3), -1);
    EXPECT_EQ(out(), "\nError:  in Excel::ReadDates().\n");
}

TEST_F(XlFixture, CellsAsTextAndMatrix) {
    put("A1", CellValue::num(2.5));
    put("A2", CellValue::str("NA"));
    put("A3", CellValue{CellValue::Date, 33000, {}});
    EXPECT_EQ(theExcel.readcell("A", "1"), "2.5");
    EXPECT_EQ(theExcel.readcell("A", "4"), "");
    theExcel.addMissingText("NA");
    EXPECT_EQ(theExcel.readcell("A", "2"), "NA");  // codes are not applied
    std::string s = "old";
    EXPECT_EQ(theExcel.ReadString("A", 1, s), 0);
    // ReadString does apply the missing codes, unlike readcell: "NA" comes back as an empty text
    // that replaces the old content. A date cell cannot be read as a string.
    EXPECT_EQ(s, "2.5");
    EXPECT_EQ(theExcel.ReadString("A", 2, s), 0);
    EXPECT_EQ(s, "");
    EXPECT_EQ(theExcel.ReadString("A", 3, s), -1);
    EXPECT_EQ(out(), "Error:  cannot read string.\n");

    // Cells by column and row numbers: one block call for all of them.
    for (int r = 1; r <= 6; ++r)
        for (int c = 2; c <= 6; ++c) fake->cell(sheet(), r, c).value = CellValue::num(10 * r + c);
    const int cols[] = {6, 2, 4}, rows[] = {5, 1};
    // Results are stored from index 1 in both directions, so each row needs one place more than it
    // has columns, and m0 only fills the unused first slot. The order follows the two lists:
    // m[1][1] is row 5, column 6, or 56, and m[2][3] is row 1, column 4, or 14.
    float m0[4] = {}, m1[4] = {}, m2[4] = {};
    float* m[] = {m0, m1, m2};
    const long before = fake->calls();
    ASSERT_EQ(theExcel.ReadNumberMatrix(cols, 3, rows, 2, m), 0) << out();
    EXPECT_EQ(fake->calls() - before, 1);
    EXPECT_FLOAT_EQ(m[1][1], 56);
    EXPECT_FLOAT_EQ(m[1][2], 52);
    EXPECT_FLOAT_EQ(m[1][3], 54);
    EXPECT_FLOAT_EQ(m[2][1], 16);
    EXPECT_FLOAT_EQ(m[2][3], 14);
    // Column number 4 is reported as the letter D, and the row is the sheet's row and not the
    // position in the list.
    fake->cell(sheet(), 5, 4).value = CellValue::str("x");
    EXPECT_EQ(theExcel.ReadNumberMatrix(cols, 3, rows, 2, m), -1);
    EXPECT_EQ(out(), "\nError:  in XL read; got bad value.\nIn Excel file, Column D, Row 5.\n");
}
