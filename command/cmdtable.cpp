// The command words of the language, in the order that decides abbreviations.
// A null handler marks a word whose command is not part of this build yet.
#include "lang/cmdtable.h"

#include <cstring>

#include "balancing/resector.h"
#include "balancing/scalecmds.h"
#include "lang/catchcmd.h"
#include "lang/cmdcache.h"
#include "lang/dircmd.h"
#include "lang/eddcmd.h"
#include "command/fontwords.h"
#include "lang/doscmd.h"
#include "command/graphopts.h"
#include "command/handlers.h"
#include "command/intvarcmd.h"
#include "lang/stepcmd.h"
#include "command/timecmds.h"
#include "command/windowcmds.h"
#include "graphs/annotations.h"
#include "graphs/graphcmd.h"
#include "graphs/zipcmd.h"
#include "lang/kstring.h"
#include "matrix/gridtype.h"
#include "matrix/vamlist.h"
#include "matrix/vampunch.h"
#include "regression/autocorr.h"
#include "regression/boxjenkins.h"
#include "regression/chow.h"
#include "regression/comcoef.h"
#include "regression/constraints.h"
#include "regression/hildreth.h"
#include "regression/logit.h"
#include "regression/nonlinear.h"
#include "regression/recursive.h"
#include "regression/regress.h"
#include "regression/share.h"
#include "regression/sur.h"
#include "series/dataentry.h"
#include "series/groups.h"
#include "series/listings.h"
#include "graphs/lookcmd.h"
#include "series/matty.h"
#include "series/punchcoef.h"
#include "spreadsheet/p123.h"
#include "spreadsheet/xlcmd.h"

namespace {
// Turns a typed command word into the row that names its handler. findcommand walks the rows from
// the top and takes the first that matchentry accepts, so a row's place and its rule together
// decide which words reach it. Handlers take a CmdEntry, which lets several words share one: bank,
// cbk, hbk and vam all name bankcmd and differ in the letter after it. The number after the rule
// is the count of letters that the Prefix and Fixed rules need. The last number repeats the chain
// heading above the row, and matching does not look at it.
const CmdEntry table[] = {
    // Chain 1.
    {"f", Match::Exact, 0, fcmd, 0, 0, 0, nullptr, 1},
    {"string", Match::Prefix, 3, stringcmd, 0, 0, 0, nullptr, 1},
    {"vf", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 1},
    {"data", Match::Prefix, 2, datacmd, 0, 0, 0, nullptr, 1},
    {"fdates", Match::Prefix, 3, fdatescmd, 0, 0, 0, nullptr, 1},
    {"vdata", Match::Prefix, 2, vamcmd, 0, 0, 0, nullptr, 1},
    {"vupdate", Match::Prefix, 3, vamcmd, 0, 0, 0, nullptr, 1},
    {"vmatdata", Match::Prefix, 5, vamcmd, 0, 0, 0, nullptr, 1},
    {"vc", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 1},
    {"mc", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 1},
    {"add", Match::Prefix, 2, addcmd, 0, 0, 0, nullptr, 1},
    {"a", Match::Exact, 0, addcmd, 0, 0, 0, nullptr, 1},
    {"matdata", Match::Prefix, 4, matdatacmd, 'd', 0, 0, nullptr, 1},
    {"matin", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 1},
    {"matin5", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 1},
    {"matup", Match::Prefix, 4, matdatacmd, 'u', 0, 0, nullptr, 1},
    {"regress", Match::Prefix, 1, rcmd, 0, 0, 0, nullptr, 1},
    {"if", Match::Exact, 0, ifcmd, 0, 0, 0, nullptr, 1},
    {"return", Match::Exact, 0, returncmd, 0, 0, 0, nullptr, 1},
    {"continue", Match::Exact, 0, continuecmd, 0, 0, 0, nullptr, 1},
    {"try", Match::Exact, 0, trycmd, 0, 0, 0, nullptr, 1},
    {"wsreset", Match::Exact, 0, wsresetcmd, 0, 0, 0, nullptr, 1},
    {"xl", Match::Exact, 0, xlCommand, 0, 0, 0, nullptr, 1},
    {"XL", Match::Exact, 0, xlCommand, 0, 0, 0, nullptr, 1},
    {"excel", Match::Exact, 0, xlCommand, 0, 0, 0, nullptr, 1},
    {"rs", Match::Exact, 0, rscmd, 0, 0, 0, nullptr, 1},
    {"resector", Match::Exact, 0, rscmd, 0, 0, 0, nullptr, 1},
    {"function", Match::Exact, 0, functioncmd, 0, 0, 0, nullptr, 1},
    {"break", Match::Exact, 0, breakcmd, 0, 0, 0, nullptr, 1},
    {"step", Match::Exact, 0, stepcmd, 0, 0, 0, nullptr, 1},
    {"wscache", Match::Exact, 0, wscachecmd, 0, 0, 0, nullptr, 1},
    {"wsdump", Match::Exact, 0, wsdumpcmd, 0, 0, 0, nullptr, 1},
    {"ac", Match::Exact, 0, accmd, 0, 0, 0, nullptr, 1},
    {"cwd", Match::Exact, 0, cwdcmd, 0, 0, 0, nullptr, 1},
    {"do", Match::Exact, 0, docmd, 0, 0, 0, nullptr, 1},
    {"dos", Match::Exact, 0, doscmd, 0, 0, 0, nullptr, 1},
    {"addpause", Match::Exact, 0, addpausecmd, 0, 0, 0, nullptr, 1},
    {"fadd", Match::Exact, 0, faddcmd, 0, 0, 0, nullptr, 1},
    {"addprint", Match::Prefix, 4, addprintcmd, 0, 0, 0, nullptr, 1},
    {"addtype", Match::Prefix, 4, addprintcmd, 0, 0, 0, nullptr, 1},
    {"autocomplete", Match::Prefix, 7, autocompletecmd, 0, 0, 0, nullptr, 1},
    {"mainfontname", Match::Exact, 0, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"edfontname", Match::Exact, 0, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"mainfontsize", Match::Exact, 0, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"edfontsize", Match::Exact, 0, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"mainfontcolor", Match::Prefix, 12, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"maincolor", Match::Exact, 0, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"edfontcolor", Match::Exact, 0, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"edcolor", Match::Exact, 0, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"mainautofontsize", Match::Prefix, 12, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"mainfontbold", Match::Exact, 0, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"mainfontitalic", Match::Prefix, 12, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"mainfontunderline", Match::Prefix, 12, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"mainfontstrikeout", Match::Prefix, 12, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"edfontbold", Match::Exact, 0, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"edfontitalic", Match::Exact, 0, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"edfontunderline", Match::Prefix, 12, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"edfontstrikeout", Match::Prefix, 12, fontwordcmd, 0, 0, 0, nullptr, 1},
    {"back", Match::Exact, 0, backcmd, 0, 0, 0, nullptr, 1},
    {"con", Match::Exact, 0, concmd, 0, 0, 0, nullptr, 1},
    {"qpcon", Match::Exact, 0, qpconcmd, 0, 0, 0, nullptr, 1},
    {"seed", Match::Exact, 0, seedcmd, 0, 0, 0, nullptr, 1},
    {"sma", Match::Exact, 0, smacmd, 0, 0, 0, nullptr, 1},
    {"quit", Match::Prefix, 1, quitcmd, 0, 0, 0, nullptr, 1},
    {"exit", Match::Exact, 0, quitcmd, 0, 0, 0, nullptr, 1},
    {"commandcache", Match::Exact, 0, cachecmd, 0, 0, 0, nullptr, 1},
    {"beep", Match::Exact, 0, beepcmd, 0, 0, 0, nullptr, 1},
    // Chain 2.
    {"smf", Match::Exact, 0, smfcmd, 0, 0, 0, nullptr, 2},
    {"anntext", Match::Prefix, 4, anntextcmd, 0, 0, 0, nullptr, 2},
    {"annline", Match::Prefix, 4, annlinecmd, 0, 0, 0, nullptr, 2},
    {"annsave", Match::Prefix, 4, annsavecmd, 0, 0, 0, nullptr, 2},
    {"autoprint", Match::Prefix, 5, autoprintcmd, 0, 0, 0, nullptr, 2},
    {"bank", Match::Prefix, 2, bankcmd, 'w', 0, 0, nullptr, 2},
    {"b", Match::Exact, 0, bankcmd, 'w', 0, 0, nullptr, 2},
    {"bj", Match::Exact, 0, bjcmd, 0, 0, 0, nullptr, 2},
    {"btitle", Match::Prefix, 2, btitlecmd, 0, 0, 0, nullptr, 2},
    {"bupdate", Match::Prefix, 2, bupcmd, 0, 0, 0, nullptr, 2},
    {"ls", Match::Exact, 0, lscmd, 0, 0, 0, nullptr, 2},
    {"ctrl", Match::Prefix, 2, ctrlcmd, 0, 0, 0, nullptr, 2},
    {"catch", Match::Prefix, 2, catchcmd, 0, 0, 0, nullptr, 2},
    {"cbk", Match::Prefix, 2, bankcmd, 'c', 0, 0, nullptr, 2},
    {"c", Match::Exact, 0, bankcmd, 'c', 0, 0, nullptr, 2},
    {"cc", Match::Exact, 0, cccmd, 0, 0, 0, nullptr, 2},
    {"cd", Match::Exact, 0, cdcmd, 0, 0, 0, nullptr, 2},
    {"pwd", Match::Exact, 0, pwdcmd, 0, 0, 0, nullptr, 2},
    {"dir", Match::Exact, 0, dircmd, 0, 0, 0, nullptr, 2},
    {"check", Match::Exact, 0, checkcmd, 0, 0, 0, nullptr, 2},
    {"chow", Match::Prefix, 2, chowcmd, 0, 0, 0, nullptr, 2},
    {"clear", Match::Prefix, 3, clearcmd, 0, 0, 0, nullptr, 2},
    {"cls", Match::Exact, 0, clearcmd, 0, 0, 0, nullptr, 2},
    {"close", Match::Prefix, 3, closecmd, 0, 0, 0, nullptr, 2},
    {"coef", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 2},
    {"comcoef", Match::Prefix, 4, comcoefcmd, 0, 0, 0, nullptr, 2},
    {"edd", Match::Prefix, 2, eddcmd, 0, 0, 0, nullptr, 2},
    {"e", Match::Exact, 0, eddcmd, 0, 0, 0, nullptr, 2},
    {"editor", Match::Prefix, 4, eddcmd, 0, 0, 0, nullptr, 2},
    {"del", Match::Exact, 0, delrenamecmd, 'd', 0, 0, nullptr, 2},
    {"vmk", Match::Exact, 0, bankcmd, 'd', 0, 0, nullptr, 2},
    {"diagextract", Match::Prefix, 4, vamcmd, 0, 0, 0, nullptr, 2},
    {"flow", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 2},
    {"format", Match::Exact, 0, formatcmd, 0, 0, 0, nullptr, 2},
    {"frequency", Match::Prefix, 2, freqcmd, 0, 0, 0, nullptr, 2},
    {"dfreq", Match::Prefix, 3, dfreqcmd, 0, 0, 0, nullptr, 2},
    {"decs", Match::Exact, 0, decscmd, 0, 0, 0, nullptr, 2},
    {"d", Match::Exact, 0, decscmd, 0, 0, 0, nullptr, 2},
    {"width", Match::Prefix, 1, widthcmd, 0, 0, 0, nullptr, 2},
    {"w", Match::Exact, 0, widthcmd, 0, 0, 0, nullptr, 2},
    {"dvam", Match::Prefix, 2, dvamcmd, 0, 0, 0, nullptr, 2},
    {"fdup", Match::Prefix, 2, fcmd, 0, 0, 0, nullptr, 2},
    {"fex", Match::Prefix, 2, fcmd, 0, 0, 0, nullptr, 2},
    {"findmode", Match::Exact, 0, findmodecmd, 0, 0, 0, nullptr, 2},
    {"vammode", Match::Exact, 0, vammodecmd, 0, 0, 0, nullptr, 2},
    {"pmmode", Match::Exact, 0, pmmodecmd, 0, 0, 0, nullptr, 2},
    {"fvread", Match::Prefix, 2, vamcmd, 0, 0, 0, nullptr, 2},
    {"gdates", Match::Prefix, 2, gdatescmd, 0, 0, 0, nullptr, 2},
    {"gidmake", Match::Prefix, 4, vamcmd, 0, 0, 0, nullptr, 2},
    {"gname", Match::Prefix, 2, gnamecmd, 0, 0, 0, nullptr, 2},
    {"gsave", Match::Prefix, 2, gsavecmd, 0, 0, 0, nullptr, 2},
    {"gprint", Match::Prefix, 2, gprintcmd, 0, 0, 0, nullptr, 2},
    {"printer", Match::Exact, 0, printercmd, 0, 0, 0, nullptr, 2},
    {"group", Match::Exact, 0, groupcmd, 0, 0, 0, nullptr, 2},
    {"grp", Match::Exact, 0, groupcmd, 0, 0, 0, nullptr, 2},
    {"glist", Match::Prefix, 3, glistcmd, 0, 0, 0, nullptr, 2},
    {"hbk", Match::Prefix, 2, bankcmd, 'h', 0, 0, nullptr, 2},
    {"help", Match::Exact, 0, helpcmd, 0, 0, 0, nullptr, 2},
    {"h", Match::Exact, 0, helpcmd, 0, 0, 0, nullptr, 2},
    {"hl", Match::Exact, 0, hlcmd, 0, 0, 0, nullptr, 2},
    {"hrange", Match::Prefix, 2, rangecmd, 'h', 0, 0, nullptr, 2},
    {"ic", Match::Exact, 0, iccmd, 0, 0, 0, nullptr, 2},
    {"text", Match::Exact, 0, textcmd, 0, 0, 0, nullptr, 2},
    {"id", Match::Exact, 0, cccmd, 0, 0, 0, nullptr, 2},
    {"intvar", Match::Exact, 0, intvarcmd, 0, 0, 0, nullptr, 2},
    {"line", Match::Exact, 0, linecmd, 0, 0, 0, nullptr, 2},
    {"lint", Match::Exact, 0, vamcmd, 0, 0, 0, "Lintcmd", 2},
    {"limits", Match::Prefix, 3, limitscmd, 0, 0, 0, nullptr, 2},
    {"rdates", Match::Exact, 0, limitscmd, 0, 0, 0, nullptr, 2},
    {"lb", Match::Exact, 0, listbankscmd, 0, 0, 0, nullptr, 2},
    {"listbanks", Match::Exact, 0, listbankscmd, 0, 0, 0, nullptr, 2},
    {"listgroups", Match::Prefix, 4, listgroupscmd, 0, 0, 0, nullptr, 2},
    {"linv", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 2},
    {"listnames", Match::Prefix, 3, listnamescmd, 'w', 0, 0, nullptr, 2},
    {"ln", Match::Exact, 0, listnamescmd, 'w', 0, 0, nullptr, 2},
    {"listnamescol", Match::Exact, 0, listnamescmd, 'c', 0, 0, nullptr, 2},
    {"lnc", Match::Exact, 0, listnamescmd, 'c', 0, 0, nullptr, 2},
    {"legend", Match::Prefix, 2, legendcmd, 0, 0, 0, nullptr, 2},
    {"lv", Match::Exact, 0, lvcmd, 1, 0, 0, nullptr, 2},
    {"listvecs", Match::Exact, 0, lvcmd, 1, 0, 0, nullptr, 2},
    {"lvc", Match::Exact, 0, lvcmd, 5, 0, 0, nullptr, 2},
    {"listvecsc", Match::Exact, 0, lvcmd, 5, 0, 0, nullptr, 2},
    {"load", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 2},
    {"look", Match::Prefix, 3, lookcmd, 0, 0, 0, nullptr, 2},
    {"l", Match::Exact, 0, lookcmd, 0, 0, 0, nullptr, 2},
    {"mcopy", Match::Exact, 0, mcopycmd, 0, 0, 0, nullptr, 2},
    {"minv", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 2},
    {"madd", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 2},
    {"mmult", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 2},
    {"mtrans", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 2},
    // Chain 3.
    {"mode", Match::Prefix, 3, modecmd, 0, 0, 0, nullptr, 3},
    {"missing", Match::Prefix, 4, missingcmd, 0, 0, 0, nullptr, 3},
    {"matty", Match::Prefix, 4, mattycmd, 0, 0, 0, nullptr, 3},
    {"matpr", Match::Prefix, 4, mattycmd, 0, 0, 0, nullptr, 3},
    {"gridtype", Match::Fixed, 6, gridtycmd, 0, 0, 0, nullptr, 3},
    {"monup", Match::Prefix, 3, monupcmd, 0, 0, 0, nullptr, 3},
    {"mplot", Match::Prefix, 2, graphcmd, 'y', 'n', 'n', nullptr, 3},
    {"mgraph", Match::Prefix, 2, graphcmd, 'y', 'n', 'n', nullptr, 3},
    {"nl", Match::Exact, 0, nlcmd, 0, 0, 0, nullptr, 3},
    {"nlp", Match::Exact, 0, nlpcmd, 0, 0, 0, nullptr, 3},
    {"normality", Match::Prefix, 2, normalitycmd, 0, 0, 0, nullptr, 3},
    {"pause", Match::Prefix, 2, pausecmd, 0, 0, 0, nullptr, 3},
    {"plot", Match::Prefix, 2, graphcmd, 'n', 'n', 'n', nullptr, 3},
    {"graph", Match::Prefix, 2, graphcmd, 'n', 'n', 'n', nullptr, 3},
    {"g", Match::Exact, 0, graphcmd, 'n', 'n', 'n', nullptr, 3},
    {"lplot", Match::Prefix, 2, graphcmd, 'n', 'y', 'n', nullptr, 3},
    {"lgraph", Match::Prefix, 2, graphcmd, 'n', 'y', 'n', nullptr, 3},
    {"sgraph", Match::Prefix, 3, graphcmd, 'n', 'n', 'y', nullptr, 3},
    {"print", Match::Prefix, 2, prcmd, 'y', 24, 0, nullptr, 3},
    {"type", Match::Prefix, 2, prcmd, 'y', 24, 0, nullptr, 3},
    {"p", Match::Exact, 0, prcmd, 'y', 24, 0, nullptr, 3},
    {"t", Match::Exact, 0, prcmd, 'y', 24, 0, nullptr, 3},
    {"pmpunch", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 3},
    {"punch5", Match::Exact, 0, punch5cmd, 0, 0, 0, nullptr, 3},
    {"p5", Match::Exact, 0, punch5cmd, 0, 0, 0, nullptr, 3},
    {"punchvec", Match::Exact, 0, punchveccmd, 0, 0, 0, nullptr, 3},
    {"pv", Match::Exact, 0, punchveccmd, 0, 0, 0, nullptr, 3},
    {"vp", Match::Exact, 0, vpcmd, 0, 0, 0, nullptr, 3},
    {"scale", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 3},
    {"move", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 3},
    {"ras", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 3},
    {"gvras", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 3},
    {"IO2expIO", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 3},
    {"expIO2IO", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 3},
    {"rdras", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 3},
    {"psras", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 3},
    {"rowscale", Match::Prefix, 4, vamcmd, 0, 0, 0, nullptr, 3},
    {"store", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 3},
    {"index", Match::Prefix, 2, vamcmd, 0, 0, 0, nullptr, 3},
    {"diaginsert", Match::Prefix, 5, vamcmd, 0, 0, 0, nullptr, 3},
    {"show", Match::Prefix, 2, showcmd, 0, 0, 0, nullptr, 3},
    {"s", Match::Exact, 0, showcmd, 0, 0, 0, nullptr, 3},
    {"stochastic", Match::Prefix, 5, stochasticcmd, 0, 0, 0, nullptr, 3},
    // Chain 4.
    {"tdates", Match::Prefix, 2, tdatescmd, 0, 0, 0, nullptr, 4},
    {"pch", Match::Prefix, 2, pchcmd, 0, 0, 0, nullptr, 4},
    {"ipch", Match::Prefix, 2, ipchcmd, 0, 0, 0, nullptr, 4},
    {"tpch", Match::Prefix, 2, tpchcmd, 0, 0, 0, nullptr, 4},
    {"titpch", Match::Prefix, 4, titpchcmd, 0, 0, 0, nullptr, 4},
    {"punch", Match::Prefix, 2, punchcmd, 0, 0, 0, nullptr, 4},
    {"eqpunch", Match::Prefix, 3, eqpunchcmd, 0, 0, 0, nullptr, 4},
    {"p123", Match::Prefix, 2, p123, 'c', 0, 0, nullptr, 4},
    {"rp123", Match::Prefix, 3, p123, 'r', 0, 0, nullptr, 4},
    {"showt", Match::Exact, 0, showtcmd, 0, 0, 0, nullptr, 4},
    {"recursive", Match::Prefix, 3, recurcmd, 0, 0, 0, nullptr, 4},
    {"wregress", Match::Prefix, 2, wregresscmd, 0, 0, 0, nullptr, 4},
    {"rename", Match::Prefix, 3, delrenamecmd, 'r', 0, 0, nullptr, 4},
    {"rhosave", Match::Prefix, 4, rhosavecmd, 0, 0, 0, nullptr, 4},
    {"save", Match::Prefix, 3, savecmd, 0, 0, 0, nullptr, 4},
    {"second", Match::Exact, 0, secondcmd, 0, 0, 0, nullptr, 4},
    {"sprint", Match::Prefix, 2, prcmd, 'n', 24, 0, nullptr, 4},
    {"stype", Match::Prefix, 2, prcmd, 'n', 24, 0, nullptr, 4},
    {"stack", Match::Prefix, 2, surcmd, 't', 0, 0, nullptr, 4},
    {"subtitle", Match::Prefix, 4, subtitlecmd, 0, 0, 0, nullptr, 4},
    {"sur", Match::Exact, 0, surcmd, 'u', 0, 0, nullptr, 4},
    {"logit", Match::Exact, 0, logitcmd, 0, 0, 0, nullptr, 4},
    {"title", Match::Prefix, 2, titlecmd, 0, 0, 0, nullptr, 4},
    {"gtitle", Match::Prefix, 3, gtitlecmd, 0, 0, 0, nullptr, 4},
    {"gtfile", Match::Prefix, 3, gtfilecmd, 0, 0, 0, nullptr, 4},
    {"time", Match::Exact, 0, timecmd, 0, 0, 0, nullptr, 4},
    {"timer", Match::Exact, 0, timercmd, 0, 0, 0, nullptr, 4},
    {"timestamp", Match::Exact, 0, timestampcmd, 0, 0, 0, nullptr, 4},
    {"ts", Match::Exact, 0, timestampcmd, 0, 0, 0, nullptr, 4},
    {"update", Match::Prefix, 2, updatecmd, 0, 0, 0, nullptr, 4},
    {"wsi", Match::Exact, 0, wsicmd, 0, 0, 0, nullptr, 4},
    {"vam", Match::Exact, 0, bankcmd, 'v', 0, 0, nullptr, 4},
    {"v", Match::Exact, 0, bankcmd, 'v', 0, 0, nullptr, 4},
    {"vamcreate", Match::Prefix, 4, vamcrcmd, 0, 0, 0, nullptr, 4},
    {"vaxlab", Match::Prefix, 4, vaxlabcmd, 0, 0, 0, nullptr, 4},
    {"vaxtitle", Match::Prefix, 4, vaxtitlecmd, 0, 0, 0, nullptr, 4},
    {"version", Match::Prefix, 3, versioncmd, 0, 0, 0, nullptr, 4},
    {"vmake", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 4},
    {"vplus", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 4},
    {"vminus", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 4},
    {"vtitle", Match::Prefix, 3, vamcmd, 0, 0, 0, nullptr, 4},
    {"runname", Match::Exact, 0, vamcmd, 0, 0, 0, "vtitle", 4},
    {"pmfile", Match::Prefix, 3, vamcmd, 0, 0, 0, nullptr, 4},
    {"setveclag", Match::Prefix, 3, vamcmd, 0, 0, 0, nullptr, 4},
    {"commands", Match::Prefix, 3, vamcmd, 0, 0, 0, nullptr, 4},
    {"getsum", Match::Prefix, 5, vamcmd, 0, 0, 0, nullptr, 4},
    {"pmatin", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 4},
    {"pmatin1", Match::Exact, 0, vamcmd, 0, 0, 0, nullptr, 4},
    {"vcprint", Match::Prefix, 3, cmtypecmd, 0, 0, 0, nullptr, 4},
    {"cmtype", Match::Prefix, 2, cmtypecmd, 0, 0, 0, nullptr, 4},
    {"vrange", Match::Prefix, 2, rangecmd, 'v', 0, 0, nullptr, 4},
    {"wrindex", Match::Prefix, 3, wrindexcmd, 0, 0, 0, nullptr, 4},
    {"wsbank", Match::Prefix, 3, wsbankcmd, 0, 0, 0, nullptr, 4},
    {"yearformat", Match::Exact, 0, yearformatcmd, 0, 0, 0, nullptr, 4},
    {"yf", Match::Exact, 0, yearformatcmd, 0, 0, 0, nullptr, 4},
    {"zap", Match::Exact, 0, zapcmd, 0, 0, 0, nullptr, 4},
    {"zip", Match::Exact, 0, zipcmd, 0, 0, 0, nullptr, 4},
    {"\"", Match::Fixed, 1, quoteskipcmd, 0, 0, 0, nullptr, 4},  // a word that begins with a double quote
    {":", Match::Exact, 0, colonskip, 0, 0, 0, nullptr, 4},
};
}  // namespace

// The span views the one static array, so no rows are copied and it stays valid for the whole run.
// Rows come in search order, not in spelling order, and code that looks through them must keep
// that order to agree with findcommand. For example, "st" is enough for both stype and stack, and
// stype stands higher, so it runs prcmd; in a list sorted by spelling stack would come first and
// the same two letters would run surcmd.
std::span<const CmdEntry> commandtable() { return table; }

// Judges one row by itself. True means that the row accepts the word, not that the word belongs to
// it, because a higher row may accept it as well: "list" passes for both listgroups and listnames.
// Letters are compared with their case, so "Regress" does not pass for regress, and xl and XL need
// a row each while "Xl" matches neither. The word must be a string with its closing zero, since
// its length is measured here.
bool matchentry(const CmdEntry& e, const char* word) {
    switch (e.rule) {
    case Match::Exact:
        // No abbreviation is accepted, and e.n is not read. An Exact row does not reserve its
        // shorter forms either: "ch" passes check and reaches chow, "pri" passes printer and
        // reaches print, and "ba" passes back and reaches bank. Single letters such as g, p and t
        // have Exact rows of their own because graph, print and type ask for at least two letters.
        return std::strcmp(word, e.word) == 0;
    case Match::Prefix: {
        // The length of what was typed is used, not that of the table word, so that every further
        // letter has to agree too. regress needs only one letter, and "r", "reg" and "regr" all
        // pass, but "rex" is compared over three letters and fails at the x.
        size_t len = std::strlen(word);
        // At least e.n characters are compared, and more when more was typed. For string, where
        // e.n is 3, "st" still gives n = 3, so its closing zero meets the r and it fails; "str"
        // gives 3 and passes; "strin" gives 5 and passes. With the typed length alone, "s" would
        // be enough for string, and an empty word, with nothing to compare, would match the first
        // Prefix row it met.
        size_t n = len > static_cast<size_t>(e.n) ? len : static_cast<size_t>(e.n);
        // A word longer than the table word fails here as well: "strings" gives n = 7 and its last
        // s meets the closing zero of string. This is what lets "showt" get past the show row in
        // chain 3 and reach its own row in chain 4. strncmp stops at the first difference or at a
        // shared closing zero, so n may be larger than the table word without a read past its end.
        return std::strncmp(word, e.word, n) == 0;
    }
    case Match::Fixed:
        // Only the first e.n characters count, and whatever follows them is accepted. For
        // gridtype, where e.n is 6, "gridty", "gridtype" and "gridtypes" all pass, while "gridt"
        // fails because its closing zero meets the y; under Prefix, "gridtypes" would be refused.
        // The double quote row depends on this rule, since the text after the quote can be
        // anything and has to be left out of the comparison.
        return std::strncmp(word, e.word, static_cast<size_t>(e.n)) == 0;
    }
    // Each case above returns, so this is reached only with a rule value that none of them names.
    // Such a row matches no word, and the search goes on with the next one.
    return false;
}

// The result points into the static table: it stays valid for the whole run, is not to be freed,
// and is the same pointer each time the same word is looked up. Null has to be tested for before
// the handler is used. It covers an unknown word and also one that is too short, such as "mat",
// because matdata, matup, matty and matpr each ask for four letters. No message is printed here,
// and a word that fits several rows is not reported as ambiguous.
const CmdEntry* findcommand(const char* word) {
    // The first match wins, so adding or moving a row can change what an abbreviation runs. "lis"
    // is too short for listgroups, which needs 4 letters, and goes on to listnames, which needs 3;
    // "list" is long enough and stays with listgroups, the higher row. "tit" passes titpch in the
    // same way and reaches title, while "titp" stops at titpch. A row added at the end can only
    // get words that every row above refuses; one added near the top can take words from those
    // below it.
    for (const CmdEntry& e : table)
        if (matchentry(e, word)) return &e;
    // An empty word ends here too: no Exact row is empty, and the Prefix and Fixed rows compare at
    // least one character, where the closing zero meets a letter or sign. This depends on e.n
    // being 1 or more in those rows. With 0, a Fixed row would compare nothing and accept every
    // word that reached it, hiding all rows below, and a Prefix row would accept the empty word.
    return nullptr;
}
