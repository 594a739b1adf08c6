// Add files, \f scratch banks, totals and sorted rows, end to end: banks made
// by the test, tables.in, a stub and its add files, the vevozed program run as
// the batch file runs it, and the table file and console compared with what
// the tables must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "series/kbank.h"
#include "series/missing.h"
#include "vevozed/tests/runkit.h"
#include "vevozed/sorttable.h"

namespace fs = std::filesystem;

namespace {

using vztest::Outcome;
using vztest::readAll;
using vztest::tableBody;
using vztest::writeText;

struct Folder : vztest::RunFolder {
    Folder() : RunFolder("vzaddsort") {}
    void file(const char* name, const std::string& text) const { writeText(dir / name, text); }
    // Runs vevozed silently on tables.in with the stub text; typed is its standard input.
    Outcome run(const std::string& stub, const std::string& typed = "") const {
        writeText(dir / "t.stb", stub);
        writeText(dir / "tables.in", "2\nw\nbase\nw\nalt\nd\nt.stb\nout.txt\n");
        writeText(dir / "typed.txt", typed);
        return exec("typed.txt");
    }
};

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }

const std::string kDates = "\\dates 1990 1995 1990-1995\n&\n";

// A row block of the two runs in mode d: the title line with the base values, the difference line.
std::string block(const std::string& title, const std::string& base, const std::string& diff) {
    return title + b(32 - static_cast<int>(title.size())) + base + "\n" + b(32) + diff + "\n";
}
const std::string kGdp = block("GDP", "  100.0  121.0    3.8", "    0.0   12.1    1.9");
const std::string kCons = block("Consumption", "   60.0   70.0    3.1", "    0.0    5.0    1.4");

const std::string kDatesRow = b(32) + "   1990   1995  90-95\n";
// GDP and consumption in 1990 and 1995 with their total, as a total of the two rows prints them.
const std::string kTotalled = b(32) + "   1990   1995\n" + block("GDP", "  100.0  121.0", "    0.0   12.1") +
                              block("Consumption", "   60.0   70.0", "    0.0    5.0") +
                              block("Total", "  160.0  191.0", "    0.0   17.1");

bool has(const Outcome& r, const std::string& text) { return r.console.find(text) != std::string::npos; }

}  // namespace

TEST(VevozedAddFiles, ArgumentsReplacePercentDigits) {
    Folder f;
    f.file("sub.stb", "%1;%2 level\n");
    Outcome r = f.run(kDates + "\\add sub.stb gdp GDP\ncons;Consumption\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_EQ(tableBody(r), kDatesRow + block("GDP level", "  100.0  121.0    3.8", "    0.0   12.1    1.9") + kCons);

    // Without arguments the '%' is an ordinary character (and no data row starts with it).
    r = f.run(kDates + "\\add sub.stb\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(has(r, "Line beginning % not recognized")) << r.console;
    EXPECT_EQ(tableBody(r), kDatesRow + kGdp);

    // %2 with one argument ends the program.
    r = f.run(kDates + "\\add sub.stb gdp\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r, "You called an add file that required argument %2, but you did not \n"
                       "   provide it!  Hey, be a little more careful with your stub files!\n"
                       "Quitting Now...\n"))
        << r.console;
}

TEST(VevozedAddFiles, TenArgumentsTakenTheEleventhIgnoredAndCallerArgumentsBack) {
    Folder f;
    // %9 is the ninth of eleven words; the line after the \add is read whole.
    f.file("nine.stb", "%9;Ninth\n");
    f.file("outer.stb", "\\add nine.stb a b c d e f g h gdp j k\n%1;Outer\n");
    Outcome r = f.run(kDates + "\\add outer.stb cons\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_EQ(tableBody(r), kDatesRow + block("Ninth", "  100.0  121.0    3.8", "    0.0   12.1    1.9") +
                                block("Outer", "   60.0   70.0    3.1", "    0.0    5.0    1.4") + kGdp);
}

TEST(VevozedAddFiles, RefusedNamesFilesAndOverlongArguments) {
    Folder f;
    f.file("sub.stb", "%1;%2\n");
    std::string longArgs;
    for (int i = 0; i < 10; ++i) longArgs += " " + std::string(25, static_cast<char>('a' + i));
    Outcome r = f.run(kDates + "\\add 12\n\\add nosuch.stb\n\\add sub.stb" + longArgs + "\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(has(r, "Illegal filename: 12.\n")) << r.console;
    EXPECT_TRUE(has(r, "Error opening add file nosuch.stb.\n"));
    EXPECT_TRUE(has(r, "\nError:  add file arguments longer than 200 characters.  Add skipped.\n"));
    EXPECT_EQ(tableBody(r), kDatesRow + kGdp);
}

// A folder named as an add file, a \fadd command file or a \fadd argument
// file is refused as a file that cannot be opened; nothing is read from it
// and the rows around it still print.
TEST(VevozedAddFiles, AFolderIsRefusedAsAFileThatCannotBeOpened) {
    Folder f;
    fs::create_directory(f.dir / "sub");
    f.file("cmd.stb", "%1;From fadd\n");
    f.file("args.txt", "gdp\n");
    Outcome r = f.run(kDates + "\\add sub\n\\fadd sub args.txt\n\\fadd cmd.stb sub\ngdp;GDP\n");
    EXPECT_TRUE(has(r, "Error opening add file sub.\n")) << r.console;
    size_t first = r.console.find("Unable to open sub.\n");
    ASSERT_NE(first, std::string::npos) << r.console;
    EXPECT_NE(r.console.find("Unable to open sub.\n", first + 1), std::string::npos) << r.console;
    EXPECT_EQ(tableBody(r), kDatesRow + kGdp);
}

TEST(VevozedAddFiles, AFileAddingItselfStopsAtFiftyLevels) {
    Folder f;
    f.file("self.stb", "\\add self.stb\n");
    Outcome r = f.run(kDates + "\\add self.stb\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(has(r, "\nError:  add files nested deeper than 50.  Add skipped.\n"));
    EXPECT_EQ(tableBody(r), kDatesRow + kGdp);
}

TEST(VevozedAddFiles, KeyboardReadsStubLinesFromStandardInput) {
    Folder f;
    Outcome r = f.run(kDates + "\\add keyboard\ncons;Consumption\n", "gdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_EQ(tableBody(r), kDatesRow + kGdp + kCons);
}

TEST(VevozedFadd, RunsTheCommandFileOncePerArgumentLine) {
    Folder f;
    f.file("cmd.stb", "%1;%2\n");
    f.file("args.txt", "gdp GDP\n; note\n\n   \ncons Consumption\n");
    Outcome r = f.run(kDates + "\\fadd cmd.stb args.txt\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_EQ(tableBody(r), kDatesRow + kGdp + kCons + kGdp);

    // An argument line past 599 characters is refused; the others run.
    f.file("args.txt", "gdp " + std::string(700, 'x') + "\ncons Consumption\n");
    r = f.run(kDates + "\\fadd cmd.stb args.txt\n");
    EXPECT_TRUE(has(r, "\nError:  argument line longer than 599 characters in args.txt.  Line skipped.\n"))
        << r.console;
    EXPECT_EQ(tableBody(r), kDatesRow + kCons);

    r = f.run(kDates + "\\fadd cmd.stb nosuch.txt\n\\fadd nosuch.stb args.txt\n\\fadd 1 args.txt\n");
    EXPECT_TRUE(has(r, "Unable to open nosuch.txt.\n")) << r.console;
    EXPECT_TRUE(has(r, "Unable to open nosuch.stb.\n"));
    EXPECT_TRUE(has(r, "Bad Filename: 1.\n"));
}

TEST(VevozedFCommand, StoresTheSeriesInEachScratchBank) {
    Folder f;
    Outcome r = f.run(kDates + "\\f g2 = gdp*2\ng2;Double\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_EQ(tableBody(r), kDatesRow + block("Double", "  200.0  242.0    3.8", "    0.0   24.2    1.9")) << r.console;
    for (const char* name : {"cws0", "cws1"}) {
        EXPECT_TRUE(fs::exists(f.dir / (std::string(name) + ".bnk"))) << name;
        EXPECT_TRUE(fs::exists(f.dir / (std::string(name) + ".ind"))) << name;
    }
    KBank base((f.dir / "cws0").string().c_str(), "Read", 1965, 200, 1, 1);
    ASSERT_TRUE(base.isopen());
    EXPECT_STREQ(base.gettitle(), "Vevozed workspace bank for: base");
    KBank alt((f.dir / "cws1").string().c_str(), "Read", 1965, 200, 1, 1);
    EXPECT_STREQ(alt.gettitle(), "Vevozed workspace bank for: alt");
    std::vector<float> v(MAXOBS + 1);
    ASSERT_GE(alt.getser("g2", v.data(), MAXOBS), 0);
    // Twice the alternative's own gdp, 1990 to 1995.
    auto at = std::find(v.begin(), v.end(), 200.0f);
    ASSERT_LT(at + 5, v.end());
    EXPECT_EQ(std::vector<float>(at, at + 6), (std::vector<float>{200, 212, 224, 236, 250, 266.2f}));
}

// The scratch banks start where the base alternative's bank starts; a series
// made by \f for an alternative whose bank starts elsewhere stands at the same
// dates as the series it was made from, whichever bank comes first.
TEST(VevozedFCommand, AnAlternativeStartingInAnotherYearKeepsItsDates) {
    Folder f;
    {
        KBank late((f.dir / "late").string().c_str(), "New", 1993, 20, 1, 1);
        ASSERT_TRUE(late.isopen());
        late.settitle("Late start");
        std::vector<float> g(MAXOBS + 1, MISSING);
        // 1993 to 1995.
        g[0] = 80;
        g[1] = 90;
        g[2] = 150;
        ASSERT_GE(late.addser("gdp", g.data()), 0);
    }
    const std::string stub = "\\dates 1990 1993 1995\n&\ngdp;Direct\n\\f x = gdp\nx;Via f\n";
    struct Case {
        const char* answers;
        std::string rows;
    };
    const Case cases[] = {
        {"2\nw\nbase\nw\nlate\na\nt.stb\nout.txt\n",
         block("Direct", "  100.0  112.0  121.0", "    0.0   80.0  150.0") +
             block("Via f", "  100.0  112.0  121.0", "    0.0   80.0  150.0")},
        {"2\nw\nlate\nw\nbase\na\nt.stb\nout.txt\n",
         block("Direct", "    0.0   80.0  150.0", "  100.0  112.0  121.0") +
             // The scratch banks start in 1993, so 1990 cannot be kept: it reads as missing.
             block("Via f", "    0.0   80.0  150.0", "   -0.0  112.0  121.0")},
    };
    for (const Case& c : cases) {
        for (const char* name : {"cws0", "cws1"}) {
            fs::remove(f.dir / (std::string(name) + ".bnk"));
            fs::remove(f.dir / (std::string(name) + ".ind"));
        }
        writeText(f.dir / "t.stb", stub);
        writeText(f.dir / "tables.in", c.answers);
        Outcome r = f.exec();
        EXPECT_EQ(r.code, 0) << r.console;
        const std::string head = "as actual values.\n\n";
        size_t at = r.table.find(head);
        ASSERT_NE(at, std::string::npos) << r.table;
        EXPECT_EQ(r.table.substr(at + head.size()), b(32) + "   1990   1993   1995\n" + c.rows) << c.answers;
    }
}

TEST(VevozedFCommand, RefusalsStoreNothing) {
    Folder f;
    Outcome r = f.run(kDates + "\\f 3 = x\n\\f g x\n\\f h = nosuch*2\n\\f k = " + std::string(600, 'g') +
                      "\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(has(r, "Illegal name 3 in f command!\n")) << r.console;
    EXPECT_TRUE(has(r, "Need an = sign in f command!\n"));
    EXPECT_TRUE(has(r, "\nError:  f command longer than 597 characters.  Line skipped.\n"));
    EXPECT_EQ(tableBody(r), kDatesRow + kGdp);
    KBank base((f.dir / "cws0").string().c_str(), "Read", 1965, 200, 1, 1);
    ASSERT_TRUE(base.isopen());
    std::vector<float> v(MAXOBS + 1);
    EXPECT_LT(base.getser("h", v.data(), MAXOBS), 0);
}

TEST(VevozedTotals, SumsPrintedOnceAndTheErrors) {
    Folder f;
    Outcome r = f.run("\\dates 1990 1995\n&\n\\starttotal\ngdp;GDP\ncons;Consumption\n\\endtotal\n"
                      "\\printtotal Total\n\\printtotal\n\\endtotal\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_EQ(tableBody(r), kTotalled);
    EXPECT_TRUE(has(r, "\nError on \\pt command: No \\et or \\st command given!\n")) << r.console;
    EXPECT_TRUE(has(r, " Error on \\et command: No \\st command given!\n"));
}

namespace {
// Five rows whose base 1995 values are 5, 1, 3, 4, 2 (gdp is 121 in 1995).
const std::string kFive = "gdp*5/121;R5\ngdp/121;R1\ngdp*3/121;R3\ngdp*4/121;R4\ngdp*2/121;R2\n";
}  // namespace

TEST(VevozedSort, PrintsTheCollectedRowsInKeyOrder) {
    Folder f;
    // The alternative's gdp is 133.1 in 1995: its rows differ by a tenth of their key.
    Outcome r = f.run("\\dates 1995\n&\n\\startsort 1995\n" + kFive + "\\endsort\n\\printsort a 3\n");
    EXPECT_EQ(r.code, 0) << r.console;
    std::string expect = b(32) + "   1995\n" + block("R1", "    1.0", "    0.1") + block("R2", "    2.0", "    0.2") +
                         block("R3", "    3.0", "    0.3");
    EXPECT_EQ(tableBody(r).substr(0, expect.size()), expect);
    EXPECT_EQ(tableBody(r), expect);

    // Without an order word all rows, descending; the stub goes on after the command.
    r = f.run("\\dates 1995\n&\n\\startsort 1995\n" + kFive + "\\endsort\n\\printsort 3\ncons;Consumption\n");
    EXPECT_EQ(r.code, 0) << r.console;
    expect = b(32) + "   1995\n" + block("R5", "    5.0", "    0.5") + block("R4", "    4.0", "    0.4") +
             block("R3", "    3.0", "    0.3") + block("R2", "    2.0", "    0.2") + block("R1", "    1.0", "    0.1") +
             block("Consumption", "   70.0", "    5.0");
    EXPECT_EQ(tableBody(r), expect);
}

// Rows read from an add file inside a sort block are sorted with the others
// and printed as the add file gave them (its arguments put in), not taken
// again from whatever the stub file holds at the same place.
TEST(VevozedSort, RowsFromAnAddFileAreSortedWithTheRest) {
    Folder f;
    f.file("rows.add", "# a comment line of forty characters ...\n%1;From add\n");
    Outcome r = f.run("\\dates 1990 1995\n&\n# padding  gdp;WRONG ROW\n\\ss 1995\n\\add rows.add cons\n"
                      "gdp;GDP\n\\es\n\\ps\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_EQ(tableBody(r), b(32) + "   1990   1995\n" + block("GDP", "  100.0  121.0", "    0.0   12.1") +
                                block("From add", "   60.0   70.0", "    0.0    5.0"));
}

// A total open around a sort block counts each sorted row once.
TEST(VevozedSort, ATotalAroundASortCountsEachRowOnce) {
    Folder f;
    Outcome r = f.run("\\dates 1990 1995\n&\n\\starttotal\n\\ss 1995\ngdp;GDP\ncons;Consumption\n\\es\n\\ps\n"
                      "\\endtotal\n\\printtotal Total\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_EQ(tableBody(r), kTotalled);
}

TEST(VevozedSort, FullTableAndPrintWithoutSortEndTheStub) {
    Folder f;
    Outcome r = f.run("\\dates 1995\n&\n\\startsort 1995 3\n" + kFive + "\\endsort\n\\printsort\ncons;C\n");
    EXPECT_TRUE(has(r, "\nError:  too many lines in the sort table.  Have 3, but maximum is 3.\n")) << r.console;
    EXPECT_EQ(r.table.find("C  "), std::string::npos);

    r = f.run("\\dates 1995\n&\n\\printsort\ncons;Consumption\n");
    EXPECT_TRUE(has(r, "\nError:  need to provide series to sort before printing.\n")) << r.console;
    EXPECT_EQ(r.table.find("Consumption"), std::string::npos);

    r = f.run("\\dates 1995\n&\n\\endsort\n\\startsort 19x5\n\\startsort 1995 0\ncons;Consumption\n");
    EXPECT_TRUE(has(r, "You cannot give the endsort command before the startsort command.\n")) << r.console;
    EXPECT_TRUE(has(r, "Check startsort (ss) command\n Format is \\startsort <datestring> [<alloc>]\n"));
    EXPECT_TRUE(has(r, "Error:  in startsort command, illegal maximum number of rows (0).\n"));
    // No sort started: the row is printed.
    EXPECT_NE(r.table.find("Consumption"), std::string::npos);
}

// qcksrt over tables of keys: the index it leaves must order the keys, every
// row once, through the straight-insertion and the partitioning paths alike.
TEST(VevozedSort, QcksrtOrdersTheIndex) {
    std::vector<std::vector<float>> cases = {
        {5, 1, 3},
        {5, 1, 3, 4, 2},
        {7, 6, 5, 4, 3, 2, 1},
        {3, 3, 3, 1, 1, 2, 2, 9, 0, -4, 8, 8, 8, 8, 1},
    };
    std::vector<float> big;
    unsigned s = 12345;
    for (int i = 0; i < 5000; ++i) {
        s = s * 1103515245u + 12345u;
        big.push_back(static_cast<float>((s >> 8) % 1000));
    }
    cases.push_back(big);
    std::vector<float> ascending(300);
    for (size_t i = 0; i < ascending.size(); ++i) ascending[i] = static_cast<float>(i);
    cases.push_back(ascending);
    for (const auto& keys : cases) {
        int n = static_cast<int>(keys.size());
        std::vector<int16_t> index(keys.size());
        for (int i = 0; i < n; ++i) index[static_cast<size_t>(i)] = static_cast<int16_t>(i);
        vz::qcksrt(n, keys.data(), index.data());
        std::vector<int> seen(keys.size(), 0);
        for (int i = 0; i < n; ++i) ++seen[static_cast<size_t>(index[static_cast<size_t>(i)])];
        for (int c : seen) EXPECT_EQ(c, 1) << "n=" << n;
        for (int i = 1; i < n; ++i)
            EXPECT_LE(keys[static_cast<size_t>(index[static_cast<size_t>(i - 1)])],
                      keys[static_cast<size_t>(index[static_cast<size_t>(i)])])
                << "n=" << n << " at " << i;
    }
    std::vector<float> three = {5, 1, 3};
    std::vector<int16_t> idx = {0, 1, 2};
    vz::qcksrt(3, three.data(), idx.data());
    EXPECT_EQ(idx, (std::vector<int16_t>{1, 2, 0}));
}

namespace {

// vevozed on a pseudo-terminal: keys are sent once the line editor has put
// the terminal in raw mode, the output collected until the program ends.
struct Terminal {
    int master = -1, slave = -1;
    pid_t pid = -1;
    std::string output;
    explicit Terminal(const Folder& f) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        std::string name = ptsname(master);
        slave = open(name.c_str(), O_RDWR | O_NOCTTY);
        pid = fork();
        if (pid == 0) {
            setsid();
            int s = open(name.c_str(), O_RDWR);
            dup2(s, 0);
            dup2(s, 1);
            dup2(s, 2);
            if (chdir(f.dir.c_str()) != 0) _exit(99);
            execl(VEVOZED_BINARY, "vevozed", "tables.in", "-s", static_cast<char*>(nullptr));
            _exit(98);
        }
    }
    ~Terminal() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
    void drain(int ms) {
        pollfd p{master, POLLIN, 0};
        char buf[4096];
        while (poll(&p, 1, ms) > 0) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            output.append(buf, static_cast<size_t>(n));
        }
    }
    // Waits (up to five seconds) until the editor reads keys in raw mode.
    bool rawMode() {
        for (int i = 0; i < 500; ++i) {
            termios t{};
            if (tcgetattr(slave, &t) == 0 && !(t.c_lflag & ICANON)) return true;
            drain(10);
        }
        return false;
    }
    bool send(const std::string& keys) {
        if (!rawMode()) return false;
        bool ok = write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
        drain(50);
        return ok;
    }
    // The exit code, or -1 when the program did not end within five seconds.
    int finish() {
        for (int i = 0; i < 500; ++i) {
            drain(10);
            int st = 0;
            if (waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                drain(10);
                return WIFEXITED(st) ? WEXITSTATUS(st) : 1000 + WTERMSIG(st);
            }
        }
        return -1;
    }
};

}  // namespace

TEST(VevozedKeyboard, TypedLinesRecallTypovrListAndEndOfInput) {
    Folder f;
    f.run(kDates + "\\add keyboard\ncons;Consumption\n");  // writes t.stb and tables.in
    Terminal term(f);
    ASSERT_GT(term.pid, 0);
    ASSERT_TRUE(term.send("gdp;GDP\r"));
    ASSERT_TRUE(term.send("\x1b[A\r"));
    ASSERT_TRUE(term.send("\x1b[2~"));
    EXPECT_NE(term.output.find("\x1b[1;73H\x1b[7mTypovr"), std::string::npos);
    ASSERT_TRUE(term.send("\x1b[2~?"));
    // The terminal turns each line feed into CR LF on its way out.
    EXPECT_NE(term.output.find("\r\r\n     gdp;GDP\r\r\n:"), std::string::npos) << term.output;
    ASSERT_TRUE(term.send("\x04"));
    EXPECT_EQ(term.finish(), 0);
    Outcome r;
    r.table = readAll(f.dir / "out.txt");
    EXPECT_EQ(tableBody(r), kDatesRow + kGdp + kGdp + kCons);
}

TEST(VevozedKeyboard, CtrlCEndsWith130AndPutsTheTerminalBack) {
    Folder f;
    f.run(kDates + "\\add keyboard\n");
    Terminal term(f);
    ASSERT_GT(term.pid, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(term.slave, &before), 0);
    ASSERT_TRUE(term.send("gdp\x03"));
    EXPECT_EQ(term.finish(), 130);
    termios after{};
    ASSERT_EQ(tcgetattr(term.slave, &after), 0);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_lflag & ISIG);
}
