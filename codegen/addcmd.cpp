// Nested add files: each runs the command loop on its own file with its own
// argument list, restoring the enclosing list when it ends.
#include "codegen/addcmd.h"

#include <string>
#include <vector>

#include "codegen/commandloop.h"
#include "codegen/state.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace vq {

namespace {
constexpr size_t kMaxArgs = 10;
// Number of add levels now open: enterAddFile raises it and the AddLevel destructor lowers it
// through leaveAddFile.
int addDepth = 0;
}  // namespace

bool enterAddFile(const std::string& name) {
    // Tested before the increment, so the 50th nested level still opens and the 51st is refused. A
    // refusal leaves the count unchanged and must not be paired with leaveAddFile.
    if (addDepth >= kMaxAddDepth) {
        conPrintf("\nError:  add files nested more than %d deep at %s.\n", kMaxAddDepth, name.c_str());
        return false;
    }
    ++addDepth;
    return true;
}

void leaveAddFile() {
    // Keeps the count from going negative when resetAddDepth has run while a level was still open.
    if (addDepth > 0) --addDepth;
}

void resetAddDepth() { addDepth = 0; }

AddLevel::~AddLevel() {
    if (file) fclose(file);
    // Without useArguments, outer is still null, and restoring it would drop the enclosing list.
    if (argsSet) setArguments(outer);
    leaveAddFile();
}

void AddLevel::useArguments(const std::vector<std::string>* args) {
    outer = arguments();
    argsSet = true;
    setArguments(args);
}

int addCmd(Source src) {
    std::string name;
    int k = getToken(name, src);
    if (k != kName && k != kQuoted) {
        conPrintf("\n no name in ad card ");
        waitKey();
        return kError;
    }
    if (!enterAddFile(name)) {
        skipLine(src);
        return kError;
    }
    // From here the level owns both the file and the depth just entered, so each return below
    // gives them back, even when the open failed.
    AddLevel level(hostfopen(name, "r"));
    if (!level.file) {
        conPrintf("\n cannot open %s ", name.c_str());
        waitKey();
        return kError;
    }
    conPrintf("add %s\n", name.c_str());
    std::vector<std::string> args;
    std::string tok;
    while (true) {
        k = getToken(tok, src);
        if (k == kLineEnd || k == kSourceEnd) break;
        if (args.size() == kMaxArgs) {
            conPrintf("\nError:  more than %zu arguments for add file %s.\n", kMaxArgs, name.c_str());
            skipLine(src);
            waitKey();
            return kError;
        }
        args.push_back(tok);
    }
    // Switched only after the whole line is read, so the enclosing list stays current while the
    // arguments are collected.
    level.useArguments(&args);
    return commandLoop(level.file);
}

int addprintCmd(Source src) {
    std::string tok;
    if (getToken(tok, src) != kName) {
        conPrintf("\nFormat is \n addprint <y | n>\n");
        waitKey();
        return kError;
    }
    // Only the exact name n turns echo off; any other name turns it on.
    cfg.echo = tok != "n";
    conPrintf("\naddprint is %d\n", cfg.echo ? 1 : 0);
    return kDone;
}

}  // namespace vq
