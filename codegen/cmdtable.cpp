// The command words of the generator, in the order they are tried, with their
// matching rule and handler.
#include "codegen/addcmd.h"
#include "codegen/banks.h"
#include "codegen/commandloop.h"
#include "codegen/datacmd.h"
#include "codegen/equations.h"
#include "codegen/genfiles.h"
#include "codegen/vectors.h"

namespace vq {

namespace {
// Gives breakCommand the signature the table needs. Its row sets statusCounts to false, so
// commandLoop turns its result into kDone unless it is kQuit.
int breakHandler(Source src) { return breakCommand(src); }
}  // namespace

// Row order matters because findCommand takes the first row that fits. The rule decides how far a
// word may stray: "ba" or "ban" selects bank but "banks" does not (Prefix), while "addprinter"
// still selects addprint, since only its first four letters are compared (First). A new First or
// Prefix row must not catch words meant for a row below it. The extern declaration in
// commandloop.h gives this const array external linkage, so that header must stay included here.
const CommandRow kCommands[] = {
    {"f", Match::Exact, 0, fCmd, true},
    {"add", Match::Exact, 0, addCmd, true},
    {"ad", Match::Exact, 0, addCmd, true},
    {"iadd", Match::Exact, 0, iaddCmd, true},
    {"iad", Match::Exact, 0, iaddCmd, true},
    {"addprint", Match::First, 4, addprintCmd, true},
    {"addtype", Match::First, 4, addprintCmd, true},
    {"bank", Match::Prefix, 2, bankCmd, true},
    {"break", Match::Exact, 0, breakHandler, false},
    {"cbk", Match::Prefix, 2, cbkCmd, true},
    {"cc", Match::Exact, 0, ccCmd, false},
    {"check", Match::First, 2, checkCmd, true},
    {"commands", Match::Prefix, 3, commandsCmd, true},
    {"data", Match::Exact, 0, dataCmd, true},
    {"debug", Match::Exact, 0, skipCmd, true},
    {"end", Match::Exact, 0, endCmd, true},
    {"fdup", Match::Exact, 0, skipCmd, true},
    {"fex", Match::Exact, 0, fexCmd, true},
    {"hbk", Match::Prefix, 2, hbkCmd, true},
    {"startheart", Match::Exact, 0, startHeart, true},
    {"sh", Match::Exact, 0, startHeart, true},
    {"endheart", Match::Exact, 0, endHeart, true},
    {"eh", Match::Exact, 0, endHeart, true},
    {"id", Match::Exact, 0, idCmd, false},
    {"isvector", Match::Prefix, 3, isvectorCmd, true},
    {"pause", Match::Exact, 0, pauseCmd, true},
    {"listvector", Match::Prefix, 5, listvectorCmd, true},
    {"matrix", Match::First, 3, matrixCmd, true},
    {"mop", Match::First, 3, mopCmd, true},
    {"quit", Match::Prefix, 1, endCmd, true},
    {"r", Match::Exact, 0, rCmd, false},
    {"title", Match::First, 2, titleCmd, false},
    {"update", Match::First, 2, updateCmd, true},
    {"vector", Match::First, 2, vectorCmd, true},
    {"gr", Match::Exact, 0, skipCmd, true},
    {"clear", Match::Exact, 0, clearCmd, false},
    {"cls", Match::Exact, 0, clearCmd, false},
};
// Derived from the array, so a row added above is searched without a second edit.
const size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

}  // namespace vq
