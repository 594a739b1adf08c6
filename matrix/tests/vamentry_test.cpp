// The element assignment commands, the header commands and the packed views
// checked at the bytes of the files they write: where vf puts a matrix
// element, where vtitle and setveclag write, what a failed header write
// reports, and how a packed-matrix file of other periods than the VAM file's
// is loaded and stored.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "command/handlers.h"
#include "matrix/vamrouter.h"
#include "matrix/vamcmds.h"
#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"

using namespace vamkit;

namespace {
// Fill function for RawVam::build that gives 0 for each period and place, so a nonzero float found
// in the file later must have come from a command.
float entryzero(int, long) { return 0.0f; }

// 2000..2004 with vector gdp (3) and matrix io (3 x 3): F = 12, O(io) = 3.
std::string smallvam() {
    return RawVam::build(2000, 2004, {RawEntry("gdp", 3, 1, 0, 'v'), RawEntry("io", 3, 3, 0, 'm')}, 5, entryzero);
}

// Runs one command line through a router handler.
int run(VamHandler h, VamFile& v, const std::string& line) {
    setboxline(line);
    return h(&v, nullptr, 0);
}

// Starts the workspace in 2000, the first period of smallvam, so workspace place 0 and file period
// 0 are the same year and no shift enters the expected byte positions.
void entrystartws() {
    wsstart = KDate(2000, 1, 1, 13);
    wsbaseyear = 2000;
    nobs = 10;
}

// Makes every later write to the VAM file fail, as on a full or read-only
// disk: its descriptor is replaced by a read-only one of the same file.
void entryreadonly(VamFile& v, const char* file) {
    const int ro = ::open(file, O_RDONLY);
    ASSERT_GE(ro, 0);
    // dup2 swaps the descriptor beneath the open FILE, so the VamFile keeps its stream and can
    // still read, while writes through it fail. The duplicate stays open after ro is closed.
    ASSERT_GE(::dup2(ro, fileno(v.getFile())), 0);
    ::close(ro);
}
}  // namespace

TEST(VamEntry, VfWritesTheElementAtItsBytesAndRestoresTheFdates) {
    TempFolder tmp;
    Captured cap;
    entrystartws();
    writetext("t.vam", smallvam());
    // Both ends are set to the file's range so that the checks after the first vf can tell that
    // its own {2001-2002} lasted for that command alone.
    setfdate(0, 2000);
    setfdate(1, 2004);
    {
        VamFile v("t");
        ASSERT_TRUE(v.isopen());
        EXPECT_EQ(run(vfcmd, v, "io2.3 {2001-2002} = 5"), 0) << cap.text();
        EXPECT_EQ(fdates[0], 2000.0f);
        EXPECT_EQ(fdates[1], 2004.0f);
        EXPECT_EQ(run(vfcmd, v, "io2.3 {2002} += 1"), 0) << cap.text();
        // Values run on from the given date: 2002 takes 7, the ? leaves 2003 as it was, and 2004
        // takes 9.
        EXPECT_EQ(run(vupdatecmd, v, "gdp1 2002 7 ? 9;"), 0) << cap.text();
        EXPECT_EQ(v.store(), 0);
    }
    const std::string b = readtext("t.vam");
    // The header holds the floats per period at byte 8 and the position of the first data byte at
    // 12; float k of period t then lies at D + 4 * (F * t + k).
    const long D = i32at(b, 12), F = i32at(b, 8);
    ASSERT_EQ(F, 12);
    // io(2, 3) is float 5 of io, which starts 3 floats into each period.
    EXPECT_EQ(floatat(b, D + 4 * (F * 1 + 3 + 5)), 5.0f);
    EXPECT_EQ(floatat(b, D + 4 * (F * 2 + 3 + 5)), 6.0f);
    EXPECT_EQ(floatat(b, D + 4 * (F * 0 + 3 + 5)), 0.0f);
    EXPECT_EQ(floatat(b, D + 4 * (F * 3 + 3 + 5)), 0.0f);
    const float gdp1[5] = {0, 0, 7, 0, 9};
    for (int t = 0; t < 5; ++t) EXPECT_EQ(floatat(b, D + 4 * F * t), gdp1[t]) << t;
}

TEST(VamEntry, ElementsOutsideTheViewAreRefusedAndNothingIsWritten) {
    TempFolder tmp;
    Captured cap;
    entrystartws();
    writetext("t.vam", smallvam());
    const std::string before = readtext("t.vam");
    struct Case {
        VamHandler h;
        const char* line;
        const char* message;
    };
    // The limits are 3 elements for gdp and 3 x 3 for io, numbered from 1. A bare gdp reaches
    // vupdate as element 0, which is refused like the 9 and the column 0; vf has its own message
    // for a name without an element.
    const Case cases[] = {
        {vfcmd, "gdp4 = 1", "LHS vector element 4 is out of bounds"},
        {vfcmd, "io4.1 = 1", "LHS matrix element (4, 1) is out of bounds"},
        {vfcmd, "io1.4 = 1", "LHS matrix element (1, 4) is out of bounds"},
        {vfcmd, "gdp {2000} = 1", "vf error: Left side should be an element of a vector or matrix"},
        {vdatacmd, "gdp4 2000 1 2;", "in vdata command, LHS vector element 4 is out of bounds"},
        {vdatacmd, "io2.4 2000 1 2;", "in vdata command, LHS matrix element (2, 4) is out of bounds"},
        {vupdatecmd, "gdp 2000 1 2;", "in vupdate command, LHS vector element 0 is out of bounds"},
        {vupdatecmd, "gdp9 2000 1 2;", "in vupdate command, LHS vector element 9 is out of bounds"},
        {vupdatecmd, "io1.0 2000 1 2;", "in vupdate command, LHS matrix element (1, 0) is out of bounds"},
    };
    {
        VamFile v("t");
        for (const Case& c : cases) {
            cap.clear();
            EXPECT_EQ(run(c.h, v, c.line), CMD_ERR) << c.line;
            EXPECT_TRUE(cap.printed(c.message)) << c.line << ": " << cap.text();
            EXPECT_FALSE(v.modified()) << c.line;
        }
    }
    // Read after the VamFile is destroyed, since its destructor also stores a loaded view and
    // could still have written.
    EXPECT_EQ(readtext("t.vam"), before);
}

TEST(VamEntry, TitleAndLagsAreWrittenAtTheirHeaderBytes) {
    TempFolder tmp;
    Captured cap;
    writetext("t.vam", smallvam());
    {
        VamFile v("t");
        EXPECT_EQ(run(vtitlecmd, v, "Base run"), 0);
        EXPECT_EQ(run(setveclagcmd, v, "gdp 2"), 0);
        cap.clear();
        // The refused 21 and -1 must not disturb the 2 already set, which the lag bytes below
        // confirm.
        EXPECT_EQ(run(setveclagcmd, v, "gdp 21"), CMD_ERR);
        EXPECT_EQ(cap.text(),
                  "\nError:  invalid number of lags in setveclag.\n\nUsage:  setveclag <vector> <# lags>\n");
        EXPECT_EQ(run(setveclagcmd, v, "gdp -1"), CMD_ERR);
    }
    const std::string b = readtext("t.vam");
    std::string title = "Base run";
    title.resize(80, '\0');
    EXPECT_EQ(b.substr(22, 80), title);
    // No packed matrices, two entries: lags from 104 + 10 x 2, types after them.
    EXPECT_EQ(u16at(b, 124), 2);
    EXPECT_EQ(u16at(b, 126), 0);
    // Giving gdp lags also turns its type from 'v' to 'l'; io keeps 'm' and lag 0.
    EXPECT_EQ(b[128], 'l');
    EXPECT_EQ(b[129], 'm');
    VamFile again("t");
    EXPECT_STREQ(again.vamtitle(), "Base run");
    EXPECT_EQ(again.getLag(0), 2);
    EXPECT_EQ(again.getType(0), 'l');
}

TEST(VamEntry, AFailedHeaderWriteIsReportedAndKeepsTheOldValues) {
    TempFolder tmp;
    Captured cap;
    std::string bytes = RawVam::build(2000, 2004, {RawEntry("gdp", 3, 1, 0, 'v'), RawEntry("pm", 3, 3, 0, 'p')}, 5,
                                      entryzero, 1);
    writetext("t.vam", bytes);
    VamFile v("t");
    ASSERT_TRUE(v.isopen());
    entryreadonly(v, "t.vam");
    EXPECT_EQ(run(vtitlecmd, v, "New title"), CMD_ERR);
    EXPECT_TRUE(cap.printed("cannot write the title into t.vam"));
    EXPECT_STREQ(v.vamtitle(), "");
    EXPECT_EQ(run(setveclagcmd, v, "gdp 3"), CMD_ERR);
    EXPECT_TRUE(cap.printed("cannot write the lags into t.vam"));
    EXPECT_EQ(v.getLag(0), 0);
    EXPECT_EQ(v.getType(0), 'v');
    EXPECT_EQ(run(pmfilecmd, v, "pm pm.pmx"), CMD_ERR);
    EXPECT_TRUE(cap.printed("cannot write the packed-matrix file name into t.vam"));
    EXPECT_STRNE(v.getPmFile(0), "pm.pmx");
    EXPECT_EQ(readtext("t.vam"), bytes);
}

namespace {
// A packed 3 x 3 matrix file, annual fy..ly, storing (1,2), (1,3) and (3,1);
// place k of period t holds 10 (t + 1) + k + 1.
std::string packed(int fy, int ly) {
    // RawVam serves here as a plain byte buffer. The fields add up to 72 + 8 + 4 + 14 + 8 + 1 + 12
    // = 119 bytes, the same 119 that is written as the last number before the two lists.
    RawVam r;
    r.fixed("pm", 72);
    // The length 8 is given because the literal contains zero bytes, at which the constructor
    // would otherwise stop.
    r.bytes += std::string("n\0\1\0\1\1\0\1", 8);
    r.u16(static_cast<unsigned>(fy));
    r.u16(static_cast<unsigned>(ly));
    for (unsigned v : {0u, 3u, 3u, 1u, 1u, 3u, 3u}) r.u16(v);
    r.u32(3);
    r.u32(12);
    r.bytes += 'n';
    r.u32(0);
    r.u32(0);
    r.u32(119);
    // Stored cells per row: two in row 1, none in row 2, one in row 3. The next list gives their
    // columns in the same order, 2 and 3 for row 1 and 1 for row 3.
    for (unsigned v : {2u, 0u, 1u}) r.u16(v);
    for (unsigned v : {2u, 3u, 1u}) r.u16(v);
    for (int t = 0; t <= ly - fy; ++t)
        for (int k = 0; k < 3; ++k) r.f32(static_cast<float>(10 * (t + 1) + k + 1));
    return r.bytes;
}

// A VAM file whose pm entry names pm.pmx. The name slot is the 32 bytes after the title, at 22 +
// 80 = 102, and is replaced by a string of equal length so that nothing behind it moves.
std::string vamwithpacked() {
    std::string b = RawVam::build(2000, 2004, {RawEntry("gdp", 3, 1, 0, 'v'), RawEntry("pm", 3, 3, 0, 'p')}, 5,
                                  entryzero, 1);
    std::string nm = "pm.pmx";
    nm.resize(32, '\0');
    b.replace(102, 32, nm);
    return b;
}

// 119 header bytes, three 2-byte row counts and three 2-byte columns make 131. Each period then
// takes 12 bytes, 4 for each stored cell.
constexpr long BODY = 119 + 2 * 3 + 2 * 3;  // first value block
}  // namespace

TEST(VamEntry, PackedViewsOfAFileWithOtherPeriodsKeepToTheVamPeriods) {
    TempFolder tmp;
    Captured cap;
    writetext("t.vam", vamwithpacked());
    // The packed file covers 2002..2006, the VAM file 2000..2004.
    writetext("pm.pmx", packed(2002, 2006));
    const long fsize = filesize("pm.pmx");
    VamFile v("t");
    ASSERT_EQ(run(loadcmdroute, v, "pm r 1"), 0) << cap.text();
    EXPECT_EQ(v.viewlines(), 5);
    EXPECT_EQ(v.viewlen(), 3);
    float col[5];
    ASSERT_EQ(v.getcolumn(2, col), 0);
    // Column 2 of row 1 is place 0. 2000 and 2001 precede the packed file and read 0; 2002 is its
    // period 0 with 11, and 2004 its period 2 with 31.
    const float want2[5] = {0, 0, 11, 21, 31};
    for (int t = 0; t < 5; ++t) EXPECT_EQ(col[t], want2[t]) << t;
    EXPECT_EQ(v.viewat(3, 1), 0.0f);
    EXPECT_EQ(v.getcolumn(4, col), -1);
    v.viewat(1, 2) = -1.0f;  // 2000: not in the packed file, not written
    v.viewat(5, 3) = -5.0f;  // 2004: packed period 2
    v.setmodified();
    ASSERT_EQ(v.store(), 0) << cap.text();
    std::string f = readtext("pm.pmx");
    EXPECT_EQ(static_cast<long>(f.size()), fsize);
    // 2004 is two blocks of 12 bytes in, and (1, 3) is place 1, 4 bytes further.
    EXPECT_EQ(floatat(f, BODY + 12 * 2 + 4), -5.0f);
    EXPECT_EQ(floatat(f, BODY + 12 * 2), 31.0f);
    // The -1 set for 2000 was dropped; it did not land in the first block.
    EXPECT_EQ(floatat(f, BODY), 11.0f);

    // A column view: the rows that store the column, zeros elsewhere; a
    // changed cell goes back to its place, one block per period.
    ASSERT_EQ(run(loadcmdroute, v, "pm c 1"), 0) << cap.text();
    EXPECT_EQ(v.viewlen(), 3);
    EXPECT_EQ(v.viewat(4, 3), 23.0f);
    EXPECT_EQ(v.viewat(4, 1), 0.0f);
    v.viewat(4, 3) = 99.0f;
    v.setmodified();
    ASSERT_EQ(v.store(), 0) << cap.text();
    f = readtext("pm.pmx");
    EXPECT_EQ(floatat(f, BODY + 12 + 8), 99.0f);
    EXPECT_EQ(floatat(f, BODY + 12), 21.0f);

    // A period view with zeros where nothing is stored.
    ASSERT_EQ(run(loadcmdroute, v, "pm y 2003"), 0) << cap.text();
    EXPECT_EQ(v.viewlen(), 3);
    EXPECT_EQ(v.viewat(1, 2), 21.0f);
    EXPECT_EQ(v.viewat(3, 1), 99.0f);
    EXPECT_EQ(v.viewat(2, 2), 0.0f);
    EXPECT_EQ(v.store(), 0);

    cap.clear();
    EXPECT_EQ(run(loadcmdroute, v, "pm r 4"), CMD_ERR);
    EXPECT_EQ(cap.text(), "Error: Invalid row number: 4!\nPmload failed\nProblem loading data.\n");
    EXPECT_FALSE(v.loaded());
}

TEST(VamEntry, TovamdatesShiftsToTheFirstPeriodOrRefuses) {
    TempFolder tmp;
    Captured cap;
    writetext("t.vam", smallvam());
    VamFile v("t");
    std::vector<float> x(WORKLEN);
    for (int i = 0; i < WORKLEN; ++i) x[static_cast<size_t>(i)] = static_cast<float>(i);
    wsstart = KDate(1998, 1, 1, 13);
    wsbaseyear = 1998;
    // 2000 is two years after the workspace start, so the values move down by two places: place 0
    // gets the old 2 and place 4 the old 6.
    ASSERT_EQ(v.tovamdates(x.data()), 0);
    EXPECT_EQ(x[0], 2.0f);
    EXPECT_EQ(x[4], 6.0f);
    wsstart = KDate(2001, 1, 1, 13);
    wsbaseyear = 2001;
    // Refilled because the shift above changed the array; the refused call must leave place 0 at
    // 0.
    for (int i = 0; i < WORKLEN; ++i) x[static_cast<size_t>(i)] = static_cast<float>(i);
    EXPECT_EQ(v.tovamdates(x.data()), -1);
    EXPECT_TRUE(cap.printed("Error:  Vam bank begins before workspace bank."));
    EXPECT_EQ(x[0], 0.0f);
}

TEST(VamEntry, VamcreateFailsWhenNoFileWasMade) {
    TempFolder tmp;
    Captured cap;
    writetext("good.cfg", "2000 2001\na 2 1 0 t\n");
    writetext("rev.cfg", "2001 2000\na 2 1 0 t\n");
    const struct {
        const char* line;
        int status;
        const char* vam;
    } cases[] = {
        {"vamcreate nosuch.cfg x", CMD_ERR, "x.vam"},
        {"vamcreate rev.cfg r", CMD_ERR, "r.vam"},
        {"vamcreate good.cfg g", 1, "g.vam"},
    };
    CmdEntry e{"vamcreate", Match::Prefix, 4, vamcrcmd};
    for (const auto& c : cases) {
        setboxline(c.line);
        char word[80];
        // Takes the command word off the line first, so that vamcrcmd reads on at the
        // configuration file name.
        ASSERT_EQ(gettoken(word, nullptr, 0, 78), TK_WORD);
        EXPECT_EQ(vamcrcmd(nullptr, e), c.status) << c.line;
        EXPECT_EQ(exists(c.vam), c.status == 1) << c.line;
    }
}

TEST(VamEntry, PmfileWritesItsSlotZeroPaddedAndRefusesLongNames) {
    TempFolder tmp;
    Captured cap;
    writetext("t.vam", vamwithpacked());
    // The slot is 32 bytes with a closing zero, so 31 characters are the longest name that fits
    // and 32 are refused.
    const std::string n31(31, 'f'), n32(32, 'g');
    {
        VamFile v("t");
        EXPECT_EQ(run(pmfilecmd, v, "pm " + n32), CMD_ERR);
        EXPECT_TRUE(cap.printed("Filename (and path) too long."));
        EXPECT_STREQ(v.getPmFile(0), "pm.pmx");
        EXPECT_EQ(run(pmfilecmd, v, "pm " + n31), 0) << cap.text();
        EXPECT_STREQ(v.getPmFile(0), n31.c_str());
        cap.clear();
        EXPECT_EQ(run(pmfilecmd, v, "pm"), 0);
        EXPECT_EQ(cap.text(), "Filename for packed matrix pm is " + n31 + "\n");
    }
    const std::string b = readtext("t.vam");
    EXPECT_EQ(b.substr(102, 32), n31 + '\0');
}
