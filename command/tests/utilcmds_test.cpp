// The utility commands: catch, cd, dir, dos, step and its dialog, timer, the
// graph options and the command cache, run as script lines through the loop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "lang/cmdcache.h"
#include "lang/cmdloop.h"
#include "lang/dircmd.h"
#include "lang/options.h"
#include "lang/stepcmd.h"
#include "lang/sysservice.h"
#include "command/tests/testkit.h"
#include "command/timecmds.h"
#include "lang/savefiles.h"

namespace fs = std::filesystem;

namespace {

// Runs the lines as a script and gives the results pane.
std::vector<std::string> script(CaptureHost& cap, const std::string& text, CmdStatus* status = nullptr,
                                bool print = false) {
    ScriptText s(text);
    // This has to follow the making of ScriptText, whose constructor sets addprintflag to 0.
    addprintflag = print ? 1 : 0;
    CmdSource src{s.fp};
    s.fp = nullptr;  // the loop closes it
    CmdStatus r = cmdloop(&src);
    closesource(&src);
    if (status) *status = r;
    // The pane is copied whole, with whatever earlier runs on the same host left in it. Tests that
    // compare exact lines therefore clear cap.lines() between runs.
    return cap.lines();
}

// A fresh folder for the test, made current; the old working folder and the
// folder itself come back afterwards.
struct TempCwd {
    // Members are initialized in the order they are declared, and before the constructor's body
    // changes the folder, so this holds the folder the test started in.
    fs::path old = fs::current_path();
    fs::path dir;
    TempCwd() {
        std::string t = (fs::temp_directory_path() / "kuvo-util-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in t's own buffer and returns a pointer into
        // it, so t must be a writable string that lives until dir has its copy.
        dir = mkdtemp(t.data());
        fs::current_path(dir);
    }
    ~TempCwd() {
        // The old folder is made current first, so that the one being removed is no longer the
        // working folder.
        fs::current_path(old);
        std::error_code ec;
        // The overload with an error code is used because a destructor must not throw; a failed
        // removal is ignored.
        fs::remove_all(dir, ec);
    }
};

// Binary mode keeps every byte as written, line feeds included. A file that cannot be opened reads
// as an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Catch, CopiesOutputUntilOffAndAppends) {
    TempCwd tmp;
    {
        CaptureHost cap;
        CmdStatus st;
        // The second "catch off" finds nothing to stop. It says so but is no error, and the status
        // stays CMD_OK.
        auto lines = script(cap, "catch out.txt\ntext one\ncatch off\ncatch off\n", &st);
        EXPECT_EQ(st, CMD_OK);
        EXPECT_EQ(lines, (std::vector<std::string>{"one", "Catching is now off.", "Catching was not on."}));
        // The file ends with one empty line after the caught text, and the message that catching
        // is off goes to the pane only.
        EXPECT_EQ(slurp("out.txt"), "one\n\n");
    }
    {
        CaptureHost cap;
        script(cap, "catch -a out.txt\ntext two\ncatch off\n");
        // With -a the earlier content stays and the new text follows it, each catch ending in its
        // own empty line.
        EXPECT_EQ(slurp("out.txt"), "one\n\ntwo\n\n");
    }
    {
        CaptureHost cap;
        CmdStatus st;
        auto lines = script(cap, "catch -x out.txt\n", &st);
        EXPECT_EQ(st, CMD_ERR);
        EXPECT_EQ(lines, std::vector<std::string>{"\r\nFormat is \r\n catch [-a | -w] <filename | off> "});
    }
}

TEST(Catch, FileThatCannotBeOpenedLeavesCatchingOff) {
    TempCwd tmp;
    CaptureHost cap;
    CmdStatus st;
    auto lines = script(cap, "catch \"nofolder/out.txt\"\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_EQ(lines, std::vector<std::string>{"Cannot open nofolder/out.txt for catching."});
    // The flag and the file pointer must agree after a failure: neither may say that catching is
    // on. The "catch off" below then has nothing to close.
    EXPECT_NE(catchflag, 'y');
    EXPECT_EQ(catchfp, nullptr);
    cap.lines().clear();
    script(cap, "catch off\n");
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"Catching was not on."});
}

TEST(Cd, ChangesFolderOrFailsWithoutMovingOn) {
    TempCwd tmp;
    fs::create_directory("sub dir");
    {
        CaptureHost cap;
        CmdStatus st;
        // The folder's name is given without quotes: the blank inside it belongs to the name,
        // while the blanks at the line's end do not.
        script(cap, "cd sub dir   \ncheck\n", &st);
        EXPECT_EQ(st, CMD_OK);
        // canonical resolves symbolic links in the temporary path, since the current folder may be
        // reported by its resolved name.
        EXPECT_EQ(fs::current_path(), fs::canonical(tmp.dir / "sub dir"));
        EXPECT_EQ(workdir, fs::current_path().string());
    }
    {
        // A script must not go on in the wrong folder.
        CaptureHost cap;
        CmdStatus st;
        auto lines = script(cap, "cd /no/such/folder\ntext after\n", &st);
        EXPECT_EQ(st, CMD_ERR);
        ASSERT_GE(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Invalid directory: /no/such/folder");
        EXPECT_EQ(fs::current_path(), fs::canonical(tmp.dir / "sub dir"));
    }
    {
        CaptureHost cap;
        CmdStatus st;
        // The single line asserted below is the error itself; had the script gone on, "after"
        // would be a second one.
        auto lines = script(cap, "cd " + std::string(100, 'a') + "\ntext after\n", &st);
        EXPECT_EQ(st, CMD_ERR);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(fs::current_path(), fs::canonical(tmp.dir / "sub dir"));
    }
}

TEST(Dir, SizeColumn) {
    // Sizes are cut down to whole units, not rounded: 1048575 bytes is one short of 1024KB and
    // shows as 1023KB. Only plain bytes have a blank before the unit.
    const struct {
        uint64_t size;
        const char* text;
    } cases[] = {
        {0, "0 B"},          {1023, "1023 B"},       {1024, "1KB"},
        {1048575, "1023KB"}, {1048576, "1MB"},       {1073741823, "1023MB"},
        {1073741824, "1GB"}, {(1ull << 32) + 10, "4GB"},  // not the 10 bytes of the low word
    };
    for (const auto& c : cases) EXPECT_EQ(sizetext(c.size), c.text) << c.size;
}

TEST(Dir, ListsMatchesWithTotalsAndLargeFiles) {
    TempCwd tmp;
    std::ofstream("a.add") << "0123456789";
    std::ofstream("b.add") << std::string(2048, 'x');
    std::ofstream("notes.txt") << "n";
    fs::create_directory("sub");
    // A sparse file past 4 GB costs no space.
    { std::ofstream("big.dat"); }
    fs::resize_file("big.dat", (5ull << 30) + 10);

    CaptureHost cap;
    CmdStatus st;
    auto lines = script(cap, "dir *.add\n", &st);
    EXPECT_EQ(st, CMD_OK);
    std::string all;
    // Each line is closed with a bar, so that a search text ending in "|" matches only at the end
    // of a line.
    for (auto& l : lines) all += l + "|";
    EXPECT_NE(all.find("\t    10 B\ta.add|"), std::string::npos) << all;
    EXPECT_NE(all.find("\t     2KB\tb.add|"), std::string::npos) << all;
    EXPECT_EQ(all.find("notes.txt"), std::string::npos);
    // The total is in units of 1048576 bytes: 10 + 2048 = 2058 bytes, which gives 0.001963.
    EXPECT_NE(all.find("\t\t2 file(s), 0.001963 MB|\t\t0 Dir(s)\t"), std::string::npos) << all;

    cap.lines().clear();
    // A name without a wildcard matches as a beginning, so "big" finds big.dat and, further down,
    // "s" finds the folder sub.
    lines = script(cap, "dir big\n", &st);
    all.clear();
    for (auto& l : lines) all += l + "|";
    EXPECT_NE(all.find("\t     5GB\tbig.dat|"), std::string::npos) << all;
    // The size is 5 * 1024 MB plus 10 bytes, and those 10 bytes are the 0.000010 at the end. A
    // size cut to 32 bits would lose the 5 GB.
    EXPECT_NE(all.find("1 file(s), 5120.000010 MB"), std::string::npos) << all;

    cap.lines().clear();
    lines = script(cap, "dir s\n", &st);
    all.clear();
    for (auto& l : lines) all += l + "|";
    // A folder shows <Dir> in place of a size, and the eight-character size column is left blank.
    EXPECT_NE(all.find("\t  <Dir>\t        \tsub|"), std::string::npos) << all;

    cap.lines().clear();
    lines = script(cap, "dir zz*\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_EQ(lines.back(), "\nFile \"zz*\" not found.");
}

// dos keeps its capture and script in files without a name under TMPDIR;
// the folder named here holds a blank and a quote, and must stay empty.
struct DosTmp {
    // Declared first, so destroyed last: TMPDIR is put back by the destructor's body before the
    // folder it named is removed.
    TempCwd cwd;
    fs::path tmp;
    std::string old;
    DosTmp() {
        tmp = cwd.dir / "it's tmp";
        fs::create_directory(tmp);
        // The value is copied because setenv may invalidate the pointer that getenv returned. An
        // empty copy stands for a variable that was not set.
        if (const char* t = std::getenv("TMPDIR")) old = t;
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    ~DosTmp() {
        if (old.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", old.c_str(), 1);
    }
    bool tmpempty() const { return fs::is_empty(tmp); }
};

TEST(Dos, CapturesOutputAndRemovesItsFiles) {
    DosTmp d;
    CaptureHost cap;
    CmdStatus st;
    auto lines = script(cap, "dos echo hi\n", &st, true);
    EXPECT_EQ(st, CMD_OK);
    // With addprint on, the command line is echoed first and the output then stands between two
    // empty lines.
    EXPECT_EQ(lines, (std::vector<std::string>{"dos echo hi", "", "hi", ""}));
    EXPECT_TRUE(d.tmpempty());

    cap.lines().clear();
    lines = script(cap, "dos -noprint echo hidden\ndos -i true\n", &st, true);
    EXPECT_EQ(st, CMD_OK);
    // Both command lines are still echoed, but there is no output and no pair of empty lines
    // around it.
    EXPECT_EQ(lines, (std::vector<std::string>{"dos -noprint echo hidden", "dos -i true"}));
    // Without addprint nothing is shown.
    cap.lines().clear();
    lines = script(cap, "dos echo hi\n", &st);
    EXPECT_TRUE(lines.empty());

    // A failing command's messages are shown; output without a final line feed too.
    cap.lines().clear();
    lines = script(cap, "dos ls /no-such-file-here\ndos printf tail\n", &st, true);
    // Each of the two commands gives at least four lines: the echo, an empty line, the output and
    // an empty line. The message of ls is therefore at index 2.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_NE(lines[2].find("no-such-file-here"), std::string::npos);
    EXPECT_EQ((std::vector<std::string>(lines.end() - 3, lines.end())), (std::vector<std::string>{"", "tail", ""}));
    EXPECT_TRUE(d.tmpempty());
}

TEST(Dos, BlockRunsAsScriptThatNoFolderShows) {
    DosTmp d;
    CaptureHost cap;
    CmdStatus st;
    // The words after dos become the script's arguments, so $1 is x and $2 is the quoted "y z".
    // The braces inside the if line must not end the block; only the line holding "}" alone does
    // here.
    auto lines = script(cap,
                        "dos x 'y z' {\n"
                        "echo arg $1 $2\n"
                        "if [ 1 ]; then echo braces; fi\n"
                        "ls -A \"$TMPDIR\" | wc -l\n"
                        "}\n"
                        "text next\n",
                        &st, true);
    EXPECT_EQ(st, CMD_OK);
    ASSERT_GE(lines.size(), 7u);
    // Only the last seven lines are compared, because the echo of the command comes before them.
    // The "0" is the script's own count of the entries in TMPDIR while it runs.
    EXPECT_EQ((std::vector<std::string>(lines.end() - 7, lines.end())),
              (std::vector<std::string>{"", "arg x y z", "braces", "0", "", "text next", "next"}));
    EXPECT_TRUE(d.tmpempty());

    cap.lines().clear();
    // The input ends before a closing brace, so the command fails, and even then no file may stay
    // behind.
    lines = script(cap, "dos {\necho never\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_TRUE(d.tmpempty());
}

TEST(Dos, BadOptionAndEmptyLine) {
    DosTmp d;
    CaptureHost cap;
    CmdStatus st;
    auto lines = script(cap, "dos -q echo x\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    // The message quotes what is left of the line after the refused option.
    EXPECT_EQ(lines, std::vector<std::string>{"\nError:  in dos command.\n echo x"});
    cap.lines().clear();
    // A bare dos is no error, and the script goes on with the next line.
    script(cap, "dos\ntext next\n", &st);
    EXPECT_EQ(st, CMD_OK);
    EXPECT_EQ(cap.lines().back(), "next");
}

TEST(Step, DialogBeforeEachCommandUntilContinue) {
    CaptureHost cap;
    std::vector<std::string> asked;
    int answer = 0;
    // stepdialog is global and the replacement refers to this test's local variables, so the saved
    // one must be back before the test returns.
    auto saved = stepdialog;
    stepdialog = [&](const char* w) {
        asked.push_back(w);
        return answer;
    };
    CmdStatus st;
    script(cap, "step -y\ncheck\ntext a\n", &st);
    EXPECT_EQ(st, CMD_OK);
    // The step command itself is not asked about, since stepping starts only once it has run. The
    // answer 0 runs the command and asks again at the next one.
    EXPECT_EQ(asked, (std::vector<std::string>{"check", "text"}));
    EXPECT_EQ(addprintflag, 1);

    asked.clear();
    // The answer 10 runs the command and ends the asking: "text" follows without a question.
    answer = 10;
    script(cap, "step\ncheck\ntext a\n", &st);
    EXPECT_EQ(asked, std::vector<std::string>{"check"});

    asked.clear();
    // The answer 27 breaks off the whole script with CMD_ESC, so "text" is never reached.
    answer = 27;
    script(cap, "step -n\ncheck\ntext a\n", &st);
    EXPECT_EQ(st, CMD_ESC);
    EXPECT_EQ(asked, std::vector<std::string>{"check"});

    asked.clear();
    answer = 0;
    script(cap, "step -n\nstep off\ncheck\n", &st);
    // "step off" is itself asked about, as stepping is still on when it is read; "check" is not.
    EXPECT_EQ(asked, std::vector<std::string>{"step"});
    EXPECT_EQ(stepmode, 0);
    stepdialog = saved;
}

TEST(Step, BadArgumentsAskAndCancelEndsTheScript) {
    CaptureHost cap;
    CmdStatus st;
    // The host's fixed answer decides what follows a bad argument: Cancel ends the script as an
    // error, Ok passes over the command and goes on. Either way stepping stays off.
    cap.h.setAnswer(HeadlessHost::Answer::Cancel);
    auto lines = script(cap, "step -x\ntext after\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "step  -x\r\nProblem in step command!");
    EXPECT_EQ(lines[1], "\"-x\" is not a valid argument.");
    EXPECT_EQ(lines[2], "step [-y|n] [off]");
    cap.h.setAnswer(HeadlessHost::Answer::Ok);
    cap.lines().clear();
    lines = script(cap, "step maybe\ntext after\n", &st);
    EXPECT_EQ(st, CMD_OK);
    EXPECT_EQ(lines.back(), "after");
    EXPECT_EQ(stepmode, 0);
}

TEST(Step, TerminalDialogEditsTheRestOfTheLine) {
    CaptureHost cap;
    auto saved = stepdialog;
    FILE* sink = std::fopen("/dev/null", "w");
    std::string answers = "v\nNew title\nq\ns\nc\n";
    // One stream serves every question of the run, so the answers are used up in order, each
    // question reading on from where the previous one stopped.
    FILE* in = fmemopen(answers.data(), answers.size(), "r");
    // The dialog holds both streams by reference, so they must stay open as long as a script can
    // still ask.
    stepdialog = [&](const char* w) { return terminalstepdialog(w, in, sink); };
    CmdStatus st;
    script(cap, "step -y\ntitle Old title\ntitle Other\n", &st);
    EXPECT_EQ(st, CMD_OK);
    // The edit reached the title command; continue ran the rest unasked.
    EXPECT_EQ(titlebuf, "Other");
    ASSERT_FALSE(cap.lines().empty());
    // The second title overwrites titlebuf, so the edited first one can only be seen in the echoed
    // command line, which -y has turned on.
    bool printed = false;
    for (auto& l : cap.lines()) printed |= l == "title New title";
    EXPECT_TRUE(printed);
    std::fclose(in);
    std::fclose(sink);

    // Without a terminal the host's fixed answer decides.
    cap.h.setAnswer(HeadlessHost::Answer::Cancel);
    EXPECT_EQ(headlessstepdialog("check"), isatty(0) ? headlessstepdialog("check") : 27);
    cap.h.setAnswer(HeadlessHost::Answer::Ok);
    stepdialog = saved;
    // Step mode and the titles are globals that outlive the capturing host, so they are reset here
    // for the tests that follow.
    stepmode = 0;
    resetoptions();
}

TEST(Step, EditedLineIsReadByTheCommand) {
    CaptureHost cap;
    auto saved = stepdialog;
    stepdialog = [](const char* w) {
        // The dialog runs after the command word is read but before the command reads its
        // arguments. Text replaced at this point is what title gets, and "Old title" is never
        // stored.
        if (std::string(w) == "title") replaceinputline(w, "Edited");
        return 0;
    };
    script(cap, "step -y\ntitle Old title\n");
    EXPECT_EQ(titlebuf, "Edited");
    stepdialog = saved;
    stepmode = 0;
    resetoptions();
}

TEST(Timer, OffBeforeOnAndElapsedSeconds) {
    CaptureHost cap;
    // The timer's state outlives a test, so it is first brought back to never started, which the
    // error below depends on.
    resettimer();
    CmdStatus st;
    auto lines = script(cap, "timer off\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_EQ(lines, std::vector<std::string>{"The timer was not started; use \"timer on\" first."});
    cap.lines().clear();
    // Without an argument the timer shows its stored start time, all zeros as long as it has not
    // been started.
    lines = script(cap, "timer\n", &st);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "Year:  0\nMonth:  0\nDay:  0\nHour:  0\nMinute:  0\nSecond:  0\nMillisecond:  0"});
    cap.lines().clear();
    // Here start and stop serve as on and off. They run back to back in one script, so the time
    // between them comes out as 0 seconds.
    lines = script(cap, "timer start\ntimer stop\n", &st);
    EXPECT_EQ(st, CMD_OK);
    EXPECT_EQ(lines, std::vector<std::string>{"times are 0 seconds apart."});
    cap.lines().clear();
    script(cap, "timer sideways\n", &st);
    EXPECT_EQ(st, CMD_ERR);
}

TEST(Clock, TimeAndTimestampForms) {
    CaptureHost cap;
    auto lines = script(cap, "time\nts\n");
    ASSERT_EQ(lines.size(), 2u);
    // The hour is padded with a blank, the month and day with zeros, and the text carries its own
    // line feed at the end. The stamp of ts differs: its month and day are padded with blanks.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("[ 1][0-9]:[0-5][0-9]:[0-5][0-9] (in the morning|in the afternoon|"
                                                      "in the evening|at night), on [01][0-9]/[0-3][0-9]/[0-9]{4}\\.\n")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(" Created on [ 1][0-9]/[ 1-3][0-9]/[0-9]{4} [0-9]{1,2}:[0-5][0-9] [AP]M\\.")))
        << lines[1];
    // With a save file open the stamp goes into it as a comment.
    cap.lines().clear();
    FILE* fp = std::tmpfile();
    saveflag = 'y';
    savefp = fp;
    script(cap, "ts\n");
    // The save file is taken away before it is closed below, so that no later command writes to a
    // closed stream.
    saveflag = 'n';
    savefp = nullptr;
    EXPECT_TRUE(cap.lines().empty());
    // A stream that was written to must be repositioned before it is read.
    std::rewind(fp);
    char buf[200] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, fp), nullptr);
    EXPECT_EQ(std::string(buf).rfind("# Created on ", 0), 0u) << buf;
    std::fclose(fp);
}

TEST(GraphOptions, Titles) {
    CaptureHost cap;
    // The change from a to b at 80 makes the cut visible: a title keeps 89 characters, here 80 a's
    // and 9 b's.
    const std::string s100 = std::string(80, 'a') + std::string(20, 'b');
    CmdStatus st;
    script(cap, "title " + s100 + "\ntext next\n", &st);
    EXPECT_EQ(titlebuf, s100.substr(0, 89));
    EXPECT_EQ(cap.lines().back(), "next");
    // Blanks and tabs around the title are dropped, while those inside it and the comma stay. A
    // subtitle is cut at 80 characters and a vertical axis title at 39.
    script(cap, "title   Output, tons \t \nsubtitle " + std::string(90, 's') + "\nvaxtitle " +
                    std::string(50, 'v') + "\n");
    EXPECT_EQ(titlebuf, "Output, tons");
    EXPECT_EQ(subtitlebuf, std::string(80, 's'));
    EXPECT_EQ(vaxtitlebuf, std::string(39, 'v'));
    resetoptions();
}

TEST(GraphOptions, LegendRangesLabelsAutoprint) {
    CaptureHost cap;
    // The rows run in order and share state: the position set to 'y' below lasts until "yes b"
    // changes it, and the last row still finds 'b'. Only the exact word off gives 'n'; "offx" is
    // stored by its first letter.
    const struct {
        const char* line;
        char legend, legendpos;
    } legends[] = {{"legend off\n", 'n', 'y'}, {"legend\n", 'y', 'y'}, {"legend yes b\n", 'y', 'b'}, {"legend offx\n", 'o', 'b'}};
    legendpos = 'y';
    for (const auto& c : legends) {
        script(cap, c.line);
        EXPECT_EQ(legend, c.legend) << c.line;
        EXPECT_EQ(legendpos, c.legendpos) << c.line;
    }
    CmdStatus st;
    // A range may have any count up to its limit: vrange gets three values, while hrange gets
    // eleven and keeps ten without an error.
    script(cap, "vrange 0 50 -100\nhrange 1 2 3 4 5 6 7 8 9 10 11\n", &st);
    EXPECT_EQ(st, CMD_OK);
    ASSERT_EQ(vrangecount, 3);
    EXPECT_EQ(vrange[2], -100.0f);
    EXPECT_EQ(hrangecount, 10);
    script(cap, "vrange off\n");
    EXPECT_EQ(vrangecount, 0);
    cap.lines().clear();
    auto lines = script(cap, "vrange x\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_EQ(lines, std::vector<std::string>{"\r\nError in vrange; see Help for plots."});

    script(cap, "vaxlab OUTside\nautoprint yes\n", &st);
    // The word is matched without regard to case and kept as its first letter in lower case.
    EXPECT_EQ(vaxlab, 'o');
    EXPECT_EQ(autoprint, 'y');
    script(cap, "autoprint maybe\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    script(cap, "vaxlab sideways\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    resetoptions();
}

TEST(GraphOptions, LineStyles) {
    CaptureHost cap;
    // The styles are global, so the defaults are loaded before the checks and once more at the end
    // of the test.
    initLineStyles();
    EXPECT_EQ(linestyles[2].color, 0xFF0000);
    EXPECT_EQ(linestyles[2].penstyle, 1);
    EXPECT_EQ(linestyles[2].mark, 's');
    CmdStatus st;
    script(cap, "line 2 DkGreen\n", &st);
    EXPECT_EQ(st, CMD_OK);
    EXPECT_EQ(linestyles[2].color, 35584);
    EXPECT_EQ(linestyles[2].mark, 's');  // only the colour changed
    // The number given is not always the one stored: 3 stays 3, 8 becomes 4, 9 becomes 5, and both
    // 10 and 12 become 7.
    const struct {
        int given, stored;
    } fills[] = {{3, 3}, {8, 4}, {9, 5}, {10, 7}, {12, 7}};
    for (const auto& f : fills) {
        script(cap, "line 5 0 1 x 0 " + std::to_string(f.given) + "\n");
        EXPECT_EQ(linestyles[5].barfill, f.stored) << f.given;
    }
    cap.lines().clear();
    // The words are taken one at a time, so the colour is already stored when "x" is refused: the
    // listing shows 16711680, which is 0xFF0000, and no longer 35584.
    auto lines = script(cap, "line 2 blue x\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Usage: line <number> <color> <width> <mark> <style> <barfill> <left> <right>",
                         "Create line commands with Graph | Settings and 'Save to File'.",
                         "Current \"line\" settings are:", "line 2 16711680  2 s  1  0  0.000  1.000"}));
    cap.lines().clear();
    lines = script(cap, "line 0 red\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_EQ(lines.size(), 3u);  // the range error and the usage, no settings
    initLineStyles();
}

TEST(GraphOptions, TitleFile) {
    TempCwd tmp;
    CaptureHost cap;
    CmdStatus st;
    // Any title file left from before is closed first, so that gtitle has none to read and must
    // fail.
    script(cap, "gtfile off\n", &st);
    auto lines = script(cap, "gtitle 1\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    // The three lines test what is removed from a title: a carriage return, a comment with the
    // blanks before it, and excess length. The temporary stream is closed at the end of the
    // statement, so the file is complete when it is read.
    std::ofstream("t.txt") << "Imports\r\nExports\t # comment\n" << std::string(100, 'L') << "\n";
    cap.lines().clear();
    lines = script(cap, "gtfile t.txt\ngtitle 2 p\n", &st);
    EXPECT_EQ(st, CMD_OK);
    EXPECT_EQ(titlebuf, "Exports");
    // The p prints the title as a ti command as well as setting it.
    EXPECT_EQ(lines, std::vector<std::string>{"\r\nti Exports"});
    script(cap, "gtitle 1\n");
    EXPECT_EQ(titlebuf, "Imports");
    script(cap, "gtitle 3\n");
    // A title from the file is cut at 80 characters, not at the 89 of the title command. A number
    // past the last line is an error.
    EXPECT_EQ(titlebuf, std::string(80, 'L'));
    script(cap, "gtitle 9\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    // The title file is given up before the folder that holds it is removed.
    script(cap, "gtfile off\n");
    titlebuf.clear();
}

TEST(CommandCache, PrintsAndReplaysWithoutRunningItselfAgain) {
    CaptureHost cap;
    commandcache.clear();
    // The second entry would start a replay inside the replay. It must be passed over with a
    // message, while the entries around it still run.
    for (const char* l : {"text one", "commandcache replay", "text two"}) commandcache.add(l);
    CmdStatus st;
    auto lines = script(cap, "commandcache print\n", &st);
    // The print command is not in the list: lines run through script() do not enter the cache.
    EXPECT_EQ(lines, (std::vector<std::string>{"# Command History:", "text one", "commandcache replay", "text two"}));
    cap.lines().clear();
    // After the last cached line, reading returns to the script, which is why "after" comes last.
    lines = script(cap, "commandcache replay\ntext after\n", &st);
    EXPECT_EQ(st, CMD_OK);
    EXPECT_EQ(lines, (std::vector<std::string>{"one",
                                               "commandcache replay is passed over while the cache is being replayed.",
                                               "two", "after"}));
    cap.lines().clear();
    script(cap, "commandcache list\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"Error:  invalid option in commandcache."});
    script(cap, "commandcache clear\n");
    EXPECT_TRUE(commandcache.lines().empty());
}

TEST(SysService, PrivateFolderAndQuoting) {
    std::string path;
    {
        // The inner block ends the object's life while a file is still in its folder; the folder
        // must be gone afterwards all the same.
        PrivateTempDir d;
        ASSERT_TRUE(d.ok());
        path = d.path();
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask keeps the permission bits only: the owner has full access, and group and others
        // have none.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        std::ofstream(path + "/f") << "x";
    }
    EXPECT_FALSE(fs::exists(path));
    // Each text comes back from the shell as one word, unchanged.
    for (std::string t : {std::string("plain"), std::string("it's"), std::string("a b;$(x) `y` \"z\""), std::string()}) {
        PrivateTempDir d;
        std::string out = d.path() + "/o";
        // printf %s adds no line feed, so the file holds exactly the word the shell passed on. The
        // output path goes through the same quoting.
        EXPECT_EQ(runshell({"-c", "printf %s " + shellquote(t) + " > " + shellquote(out)}), 0);
        EXPECT_EQ(slurp(out), t);
    }
    // The result is the shell's own exit status, not a mere success or failure.
    EXPECT_EQ(runshell({"-c", "exit 3"}), 3);
}

}  // namespace
