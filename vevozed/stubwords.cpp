// The vocabulary of backslash words, in the order they are tested: where
// words overlap the order decides (timestamp and titlewidth are whole words
// tested before title, so "tim" is title; gdata is tested before gzeroes).
#include <cstring>

#include "vevozed/addfiles.h"
#include "vevozed/sorttable.h"
#include "vevozed/stubcmds.h"

namespace vz {

// Maps a typed backslash word to the handler that runs it. findStubWord walks this table from the
// top and returns the first row that stubpasses accepts, so moving a row can change what a word
// means: titlewidth is an alternative of tw and would be taken by the two-letter prefix of title
// if that row came first. The table is constant, and wellFormed checks it while the program is
// being built.
constexpr StubWord kStubWords[kStubWordCount] = {
    {"add", nullptr, 2, addCmd},
    {"fadd", nullptr, 3, faddCmd},
    {"aggtype", "at", 0, aggtypeCmd},
    {"announce", "echo", 3, announceCmd},
    {"ar", nullptr, 0, arCmd},
    {"blankzeroes", "bz", 0, blankzeroesCmd},
    {"break", nullptr, 2, breakCmd},
    {"nozerorows", "nzr", 0, nozerorowsCmd},
    {"check", nullptr, 0, checkCmd},
    {"coefdecs", "cd", 0, coefdecsCmd},
    {"commas", nullptr, 0, commasCmd},
    {"dates", nullptr, 4, datesCmd},
    {"debug", nullptr, 0, debugCmd},
    {"decs", nullptr, 0, decsCmd},
    {"div", nullptr, 0, divCmd},
    {"f", nullptr, 0, fCmd},
    {"field", nullptr, 0, fieldCmd},
    {"g", nullptr, 0, gCmd},
    {"growthtype", "gt", 0, growthtypeCmd},
    {"gdata", nullptr, 0, gdataCmd},
    {"gzeroes", nullptr, 2, gzeroesCmd},
    {"nocomment", nullptr, 0, nocommentCmd},
    {"growthdecs", "gd", 0, growthdecsCmd},
    {"growthwidth", "gw", 0, growthwidthCmd},
    {"head", nullptr, 2, headCmd},
    {"group", "grp", 0, groupWordCmd},
    {"listgroups", nullptr, 5, listgroupsCmd},
    {"grouplist", "glist", 0, grouplistCmd},
    {"missing", nullptr, 2, missingCmd},
    {"n", nullptr, 0, nCmd},
    {"pr", nullptr, 0, prCmd},
    {"row", nullptr, 0, rowCmd},
    {"col", nullptr, 3, colCmd},
    {"coef", nullptr, 0, coefCmd},
    {"flow", nullptr, 0, flowCmd},
    {"matlist", nullptr, 4, matlistCmd},
    {"cutoff", nullptr, 3, cutoffCmd},
    {"nosubtot", nullptr, 4, nosubtotCmd},
    {"nst", nullptr, 3, nstCmd},
    {"matcfg", "mc", 0, matcfgCmd},
    {"landscape", nullptr, 4, landscapeCmd},
    {"lm", "leftmargin", 0, leftmarginCmd},
    {"lpp", "linesperpage", 0, linesperpageCmd},
    {"line", nullptr, 0, lineCmd},
    {"load", nullptr, 0, loadCmd},
    {"mem", nullptr, 0, memCmd},
    {"noformat", "nf", 0, noformatCmd},
    {"oneperline", nullptr, 3, oneperlineCmd},
    {"printbase", nullptr, 0, printbaseCmd},
    {"pages", nullptr, 0, pagesCmd},
    {"pageprefix", "pp", 0, pageprefixCmd},
    {"pcontrol", "pc", 2, pcontrolCmd},
    {"fonthead", nullptr, 0, fontheadCmd},
    {"fonttitle", nullptr, 0, fonttitleCmd},
    {"fontdate", nullptr, 0, fontdateCmd},
    {"fontbank", nullptr, 0, fontbankCmd},
    {"fontname", nullptr, 0, fontnameCmd},
    {"fontdata", nullptr, 0, fontdataCmd},
    {"font", nullptr, 0, fontCmd},
    {"spacehead", nullptr, 0, spaceheadCmd},
    {"pl", "pagelength", 0, pagelengthCmd},
    {"tm", "topmargin", 0, topmarginCmd},
    {"bm", "bottommargin", 0, bottommarginCmd},
    {"tw", "titlewidth", 0, titlewidthCmd},
    {"pw", "pagewidth", 0, pagewidthCmd},
    {"prn", nullptr, 0, prnCmd},
    {"sp", "spacing", 0, spacingCmd},
    {"threshhold", nullptr, 5, threshholdCmd},
    {"underline", nullptr, 5, underlineCmd},
    {"filetype", nullptr, 0, filetypeCmd},
    {"xlgraph", nullptr, 4, xlgraphCmd},
    {"wk1", "xls", 0, wk1Cmd},
    {"rtf", nullptr, 0, rtfCmd},
    {"yearformat", "yf", 0, yearformatCmd},
    {"timestamp", "ts", 0, timestampCmd},
    {"center", nullptr, 2, centerCmd},
    {"title", nullptr, 2, titleCmd},
    {"wstitle", nullptr, 4, wstitleCmd},
    {"wsfreeze", "xlfreeze", 0, wsfreezeCmd},
    {"subtitle", nullptr, 5, subtitleCmd},
    {"tell", nullptr, 0, tellCmd},
    {"toc", nullptr, 0, tocCmd},
    {"starttotal", "st", 0, starttotalCmd},
    {"endtotal", "et", 0, endtotalCmd},
    {"printtotal", "pt", 0, printtotalCmd},
    {"startsort", "ss", 0, startsortCmd},
    {"endsort", "es", 0, endsortCmd},
    {"printsort", "ps", 0, printsortCmd},
    {"mode", nullptr, 2, modeCmd},
};

namespace {

// Also catches a table with too few rows: a row left unfilled has a null word, and reading through
// it is not allowed in a constant expression, so the build stops. Too many rows are already
// refused by the array size.
constexpr bool wellFormed() {
    for (const StubWord& w : kStubWords) {
        size_t n = 0;
        while (w.word[n]) ++n;
        // A prefix longer than its word could never match. With 4 letters for "add", typing "add"
        // is too short and "addx" differs at the fourth character.
        if (w.letters < 0 || static_cast<size_t>(w.letters) > n) return false;
    }
    return kStubWords[0].word[0] == 'a' && kStubWords[kStubWordCount - 1].word[0] == 'm';
}
static_assert(wellFormed(), "each prefix fits its word; add first, mode last");

// For a prefix row only the first letters count and whatever follows is ignored: with 2 letters
// for "title", both "ti" and "titel" pass but "t" does not. With 0 letters the whole word must
// match, so "fields" does not pass as "field".
bool stubpasses(const StubWord& w, const char* typed) {
    if (w.letters == 0) {
        if (std::strcmp(typed, w.word) == 0) return true;
    } else if (std::strlen(typed) >= static_cast<size_t>(w.letters) &&
               std::strncmp(typed, w.word, static_cast<size_t>(w.letters)) == 0) {
        return true;
    }
    // Reached when the main word did not match. The alternative cannot be shortened, so "ann"
    // passes for announce but "ech" does not pass for echo.
    return w.alternative && std::strcmp(typed, w.alternative) == 0;
}

}  // namespace

// The word must already be in small letters, as processStub makes it. An empty word passes no row
// and gives null, as a null pointer does. The result points into the table itself, so it stays
// valid for the whole run and must not be freed.
const StubWord* findStubWord(const char* word) {
    if (!word) return nullptr;
    for (const StubWord& w : kStubWords)
        if (stubpasses(w, word)) return &w;
    return nullptr;
}

}  // namespace vz
