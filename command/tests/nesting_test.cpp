// Sources nested inside each other: do blocks inside blocks, blocks nested
// many deep, else-if chains of any length, and the limit that refuses add
// files, do blocks, user functions and blocks nested past it instead of
// running out of stack.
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

using Lines = std::vector<std::string>;

const char* const toodeep = "add files, blocks and user functions are nested more than 1000 deep.";

class Nesting : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<ScratchFolder>("kuvo-nesting");
        cap_ = std::make_unique<CaptureHost>();
        addprintflag = 0;  // results only, no echo of the script lines
    }
    void TearDown() override {
        cap_.reset();
        userfuncs.clear();
        dir_.reset();
    }
    static void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
    Lines run(const std::string& line, CmdStatus* status = nullptr) {
        cap_->lines().clear();
        CmdStatus s = runtoplevel(line);
        if (status) *status = s;
        return cap_->lines();
    }
    static int count(const Lines& out, const std::string& text) {
        int n = 0;
        for (const auto& l : out) n += l.find(text) != std::string::npos;
        return n;
    }
    // Every runner gave back what it changed.
    static void expectrestored() {
        EXPECT_EQ(cmdnesting, 0);
        EXPECT_EQ(addargs, nullptr);
        EXPECT_EQ(linelist, nullptr);
        EXPECT_EQ(listmode, 'n');
    }
    std::unique_ptr<CaptureHost> cap_;
    std::unique_ptr<ScratchFolder> dir_;
};

TEST_F(Nesting, ADoBlockInsideAnotherBlockRunsOncePerPass) {
    // Three do blocks inside each other, each a loop of two passes, in a
    // function body and in an if block: the innermost body runs once per
    // pass of each level around it, and never again as ordinary lines.
    write("do.add",
          "function nest3 {\n"
          "  do {\n"
          "    do {\n"
          "      do {\n"
          "        ic %1 %2 %3\n"
          "      } %1 %2 (1-2)\n"
          "      ic after c %1 %2\n"
          "    } %1 (1-2)\n"
          "  } (1-2)\n"
          "  ic nest3 done\n"
          "}\n"
          "nest3\n"
          "if(1){\n"
          "  do {\n"
          "    do {\n"
          "      ic if %1 %2\n"
          "    } %1 (1-2)\n"
          "  } (1-2)\n"
          "}\n"
          "ic done\n");
    CmdStatus s;
    EXPECT_EQ(run("add do.add", &s),
              (Lines{" 1 1 1", " 1 1 2", " after c 1 1", " 1 2 1", " 1 2 2", " after c 1 2", " 2 1 1", " 2 1 2",
                     " after c 2 1", " 2 2 1", " 2 2 2", " after c 2 2", " nest3 done", " if 1 1", " if 1 2",
                     " if 2 1", " if 2 2", " done"}));
    EXPECT_NE(s, CMD_ERR);
    expectrestored();
}

// A function whose body holds n if blocks inside each other, each with an
// else block after it and a line after its closing brace.
std::string deepifs(const std::string& name, int n, const char* open = "if(1){") {
    std::string body = "function " + name + " {\n";
    for (int i = 1; i <= n; ++i) body += std::string(open) + " ic in " + std::to_string(i) + "\n";
    body += "ic deepest\n";
    for (int i = n; i >= 1; --i) body += "} else { ic never }\nic back " + std::to_string(i) + "\n";
    return body + "}\n";
}

TEST_F(Nesting, BlocksNestedToTheDeepestAllowedRunOnceInOrder) {
    // The typed line's loop, the function's and then one loop per block.
    const int n = MAXCMDNESTING - 2;
    for (const char* open : {"if(1){", "if(%1 == 7){"}) {
        write("deep.add", deepifs("deep", n, open));
        run("add deep.add");
        Lines want;
        for (int i = 1; i <= n; ++i) want.push_back(" in " + std::to_string(i));
        want.push_back(" deepest");
        for (int i = n; i >= 1; --i) want.push_back(" back " + std::to_string(i));
        CmdStatus s;
        Lines out = run("deep 7", &s);
        EXPECT_EQ(out, want) << open;
        EXPECT_NE(s, CMD_ERR) << open;
        expectrestored();
    }
    // Blocks nested one per line deeper than the limit are refused, with
    // one message and an error, however deep they go.
    for (int deeper : {n + 1, 3000, 20000}) {
        write("deeper.add", deepifs("deeper", deeper));
        run("add deeper.add");
        CmdStatus s;
        Lines out = run("deeper", &s);
        EXPECT_EQ(s, CMD_ERR) << deeper;
        EXPECT_EQ(count(out, toodeep), 1) << deeper;
        EXPECT_EQ(count(out, "deepest"), 0) << deeper;
        EXPECT_EQ(count(out, " in "), n) << deeper;
        expectrestored();
        EXPECT_EQ(run("ic after"), (Lines{" after"}));
    }
}

TEST_F(Nesting, TryBlocksNestedDeepCatchWhatFailsInside) {
    const int n = MAXCMDNESTING - 2;
    std::string body = "function deeptry {\n";
    for (int i = 0; i < n; ++i) body += "try{\n";
    body += "ic deepest\nreturn err\n";
    for (int i = n; i >= 1; --i) body += "} catch { ic caught " + std::to_string(i) + "\nreturn err\n}\n";
    write("try.add", body + "}\n");
    run("add try.add");
    CmdStatus s;
    Lines out = run("deeptry", &s);
    ASSERT_EQ(out.size(), static_cast<size_t>(n + 1));
    EXPECT_EQ(out.front(), " deepest");
    EXPECT_EQ(out[1], " caught " + std::to_string(n));
    EXPECT_EQ(out.back(), " caught 1");
    EXPECT_EQ(s, CMD_ERR);
    expectrestored();
}

TEST_F(Nesting, AnElseIfChainOfAnyLengthTakesTheStackOfOneIf) {
    std::string chain = "if(0){ic no}\n";
    for (int i = 0; i < 50000; ++i) chain += " else if(0){ic no}\n";
    write("chain.add", chain + " else{ic last}\nic after\n");
    CmdStatus s;
    EXPECT_EQ(run("add chain.add", &s), (Lines{" last", " after"}));
    EXPECT_NE(s, CMD_ERR);
    // An error in the last link still brings the format text once per link.
    write("bad.add", "if(0){ic no} else if(0){ic no} else if(0){ic no} else if(1 ==){ic no}\n");
    Lines out = run("add bad.add", &s);
    EXPECT_EQ(s, CMD_ERR);
    EXPECT_EQ(count(out, "Format for if-else commands:"), 4);
    expectrestored();
}

TEST_F(Nesting, AnAddFileThatAddsItselfStopsAtTheLimit) {
    write("self.add", "ic level %1\nadd self.add %{%1+1}\n");
    CmdStatus s;
    Lines out = run("add self.add 1", &s);
    EXPECT_EQ(s, CMD_ERR);
    EXPECT_EQ(count(out, toodeep), 1);
    // The typed line's loop is the first: 999 add files ran.
    EXPECT_EQ(count(out, " level "), MAXCMDNESTING - 1);
    EXPECT_EQ(count(out, " level 999"), 1);
    EXPECT_EQ(count(out, " level 1000"), 0);
    expectrestored();
    EXPECT_EQ(run("ic after"), (Lines{" after"}));
}

TEST_F(Nesting, AFunctionThatCallsItselfStopsAtTheLimit) {
    CmdStatus s;
    run("function zzrec { zzrec }");
    Lines out = run("zzrec", &s);
    EXPECT_EQ(s, CMD_ERR);
    EXPECT_EQ(count(out, toodeep), 1);
    EXPECT_EQ(out.size(), 1u);
    expectrestored();
    // Calls that go down and come back up run every level both ways.
    write("down.add", "function down {\nif(%1 < 500){\ndown %{%1+1}\n}\nic up %1\n}\n");
    run("add down.add");
    out = run("down 1", &s);
    ASSERT_EQ(out.size(), 500u);
    EXPECT_EQ(out.front(), " up 500");
    EXPECT_EQ(out.back(), " up 1");
    EXPECT_NE(s, CMD_ERR);
    // A do block that calls the function it is in.
    run("function dd { do { dd } }");
    out = run("dd", &s);
    EXPECT_EQ(s, CMD_ERR);
    EXPECT_EQ(count(out, toodeep), 1);
    expectrestored();
    EXPECT_EQ(run("ic after"), (Lines{" after"}));
}

TEST_F(Nesting, AFaddCommandFileThatRunsItselfStopsAtTheLimit) {
    write("cmd.add", "fadd cmd.add args.txt\n");
    write("args.txt", "1\n");
    CmdStatus s;
    Lines out = run("fadd cmd.add args.txt", &s);
    EXPECT_EQ(s, CMD_ERR);
    EXPECT_EQ(count(out, toodeep), 1);
    expectrestored();
}

}  // namespace
