// The runners of nested sources: add files with arguments and group loops,
// nested add, fadd, do and user functions; their stores, the statuses that
// travel up, and the input state they give back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "lang/addfile.h"
#include "lang/cmdloop.h"
#include "lang/dofunc.h"
#include "lang/session.h"
#include "command/tests/testkit.h"
#include "platform/tests/scratchfolder.h"

namespace {

// Each test writes small scripts into a scratch folder, hands one typed line to runtoplevel and
// compares the captured output and the status with what is expected. The runners share global
// state (addargs, linelist, linebuf, userfuncs, addpause), so several tests also check that a
// nested run gives it back. The fixture clears the functions and the pause setting after each
// test. Two tests leave the usual path: one calls nestedadd directly on a prepared line, the other
// puts in a host of its own.
class ScriptRunner : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<ScratchFolder>("kuvo-runner");
        cap_ = std::make_unique<CaptureHost>();
        addprintflag = 0;  // results only, no echo of the script lines
    }
    void TearDown() override {
        // Members would be destroyed in reverse order of declaration, dir_ first. The explicit
        // resets take the capture host down before the folder.
        cap_.reset();
        // Functions defined by a test live in a global store and would otherwise still be defined
        // in the next test.
        userfuncs.clear();
        addpause = 0;
        dir_.reset();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // command reads the file.
    static void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
    // Clearing first means the result holds this command's output only. It is returned as a copy,
    // so a later run does not change lines kept by the caller.
    std::vector<std::string> run(const std::string& line, CmdStatus* status = nullptr) {
        cap_->lines().clear();
        CmdStatus s = runtoplevel(line);
        if (status) *status = s;
        return cap_->lines();
    }
    std::unique_ptr<CaptureHost> cap_;
    std::unique_ptr<ScratchFolder> dir_;
};

using Lines = std::vector<std::string>;

// Groups fill the places after the regular arguments, and a %n with no argument stays as written.
// Crossed groups run the last one fastest, "m" pairs them member by member, and (0-2) gives 1 and
// 2 because the zero makes no pass.
TEST_F(ScriptRunner, GroupLoopsSingleCrossedMatchedAndCombinations) {
    write("x.add", "ic %1 %2 %3\n");
    struct Case {
        const char* line;
        Lines want;
    } cases[] = {
        {"add x.add a b (1-3)", {" a b 1", " a b 2", " a b 3"}},
        {"add x.add (3-1)", {" 3 %2 %3", " 2 %2 %3", " 1 %2 %3"}},
        {"add x.add (0-2)", {" 1 %2 %3", " 2 %2 %3"}},
        {"add x.add (1-3)(10-11)", {" 1 10 %3", " 1 11 %3", " 2 10 %3", " 2 11 %3", " 3 10 %3", " 3 11 %3"}},
        {"add x.add (1-3)(10-12) m", {" 1 10 %3", " 2 11 %3", " 3 12 %3"}},
        {"add x.add (1-3)(10-12) matched", {" 1 10 %3", " 2 11 %3", " 3 12 %3"}},
        {"add x.add (1-2)(1-2)(1-3)",
         {" 1 1 1", " 1 1 2", " 1 1 3", " 1 2 1", " 1 2 2", " 1 2 3", " 2 1 1", " 2 1 2", " 2 1 3", " 2 2 1", " 2 2 2",
          " 2 2 3"}},
        {"add x.add a {1 2)", {" a 1 %3", " a 2 %3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.line), c.want) << c.line;

    CmdStatus s;
    // Unequal matched groups are found only when one runs out: 1 with 10 and 2 with 11 have
    // already run when the third pass fails, so their output stands before the error.
    EXPECT_EQ(run("add x.add (1-3)(10-11) m", &s),
              (Lines{" 1 10 %3", " 2 11 %3", "Error: number of members is not equal in two groups.",
                     "Format for add command: ", " add <addfile> [RegularArguments] [(Group)]",
                     " eg: add afile.add \"sector\" (1-30(10))"}));
    EXPECT_EQ(s, CMD_ERR);
}

TEST_F(ScriptRunner, CrossedLoopsShowProgressEveryHundredPasses) {
    write("x.add", "check\n");
    Lines out = run("add x.add (1-3)(1-100)");
    // 3 x 100 crossed passes give a progress line at 100, 200 and 300, naming the current member
    // of each group, and an empty line at the end.
    EXPECT_EQ(out, (Lines{"do(1,100)", "do(2,100)", "do(3,100)", ""}));
}

TEST_F(ScriptRunner, ContinueEndsAPassAndBreakTheLoop) {
    write("c.add", "ic in %1\nif(%1 == 2){continue}\nic after %1\n");
    write("b.add", "ic in %1\nif(%1 == 2){\nbreak\n}\nic after %1\n");
    CmdStatus s;
    EXPECT_EQ(run("add c.add (1-3)", &s), (Lines{" in 1", " after 1", " in 2", " in 3", " after 3"}));
    EXPECT_EQ(s, CMD_ONE);
    EXPECT_EQ(run("add b.add (1-3)", &s), (Lines{" in 1", " after 1", " in 2"}));
    // No do block surrounds this add, so the break ends its group loop and is still reported to
    // the caller.
    EXPECT_EQ(s, CMD_BREAK);
    // break travels up through the scripts to the nearest do, which ends well.
    write("outer.add", "do {\nadd b.add %1\n} (1-3)\nic outer goes on\n");
    // Here each add gets one argument from the do block. The break in pass 2 leaves b.add, ends
    // the do before pass 3 and is used up there, so the status is an ordinary one again.
    EXPECT_EQ(run("add outer.add", &s), (Lines{" in 1", " after 1", " in 2", " outer goes on"}));
    EXPECT_EQ(s, CMD_ONE);
    // A continue in the last pass ends that pass only: the loop has taken
    // it, and the script goes on after the loop.
    write("cont.add", "do {\nic %1\ncontinue\n} (1-2)\nic after the loop\n");
    EXPECT_EQ(run("add cont.add", &s), (Lines{" 1", " 2", " after the loop"}));
    EXPECT_EQ(s, CMD_ONE);
}

TEST_F(ScriptRunner, NestedRunsGiveBackTheCallersArgumentsAndLine) {
    write("inner.add", "ic inner %1\n");
    write("outer.add", "add inner.add z ; ic ignored\nic outer %1\ndo {ic do %1} q\nic outer again %1\n");
    CmdStatus s;
    // %1 is z inside inner.add and q inside the do block, but o again after each of them. What
    // follows the semicolon on the add line is dropped.
    EXPECT_EQ(run("add outer.add o", &s), (Lines{" inner z", " outer o", " do q", " outer again o"}));
    EXPECT_EQ(s, CMD_ONE);
    EXPECT_EQ(addargs, nullptr);
    EXPECT_EQ(boxinput, 'y');
    EXPECT_EQ(listmode, 'n');
    EXPECT_EQ(linelist, nullptr);
    // The nested files were read in between, yet the typed line is back in linebuf, line feed
    // included.
    EXPECT_STREQ(linebuf, "add outer.add o\n");
}

TEST_F(ScriptRunner, ArgumentStoresRefuseWhatWouldNotFit) {
    write("x.add", "ic %1 %99\n");
    std::string line = "add x.add";
    for (int i = 1; i <= 100; ++i) line += " a" + std::to_string(i);
    // The hundredth argument is dropped with a warning and the script still runs, unlike the cases
    // below, which fail.
    EXPECT_EQ(run(line), (Lines{"\nWarning:  too many arguments.  Only first 99 arguments read.", " a1 a99"}));

    // Fifty words of 58 letters between commas fit a line, but each of the 99
    // arguments takes its terminating zero too: more than 3000 characters.
    std::string longline = "add x.add ";
    // 50 x 58 letters and 49 commas make 2949 characters, which fit a line. As 99 arguments with a
    // zero each they need 3048.
    for (int i = 0; i < 50; ++i) longline += (i ? "," : "") + std::string(58, 'w');
    write("long.add", longline + "\nic not reached\n");
    CmdStatus s;
    Lines out = run("add long.add", &s);
    EXPECT_EQ(s, CMD_ERR);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "\nError:  the arguments are too long: together they may hold 3000 characters.");

    // Arguments and groups share the 99 places.
    std::string many = "add x.add";
    for (int i = 1; i <= 98; ++i) many += " 1";
    // 98 arguments and 2 groups need 100 places, one too many.
    out = run(many + " (1)(2)", &s);
    EXPECT_EQ(s, CMD_ERR);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "\nError:  too many arguments: the arguments and the groups take at most 99 places.");
    // Cutting the last two characters removes one " 1": 97 arguments and 2 groups fill the 99
    // places exactly.
    out = run(many.substr(0, many.size() - 2) + " (1)(2)", &s);
    EXPECT_EQ(s, CMD_ONE);

    out = run("add x.add (1)(2)(3)(4)(5)(6)(7)(8)(9)(10)(11)", &s);
    EXPECT_EQ(s, CMD_ERR);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "\nError:  at most 10 groups may follow the arguments.");
}

TEST_F(ScriptRunner, NestedAddKeepsTenShortArguments) {
    write("n.add", "ic %1 %10 %11\n");
    // nestedadd is called directly, so the test supplies the part of the line that follows the
    // word add.
    setboxline("n.add 1 2 3 4 5 6 7 8 9 10 11 12");
    boxinput = 'y';
    EXPECT_EQ(nestedadd(nullptr), CMD_OK);
    EXPECT_EQ(cap_->lines(), (Lines{" 1 10 %11"}));
    // The rest of the line after the dropped eleventh stays unread.
    char tok[80];
    EXPECT_EQ(gettoken(tok, nullptr, 0, 78), TK_NUMBER);
    EXPECT_STREQ(tok, "12");

    cap_->lines().clear();
    // 60 and 40 letters are 100 characters, over the 92 allowed, though two arguments are far
    // fewer than ten.
    setboxline("n.add " + std::string(60, 'x') + " " + std::string(40, 'y'));
    EXPECT_EQ(nestedadd(nullptr), CMD_ERR);
    EXPECT_EQ(cap_->lines(),
              (Lines{"\nError:  the arguments of add n.add are too long: together they may hold 92 characters."}));
    // A missing file leaves its arguments unread on the line.
    cap_->lines().clear();
    setboxline("nosuch.add a b");
    EXPECT_EQ(nestedadd(nullptr), CMD_ERR);
    EXPECT_EQ(cap_->lines(), (Lines{"cannot open nosuch.add"}));
    EXPECT_EQ(gettoken(tok, nullptr, 0, 78), TK_WORD);
    EXPECT_STREQ(tok, "a");
    // The name is a word; a quoted name is no name.
    cap_->lines().clear();
    setboxline("\"n.add\" 1");
    EXPECT_EQ(nestedadd(nullptr), CMD_ERR);
    EXPECT_EQ(cap_->lines(), (Lines{"no name in add command."}));
}

TEST_F(ScriptRunner, FaddRunsOncePerLineOfTheArgumentFile) {
    write("cmd.add", "ic %1|%2|%3|%4\n");
    write("args.txt", "5 -3\n\n# a comment\n   \nx - 4 \"q r\"\nlast");
    CmdStatus s;
    // A line's own arguments come first and those typed after the file names follow, so "extra" is
    // %3 for the first line and %2 for the last. Blank and # lines make no run, "-3" is one
    // argument but "- 4" is two, and a last line without a line feed still counts.
    EXPECT_EQ(run("fadd cmd.add args.txt extra", &s), (Lines{" 5|-3|extra|%4", " x|-|4|q r", " last|extra|%3|%4"}));
    EXPECT_EQ(s, CMD_ONE);
    EXPECT_EQ(run("fadd cmd.add", &s), (Lines{"Format is: fadd <CommandFile> <ArgumentFile>"}));
    EXPECT_EQ(run("fadd cmd.add nosuch.txt", &s), (Lines{"cannot open nosuch.txt"}));
    EXPECT_EQ(s, CMD_ERR);
    // Commas take a place of their own: fifty words of 58 letters between
    // commas fit a line but not the store.
    std::string commas;
    for (int i = 0; i < 50; ++i) commas += (i ? "," : "") + std::string(58, 'w');
    write("long.txt", "ok\n" + commas + "\nnever\n");
    // The lines are taken one at a time: the first has run before the second fails, and the third
    // is not reached.
    EXPECT_EQ(run("fadd cmd.add long.txt", &s),
              (Lines{" ok|%2|%3|%4",
                     "\nError:  in fadd, the arguments of a line are too long: together they may hold 3000 characters."}));
    EXPECT_EQ(s, CMD_ERR);
}

TEST_F(ScriptRunner, UserFunctionsAndDoBlocks) {
    CmdStatus s;
    EXPECT_EQ(run("function f1 {ic f1 got %1}", &s), Lines{});
    EXPECT_EQ(run("f1 7", &s), (Lines{" f1 got 7"}));
    EXPECT_EQ(run("f1 (1-2)", &s), (Lines{" f1 got 1", " f1 got 2"}));
    run("function f1 {ic replaced}");
    run("function aa {ic x}");
    EXPECT_EQ(run("f1"), (Lines{" replaced"}));
    // The list is in name order, not in order of definition: aa was defined after f1.
    EXPECT_EQ(run("function list"), (Lines{"# functions: ", "aa", "f1"}));
    EXPECT_EQ(run("function print f1"), (Lines{"function f1{ic replaced}"}));
    EXPECT_EQ(run("function print nosuch", &s),
              (Lines{"\nError:  user function \"nosuch\" not found.", "Format for function command: ",
                     " function <FunctionName> {", "    Kuvo script", "    }"}));
    EXPECT_EQ(s, CMD_ERR);
    // Only a bare "function list" lists. With a word after it the line is taken as a definition,
    // which lacks its brace.
    EXPECT_EQ(run("function list x", &s)[0], "No \"{\" in \"function\" command.\n Format for function command: ");
    // A function may clear itself while it runs.
    write("gone.add", "function gone {\nfunction clear gone\nic still here\n}\n");
    run("add gone.add");
    // The running body must not depend on its entry in userfuncs, which its own first line
    // removes.
    EXPECT_EQ(run("gone"), (Lines{" still here"}));
    EXPECT_EQ(userfuncs.count("gone"), 0u);
    run("function clear");
    EXPECT_EQ(run("function list"), (Lines{""}));
    // A body without its closing brace defines nothing and fails.
    EXPECT_EQ(run("function broken {ic x", &s)[0], "Right brace sign is missing");
    EXPECT_EQ(s, CMD_ERR);
    EXPECT_EQ(userfuncs.count("broken"), 0u);
    EXPECT_EQ(run("do ic x", &s), (Lines{"Format for do command: ",
                                        " do <{commands with variables}> [RegularArguments] [(Group)]",
                                        " eg: do {gr out%1} (1-30(10))"}));
    EXPECT_EQ(s, CMD_ERR);
    EXPECT_EQ(run("do {ic %1 %2} a b"), (Lines{" a b"}));
}

TEST_F(ScriptRunner, QuitInANestedScriptEndsEveryLevel) {
    write("q.add", "ic quitting\nquit\n");
    write("outer.add", "add q.add\nic never\n");
    CmdStatus s;
    EXPECT_EQ(run("add outer.add", &s), (Lines{" quitting"}));
    // Unlike break, quit is not used up by any level, so the outer script's next line does not
    // run.
    EXPECT_EQ(s, CMD_QUIT);
}

TEST_F(ScriptRunner, EscapeStopsAGroupLoopAndRestoresTheState) {
    // Escape is polled after each command and again after each pass: it
    // comes down during the fifth pass.
    struct EscHost : HeadlessHost {
        // Two polls a pass: the first nine calls count down from 9 to 0 and return false, and the
        // tenth, after pass 5, returns true.
        int left = 9;
        bool escapePressed() override { return --left < 0; }
        // Clearing does nothing, so the key stays down for every later poll.
        void clearEscape() override {}
    } esc;
    esc.setEcho(false);
    esc.setCapture(true);
    setHost(&esc);
    write("x.add", "ic %1\n");
    // run() would return the lines of cap_, but this output goes to esc.
    CmdStatus s = runtoplevel("add x.add (1-10)");
    EXPECT_EQ(s, CMD_ESC);
    EXPECT_EQ(esc.lines(), (Lines{" 1", " 2", " 3", " 4", " 5"}));
    EXPECT_EQ(addargs, nullptr);
    // esc is local to this test, so the fixture's host must be back before it goes out of scope.
    setHost(&cap_->h);
}

TEST_F(ScriptRunner, AddPauseAsksBeforeEveryAdd) {
    write("x.add", "ic ran\n");
    EXPECT_EQ(run("addpause yes"), (Lines{"AddPause is yes"}));
    cap_->h.setAnswer(HeadlessHost::Answer::Cancel);
    CmdStatus s;
    // The name is printed before the question. Cancel ends the command as Escape does, without
    // running the file.
    EXPECT_EQ(run("add x.add", &s), (Lines{"Running x.add"}));
    EXPECT_EQ(s, CMD_ESC);
    cap_->h.setAnswer(HeadlessHost::Answer::Ok);
    EXPECT_EQ(run("add x.add"), (Lines{"Running x.add", " ran"}));
    EXPECT_EQ(run("addpause no"), (Lines{"AddPause is no"}));
    // Without a word after it, addpause reports the setting and leaves it alone.
    EXPECT_EQ(run("addpause"), (Lines{"AddPause is no"}));
}

}  // namespace
