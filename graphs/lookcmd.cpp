// The look command and the action on a chosen stub line.
#include "graphs/lookcmd.h"

#include <cstring>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "graphs/graphcmd.h"
#include "series/databank.h"
#include "series/getseries.h"
#include "series/missing.h"
#include "series/prcmd.h"
#include "series/workspace.h"

// Opens an assigned bank for browsing and carries out what a picked line asks. lookcmd settles the
// bank slot, notes its letter in lookbank and its file in bankaname, and hands over to lookhook.
// lookstubline then joins that letter to the name parsed from the line, checks that the series can
// be fetched, and runs the print and graph commands on it. It therefore needs lookbank to hold a
// bank letter already.
char lookbank = 0;
std::function<CmdStatus(char letter)> lookhook;

namespace {
const char* const kNoBank = " No bank found to examine.  Assign a bank first!\n";

bool blank(char c) { return c == ' ' || c == '\t'; }

// The print and graph dates as they were, put back on every way out.
class LookDatesGuard {
public:
    // Copies the date globals as they stand now, so the guard must be declared before the first
    // change to them.
    LookDatesGuard() {
        std::memcpy(t_, tdates, sizeof t_);
        std::memcpy(g_, gdates, sizeof g_);
        tk_[0] = tdatek[0];
        tk_[1] = tdatek[1];
    }
    // Being a destructor, it also runs on an early return or an exception.
    ~LookDatesGuard() {
        std::memcpy(tdates, t_, sizeof t_);
        std::memcpy(gdates, g_, sizeof g_);
        tdatek[0] = tk_[0];
        tdatek[1] = tk_[1];
    }
    LookDatesGuard(const LookDatesGuard&) = delete;
    LookDatesGuard& operator=(const LookDatesGuard&) = delete;

private:
    float t_[2];
    float g_[3];
    KDate tk_[2];
};

// A date number moved to frequency f: the first or the last period of its
// year, or the same period (at most f).
enum class At { First, Last, Same };
float atfreq(float d, int f, At at) {
    const KDate k(d);
    // With f = 4, a date in period 7 becomes period 1 for First, 4 for Last, and 4 for Same, since
    // 7 is capped.
    int p = at == At::First ? 1 : at == At::Last ? f : k.period;
    if (p < 1) p = 1;
    if (p > f) p = f;
    return KDate(k.year, static_cast<uchar>(p), 0, static_cast<uchar>(f)).tofloat();
}
}  // namespace

CmdStatus lookcmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    const int k = gettoken(tok, fpof(src), 0, 78);
    int slot = -1;
    if (k == TK_WORD) {
        if (std::strlen(tok) > 1) {
            rprintf("Use one letter to represent the bank.\n");
            return CMD_ERR;
        }
        if (tok[0] == 'w') {
            rprintf("The workspace bank currently cannot be viewed with the look command.\n");
            return CMD_ERR;
        }
        slot = tok[0] - 'a';
        // The range tests come first because they protect the array lookups: 'A' gives slot -32
        // and stops here.
        if (slot < 0 || slot >= NBANKSLOTS || banktype[slot] == ' ' || !banks[slot]) {
            rprintf("No bank is assigned at position %c\n", tok[0]);
            rprintf("%s", kNoBank);
            return CMD_ERR;
        }
    } else {
        // Runs downward and ends at the first hit: with banks at a and c, slot becomes 2.
        for (int i = NBANKSLOTS - 1; i >= 0 && slot < 0; --i)
            if (banktype[i] != ' ' && banks[i]) slot = i;
        if (slot < 0) {
            rprintf("%s", kNoBank);
            return CMD_ERR;
        }
    }
    const char letter = static_cast<char>('a' + slot);
    if (!lookhook) {
        rprintf("Error:  the look command needs the window.\n");
        return CMD_ERR;
    }
    lookbank = letter;
    // Both ways of choosing the slot have checked that banks[slot] is not null.
    bankaname = banks[slot]->filename();
    return lookhook(letter);
}

std::string stubname(const std::string& bankfile) {
    const size_t slash = bankfile.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    // Searching from start keeps dots in directory names out of it. The first dot counts, so
    // data/us.old.bnk becomes data/us.stb.
    const size_t dot = bankfile.find('.', start);
    // A component that is only dots (.., .) has no extension of its own.
    if (bankfile.find_first_not_of('.', start) == std::string::npos) return bankfile + ".stb";
    return (dot == std::string::npos ? bankfile : bankfile.substr(0, dot)) + ".stb";
}

// The line "GDP; real output # note" gives the title "GDP; real output" and the name "GDP".
StubLine parsestubline(const std::string& line) {
    StubLine s;
    s.title = line.substr(0, std::min(line.find('#'), line.size()));
    while (!s.title.empty() && (blank(s.title.back()) || s.title.back() == '\r' || s.title.back() == '\n'))
        s.title.pop_back();
    if (s.title.size() > 89) s.title.resize(89);
    size_t p = 0;
    while (p < line.size() && blank(line[p])) ++p;
    if (p >= line.size() || !isletter_k(static_cast<unsigned char>(line[p]))) return s;
    // A ';' is looked for among the name's first 80 characters only.
    const size_t semi = line.substr(p, 80).find(';');
    // semi counts from p, so it serves as the length of the name; without a ';' it is npos and
    // takes the rest of the line.
    s.name = line.substr(p, semi);
    while (!s.name.empty() && (blank(s.name.back()) || s.name.back() == '\r' || s.name.back() == '\n'))
        s.name.pop_back();
    return s;
}

CmdStatus lookstubline(const std::string& line) {
    rprintf("%s\n", line.substr(0, 255).c_str());
    const StubLine s = parsestubline(line);
    // Set before the name is tested, so a line that names no series still changes the title.
    titlebuf = s.title;
    if (s.name.empty()) return CMD_OK;
    const std::string name = std::string(1, lookbank) + "." + s.name;
    std::vector<float> scratch(MAXOBS + 1);
    // The fetch serves as a test that the series exists; the values in scratch are not used
    // afterwards.
    if (getseries(name.c_str(), scratch.data(), nullptr, nullptr, 0) != 0) {
        rprintf("Error:  cannot find series \"%s\" in Look.\n", name.c_str());
        return CMD_ERR;
    }
    LookDatesGuard dates;
    const int f = curfreq;
    if (f == 1 || f == 4 || f == 12) {
        // Start dates go to the first period and end dates to the last, so whole years are
        // covered: quarterly, period 2 of 1990 to period 3 of 1995 becomes period 1 of 1990 to
        // period 4 of 1995.
        tdates[0] = atfreq(tdates[0], f, At::First);
        tdates[1] = atfreq(tdates[1], f, At::Last);
        gdates[0] = atfreq(gdates[0], f, At::First);
        gdates[1] = atfreq(gdates[1], f, At::Last);
        gdates[2] = atfreq(gdates[2], f, At::Same);
    }
    InputStateGuard input;
    setboxline(name);
    CmdStatus st = prcmdmode(&boxsource, 'y');
    // Set again so that the graph command starts from the full name, whatever the print command
    // has taken from the box line.
    setboxline(name);
    const CmdStatus g = graphcmd(&boxsource, 'n', 'n', 'n');
    // The graph is drawn even when printing failed; the first failure is the one returned.
    if (st == CMD_OK) st = g;
    return st;
}
