// KFont: the colour, underline, alignment and number-format words, the
// typeface check and the bracketed argument readers.
#include <gtest/gtest.h>

#include <string>

#include "command/tests/testkit.h"
#include "spreadsheet/kfont.h"

// Drives KFont through its string setters and reads the outcome back through the getters, with
// static word checks and argument readers tested separately. Setters return 0 when they take a
// word and -1 when they refuse it, and several tests confirm that a refusal keeps the former
// value. Number patterns depend on shared state: the separator held by the object feeds the
// pattern that setNumberFormat builds, and changing it later rebuilds that pattern. The readers
// take their text from a script source instead and need no KFont object.
TEST(KFont, ColourNames) {
    struct Case {
        const char* name;
        int result;
        long rgb;
    } cases[] = {
        {"", 0, 0},                    // empty is black
        {"navy", 0, 8388608},          // first four letters of Navy blue
        {"NAVY BLUE", 0, 8388608},
        {"None", 0, 536870911},
        {"Dark grey", -1, 0},          // a whole name must match completely
        {"dark gray", 0, 8421504},
        {"sky", 0, 15780518},          // three letters are enough
        {"sk", -1, 0},
        {"Olive", 0, 32896},
        {"Oliv", -1, 0},
        {"limey", 0, 65280},
        {"Red", 0, 255},
        {"Reddish", -1, 0},
        {"Orange", -1, 0},
    };
    for (const auto& c : cases) {
        KFont f;
        // A known colour goes in first, so a refused name can be told from one that sets black: ""
        // must replace it with 0, while "sk" must leave it alone.
        f.setRGB(1, 2, 3);
        EXPECT_EQ(f.setColor(c.name), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(f.getRGB(), c.rgb) << c.name;
            // getColor returns the packed number as decimal text, not the name that was set: "Red"
            // comes back as "255".
            EXPECT_EQ(f.getColor(), std::to_string(c.rgb)) << c.name;
        } else {
            // Red is the low byte, then green, then blue, so 1, 2, 3 packs to 1 + 512 + 196608 =
            // 197121.
            EXPECT_EQ(f.getRGB(), 1 + 2 * 256 + 3 * 65536) << c.name;  // refused: unchanged
        }
    }
    EXPECT_TRUE(KFont::isColorName("rgb"));
    EXPECT_TRUE(KFont::isColorName("Sky"));
    EXPECT_FALSE(KFont::isColorName("Orange"));
}

TEST(KFont, UnderlineAndAlignmentWords) {
    struct Case {
        const char* word;
        int result;
        char mark;
    } underlines[] = {
        {"underline", 0, '-'}, {"-", 0, '-'}, {"UnderlineDouble", 0, '='},
        {"underlinedouble", -1, '~'}, {"_", 0, '_'}, {"~", 0, '~'}, {"", 0, 0}, {"UnderlineNone", 0, 0},
    };
    for (const auto& c : underlines) {
        KFont f;
        // Starting from '~' separates a refusal, which keeps '~', from the empty word and
        // "UnderlineNone", which clear the mark to 0. Case counts here: "UnderlineDouble" is taken
        // and "underlinedouble" is not.
        f.setUnderline("~");
        EXPECT_EQ(f.setUnderline(c.word), c.result) << c.word;
        EXPECT_EQ(f.getUnderline(), c.mark) << c.word;
    }
    KFont f;
    EXPECT_EQ(f.setHorizontal("Right"), 0);
    EXPECT_EQ(f.getHorizontal(), 'r');
    EXPECT_EQ(f.setHorizontal("x"), -1);
    // Unlike the underline, the alignment has no empty setting, so "" is refused and 'r' stays.
    EXPECT_EQ(f.setHorizontal(""), -1);
    EXPECT_EQ(f.getHorizontal(), 'r');
    // The stored letter is not simply the first one: "vjustify" gives 'j', which keeps it apart
    // from the 'v' of "vcenter".
    const std::pair<const char*, char> verticals[] = {{"vcenter", 'v'}, {"vjustify", 'j'}, {"Top", 't'}, {"b", 'b'}};
    for (const auto& [w, m] : verticals) {
        EXPECT_EQ(f.setVertical(w), 0) << w;
        EXPECT_EQ(f.getVertical(), m) << w;
    }
    EXPECT_EQ(f.setVertical("v"), -1);  // centring needs the two letters
    EXPECT_EQ(f.setPoint(0), -1);
    EXPECT_EQ(f.setPoint(12), 0);
    // Zero is refused again now that a size is set, to show that the 12 survives.
    EXPECT_EQ(f.setPoint(0), -1);
    EXPECT_EQ(f.getPoint(), 12);
}

TEST(KFont, NumberFormats) {
    struct Case {
        const char* separator;
        const char* keyword;
        int decimals;
        const char* pattern;
        const char* formatName;
    } cases[] = {
        {"", "Number", 0, "0", "Number"},
        {",", "number", 2, "#,##0.00", "number"},
        {",", "number", 3, "#,##0.000", "number"},
        {",", "currency", 2, "$#,##0.00;[Red]$#,##0.00", "currency"},
        {",", "accounting", 2, "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)", "accounting"},
        {"", "accounting", 0, "_($* ###0_);_($* (#,##0);_($* \"-\"??_);_(@_)", "accounting"},
        {",", "percentage", 2, "#,##0.00%", "percentage"},
        {",", "scientific", 2, "0.00E+00", "scientific"},
        {"", "currency", 0, "$###0;[Red]$###0", "currency"},
        {"", "percentage", 0, "0%", "percentage"},
        {"", "scientific", 0, "0E+00", "scientific"},
        {"", "Short Date", 0, "m/d/yyyy", "Short Date"},
        {"", "text", 4, "@", "text"},
        {"", "0.0%", 2, "0.0%", "custom"},
        {"", "OFF", 2, "", ""},
    };
    for (const auto& c : cases) {
        KFont f;
        // The separator must be set before the format, because the pattern is built from it: ","
        // with "number" and 3 decimals gives "#,##0.000". Scientific patterns ignore it, and the
        // negative section of accounting has its comma even without one.
        f.setSeparator(c.separator);
        // A text that is no keyword becomes the pattern itself under the name "custom", and its
        // decimals are ignored, as they are for "text". "OFF" empties both pattern and name.
        f.setNumberFormat(c.keyword, c.decimals);
        EXPECT_EQ(f.getNumberFormat(), c.pattern) << c.keyword;
        EXPECT_EQ(f.getFormatName(), c.formatName) << c.keyword;
    }
    // A separator change rebuilds the pattern without its decimals.
    KFont f;
    f.setSeparator(",");
    f.setNumberFormat("number", 3);
    f.setSeparator("off");
    EXPECT_EQ(f.getNumberFormat(), "0");
    // A pattern of the user's own survives a separator change.
    f.setNumberFormat("0.0%", 0);
    f.setSeparator(",");
    EXPECT_EQ(f.getNumberFormat(), "0.0%");
    EXPECT_EQ(f.getFormatName(), "custom");
}

TEST(KFont, CopyKeepsEveryField) {
    KFont a;
    a.setName("Arial");
    a.setPoint(9);
    a.setSize(14);
    a.setBold(1);
    a.setItalic(1);
    a.setUnderline("=");
    a.setHorizontal("center");
    a.setVertical("bottom");
    a.setColor("teal");
    a.setSeparator(",");
    a.setNumberFormat("number", 1);
    KFont b;
    // b already exists, so this runs the assignment operator and not the copy constructor.
    b = a;
    EXPECT_EQ(b.getName(), "Arial");
    EXPECT_EQ(b.getPoint(), 9);
    EXPECT_EQ(b.getSize(), 14);
    EXPECT_EQ(b.getBold(), 1);
    EXPECT_EQ(b.getItalic(), 1);
    EXPECT_EQ(b.getUnderline(), '=');
    EXPECT_EQ(b.getHorizontal(), 'c');
    EXPECT_EQ(b.getVertical(), 'b');
    // Teal is green 128 and blue 128: 128 * 256 + 128 * 65536 = 8421376.
    EXPECT_EQ(b.getRGB(), 8421376);
    EXPECT_EQ(b.getNumberFormat(), "#,##0.0");
    b.setSeparator("off");  // the separator was copied too
    EXPECT_EQ(b.getNumberFormat(), "0");
}

TEST(KFont, TypefaceAndFormatWords) {
    const std::pair<const char*, bool> fonts[] = {
        {"arial narrow", true}, {"Fixedsys", true}, {"tf", true}, {"typeface", true},
        {"Typeface", false},    {"Comic Sans", false}, {"WINGDINGS 3", true},
    };
    // Font names match in any case, as "arial narrow" and "WINGDINGS 3" show, but the keyword
    // "typeface" is taken only in lower case.
    for (const auto& [w, ok] : fonts) EXPECT_EQ(KFont::isFontName(w), ok) << w;
    EXPECT_TRUE(KFont::isFormatName("Long Date"));
    EXPECT_TRUE(KFont::isFormatName("format"));
    // A pattern is not a format name, although setNumberFormat accepts one.
    EXPECT_FALSE(KFont::isFormatName("0.00"));
}

TEST(KFont, BracketReaders) {
    CaptureHost cap;
    struct Case {
        const char* text;
        int result;
        int r, g, b;
    } cases[] = {
        {"(255,0,128)\n", 0, 255, 0, 128},
        {"(256,0,0)\n", -1, 0, 0, 0},
        {"(1,2)\n", -1, 0, 0, 0},
        {"255,0,0\n", -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The source reads through s.fp, so s must be declared first and outlive src.
        ScriptText s(c.text);
        CmdSource src{s.fp};
        int r = 0, g = 0, b = 0;
        EXPECT_EQ(KFont::readRGB(&src, r, g, b), c.result) << c.text;
        // The three parts are compared only after success; what a failed read leaves in them is
        // not fixed here.
        if (c.result == 0) {
            EXPECT_EQ(r, c.r);
            EXPECT_EQ(g, c.g);
            EXPECT_EQ(b, c.b);
        }
    }
    {
        ScriptText s("(\"Times New Roman\")\n");
        CmdSource src{s.fp};
        std::string out;
        EXPECT_EQ(KFont::readTypefaceArg(&src, out), 0);
        EXPECT_EQ(out, "Times New Roman");
    }
    {
        // Without the closing bracket the text is kept and the reader fails.
        ScriptText s("(\"#,##0.0\"\n");
        CmdSource src{s.fp};
        std::string out;
        // Since out is filled even on failure, a caller has to go by the result and not by whether
        // text arrived.
        EXPECT_EQ(KFont::readFormatArg(&src, out), -1);
        EXPECT_EQ(out, "#,##0.0");
    }
    // The readers print nothing, even when they refuse their text; reporting is left to the
    // caller.
    EXPECT_TRUE(cap.lines().empty());
}
