// Sector groups, titles files, the matrix-listing configuration and the
// listings of two VAM runs, with the values worked out by hand from the
// files the tests write.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"
#include "series/groups.h"
#include "vevozed/chopper.h"
#include "vevozed/groupcmds.h"
#include "vevozed/matlist.h"
#include "vevozed/tests/stubkit.h"
#include "vevozed/titlefile.h"

namespace {

// Builds small VAM runs, a titles file, a configuration and stub scripts in a temporary folder,
// lists them and compares the resulting text with tables worked out by hand. This goes two ways:
// VamRun sets up the library's global state and runs a stub inside the test process, while
// runProgram starts the built binary and reads back its status, console and table. Both use the
// figures of vamBytes, so the expected rows serve either way. Banks, settings and groups are
// process globals, so a test has to reset what it relies on and clear pointers to its own objects.
void writeFile(const std::string& name, const std::string& text) {
    std::ofstream f(name, std::ios::binary);
    f << text;
}

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }

// A value row of the two runs in levels: the title and the base run's
// values, then the other run's under them.
std::string rows(const std::string& title, const char* base, const char* alt) {
    // The title column is 32 wide, the same as titleWidth in VamRun, and the second run's line
    // leaves it blank. A title must not exceed 32 characters, or the blank count turns negative
    // and becomes a huge size. "SUM: Intermediate sales" has 23 characters and gets 9 blanks.
    std::string t = title + b(32 - static_cast<int>(title.size()));
    return t + base + "\n" + b(32) + alt + "\n";
}

// The default width of 46 is the 32 of the title column plus two value columns of 7; four dates
// need 60. Integer division rounds the indent down: "Seller:   5 Utilities" has 21 characters and
// gets 12 blanks.
std::string centred(const std::string& text, int width = 46) { return b((width - static_cast<int>(text.size())) / 2) + text + "\n"; }

// Row 5 of AM in every year but the last; the last year (2000) has 0.08 for buyer 4.
const float kRow5[6] = {0.01f, 0.10f, 0.0f, 0.02f, 0.30f, 0.04f};

// base.vam and alt.vam, 1995 to 2000: q (6), fd (6) and AM (6 x 6). Every
// q is 100 in the base run and 200 in the other; fd closes the identity
// q = AM * q + fd for sector 5 and is 10 elsewhere.
std::string vamBytes(float level) {
    std::vector<vamkit::RawEntry> es = {{"q", 6, 1, 0, 'v'}, {"fd", 6, 1, 0, 'v'}, {"AM", 6, 6, 0, 'm'}};
    // The index k runs through the entries in the order declared above: 0 to 5 is q, 6 to 11 is fd
    // and 12 to 47 is AM. The year index t is 0 for 1995 and 5 for 2000. Changing the order or
    // size of an entry means changing these limits too.
    return vamkit::RawVam::build(1995, 2000, es, 6, [level](int t, long k) -> float {
        if (k < 6) return level;
        if (k < 12) {
            // Index 4 is sector 5, as sectors count from 1. Its row of AM sums to 0.47, so in the
            // base run fd is 100 - 47 = 53; in 2000 buyer 4 takes 0.08 instead of 0.02, the sum is
            // 0.53 and fd is 47. The other run doubles these to 106 and 94.
            if (k - 6 != 4) return 10.0f;
            float sales = 0;
            for (int j = 0; j < 6; ++j) sales += (t == 5 && j == 3 ? 0.08f : kRow5[j]) * level;
            return level - sales;
        }
        // AM is laid out row by row, so the quotient is the seller and the remainder the buyer.
        // Rows other than sector 5's hold 0.05 throughout, which gives the purchases listing its
        // even figures.
        const long cell = k - 12, i = cell / 6, j = cell % 6;
        if (i != 4) return 0.05f;
        return t == 5 && j == 3 ? 0.08f : kRow5[j];
    });
}

const char* kTitles = "1 \"Farming\"\n2 \"Mining\"\n3 \"Factories\"\n4 \"Trade\"\n5 \"Utilities\"\n6 \"Services\"\n";
// The first line is a heading, a semicolon and the identity. Then come two titles-file names and
// one label for each part of the identity: "Output" goes with q on the left, "Intermediate sales"
// with AM * q and "Final demand" with fd. A further term therefore needs a further label.
const char* kConfig = "Sales identity; q = AM * q + fd\n\"sec.ttl\" \"sec.ttl\"\n\"Output\" \"Intermediate sales\" \"Final demand\"\n";

// Two VAM runs opened as the dialogue opens them, and a table of their own.
struct VamRun {
    // Members are destroyed in reverse order, so the VAM files in vams are closed before the
    // temporary folder object goes.
    TempFolder tmp;
    Captured cap;
    std::string console;
    vz::TableLine t;
    std::vector<std::unique_ptr<VamFile>> vams;

    explicit VamRun(const char* config = kConfig) {
        conCapture(&console);
        // Stub commands such as \cutoff, \col or \coef change global settings, and without these
        // resets one test's choices would carry over into the next.
        vz::resetRunState();
        vz::resetMatlistSettings();
        std::snprintf(vz::matlistCfg, sizeof vz::matlistCfg, "%s", "matlist.cfg");
        // A handler that returns lets a test go on and look at the messages after a titles file
        // has failed. The destructor does not put the earlier handler back, so a test that needs
        // another one sets it itself.
        vz::titleFileFailed = [](int) {};
        writeFile("base.vam", vamBytes(100));
        writeFile("alt.vam", vamBytes(200));
        writeFile("sec.ttl", kTitles);
        writeFile("matlist.cfg", config);
        t.titleWidth = 32;
        t.altCount = 2;
        t.mode = 'a';
        const char* roots[] = {"base", "alt"};
        for (int i = 0; i < 2; ++i) {
            vams.push_back(std::make_unique<VamFile>(roots[i], 1));
            EXPECT_TRUE(vams.back()->isopen());
            // altBanks holds plain pointers and vams keeps the ownership, so a VamFile must stay
            // in vams for as long as the slot points to it.
            vz::altBanks[i] = vams.back().get();
            vz::setDate(t.altStart[i], 1995, 1, 1);
            t.altValues[i].assign(vz::kAltValues, 0.0f);
            t.altTitles[i] = i ? "Alternative" : "Base";
        }
        vz::allVam = 1;
    }
    ~VamRun() {
        // The body runs before the members are destroyed, so no slot is left pointing at a closed
        // file. Clearing all the slots also covers one that a test has pointed at a VamFile of its
        // own.
        for (int i = 0; i < vz::kMaxAlternatives; ++i) vz::altBanks[i] = nullptr;
        vz::allVam = 0;
        conCapture(nullptr);
    }
    short run(const std::string& stub, std::string* table) { return vztest::runStub(t, stub, table); }
    // The table after its page head.
    std::string listing(const std::string& stub, short* result = nullptr) {
        std::string table;
        short r = run(stub, &table);
        if (result) *result = r;
        const std::string pageHead = "shown as actual values.\n\n";
        // When no page head is found the whole table is returned, so a failed comparison shows
        // what was really written.
        size_t at = table.find(pageHead);
        return at == std::string::npos ? table : table.substr(at + pageHead.size());
    }
};

const std::string kDates = b(32) + "   1995   2000\n";

// Sector 5's sales with a cutoff of 5 % in any year: buyers 2 (10 %) and 5
// (30 %) in every year, buyer 4 only in 2000 (8 %); 1, 3 and 6 stay at or
// below 5 %.
const std::string kSector5 = centred("Seller:   5 Utilities") + kDates + centred("Sales to Intermediate sales") +
                             rows("  2 Mining", "   10.0   10.0", "   20.0   20.0") +
                             rows("  4 Trade", "    2.0    8.0", "    4.0   16.0") +
                             rows("  5 Utilities", "   30.0   30.0", "   60.0   60.0") +
                             rows("SUM: Intermediate sales", "   47.0   53.0", "   94.0  106.0") +
                             centred("Sales to Other Final Demand") +
                             rows("Final demand", "   53.0   47.0", "  106.0   94.0") +
                             rows("Output", "  100.0  100.0", "  200.0  200.0");

TEST(MatrixListing, SalesOfASectorByRowWithTheCutoffInAnyYear) {
    VamRun v;
    // The cutoff hides rows but does not change the totals. For 1995 the listed buyers make 10 + 2
    // + 30 = 42, while the sum row shows 47.0, because buyers 1 and 6 still count with 1 and 4.
    const std::string got = v.listing("\\dates 1995 2000\n\\cutoff 0.05\n\\matlist 5\n");
    EXPECT_EQ(got, "\n" + kSector5) << v.console;
}

// The program run as the batch file runs it, on tables.in naming the two VAM runs.
TEST(MatrixListing, TheProgramListsTwoVamRuns) {
    TempFolder tmp;
    writeFile("base.vam", vamBytes(100));
    writeFile("alt.vam", vamBytes(200));
    writeFile("sec.ttl", kTitles);
    writeFile("matlist.cfg", kConfig);
    writeFile("t.stb", "\\dates 1995 2000\n\\cutoff 0.05\n\\matlist 5\n");
    // These lines answer the program's questions in order: the number of runs, a type and a root
    // name for each, the mode, the stub and the table file.
    writeFile("tables.in", "2\nv\nbase\nv\nalt\na\nt.stb\nout.txt\n");
    // VEVOZED_BINARY is a string literal joined to its neighbours when compiled, and the single
    // quotes keep a path with blanks in one piece. Input from /dev/null means that a question
    // cannot hold up the test.
    const int st = std::system("'" VEVOZED_BINARY "' tables.in -s </dev/null >console.out 2>&1");
    // WEXITSTATUS has a meaning only if the program ended by itself, so this has to be asserted
    // first.
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    std::ifstream f("out.txt", std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string table((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(table.find(kSector5), std::string::npos) << table;
}

// The program run on tables.in naming the two VAM runs (mode a) in the
// current folder, with the stub given: its status, console and table file.
struct ProgramRun {
    int status = -1;
    std::string console, table;
};

ProgramRun runProgram(const std::string& stub, const char* config = kConfig) {
    writeFile("base.vam", vamBytes(100));
    writeFile("alt.vam", vamBytes(200));
    writeFile("sec.ttl", kTitles);
    writeFile("matlist.cfg", config);
    writeFile("t.stb", stub);
    writeFile("tables.in", "2\nv\nbase\nv\nalt\na\nt.stb\nout.txt\n");
    // A table left by an earlier run in this folder would otherwise be read as this run's; if the
    // program writes none, table stays empty.
    std::remove("out.txt");
    ProgramRun r;
    const int st = std::system("'" VEVOZED_BINARY "' tables.in -s </dev/null >console.out 2>&1");
    // A program ended by a signal has no exit status and gives -1, which matches neither the 0 nor
    // the 1 that the tests expect.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream c("console.out", std::ios::binary);
    r.console.assign(std::istreambuf_iterator<char>(c), std::istreambuf_iterator<char>());
    std::ifstream f("out.txt", std::ios::binary);
    r.table.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return r;
}

// The coefficient decimals hold for the coefficient listing only: the flows
// listed after it, and a data row, show the table's one decimal again.
TEST(MatrixListing, CoefficientDecimalsEndWithTheirListing) {
    TempFolder tmp;
    ProgramRun r = runProgram("\\pl 120\n\\dates 1995 2000\n&\n\\cutoff 0.05\n\\coef\n\\matlist 5\n\\flow\n\\matlist 5\n"
                              "\\load fd\nfd5;Fifth\n\\coef\n\\matlist 5\nfd5;Fifth again\n");
    EXPECT_EQ(r.status, 0) << r.console;
    // Both runs show the same coefficients because they share one AM; only the flows double. With
    // \coef there is no final demand section and no Output row.
    const std::string coef = centred("Seller:   5 Utilities") + kDates + centred("Sales to Intermediate sales") +
                             rows("  2 Mining", " 0.1000 0.1000", " 0.1000 0.1000") +
                             rows("  4 Trade", " 0.0200 0.0800", " 0.0200 0.0800") +
                             rows("  5 Utilities", " 0.3000 0.3000", " 0.3000 0.3000") +
                             rows("SUM: Intermediate sales", " 0.4700 0.5300", " 0.4700 0.5300");
    const std::string fifth = rows("Fifth", "   53.0   47.0", "  106.0   94.0");
    const std::string again = rows("Fifth again", "   53.0   47.0", "  106.0   94.0");
    // The first dates row comes from the & line, and each listing then starts with a blank line.
    // The Fifth row follows the flows and "Fifth again" a coefficient listing, yet both must have
    // one decimal.
    const std::string want = kDates + "\n" + coef + "\n" + kSector5 + fifth + "\n" + coef + again;
    const size_t at = r.table.find("shown as actual values.\n\n");
    ASSERT_NE(at, std::string::npos) << r.table;
    // The page-head text searched for above is 25 characters long, its two line ends included, so
    // the comparison starts right after it.
    EXPECT_EQ(r.table.substr(at + 25), want) << r.console;
}

// A listing that opens the table starts its first page: a data row, a dates
// row or a text row after it goes on on that page, with no second page head.
TEST(MatrixListing, RowsAfterAListingThatOpensTheTableStayOnItsPage) {
    struct Case {
        const char* after;  // the stub lines after the listing
        std::string want;   // the table after the listing
    };
    const std::string fifth = rows("Fifth", "   53.0   47.0", "  106.0   94.0");
    const Case cases[] = {
        {"\\load fd\nfd5;Fifth\n", fifth},
        {"&\n\\load fd\nfd5;Fifth\n", kDates + fifth},
        {";Text\n\\load fd\nfd5;Fifth\n", "Text\n" + fifth},
    };
    // Each case runs in a folder of its own, and the lines in after follow directly on the listing
    // in the stub.
    for (const Case& c : cases) {
        TempFolder tmp;
        ProgramRun r = runProgram(std::string("\\dates 1995 2000\n\\cutoff 0.05\n\\matlist 5\n") + c.after);
        EXPECT_EQ(r.status, 0) << c.after << r.console;
        const std::string pageHead = "shown as actual values.\n\n";
        const size_t at = r.table.find(pageHead);
        ASSERT_NE(at, std::string::npos) << r.table;
        // The search resumes one character past the first page head, so a hit would be a second
        // one.
        EXPECT_EQ(r.table.find(pageHead, at + 1), std::string::npos) << c.after << r.table;
        EXPECT_EQ(r.table.substr(at + pageHead.size()), "\n" + kSector5 + c.want) << c.after;
    }
}

// Years the VAM files do not hold (1994 before them, 2001 after) show the
// missing text in every listed row, without a message; a data row after the
// listing finds the runs' own years again.
TEST(MatrixListing, YearsTheFilesLackShowTheMissingText) {
    TempFolder tmp;
    ProgramRun r = runProgram("\\pl 120\n\\dates 1994 1995 2000 2001\n&\n\\cutoff 0.05\n\\matlist 5\n"
                              "\\dates 1995 2000\n\\load fd\nfd5;Fifth\n");
    EXPECT_EQ(r.status, 0) << r.console;
    // Looking up 1994 directly in a file that starts in 1995 must not leave this message on the
    // console.
    EXPECT_EQ(r.console.find("before starting date"), std::string::npos) << r.console;
    const std::string dates4 = b(32) + "   1994   1995   2000   2001\n";
    const std::string want =
        dates4 + "\n" + centred("Seller:   5 Utilities", 60) + dates4 + centred("Sales to Intermediate sales", 60) +
        rows("  2 Mining", "   -0.0   10.0   10.0   -0.0", "   -0.0   20.0   20.0   -0.0") +
        rows("  4 Trade", "   -0.0    2.0    8.0   -0.0", "   -0.0    4.0   16.0   -0.0") +
        rows("  5 Utilities", "   -0.0   30.0   30.0   -0.0", "   -0.0   60.0   60.0   -0.0") +
        rows("SUM: Intermediate sales", "   -0.0   47.0   53.0   -0.0", "   -0.0   94.0  106.0   -0.0") +
        centred("Sales to Other Final Demand", 60) +
        rows("Final demand", "   -0.0   53.0   47.0   -0.0", "   -0.0  106.0   94.0   -0.0") +
        rows("Output", "   -0.0  100.0  100.0   -0.0", "   -0.0  200.0  200.0   -0.0") +
        rows("Fifth", "   53.0   47.0", "  106.0   94.0");
    const size_t at = r.table.find("shown as actual values.\n\n");
    ASSERT_NE(at, std::string::npos) << r.table;
    EXPECT_EQ(r.table.substr(at + 25), want) << r.console;
}

// An identity cut short by a wrong character, a sign without its vector or
// a second vector in one term is refused with its message: the run stops with
// status 1 and lists nothing, rather than listing a part of the identity
// under titles and labels counted for another.
TEST(MatrixListing, AnIdentityReadOnlyInPartIsRefused) {
    struct Case {
        const char* identity;
        const char* message;
    } cases[] = {
        {"q = AM * q / fd", "Incorrect expression\n"},
        {"q = AM + q + fd", "invalid operations\n"},
        {"q = AM * q fd + fd", "= missing in matrix listing identity\n"},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        const std::string config = std::string("Cut; ") + c.identity +
                                   "\n\"sec.ttl\" \"sec.ttl\"\n\"Output\" \"Intermediate sales\" \"Final demand\"\n";
        ProgramRun r = runProgram("\\dates 1995 2000\n\\matlist 5\n;after\n", config.c_str());
        EXPECT_EQ(r.status, 1) << c.identity << "\n" << r.console;
        EXPECT_NE(r.console.find(c.message), std::string::npos) << c.identity << "\n" << r.console;
        // The refusal has to come before any sector is handled, so not even the progress message
        // may appear.
        EXPECT_EQ(r.console.find("Processing sector"), std::string::npos) << c.identity << "\n" << r.console;
        // Each text stands for a later stage: the titles file's name, a label, a sector title and
        // the stub's own text row, which is not reached because the run stops.
        for (const char* text : {"sec.ttl", "Output", "Utilities", "after"})
            EXPECT_EQ(r.table.find(text), std::string::npos) << c.identity << ": " << text << "\n" << r.table;
    }
}

// A refused argument of \cutoff, \load or \glist ends its own line only: the
// stub command and the text row after it are carried out.
TEST(MatrixListing, ARefusedArgumentLeavesTheNextLineAlone) {
    TempFolder tmp;
    writeFile("base.vam", vamBytes(100));
    writeFile("sec.ttl", kTitles);
    writeFile("matlist.cfg", kConfig);
    // The three refused arguments are a word where a number is needed, a number where a name is
    // needed and a colon without a group name. The \announce lines leave their mark on the console
    // and the last text row in the table, so a command that swallowed the next line would be
    // noticed.
    writeFile("t.stb", "\\dates 1995 2000\n&\n\\cutoff x\n\\announce after-cutoff\n\\load 5\n\\announce after-load\n"
                       "\\glist :\n;after glist\n");
    // With a single run the mode line is left out, and the stub's name follows the root name at
    // once.
    writeFile("tables.in", "1\nv\nbase\nt.stb\nout.txt\n");
    const int st = std::system("'" VEVOZED_BINARY "' tables.in -s </dev/null >console.out 2>&1");
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    std::ifstream c("console.out", std::ios::binary);
    const std::string console((std::istreambuf_iterator<char>(c)), std::istreambuf_iterator<char>());
    EXPECT_NE(console.find("cutoff rate must be a number"), std::string::npos) << console;
    EXPECT_NE(console.find("after-cutoff"), std::string::npos) << console;
    EXPECT_NE(console.find("Format for \\load command"), std::string::npos) << console;
    EXPECT_NE(console.find("after-load"), std::string::npos) << console;
    EXPECT_NE(console.find("grouplist command needs a group name!"), std::string::npos) << console;
    std::ifstream f("out.txt", std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(table.find("after glist"), std::string::npos) << table;
}

TEST(MatrixListing, SettingsChangeWhatIsListed) {
    struct Case {
        const char* settings;
        std::string want;
    };
    // The files and the sector are the same in each case, so a difference from kSector5 comes from
    // the settings alone. Under \nosubtot both the SUM and the Output rows go. For \col, five
    // sellers at 0.05 * 100 = 5 and sector 5 itself at 30 make 5 * 5 + 30 = 55, doubled to 110 in
    // the other run.
    const std::vector<Case> cases = {
        // The year 95 is 1995, when buyer 4 buys 2 % only.
        {"\\cutoff 0.05 95\n",
         "\n" + centred("Seller:   5 Utilities") + kDates + centred("Sales to Intermediate sales") +
             rows("  2 Mining", "   10.0   10.0", "   20.0   20.0") +
             rows("  5 Utilities", "   30.0   30.0", "   60.0   60.0") +
             rows("SUM: Intermediate sales", "   47.0   53.0", "   94.0  106.0") +
             centred("Sales to Other Final Demand") + rows("Final demand", "   53.0   47.0", "  106.0   94.0") +
             rows("Output", "  100.0  100.0", "  200.0  200.0")},
        {"\\cutoff 0.05\n\\nosubtot\n",
         "\n" + centred("Seller:   5 Utilities") + kDates + centred("Sales to Intermediate sales") +
             rows("  2 Mining", "   10.0   10.0", "   20.0   20.0") +
             rows("  4 Trade", "    2.0    8.0", "    4.0   16.0") +
             rows("  5 Utilities", "   30.0   30.0", "   60.0   60.0") + centred("Sales to Other Final Demand") +
             rows("Final demand", "   53.0   47.0", "  106.0   94.0")},
        // Coefficients with the coefficient decimals, and no vector term.
        {"\\cutoff 0.05\n\\coef\n",
         "\n" + centred("Seller:   5 Utilities") + kDates + centred("Sales to Intermediate sales") +
             rows("  2 Mining", " 0.1000 0.1000", " 0.1000 0.1000") +
             rows("  4 Trade", " 0.0200 0.0800", " 0.0200 0.0800") +
             rows("  5 Utilities", " 0.3000 0.3000", " 0.3000 0.3000") +
             rows("SUM: Intermediate sales", " 0.4700 0.5300", " 0.4700 0.5300")},
        // No prefixes and no section titles; a configuration named by \\matcfg.
        {"\\cutoff 0.05\n\\nst\n\\matcfg other.cfg\n",
         "\n" + centred("  5 Utilities") + kDates + rows("  2 Mining", "   10.0   10.0", "   20.0   20.0") +
             rows("  4 Trade", "    2.0    8.0", "    4.0   16.0") +
             rows("  5 Utilities", "   30.0   30.0", "   60.0   60.0") +
             rows("SUM: Sales", "   47.0   53.0", "   94.0  106.0") + rows("Final", "   53.0   47.0", "  106.0   94.0") +
             rows("Total", "  100.0  100.0", "  200.0  200.0")},
        // Sector 5's purchases: column 5 of AM (0.05 from every other
        // seller, 0.30 from itself) times q[5], shares of q[5]; only the
        // first term, no closing total.
        {"\\col\n",
         "\n" + centred("Buyer :   5 Utilities") + kDates + centred("Purchases from Intermediate sales") +
             rows("  1 Farming", "    5.0    5.0", "   10.0   10.0") +
             rows("  2 Mining", "    5.0    5.0", "   10.0   10.0") +
             rows("  3 Factories", "    5.0    5.0", "   10.0   10.0") +
             rows("  4 Trade", "    5.0    5.0", "   10.0   10.0") +
             rows("  5 Utilities", "   30.0   30.0", "   60.0   60.0") +
             rows("  6 Services", "    5.0    5.0", "   10.0   10.0") +
             rows("SUM: Intermediate sales", "   55.0   55.0", "  110.0  110.0")},
    };
    for (const Case& c : cases) {
        // A new VamRun for each case resets the settings, so that \nst or \coef does not reach the
        // next one.
        VamRun v;
        writeFile("other.cfg", "Other; q = AM * q + fd\n\"sec.ttl\" \"sec.ttl\"\n\"Total\" \"Sales\" \"Final\"\n");
        // The settings stand before \matlist because they apply to the listings that follow them.
        EXPECT_EQ(v.listing("\\dates 1995 2000\n" + std::string(c.settings) + "\\matlist 5\n"), c.want) << c.settings
                                                                                                      << v.console;
    }
}

TEST(MatrixListing, ATermThatCannotBeLoadedIsLeftOut) {
    VamRun v;
    // Sector 7 is beyond the six of the files: after sector 5 nothing of it
    // may be printed (in particular not sector 5's rows again).
    const std::string got = v.listing("\\dates 1995 2000\n\\cutoff 0.05\n\\matlist 5 7\n");
    EXPECT_NE(v.console.find("Error in loading data\n"), std::string::npos) << v.console;
    // When the first and the last hit are at the same place, the text does not occur a second
    // time.
    EXPECT_EQ(got.find("Seller:   5"), got.rfind("Seller:"));
    EXPECT_EQ(got.find("  2 Mining"), got.rfind("  2 Mining"));
    // A row of two dates takes 32 + 14 characters and a line end, 47 in all, so 94 characters are
    // the last two lines. They must still be sector 5's Output row.
    EXPECT_EQ(got.substr(got.size() - 94), "Output" + b(26) + "  100.0  100.0\n" + b(32) + "  200.0  200.0\n");

    // The other run lacks AM: its term is left out, the vector terms stay.
    std::vector<vamkit::RawEntry> es = {{"q", 6, 1, 0, 'v'}, {"fd", 6, 1, 0, 'v'}, {"BM", 6, 6, 0, 'm'}};
    // AM is replaced by BM and every cell is 200, so the other run's final demand is 200.0 in both
    // years, while the base run keeps 53.0 and 47.0.
    writeFile("alt.vam", vamkit::RawVam::build(1995, 2000, es, 6, [](int, long) { return 200.0f; }));
    VamFile alt("alt", 1);
    // The file has to be opened again to see the new contents, and the slot then points at this
    // local object. It is destroyed before v, whose destructor clears the slot.
    vz::altBanks[1] = &alt;
    v.console.clear();
    const std::string part = v.listing("\\dates 1995 2000\n\\matlist 5\n");
    EXPECT_NE(v.console.find("Error in loading data\n"), std::string::npos) << v.console;
    EXPECT_EQ(part.find("Sales to Intermediate sales"), std::string::npos) << part;
    EXPECT_EQ(part.find("Mining"), std::string::npos) << part;
    EXPECT_NE(part.find(rows("Final demand", "   53.0   47.0", "  200.0  200.0")), std::string::npos) << part;
}

TEST(MatrixListing, VamOnlyCommandsAndTheirArguments) {
    vz::resetMatlistSettings();
    // This run has an ordinary series and no VAM file, so each of the commands below has to be
    // refused with the message.
    vztest::StubRun plain({{{"gdp", {1, 2}}}});
    std::string table;
    for (const char* word : {"row", "col", "coef", "flow", "nosubtot", "nst", "cutoff 0.5", "load q", "matlist 5"}) {
        plain.console.clear();
        plain.run(std::string("\\") + word + "\n", &table);
        EXPECT_NE(plain.console.find("command only allowed on Vam Files"), std::string::npos) << word;
    }
    plain.console.clear();
    plain.run("\\row\n", &table);
    EXPECT_EQ(plain.console, "\\row command only allowed on Vam Files.  Continuing...\n");
    // The loop above also sent \col, so a value of 1 shows that a refused command leaves its
    // setting alone.
    EXPECT_EQ(vz::matlistByRow, 1);

    VamRun v;
    // A rate above one draws a remark but is taken all the same; only text that is not a number is
    // refused.
    v.run("\\cutoff 1.5\n", &table);
    EXPECT_EQ(v.console, "cutoff rate is normally between zero and one.\r\n");
    EXPECT_FLOAT_EQ(vz::cutoffRate, 1.5f);
    v.console.clear();
    // A two-digit year is read as one of the 1900s, so 95 is stored as 1995.
    v.run("\\cutoff 0.3 95\n", &table);
    EXPECT_EQ(v.console, "\n\rCutoff year is 1995\n\r");
    EXPECT_EQ(vz::cutoffYear, 1995);
    v.console.clear();
    v.run("\\cutoff much\n", &table);
    EXPECT_NE(v.console.find("cutoff rate must be a number\r\n"), std::string::npos);

    v.console.clear();
    // A vector can be loaded by its name alone, as fd is in other tests, but a matrix needs a row
    // number as well.
    v.run("\\load AM\n", &table);
    EXPECT_EQ(v.console, "Must specify row for matrix on \\load command\n");
    v.console.clear();
    v.run("\\load nothere\n", &table);
    EXPECT_EQ(v.console, "Unable to do load of nothere.\n");
}

TEST(MatrixListing, LoadedVectorElementsInDataRows) {
    VamRun v;
    std::string table;
    // The number after the name is the sector, counted from 1. fd3 is 10 in both runs because only
    // sector 5 closes the identity.
    v.run("\\dates 1995 2000\n\\load fd\nfd3;Third\nfd5;Fifth\n", &table);
    EXPECT_NE(table.find(rows("Third", "   10.0   10.0", "   10.0   10.0")), std::string::npos) << table << v.console;
    EXPECT_NE(table.find(rows("Fifth", "   53.0   47.0", "  106.0   94.0")), std::string::npos) << table;
    v.run("\\load AM 5\n", &table);
    // The row is loaded in both runs, not just the first. The view letter and row number show that
    // row 5 of AM was chosen.
    EXPECT_TRUE(v.vams[0]->loaded() && v.vams[1]->loaded());
    EXPECT_EQ(v.vams[1]->viewletter(), 'r');
    EXPECT_EQ(v.vams[1]->elementrow(), 5);
}

TEST(MatrixListing, ConfigurationIdentities) {
    struct Case {
        const char* identity;
        int result;
        int entries;
        const char* message;
    };
    // The accepted forms show what is free: a leading sign, the order of matrix and vector in a
    // product, and a closing semicolon. Three entries are counted because the left side is one
    // too: q, AM * q and fd. An element such as fd6 is not a name here, although data rows use
    // that form.
    const Case cases[] = {
        {"q = AM * q + fd", 0, 3, ""},
        {"q = + AM * q + fd", 0, 3, ""},
        {"q = q * AM + fd;", 0, 3, ""},
        {"q = AM * AM * q", -1, 0, "= missing in matrix listing identity\n"},
        {"xx = AM * q", -1, 0, "xx undefined\n"},
        {"q AM * q", -1, 0, "= missing in matrix listing identity\n"},
        {"q = AM * zz", -1, 0, "Cannot find zz\r\n"},
        {"q = AM * fd6", -1, 0, "Cannot find fd6\r\n"},
        // An identity that cannot be read whole is refused whole.
        {"q = AM * q / fd", -1, 0, "Incorrect expression\n"},
        {"q = + + AM * q", -1, 0, "invalid operations\n"},
        {"q = AM * q fd", -1, 0, "= missing in matrix listing identity\n"},
    };
    VamRun v;
    for (const Case& c : cases) {
        v.console.clear();
        vz::MatListStruc m("none.cfg", v.vams[0].get());
        // Set by hand because readIdentity is called directly here. Starting from 1 shows that a
        // refusal clears it and a success leaves it.
        m.usable = 1;
        EXPECT_EQ(m.readIdentity(c.identity), c.result) << c.identity;
        if (c.result == 0) {
            EXPECT_EQ(m.entryCount, c.entries) << c.identity;
            EXPECT_EQ(m.usable, 1) << c.identity;
        } else {
            EXPECT_EQ(m.usable, 0) << c.identity;
        }
        EXPECT_NE(v.console.find(c.message), std::string::npos) << c.identity << ": " << v.console;
    }
    vz::MatListStruc plain("none.cfg", v.vams[0].get());
    ASSERT_EQ(plain.readIdentity("q = + AM * q + fd"), 0);
    EXPECT_EQ(plain.matrixTermCount, 1);
    // Entry 0 is the left side, so the terms begin at 1. A term without a sign in front or with a
    // plus is stored with '+'.
    EXPECT_EQ(plain.entries[1].matrix, v.vams[0]->find("AM"));
    EXPECT_EQ(plain.entries[1].vector, v.vams[0]->find("q"));
    EXPECT_EQ(plain.entries[1].op, '+');
    EXPECT_EQ(plain.entries[2].vector, v.vams[0]->find("fd"));
    // Reading again on the same object replaces the earlier identity, so entry 1 now carries the
    // minus sign.
    ASSERT_EQ(plain.readIdentity("q = - AM * q + fd"), 0);
    EXPECT_EQ(plain.entries[1].op, '-');
}

TEST(MatrixListing, AMatrixOfTheWrongSizeAndShortConfigurationsAreRefused) {
    struct Case {
        const char* config;
        const char* message;
    };
    // Two titles-file names and three labels make the 5 quoted texts that q = AM * q + fd calls
    // for, and the short configuration has 4. The long label has 40 characters against a limit of
    // 39, and the long file name has 30 against 29.
    const Case cases[] = {
        {"Wrong; q = AM * small\n\"sec.ttl\" \"sec.ttl\"\n\"a\" \"b\"\n",
         "Sizes of matrix and vector in multiplication do not match\n"},
        {"Short; q = AM * q + fd\n\"sec.ttl\" \"sec.ttl\"\n\"Output\" \"Intermediate sales\"\n",
         "holds 4 of the 5 quoted titles-file names and labels"},
        {"Long; q = AM * q + fd\n\"sec.ttl\" \"sec.ttl\"\n\"Output\" \"A label of forty characters exactly, yes\" \"fd\"\n",
         "label \"A label of forty characters exactly, yes\" in matlist.cfg is longer than 39 characters"},
        {"Long; q = AM * q + fd\n\"a-titles-file-name-of-30-chars\" \"sec.ttl\"\n\"Output\" \"b\" \"c\"\n",
         "is longer than 29 characters"},
        {"No semicolon q = AM * q + fd\n", "Config line missing ;: No semicolon q = AM * q + fd\n"},
    };
    for (const Case& c : cases) {
        VamRun v(c.config);
        writeFile("small.vam", "");
        // The vector small has 4 rows while AM has 6 columns, so their product cannot be formed.
        // fd is kept so that the other configurations fail on their own fault and not on a missing
        // name.
        std::vector<vamkit::RawEntry> es = {{"q", 6, 1, 0, 'v'}, {"small", 4, 1, 0, 'v'}, {"fd", 6, 1, 0, 'v'}, {"AM", 6, 6, 0, 'm'}};
        writeFile("base.vam", vamkit::RawVam::build(1995, 2000, es, 6, [](int, long) { return 1.0f; }));
        VamFile base("base", 1);
        // The base run was opened by VamRun before small was added, so the rewritten file is
        // opened again and put in its slot.
        vz::altBanks[0] = &base;
        std::string table;
        short result = 0;
        v.listing("\\dates 1995 2000\n\\matlist 5\n", &result);
        EXPECT_EQ(result, -1) << c.config;
        EXPECT_NE(v.console.find(c.message), std::string::npos) << c.config << v.console;
        EXPECT_EQ(v.console.find("Processing sector"), std::string::npos) << c.config;
    }
}

// A sector list read from a text as the stub reader reads the rest of a line.
std::vector<int> sectorsOf(const char* text) {
    vz::Chopper r;
    r.setString(text);
    std::vector<int> s;
    vz::matlistSectors(r, s);
    return s;
}

TEST(SectorLists, RangesExclusionsAndGroups) {
    TempFolder tmp;
    Captured cap;
    std::string console;
    conCapture(&console);
    // Parentheses take numbers out of what has been listed so far, so their place matters: 1-10
    // (4-7) loses 4 to 7, but in the next line (1-5) comes before 3 and leaves it in.
    EXPECT_EQ(sectorsOf("1-10 (4-7) 13"), (std::vector<int>{1, 2, 3, 8, 9, 10, 13}));
    EXPECT_EQ(sectorsOf("(1-5) 3"), (std::vector<int>{3}));
    EXPECT_EQ(sectorsOf("(1-5)"), (std::vector<int>{}));
    // A number beyond 649 is reported and skipped, and the ones after it are still read.
    EXPECT_EQ(sectorsOf("2 650 4"), (std::vector<int>{2, 4}));
    EXPECT_NE(console.find("Sector 650 is outside 1 to 649"), std::string::npos);
    EXPECT_EQ(sectorsOf("2 - x"), (std::vector<int>{2}));
    EXPECT_NE(console.find("\r\nA - must be followed by a number."), std::string::npos);

    // \group with a number list fills the current member list; ':' alone takes it.
    vz::Chopper r;
    r.setString("5 7-9");
    // The result is the span from the first member to the last, not the number of members: 5, 7,
    // 8, 9 gives 9 - 5 + 1 = 5. In the same way 1 to 13 with gaps gives 13, and 10 with 12 gives
    // 3.
    EXPECT_EQ(vz::groupCmd(r), 5);
    EXPECT_EQ(vz::currentMembers(), (std::vector<int>{5, 7, 8, 9}));
    EXPECT_EQ(sectorsOf(":"), (std::vector<int>{5, 7, 8, 9}));
    EXPECT_EQ(sectorsOf("1 (:)"), (std::vector<int>{1, 5, 7, 8, 9}));
    r.setString("1-10 (4-7) 13");
    EXPECT_EQ(vz::groupCmd(r), 13);
    EXPECT_EQ(vz::currentMembers(), (std::vector<int>{1, 2, 3, 8, 9, 10, 13}));
    console.clear();
    // The first number is the lowest one allowed and fixes the highest at 298 above it, so 10
    // permits 10 to 308. The numbers 9 and 400 are dropped with a message each.
    r.setString("10 9 400 12");
    EXPECT_EQ(vz::groupCmd(r), 3);
    EXPECT_EQ(vz::currentMembers(), (std::vector<int>{10, 12}));
    EXPECT_NE(console.find("Number 9 lies outside 10 to 308"), std::string::npos) << console;
    EXPECT_NE(console.find("Number 400 lies outside 10 to 308"), std::string::npos) << console;
    // Numbers past what an int holds lie outside too, as the first number or after '-'.
    console.clear();
    // A number too large for an int is held at 1000000000, the figure shown in the message. The
    // whole range is dropped and 4 is still read.
    r.setString("2 1-19E9 4");
    EXPECT_EQ(vz::groupCmd(r), 3);
    EXPECT_EQ(vz::currentMembers(), (std::vector<int>{2, 4}));
    EXPECT_NE(console.find("Number 1000000000 lies outside 2 to 300"), std::string::npos) << console;
    console.clear();
    // As the first number 19E9 is held at 1000000000 too, which puts the highest allowed at
    // 1000000298, so 5 falls below the range.
    r.setString("19E9 5");
    vz::groupCmd(r);
    EXPECT_NE(console.find("Number 5 lies outside 1000000000 to 1000000298"), std::string::npos) << console;
    // The console writes into a local string, so the capture has to end before that string is
    // destroyed.
    conCapture(nullptr);
}

TEST(SectorGroups, NamedGroupsAreWrittenToGroupsBinAndListed) {
    VamRun v;
    // Groups live in a global object and in groups.bin, so both are removed to start with none at
    // all.
    dropgrouphome();
    std::remove("groups.bin");
    std::string table;
    vz::groupsLoaded = 0;
    v.run("\\listgroups\n", &table);
    EXPECT_EQ(v.console, "\r\nNo groups loaded.  Sorry!\n\r");
    v.console.clear();
    // The comma at the end of the first number line carries the list on to the next. 3 to 5, 9 and
    // 20 to 30 make 3 + 1 + 11 = 15 members.
    v.run("\\group metals\n3-5, 9,\n 20-30\n\\listgroups\n", &table);
    ASSERT_NE(grouphome, nullptr);
    EXPECT_EQ(grouphome->groupsize("metals"), 15) << v.console << v.cap.text();
    {
        GroupHome reread("groups.bin");
        // A second object reads the file from disk, which shows that the group was saved and not
        // just held in memory. The block ends its life before the next groups are defined.
        ASSERT_EQ(reread.groupsize("metals"), 15);
        std::vector<int> m(15);
        reread.getgroup("metals", m.data());
        EXPECT_EQ(m.front(), 3);
        EXPECT_EQ(m[3], 9);
        EXPECT_EQ(m.back(), 30);
    }
    // The heading comes through the console, while the group names are looked for in the other
    // capture.
    EXPECT_NE(v.console.find("\r\nGroups currently loaded:\r\n"), std::string::npos) << v.console;
    EXPECT_NE(v.cap.text().find("metals"), std::string::npos) << v.cap.text();

    v.console.clear();
    // Numbers are 4 wide with a blank between them and 15 to a line. The fifteenth is followed by
    // the line end alone, so a full line has no trailing blank; the sixteenth member below starts
    // a new line and keeps its blank.
    v.run("\\grouplist metals\n", &table);
    EXPECT_EQ(v.console, "\r\n Contents of group metals:\n\r"
                         "   3    4    5    9   20   21   22   23   24   25   26   27   28   29   30\r\n");
    v.run("\\group sixteen\n1-16\n", &table);
    v.console.clear();
    v.run("\\glist sixteen\n", &table);
    EXPECT_EQ(v.console, "\r\n Contents of group sixteen:\n\r"
                         "   1    2    3    4    5    6    7    8    9   10   11   12   13   14   15\r\n"
                         "  16 \r\n");
    v.console.clear();
    v.run("\\grouplist x\n\\grouplist\n", &table);
    EXPECT_EQ(v.console, "\r\n Contents of group x:\n\rGroup: x is not defined\r\n\r\ngrouplist command needs a group name!\r\n");

    // A named group in a sector list.
    v.run("\\dates 1995 2000\n\\group two\n2 4\n", &table);
    // The group defined by the stub is found by name here because both go through the same global
    // object.
    EXPECT_EQ(sectorsOf(":two 6"), (std::vector<int>{2, 4, 6}));
    dropgrouphome();
}

TEST(TitleFiles, NamesByNumber) {
    TempFolder tmp;
    std::string console;
    conCapture(&console);
    std::string long130(130, 'x');
    // The blank line and the three-character abc are passed over without taking a number, so the
    // count is 4 and not 6. A title's number comes from its place among the quoted lines, and text
    // outside the quotes is ignored.
    writeFile("t.ttl", "1 \"First\"\n\n\"ab\"\nabc\n  \"Third name\" more\n\"" + long130 + "\"\n");
    vz::TitleFile f("t.ttl");
    ASSERT_TRUE(f.isOpen());
    EXPECT_EQ(f.count(), 4);
    // The eight spare bytes filled with # reveal a write past kTitleBuf: the first of them must
    // still be # after the long title.
    char buf[vz::kTitleBuf + 8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_STREQ(f.getTitle(buf, 1), "  1 First");
    EXPECT_STREQ(f.getTitle(buf, 2), "  2 ab");
    EXPECT_STREQ(f.getTitle(buf, 3), "  3 Third name");
    // Cut at the buffer's end, with no closing quote in reach.
    EXPECT_EQ(std::string(f.getTitle(buf, 4)), "  4 " + long130.substr(0, 119));
    EXPECT_EQ(buf[vz::kTitleBuf], '#');
    EXPECT_EQ(f.getTitle(buf, 5), nullptr);
    EXPECT_EQ(console, "Error: sector number 5 is illegal.\n");
    conCapture(nullptr);

    std::string many;
    // The 1234 short names place the long one at number 1235. Its prefix has 5 characters and
    // leaves 118 for the name, where "  4 " has 4 and leaves 119; both texts are 123 long.
    for (int i = 1; i <= 1234; ++i) many += "\"n" + std::to_string(i) + "\"\n";
    many += "\"" + long130 + "\"\n";
    writeFile("m.ttl", many);
    vz::TitleFile m("m.ttl");
    EXPECT_STREQ(m.getTitle(buf, 7), "  7 n7");
    EXPECT_STREQ(m.getTitle(buf, 1234), "1234 n1234");
    std::memset(buf, '#', sizeof buf);
    // A four-digit number leaves one character less for the name, never more.
    EXPECT_EQ(std::string(m.getTitle(buf, 1235)), "1235 " + long130.substr(0, 118));
    EXPECT_EQ(buf[vz::kTitleBuf], '#');
}

TEST(TitleFiles, ALineWithoutAQuoteEndsTheProgram) {
    TempFolder tmp;
    writeFile("bad.ttl", "\"One\"\nTwo without\n");
    // The exiting handler is set inside the child process, so it does not stay behind in this one.
    EXPECT_EXIT(
        {
            vz::titleFileFailed = [](int code) { std::exit(code); };
            vz::TitleFile f("bad.ttl");
        },
        testing::ExitedWithCode(1), "");
    std::string console;
    conCapture(&console);
    // With a handler that returns, the constructor runs on to its end and the object is left not
    // open, so a caller has to check isOpen().
    vz::titleFileFailed = [](int) {};
    vz::TitleFile f("bad.ttl");
    EXPECT_EQ(console, "\nNo opening quote on the line:\nTwo without\n\nin file bad.ttl, line 2\n");
    EXPECT_FALSE(f.isOpen());
    vz::TitleFile none("none.ttl");
    EXPECT_NE(console.find("\nCannot open none.ttl.\n"), std::string::npos);
    // A device that never ends is not read.
    vz::TitleFile endless("/dev/zero");
    EXPECT_FALSE(endless.isOpen());
    EXPECT_NE(console.find("\nCannot open /dev/zero.\n"), std::string::npos);
    conCapture(nullptr);
}

}  // namespace
