// Packed matrices on files from a test-side writer: the structure and period
// positions of a packed-matrix file, Pmatrix's declare, read, store, element
// access and sums, the refusal of files whose counts do not fit, and the
// packed views of a VAM file (load, store through the packed-row writer);
// vc and diagextract on a packed entry that is not the first of its file.
#include <gtest/gtest.h>

#include "matrix/diagmove.h"
#include "matrix/pmatrix.h"
#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"
#include "matrix/vamshow.h"
#include "matrix/vccmd.h"

using namespace vamkit;

namespace {
// A packed-matrix file laid out field by field: rows x cols with the given
// nonzero places (row, col), first and last date as (year, period, freq), and
// value(t, k) for place k of period t.
struct PmSpec {
    std::string name = "coef";
    int rows = 3, cols = 3;
    std::vector<std::pair<int, int>> places = {{1, 2}, {1, 3}, {3, 1}};
    int fy = 1990, fp = 1, ff = 1, ly = 1994, lp = 1, lf = 1;
    bool marked = true;
};

std::string pmfile(const PmSpec& s, float (*value)(int t, int k)) {
    RawVam r;
    r.fixed(s.name, 72);
    if (s.marked) {
        r.bytes += 'n';
        r.bytes += '\0';
        r.bytes += static_cast<char>(s.fp), r.bytes += static_cast<char>(s.ff == 1 ? 0 : 0),
            r.bytes += static_cast<char>(s.ff);
        r.bytes += static_cast<char>(s.lp), r.bytes += '\0', r.bytes += static_cast<char>(s.lf);
    } else {
        r.fixed("", 8);
    }
    r.u16(static_cast<unsigned>(s.fy));
    r.u16(static_cast<unsigned>(s.ly));
    r.u16(0);
    r.u16(static_cast<unsigned>(s.rows));
    r.u16(static_cast<unsigned>(s.cols));
    r.u16(1);
    r.u16(1);
    r.u16(static_cast<unsigned>(s.rows));
    r.u16(static_cast<unsigned>(s.cols));
    const auto n = static_cast<uint32_t>(s.places.size());
    r.u32(n);
    r.u32(4 * n);
    r.bytes += 'n';
    r.u32(0);
    r.u32(0);
    r.u32(119);
    for (int i = 1; i <= s.rows; ++i) {
        unsigned c = 0;
        for (auto& p : s.places) c += p.first == i;
        r.u16(c);
    }
    for (auto& p : s.places) r.u16(static_cast<unsigned>(p.second));
    const int periods = s.ff == 1 ? s.ly - s.fy + 1 : (s.ly - s.fy) * s.ff + s.lp - s.fp + 1;
    for (int t = 0; t < periods; ++t)
        for (uint32_t k = 0; k < n; ++k) r.f32(value(t, static_cast<int>(k)));
    return r.bytes;
}

float pv(int t, int k) { return static_cast<float>(10 * (t + 1) + k + 1); }
float zero(int, long) { return 0.0f; }

// A VAM file 1990..1994 holding vector gdp (2) and the packed coef (3 x 3) kept in pmname.
void vamwithpackedat(const std::string& pmname, float first = 1990, float last = 1994, int periods = 5) {
    std::string b = RawVam::build(first, last, {RawEntry("gdp", 2, 1, 0, 'v'), RawEntry("coef", 3, 3, 0, 'p')},
                                  periods, zero, 1);
    std::string nm = pmname;
    nm.resize(32, '\0');
    b.replace(102, 32, nm);
    writetext("h.vam", b);
}
}  // namespace

TEST(Pmatrix, StructurePeriodsElementsAndSums) {
    TempFolder tmp;
    Captured cap;
    const std::string f = pmfile(PmSpec{}, pv);
    writetext("coef.pmx", f);
    // Row counts 2, 0, 1; columns 2, 3, 1; the second period at byte 143.
    EXPECT_EQ(u16at(f, 119), 2);
    EXPECT_EQ(u16at(f, 121), 0);
    EXPECT_EQ(u16at(f, 123), 1);
    EXPECT_EQ(floatat(f, 143), pv(1, 0));
    vamwithpackedat("coef.pmx");
    VamFile v("h");
    ASSERT_TRUE(v.isopen()) << cap.text();
    Pmatrix m;
    ASSERT_EQ(m.declare(v, "coef", 'y', 'n', "coef.pmx"), 0) << cap.text();
    EXPECT_EQ(m.state(), 'r');
    EXPECT_EQ(m.nnz, 3);
    EXPECT_EQ(m.rowcount(1), 2);
    EXPECT_EQ(m.rowcount(2), 0);
    // Reading and element access before a period is read are refused.
    EXPECT_EQ(m(1, 2), 0.0f);
    EXPECT_TRUE(cap.printed("Error: Reference to a deleted or unloaded Pmatrix.\n"));
    ASSERT_EQ(m.read("coef.pmx", 1991), 0);
    EXPECT_EQ(m.state(), 's');
    EXPECT_EQ(m(1, 2), 21.0f);
    EXPECT_EQ(m(1, 3), 22.0f);
    EXPECT_EQ(m(3, 1), 23.0f);
    EXPECT_EQ(m(2, 2), 0.0f);
    EXPECT_EQ(m.set(2, 2, 5.0f), -1);
    EXPECT_EQ(m.set(1, 3, 7.5f), 0);
    EXPECT_EQ(m(1, 3), 7.5f);
    EXPECT_EQ(m(4, 1), 0.0f);
    EXPECT_TRUE(cap.printed("Error:  illegal Pmatrix index: 4, 1.\nReturning zero.\n"));
    EXPECT_TRUE(cap.asked("Error:  out of bounds."));

    Vector<float> cs = m.colsums(), rs = m.rowsums();
    EXPECT_EQ(cs[1], 23.0f);
    EXPECT_EQ(cs[2], 21.0f);
    EXPECT_EQ(cs[3], 7.5f);
    EXPECT_EQ(rs[1], 28.5f);
    EXPECT_EQ(rs[2], 0.0f);
    EXPECT_EQ(rs[3], 23.0f);
    Vector<int> g13(2, 1, 'n', 1, 1);
    g13[1] = 1, g13[2] = 3;
    Vector<float> gc = m.groupcolsums(g13);
    EXPECT_EQ(gc[1], 23.0f);
    EXPECT_EQ(gc[2], 21.0f);
    EXPECT_EQ(gc[3], 7.5f);
    Vector<int> g1(1, 1, 'n', 1, 1);
    g1[1] = 1;
    Vector<float> gr = m.grouprowsums(g1);
    EXPECT_EQ(gr[1], 0.0f);
    EXPECT_EQ(gr[2], 0.0f);
    EXPECT_EQ(gr[3], 23.0f);
    Vector<int> bad(1, 1, 'n', 1, 1);
    bad[1] = 4;
    EXPECT_EQ(m.groupcolsums(bad).size(), 0);
    EXPECT_TRUE(cap.printed("Error:  group element 4 out of bounds.Error:  in Pmatrix column sum.\n"));

    // Storing writes the period back in place; the other periods stay.
    ASSERT_EQ(m.store("coef.pmx", 1991), 0);
    const std::string after = readtext("coef.pmx");
    EXPECT_EQ(floatat(after, 143 + 4), 7.5f);
    EXPECT_EQ(floatat(after, 131 + 4), pv(0, 1));
    EXPECT_EQ(m.read("coef.pmx", 1995), -1);
    EXPECT_TRUE(cap.printed("Error:  The year 1995.000 is out of range for packed matrix\n"));
    EXPECT_EQ(m.store("coef.pmx", 1989), -1);
    EXPECT_TRUE(cap.printed("\nError:  The year 1989 is out of range.\n"));
    EXPECT_EQ(m.declare(v, "coef", 'y', 'n', "same"), -1);
    EXPECT_TRUE(cap.printed("\nERROR:  function for Pmatrix not yet implemented!\n"));
    m.freeh();
    EXPECT_EQ(m.state(), 'r');
    EXPECT_EQ(m.nnz, 0);
}

TEST(Pmatrix, QuarterlyFilesAreAddressedByPeriodInReadAndStore) {
    TempFolder tmp;
    Captured cap;
    PmSpec s;
    s.fy = 1990, s.fp = 1, s.ff = 4, s.ly = 1991, s.lp = 4, s.lf = 4;
    writetext("q.pmx", pmfile(s, pv));
    vamwithpackedat("q.pmx", 1990.1f, 1991.4f, 8);
    VamFile v("h");
    ASSERT_TRUE(v.isopen()) << cap.text();
    Pmatrix m;
    ASSERT_EQ(m.declare(v, "coef", 'y', 'n', "q.pmx"), 0);
    // 1991.2 is period 5 of the file, not year 1.
    ASSERT_EQ(m.read("q.pmx", 1991.2f), 0);
    EXPECT_EQ(m(1, 2), pv(5, 0));
    m.set(3, 1, -1.0f);
    ASSERT_EQ(m.store("q.pmx", 1991.2f), 0);
    const std::string f = readtext("q.pmx");
    const long block = 119 + 2 * (3 + 3);
    EXPECT_EQ(floatat(f, block + 12 * 5 + 8), -1.0f);
    EXPECT_EQ(floatat(f, block + 12 * 1 + 8), pv(1, 2));
    EXPECT_EQ(m.store("q.pmx", 1992.1f), -1);
    EXPECT_EQ(m.read("q.pmx", 1991.0f), -1);
}

TEST(Pmatrix, CountsThatDoNotFitTheFileAreRefused) {
    TempFolder tmp;
    Captured cap;
    vamwithpackedat("bad.pmx");
    VamFile v("h");
    ASSERT_TRUE(v.isopen());
    const std::string good = pmfile(PmSpec{}, pv);
    struct Case {
        const char* what;
        long at;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"rows beyond the file", 86, {0xff, 0x7f}},
        {"nonzeros beyond the file", 98, {0xff, 0xff, 0xff, 0x7f}},
        {"negative rows", 86, {0xff, 0xff}},
        {"row counts beyond the nonzeros", 119, {0x10, 0x00}},
        {"a column beyond the matrix", 125, {0x09, 0x00}},
    };
    for (const Case& k : cases) {
        std::string f = good;
        for (size_t i = 0; i < k.bytes.size(); ++i) f[static_cast<size_t>(k.at) + i] = static_cast<char>(k.bytes[i]);
        writetext("bad.pmx", f);
        Pmatrix m;
        EXPECT_EQ(m.declare(v, "coef", 'y', 'n', "bad.pmx"), -1) << k.what;
        EXPECT_TRUE(cap.printed("bad.pmx is not a sound packed-matrix file")) << k.what;
        // The VAM view of the same file is refused the same way.
        EXPECT_EQ(v.loadcmd("coef", 'y', 1991), -1) << k.what;
    }
    writetext("bad.pmx", good.substr(0, 100));
    Pmatrix m;
    EXPECT_EQ(m.declare(v, "coef", 'y', 'n', "bad.pmx"), -1);
    EXPECT_EQ(m.declare(v, "gdp", 'y', 'n', "bad.pmx"), -1);
    EXPECT_TRUE(cap.printed("Error: You are trying to declare a Packed matrix: gdp."));
}

TEST(Pmatrix, PackedViewsOfAVamFile) {
    TempFolder tmp;
    Captured cap;
    writetext("coef.pmx", pmfile(PmSpec{}, pv));
    vamwithpackedat("coef.pmx");
    VamFile v("h");
    ASSERT_TRUE(v.isopen());
    const PmatHeader* h = v.pmheader(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->name, "coef");
    EXPECT_EQ(h->rows, 3);
    EXPECT_EQ(h->fyear, 1990);
    EXPECT_EQ(h->lyear, 1994);
    EXPECT_EQ(h->hlen, 119);

    ASSERT_EQ(v.loadcmd("coef", 'y', 1992), 0) << cap.text();
    EXPECT_EQ(v.viewat(1, 2), pv(2, 0));
    EXPECT_EQ(v.viewat(1, 3), pv(2, 1));
    EXPECT_EQ(v.viewat(3, 1), pv(2, 2));
    EXPECT_EQ(v.viewat(2, 2), 0.0f);
    v.viewat(1, 3) = -4.0f;
    v.viewat(2, 2) = 99.0f;  // no stored place: not written
    v.setmodified();
    EXPECT_EQ(v.store(), 0);
    std::string f = readtext("coef.pmx");
    EXPECT_EQ(floatat(f, 131 + 24 + 4), -4.0f);
    EXPECT_EQ(floatat(f, 131 + 24), pv(2, 0));

    ASSERT_EQ(v.loadcmd("coef", 'r', 1), 0);
    EXPECT_EQ(v.viewlines(), 5);
    EXPECT_EQ(v.viewat(4, 2), pv(3, 0));
    EXPECT_EQ(v.viewat(4, 1), 0.0f);
    v.viewat(5, 2) = 8.0f;
    EXPECT_EQ(v.store(), 0);
    f = readtext("coef.pmx");
    EXPECT_EQ(floatat(f, 131 + 48), 8.0f);

    // A changed column goes back into the places that store it.
    ASSERT_EQ(v.loadcmd("coef", 'c', 1), 0);
    EXPECT_EQ(v.viewat(1, 3), pv(0, 2));
    v.viewat(2, 3) = 77.0f;
    v.viewat(2, 1) = 55.0f;  // row 1 stores no column 1: not written
    v.setmodified();
    EXPECT_EQ(v.store(), 0);
    EXPECT_FALSE(cap.printed("Cannot store a column"));
    EXPECT_FALSE(v.loaded());
    f = readtext("coef.pmx");
    EXPECT_EQ(floatat(f, 131 + 12 + 8), 77.0f);
    EXPECT_EQ(floatat(f, 131 + 12), pv(1, 0));
    EXPECT_EQ(floatat(f, 131 + 12 + 4), pv(1, 1));

    // The packed-row writer: a row without stored places writes nothing.
    const float row[3] = {1, 2, 3};
    EXPECT_EQ(writearow(v, "coef.pmx", 1990, 2, row, 3), 0);
    EXPECT_EQ(writearow(v, "coef.pmx", 1990, 3, row, 3), 0);
    EXPECT_EQ(floatat(readtext("coef.pmx"), 131 + 8), 1.0f);
    EXPECT_EQ(writearow(v, "coef.pmx", 1999, 3, row, 3), -1);

    EXPECT_EQ(v.loadcmd("coef", 'x', 0), -1);
    EXPECT_TRUE(cap.printed("Error: Invalid view.\n"));
    EXPECT_EQ(v.loadcmd("coef", 'y', 1996), -1);
    EXPECT_TRUE(cap.printed("Pmload failed"));
}

TEST(Pmatrix, UnmarkedFilesAreAnnual) {
    TempFolder tmp;
    Captured cap;
    PmSpec s;
    s.marked = false;
    writetext("old.pmx", pmfile(s, pv));
    vamwithpackedat("old.pmx");
    VamFile v("h");
    ASSERT_EQ(v.loadcmd("coef", 'y', 1994), 0) << cap.text();
    EXPECT_EQ(v.viewat(3, 1), pv(4, 2));
}

TEST(Pmatrix, ShowGridOfAPackedPeriodAndItsEditsReachThePackedFile) {
    TempFolder tmp;
    Captured cap;
    writetext("coef.pmx", pmfile(PmSpec{}, pv));
    vamwithpackedat("coef.pmx");
    VamFile v("h", 1);
    ASSERT_TRUE(v.isopen());
    std::string text = "coef y 1993\n";
    FILE* fp = fmemopen(text.data(), text.size(), "r");
    boxinput = 'n';
    listmode = 'n';
    lastch = '\n';
    CmdSource src{fp};
    char name[80];
    gettoken(name, fp, 0, 33);
    showgridhook = [](ShowGrid& g, bool) {
        g.setvalue(3, 1, 6.5f);
        g.save();
        g.closed = true;
    };
    const int r = v.show(name, 1, &src);
    showgridhook = nullptr;
    std::fclose(fp);
    resetinput();
    ASSERT_EQ(r, 0) << cap.text();
    ASSERT_NE(ShowFm, nullptr);
    EXPECT_EQ(ShowFm->value(1, 2), pv(3, 0));
    EXPECT_EQ(ShowFm->value(2, 2), 0.0f);
    closeshowgrid();
    v.store();
    EXPECT_EQ(floatat(readtext("coef.pmx"), 131 + 36 + 8), 6.5f);
}

// A VAM file 2000..2001 holding x (3) zero, z (3) = (1, 2, 3) in 2000 and
// (2, 4, 6) in 2001, and after them the packed coef (3 x 3) in packed slot 0,
// whose places {1,3}, {1,2}, {1,3}, {3,1}, {3,3} hold 11..15 in 2000 and
// 21..25 in 2001: row 1 lists its columns out of order and column 3 twice.
namespace {
void vamwithlatepacked() {
    PmSpec spec;
    spec.places = {{1, 3}, {1, 2}, {1, 3}, {3, 1}, {3, 3}};
    spec.fy = 2000;
    spec.ly = 2001;
    writetext("coef.pmx", pmfile(spec, pv));
    std::string b = RawVam::build(
        2000, 2001, {RawEntry("x", 3, 1, 0, 'v'), RawEntry("z", 3, 1, 0, 'v'), RawEntry("coef", 3, 3, 0, 'p')}, 2,
        [](int t, long k) { return k < 3 ? 0.0f : static_cast<float>((k - 2) * (t + 1)); }, 1);
    std::string nm = "coef.pmx";
    nm.resize(32, '\0');
    b.replace(102, 32, nm);
    writetext("h.vam", b);
}

std::vector<float> xat(VamFile& v, int t) {
    std::vector<float> got(3);
    EXPECT_EQ(v.readfloats(v.floatpos(t, v.find("x")), got.data(), got.size()), got.size());
    return got;
}
}  // namespace

// vc walks a packed matrix's stored cells: a row listed out of column order
// and a column listed twice (the first place counts, as coef(i, j) finds it),
// a row storing nothing, both products, over both periods. Worked by hand:
// row 1 is (0, 12, 11), row 2 empty, row 3 (14, 0, 15) in 2000.
TEST(Pmatrix, VcTakesEachStoredCellOnceAtItsFirstPlace) {
    TempFolder tmp;
    Captured cap;
    vamwithlatepacked();
    VamFile v("h");
    ASSERT_TRUE(v.isopen()) << cap.text();
    addprintflag = 0;
    setboxline("x = coef * z");
    ASSERT_EQ(vccmd(&v, nullptr, 0), 0) << cap.text();
    EXPECT_EQ(xat(v, 0), (std::vector<float>{12 * 2 + 11 * 3, 0, 14 * 1 + 15 * 3}));
    EXPECT_EQ(xat(v, 1), (std::vector<float>{22 * 4 + 21 * 6, 0, 24 * 2 + 25 * 6}));
    setboxline("x = coef / z");
    ASSERT_EQ(vccmd(&v, nullptr, 0), 0) << cap.text();
    EXPECT_EQ(xat(v, 0), (std::vector<float>{14 * 3, 12 * 1, 11 * 1 + 15 * 3}));
    EXPECT_EQ(xat(v, 1), (std::vector<float>{24 * 6, 22 * 2, 21 * 2 + 25 * 6}));
}

// diagextract finds the file of a packed matrix that is not the first entry
// through its packed slot: row 1 stores no (1, 1), row 2 nothing, row 3 (3, 3).
TEST(Pmatrix, DiagextractOfAPackedEntryAfterOthers) {
    TempFolder tmp;
    Captured cap;
    vamwithlatepacked();
    VamFile v("h");
    ASSERT_TRUE(v.isopen()) << cap.text();
    addprintflag = 0;
    setfdate(0, 2000);
    setfdate(1, 2001);
    setboxline("coef x");
    ASSERT_EQ(extractcmd(&v, nullptr, 0), 0) << cap.text();
    v.store();
    EXPECT_EQ(xat(v, 0), (std::vector<float>{0, 0, 15}));
    EXPECT_EQ(xat(v, 1), (std::vector<float>{0, 0, 25}));
}
