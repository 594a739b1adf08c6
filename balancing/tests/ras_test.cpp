// RAS balancing: the swept passes against the scaling routines applied line
// by line, the preconditions in their phases, and the command on VAM files
// written byte by byte (storing, refusals, the iteration limit and Escape).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "balancing/pscale.h"
#include "balancing/ras.h"
#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"

using namespace vamkit;

namespace {
// A small generator of its own, so the tables are the same everywhere.
struct Lcg {
    uint64_t s;
    double next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>((s >> 11) & ((1ULL << 53) - 1)) / static_cast<double>(1ULL << 53);
    }
};

// The column and row pass as the balancing describes them: each line copied
// into a work vector, its held cells zeroed and taken off the control, the
// scaling routine called, the values and held cells put back.
void refpair(RasTable& M, const std::vector<double>& rc, const std::vector<double>& cc,
             const std::vector<int16_t>& rs, const std::vector<int16_t>& cs, bool rd, const FixedCells& fixed) {
    auto scale = [&](double* x, int n, const std::vector<int16_t>& list, double ctl) {
        double f = 0;
        if (rd)
            rdscaledouble(x, static_cast<int16_t>(n), list.data(), static_cast<int16_t>(list.size()), ctl, f);
        else
            pscale(x, static_cast<int16_t>(n), list.data(), static_cast<int16_t>(list.size()), ctl, f);
    };
    auto selected = [](const std::vector<int16_t>& s, int v) {
        for (int16_t m : s)
            if (m == v) return true;
        return false;
    };
    std::vector<double> w(static_cast<size_t>(std::max(M.nrow, M.ncol)) + 1);
    for (int j : cs) {
        for (int i : rs) w[static_cast<size_t>(i)] = M.at(i, j);
        double ctl = cc[static_cast<size_t>(j)];
        int held = 0;
        for (const FixedCell& f : fixed)
            if (f.col == j && selected(rs, f.row)) {
                w[static_cast<size_t>(f.row)] = 0;
                ctl -= M.at(f.row, j);
                ++held;
            }
        if (held < static_cast<int>(rs.size())) scale(w.data(), M.nrow, rs, ctl);
        for (int i : rs) M.at(i, j) = w[static_cast<size_t>(i)];
        for (const FixedCell& f : fixed)
            if (f.col == j) M.at(f.row, j) = f.value;
    }
    for (int i : rs) {
        for (int j : cs) w[static_cast<size_t>(j)] = M.at(i, j);
        double ctl = rc[static_cast<size_t>(i)];
        int held = 0;
        for (const FixedCell& f : fixed)
            if (f.row == i && selected(cs, f.col)) {
                w[static_cast<size_t>(f.col)] = 0;
                ctl -= M.at(i, f.col);
                ++held;
            }
        if (held < static_cast<int>(cs.size())) scale(w.data(), M.ncol, cs, ctl);
        for (int j : cs) M.at(i, j) = w[static_cast<size_t>(j)];
        for (const FixedCell& f : fixed)
            if (f.row == i) M.at(i, f.col) = f.value;
    }
}

std::vector<int16_t> range(int from, int to) {
    std::vector<int16_t> v;
    for (int i = from; i <= to; ++i) v.push_back(static_cast<int16_t>(i));
    return v;
}
}  // namespace

// The swept column pass and the row pass leave every cell exactly where the
// scaling routines, called line by line, leave it: positive tables, zeros,
// negative cells (some lines then take the order-keeping method), both
// scalers, held cells and partial selections.
TEST(RasPasses, SweptPassesMatchTheScalersLineByLine) {
    struct Case {
        const char* name;
        bool rd;
        double negshare;
        double zeroshare;
        std::vector<int16_t> rs, cs;
        FixedCells fixed;
    };
    const std::vector<Case> cases = {
        {"positive", false, 0, 0, range(1, 7), range(1, 9), {}},
        {"zeros", false, 0, 0.3, range(1, 7), range(1, 9), {}},
        {"mixed signs", false, 0.3, 0.1, range(1, 7), range(1, 9), {}},
        {"rd mixed", true, 0.3, 0.1, range(1, 7), range(1, 9), {}},
        {"held cells", false, 0, 0, range(1, 7), range(1, 9), {{2, 3, 0.5}, {5, 3, 0.25}, {2, 8, 1.5}}},
        {"rd held", true, 0.2, 0, range(1, 7), range(1, 9), {{1, 1, 0.5}, {7, 9, 2}}},
        {"selections", false, 0.1, 0.1, {2, 4, 6}, {1, 3, 5, 9}, {{4, 5, 0.75}}},
        {"column fully held", false, 0, 0, {1, 2}, range(1, 4), {{1, 2, 1}, {2, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lcg g{42};
        RasTable a;
        a.nrow = 7;
        a.ncol = 9;
        a.a.resize(63);
        for (double& x : a.a) {
            const double u = g.next();
            x = 1 + 9 * g.next();
            if (u < c.zeroshare)
                x = 0;
            else if (u < c.zeroshare + c.negshare)
                x = -x;
        }
        std::vector<double> rc(8), cc(10);
        double sr = 0, sc = 0;
        for (int i : c.rs) sr += rc[static_cast<size_t>(i)] = 20 + 30 * g.next();
        for (int j : c.cs) sc += cc[static_cast<size_t>(j)] = 20 + 30 * g.next();
        for (int j : c.cs) cc[static_cast<size_t>(j)] *= sr / sc;
        for (const FixedCell& f : c.fixed) a.at(f.row, f.col) = f.value;
        RasTable b = a;
        FpScope fp;
        Captured cap;
        RasPasses p(a, rc.data(), cc.data(), c.rs, c.cs, c.rd, nullptr);
        for (int t = 1; t <= 3; ++t) {
            ASSERT_EQ(p.colpass(t, c.fixed), 0) << cap.text();
            ASSERT_EQ(p.rowpass(t, c.fixed), 0) << cap.text();
            refpair(b, rc, cc, c.rs, c.cs, c.rd, c.fixed);
        }
        for (size_t k = 0; k < a.a.size(); ++k) EXPECT_DOUBLE_EQ(a.a[k], b.a[k]) << "cell " << k;
        for (const FixedCell& f : c.fixed) EXPECT_EQ(a.at(f.row, f.col), f.value);
    }
}

namespace {
// The text a log file holds.
std::string filetext(FILE* f) {
    std::string s;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    return s;
}
}  // namespace

// The whole-table passes (every column in order, distinct rows: the column
// factors applied row by row inside the row pass, the column sums gathered
// there for the discrepancy and the next column pass) against the same
// passes line by line (forced by a column selection that ends in a member
// outside the table, which every pass skips): bit for bit the same cells,
// scale values, discrepancies, log and messages over many iterations, also
// when lines take the order-keeping method in the middle of a pass, when a
// row group is short and when the rows are a subset in their own order.
TEST(RasPasses, WholeTablePassesMatchTheLineByLinePassesBitForBit) {
    struct Case {
        const char* name;
        int nrow, ncol;
        double negshare, zeroshare;
        std::vector<int16_t> rs;
    };
    const std::vector<Case> cases = {
        {"lognormal", 37, 53, 0, 0, range(1, 37)},
        {"zeros", 23, 19, 0, 0.4, range(1, 23)},
        {"mixed signs", 18, 21, 0.25, 0.1, range(1, 18)},
        {"some rows, own order", 30, 11, 0.05, 0.05, {29, 3, 17, 4, 30, 1, 8}},
        {"one row", 1, 9, 0, 0, range(1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lcg g{7};
        RasTable a;
        a.nrow = c.nrow;
        a.ncol = c.ncol;
        a.a.resize(static_cast<size_t>(c.nrow) * static_cast<size_t>(c.ncol));
        for (double& x : a.a) {
            const double u = g.next();
            x = std::exp(3 * (g.next() - 0.5));
            if (u < c.zeroshare)
                x = 0;
            else if (u < c.zeroshare + c.negshare)
                x = -x;
        }
        std::vector<double> rc(static_cast<size_t>(c.nrow) + 1), cc(static_cast<size_t>(c.ncol) + 1);
        const auto cs = range(1, c.ncol);
        double sr = 0, sc = 0;
        for (int i : c.rs) sr += rc[static_cast<size_t>(i)] = 5 + 30 * g.next();
        for (int j : cs) sc += cc[static_cast<size_t>(j)] = 5 + 30 * g.next();
        for (int j : cs) cc[static_cast<size_t>(j)] *= sr / sc;
        RasTable b = a;
        auto csb = cs;
        csb.push_back(static_cast<int16_t>(c.ncol + 1));

        FpScope fp;
        FILE* loga = std::tmpfile();
        FILE* logb = std::tmpfile();
        ASSERT_TRUE(loga && logb);
        std::string texta, textb;
        {
            Captured cap;
            RasPasses p(a, rc.data(), cc.data(), c.rs, cs, false, loga);
            RasPasses q(b, rc.data(), cc.data(), c.rs, csb, false, logb);
            // Each call of a pass on both tables, with what each printed.
            auto both = [&](auto call) {
                const int ra = call(p);
                texta += cap.text();
                cap.clear();
                const int rb = call(q);
                textb += cap.text();
                cap.clear();
                return ra == rb;
            };
            for (int t = 1; t <= 12; ++t) {
                SCOPED_TRACE(t);
                ASSERT_TRUE(both([&](RasPasses& r) { return r.colpass(t, {}); }));
                ASSERT_TRUE(both([&](RasPasses& r) { return r.rowpass(t, {}); }));
                p.discrepancy();
                q.discrepancy();
                ASSERT_EQ(std::memcmp(a.a.data(), b.a.data(), a.a.size() * sizeof(double)), 0);
                EXPECT_EQ(p.colmax, q.colmax);
                EXPECT_EQ(p.colmaxat, q.colmaxat);
                EXPECT_EQ(p.rowmax, q.rowmax);
                EXPECT_EQ(p.rowmaxat, q.rowmaxat);
                EXPECT_EQ(p.disc, q.disc);
                EXPECT_EQ(p.discat, q.discat);
                EXPECT_EQ(p.disccontrol, q.disccontrol);
                EXPECT_EQ(p.discsum, q.discsum);
                EXPECT_EQ(p.lastscale, q.lastscale);
            }
        }
        EXPECT_EQ(texta, textb);
        EXPECT_EQ(filetext(loga), filetext(logb));
        std::fclose(loga);
        std::fclose(logb);
    }
}

// A change made to the table between the passes (as the enforce phase of the
// preconditions makes one) is seen by the discrepancy and the next column
// pass once the passes are told of it.
TEST(RasPasses, ATableChangedBetweenPassesIsSummedAgain) {
    RasTable m;
    m.nrow = m.ncol = 3;
    m.a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> rc = {0, 10, 20, 30}, cc = {0, 15, 20, 25};
    const auto all = range(1, 3);
    Captured cap;
    RasPasses p(m, rc.data(), cc.data(), all, all, false, nullptr);
    ASSERT_EQ(p.colpass(1, {}), 0);
    ASSERT_EQ(p.rowpass(1, {}), 0);
    m.at(2, 2) += 1.5;
    p.changed();
    p.discrepancy();
    double s2 = m.at(1, 2) + m.at(2, 2) + m.at(3, 2);
    EXPECT_EQ(p.discat, 2);
    EXPECT_EQ(p.discsum, s2);
}

// The largest scale values and the discrepancy of the first pass pair of the
// 3 x 3 example, worked by hand: column factors 15/12, 20/15, 25/18 give the
// relative changes 0.25, 0.3333, 0.3889; row 1 then sums 97/12 and moves by
// 120/97 - 1; column 1 afterwards sums 15 - 0.2325... so its discrepancy is
// the largest.
TEST(RasPasses, FirstPairOfTheExampleByHand) {
    RasTable m;
    m.nrow = m.ncol = 3;
    m.a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> rc = {0, 10, 20, 30}, cc = {0, 15, 20, 25};
    const auto all = range(1, 3);
    Captured cap;
    RasPasses p(m, rc.data(), cc.data(), all, all, false, nullptr);
    ASSERT_EQ(p.colpass(1, {}), 0);
    EXPECT_EQ(p.colmaxat, 3);
    EXPECT_NEAR(p.colmax, 7.0 / 18, 1e-15);
    ASSERT_EQ(p.rowpass(1, {}), 0);
    EXPECT_EQ(p.rowmaxat, 1);
    EXPECT_NEAR(p.rowmax, 120.0 / 97 - 1, 1e-15);
    p.discrepancy();
    // Column 1 after the row pass: 1.25 r1 + 5 r2 + 8.75 r3 with the row
    // factors 120/97, 1 and 30 / (383/12).
    const double s1 = 1.25 * 120 / 97 + 5 + 8.75 * 360 / 383;
    EXPECT_EQ(p.discat, 1);
    EXPECT_NEAR(p.disc, std::fabs(15 / s1 - 1), 1e-12);
    EXPECT_NEAR(p.disc, 0.0155078, 5e-8);
}

// ---------------------------------------------------------------------------
// Preconditions

namespace {
struct PreconFixture : ::testing::Test {
    TempFolder tmp;
    Captured cap;
    RasTable M;
    std::vector<double> rc = std::vector<double>(5, 0.0), cc = std::vector<double>(5, 0.0);
    std::vector<int16_t> rs = range(1, 4), cs = range(1, 4);
    bool eqpt = false, celltype = false;
    int counter = 0;
    FixedCells fixed;
    void SetUp() override {
        M.nrow = M.ncol = 4;
        M.a.assign(16, 0.0);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) M.at(i, j) = 10 * i + j;
        for (int i = 1; i <= 4; ++i) rc[static_cast<size_t>(i)] = cc[static_cast<size_t>(i)] = 100;
    }
    void TearDown() override { preconclear(); }
    int phase(int ph, float year, const char* file = "p.txt") {
        const KDate d(year);
        return readprecon(M, rc.data(), cc.data(), rs, cs, d.wsindex() + 1, file, eqpt, celltype, counter, ph, d,
                          fixed);
    }
    int read(const std::string& text) {
        writetext("p.txt", text);
        return phase(PRECON_READ, 2000);
    }
};
}  // namespace

TEST_F(PreconFixture, RemoveAndRestoreOfEqAndPt) {
    ASSERT_EQ(read("eq 3 4 10\npt 2 2 (5)  # part of 22\n"), 0) << cap.text();
    EXPECT_TRUE(eqpt);
    EXPECT_FALSE(celltype);
    EXPECT_EQ(counter, 2);
    ASSERT_EQ(phase(PRECON_REMOVE, 2000), 0);
    EXPECT_EQ(M.at(3, 4), 0);
    EXPECT_EQ(M.at(2, 2), 17);
    EXPECT_EQ(rc[3], 90);
    EXPECT_EQ(cc[4], 90);
    EXPECT_EQ(rc[2], 95);
    EXPECT_EQ(cc[2], 95);
    M.at(3, 4) = 0.25;  // what the passes gave the zero
    ASSERT_EQ(phase(PRECON_RESTORE, 2000), 0);
    EXPECT_EQ(M.at(3, 4), 10.25);
    EXPECT_EQ(M.at(2, 2), 22);
    EXPECT_EQ(rc[3], 100);
    EXPECT_EQ(cc[2], 100);
    // The entries stay for the command's next period.
    EXPECT_EQ(preconlist.size(), 2u);
    EXPECT_NE(cap.text().find("\nRemove preconditions\n\n"), std::string::npos);
    EXPECT_NE(cap.text().find("\nRestore preconditions\n\nClose preconditions\n\n"), std::string::npos);
}

TEST_F(PreconFixture, EnforceCellsBoundsAndGroupScalings) {
    ASSERT_EQ(read("cell 1 1 7\nmax 2 2 5\nmin 4 4 50\nmax 1 2 99\n"
                   "sc 3 1 4 2 100\nscmax (1 2) (3 4) 10\nscmin (1) (4) 1 4 1000\n"),
              0)
        << cap.text();
    EXPECT_TRUE(celltype);
    EXPECT_FALSE(eqpt);
    ASSERT_EQ(phase(PRECON_ENFORCE, 2000), 0) << cap.text();
    EXPECT_EQ(M.at(1, 1), 7);
    EXPECT_EQ(M.at(2, 2), 5);
    EXPECT_EQ(M.at(4, 4), 50);
    EXPECT_EQ(M.at(1, 2), 12);  // below its bound: not held
    // sc over (3,1) (3,2) (4,1) (4,2) = 31 + 32 + 41 + 42 = 146 scaled to 100.
    EXPECT_NEAR(M.at(3, 1), 31 * 100.0 / 146, 1e-12);
    EXPECT_NEAR(M.at(4, 2), 42 * 100.0 / 146, 1e-12);
    // scmax over (1,3) and (2,4): 13 + 24 = 37 above 10, scaled down.
    EXPECT_NEAR(M.at(1, 3), 13 * 10.0 / 37, 1e-12);
    EXPECT_NEAR(M.at(2, 4), 24 * 10.0 / 37, 1e-12);
    // scmin on the block (1,4)..(1,4), groups of one member: 14 below 1000,
    // raised to it.
    EXPECT_NEAR(M.at(1, 4), 1000, 1e-9);
    ASSERT_EQ(fixed.size(), 2u);
    EXPECT_EQ(fixed[0].row, 2);
    EXPECT_EQ(fixed[0].value, 5);
    EXPECT_EQ(fixed[1].row, 4);
    EXPECT_EQ(fixed[1].value, 50);
    // A second enforcement finds nothing beyond its bounds: the list empties.
    ASSERT_EQ(phase(PRECON_ENFORCE, 2000), 0);
    EXPECT_TRUE(fixed.empty());
}

TEST_F(PreconFixture, FdatesBlocksAndMissingValues) {
    ASSERT_EQ(read("cell 1 1 1\nfdates 1995 1997\ncell 2 2 2\nfdates 2000 2001\ncell 3 3 3\n"), 0) << cap.text();
    ASSERT_EQ(phase(PRECON_ENFORCE, 1998), 0);
    EXPECT_EQ(M.at(1, 1), 1);   // before any fdates line: always
    EXPECT_EQ(M.at(2, 2), 22);  // 1995-1997 only
    EXPECT_EQ(M.at(3, 3), 33);  // 2000-2001 only
    ASSERT_EQ(phase(PRECON_ENFORCE, 2001), 0);
    EXPECT_EQ(M.at(3, 3), 3);
    // A value missing in the period's year passes the entry over.
    ASSERT_EQ(read("cell 4 4 -0.000001\n"), 0);
    ASSERT_EQ(phase(PRECON_ENFORCE, 2000), 0);
    EXPECT_EQ(M.at(4, 4), 44);
}

TEST_F(PreconFixture, RefusedFiles) {
    struct Case {
        const char* text;
        const char* message;
        const char* failure;
    };
    const Case cases[] = {
        {"eq (1 2) 3 5\n", "\nError:  Command \"eq\" is not recognized.\n", "Precondition Error\n"},
        {"cell 5 1 2\n", "The row (5) cannot be less than 1 or greater than 4.\n", "Precondition Error\n"},
        {"cell 1 0 2\n", "The column (0) cannot be less than 1 or greater than 4\n", "Precondition Error\n"},
        {"cell x 1 2\n", "The second parameter, preconrow, must be an integer or a group.\n",
         "Precondition Syntax Error\n"},
        {"pt (1 2) (3) 2\n",
         "Error:  in conditions file, unequal number of elements in row (2) and column (1) groups for the pt command.\n",
         "Precondition Syntax Error\n"},
        {"sc 2 2 1 3 5\n", "The second row (1) cannot be less than 2 or greater than 4.\n", "Precondition Error\n"},
        {"max 1 1\n", "The fourth parameter, precocommand, must be alphanumeric.\n", "Precondition Syntax Error\n"},
        {"fdates 2001 2000\n", "Error:  illegal fdates in RAS conditions file.\n", "Precondition Error\n"},
        {"3 3 3\n", "The first parameter, preconcommand, must be alphanumeric.\n", "Precondition Syntax Error\n"},
        {": open\ncell 1 1 1\n", "\nIn the precondition file, colons must be used in pairs\n\n", "Precondition Error\n"},
        {"cell 1 1 nosuchseries\n", "Error:  when calculating precondition value, row 0.", "Precondition Error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cap.clear();
        EXPECT_EQ(read(c.text), -1);
        const std::string out = cap.text();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find(c.failure), std::string::npos) << out;
        EXPECT_TRUE(preconlist.empty());
    }
    // A row outside the selection.
    rs = {1, 2};
    EXPECT_EQ(read("cell 3 1 2\n"), -1);
    EXPECT_NE(cap.text().find("The row (3) must be included in the set of matrix rows to be balanced.\n"),
              std::string::npos);
}

TEST_F(PreconFixture, TheReaderGoesBackToTheCommandLine) {
    setboxline("after the file");
    writetext("p.txt", "cell 1 1 2\n");
    ASSERT_EQ(phase(PRECON_READ, 2000), 0);
    char tok[80];
    ASSERT_EQ(gettoken(tok, nullptr, 0, 78), TK_WORD);
    EXPECT_STREQ(tok, "after");
}

// ---------------------------------------------------------------------------
// The command on a VAM file

namespace {
// 2000..2001: m (3 x 3), u (3), v (3), mc (3 x 3), w (3), g (2); m holds the
// example with a zero in (2,2) in 2001.
float fill(int t, long k) {
    static const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    if (k < 9) return t == 1 && k == 4 ? 0.0f : m[k];
    if (k < 12) return 10.0f * static_cast<float>(k - 8);
    if (k < 15) return 10.0f + 5.0f * static_cast<float>(k - 11);
    if (k < 24) return static_cast<float>(k - 14);  // mc: 1..9
    if (k < 27) return 1.0f;                         // w
    return 10.0f * static_cast<float>(k - 26);       // g: 10, 20
}
constexpr long F = 29;

struct RasFixture : ::testing::Test {
    TempFolder tmp;
    Captured cap;
    void SetUp() override {
        wsstart = KDate(2000, 1, 1, 13);
        wsbaseyear = 2000;
        nobs = 5;
        writetext("t.vam", RawVam::build(2000, 2001,
                                         {RawEntry("m", 3, 3, 0, 'm'), RawEntry("u", 3, 1, 0, 'v'),
                                          RawEntry("v", 3, 1, 0, 'v'), RawEntry("mc", 3, 3, 0, 'm'),
                                          RawEntry("w", 3, 1, 0, 'v'), RawEntry("g", 2, 1, 0, 'v')},
                                         2, fill));
        setfdate(0, 2000);
        setfdate(1, 2001);
    }
    void TearDown() override { host().clearEscape(); }
    void fresh() {
        writetext("t.vam", RawVam::build(2000, 2001,
                                         {RawEntry("m", 3, 3, 0, 'm'), RawEntry("u", 3, 1, 0, 'v'),
                                          RawEntry("v", 3, 1, 0, 'v'), RawEntry("mc", 3, 3, 0, 'm'),
                                          RawEntry("w", 3, 1, 0, 'v'), RawEntry("g", 2, 1, 0, 'v')},
                                         2, fill));
    }
    int ras(const std::string& line, int mode = 0) {
        VamFile v("t");
        EXPECT_TRUE(v.isopen());
        setboxline(line);
        return rascmd(&v, nullptr, mode);
    }
    std::vector<float> values(int t, long from, int n) {
        const std::string b = readtext("t.vam");
        const long D = i32at(b, 12);
        std::vector<float> out;
        for (int k = 0; k < n; ++k) out.push_back(floatat(b, D + 4 * (F * t + from + k)));
        return out;
    }
};
}  // namespace

TEST_F(RasFixture, BothYearsBalancedAndTheZeroStoredAsTiny) {
    ASSERT_EQ(ras("m u v"), 0) << cap.text();
    for (int t = 0; t < 2; ++t) {
        const std::vector<float> m = values(t, 0, 9);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[3 * i] + m[3 * i + 1] + m[3 * i + 2], 10 * (i + 1), 1e-4);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[j] + m[3 + j] + m[6 + j], 15 + 5 * j, 1e-4);
    }
    // The balance of the example, m(i,j) = r_i m0(i,j) s_j.
    const std::vector<float> want = {1.574349f, 3.308087f, 5.117563f, 5.077985f, 6.668794f,
                                     8.253222f, 8.347666f, 10.023119f, 11.629215f};
    const std::vector<float> got = values(0, 0, 9);
    for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(got[k], want[k], 2e-6) << k;
    EXPECT_EQ(values(1, 4, 1)[0], 1e-37f);
    EXPECT_EQ(readtext("ras.log").rfind("ras.log -- Scale factors for balancing matrices\n\n", 0), 0u);
    // Nothing else in the file moved.
    const std::vector<float> rest = values(0, 9, 18);
    for (int k = 0; k < 18; ++k) EXPECT_EQ(rest[static_cast<size_t>(k)], fill(0, 9 + k));
}

TEST_F(RasFixture, ControlsFromAMatrixAndTheCoefficientForm) {
    // Row controls: column 3 of mc (3, 6, 9 -> 18); column controls: row 1
    // of mc (1, 2, 3 -> 6) disagree; the rows govern, so the columns are
    // scaled by 3 to 3, 6, 9.
    ASSERT_EQ(ras("-c m mc 3 mc 1 2000 r"), 0) << cap.text();
    EXPECT_NE(cap.text().find("The column controls were scaled by 2.00000\n"), std::string::npos) << cap.text();
    // In coefficient form every column adds up to 1.
    const std::vector<float> m = values(0, 0, 9);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[j] + m[3 + j] + m[6 + j], 1, 1e-5);
}

TEST_F(RasFixture, IterationLimitStoresAndFailsEscapeStoresNothing) {
    ASSERT_EQ(ras("m u v 2000 - 2"), -1);
    EXPECT_NE(cap.text().find("Did not converge. Maximum percentage discrepancy =  0.00018.\n"
                              "The largest discrepancy is in column 1, period 2000.\n"),
              std::string::npos)
        << cap.text();
    EXPECT_NE(values(0, 0, 1)[0], 1.0f);  // stored all the same
    EXPECT_EQ(values(1, 0, 1)[0], 1.0f);  // the later period untouched
    // Escape ends the command: the period under way is not stored.
    resetoutput();
    const std::string before = readtext("t.vam");
    const size_t from = cap.text().size();
    HeadlessHost::pressEscape();
    EXPECT_EQ(ras("m u v 2001"), CMD_ESC);
    const std::string said = cap.text().substr(from);
    EXPECT_NE(said.find("\nThe ras command was interrupted; period 2001 is not stored.\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("Did not converge."), std::string::npos);
    EXPECT_EQ(readtext("t.vam"), before);
    host().clearEscape();
}

TEST_F(RasFixture, RefusalsLeaveTheFileAndAHeaderOnlyLog) {
    const std::string before = readtext("t.vam");
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"m u v 2000 1E-5", "Syntax Error 8\nras <matrix>[(r rgroup)][(c cgroup)]<row-ctrl><col-ctrl>[yr][r|c]"},
        {"m u v 2000 x", "Syntax Error 6\n"},
        {"-q m u v", "Syntax Error 1\n"},
        {"nosuch u v", "No such matrix as nosuch.\n"},
        {"m (x 1) u v", "Syntax Error 3\n"},
        {"m (r 1-4) u v", "The number of rows selected (4) cannot exceed\nthe number of rows in the vector (3)\n"},
        {"m (r 1-500) u v", "The number of rows selected (500) can not exceed 500\n"},
        {"m (r 1 2) u v", "Sizes do not match.\n"},
        {"m nosuch v", "Error:  In ras, no such vector as nosuch\n"},
        {"m u mc 4", "The row selected (4) as column control must be less than\nor equal to the number of rows"},
        {"m u v 1999", "The year specified must be between the limits of the vam file."},
        {"m u v 2000 - 5 - 1E-5 7", "Syntax Error:  ras tolerance specification.\n"},
        {"m u w 2000", "The sum of the row totals does not equal the sum of\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        cap.clear();
        EXPECT_EQ(ras(c.line), -1);
        EXPECT_NE(cap.text().find(c.message), std::string::npos) << cap.text();
        EXPECT_EQ(readtext("ras.log"), "ras.log -- Scale factors for balancing matrices\n\n");
    }
    EXPECT_EQ(readtext("t.vam"), before);
    // The f range must start inside the file.
    setfdate(0, 1995);
    resetoutput();
    EXPECT_EQ(ras("m u v"), -1);
    EXPECT_NE(cap.text().find("fdates must be set within the limits of the vam file \n"), std::string::npos);
}

TEST_F(RasFixture, PsrasBalancesAsRasAndAToleranceEndsEarlier) {
    ASSERT_EQ(ras("m u v 2000", 2), 0);
    const std::vector<float> ps = values(0, 0, 9);
    fresh();
    ASSERT_EQ(ras("m u v 2000"), 0);
    EXPECT_EQ(values(0, 0, 9), ps);
    fresh();
    cap.clear();
    ASSERT_EQ(ras("m u v 2000 - 0 - 1E-2"), 0) << cap.text();
    // Iteration 2 (discrepancy 0.0001832) already brings every column within 1%.
    EXPECT_NE(cap.text().find("\n   2 "), std::string::npos) << cap.text();
    EXPECT_EQ(cap.text().find("\n   3 "), std::string::npos) << cap.text();
}

TEST_F(RasFixture, GroupsTakeTheControlsInTheirOrder) {
    // Rows 1 and 3, columns 1 and 3 of the example to (10, 20) both ways;
    // every other cell keeps its value.
    ASSERT_EQ(ras("m (r 1 3) (c 1 3) g g 2000"), 0) << cap.text();
    const std::vector<float> m = values(0, 0, 9);
    EXPECT_NEAR(m[0] + m[2], 10, 1e-4);
    EXPECT_NEAR(m[6] + m[8], 20, 1e-4);
    EXPECT_NEAR(m[0] + m[6], 10, 1e-4);
    EXPECT_NEAR(m[2] + m[8], 20, 1e-4);
    EXPECT_EQ(m[1], 2);
    EXPECT_EQ(m[3], 4);
    EXPECT_EQ(m[4], 5);
    EXPECT_EQ(m[5], 6);
    EXPECT_EQ(m[7], 8);
    // The 2 x 2 balance keeps the cross ratio 1 * 9 / (3 * 7) of its cells.
    EXPECT_NEAR(m[0] * m[8] / (m[2] * m[6]), 9.0 / 21, 1e-4);
}

TEST_F(RasFixture, AnUpperBoundHoldsItsCellThroughThePasses) {
    // Unbounded, m(2,2) ends at 6.67; held at 5, the other cells take up the
    // rest and every row and column still meets its control.
    writetext("max.txt", "max 2 2 5\n");
    ASSERT_EQ(ras("m u v 2000 - max.txt"), 0) << cap.text();
    const std::vector<float> m = values(0, 0, 9);
    EXPECT_FLOAT_EQ(m[4], 5);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[3 * i] + m[3 * i + 1] + m[3 * i + 2], 10 * (i + 1), 1e-4);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[j] + m[3 + j] + m[6 + j], 15 + 5 * j, 1e-4);
    EXPECT_TRUE(preconlist.empty());  // dropped when the command ended
}
