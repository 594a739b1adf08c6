// Stub layout and number settings: widths, decimals, page geometry, the
// comparison mode, growth rates, scaling, zero and missing-value treatment
// and the one-series layouts.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "vevozed/chopper.h"
#include "vevozed/globals.h"
#include "vevozed/stubcmds.h"
#include "vevozed/tableline.h"
#include "vevozed/wk1file.h"

namespace vz {

// Carries out the layout commands of a stub by reading their arguments and storing settings in the
// TableLine given. Commands with a word or number argument go through nextToken, which leaves the
// text in tokenBuf, its kind in tokenKind and the end-of-line state in lineEnded; free-text
// commands use restOfLine. These variables are shared, so a value must be taken from tokenBuf
// before the next token is read. A command reports kStubDone even after a refused argument, except
// \printbase, which answers a bad one with kStubStop.
int nextToken(Chopper& r) {
    tokenKind = static_cast<short>(r.getWord(tokenBuf, sizeof tokenBuf));
    lineEnded = tokenKind == 'f' || tokenKind == 'e';
    return tokenKind;
}

double tokenValue() { return std::atof(tokenBuf); }

// The fraction is cut off, not rounded: 2.9 gives 2, -5 gives 0 and 40000 gives 32767.
int tokenInt() {
    // Table fields are 16-bit: a number past them is taken as their largest.
    double v = tokenValue();
    return static_cast<int>(std::clamp(v, 0.0, 32767.0));
}

// Consumes the line feed but doesn't return it, so the reader is then at the next line and
// lineEnded is set to match. Leading blanks are kept.
std::string restOfLine(Chopper& r) {
    std::string text;
    for (int c = r.getChar(); c != -1 && c != '\n' && c != 0; c = r.getChar()) {
        if (echoStub) conPrintf("%c", c);
        text.push_back(static_cast<char>(c));
    }
    lineEnded = 1;
    return text;
}

namespace {

// A number setting: the next token must be a number, else the message (with
// the token's text) and nothing changes.
short numberSetting(Chopper& r, int& field, const char* message) {
    if (nextToken(r) == 'n')
        field = tokenInt();
    else
        conPrintf(message, tokenBuf);
    return kStubDone;
}

// The first character of the next token (the line feed at the end of the line).
char firstLetter(Chopper& r) {
    nextToken(r);
    return tokenBuf[0];
}

// The text after the first blank of the rest of the line.
std::string afterFirstBlank(Chopper& r) {
    std::string rest = restOfLine(r);
    size_t blank = rest.find(' ');
    return blank == std::string::npos ? std::string() : rest.substr(blank + 1);
}

// Checks whether a one-series layout can stand with the table's other settings, and clears the
// caller's flag through the reference if it can't. Callers must therefore test the flag after this
// call, not before.
bool oneAlternativeOnly(TableLine* t, int& flag, const char* option, const char* off) {
    if (t->altCount > 1) {
        conPrintf("\\%s option only allowed with one alternative.\n", option);
        conPrintf("Turning this option off...\n");
        flag = 0;
        return false;
    }
    if (t->prn || t->toSpreadsheet) {
        conPrintf("\\prn (or \\wk1) option and \\%s option inconsistent.\n", off);
        conPrintf("Turning off %s...\n", off);
        flag = 0;
        return false;
    }
    return true;
}

}  // namespace

short fieldCmd(TableLine* t, Chopper& r) {
    return numberSetting(r, t->fieldWidth, "Illegal field: %s.  Command ignored.\n");
}
short decsCmd(TableLine* t, Chopper& r) {
    return numberSetting(r, t->decimals, "Illegal decs: %s.\tCommand ignored.\n");
}
short coefdecsCmd(TableLine* t, Chopper& r) {
    return numberSetting(r, t->coefDecimals, "Illegal coefdecs: %s.  Command ignored.\n");
}
short growthdecsCmd(TableLine* t, Chopper& r) {
    return numberSetting(r, t->growthDecimals, "Illegal growthdecs: %s.  Command ignored.\n");
}
short growthwidthCmd(TableLine* t, Chopper& r) {
    return numberSetting(r, t->growthWidth, "Illegal growthwidth: %s.  Command ignored.\n");
}
short pagelengthCmd(TableLine* t, Chopper& r) {
    return numberSetting(r, t->pageLength, "Illegal pagelength: %s.\tCommand ignored.\n");
}
short topmarginCmd(TableLine* t, Chopper& r) {
    return numberSetting(r, t->topMargin, "Illegal top margin: %s.\tCommand ignored.\n");
}
short bottommarginCmd(TableLine* t, Chopper& r) {
    return numberSetting(r, t->bottomMargin, "Illegal bottom margin: %s.\tCommand ignored.\n");
}
short spaceheadCmd(TableLine* t, Chopper& r) {
    return numberSetting(r, t->spaceHead, "spacehead illegal field: %s.  Command ignored.\n");
}

// Unlike the settings above, a token that isn't a number is passed over without a message.
short leftmarginCmd(TableLine* t, Chopper& r) {
    if (nextToken(r) == 'n') t->leftMargin = tokenInt();
    return kStubDone;
}

// Title widths above the row-title field are refused for 20.
void setTitleWidth(TableLine* t, int width) {
    if (width > kTextField) {
        conPrintf("Title width can be no longer than %d!\r\n", kTextField);
        conPrintf("  Setting to 20.\r\n");
        width = 20;
    }
    t->titleWidth = width;
}

short titlewidthCmd(TableLine* t, Chopper& r) {
    if (nextToken(r) == 'n')
        setTitleWidth(t, tokenInt());
    else
        conPrintf("Illegal title width: %s.\tCommand ignored.\n", tokenBuf);
    return kStubDone;
}

short pagewidthCmd(TableLine* t, Chopper& r) {
    if (nextToken(r) != 'n') {
        conPrintf("Illegal pagewidth: %s.  Command ignored.\n", tokenBuf);
        return kStubDone;
    }
    int w = tokenInt();
    if (w > 600) {
        conPrintf("Bad width: %d.\tCommand ignored.\n", w);
        w = 132;
    }
    t->pageWidth = w;
    return kStubDone;
}

// A bare command or a word other than the exact "off" turns landscape on; a number changes
// nothing. The page width is overwritten as well, so a \pagewidth must come after this command to
// last.
short landscapeCmd(TableLine* t, Chopper& r) {
    int k = nextToken(r);
    if (k == 'n') return kStubDone;
    bool off = k == 'a' && std::strcmp(tokenBuf, "off") == 0;
    t->landscape = off ? 0 : 1;
    t->pageWidth = off ? 132 : 167;
    return kStubDone;
}

short spacingCmd(TableLine* t, Chopper& r) {
    if (nextToken(r) != 'n') return kStubDone;
    int s = tokenInt();
    if (s > 600) {
        conPrintf("Bad Spacing: %d.\tCommand ignored.\n", s);
        s = 1;
    }
    t->spacing = s;
    return kStubDone;
}

short linesperpageCmd(TableLine* t, Chopper& r) {
    if (nextToken(r) != 'n') {
        conPrintf("Illegal linesperpage: %s.  Command ignored.\n", tokenBuf);
        return kStubDone;
    }
    int n = tokenInt();
    if (n < 30 || n > 200) {
        conPrintf("Illegal linesperpage: %s.  Command ignored.\n", tokenBuf);
        n = 0;
    }
    t->linesPerPage = n;
    return kStubDone;
}

// Only the first character counts. The digits 2, 4 and 3 store 0, 2 and 3; anything else,
// including the end of the line, stores 1. \oneperline and \gdata also set this field, so the
// later command wins.
short yearformatCmd(TableLine* t, Chopper& r) {
    switch (firstLetter(r)) {
    case '2': t->yearFormat = 0; break;
    case '4': t->yearFormat = 2; break;
    case '3': t->yearFormat = 3; break;
    default: t->yearFormat = 1; break;
    }
    return kStubDone;
}

// A number leaves the setting alone, "off" clears it, and any other word or a bare command sets
// it.
short pagesCmd(TableLine* t, Chopper& r) {
    int k = nextToken(r);
    if (k == 'n') return kStubDone;
    t->pageNumbers = k == 'a' && std::strcmp(tokenBuf, "off") == 0 ? 0 : 1;
    return kStubDone;
}

// The length is checked first, so a long prefix is refused whole instead of being cut by snprintf.
// An empty rest of the line clears the prefix.
short pageprefixCmd(TableLine* t, Chopper& r) {
    std::string text = restOfLine(r);
    if (text.size() > static_cast<size_t>(kPrefixField)) {
        conPrintf("\nError:  page prefix longer than %d characters.  Command ignored.\n", kPrefixField);
        return kStubDone;
    }
    std::snprintf(t->pagePrefix, sizeof t->pagePrefix, "%s", text.c_str());
    return kStubDone;
}

// Takes effect only when nothing follows on the line; a further word or number leaves the comments
// as they were.
short nocommentCmd(TableLine* t, Chopper& r) {
    int k = nextToken(r);
    if (k == 'f' || k == 'e') t->printComments = 0;
    return kStubDone;
}

// Upper case is accepted, and the message shows the character as typed. The cast to unsigned char
// is needed because tolower is undefined for negative values other than EOF.
short modeCmd(TableLine* t, Chopper& r) {
    char typed = firstLetter(r);
    char m = static_cast<char>(std::tolower(static_cast<unsigned char>(typed)));
    if (m != 'a' && m != 'd' && m != 'p') {
        conPrintf("Illegal mode %c.  Defaults to 'a'.\n", typed);
        m = 'a';
    }
    t->mode = m;
    return kStubDone;
}

// \g and \n set the same field, so the last one read decides. Neither reads from the line.
short gCmd(TableLine* t, Chopper&) {
    t->growth = 'g';
    return kStubDone;
}
short nCmd(TableLine* t, Chopper&) {
    t->growth = 'n';
    return kStubDone;
}

// Only lower-case p, c and e are accepted; anything else keeps the earlier type.
short growthtypeCmd(TableLine* t, Chopper& r) {
    char c = firstLetter(r);
    if (c == 'p' || c == 'c' || c == 'e')
        t->growthType = c;
    else
        conPrintf("Illegal growthtype: %c.  Command ignored.\n", c);
    return kStubDone;
}

// Accepts b or i and passes over anything else without a message.
short aggtypeCmd(TableLine* t, Chopper& r) {
    char c = firstLetter(r);
    if (c == 'b' || c == 'i') t->aggType = c;
    return kStubDone;
}

short arCmd(TableLine* t, Chopper&) {
    t->annualRates = 'y';
    return kStubDone;
}
short prCmd(TableLine* t, Chopper&) {
    t->annualRates = 'n';
    return kStubDone;
}

// Uses tokenValue rather than tokenInt, so fractions such as 0.5 and numbers above 32767 are kept.
short divCmd(TableLine* t, Chopper& r) {
    if (nextToken(r) == 'n')
        t->divisor = static_cast<float>(tokenValue());
    else
        conPrintf("\\div command must take a number. Command ignored.\n");
    return kStubDone;
}

short threshholdCmd(TableLine* t, Chopper& r) {
    if (nextToken(r) == 'n')
        t->threshold = static_cast<float>(tokenValue());
    else
        conPrintf("\\threshhold command must take a number. Command ignored.\n");
    return kStubDone;
}

// The words must be exactly "on" or "off". A number or a bare command changes nothing and prints
// nothing.
short commasCmd(TableLine* t, Chopper& r) {
    if (nextToken(r) != 'a') return kStubDone;
    if (std::strcmp(tokenBuf, "on") == 0)
        t->commas = 1;
    else if (std::strcmp(tokenBuf, "off") == 0)
        t->commas = 0;
    else
        conPrintf("Illegal commas command.\tCommand ignored.\n");
    return kStubDone;
}

// Only a lower-case y switches this on, so a bare \blankzeroes switches it off.
short blankzeroesCmd(TableLine* t, Chopper& r) {
    t->blankZeroes = firstLetter(r) == 'y' ? 1 : 0;
    return kStubDone;
}

// The default is the reverse of \blankzeroes: only an n switches it off, and a bare command
// switches it on.
short nozerorowsCmd(TableLine* t, Chopper& r) {
    t->skipZeroRows = firstLetter(r) == 'n' ? 0 : 1;
    return kStubDone;
}

short gzeroesCmd(TableLine* t, Chopper& r) {
    t->growthZeroes = firstLetter(r) == 'y' ? 0 : 1;
    return kStubDone;
}

// A number counts as on unless it is zero. Words go by their first letters: t and y are on, f and
// n off.
short printbaseCmd(TableLine* t, Chopper& r) {
    int k = nextToken(r);
    if (k == 'n') {
        t->printBase = tokenValue() != 0;
        return kStubDone;
    }
    if (k == 'a') {
        const char a = tokenBuf[0], b = tokenBuf[1];
        // The second letter separates "on" from "off". A lone "o" counts as on, since its second
        // character is the terminator.
        if (a == 't' || a == 'y' || (a == 'o' && b != 'f')) {
            t->printBase = true;
            return kStubDone;
        }
        if (a == 'f' || a == 'n' || (a == 'o' && b == 'f')) {
            t->printBase = false;
            return kStubDone;
        }
    }
    conPrintf("\nError:  invalid argument for printbase.\n");
    return kStubStop;
}

// Text that is too long changes nothing. A command without a blank after it stores an empty text.
short missingCmd(TableLine* t, Chopper& r) {
    std::string text = afterFirstBlank(r);
    if (text.size() > static_cast<size_t>(kMissingField)) {
        conPrintf("\nError:  missing-value text longer than %d characters.  Command ignored.\n", kMissingField);
        return kStubDone;
    }
    std::snprintf(t->missingText, sizeof t->missingText, "%s", text.c_str());
    // A spreadsheet writer that is already open has to be told of the new symbol, as the change to
    // the table line alone doesn't call it.
    if (excelOpen && t->wk1Writer) t->wk1Writer->setMissingSymbol(t->missingText);
    return kStubDone;
}

// The layout switches take no, 0, off and false as "off" (as \landscape off and \pages off
// read): a stub saying "off" must never end up with the layout on.
static bool layoutWordOff(const char* w) {
    const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(w[0])));
    // The second character is read only when the first isn't the terminator, so an empty word is
    // never read past its end.
    const char b = a ? static_cast<char>(std::tolower(static_cast<unsigned char>(w[1]))) : 0;
    return a == 'n' || a == '0' || a == 'f' || (a == 'o' && b == 'f');
}

// A bare command turns the layout on, while a number keeps the current state. The year format
// becomes 3 only if the flag survives the check, and turning the layout off later doesn't restore
// the old format.
short oneperlineCmd(TableLine* t, Chopper& r) {
    int k = nextToken(r);
    if (k == 'a')
        t->onePerLine = layoutWordOff(tokenBuf) ? 0 : 1;
    else if (k != 'n')
        t->onePerLine = 1;
    if (oneAlternativeOnly(t, t->onePerLine, "OnePerLine", "oneperline") && t->onePerLine) t->yearFormat = 3;
    return kStubDone;
}

// Takes three forms: bare (on, with a count of 5), a number with an optional name, or a word for
// on or off, which keeps the stored count and name.
short gdataCmd(TableLine* t, Chopper& r) {
    int k = nextToken(r);
    if (k == 'f' || k == 'e') {
        t->gdata = 1;
        t->gdataCount = 5;
    } else if (k == 'n') {
        // The count is saved in a local before the name is read, because nextToken overwrites
        // tokenBuf. Nothing is stored until the name has passed its length check, so a refused
        // name leaves the count, flag and old name untouched. Without a name, "data" is used.
        int count = tokenInt();
        std::string name = "data";
        if (nextToken(r) == 'a') {
            if (std::strlen(tokenBuf) > static_cast<size_t>(kGdataNameField)) {
                conPrintf("\nError:  \\gdata name longer than %d characters.  Command ignored.\n",
                          kGdataNameField);
                return kStubDone;
            }
            name = tokenBuf;
        }
        t->gdataCount = count;
        t->gdata = 1;
        std::snprintf(t->gdataName, sizeof t->gdataName, "%s", name.c_str());
    } else if (k == 'a') {
        t->gdata = layoutWordOff(tokenBuf) ? 0 : 1;
    }
    if (oneAlternativeOnly(t, t->gdata, "gdata", "gdata") && t->gdata) t->yearFormat = 3;
    return kStubDone;
}

}  // namespace vz
