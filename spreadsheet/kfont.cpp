// KFont and its word tables: colours, typefaces, underline marks, alignments
// and number-format keywords.
#include "spreadsheet/kfont.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <cstring>

#include "lang/cmdstatus.h"
#include "lang/tokens.h"

namespace {

// Several words map to one mark. A mark of 0 is a real match and means no underline, so
// KFont::setUnderline() can clear an earlier setting with "UnderlineNone" or an empty word.
struct UnderlineName {
    const char* word;
    char mark;
};
// Compared exactly: the marks and the spreadsheet's own words.
constexpr UnderlineName underlineNames[] = {
    {"underline", '-'}, {"UnderlineSingle", '-'}, {"-", '-'},
    {"UnderlineDouble", '='}, {"=", '='},
    {"UnderlineSingleAccounting", '_'}, {"_", '_'},
    {"UnderlineDoubleAccounting", '~'}, {"~", '~'},
    {"UnderlineNone", 0}, {"", 0},
};

// A name with prefix 0 must match in full, while a prefix of n accepts whatever text begins with
// the same n letters: "lime", "Lime green" and "limestone" all give 65280, but "blueish" gives
// nothing. Letter case is ignored in both forms.
struct ColorName {
    const char* name;
    int prefix;  // 0: the whole name; n: only the first n letters
    // Red counts in ones, green in 256s and blue in 65536s, the order KFont::setRGB() uses: Red is
    // 255, Blue is 255 * 65536 = 16711680. The entry for None lies above 16777215, the largest
    // number three colour bytes can make, so it cannot collide with a mixed colour.
    long number;
};
// Tried in this order; the first entry that matches gives the colour.
constexpr ColorName colorNames[] = {
    {"None", 0, 536870911},      {"Aqua", 0, 16776960},       {"Black", 0, 0},
    {"Blue", 0, 16711680},       {"Cream", 0, 15793151},      {"Dark Gray", 0, 8421504},
    {"Fuchsia", 0, 16711935},    {"Gray", 0, 8421504},        {"Green", 0, 32768},
    {"Lime green", 4, 65280},    {"Light Gray", 4, 12632256}, {"Maroon", 0, 128},
    {"Medium Gray", 0, 10789024}, {"Mint green", 4, 12639424}, {"Navy blue", 4, 8388608},
    {"Olive green", 5, 32896},   {"Purple", 0, 8388736},      {"Red", 0, 255},
    {"Silver", 0, 12632256},     {"Sky blue", 3, 15780518},   {"Teal", 0, 8421376},
    {"White", 0, 16777215},      {"Yellow", 0, 65535},
};
// The count has to be changed together with the table, so an entry dropped or added by accident
// stops the build.
static_assert(std::size(colorNames) == 23);

// The words KFont::isFormatName() accepts. Each of them except "format" has its own branch in
// KFont::setNumberFormat(), so a keyword added here needs a branch there too, or it would be
// stored as a literal pattern.
constexpr const char* numberFormatNames[] = {
    "general", "number", "currency", "accounting", "date", "short date", "long date",
    "time", "percentage", "fraction", "scientific", "text", "format",
};
static_assert(std::size(numberFormatNames) == 13);

// Searched from front to back for a whole-name match without regard to case, so the order has no
// effect on the answer. KFont::setName() does not consult this table and stores whatever text it
// is given.
constexpr const char* fontNames[] = {
    "Courier New", "Arial", "Times New Roman", "Times", "Agency FB", "Agency FB Bold", "Algerian",
    "Arial Black", "Arial Black Italic", "Arial Bold", "Arial Bold Italic", "Arial Italic",
    "Arial Narrow", "Arial Narrow Bold", "Arial Narrow Bold Italic", "Arial Narrow Italic",
    "Arial Rounded MT Bold", "Arial Unicode MS", "Baskerville Old Face", "Batang", "Bauhaus 93",
    "Bell MT", "Bell MT Bold", "Bell MT Italic", "Berlin Sans FB", "Berlin Sans FB Bold",
    "Berlin Sans FB Demi Bold", "Bernard MT Condensed", "Blackadder ITC", "Bodoni MT",
    "Bodoni MT Black", "Bodoni MT Black Italic", "Bodoni MT Bold", "Bodoni MT Bold Italic",
    "Bodoni MT Condensed", "Bodoni MT Condensed Bold", "Bodoni MT Condensed Bold Italic",
    "Bodoni MT Condensed Italic", "Bodoni MT Italic", "Bodoni MT Poster Compressed", "Book Antiqua",
    "Book Antiqua Bold", "Book Antiqua Bold Italic", "Book Antiqua Italic", "Bookman Old Style",
    "Bookman Old Style Bold", "Bookman Old Style Bold Italic", "Bookman Old Style Italic",
    "Bradley Hand ITC", "Britannic Bold", "Broadway", "Brush Script MT Italic", "Californian FB",
    "Californian FB Bold", "Californian FB Italic", "Calisto MT", "Calisto MT Bold",
    "Calisto MT Bold Italic", "Calisto MT Italic", "Castellar", "Centaur", "Century",
    "Century Gothic", "Century Gothic Bold", "Century Gothic Bold Italic", "Century Gothic Italic",
    "Century Schoolbook", "Century Schoolbook Bold", "Century Schoolbook Bold Italic",
    "Century Schoolbook Italic", "Chiller", "Colonna MT", "Comic Sans MS", "Comic Sans MS Bold",
    "Cooper Black", "Copperplate Gothic Bold", "Copperplate Gothic Light", "Courier",
    "Courier New Bold", "Courier Bold", "Courier New Bold Italic", "Courier Bold Italic",
    "Courier New Italic", "Courier Italic", "Curlz MT", "Edwardian Script ITC", "Elephant",
    "Elephant Italic", "Engravers MT", "Eras Bold ITC", "Eras Demi ITC", "Eras Light ITC",
    "Eras Medium ITC", "Felix Titling", "Footlight MT Light", "Forte", "Franklin Gothic Book",
    "Franklin Gothic Book Italic", "Franklin Gothic Demi", "Franklin Gothic Demi Cond",
    "Franklin Gothic Demi Italic", "Franklin Gothic Heavy", "Franklin Gothic Heavy Italic",
    "Franklin Gothic Medium", "Franklin Gothic Medium Cond", "Franklin Gothic Medium Italic",
    "Freestyle Script", "French Script MT", "Garamond", "Garamond Bold", "Garamond Italic", "Gigi",
    "Gill Sans MT", "Gill Sans MT Bold", "Gill Sans MT Bold Italic", "Gill Sans MT Condensed",
    "Gill Sans MT Ext Condensed Bold", "Gill Sans MT Italic", "Gill Sans Ultra Bold",
    "Gill Sans Ultra Bold Condensed", "Gloucester MT Extra Condensed", "Goudy Old Style",
    "Goudy Old Style Bold", "Goudy Old Style Italic", "Goudy Stout", "Haettenschweiler",
    "Harlow Solid Italic", "Harrington", "High Tower Text", "High Tower Text Italic", "Impact",
    "Imprint MT Shadow", "Informal Roman", "Jokerman", "Juice ITC", "Kristen ITC",
    "Kunstler Script", "Lucida Bright", "Lucida Bright Demibold", "Lucida Bright Demibold Italic",
    "Lucida Bright Italic", "Lucida Calligraphy Italic", "Lucida Fax Demibold",
    "Lucida Fax Demibold Italic", "Lucida Fax Italic", "Lucida Fax Regular",
    "Lucida Handwriting Italic", "Lucida Sans Demibold Italic", "Lucida Sans Demibold Roman",
    "Lucida Sans Italic", "Lucida Sans Regular", "Lucida Sans Typewriter Bold",
    "Lucida Sans Typewriter Bold Oblique", "Lucida Sans Typewriter Oblique",
    "Lucida Sans Typewriter Regular", "Magneto Bold", "Maiandra GD", "Map Symbols",
    "Matura MT Script Capitals", "Mistral", "Modern No. 20", "Monotype Corsiva", "MS Mincho",
    "MS Outlook", "MT Extra", "Niagara Engraved", "Niagara Solid", "OCR A Extended",
    "Old English Text MT", "Onyx", "Palace Script MT", "Palatino Linotype",
    "Palatino Linotype Bold", "Palatino Linotype Bold Italic", "Palatino Linotype Italic",
    "Papyrus", "Parchment", "Perpetua", "Perpetua Bold", "Perpetua Bold Italic", "Perpetua Italic",
    "Perpetua Titling MT Bold", "Perpetua Titling MT Light", "Playbill", "PMingLiU", "Poor Richard",
    "Pristina", "Rage Italic", "Ravie", "Rockwell", "Rockwell Bold", "Rockwell Bold Italic",
    "Rockwell Condensed", "Rockwell Condensed Bold", "Rockwell Extra Bold", "Rockwell Italic",
    "Script MT Bold", "Showcard Gothic", "SimSun", "Snap ITC", "Stencil", "Symbol", "Tahoma",
    "Tahoma Bold", "Tempus Sans ITC", "Times New Roman Bold", "Times New Roman Bold Italic",
    "Times New Roman Italic", "Trebuchet MS", "Trebuchet MS Bold", "Trebuchet MS Bold Italic",
    "Trebuchet MS Italic", "Tw Cen MT", "Tw Cen MT Bold", "Tw Cen MT Bold Italic",
    "Tw Cen MT Condensed", "Tw Cen MT Condensed Bold", "Tw Cen MT Condensed Extra Bold",
    "Tw Cen MT Italic", "Verdana", "Verdana Bold", "Verdana Bold Italic", "Verdana Italic",
    "Viner Hand ITC", "Vivaldi Italic", "Vladimir Script", "Wide Latin", "Wingdings", "Wingdings 2",
    "Wingdings 3", "Fixedsys",
};
// A forgotten comma would make the compiler join two neighbouring names into one string without an
// error; the count catches that.
static_assert(std::size(fontNames) == 231);

bool sameword(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Returns -1 for no match, which is distinct from Black's 0, so callers must test for a negative
// number and not for zero. The cut to 48 characters cannot alter the result, since the names in
// the table are far shorter.
long lookupcolor(const std::string& text) {
    const std::string t = text.substr(0, 48);
    for (const auto& c : colorNames) {
        const bool hit = c.prefix == 0 ? sameword(t, c.name)
                                       : strncasecmp(t.c_str(), c.name, c.prefix) == 0;
        if (hit) return c.number;
    }
    return -1;
}

// "(" one word or quoted text ")": the text is kept as soon as it is read.
int bracketed(CmdSource* src, std::string& out) {
    // Without a source the token reader is handed a null stream.
    FILE* fp = src ? src->fp : nullptr;
    char tok[80];
    // A token that does not fit is not pushed back, so after -1 the input stands past it and the
    // caller cannot try another reading from the same place.
    if (gettoken(tok, fp, 0, 78) != '(') return -1;
    const int k = gettoken(tok, fp, 0, 78);
    // One word or one quoted text: a number such as 0.00 must be quoted to
    // keep the characters as typed.
    if (k != TK_WORD && k != TK_STRING) return -1;
    out = tok;
    if (gettoken(tok, fp, 0, 78) != ')') return -1;
    return 0;
}

}  // namespace

KFont::~KFont() {
    point = size = 0;
    italic = bold = 0;
    underline = horizontal = vertical = 0;
    rgb = 0;
}

// The fields are copied by hand here while the copy constructor is defaulted, so a new field must
// be added to this list or assignment would silently leave the old value in place.
KFont& KFont::operator=(const KFont& other) {
    if (this == &other) return *this;
    name = other.name;
    point = other.point;
    size = other.size;
    italic = other.italic;
    bold = other.bold;
    underline = other.underline;
    horizontal = other.horizontal;
    vertical = other.vertical;
    colorText = other.colorText;
    rgb = other.rgb;
    numberFormat = other.numberFormat;
    formatName = other.formatName;
    separator = other.separator;
    return *this;
}

int KFont::setName(const std::string& text) {
    name = text;
    return 0;
}

// Numbers below 1 are refused and the old value stays, which keeps 0 free to mean "not set".
int KFont::setPoint(int n) {
    if (n < 1) return -1;
    point = n;
    return 0;
}

int KFont::setSize(int n) {
    if (n < 1) return -1;
    size = n;
    return 0;
}

int KFont::setItalic(int flag) {
    italic = static_cast<uint8_t>(flag);
    return 0;
}

int KFont::setBold(int flag) {
    bold = static_cast<uint8_t>(flag);
    return 0;
}

// The match is exact, case included: "UnderlineSingle" is accepted and "underlinesingle" is not.
// An unknown word returns -1 and leaves the earlier mark as it was.
int KFont::setUnderline(const std::string& word) {
    for (const auto& u : underlineNames)
        if (word == u.word) {
            underline = u.mark;
            return 0;
        }
    return -1;
}

// Only the first letter counts, in either case, so "c", "Center" and "centre" all store 'c'. An
// empty or unknown word returns -1 without changing the setting.
int KFont::setHorizontal(const std::string& word) {
    if (word.empty()) return -1;
    switch (word[0]) {
    case 'l': case 'L': horizontal = 'l'; return 0;
    case 'c': case 'C': horizontal = 'c'; return 0;
    case 'r': case 'R': horizontal = 'r'; return 0;
    case 'j': case 'J': horizontal = 'j'; return 0;
    }
    return -1;
}

int KFont::setVertical(const std::string& word) {
    if (word.empty()) return -1;
    // The cast matters because tolower() is undefined for a negative char, which a byte above 127
    // can be.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
    // A one-letter word gets 0 as its second letter, so "v" alone matches neither of the
    // two-letter forms and is refused. "vc" is stored as 'v' and "vj" as 'j'.
    const char c2 = word.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(word[1]))) : 0;
    if (c == 't') vertical = 't';
    else if (c == 'b') vertical = 'b';
    else if (c == 'v' && c2 == 'c') vertical = 'v';
    else if (c == 'v' && c2 == 'j') vertical = 'j';
    else return -1;
    return 0;
}

long KFont::colorNumber(const std::string& colorname) {
    // An empty name counts as Black and gives 0, whereas isColorName() passes the empty text
    // straight to the lookup and answers false.
    return lookupcolor(colorname.empty() ? std::string("Black") : colorname);
}

// The number and its decimal text are set together, here and in setRGB(). Black leaves rgb at 0,
// the same as an unset colour, so only the text "0" against an empty text tells the two apart.
int KFont::setColor(const std::string& colorname) {
    const long n = colorNumber(colorname);
    if (n < 0) return -1;
    rgb = static_cast<int32_t>(n);
    colorText = std::to_string(n);
    return 0;
}

int KFont::setRGB(uint8_t red, uint8_t green, uint8_t blue) {
    // For example 255, 128, 0 gives 255 + 256 * 128 = 33023. The byte parameters cap the sum at
    // 16777215, which fits the 32-bit field.
    rgb = red + 256 * green + 65536 * blue;
    colorText = std::to_string(rgb);
    return 0;
}

// Builds the pattern from the keyword, the decimals and the separator already stored, so a
// separator should be set before the format. With "," and 2 decimals, "number" gives "#,##0.00"
// and "currency" gives "$#,##0.00;[Red]$#,##0.00"; without a separator "number" gives "0.00".
int KFont::setNumberFormat(const std::string& keyword, int decimals) {
    const std::string s = separator.empty() ? std::string() : separator.substr(0, 1);
    std::string digits;
    // Zero or negative decimals add no point at all, and more than 30 are cut to 30.
    if (decimals > 0) digits = "." + std::string(static_cast<size_t>(std::min(decimals, 30)), '0');
    // The keyword is remembered so that setSeparator() can build the pattern again.
    formatName = keyword;
    if (keyword.empty() || sameword(keyword, "off")) {
        // Both texts are emptied, so a later setSeparator() finds no keyword and the format stays
        // unset.
        numberFormat.clear();
        formatName.clear();
    } else if (sameword(keyword, "general")) {
        numberFormat = "general";
    } else if (sameword(keyword, "number")) {
        numberFormat = (s.empty() ? "0" : "#" + s + "##0") + digits;
    } else if (sameword(keyword, "currency")) {
        numberFormat = "$#" + s + "##0" + digits + ";[Red]$#" + s + "##0" + digits;
    } else if (sameword(keyword, "accounting")) {
        numberFormat = "_($* #" + s + "##0" + digits + "_);_($* (#,##0" + digits + ");_($* \"-\"??_);_(@_)";
    } else if (sameword(keyword, "date") || sameword(keyword, "short date")) {
        numberFormat = "m/d/yyyy";
    } else if (sameword(keyword, "long date")) {
        numberFormat = "[$-F800]dddd, mmmm dd, yyyy";
    } else if (sameword(keyword, "time")) {
        numberFormat = "[$-F400]h:mm:ss am/pm";
    } else if (sameword(keyword, "percentage")) {
        numberFormat = (s.empty() ? "0" : "#" + s + "##0") + digits + "%";
    } else if (sameword(keyword, "fraction")) {
        numberFormat = "# ?/?";
    } else if (sameword(keyword, "scientific")) {
        numberFormat = "0" + digits + "E+00";
    } else if (sameword(keyword, "text")) {
        numberFormat = "@";
    } else {
        // Text that matches no keyword is taken as the pattern itself, with decimals and separator
        // ignored. The name "custom" is what stops setSeparator() from rebuilding it.
        numberFormat = keyword;
        formatName = "custom";
    }
    return 0;
}

// Keeps one character and must store it before the rebuild, which reads it. The rebuild passes 0
// decimals because their number is not kept: "number" at "0.00" becomes "#,##0" after a ",". It
// also passes formatName by reference to the method that assigns it, so that method must not read
// its keyword after clearing the name.
int KFont::setSeparator(const std::string& text) {
    if (text.empty() || sameword(text, "off"))
        separator.clear();
    else
        separator = text.substr(0, 1);
    // A pattern of the user's own has no keyword to rebuild it from; it stays
    // as written rather than becoming the word "custom".
    if (formatName != "custom") setNumberFormat(formatName, 0);
    return 0;
}

bool KFont::isColorName(const std::string& text) {
    // "RGB" is accepted although it has no table entry; setColor("RGB") returns -1, and the
    // colour's three parts are read by readRGB().
    return lookupcolor(text) >= 0 || sameword(text, "RGB");
}

bool KFont::isFontName(const std::string& text) {
    for (const char* f : fontNames)
        if (sameword(text, f)) return true;
    // "TF" matches in either case, "typeface" only in small letters.
    return sameword(text, "TF") || text == "typeface";
}

// "off" is not in the table, so this answers false for it even though setNumberFormat()
// understands it.
bool KFont::isFormatName(const std::string& text) {
    for (const char* f : numberFormatNames)
        if (sameword(text, f)) return true;
    return false;
}

// The parts are stored one by one, so a failure at the third leaves red and green already changed;
// the results count only when 0 is returned.
int KFont::readRGB(CmdSource* src, int& red, int& green, int& blue) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[80];
    int* parts[3] = {&red, &green, &blue};
    // Punctuation comes back as its own character for a kind.
    if (gettoken(tok, fp, 0, 78) != '(') return -1;
    for (int i = 0; i < 3; ++i) {
        if (gettoken(tok, fp, 0, 78) != TK_NUMBER) return -1;
        const double v = std::strtod(tok, nullptr);
        // Written as a negated range so that a NaN is refused too. Fractions are cut off
        // afterwards, so 255.9 passes as 255, and each part fits the byte setRGB() takes.
        if (!(v >= 0 && v < 256)) return -1;
        *parts[i] = static_cast<int>(v);
        if (gettoken(tok, fp, 0, 78) != (i < 2 ? ',' : ')')) return -1;
    }
    return 0;
}

// These three share one grammar, so a change to bracketed() reaches typeface, format and separator
// arguments alike. A separator such as a comma has to be quoted, since bare punctuation comes back
// as its own kind and is refused.
int KFont::readTypefaceArg(CmdSource* src, std::string& out) { return bracketed(src, out); }
int KFont::readFormatArg(CmdSource* src, std::string& out) { return bracketed(src, out); }
int KFont::readSeparatorArg(CmdSource* src, std::string& out) { return bracketed(src, out); }
