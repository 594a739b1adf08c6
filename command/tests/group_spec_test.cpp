// The group-specification parser: elements, ranges up and down, column
// letters, nested exclusions, group references, line continuation and faults.
#include <gtest/gtest.h>

#include <map>

#include "command/tests/testkit.h"
#include "lang/groupspec.h"

namespace {

struct Parsed {
    int count;
    std::vector<int> members;
    std::vector<std::string> out;
    std::string text;
};

// Parses a specification whose opening parenthesis has been read, as a script
// line (so that a comma at a line end may carry it on to the next line).
Parsed parse(const std::string& spec) {
    CaptureHost cap;
    ScriptText s(spec + "\n");
    CmdSource src{s.fp};
    std::vector<int16_t> m;
    Parsed p;
    p.count = readgroup(&src, &p.text, m);
    p.members.assign(m.begin(), m.end());
    p.out = cap.lines();
    return p;
}

std::vector<int> range(int a, int b) {
    std::vector<int> v;
    if (a <= b)
        for (int i = a; i <= b; ++i) v.push_back(i);
    else
        for (int i = a; i >= b; --i) v.push_back(i);
    return v;
}

TEST(GroupSpec, ElementsRangesAndExclusions) {
    struct Case {
        const char* spec;
        std::vector<int> want;
    } cases[] = {
        {"1-10 (4-7) 13 15)", {1, 2, 3, 8, 9, 10, 13, 15}},
        {"10-1)", range(10, 1)},
        {"10-1 (5))", {10, 9, 8, 7, 6, 4, 3, 2, 1}},
        {"(4-7) 1-10)", range(1, 10)},
        {"1-5 3-7 (4))", {1, 2, 3, 4, 5, 3, 5, 6, 7}},
        {"2-8 (1-3) (7-12))", {4, 5, 6}},
        {"1-10 (3-5 8))", {1, 2, 6, 7, 9, 10}},
        {"a-c)", {1, 2, 3}},
        {"AB)", {28}},
        {"\"b\" - \"D\")", {2, 3, 4}},
        {"1-3,\n7)", {1, 2, 3, 7}},
        {"3 1 2, 2)", {3, 1, 2, 2}},
        // Repeated exclusions take out the last remaining occurrences.
        {"1-5 1-5 (3 3 3))", {1, 2, 4, 5, 1, 2, 4, 5}},
        // A downward range split in its middle keeps its order.
        {"9-1 (4-6))", {9, 8, 7, 3, 2, 1}},
        // Exclusions nest: the inner list is taken out of the middle one first.
        {"1-10 (2-6 (4)))", {1, 4, 7, 8, 9, 10}},
        // One nested range reaching over several ranges of the list.
        {"1-3 7-9 (2-8))", {1, 9}},
        {"5 -\n)", {}},
        {")", {}},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.spec);
        EXPECT_EQ(p.members, c.want) << c.spec;
        EXPECT_EQ(p.count, static_cast<int>(c.want.size())) << c.spec;
        EXPECT_TRUE(p.out.empty()) << c.spec;
    }
}

TEST(GroupSpec, EveryTokenIsKeptInTheTextWithoutBlanks) {
    EXPECT_EQ(parse("1 - 3 (2) 5)").text, "1-3(2)5)");
}

TEST(GroupSpec, FaultsPrintTheirMessageAndProblemInListPerLevel) {
    struct Case {
        const char* spec;
        std::vector<std::string> out;
    } cases[] = {
        {"1 + 2)", {"\nUnrecognized group element +", "Error:  problem in list."}},
        {"1 - ;)", {"\nUnrecognized group element ; after '-'", "Error:  problem in list."}},
        {"1 (2 (3 ?)))",
         {"\nUnrecognized group element ?", "Error:  problem in list.", "Error:  problem in list.",
          "Error:  problem in list."}},
        // Column letters that are no letters end the list without a message.
        {"a1)", {"Error:  problem in list."}},
        {"1 2", {}},  // the line end closes the list
        {":)", {"There are no elements in the dynamic group.", "Error:  problem in list."}},
        {":metals)", {"There are no elements in metals.", "Error:  problem in list."}},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.spec);
        EXPECT_EQ(p.out, c.out) << c.spec;
        if (!c.out.empty()) {
            EXPECT_EQ(p.count, -1) << c.spec;
            EXPECT_TRUE(p.members.empty()) << c.spec;
        }
    }
}

std::map<std::string, std::vector<int>> store;
bool lookup(const char* name, std::vector<int>& out) {
    auto it = store.find(name ? name : "");
    if (it == store.end()) return false;
    out = it->second;
    return true;
}

TEST(GroupSpec, ReferencesToNamedAndDynamicGroups) {
    store = {{"metals", {7, 3, 5}}, {"", {40, 41}}, {"big", range(1, 1501)}, {"full", range(1, 1500)}};
    groupmembers = lookup;
    EXPECT_EQ(parse(":metals 20)").members, (std::vector<int>{7, 3, 5, 20}));
    EXPECT_EQ(parse(": 5)").members, (std::vector<int>{40, 41, 5}));
    EXPECT_EQ(parse(":metals (5))").members, (std::vector<int>{7, 3}));
    EXPECT_EQ(parse(":full)").count, 1500);
    Parsed big = parse(":big)");
    EXPECT_EQ(big.count, -1);
    EXPECT_EQ(big.out,
              (std::vector<std::string>{"Error: there seem to be over 1500 elements in big.", "Error:  problem in list."}));
    groupmembers = nullptr;
}

TEST(GroupSpec, ThirtyTwoBitListsAndTheirDisplayText) {
    CaptureHost cap;
    ScriptText s("100000-100002 (100001) AA\n");
    CmdSource src{s.fp};
    std::vector<int> m;
    std::string display;
    EXPECT_EQ(readgrouptext(&src, nullptr, m, display), 3);
    EXPECT_EQ(m, (std::vector<int>{100000, 100002, 27}));
    EXPECT_EQ(display, "100000 - 100002 ( 100001 ) AA ");
}

TEST(GroupSpec, AHugeRangeIsRefusedBeforeItIsExpanded) {
    CaptureHost cap;
    ScriptText s("1-2000000000)\n");
    CmdSource src{s.fp};
    std::vector<int> m;
    std::string display;
    EXPECT_EQ(readgrouptext(&src, nullptr, m, display), -1);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"\nError:  a group may hold at most 16777216 elements."}));
}

TEST(GroupSpec, EndsTheMembersCannotHoldAreRefusedNotWrapped) {
    // In 16 bits 40000 would be -25536, 2147483647 would be -1 and
    // 1577777777 would be -1423: each is refused with the element named.
    struct Case {
        const char* spec;
        const char* shown;
    } cases[] = {
        {"1-40000)", "40000"},
        {"1-2147483647)", "2147483647"},
        {"1577777777-7)", "1577777777"},
        {"32768)", "32768"},
        {"5 (1-99999999999999999999))", "99999999999999999999"},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.spec);
        EXPECT_EQ(p.count, -1) << c.spec;
        EXPECT_TRUE(p.members.empty()) << c.spec;
        ASSERT_GE(p.out.size(), 2u) << c.spec;
        EXPECT_EQ(p.out[0], std::string("\nUnrecognized group element ") + c.shown) << c.spec;
        EXPECT_EQ(p.out.back(), "Error:  problem in list.") << c.spec;
    }
    // The largest end that fits is kept.
    Parsed top = parse("32766-32767)");
    EXPECT_EQ(top.members, (std::vector<int>{32766, 32767}));
    // 32-bit members hold up to 2147483647 and refuse what is past it.
    CaptureHost cap;
    ScriptText s("2147483646-2147483647 2147483648)\n");
    CmdSource src{s.fp};
    std::vector<int> m;
    std::string display;
    EXPECT_EQ(readgrouptext(&src, nullptr, m, display), -1);
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"\nUnrecognized group element 2147483648", "Error:  problem in list."}));
    ScriptText s2("2147483646-2147483647)\n");
    CmdSource src2{s2.fp};
    EXPECT_EQ(readgrouptext(&src2, nullptr, m, display), 2);
    EXPECT_EQ(m, (std::vector<int>{2147483646, 2147483647}));
}

TEST(GroupSpec, ListsNestAtMostSixtyFourDeep) {
    std::string deep(64, '(');
    deep = "1-9 " + deep + "5" + std::string(64, ')') + ")";
    // The innermost list takes its 5 out of an empty list, and so on up.
    EXPECT_EQ(parse(deep).members, range(1, 9));
    std::string deeper = "1 " + std::string(65, '(') + "5" + std::string(65, ')') + ")";
    Parsed p = parse(deeper);
    EXPECT_EQ(p.count, -1);
    ASSERT_FALSE(p.out.empty());
    EXPECT_EQ(p.out[0], "\nUnrecognized group element (");
}

TEST(GroupSpec, ColumnLetters) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {{"A", 1}, {"z", 26}, {"AA", 27}, {"ab", 28}, {"AZ", 52}, {"ABC", 28}, {"1A", -1}, {"A1", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(collettersnum(c.text), c.want) << c.text;
}

}  // namespace
