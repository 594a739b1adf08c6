// The %-functions as a script line meets them: values, the results of the
// last regression, the argument checks and their messages, quiet reading,
// and the expression of %eval that is too long for the input line.
#include <gtest/gtest.h>

#include <algorithm>

#include <regex>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/kstring.h"
#include "lang/macro.h"
#include "lang/options.h"
#include "command/pctfuncs.h"
#include "command/tests/testkit.h"
#include "regression/regress.h"

namespace {

struct PctResult {
    int r;
    std::string value;
    std::string out;  // everything printed
    std::string text;  // the line after the expansion
    size_t pos;        // where the reader goes on in it
};

// Expands the %-item at the start of text.
PctResult pct(const std::string& item, int mode = 1) {
    CaptureHost cap;
    pctfunctions = pctfunctiontable;
    kstringlookup = kstringvalue;
    macromode = mode;
    std::string text = item + "\n";
    size_t pos = 0;
    PctResult res;
    res.r = expandpct(res.value, text, pos);
    for (const auto& l : cap.lines()) res.out += l + "\n";
    res.out += pendingoutput();
    res.text = text;
    res.pos = pos;
    macromode = 1;
    literallen = 0;
    return res;
}

struct Case {
    const char* item;
    const char* value;
};

void checkvalues(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        PctResult r = pct(c.item);
        EXPECT_EQ(r.r, 0) << c.item << r.out;
        EXPECT_EQ(r.value, c.value) << c.item;
        EXPECT_EQ(r.out, "") << c.item;
    }
}

TEST(PctFunctions, TextFunctions) {
    kstring.set("sv", "abcdef");
    checkvalues({
        {"%s(\"abcdef\",2,4)", "bcd"},
        {"%s(\"abc\",2,9)", "bc"},
        {"%s(\"abc\",2)", "b"},
        {"%s(\"abc\")", "abc"},
        {"%s(sv,6)", "f"},
        {"%strlen(\"abcd\")", "4"},
        {"%strlen(sv)", "6"},
        {"%strlen(\"\")", "0"},
        {"%strncmp(\"ab\",\"abc\",3)", "-1"},
        {"%strncmp(\"abd\",\"abc\",2)", "0"},
        {"%strncmpi(\"ABx\",\"aby\",2)", "0"},
        {"%strcmp(\"a\",\"b\")", "-1"},
        {"%strcmp(\"b\",\"a\")", "1"},
        {"%strcmpi(\"ABC\",\"abc\")", "0"},
        {"%strnset(\"ab\",3)", "ababab"},
        {"%strnset(\"ab\",-1)", ""},
        {"%strstr(\"abcabc\",\"ca\")", "cabc"},
        {"%strstr(\"abc\",\"x\")", ""},
        {"%titlecase(\"the OLD man\")", "The Old Man"},
        {"%lower(\"AbC\")", "abc"},
        {"%upper(\"aBc\")", "ABC"},
        {"%trim(\"xxabcxx\",\"x\")", "abc"},
        {"%trim(\" \ta \")", "a"},
        {"%trimleft(\"  a \")", "a "},
        {"%trimright(\"   \")", ""},
        {"%trim(\"ab\\\",\"\\\\\")", "ab"},  // a literal \\ is one backslash
        {"%sexists(sv)", "1"},
        {"%sexist(nosuch)", "0"},
        {"%NARGS", "0"},
        {"%literal(\"a %b\")", "a %b"},
        {"%elit(\"a\\tb\\q\")", "a\tb\\q"},
        {"%if(abc == abc, \"yes\", \"no\")", "yes"},
        {"%if(2 < 1, \"yes\", \"no\")", "no"},
    });
}

TEST(PctFunctions, NumbersFormatsAndWindows) {
    const int saveddecs = prdecs;
    prdecs = 2;
    titlebuf = "Output";
    vaxtitlebuf = "Tons";
    checkvalues({
        {"%fabs(-2.5)", "2.50"},
        {"%exp(0)", "1.00"},
        {"%ceiling(2.1)", "3"},
        {"%ceil(2.1)", "3"},
        {"%floor(-2.1)", "-3"},
        {"%mod(7,3)", "1"},
        {"%max(2,3)", "3"},
        {"%min(2,-3)", "-3"},
        {"%xlcol(28)", "AB"},
        {"%xlcol(ab)", "28"},
        {"%xlcol(256)", "IV"},
        {"%xlcol(257)", "-1"},
        {"%format1", ""},
        {"%formatgiven2", "0"},
        {"%title", "Output"},
        {"%subtitle", ""},
        {"%vaxtitle", "Tons"},
        {"%mainfontname", "Courier New"},
        {"%edfontsize", "10"},
        {"%edcolor", "16777215"},
        {"%mainfontbold", "0"},
        {"%autocomplete", "0"},
        {"%xldate", "-1"},
        {"%xls", ""},
    });
    prdecs = saveddecs;
    titlebuf.clear();
    vaxtitlebuf.clear();
}

TEST(PctFunctions, RegressionResults) {
    regresults.clear();
    checkvalues({{"%ncoef", "0"}, {"%rsq", "NA"}, {"%beta2", "NA"}, {"%nobs", "NA"}});
    regresults = {{"ncoef", 2.0f}, {"beta1", 1.5f}, {"beta2", -0.25f}, {"mexval1", 12.0f},
                  {"rsq", 0.9123457f}, {"obs_in_regress", 10.0f}};
    decsgiven = 0;
    prdecs = 1;
    checkvalues({
        {"%ncoef", "2"},
        {"%beta2", "-0.25000"},
        {"%beta3", "0"},
        {"%beta0", "0"},
        {"%beta", "0"},
        {"%mexval1", "12.00000"},
        {"%rsq", "0.91235"},
        {"%nobs", "10"},
        {"%obsinregression", "10"},
    });
    // The conversion leaves the print settings as they were.
    EXPECT_EQ(decsgiven, 0);
    EXPECT_EQ(prdecs, 1);
    // Absent entries are errors in every mode.
    for (int mode : {1, 2}) {
        PctResult r = pct("%mexval2", mode);
        EXPECT_EQ(r.r, -1);
        EXPECT_EQ(r.out, "\nError:  %mexval2 keyword not found.\n");
    }
    regresults = {{"rsq", 0.5f}};
    PctResult r = pct("%rsq");
    EXPECT_EQ(r.r, -1);
    EXPECT_EQ(r.out, "\nError:  in %rsq keyword.\n");
    regresults.clear();
}

TEST(PctFunctions, ErrorsAndTheirMessages) {
    fdates[0] = 1990;
    fdates[1] = 1995;
    tdatesflag = 'n';
    struct ErrCase {
        const char* item;
        const char* message;
    } cases[] = {
        {"%strlen(1,2)", "\nError:  in %strlen() routine, need \n\t'%strlen(<string>)'.\n"},
        {"%strlen(nosuchvar)", "\nError:  in %strlen() routine, need \n\t'%strlen(<string>)'.\n"},
        {"%lit(abc)", "\nError:  in %lit() routine, need \n\t'%lit(\"<string>\")'.\n"},
        {"%strncmp(\"a\",\"b\")", "\nError:  in %strncmp() routine, need \n\t'%strncmp(<string>,<string>,<int>)'.\n"},
        {"%s(\"abc\",0)", "\nError:  in %s() routine, need \n\t'%s(<string> [,<int> [,<int]])'.\n"},
        {"%s(\"abc\",3,2)", "\nError:  in %s() routine, need \n\t'%s(<string> [,<int> [,<int]])'.\n"},
        {"%s(\"abc\",4)", "\nError:  in %s() routine, need \n\t'%s(<string> [,<int> [,<int]])'.\n"},
        {"%w(99)", "\nError:  in %w() routine, need \n\t'%w(<string> [,<int> [,<int]])'.\n"},
        {"%max(1)", "\nError:  in %max() routine, need \n\t'%max(<number>,<number>)'.\n"},
        {"%nseries(w,1)", "\nError:  in %nseries() routine, need \n\t'%nseries(<string>,<number>)'.\n"},
        {"%format4", "\nError:  %format4 keyword not found.\n"},
        {"%formatgiven", "\nError:  %formatgiven keyword not found.\n"},
        {"%fdate3", "\nError:  Invalid %fdate3 syntax.\n"},
        {"%limx", "\nError:  Invalid %limx syntax.\n"},
        {"%tdate1", "\nError:  tdates have not been set.\n"},
        {"%if abc", "\nError:  the \"%if()\" function must be followed by a \"(\".\n"},
        {"%nosuch", "\nError:  invalid keyword \"%nosuch\".\n"},
        {"%xlcol(0)", ""},
        {"%xlcol(\"?\")", ""},
    };
    for (const ErrCase& c : cases) {
        PctResult r = pct(c.item);
        EXPECT_EQ(r.r, -1) << c.item;
        EXPECT_EQ(r.out, c.message) << c.item;
    }
    checkvalues({{"%fdate1", "1990"}, {"%fdates2", "1995"}});
    // Read quietly, argument, syntax and name errors leave the item as it
    // was written, without a word: the '%' comes back as plain text, and the
    // rest of the line (its line feed too) stays to be read.
    for (const char* item : {"%strlen(1,2)", "%s(\"abc\",0)", "%format4", "%fdate3", "%nosuch", "%if abc", "%upper",
                             "%strlen mid", "%upper(abc", "%eval(nosuch)", "%eval", "%eval(x 1990)", "%nseries",
                             "%nosuchfn(1,2)", "%s%s%s", "%if(1 >, \"a\", \"b\")"}) {
        PctResult r = pct(item, 2);
        EXPECT_EQ(r.r, 0) << item;
        EXPECT_EQ(r.value, "%") << item;
        EXPECT_EQ(r.text, std::string(item) + "\n") << item;
        EXPECT_EQ(r.pos, 0u) << item;
        EXPECT_EQ(r.out, "") << item;
    }
}

TEST(PctFunctions, ValuesTooLongForTheLineAreRefusedWithoutBuildingThem) {
    // A repeat count far beyond what a line holds fails at once.
    PctResult r = pct("%strnset(\"abcdefgh\",2000000000)");
    EXPECT_EQ(r.r, -1);
    // An expression longer than the input line that %eval reads it from.
    CaptureHost cap;
    std::string text = "(\"" + std::string(2998, 'm') + "\",1990)";
    size_t pos = 0;
    std::string value;
    macromode = 1;
    EXPECT_EQ(pctfunctiontable("eval", value, text, pos), -1);
    std::string out;
    for (const auto& l : cap.lines()) out += l + "\n";
    EXPECT_NE(out.find("\"%eval()\", the expression is longer than"), std::string::npos) << out;
}

TEST(PctFunctions, DateAndTimeInTheShortForms) {
    // The C locale's short date and long time: 12/17/26 and 07:12:05.
    PctResult d = pct("%date");
    PctResult t = pct("%time");
    EXPECT_TRUE(std::regex_match(d.value, std::regex(R"(\d\d/\d\d/\d\d)"))) << d.value;
    EXPECT_TRUE(std::regex_match(t.value, std::regex(R"(\d\d:\d\d:\d\d)"))) << t.value;
}

TEST(PctFunctions, EveryNameIsTriedInTableOrder) {
    // Prefix rows: any name with those first letters reaches them.
    // %numwords and %linelen tell of the last parse or line read, whatever ran before.
    const std::string words = std::to_string(kstring.nargs());
    const std::string len = std::to_string(std::max(kstring.linelen(), 0));
    checkvalues({{"%literally(\"x\")", "x"}, {"%numwordsss", words.c_str()}, {"%linelen", len.c_str()}});
    EXPECT_EQ(pctfunctioncount(), 93);
}

}  // namespace
