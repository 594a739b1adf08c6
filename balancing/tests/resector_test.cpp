// Re-aggregation between sector classifications: the key file reader (where
// a key ends, what it refuses, the table limits), the concordances formed
// from it, and the vector and matrix conversions, with expected values worked
// out by hand from the small keys written here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "balancing/resector.h"
#include "balancing/tests/balkit.h"
#include "lang/tokens.h"

namespace {

// Output captured, with script echo off: the key's lines are read through
// the token reader, which echoes them while echo is on.
class RsScope : public BalScope {
public:
    // The member initialiser runs before the body, so saved_ holds the flag as it was found, not
    // the 0 set here.
    RsScope() : saved_(addprintflag) { addprintflag = 0; }
    // Each scope puts back the value it found, so scopes may nest: the CtrlVec cases open one
    // inside the fixture's own, and echo stays off when the inner one ends.
    ~RsScope() { addprintflag = saved_; }

private:
    int saved_;
};

// Writes the text to a new numbered file in a directory named after the process id, so several
// keys can exist at once and test processes running side by side do not share files. Binary mode
// matters: the CR LF case must reach the reader byte for byte.
std::string keyfile(const std::string& text) {
    static int n = 0;
    const auto dir = std::filesystem::temp_directory_path() / ("resector_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / ("key" + std::to_string(++n) + ".txt")).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

// The example key: classifications of 4, 2 and 1 sectors.
const char* const EXAMPLE = "4 2 1\n1 1 1\n2 1 1\n3 2 1\n4 2 1\n";

// Elements are numbered from 1, so the list's first value lands in x[1] and sector numbers in the
// keys can be used directly as indexes.
Vector<float> vec(std::initializer_list<float> v) {
    Vector<float> x(static_cast<int>(v.size()), 1, 'n', 1, 1);
    int i = 1;
    for (float e : v) x[i++] = e;
    return x;
}

// Copies elements 1 to size() into an ordinary 0-based vector, so one EXPECT_EQ compares length
// and contents. That comparison is exact, which suits only results a float holds without rounding;
// the other tests use EXPECT_FLOAT_EQ or EXPECT_NEAR.
std::vector<float> values(const Vector<float>& v) {
    std::vector<float> out;
    for (int i = 1; i <= v.size(); ++i) out.push_back(v[i]);
    return out;
}

// Fills row by row: mat(2, 2, {1, 2, 3, 4}) puts 2 in m(1, 2) and 3 in m(2, 1). The list must hold
// at least r * c values, since the iterator is not checked against its end.
Matrix<float> mat(int r, int c, std::initializer_list<float> v) {
    Matrix<float> m(r, c, 'n', 1, 1);
    auto it = v.begin();
    for (int i = 1; i <= r; ++i)
        for (int j = 1; j <= c; ++j) m(i, j) = *it++;
    return m;
}

// Reads back row by row, the order mat() fills in, so expected lists can be written the same way
// as inputs.
std::vector<float> values(const Matrix<float>& m) {
    std::vector<float> out;
    for (int i = 1; i <= m.rows; ++i)
        for (int j = 1; j <= m.cols; ++j) out.push_back(m(i, j));
    return out;
}

// Drops the result code of GetTargets, so a failed query is not reported here; use it for pairs
// already known to be formed.
std::vector<int> targets(const ReSector& rs, int from, int to, int s) {
    std::vector<int> t;
    rs.GetTargets(from, to, s, t);
    return t;
}

// ---------------------------------------------------------------------------
// The key file.

struct KeyCase {
    const char* what;
    std::string text;
    // Number of columns asked of Create, which need not match what the text holds: the table also
    // asks for 20 and 21 of a key of three.
    int ncols;
    int maxsecs;
    // Expected result of Create. It also selects the checks: 0 means a created key, a line count
    // to compare and no output at all; -1 means no key.
    int result;
    int nlines;          // when read
    const char* output;  // part of the output
};

TEST(ReSectorKey, WhereAKeyEndsAndWhatItRefuses) {
    const KeyCase cases[] = {
        {"the example", EXAMPLE, 3, 2500, 0, 4, ""},
        {"only line 1", "4 2 1\n", 3, 2500, 0, 0, ""},
        {"an empty line ends the key", "4 2 1\n1 1 1\n\n2 1 1\n", 3, 2500, 0, 1, ""},
        {"a comment line ends the key", "4 2 1\n1 1 1\n# more\n2 1 1\n", 3, 2500, 0, 1, ""},
        {"a line of blanks ends the key", "4 2 1\n1 1 1\n   \n2 1 1\n", 3, 2500, 0, 1, ""},
        {"comments and extra values after the numbers", "4 2 1 9 # x\n1 1 1 7\n2 1 1 # y\n", 3, 2500, 0, 2, ""},
        {"lines ended by CR LF", "4 2 1\r\n1 1 1\r\n2 1 1\r\n", 3, 2500, 0, 2, ""},
        {"no line end at the end", "4 2 1\n1 1 1\n2 1 1", 3, 2500, 0, 2, ""},
        {"exactly MaxSecs lines", EXAMPLE, 3, 4, 0, 4, ""},
        {"MaxSecs + 1 lines", EXAMPLE, 3, 3, -1, 0,
         "\nError:  Too many lines in ReSector aggregation file: 4.  MaxSecs = 3.\n"},
        {"a file that begins with a comment", "# key\n4 2 1\n1 1 1\n", 3, 2500, -1, 0, "got bad value"},
        {"a short key line", "4 2 1\n1 1\n", 3, 2500, -1, 0, "got bad value"},
        {"a word", "4 2 1\n1 x 1\n", 3, 2500, -1, 0, "got bad value"},
        {"a minus sign", "4 2 1\n1 -1 1\n", 3, 2500, -1, 0, "got bad value"},
        {"twenty columns asked of a key of three", EXAMPLE, 20, 2500, -1, 0, "got bad value"},
        {"a % is data, not a macro", "4 2 1\n1 %1 1\n", 3, 2500, -1, 0, "got bad value"},
        {"21 columns overrun the tables", EXAMPLE, 21, 2500, -1, 0, "1 to 20 columns, not 21"},
        {"0 columns", EXAMPLE, 0, 2500, -1, 0, "1 to 20 columns, not 0"},
        {"a capacity of 0", EXAMPLE, 3, 0, -1, 0, "room for at least 1 line, not 0"},
        {"a negative capacity", EXAMPLE, 3, -5, -1, 0, "room for at least 1 line, not -5"},
    };
    for (const KeyCase& k : cases) {
        // A new scope for every case, so the captured text belongs to that case alone.
        RsScope scope;
        ReSector rs;
        const std::string path = keyfile(k.text);
        EXPECT_EQ(rs.Create(path.c_str(), k.ncols, k.maxsecs), k.result) << k.what;
        EXPECT_EQ(rs.IsCreated(), k.result == 0 ? 1 : 0) << k.what;
        // An empty expected string is found in any text, so for the successful cases this check
        // proves nothing; the comparison with "" further down does that work.
        EXPECT_NE(scope.text().find(k.output), std::string::npos) << k.what << ": " << scope.text();
        // The line count is compared only after success; the 0 in the refused rows is never looked
        // at.
        if (k.result == 0) {
            EXPECT_EQ(rs.nlines(), k.nlines) << k.what;
            EXPECT_EQ(scope.text(), "") << k.what;
        }
    }
}

TEST(ReSectorKey, ValuesAreTheDigitsBeforeThePointAndTheReaderIsRestored) {
    RsScope scope;
    // Gives the token reader a line in progress, so that there is a state for Create to disturb
    // while it reads the key through the same reader.
    setboxline("rest of the command\n");
    const char box = boxinput;
    // The text is copied because linep points into a buffer: keeping only the pointer would miss a
    // Create that put the pointer back but overwrote what it points to.
    char before[LINEBUF_SIZE];
    std::snprintf(before, sizeof before, "%s", linep);
    ReSector rs;
    // Fractions are cut, not rounded: 4.9 gives 4 sectors, where rounding would give 5, and 1.7
    // gives target 1 instead of 2.
    ASSERT_EQ(rs.Create(keyfile("4.9 2 1\n1 1.7 1\n3 2 1\n").c_str(), 3, 2500), 0) << scope.text();
    EXPECT_EQ(rs.numsecs(0), 4);
    EXPECT_EQ(rs.keyat(1, 2), 1);
    EXPECT_EQ(rs.keyat(2, 1), 3);
    EXPECT_STREQ(linep, before);
    EXPECT_EQ(boxinput, box);
    resetinput();
}

TEST(ReSectorKey, AFailedCreateLeavesNoKeyAndNoConcordance) {
    RsScope scope;
    ReSector rs;
    ASSERT_EQ(rs.Create(keyfile(EXAMPLE).c_str(), 3, 2500), 0);
    // Formed so that there is a concordance to lose. After the failed Create, NumMapped must give
    // -1, no such classification; -2 would mean that the key had survived and only the concordance
    // was gone.
    ASSERT_EQ(rs.FormAgg(4, 2), 0);
    EXPECT_EQ(rs.Create("/nonexistent/key.txt", 3, 2500), -1);
    EXPECT_NE(scope.text().find("\nError:  in ReSector routine, unable to open /nonexistent/key.txt key file.\n"),
              std::string::npos);
    EXPECT_EQ(rs.IsCreated(), 0);
    EXPECT_EQ(rs.NumMapped(4, 2), -1);  // no classification is left
}

// ---------------------------------------------------------------------------
// Concordances.

TEST(ReSectorConcordance, ListsKeepTheOrderOfFirstPairingAndNoDuplicates) {
    RsScope scope;
    ReSector rs;
    // Source 1 is paired with 3, 1, 3; source 2 with 2 twice; source 3 only
    // with a target beyond the count (9) or 0; source 4 never appears.
    ASSERT_EQ(rs.Create(keyfile("4 3\n1 3\n1 1\n1 3\n2 2\n2 2\n3 9\n3 0\n").c_str(), 2, 2500), 0);
    ASSERT_EQ(rs.FormAgg(4, 3), 0);
    // Three key lines name source 1, but the second 3 is not added again, so the count is 2.
    EXPECT_EQ(rs.NumTargets(4, 3, 1), 2);
    EXPECT_EQ(targets(rs, 4, 3, 1), (std::vector<int>{3, 1}));
    EXPECT_EQ(rs.NumTargets(4, 3, 2), 1);
    EXPECT_EQ(rs.NumTargets(4, 3, 3), 0);
    // The same sector gives 0 from NumTargets but -1 here. There is no target to copy, so the test
    // passes a null buffer.
    EXPECT_EQ(rs.GetTargets(4, 3, 3, nullptr), -1);
    // Counts the sources that have at least one target, here 1 and 2, not the pairs, of which
    // there are three.
    EXPECT_EQ(rs.NumMapped(4, 3), 2);
    // A positive result is a target. The negative ones differ: -4 is a valid source without a
    // target, -3 a source outside 1 to 4.
    EXPECT_EQ(rs.FirstTarget(4, 3, 1), 3);
    EXPECT_EQ(rs.FirstTarget(4, 3, 4), -4);
    EXPECT_EQ(rs.FirstTarget(4, 3, 5), -3);
    EXPECT_EQ(rs.FirstTarget(4, 3, 0), -3);
    // The buffer has exactly the two places that NumTargets announced for this source.
    int buf[2] = {0, 0};
    EXPECT_EQ(rs.GetTargets(4, 3, 1, buf), 2);
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(buf[1], 1);
    // Formed again, the same.
    ASSERT_EQ(rs.FormAgg(4, 3), 0);
    EXPECT_EQ(targets(rs, 4, 3, 1), (std::vector<int>{3, 1}));
    EXPECT_EQ(scope.text(), "");
}

// Two failures are kept apart: -1 when the key has no column with that many sectors, -2 when both
// columns exist but FormAgg has not been called for the pair.
TEST(ReSectorConcordance, QueriesOnMissingSchemesAndUnformedPairs) {
    RsScope scope;
    ReSector rs;
    EXPECT_EQ(rs.FindScheme(4), -1);  // empty object
    ASSERT_EQ(rs.Create(keyfile("4 2 4\n1 1 2\n2 1 1\n").c_str(), 3, 2500), 0);
    EXPECT_EQ(rs.FindScheme(4), 0);  // the first of two columns of 4
    EXPECT_EQ(rs.NumTargets(4, 2, 1), -2);
    // The whole text can be compared only here, after the first message; later queries add to it,
    // so the check for scheme 5 searches instead.
    EXPECT_EQ(scope.text(), "Error:  In rs concordance, no mapping was defined from 4 to 2.\n");
    EXPECT_EQ(rs.GetTargets(4, 2, 1, nullptr), -2);
    EXPECT_EQ(rs.NumMapped(4, 2), -2);
    EXPECT_EQ(rs.FirstTarget(4, 2, 1), -2);
    EXPECT_EQ(rs.NumTargets(4, 5, 1), -1);
    EXPECT_NE(scope.text().find("\nError:  No such aggregation scheme: 5\n"), std::string::npos);
    EXPECT_EQ(rs.FormAgg(6, 2), -1);
    // Column 3 of 4 can never be addressed: 4 to 4 pairs column 1 with itself.
    ASSERT_EQ(rs.FormAgg(4, 4), 0);
    EXPECT_EQ(targets(rs, 4, 4, 2), (std::vector<int>{2}));
}

// A key without pairs is still valid: the concordance can be formed, and NumMapped answers 0, not
// an error code.
TEST(ReSectorConcordance, AKeyWithOnlyItsFirstLineMapsNothing) {
    RsScope scope;
    ReSector rs;
    ASSERT_EQ(rs.Create(keyfile("4 2\n").c_str(), 2, 2500), 0);
    ASSERT_EQ(rs.FormAgg(4, 2), 0);
    EXPECT_EQ(rs.NumMapped(4, 2), 0);
}

// ---------------------------------------------------------------------------
// Vector conversions.

class ReSectorVec : public ::testing::Test {
protected:
    void SetUp() override {
        // Sector 2 of 4 lies in both aggregates (a split sector); sector 4
        // has no aggregate.
        ASSERT_EQ(rs.Create(keyfile("4 2 1\n1 1 1\n2 1 1\n2 2 1\n3 2 1\n").c_str(), 3, 2500), 0);
        // AggVector and AggMatRows go from detail to aggregate and use this direction.
        ASSERT_EQ(rs.FormAgg(4, 2), 0);
        // CtrlVec works from each aggregate to its detailed sectors, so it needs the reverse pair;
        // with 4 to 2 alone it fails.
        ASSERT_EQ(rs.FormAgg(2, 4), 0);
    }
    // Declared before rs, so it is constructed first and destroyed last, and capture covers the
    // whole life of rs.
    RsScope scope;
    ReSector rs;
};

// The split vector has one weight per target, and a source of several targets is shared in
// proportion to the weights of its own targets. With weights 1 and 3, the 8 of sector 2 gives 8 *
// 1/4 = 2 and 8 * 3/4 = 6. Sectors 1 and 3 have one target each and go there whole, even when the
// weights are 0.
TEST_F(ReSectorVec, AggVectorSplitsByTheSplitVector) {
    struct Case {
        const char* what;
        std::vector<float> split;
        std::vector<float> want;
    } cases[] = {
        // in = (1, 8, 3, 100): 2 goes 1/4 and 3/4; 4 is dropped.
        {"split 1, 3", {1, 3}, {1 + 2, 3 + 6}},
        {"split 1, 1", {1, 1}, {1 + 4, 3 + 4}},
        {"split 0, 0 loses the sector", {0, 0}, {1, 3}},
    };
    for (const Case& c : cases) {
        // The output starts at 9 so that a result added to old contents, instead of replacing
        // them, would show.
        Vector<float> in = vec({1, 8, 3, 100}), out = vec({9, 9});
        Vector<float> split = vec({c.split[0], c.split[1]});
        ASSERT_EQ(rs.AggVector(4, 2, in, out, split), 0) << c.what;
        EXPECT_EQ(values(out), c.want) << c.what;
    }
}

TEST_F(ReSectorVec, AggVectorChecksSizes) {
    // Each vector is wrong in one respect only: in is one short of the 4 sources, bad one over the
    // 2 targets.
    Vector<float> in = vec({1, 2, 3}), out = vec({0, 0}), split = vec({1, 1}), bad = vec({1, 1, 1});
    EXPECT_EQ(rs.AggVector(4, 2, in, out, split), -1);
    EXPECT_EQ(scope.text(), "\nError:  In AggVector, in Vector has wrong number of elements.  (3 instead of 4)\n");
    Vector<float> in4 = vec({1, 2, 3, 4});
    EXPECT_EQ(rs.AggVector(4, 2, in4, out, bad), -1);
    EXPECT_NE(scope.text().find("SplitVector has wrong number of elements.  (3 instead of 2)"), std::string::npos);
}

TEST_F(ReSectorVec, CrossAggVectorNeedsAnInBetweenAsDetailedAsBoth) {
    // Forms the pair from the in-between classification to the target, so that its absence cannot
    // be what makes the call fail.
    ASSERT_EQ(rs.FormAgg(2, 2), 0);
    Vector<float> in = vec({1, 8, 3, 100}), out = vec({0, 0}), split = vec({1, 3});
    // NBetween = NTo = 2: split has 2 elements, which must be at least NFrom.
    EXPECT_EQ(rs.CrossAggVector(4, 2, 2, in, out, split), -1);
    EXPECT_NE(scope.text().find("SplitVector has too few elements.\n (It has 2, we are going from 4 to 2.\n"),
              std::string::npos);
}

TEST(ReSectorCross, CrossAggVectorThroughTheTargetItselfEqualsAggVector) {
    RsScope scope;
    ReSector rs;
    ASSERT_EQ(rs.Create(keyfile("2 3\n1 1\n1 2\n2 3\n").c_str(), 2, 2500), 0);
    ASSERT_EQ(rs.FormAgg(2, 3), 0);
    ASSERT_EQ(rs.FormAgg(3, 3), 0);
    // Source 1 shares 10 over targets 1 and 2 by weights 1 and 4, giving 2 and 8. Source 2 has one
    // target, so its 7 passes whole and the weight 5 cancels out.
    Vector<float> in = vec({10, 7}), split = vec({1, 4, 5}), a = vec({0, 0, 0}), c = vec({0, 0, 0});
    ASSERT_EQ(rs.AggVector(2, 3, in, a, split), 0);
    ASSERT_EQ(rs.CrossAggVector(2, 3, 3, in, c, split), 0);
    EXPECT_EQ(values(a), (std::vector<float>{2, 8, 7}));
    EXPECT_EQ(values(c), values(a));
}

TEST(ReSectorCross, CrossAggVectorSpreadsOverTheInBetweenSectors) {
    RsScope scope;
    ReSector rs;
    // Columns: 2 sources, 4 in-between, 3 targets. Source 1 = in-between 1,
    // 2 (targets 1, 2); source 2 = in-between 3, 4 (both target 3).
    ASSERT_EQ(rs.Create(keyfile("2 4 3\n1 1 1\n1 2 2\n2 3 3\n2 4 3\n").c_str(), 3, 2500), 0);
    // Only the first element names std::pair; the others take their type from it.
    for (auto [a, b] : {std::pair{2, 3}, {2, 4}, {4, 3}, {4, 2}}) ASSERT_EQ(rs.FormAgg(a, b), 0);
    // Here the weights belong to the four in-between sectors. The 10 becomes 2 and 8 for targets 1
    // and 2; the 7 becomes 3.5 and 3.5, which meet again in target 3.
    Vector<float> in = vec({10, 7}), out = vec({0, 0, 0}), split = vec({1, 4, 5, 5});
    ASSERT_EQ(rs.CrossAggVector(2, 3, 4, in, out, split), 0) << scope.text();
    EXPECT_EQ(values(out), (std::vector<float>{2, 8, 7}));
    // An in-between sector in two targets, whose source is split: refused.
    ReSector bad;
    // In-between 2 now lies in targets 2 and 3, and the weights per in-between sector cannot say
    // how to divide it between them.
    ASSERT_EQ(bad.Create(keyfile("2 4 3\n1 1 1\n1 2 2\n1 2 3\n2 3 3\n").c_str(), 3, 2500), 0);
    for (auto [a, b] : {std::pair{2, 3}, {2, 4}, {4, 3}, {4, 2}}) ASSERT_EQ(bad.FormAgg(a, b), 0);
    EXPECT_EQ(bad.CrossAggVector(2, 3, 4, in, out, split), -1);
    EXPECT_NE(scope.text().find("\nError:  The InBetween Vector is not detailed enough!\n  You need to do splits.\n"),
              std::string::npos);
}

// Groups are scaled in order, each on the values the previous one left. In the first case, group 1
// doubles (1, 1) to (2, 2); group 2 then finds 2 + 2 = 4 under a control of 9 and multiplies by
// 9/4. Sector 2 ends at 4.5, so group 1 no longer adds up to its 4. Sector 4 is in no group and
// keeps its 5.
TEST_F(ReSectorVec, CtrlVecScalesEachGroupToItsControl) {
    struct Case {
        const char* what;
        std::vector<float> det;
        std::vector<float> agg;
        std::vector<float> want;
        // The whole expected output, unlike the field of the same name in KeyCase, which is a
        // part.
        const char* output;
    } cases[] = {
        // Aggregate 1 = {1, 2}, aggregate 2 = {2, 3}: 2 is scaled twice.
        {"factors 2 then 9/4", {1, 1, 2, 5}, {4, 9}, {2, 4.5f, 4.5f, 5}, ""},
        {"2 and 0 to 5", {2, 0, 0, 5}, {5, 0}, {5, 0, 0, 5}, ""},
        {"a zero control leaves the group", {1, 2, 3, 4}, {0, 0}, {1, 2, 3, 4}, ""},
        {"an all-zero group is reported", {0, 0, 3, 4}, {6, 0}, {0, 0, 3, 4},
         "\nError:  Problem in CtrlVec: No detail to scale to total.\n"
         "Aggregate: 1.  1st det.: 1.  ctrl =        6.0\n"},
    };
    for (const Case& c : cases) {
        RsScope local;
        Vector<float> det = vec({c.det[0], c.det[1], c.det[2], c.det[3]}), agg = vec({c.agg[0], c.agg[1]});
        // The result is 0 even when a group has nothing to scale, so a caller learns of that from
        // the message, not from the code.
        ASSERT_EQ(rs.CtrlVec(4, 2, det, agg), 0) << c.what;
        const std::vector<float> got = values(det);
        // The factors come from a division, so the elements are compared with float tolerance.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.want[i]) << c.what << " element " << i + 1;
        EXPECT_EQ(local.text(), c.output) << c.what;
    }
}

TEST_F(ReSectorVec, CtrlVecWithoutTheReverseConcordanceFails) {
    ReSector one;
    ASSERT_EQ(one.Create(keyfile(EXAMPLE).c_str(), 3, 2500), 0);
    ASSERT_EQ(one.FormAgg(4, 2), 0);
    Vector<float> det = vec({1, 2, 3, 4}), agg = vec({6, 14});
    EXPECT_EQ(one.CtrlVec(4, 2, det, agg), -1);
    // Both lines are expected in this order: the concordance query reports first, then CtrlVec
    // adds its own message and gives up before changing det.
    EXPECT_EQ(scope.text(),
              "Error:  In rs concordance, no mapping was defined from 2 to 4.\n"
              "\nError:  In rs, illegal vector aggregation map.\n");
    EXPECT_EQ(values(det), (std::vector<float>{1, 2, 3, 4}));
}

// The 250 ones add up to 250 and must reach 500, so each becomes 2. A group cut off at 200 would
// leave the last 50 at 1 or give the wrong factor.
TEST(ReSectorWide, GroupsOfMoreThan200DetailedSectorsAreScaledWhole) {
    RsScope scope;
    ReSector rs;
    // 250 detailed sectors in aggregate 1, one in aggregate 2.
    std::string key = "251 2\n";
    for (int i = 1; i <= 250; ++i) key += std::to_string(i) + " 1\n";
    key += "251 2\n";
    ASSERT_EQ(rs.Create(keyfile(key).c_str(), 2, 2500), 0);
    // Only the direction from aggregate to detail is formed; both CtrlVec and RdCtrlVec manage
    // with it alone.
    ASSERT_EQ(rs.FormAgg(2, 251), 0);
    Vector<float> det(251, 1, 'n', 1, 1), agg = vec({500, 7});
    det.fill(1.0f);
    ASSERT_EQ(rs.CtrlVec(251, 2, det, agg), 0);
    for (int i = 1; i <= 250; ++i) ASSERT_FLOAT_EQ(det[i], 2.0f) << i;
    EXPECT_FLOAT_EQ(det[251], 7.0f);
    // The controls scale det in place, so it is reset before the second routine. With no negative
    // values, RdCtrlVec must come to the same factor of 2.
    det.fill(1.0f);
    ASSERT_EQ(rs.RdCtrlVec(251, 2, det, agg), 0);
    for (int i = 1; i <= 250; ++i) ASSERT_FLOAT_EQ(det[i], 2.0f) << i;
    EXPECT_FLOAT_EQ(det[251], 7.0f);
    EXPECT_EQ(scope.text(), "");
}

TEST(ReSectorRd, RdCtrlVecScalesPositivesUpAndNegativesDown) {
    RsScope scope;
    ReSector rs;
    ASSERT_EQ(rs.Create(keyfile(EXAMPLE).c_str(), 3, 2500), 0);
    ASSERT_EQ(rs.FormAgg(2, 4), 0);
    // Aggregate 1 = (3, -1) to 8: P s + N / s = 8 with P = 3, N = -1, so
    // 3 s^2 - 8 s - 1 = 0 and s = (8 + sqrt(76)) / 6. Aggregate 2 = (2, 2)
    // to 8: s = 2.
    Vector<float> det = vec({3, -1, 2, 2}), agg = vec({8, 8});
    ASSERT_EQ(rs.RdCtrlVec(4, 2, det, agg), 0) << scope.text();
    // The positive root, about 2.786. It turns 3 into about 8.359 and -1 into about -0.359, which
    // add up to 8; the other root is negative and would flip the signs.
    const double s = (8 + std::sqrt(76.0)) / 6;
    EXPECT_NEAR(det[1], 3 * s, 1e-5);
    EXPECT_NEAR(det[2], -1 / s, 1e-5);
    EXPECT_FLOAT_EQ(det[3], 4.0f);
    EXPECT_FLOAT_EQ(det[4], 4.0f);
    // Without the reverse concordance: -1 after the query's message alone.
    ReSector one;
    ASSERT_EQ(one.Create(keyfile(EXAMPLE).c_str(), 3, 2500), 0);
    EXPECT_EQ(one.RdCtrlVec(4, 2, det, agg), -1);
}

// ---------------------------------------------------------------------------
// Matrix conversions.

TEST_F(ReSectorVec, AggMatRowsSplitsRowsAndDropsTargetsBeyondOut) {
    // Row 2, (4, 6), is halved to (2, 3) for each target by the equal weights. Row 4 has no
    // target, so its sevens must appear nowhere.
    Matrix<float> in = mat(4, 2, {1, 2, 4, 6, 3, 5, 7, 7});
    Matrix<float> out(2, 2, 'n', 1, 1);
    Vector<float> split = vec({1, 1});
    ASSERT_EQ(rs.AggMatRows(4, 2, in, out, split), 0);
    EXPECT_EQ(values(out), (std::vector<float>{1 + 2, 2 + 3, 3 + 2, 5 + 3}));
    // An output of one row keeps only target 1.
    Matrix<float> one(1, 2, 'n', 1, 1);
    ASSERT_EQ(rs.AggMatRows(4, 2, in, one, split), 0);
    // The half of row 2 meant for target 2 is lost, not handed to target 1: the result is 1 + 2
    // and 2 + 3, not 1 + 4 and 2 + 6.
    EXPECT_EQ(values(one), (std::vector<float>{3, 5}));
    Matrix<float> wide(2, 3, 'n', 1, 1);
    EXPECT_EQ(rs.AggMatRows(4, 2, in, wide, split), -1);
    EXPECT_NE(scope.text().find("\nError:  In AggMatRows, number of columns of two matrices unequal: (2 in, 3 out).\n"),
              std::string::npos);
}

TEST(ReSectorMatrix, AggMatrixSumsBlocksAndHalvesSplitSectors) {
    RsScope scope;
    ReSector rs;
    ASSERT_EQ(rs.Create(keyfile(EXAMPLE).c_str(), 3, 2500), 0);
    ASSERT_EQ(rs.FormAgg(4, 2), 0);
    // The numbers run from 1 to 16 so that each 2 x 2 block has its own sum: the first is 1 + 2 +
    // 5 + 6 = 14, the last 11 + 12 + 15 + 16 = 54.
    Matrix<float> in = mat(4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Matrix<float> out(2, 2, 'n', 1, 1);
    ASSERT_EQ(rs.AggMatrix(4, 2, 4, 2, in, out), 0);
    EXPECT_EQ(values(out), (std::vector<float>{14, 22, 46, 54}));

    // Sector 2 in both aggregates: half its row and half its column to each.
    ReSector split;
    ASSERT_EQ(split.Create(keyfile("3 2\n1 1\n2 1\n2 2\n3 2\n").c_str(), 2, 2500), 0);
    ASSERT_EQ(split.FormAgg(3, 2), 0);
    // Only the cell (2, 2) is filled. AggMatrix takes no split vector, so the 4 is halved by row
    // and again by column, leaving 1 in each of the four cells.
    Matrix<float> m = mat(3, 3, {0, 0, 0, 0, 4, 0, 0, 0, 0});
    Matrix<float> o(2, 2, 'n', 1, 1);
    ASSERT_EQ(split.AggMatrix(3, 2, 3, 2, m, o), 0);
    EXPECT_EQ(values(o), (std::vector<float>{1, 1, 1, 1}));
    // A source row beyond the input is caught and reported by the result alone.
    Matrix<float> small = mat(2, 3, {1, 1, 1, 1, 1, 1});
    EXPECT_EQ(split.AggMatrix(3, 2, 3, 2, small, o), -1);
}

TEST(ReSectorMatrix, CrossAggMatRowsRefusesAnInBetweenSectorOfTwoTargets) {
    RsScope scope;
    ReSector rs;
    // 2 sources, 4 in-between, 3 targets; in-between 3 lies in targets 2 and 3.
    ASSERT_EQ(rs.Create(keyfile("2 4 3\n1 1 1\n1 2 1\n2 3 2\n2 3 3\n").c_str(), 3, 2500), 0);
    // The rows go from source to in-between and from there to target, so these two pairs are
    // enough; the vector tests form four.
    for (auto [a, b] : {std::pair{2, 4}, {4, 3}}) ASSERT_EQ(rs.FormAgg(a, b), 0);
    // Its row in W stays zero: source 2's row is zero.
    Matrix<float> in = mat(2, 2, {1, 2, 0, 0}), out(3, 2, 'n', 1, 1);
    Vector<float> split = vec({1, 1, 1, 1});
    // The refusal follows from the concordance, not from the data: in-between 3 would carry only
    // zeros here, and the call still fails.
    EXPECT_EQ(rs.CrossAggMatRows(2, 3, 4, in, out, split), -1);
    EXPECT_NE(scope.text().find("\nError:  The InBetween Vector is not detailed enough!\n"
                                "  You need to do splits.  Sorry, not ready for ya.\n"),
              std::string::npos);
    // Without that line, every row goes through the in-between sectors.
    ReSector ok;
    ASSERT_EQ(ok.Create(keyfile("2 4 3\n1 1 1\n1 2 2\n2 3 3\n").c_str(), 3, 2500), 0);
    for (auto [a, b] : {std::pair{2, 4}, {4, 3}}) ASSERT_EQ(ok.FormAgg(a, b), 0);
    // Weights per in-between sector: row 1, (4, 8), goes 1/4 to in-between 1 as (1, 2) and 3/4 to
    // in-between 2 as (3, 6). Row 2 has one in-between sector and passes whole. In-between 4 is in
    // no key line, so its weight plays no part.
    Vector<float> sp = vec({1, 3, 1, 1});
    Matrix<float> in2 = mat(2, 2, {4, 8, 1, 1});
    ASSERT_EQ(ok.CrossAggMatRows(2, 3, 4, in2, out, sp), 0) << scope.text();
    EXPECT_EQ(values(out), (std::vector<float>{1, 2, 3, 6, 1, 1}));
}

TEST(ReSectorMatrix, CtrlMatRowsScalesColumnByColumn) {
    RsScope scope;
    ReSector rs;
    ASSERT_EQ(rs.Create(keyfile("3 2\n1 1\n2 1\n3 2\n").c_str(), 2, 2500), 0);
    ASSERT_EQ(rs.FormAgg(2, 3), 0);
    Matrix<float> det = mat(3, 2, {1, 0, 3, 0, 9, 9}), agg = mat(2, 2, {8, 5, 4, 6});
    // Each column gets its own factor: column 1 adds up to 1 + 3 = 4 and is doubled to reach 8.
    // The last argument shows up here as the period in the message. A column that cannot be scaled
    // still leaves the result at 0.
    ASSERT_EQ(rs.CtrlMatRows(3, 2, det, agg, 2001.0f), 0);
    // Aggregate row 1 over detailed rows 1 and 2: column 1 (1, 3) to 8; column
    // 2 all zero under 5, reported. Row 2 has one detailed row, which is copied.
    EXPECT_EQ(values(det), (std::vector<float>{2, 0, 6, 0, 4, 6}));
    EXPECT_EQ(scope.text(),
              "\nError:  Problem in CtrlMatRows: No detail to scale to total.\n"
              "Column 2, aggregate row 1.  1st det. row 1. ctrl =        5.0, period=2001.000\n");
}

TEST(ReSectorMatrix, CtrlMatScalesBlocksAndReportsEmptyOnes) {
    RsScope scope;
    ReSector rs;
    ASSERT_EQ(rs.Create(keyfile("3 2\n1 1\n2 1\n3 2\n").c_str(), 2, 2500), 0);
    // The one pair serves rows and columns alike, since both sides of the matrix use the same
    // classifications.
    ASSERT_EQ(rs.FormAgg(2, 3), 0);
    Matrix<float> det = mat(3, 3, {1, 1, 5, 1, 1, 0, 0, 0, 9});
    Matrix<float> agg = mat(2, 2, {8, 10, 3, 7});
    // Returns 0 although block (2,1) cannot reach its control of 3; that block keeps its zeros and
    // the others are still scaled.
    ASSERT_EQ(rs.CtrlMat(3, 2, det, agg), 0);
    // Block (1,1) = rows 1-2 x columns 1-2, sum 4, to 8; block (1,2) = rows
    // 1-2 x column 3 = (5, 0) to 10; block (2,1) = row 3 x columns 1-2, all
    // zero under 3, reported; cell (3,3) takes 7.
    EXPECT_EQ(values(det), (std::vector<float>{2, 2, 10, 2, 2, 0, 0, 0, 7}));
    EXPECT_EQ(scope.text(),
              "\nError:  Problem in CtrlMat: No detail to scale to total.\n"
              "Aggregate row 2.  Aggregate column 1  1st det. row 3. 1st det col 1  ctrl =        3.0\n");
}

}  // namespace
