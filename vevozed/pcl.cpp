// Printer control: the keyword vocabulary of the stub language and the PCL 5
// sequence each keyword stands for, tested row by row in this order (the
// first row that passes decides, so whole words come before the prefixes
// they begin: pitch10 before pitch, vpositiondots before vposition).
#include "vevozed/pcl.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "vevozed/tableline.h"

namespace vz {

namespace {

// kWhole needs the entire text to equal the word. kPrefix needs the text to begin with it and
// leaves the rest for the number.
enum Match : unsigned char { kWhole, kPrefix };
// How the number after a prefix keyword is read.
enum Number : unsigned char {
    kNone,   // no number
    kAny,    // digits must follow (blanks first)
    kRange,  // digits must follow and lie in lo..hi
    kLpi,    // one of the line spacings the printer knows
    kSize,   // pitch and point: a signed integer, 0 when none, 0 writes nothing
};

// One row of the vocabulary. The word must be in lower case, because writePcl lowers the keyword
// before comparing.
struct PclWord {
    const char* word;
    Match match;
    Number number;
    // Both bounds are inclusive and are looked at for kRange alone; other rows leave them 0.
    int lo, hi;
    const char* sequence;  // after ESC; "%d" stands for the number
    bool typeface;         // stored as the base typeface
};

// Short forms for the common rows: W a whole word without a number, N a prefix with any number, R
// a prefix with a number in a range. Rows of another kind, such as lpi, pitch and sub, are written
// out in full.
constexpr PclWord W(const char* w, const char* s, bool t = false) { return {w, kWhole, kNone, 0, 0, s, t}; }
constexpr PclWord N(const char* w, const char* s) { return {w, kPrefix, kAny, 0, 0, s, false}; }
constexpr PclWord R(const char* w, int lo, int hi, const char* s) { return {w, kPrefix, kRange, lo, hi, s, false}; }

// A prefix row takes every longer text that begins with its word, so a new whole word starting
// with pitch, point, sub or another prefix has to stand above that row or it will not be reached.
// Among whole words the order does not matter, since they match by equality. The sub row reads no
// number: "sub" and "subscript" both pass and the rest is ignored.
constexpr PclWord kPclWords[] = {
    // Job control and paper handling.
    W("normal", "(s0S", true),
    R("numberofcopies", 1, 99, "&l%dX"),
    N("unitofmeasure", "&u%dD"),
    W("simplex", "&l0S"), W("duplex", "&l1S"), W("duplexlong", "&l1S"), W("duplexshort", "&l2S"),
    R("duplexlongoffset", 1, 99, "&l%dU"), R("duplexshortoffset", 1, 99, "&l%dZ"),
    W("pagesidenext", "&a0G"), W("pagesidefront", "&a1G"), W("pagesideback", "&a2G"),
    W("destinationauto", "&l0G"), W("destinationtop", "&l1G"), W("destinationleft", "&l2G"),
    W("destinationleftup", "&l3G"), W("destination1down", "&l4G"), W("destination2down", "&l5G"),
    W("destination3down", "&l6G"), W("destination4down", "&l7G"), W("destination5down", "&l8G"),
    W("destination6down", "&l9G"), W("destination7down", "&l10G"), W("destination8down", "&l11G"),
    W("ejectpage", "&l0H"), W("sourcepapercassette", "&l1H"), W("sourcepapercassette2", "&l1H"),
    W("sourcemanualfeedpaper", "&l2H"), W("sourcemanualfeedenvelope", "&l3H"), W("source1", "&l8H"),
    W("sourcelowercassette", "&l5H"), W("source3", "&l4H"), W("sourceenvelopefeeder", "&l6H"),
    // Page layout and spacing.
    W("pagesizeexecutive", "&l1A"), W("pagesizejisexec", "&l8A"), W("pagesizeletter", "&l2A"),
    W("pagesizelegal", "&l3A"), W("pagesizetabloid", "&l6A"), W("pagesizea4", "&l26A"), W("pagesizea3", "&l27A"),
    W("pagesizea5", "&l4A"), W("pagesizejisb5", "&l45A"), W("pagesizejisb4", "&l46A"), W("pagesizejpost", "&l71A"),
    W("pagesizejpostd", "&l72A"), W("pagesizemonarch", "&l80A"), W("pagesizecom10", "&l81A"),
    W("pagesizeb5", "&l100A"), W("pagesizemaximum", "&l101A"), W("pagesizedl", "&l90A"), W("pagesizec5", "&l91A"),
    R("pagelength", 5, 128, "&l%dP"),
    W("portrait", "&l0O"), W("landscape", "&l1O"), W("reverseportrait", "&l2O"), W("reverselandscape", "&l3O"),
    N("printdirection", "&a%dP"),
    N("topmargin", "&l%dE"), N("textlength", "&l%dF"), N("leftmargin", "&a%dL"), N("rightmargin", "&a%dM"),
    W("clearhorizontalmargins", "9"),
    W("perforationskipdisable", "&l0L"), W("perforationskipenable", "&l1L"),
    N("hmi", "&k%dH"), N("vmi", "&l%dC"),
    {"lpi", kPrefix, kLpi, 0, 0, "&l%dD", false},
    // Cursor positioning and line termination.
    N("vpositiondots", "*p%dY"), N("vpositiondecipoints", "&a%dV"),
    N("vposition", "&a%dR"), W("superscript", "&a-.25R"), {"sub", kPrefix, kNone, 0, 0, "&a+.25R", false},
    N("hposition", "&a%dC"),
    W("halflinefeed", "="),
    W("linetermination1", "&k0G"), W("linetermination2", "&k1G"), W("linetermination3", "&k2G"),
    W("linetermination4", "&k3G"),
    // Symbol sets.
    W("symbolnorwegian", "(0D"), W("symboluk", "(1E"), W("symbolwindowslatin2", "(9E"), W("symbolfrench", "(1F"),
    W("symbolgerman", "(1G"), W("symbolitalian", "(0I"), W("symbolmicrosoft", "(6J"), W("symboldesktop", "(7J"),
    W("symbolpstext", "(10J"), W("symbolmctext", "(12J"), W("symbolventurainternational", "(13J"),
    W("symbolventuraus", "(14J"), W("symbolwingdings", "(579L"), W("symbolpsmath", "(5M"),
    W("symbolventuramath", "(6M"), W("symbolmath8", "(8M"), W("symbolsymbol", "(19M"), W("symbollatin1", "(0N"),
    W("symbollatin2", "(2N"), W("symbollatin5", "(5N"), W("symbolswedish", "(0S"), W("symbolspanish", "(2S"),
    W("symbolwindowslatin5", "(5T"), W("symbolturkish", "(9T"), W("symbolascii", "(0U"), W("symbollegal", "(1U"),
    W("symbolroman8", "(8U"), W("symbolwindowslatin1", "(9U"), W("symbolpc8", "(10U"), W("symbolpc8dn", "(11U"),
    W("symbolpc850", "(12U"), W("symbolpi", "(15U"), W("symbolpc852", "(17U"),
    // Font selection and underlining.
    W("fixed", "(s0P"), W("proportional", "(s1P"),
    W("pitch10", "&k0S"), W("pitchcompressed", "&k2S"), W("pitchelite", "&k4S"),
    {"pitch", kPrefix, kSize, 0, 0, "(s%dH", false},
    W("large", "&k0S"), W("small", "&k2S"), W("med", "&k4S"),
    {"point", kPrefix, kSize, 0, 0, "(s%dV", false},
    W("upright", "(s0S"), W("italic", "(s1S"), W("condensed", "(s4S"), W("compresseditalic", "(s5S"),
    W("compressed", "(s8S"), W("expanded", "(s24S"), W("outline", "(s32S"), W("inline", "(s64S"),
    W("shadowed", "(s128S"), W("outlineshadowed", "(s160S"),
    W("ultrathin", "(s-7B"), W("extrathin", "(s-6B"), W("thin", "(s-5B"), W("extralight", "(s-4B"),
    W("light", "(s-3B"), W("demilight", "(s-2B"), W("semilight", "(s-1B"), W("medium", "(s0B"),
    W("semibold", "(s1B"), W("demibold", "(s2B"), W("bold", "(s3B"), W("extrabold", "(s4B"), W("black", "(s5B"),
    W("extrablack", "(s6B"), W("ultrablack", "(s7B"),
    W("lineprinter", "(s0p16.67h0s0b0T", true),
    W("albertus", "(s4362T"), W("antiqueolive", "(s4168T"), W("clarendon", "(s4140T"), W("coronet", "(s4116T"),
    W("courier", "(s4099T", true), W("garamondantiqua", "(s4197T"), W("lettergothic", "(s4102T"),
    W("marigold", "(s4297T"), W("cgomega", "(s4113T"), W("cgtimes", "(s4101T"), W("univers", "(s4148T"),
    W("arial", "(s16602T"), W("timesnewroman", "(s16901T"), W("symbol", "(s16686T"), W("wingdings", "(s31402T"),
    W("sym_roman8", "(8U"), W("sym_437", "(10U"), W("sym_437n", "(11U"), W("sym_desktop", "(7J"),
    W("sym_winlatin1", "(19U"),
    W("times", "(s1p0s0b16901T", true), W("timesbold", "(s1p0s3b16901T", true),
    W("timesitalic", "(s1p1s0b16901T", true), W("timesbolditalic", "(s1p1s3b16901T", true),
    W("courierbold", "(s0p0s3b4099T", true), W("courieritalic", "(s0p1s0b4099T", true),
    W("courierbolditalic", "(s0p1s3b4099T", true), W("arialbold", "(s1p0s3b16602T", true),
    W("arialitalic", "(s1p1s0b16602T", true), W("arialbolditalic", "(s1p1s3b16602T", true),
    W("garamond", "(s1p0s0b4197T", true),
    W("underlinefixed", "&d0D", true), W("underlinefloating", "&d3D", true), W("underlinedisable", "&d@", true),
};

constexpr int kPclWordCount = static_cast<int>(sizeof kPclWords / sizeof kPclWords[0]);
// Adding or removing a row stops the build until this figure is changed with it, which catches a
// row lost or doubled by accident.
static_assert(kPclWordCount == 181, "the printer vocabulary holds 181 keywords");

// Compares each row's sequence with its number kind while compiling: "&l%dX" needs a kind other
// than kNone, and "&l1S" needs kNone. writePcl relies on this. A mismatch would send a literal %d
// to the printer, or a sequence with its number left out.
constexpr bool numberedHavePercent() {
    for (const PclWord& w : kPclWords) {
        bool percent = false;
        for (const char* p = w.sequence; *p; ++p) percent = percent || (p[0] == '%' && p[1] == 'd');
        if (percent != (w.number != kNone)) return false;
    }
    return true;
}
static_assert(numberedHavePercent(), "a sequence takes a number exactly when its keyword reads one");

bool pclpasses(const PclWord& w, const std::string& lower) {
    const size_t n = std::strlen(w.word);
    if (w.match == kWhole) return lower == w.word;
    // A text shorter than the word compares unequal, so "pi" does not pass for pitch.
    return lower.compare(0, n, w.word) == 0;
}

// Digits after optional blanks and tabs; false when none begin there.
bool readDigits(const char* p, long long& value) {
    while (*p == ' ' || *p == '\t') ++p;
    // The cast matters because isdigit is undefined for negative char values. A sign is not
    // accepted here, so "vposition-3" counts as having no number; value is then left untouched.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    value = 0;
    // Growth stops once the value has passed INT_MAX, so it stays far inside long long however
    // many digits follow, and the line after the loop brings it down to INT_MAX. Reading ends at
    // the first other character and what follows is ignored.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (value <= INT_MAX) value = value * 10 + (*p - '0');
    if (value > INT_MAX) value = INT_MAX;
    return true;
}

// A signed integer after optional blanks, 0 when there is none.
long long readSize(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    bool minus = false;
    // The sign is stepped over in the same expression that tests it. "pitch-3" gives -3, "pitch
    // 12" gives 12 and "pitch" alone gives 0.
    if (*p == '+' || *p == '-') minus = *p++ == '-';
    long long v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (v <= INT_MAX) v = v * 10 + (*p - '0');
    if (v > INT_MAX) v = INT_MAX;
    return minus ? -v : v;
}

// The accepted spacings are exactly the divisors of 48, so 6 and 8 pass while 5 and 10 are
// refused.
bool lpiKnown(long long n) {
    static constexpr int kSpacings[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 48};
    for (int s : kSpacings)
        if (n == s) return true;
    return false;
}

// The stored font texts hold fixed widths; a longer text is refused, not cut,
// so that what is sent later is never a different keyword.
void store(char* field, size_t size, const std::string& text, const char* what) {
    // The terminating zero needs a byte too, so a field of 16 bytes takes at most 15 characters;
    // this is why the message names size - 1. A refused text leaves the field as it was.
    if (text.size() >= size) {
        conPrintf("\nError:  printer %s text \"%s\" is longer than %d characters.  Not stored.\n", what, text.c_str(),
                  static_cast<int>(size - 1));
        return;
    }
    std::memcpy(field, text.c_str(), text.size() + 1);
}

}  // namespace

// Looks the keyword up, reads its number, writes ESC and the sequence, and on request keeps the
// keyword in the table's base font. The steps run in that order so that an unknown word or a bad
// number returns before anything is written or stored.
short writePcl(TableLine* table, const char* keyword, int storeIt) {
    if (!table || !keyword || table->noFormat) return 0;
    std::string lower(keyword);
    // Lowering changes no lengths, so an offset found in the lowered copy also holds in keyword
    // itself.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const PclWord* hit = nullptr;
    for (const PclWord& w : kPclWords)
        if (pclpasses(w, lower)) {
            hit = &w;
            break;
        }
    if (!hit) return 0;
    // For a whole word this points at the terminating zero; for a prefix, at the text that should
    // hold the number.
    const char* after = keyword + std::strlen(hit->word);
    long long n = 0;
    bool write = true;
    switch (hit->number) {
    case kNone: break;
    case kAny:
        if (!readDigits(after, n)) return -1;
        break;
    case kRange:
        // The bounds themselves pass: numberofcopies takes 1 and 99, while 0 and 100 return -1.
        if (!readDigits(after, n) || n < hit->lo || n > hit->hi) return -1;
        break;
    case kLpi:
        if (!readDigits(after, n) || !lpiKnown(n)) return -1;
        break;
    case kSize:
        n = readSize(after);
        // A size of 0, as in plain "pitch", sends nothing to the printer but still counts as
        // recognised and can still be stored.
        write = n != 0;
        break;
    }
    // Without an open table file the writing is skipped, yet the keyword is still stored below and
    // 1 is returned.
    if (write && table->tableFile) {
        // 27 is the ESC character that begins a PCL sequence; the table leaves it out.
        std::fputc(27, table->tableFile);
        const char* mark = hit->number == kNone ? nullptr : std::strstr(hit->sequence, "%d");
        if (!mark) {
            std::fputs(hit->sequence, table->tableFile);
        } else {
            // The sequence is split around its %d: "topmargin5" finds "&l%dE" and sends "&l", then
            // 5, then "E". The cast to int loses nothing, because both readers limit the value to
            // the int range.
            std::fwrite(hit->sequence, 1, static_cast<size_t>(mark - hit->sequence), table->tableFile);
            std::fprintf(table->tableFile, "%d%s", static_cast<int>(n), mark + 2);
        }
    }
    // What is kept is the lowered keyword with its number, such as "pitch12", not the printer
    // sequence. Rows that are neither a typeface nor a size, such as bold, leave the base font
    // alone.
    if (storeIt) {
        if (hit->typeface)
            store(table->baseFont.typeface, sizeof table->baseFont.typeface, lower, "typeface");
        else if (hit->number == kSize && hit->word[1] == 'i')
            store(table->baseFont.pitch, sizeof table->baseFont.pitch, lower, "pitch");
        else if (hit->number == kSize)
            store(table->baseFont.point, sizeof table->baseFont.point, lower, "point");
    }
    return 1;
}

}  // namespace vz
