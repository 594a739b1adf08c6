// The vevozed program run as a user runs it: answers files and banks in a
// temporary folder, standard input from /dev/null, and the console text,
// the exit status and the output file checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "vevozed/globals.h"
#include "vevozed/startup.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the carriage returns, which run() sorts out itself. A file that cannot be
// opened gives an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Replaces what the file held. The stream is closed on return, so a program started afterwards
// sees the full text.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

// Low byte first, whatever the byte order of the machine.
void put16(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}

// A bank of one annual series x from 1990 with the title given.
void writeBank(const fs::path& dir, const std::string& root, const std::string& title, bool withIndex = true) {
    const int n = 10;
    std::string bnk;
    put16(bnk, 1990);
    put16(bnk, 1);
    put16(bnk, n);
    std::string t = title;
    // The title takes exactly 80 bytes: a shorter one is filled with blanks, a longer one would be
    // cut.
    t.resize(80, ' ');
    bnk += t;
    bnk.push_back(1);
    for (int i = 0; i < n; ++i) {
        float v = static_cast<float>(i);
        uint32_t bits;
        // The bits of the float are copied into an integer so that they can be written low byte
        // first by shifting, independent of how the machine stores them. The values of the series
        // are 0 to 9.
        std::memcpy(&bits, &v, 4);
        for (int b = 0; b < 4; ++b) bnk.push_back(static_cast<char>((bits >> (8 * b)) & 0xff));
    }
    writeText(dir / (root + ".bnk"), bnk);
    // Leaving the index out gives a bank whose data file exists but which still cannot be
    // assigned, the case of BankWithoutItsIndexIsRefused.
    if (withIndex) {
        std::string ind;
        put16(ind, 1);
        put16(ind, 0);
        put16(ind, 2);
        // The length is given because a string made from the literal alone would stop at the first
        // null byte and lose both.
        ind += std::string("x\0\0", 3);
        writeText(dir / (root + ".ind"), ind);
    }
}

struct Result {
    // Stays -1 when the program did not exit by itself, for instance when a signal ended it.
    int code = -1;
    std::string out;  // CR LF as LF
};

// A fresh folder under $TMPDIR with the two banks, a one-line stub and
// tables.in, removed afterwards.
struct Folder {
    fs::path dir;
    Folder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vevozed-XXXXXX";
        // mkdtemp writes the final name over the X's, so it needs a writable buffer with a closing
        // null, not the string's constant text.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        dir = mkdtemp(buf.data());
        writeBank(dir, "base", "Base run");
        writeBank(dir, "alt", "High growth");
        writeText(dir / "t.stb", "# the rows come later\n");
    }
    ~Folder() {
        // The form with an error code does not throw, which matters because an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs vevozed in folder cwd (default: this one) with the arguments.
    Result run(const std::string& args, const fs::path& cwd = {}, const std::string& input = "/dev/null") const {
        fs::path where = cwd.empty() ? dir : cwd;
        // The console file lies in this folder even when the program runs in another one, and it
        // is removed once read, so the checks on files made by the program do not meet it.
        fs::path out = dir / "console.out";
        // The command goes through the shell. The paths are quoted here but args is not, so that
        // it can hold several arguments; a caller passing a path with blanks has to quote it
        // itself. Error output joins standard output in one text, in the order written.
        std::string cmd = "cd '" + where.string() + "' && '" VEVOZED_BINARY "' " + args + " <'" + input + "' >'" +
                          out.string() + "' 2>&1";
        Result r;
        int st = std::system(cmd.c_str());
        r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::string raw = readAll(out);
        fs::remove(out);
        for (size_t i = 0; i < raw.size(); ++i) {
            // A carriage return is dropped just before a line feed. Others stay, such as those
            // that follow a line feed in kWarning, so the expected texts have to contain them.
            if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
            r.out.push_back(raw[i]);
        }
        return r;
    }
    Result answers(const std::string& text, const std::string& switches = "-s") const {
        writeText(dir / "tables.in", text);
        return run("tables.in " + switches);
    }
};

const std::string kBanner =
    "\n                              VODERIR EZE REDOZED\n                                 Version 6.5972\n\n";
const std::string kWarning =
    "\n\nVevozed Warning Message:\nThere have been more than 5 wrong responses.\n\rCheck the input response "
    "file, or what you are typing.\n\rA common problem is that one or more banks doesn't exist.\n\rYou may also "
    "want to check the bank type you are giving.\nDo you have the manual: \"How to Use Vevozed\"?\n";
// The order of the questions: the count, then type and root name for each bank, the comparison
// mode, the stub and the output file. With one alternative there is nothing to compare and the
// mode is not asked, so the answers for a single bank go straight from the root name to the stub.
const std::string kTwoBanks = "2\nw\nbase\nw\nalt\nd\nt.stb\nout.txt\n";

int count(const std::string& text, const std::string& part) {
    int n = 0;
    // The search goes on one character after the last hit, so overlapping occurrences would be
    // counted too.
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

}  // namespace

TEST(VevozedRun, SilentRunFromAnAnswersFile) {
    Folder f;
    writeText(f.dir / "out.txt", "old contents");
    Result r = f.answers(kTwoBanks);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, kBanner +
                         "\nNow making the table as file out.txt.\n\n    Simulations being compared:\n"
                         "  1. Base run\n  2. High growth\n\n");
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    ASSERT_TRUE(fs::exists(f.dir / "out.txt"));
    // The old contents are gone and nothing has replaced them, because the stub holds no more than
    // a comment line.
    EXPECT_EQ(fs::file_size(f.dir / "out.txt"), 0u);
}

TEST(VevozedRun, SwitchesAndArguments) {
    Folder f;
    writeText(f.dir / "tables.in", kTwoBanks);
    // The silent switch is taken with - or /, in either case, and as the full word. -x and
    // -silence do not silence the program, but they are not counted as plain arguments either, so
    // the answers still come from tables.in.
    struct Case {
        const char* args;
        bool quiet;
        bool fromFile;
    } cases[] = {
        {"tables.in -s", true, true},   {"tables.in /s", true, true},  {"-S tables.in", true, true},
        {"tables.in /silent", true, true}, {"tables.in -x", false, true}, {"tables.in -silence", false, true},
        // With two plain arguments the answers come from the keyboard (here: none).
        {"tables.in other -s", true, false},
    };
    for (const auto& c : cases) {
        // Silence is judged by the absence of the first question. With no answers file the input
        // is /dev/null, so the run reports the end of input and exits with 1.
        Result r = f.run(c.args);
        EXPECT_EQ(r.out.find("How many alternatives?") == std::string::npos, c.quiet) << c.args;
        EXPECT_EQ(r.code, c.fromFile ? 0 : 1) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("End of File on input.") == std::string::npos, c.fromFile) << c.args;
    }
}

TEST(VevozedRun, TypedAnswers) {
    Folder f;
    // Without an answers file the answers are typed; a typed answer longer
    // than its question takes is cut, not carried to the next question.
    writeText(f.dir / "typed", "1\nw\nbase\nt.stb" + std::string(200, ' ') + "x\nout.txt\n");
    Result r = f.run("-s", {}, (f.dir / "typed").string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("  1. Base run\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(f.dir / "out.txt"));
}

TEST(VevozedRun, EveryPromptWithItsEcho) {
    Folder f;
    // No switch, so the questions are shown. The bank type is not echoed, the root name is echoed
    // as a full path, and the typed D comes back as d, since the mode letter is folded.
    Result r = f.answers("2\nw\nbase\nw\nalt\nD\nt.stb\nout.txt\n", "");
    const std::string d = f.dir.string();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, kBanner + "How many alternatives?  2\n"
                               "Alternative 1:\n"
                               "Bank type (w=workspace,c=compressed,h=hashed bank,d=vormik,v=vam):"
                               "Root name of bank: " + d + "/base\n"
                               "Alternative 2:\n"
                               "Bank type (w=workspace,c=compressed,h=hashed bank,d=vormik,v=vam):"
                               "Root name of bank: " + d + "/alt\n"
                               "\nShow alternatives as (a)ctual,(d)eviations, or (p)ercentages? d\n"
                               "\nWith what stub? t.stb\n"
                               "\nName of output file: out.txt\n"
                               "\nNow making the table as file out.txt.\n\n    Simulations being compared:\n"
                               "  1. Base run\n  2. High growth\n\n");
}

TEST(VevozedRun, RefusedAnswers) {
    Folder f;
    const std::string d = f.dir.string();
    struct Case {
        const char* what;
        std::string answers;
        int code;
        // Counts are exact, so a part listed with 0 must not appear, and a repeated message has to
        // appear exactly that often. "Sorry, you can't have 1" is cut short on purpose: it matches
        // the refusals of 11 to 15, five in number.
        std::vector<std::pair<std::string, int>> parts;  // text and how often it appears
    } cases[] = {
        {"no alternatives, then two", "0\n" + kTwoBanks, 0,
         {{"\nSorry, you can't have 0 alternatives.\n", 1}, {"  2. High growth\n", 1}}},
        {"six wrong counts", "0\n11\n12\n13\n14\n15\n2\n", 1,
         {{"Sorry, you can't have 0 alternatives.", 1},
          {"Sorry, you can't have 1", 5},
          {"Sorry, you can't have 15 alternatives.", 1},
          {kWarning, 1},
          {"Now making", 0}}},
        {"type letters are not folded", "1\nW\nw\nbase\nt.stb\nout.txt\n", 0,
         {{"Illegal choice.  Pick w,c,h,d or v\n", 1}, {"  1. Base run\n", 1}}},
        {"extension given", "1\nw\nbase.bnk\nw\nbase\nt.stb\nout.txt\n", 0,
         {{"Do not give file extension.  It will be assumed!\n", 1}, {"  1. Base run\n", 1}}},
        {"quoted root name", "1\nw\n\"base\"\nt.stb\nout.txt\n", 0, {{"  1. Base run\n", 1}}},
        {"bank not in the folder", "1\nw\nnobank\nt.stb\nout.txt\n", 1,
         {{"\n\nError:  when reading .in file.\nCannot open nobank.bnk bank in directory " + d +
               "/.\n\nWarning:  Try providing the full path, including the drive letter.\n",
           1},
          {"Now making", 0}}},
        {"full path not there", "1\nw\n" + d + "/gone\nt.stb\nout.txt\n", 1,
         {{"Cannot open " + d + "/gone.bnk bank in directory " + d + ".\n", 1},
          {"Warning:  Try providing the full path, including the drive letter.\n", 1}}},
        {"answers end early", "1\nw\n", 1,
         {{"\nEnd of File on input.\n", 1},
          {"Must give root name of bank.\n", 1},
          {"Illegal choice.  Pick w,c,h,d or v\n", 5},
          {kWarning, 1}}},
        {"output file cannot be made", "1\nw\nbase\nt.stb\nno/such/out.txt\n", 1,
         {{"\nError: Can't open no/such/out.txt to write output.\n", 1}, {"Now making", 0}}},
        {"stub missing, answers file here", "1\nw\nbase\nnone.stb\nout.txt\n", 1,
         {{"\nError:  Stub file is not accessible.\n", 1}}},
        {"too many wrong types", "1\nx\ny\nz\nq\nr\ns\n", 1,
         {{"Illegal choice.  Pick w,c,h,d or v\n", 6}, {kWarning, 1}}},
        // A mode letter other than a, d or p would show no comparison at all.
        {"mode letter refused, then one folded", "2\nw\nbase\nw\nalt\nx\n\nD\nt.stb\nout.txt\n", 0,
         {{"Illegal choice.  Pick a,d or p\n", 2}, {"  2. High growth\n", 1}}},
        {"five refused modes, then a good one", "2\nw\nbase\nw\nalt\nx\ny\nz\nq\nr\np\nt.stb\nout.txt\n", 0,
         {{"Illegal choice.  Pick a,d or p\n", 5}, {kWarning, 0}, {"Now making", 1}}},
        {"six refused modes", "2\nw\nbase\nw\nalt\nx\ny\nz\nq\nr\ns\nt.stb\nout.txt\n", 1,
         {{"Illegal choice.  Pick a,d or p\n", 6}, {kWarning, 1}, {"Now making", 0}}},
        {"answers end at the mode", "2\nw\nbase\nw\nalt\n", 1,
         {{"\nEnd of File on input.\n", 1}, {"Illegal choice.  Pick a,d or p\n", 6}, {kWarning, 1}}},
    };
    for (const auto& c : cases) {
        // The cases share one folder, so an out.txt may remain from an earlier case. They are
        // therefore judged by exit status and console text and not by that file. Five wrong
        // answers are still forgiven and the sixth ends the run; where the answers run out after
        // the bank type, the missing root name is the first and five refused types follow.
        Result r = f.answers(c.answers);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.out;
        for (const auto& [part, times] : c.parts) EXPECT_EQ(count(r.out, part), times) << c.what << ": " << part << "\n" << r.out;
    }
}

TEST(VevozedRun, BankWithoutItsIndexIsRefused) {
    Folder f;
    writeBank(f.dir, "lonely", "Lonely run", false);
    const std::string d = f.dir.string();
    Result r = f.answers("1\nw\nlonely\nt.stb\nout.txt\n");
    EXPECT_EQ(r.code, 1);
    // The program asks whether to continue, but standard input is /dev/null, so no answer comes.
    // The run then ends with 1 before an output file is made.
    EXPECT_NE(r.out.find("\n Cannot open index file " + d + "/lonely.ind\nNo bank now assigned\n"
                         "Unable to open " + d + "/lonely\nDo you want to continue? (y/n):"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(f.dir / "out.txt"));
}

TEST(VevozedRun, RelativeNamesStayInTheirFolders) {
    Folder f;
    fs::create_directories(f.dir / "run" / "deeper");
    // The stub is put in the working folder so that it is found there and the bank names alone
    // decide how these runs end.
    writeText(f.dir / "run" / "deeper" / "t.stb", "\n");
    const std::string d = f.dir.string();
    // Climbing from the working folder; the echo is the full path.
    writeText(f.dir / "run" / "deeper" / "up.in", "1\nw\n../../base\nt.stb\nout.txt\n");
    // Run without -s, because the full path is visible in the echo of the root name.
    Result r = f.run("up.in", f.dir / "run" / "deeper");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Root name of bank: " + d + "/base\n"), std::string::npos) << r.out;
    // More levels than the folder has.
    // One level more than the working folder has.
    std::string far;
    const std::string here = (f.dir / "run" / "deeper").string();
    // One "../" for each slash in the path reaches the root, and one more goes beyond it. For
    // /tmp/v/run/deeper that is four, then five.
    for (char ch : here)
        if (ch == '/') far += "../";
    far += "../";
    // The 4 is the length of "base". The answer has to stay below 80 characters, or the run would
    // be about the length of the name and not about its levels.
    ASSERT_LT(far.size() + 4, 80u) << "the temporary folder lies too deep for this case";
    writeText(f.dir / "run" / "deeper" / "far.in", "1\nw\n" + far + "base\nt.stb\nout.txt\n");
    r = f.run("far.in -s", f.dir / "run" / "deeper");
    EXPECT_EQ(r.code, 1);
    // For a name that contains a path the folder is printed without a closing slash; for the plain
    // name further down it is printed with one.
    EXPECT_NE(r.out.find("\n\nError:  when reading .in file.\nCannot open " + far + "base.bnk bank in directory " +
                         d + "/run/deeper.\n\n"),
              std::string::npos)
        << r.out;
    // A bank of the same name one folder up is not taken for one that is missing here.
    writeText(f.dir / "run" / "deeper" / "here.in", "1\nw\nbase\nt.stb\nout.txt\n");
    // base.bnk does exist two levels up, in the top folder, but the plain name is looked for in
    // the working folder alone.
    r = f.run("here.in -s", f.dir / "run" / "deeper");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Cannot open base.bnk bank in directory " + d + "/run/deeper/."), std::string::npos);
}

TEST(VevozedRun, StubBesideTheAnswersFile) {
    Folder f;
    fs::create_directories(f.dir / "elsewhere");
    const std::string d = f.dir.string();
    writeText(f.dir / "tables.in", "2\nw\n" + d + "/base\nw\n" + d + "/alt\na\nt.stb\nout.txt\n");
    // The answers file is given by its full path while the program runs in another folder that has
    // no stub. The path is quoted here because run() passes its arguments to the shell as they
    // are.
    Result r = f.run("'" + d + "/tables.in' -s", f.dir / "elsewhere");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\nFound stub file t.stb in " + d + "/t.stb.  Changing directory to " + d + "/.\n"),
              std::string::npos)
        << r.out;
    // After the change of folder the relative name of the output file refers to the folder of the
    // answers file, so out.txt is made there and not where the program was started.
    EXPECT_TRUE(fs::exists(f.dir / "out.txt"));
    EXPECT_FALSE(fs::exists(f.dir / "elsewhere" / "out.txt"));

    // A full stub name that does not fit its field is refused, not overflowed.
    fs::path deep = f.dir / std::string(60, 'p') / std::string(60, 'q');
    fs::create_directories(deep);
    writeText(deep / "t.stb", "\n");
    writeText(deep / "tables.in", "1\nw\n" + d + "/base\nt.stb\nout.txt\n");
    r = f.run("'" + (deep / "tables.in").string() + "' -s", f.dir / "elsewhere");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("is longer than 119 characters."), std::string::npos) << r.out;
}

TEST(VevozedRun, VamAlternativeCarriesTheBaseTitle) {
    Folder f;
    // The file is copied under the name io.vam because the answer gives the root name io without
    // an extension. Its title is then listed like that of a workspace bank.
    fs::copy_file(fs::path(KUVO_SOURCE_DIR) / "tests" / "scripts" / "vam_show" / "hist.vam", f.dir / "io.vam");
    Result r = f.answers("2\nw\nbase\nv\nio\np\nt.stb\nout.txt\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("  1. Base run\n  2. Base VAM file, before simulations\n"), std::string::npos) << r.out;
}

TEST(VevozedRun, AnswersFileThatWillNotOpen) {
    Folder f;
    Result r = f.run("missing.in -s");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Cannot open missing.in."), std::string::npos);
}

namespace {
// Runs vevozed in folder with its standard output on a pseudo-terminal and
// standard input from /dev/null; returns what the terminal received.
std::string onTerminal(const fs::path& folder, const char* answersFile, int& code) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // program. Access has to be granted and the lock removed before the child can open the other
    // end.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
    // ptsname returns a buffer that a later call may overwrite, so the name is copied, and this is
    // done before the fork.
    std::string slave = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(slave.c_str(), O_RDWR | O_NOCTTY);
        int in = open("/dev/null", O_RDONLY);
        // _exit leaves the child without running the exit handlers or flushing the buffers
        // inherited from the test program. Status 99 means that the set-up failed and 98 that the
        // program could not be started, so neither is mistaken for a status of vevozed.
        if (out < 0 || in < 0 || dup2(out, 1) < 0 || dup2(in, 0) < 0 || chdir(folder.c_str()) != 0) _exit(99);
        // The alarm survives execl, so a program that hangs is ended after ten seconds and waitpid
        // below returns.
        alarm(10);
        execl(VEVOZED_BINARY, "vevozed", answersFile, "-s", static_cast<char*>(nullptr));
        _exit(98);
    }
    std::string got;
    char buf[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // Two seconds without output end the reading. Usually the loop ends at read instead, which
        // on Linux fails once the child has closed its end of the terminal; that is the normal end
        // here and not an error.
        if (poll(&p, 1, 2000) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    int st = 0;
    waitpid(pid, &st, 0);
    code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    close(master);
    return got;
}
}  // namespace

TEST(VevozedRun, TerminalColoursAndTheLastScreen) {
    Folder f;
    writeText(f.dir / "good.in", kTwoBanks);
    // Six refused counts, one more than is forgiven, so this run ends with the warning.
    writeText(f.dir / "bad.in", "0\n0\n0\n0\n0\n0\n");
    const std::string blue = "\x1b[1;37;44m", reset = "\x1b[0m", clearRest = "\x1b[J";
    int code = -1;
    // A normal run: white on blue, the screen cleared and homed before the
    // banner, and the colours restored and the screen cleared at the end.
    std::string good = onTerminal(f.dir, "good.in", code);
    EXPECT_EQ(code, 0);
    // Searching backwards from position 0 can match at the very start alone, so the colours have
    // to be the first thing sent.
    EXPECT_EQ(good.rfind(blue, 0), 0u) << good;
    size_t home = good.find("\x1b[2J\x1b[H");
    ASSERT_NE(home, std::string::npos) << good;
    // The first banner in the output and the first one after the clearing are the same, so no
    // banner was written before the screen was cleared.
    EXPECT_EQ(good.find("VODERIR EZE REDOZED"), good.find("VODERIR EZE REDOZED", home));
    const std::string tail = reset + clearRest;
    ASSERT_GE(good.size(), tail.size());
    EXPECT_EQ(good.substr(good.size() - tail.size()), tail);
    // A run that ends with a message: the colours come back, the message stays.
    std::string bad = onTerminal(f.dir, "bad.in", code);
    EXPECT_EQ(code, 1);
    size_t warning = bad.find("How to Use Vevozed");
    ASSERT_NE(warning, std::string::npos) << bad;
    // After the warning neither form of clearing may follow, or the user could not read why the
    // program stopped. The colours must still be reset.
    EXPECT_EQ(bad.find("\x1b[J", warning), std::string::npos);
    EXPECT_EQ(bad.find("\x1b[2J", warning), std::string::npos);
    EXPECT_NE(bad.find(reset, warning), std::string::npos);
}

TEST(VevozedRun, GroupsAreReadOnlyWhereTheyAre) {
    Folder f;
    writeText(f.dir / "tables.in", "1\nw\nbase\nt.stb\nout.txt\n");
    const fs::path old = fs::current_path();
    // runVevozed is called inside the test process here, so that groupsLoaded can be read
    // afterwards. The names in argv are relative, hence the change of folder.
    fs::current_path(f.dir);
    std::string sink;
    conCapture(&sink);
    // Writable arrays, since argv holds pointers to non-constant characters. The list ends with a
    // null pointer and the count passed is 3.
    char prog[] = "vevozed", in[] = "tables.in", quiet[] = "-s";
    char* argv[] = {prog, in, quiet, nullptr};
    char* envp[] = {nullptr};
    // None in the folder: none is made.
    EXPECT_EQ(vz::runVevozed(3, argv, envp), 0);
    EXPECT_EQ(vz::groupsLoaded, 0);
    EXPECT_FALSE(fs::exists(f.dir / "groups.bin"));
    // One group in the store: it is read.
    std::string store;
    put16(store, 1);
    // The bytes b6 04, low byte first, are 4 x 256 + 182 = 1206. The length is given because the
    // text contains nulls.
    store += std::string("\xb6\x04\0\0", 4);  // the first record at 1206
    store += std::string("\xb6\x04\0\0", 4);
    // Fills up with zeros so that the next byte appended lies at 1206, where the record is said to
    // start.
    store.resize(1206, '\0');
    // The sum is 12, the number of bytes from here to the end: four 16-bit numbers and the four
    // bytes of the name with its null.
    put16(store, 3 + 2 * 2 + 5);
    put16(store, 2);
    put16(store, 4);
    put16(store, 7);
    store += std::string("met\0", 4);
    writeText(f.dir / "groups.bin", store);
    EXPECT_EQ(vz::runVevozed(3, argv, envp), 0);
    EXPECT_EQ(vz::groupsLoaded, 1);
    // The size is unchanged, so reading the groups did not add to the store.
    EXPECT_EQ(fs::file_size(f.dir / "groups.bin"), store.size());
    conCapture(nullptr);
    // The old folder is restored before f is destroyed, so the process is not left standing in a
    // removed folder and later tests start where they expect.
    fs::current_path(old);
    // Without its first letter the word is found with a capital or a small e.
    EXPECT_EQ(sink.find("rror"), std::string::npos) << sink;
}
