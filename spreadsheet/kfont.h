// KFont: one set of cell-appearance settings (typeface, sizes, bold, italic,
// underline, alignments, colour, number format) filled word by word by the xl
// commands and read back by the formatting routines, with the word tables that
// give those settings their vocabulary. vevozed keeps its table fonts in it too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct CmdSource;

class KFont {
public:
    KFont() = default;
    ~KFont();
    KFont(const KFont&) = default;
    KFont& operator=(const KFont& other);

    int setName(const std::string& text);
    int setPoint(int n);
    int setSize(int n);
    int setItalic(int flag);
    int setBold(int flag);
    int setUnderline(const std::string& word);
    int setHorizontal(const std::string& word);
    int setVertical(const std::string& word);
    int setColor(const std::string& colorname);
    int setRGB(uint8_t red, uint8_t green, uint8_t blue);
    int setNumberFormat(const std::string& keyword, int decimals);
    int setSeparator(const std::string& text);

    // A 0 or empty result means "not set": the formatting leaves that property alone.
    std::string getName() const { return name; }
    int getPoint() const { return point; }
    int getSize() const { return size; }
    int getItalic() const { return italic; }
    int getBold() const { return bold; }
    char getUnderline() const { return underline; }
    char getHorizontal() const { return horizontal; }
    char getVertical() const { return vertical; }
    std::string getColor() const { return colorText; }
    int32_t getRGB() const { return rgb; }
    std::string getNumberFormat() const { return numberFormat; }
    std::string getFormatName() const { return formatName; }

    static bool isColorName(const std::string& text);
    static bool isFontName(const std::string& text);
    static bool isFormatName(const std::string& text);

    // Bracketed arguments read with the token reader: "(" r "," g "," b ")" and
    // "(" word-or-quoted-text ")". 0, or -1 at the first token that does not fit.
    static int readRGB(CmdSource* src, int& red, int& green, int& blue);
    static int readTypefaceArg(CmdSource* src, std::string& out);
    static int readFormatArg(CmdSource* src, std::string& out);
    static int readSeparatorArg(CmdSource* src, std::string& out);

    // The colour number of a colour name, or -1 when the name is none of the table's.
    static long colorNumber(const std::string& colorname);

private:
    std::string name;
    std::string numberFormat;
    std::string formatName;
    std::string separator;
    int32_t point = 0;
    int32_t size = 0;
    uint8_t italic = 0;
    uint8_t bold = 0;
    char underline = 0;
    char horizontal = 0;
    char vertical = 0;
    std::string colorText;
    int32_t rgb = 0;
};
