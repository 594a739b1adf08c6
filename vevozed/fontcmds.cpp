// The font specification reader and the seven font commands, and the
// underline of the dates row. A font is read into the part's spreadsheet
// font; the printer texts of the part are then made from it in the keyword
// form that the printer-control translator reads.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/console.h"
#include "vevozed/chopper.h"
#include "vevozed/globals.h"
#include "vevozed/stubcmds.h"
#include "vevozed/tableline.h"

namespace vz {

namespace {

// Reads the words of a font command into a part's spreadsheet font and derives the part's printer
// texts from it. parseFontSpec takes tokens until the words end and leaves each word to
// wordElement; the part commands go through partFontCmd, which then calls fillPrinterTexts. The
// current token lives in the shared tokenBuf and tokenKind, so reading ahead overwrites it, and a
// token that belongs to the next element has to be given back with ungetWord. Elements accepted
// before a refused one stay in the spreadsheet font.
bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

bool endKind(int k) { return k == 'f' || k == 'e'; }

// The word after bold, italic or an underline word that turns it off.
bool offWord() { return tokenKind != 'f' && tokenKind != 'e' && (tokenBuf[0] == '0' || same(tokenBuf, "no") || same(tokenBuf, "false")); }

const char* const kUnderlineWords[] = {"UnderlineDouble", "UnderlineDoubleAccounting", "UnderlineNone",
                                       "UnderlineSingle", "UnderlineSingleAccounting"};

// Ignores case but returns the table's own spelling, so the font gets one form however the word
// was typed; null when it is not in the table.
const char* underlineWord(const char* typed) {
    for (const char* w : kUnderlineWords)
        if (same(typed, w)) return w;
    return nullptr;
}

bool isMark(char c) { return c == '-' || c == '=' || c == '_' || c == '~'; }

// A word beginning pitch, point or size and going on with digits: its number.
bool sizeWithNumber(const char* w, int& n) {
    // pitch10 gives 10 and size8 gives 8; a bare pitch has no digit behind it, so the result is
    // false and n keeps its value.
    for (const char* p : {"pitch", "point", "size"}) {
        size_t len = std::strlen(p);
        if (strncasecmp(w, p, len) == 0 && std::isdigit(static_cast<unsigned char>(w[len]))) {
            n = std::atoi(w + len);
            return true;
        }
    }
    return false;
}

// One word element; 0, or -1 when a setter refused it.
int wordElement(Chopper& r, KFont& f) {
    // A copy, because the nextToken calls below overwrite tokenBuf.
    const std::string w = tokenBuf;
    if (same(w.c_str(), "bold") || same(w.c_str(), "italic")) {
        const bool bold = same(w.c_str(), "bold");
        int on = 1;
        // Looks one token ahead: "bold no" turns bold off, while "bold center" turns it on and
        // leaves center for the next pass of parseFontSpec. An end of line is given back as well,
        // or that loop would read on into the next line.
        nextToken(r);
        if (offWord())
            on = 0;
        else
            r.ungetWord();
        return bold ? f.setBold(on) : f.setItalic(on);
    }
    if (strncasecmp(w.c_str(), "underline", 9) == 0) {
        int s;
        // The full names begin with underline too, so they are tried first. Any other word with
        // that beginning is handled as plain underline, with its mark or off word taken from the
        // next token.
        if (const char* named = underlineWord(w.c_str())) {
            s = f.setUnderline(named);
        } else {
            nextToken(r);
            // The kind is tested as well, so that whatever tokenBuf holds at the end of the words
            // is not taken for a mark.
            if (isMark(tokenBuf[0]) && !endKind(tokenKind)) {
                s = f.setUnderline(std::string(1, tokenBuf[0]));
            } else if (offWord()) {
                s = f.setUnderline("UnderlineNone");
            } else {
                r.ungetWord();
                s = f.setUnderline("UnderlineSingle");
            }
        }
        if (s != 0) conPrintf("Error:  cannot set underline for font.\n");
        return s;
    }
    for (const char* h : {"left", "center", "right", "justify"})
        if (same(w.c_str(), h)) {
            int s = f.setHorizontal(h);
            if (s != 0) conPrintf("Error:  cannot set horizontal position for font.\n");
            return s;
        }
    for (const char* v : {"top", "vcenter", "bottom", "vjustify"})
        if (same(w.c_str(), v)) {
            int s = f.setVertical(v);
            if (s != 0) conPrintf("Error:  cannot set vertical position for font.\n");
            return s;
        }
    if (KFont::isColorName(w)) return f.setColor(w);
    if (same(w.c_str(), "pitch") || same(w.c_str(), "point") || same(w.c_str(), "size")) {
        const bool point = same(w.c_str(), "point");
        // "size 14" uses up the number; with anything else behind it the word stands alone, means
        // 12, and the token goes back.
        if (nextToken(r) == 'n') {
            int n = tokenInt();
            return point ? f.setPoint(n) : f.setSize(n);
        }
        r.ungetWord();
        return f.setSize(12);
    }
    int n = 0;
    if (sizeWithNumber(w.c_str(), n)) return f.setSize(n);
    if (KFont::isFontName(w)) return f.setName(w);
    // Elements before clear on the same line are lost; those after it build on a fresh KFont.
    if (w == "clear") {
        f = KFont();
        return 0;
    }
    // A word that nothing above knows is passed over in silence, whereas parseFontSpec reports a
    // token of an unknown kind.
    return 0;
}

// The printer texts, flags and colour of a part made from its spreadsheet font.
void fillPrinterTexts(TableLine* t, FontPart part) {
    const KFont& f = t->sheetFonts[part];
    PrinterFont& pf = t->partFont(part);
    const std::string name = f.getName();
    // Tested before anything is stored, so a name that is too long leaves the part's old printer
    // texts, flags and colour together. The room includes the closing zero, hence >= here and
    // size() + 1 in the copy.
    if (name.size() >= sizeof pf.typeface) {
        conPrintf("\nError:  printer typeface text \"%s\" is longer than %d characters.  Not stored.\n", name.c_str(),
                  static_cast<int>(sizeof pf.typeface - 1));
        return;
    }
    std::memcpy(pf.typeface, name.c_str(), name.size() + 1);
    std::snprintf(pf.point, sizeof pf.point, "point");
    // A zero leaves the bare keyword from the line above; 12 makes it point12. The pitch text is
    // built the same way from the size.
    if (f.getPoint() != 0) std::snprintf(pf.point, sizeof pf.point, "point%d", f.getPoint());
    std::snprintf(pf.pitch, sizeof pf.pitch, "pitch");
    if (f.getSize() != 0) std::snprintf(pf.pitch, sizeof pf.pitch, "pitch%d", f.getSize());
    t->partBold[part] = f.getBold() != 0;
    t->partItalic[part] = f.getItalic() != 0;
    t->partUnderline[part] = f.getUnderline();
    // The head keeps its colour apart; the others in the order base, title, date, bank, name, data.
    char* color = part == kHeadPart ? t->headColor : t->partColor[part == kBasePart ? 0 : part - 1];
    // Cuts a colour name to 49 characters and the closing zero.
    std::snprintf(color, 50, "%s", f.getColor().c_str());
}

void dateFontDefaults(KFont& f) {
    f.setBold(1);
    f.setUnderline("UnderlineDouble");
    f.setHorizontal("center");
}

short partFontCmd(TableLine* t, Chopper& r, FontPart part, const char* message) {
    // Set before the line is read, so the line's own words override the defaults.
    if (part == kDatePart) dateFontDefaults(t->sheetFonts[kDatePart]);
    // On a refusal the printer texts stay as they were, although the spreadsheet font may already
    // hold the line's earlier elements.
    if (parseFontSpec(r, t->sheetFonts[part]) != 0) {
        conPrintf("%s", message);
        return kStubKeepRest;
    }
    fillPrinterTexts(t, part);
    return kStubDone;
}

}  // namespace

// Adds to the font it is given, so whatever the line does not name keeps its value. An empty line
// is accepted and changes nothing; the first refused element ends the reading with -1.
int parseFontSpec(Chopper& r, KFont& font) {
    int result = 0;
    for (;;) {
        int k = nextToken(r);
        if (endKind(k)) break;
        if (k == 'a') {
            result = wordElement(r, font);
        } else if (k == 'n') {
            // A number alone is a size, the same as after the word size.
            result = font.setSize(tokenInt());
        } else if (isMark(static_cast<char>(k))) {
            result = font.setUnderline(std::string(1, static_cast<char>(k)));
        } else {
            conPrintf("Error:  Unrecognized element \"%s\" in font routine.\n", tokenBuf);
            return -1;
        }
        if (result != 0) return -1;
    }
    return 0;
}

short fontCmd(TableLine* t, Chopper& r) {
    if (parseFontSpec(r, t->sheetFonts[kBasePart]) != 0) {
        conPrintf("Error in font command\n");
        return kStubKeepRest;
    }
    // Copied only once the whole line was accepted. This replaces the spreadsheet fonts that
    // earlier part commands had set, so those commands have to follow this one to last.
    for (int p = kHeadPart; p < kFontParts; ++p) t->sheetFonts[p] = t->sheetFonts[kBasePart];
    // The copy above has just overwritten the dates' own look, so it is put back on top of the
    // base font.
    dateFontDefaults(t->sheetFonts[kDatePart]);
    fillPrinterTexts(t, kBasePart);
    return kStubDone;
}

short fontheadCmd(TableLine* t, Chopper& r) { return partFontCmd(t, r, kHeadPart, "Error in headfont command\n"); }
short fonttitleCmd(TableLine* t, Chopper& r) { return partFontCmd(t, r, kTitlePart, "Error in fonttitle command\n"); }
short fontdateCmd(TableLine* t, Chopper& r) { return partFontCmd(t, r, kDatePart, "Error in fontdate command\n"); }
short fontbankCmd(TableLine* t, Chopper& r) { return partFontCmd(t, r, kBankPart, "Error in fontbank command\n"); }
short fontnameCmd(TableLine* t, Chopper& r) { return partFontCmd(t, r, kNamePart, "Error in fontname command\n"); }
short fontdataCmd(TableLine* t, Chopper& r) { return partFontCmd(t, r, kDataPart, "Error in fontdata command\n"); }

short underlineCmd(TableLine* t, Chopper& r) {
    int k = nextToken(r);
    // Nothing after the word leaves no mark to draw with.
    if (endKind(k) || tokenBuf[0] == 'n' || same(tokenBuf, "UnderlineNone")) {
        t->underlineMark = 0;
        return kStubDone;
    }
    static constexpr struct {
        const char* word;
        char mark;
    } kNamed[] = {{"UnderlineDouble", '='},
                  {"UnderlineDoubleAccounting", '~'},
                  {"UnderlineSingle", '-'},
                  {"UnderlineSingleAccounting", '_'}};
    // The first character is the mark unless the table below finds a full name: "=" stays =, while
    // UnderlineSingle becomes -.
    t->underlineMark = tokenBuf[0];
    std::string word = tokenBuf;
    for (const auto& n : kNamed)
        if (same(tokenBuf, n.word)) {
            t->underlineMark = n.mark;
            // The table's spelling goes to the font, whatever case was typed.
            word = n.word;
        }
    // A word the font does not know leaves the worksheet's dates underline as it was.
    t->sheetFonts[kDatePart].setUnderline(word);
    return kStubDone;
}

}  // namespace vz
