// Command words and their abbreviations, and the command loop's statuses.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "lang/cmdloop.h"
#include "lang/cmdtable.h"
#include "lang/dofunc.h"
#include "lang/session.h"
#include "matrix/vamcmds.h"
#include "command/tests/testkit.h"

namespace {

const char* resolve(const char* word) {
    const CmdEntry* e = findcommand(word);
    return e ? e->word : "";
}

TEST(CommandTable, HoldsEveryWordInFourChains) {
    auto t = commandtable();
    EXPECT_EQ(t.size(), 259u);
    int per[5] = {};
    for (const auto& e : t) per[e.chain]++;
    EXPECT_EQ(per[1], 67);
    EXPECT_EQ(per[2], 90);
    EXPECT_EQ(per[3], 43);
    EXPECT_EQ(per[4], 59);
}

TEST(CommandTable, AbbreviationsResolveInTableOrder) {
    struct Case {
        const char* typed;
        const char* keyword;  // "" for no command
    } cases[] = {
        {"r", "regress"},      {"re", "regress"},     {"reg", "regress"},     {"rec", "recursive"},
        {"ren", "rename"},     {"q", "quit"},         {"qpcon", "qpcon"},     {"qu", "quit"},
        {"fd", "fdup"},        {"fda", "fdates"},     {"da", "data"},         {"lis", "listnames"},
        {"list", "listgroups"}, {"st", "stype"},      {"sta", "stack"},       {"com", "commands"},
        {"comc", "comcoef"},   {"tim", ""},           {"time", "time"},       {"gridtyzz", "gridtype"},
        {"gridtypes", "gridtype"}, {"gridt", ""},     {"XL", "XL"},           {"Xl", ""},
        {"quitx", ""},         {"regression", ""},    {"mat", ""},            {"d", "d"},           {"dec", ""},           {"decs", "decs"},
        {"w", "width"},        {"e", "e"},            {"h", "h"},             {"l", "l"},
        {"p", "p"},            {"t", "t"},            {"s", "s"},             {"g", "g"},
        {"v", "v"},            {"b", "b"},            {"c", "c"},             {"a", "a"},
        {"f", "f"},            {"mainfontcolo", "mainfontcolor"}, {"mainautofont", "mainautofontsize"},
        {"rega", ""},          {"\"abc", "\""},       {"ad", "add"},          {"matd", "matdata"},
        {"lint", "lint"},      {"REGRESS", ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(resolve(c.typed), c.keyword) << "typed: " << c.typed;
    EXPECT_STREQ(findcommand("lint")->name, "Lintcmd");
}

// Every word of the commands listing, and every short form it gives in
// parentheses, must run that command: a listed form that is then refused as
// "Not a K command." sends the reader astray.
TEST(CommandTable, TheCommandsListingOffersOnlyFormsThatRunTheirCommand) {
    CaptureHost cap;
    ASSERT_EQ(commandscmd(nullptr, nullptr, 0), CMD_OK);
    std::string text;
    for (const auto& l : cap.lines()) text += l + " ";
    for (const char* mark : {"=== more ====", "\r", "\n"})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, std::strlen(mark), " ");
    const CmdEntry* router = findcommand("vf");
    ASSERT_NE(router, nullptr);
    // The same command: the same entry, or an alias entry with the same
    // handler and constants (lv for listvecs); the VAM words share their
    // router and differ by the word it gets.
    auto same = [&](const CmdEntry* a, const CmdEntry* b) {
        if (a == b) return true;
        if (!a || !b || a->handler != b->handler || a->handler == router->handler) return false;
        return a->k1 == b->k1 && a->k2 == b->k2 && a->k3 == b->k3;
    };
    std::istringstream in(text);
    std::string item;
    int items = 0;
    while (in >> item) {
        ++items;
        const size_t open = item.find('(');
        const std::string word = item.substr(0, open);
        const CmdEntry* e = findcommand(word.c_str());
        EXPECT_NE(e, nullptr) << "listed word refused: " << word;
        if (open == std::string::npos) continue;
        ASSERT_EQ(item.back(), ')') << item;
        const std::string shortform = item.substr(open + 1, item.size() - open - 2);
        EXPECT_LT(shortform.size(), word.size()) << item;
        EXPECT_TRUE(same(findcommand(shortform.c_str()), e)) << "listed short form " << shortform << " does not run "
                                                              << word;
    }
    EXPECT_EQ(items, 106);
}

std::vector<std::string> typed(const std::vector<std::string>& lines, CmdStatus* last = nullptr) {
    CaptureHost cap;
    CmdStatus s = CMD_OK;
    for (const auto& l : lines) s = runtoplevel(l);
    if (last) *last = s;
    return cap.lines();
}

TEST(CommandLoop, BoxLinesAndStatuses) {
    CmdStatus s;
    EXPECT_TRUE(typed({"check"}, &s).empty());
    EXPECT_EQ(s, CMD_ONE);
    EXPECT_TRUE(typed({""}, &s).empty());
    EXPECT_EQ(s, CMD_OK);
    EXPECT_TRUE(typed({"12 , ;"}, &s).empty());
    EXPECT_EQ(s, CMD_OK);
    EXPECT_EQ(typed({"mat"}, &s), std::vector<std::string>{"Not a K command."});
    EXPECT_EQ(s, CMD_ERR);
    // Every word of the table runs a command of its own: none falls through
    // to the message of a command missing from the build.
    for (const CmdEntry& e : commandtable()) EXPECT_NE(e.handler, nullptr) << e.word;
    typed({"quit"}, &s);
    EXPECT_EQ(s, CMD_QUIT);
    // Only the first command of a typed line runs.
    EXPECT_EQ(typed({"mat r2d2"}), std::vector<std::string>{"Not a K command."});
    // A typed line runs its first word; a quoted text or a ':' before it is
    // passed over, as numbers and punctuation are.
    EXPECT_TRUE(typed({"\"mat\""}, &s).empty());
    EXPECT_EQ(s, CMD_OK);
    EXPECT_TRUE(typed({": check"}, &s).empty());
    EXPECT_EQ(s, CMD_ONE);
    EXPECT_EQ(typed({"\"check\" mat"}, &s), std::vector<std::string>{"Not a K command."});
    EXPECT_EQ(s, CMD_ERR);
}

TEST(CommandLoop, InlineCommands) {
    struct Case {
        const char* line;
        CmdStatus status;
        std::vector<std::string> out;
    } cases[] = {
        {"autocomplete on", CMD_ONE, {"Autocomplete is yes."}},
        {"autocomplete no", CMD_ONE, {"Autocomplete is no."}},
        {"autocomplete", CMD_ONE, {"Autocomplete is no."}},
        {"autocomplete maybe", CMD_ERR, {"Error:  syntax is \"autocomplete <[on]|[off]>\""}},
        {"autocomplete 3", CMD_ERR, {"Error:  syntax is \"autocomplete <[on]|[off]>\""}},
        {"pmmode", CMD_ONE, {"Pmmode is \"simple\"."}},
        {"pmmode adv", CMD_ONE, {}},
        {"pmmode ,", CMD_ERR, {"Pmmode is \"advanced\"."}},
        {"pmmode s", CMD_ONE, {}},
        {"pause 0", CMD_ONE, {}},
        {"pause -3", CMD_ONE, {}},
        {"back", CMD_OK, {}},
        {"beep", CMD_ONE, {}},
    };
    for (const auto& c : cases) {
        CmdStatus s;
        EXPECT_EQ(typed({c.line}, &s), c.out) << c.line;
        EXPECT_EQ(s, c.status) << c.line;
    }
    CaptureHost cap;
    cap.h.setAnswer(HeadlessHost::Answer::Cancel);
    EXPECT_EQ(runtoplevel("pause \"Ready?\""), CMD_ESC);
    EXPECT_EQ(runtoplevel("pause"), CMD_ESC);
}

TEST(CommandLoop, ScriptStopsOnErrorAndEscape) {
    CaptureHost cap;
    {
        ScriptText s("check check\n 12 ; check\nmat\ncheck\n");
        CmdSource src{s.fp};
        s.fp = nullptr;  // the loop closes it
        EXPECT_EQ(cmdloop(&src), CMD_ERR);
        EXPECT_EQ(src.fp, nullptr);
        EXPECT_EQ(cap.lines(), std::vector<std::string>{"Not a K command."});
    }
    {
        ScriptText s("check\ncheck\n");
        CmdSource src{s.fp};
        HeadlessHost::pressEscape();
        EXPECT_EQ(cmdloop(&src), CMD_ESC);
        // Escape leaves the file to the runner.
        EXPECT_NE(src.fp, nullptr);
        cap.h.clearEscape();
    }
    {
        ScriptText s("check\nback\nmat\n");
        CmdSource src{s.fp};
        EXPECT_EQ(cmdloop(&src), CMD_OK);
    }
}

TEST(CommandLoop, ArithmeticErrorIsReportedBeforeTheNextCommand) {
    CaptureHost cap;
    ScriptText s("check\ncheck\n");
    CmdSource src{s.fp};
    s.fp = nullptr;
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;
    (void)r;
    cap.h.setAnswer(HeadlessHost::Answer::Cancel);
    EXPECT_EQ(cmdloop(&src), CMD_ESC);
    if (src.fp) std::fclose(src.fp);
}

TEST(CommandLoop, UserFunctionsComeAfterEveryKeyword) {
    CaptureHost cap;
    userfuncs["rega"] = {"pmmode"};
    userfuncs["help"] = {"pmmode"};
    EXPECT_EQ(runtoplevel("rega"), CMD_ONE);
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"Pmmode is \"simple\"."});
    cap.lines().clear();
    runtoplevel("help");
    // Without the window, help names where the pages are (or were looked for).
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines()[0].rfind("The help pages ", 0), 0u) << cap.lines()[0];
    userfuncs.clear();
}

}  // namespace
