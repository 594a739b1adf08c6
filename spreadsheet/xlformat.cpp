// The xl sub-commands that format cells: font settings on a range or as the
// default cell font, fill colours, borders, and the window's gridlines. Each
// reads its setting words one token at a time into a working KFont (or border
// record) and hands each one, or the whole, to the Excel methods.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"

namespace {

bool same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }
bool fmtStartsNoCase(const std::string& a, const char* head) {
    const size_t n = std::strlen(head);
    return a.size() >= n && strncasecmp(a.c_str(), head, n) == 0;
}
bool isNo(const std::string& t) { return (!t.empty() && t[0] == '0') || t == "no" || t == "false"; }

// Reads the range of xl font and xl background. 1: the line ended before it
// (nothing to do), 0 read, -1 failed after a message.
int rangeArgs(CmdSource* src, const char* cmd, std::string& c1, int& r1, std::string& c2, int& r2) {
    std::string row;
    int kind = 0;
    if (xlColumnArg(src, c1, kind) != 0) {
        if (xlEnded(kind)) return 1;
        rprintf("\nError:  in \"%s\" command, next argument must be \"first column\".\n", cmd);
        return -1;
    }
    if (xlRowArg(src, row, kind) != 0) {
        rprintf("\nError:  in \"%s <col 1>\" command, next argument must be \"first row\".\n", cmd);
        return -1;
    }
    r1 = std::atoi(row.c_str());
    if (xlColumnArg(src, c2, kind) != 0) {
        rprintf("\nError:  in \"%s <col 1><row 1>\" command, next argument must be \"second column\".\n", cmd);
        return -1;
    }
    if (xlRowArg(src, row, kind) != 0) {
        rprintf("\nError:  in \"%s <col 1><row 1><col 2>\" command, next argument must be \"second row\".\n", cmd);
        return -1;
    }
    r2 = std::atoi(row.c_str());
    return 0;
}

const char* const colourLines[] = {
    "\t\tNone | Aqua | Black | Blue | Cream | Dark Gray | \n",
    "\t\t\tFuchsia | Gray | Green |Lime green | Light Gray | \n",
    "\t\t\tMaroon | Medium Gray | Mint green | Navy blue |\n",
    "\t\t\tOlive green | Purple | Red | Silver | Sky blue | Teal |\n",
    "\t\t\tWhite | Yellow | -c <integer>\n",
};

void fontSyntax() {
    rprintf("Syntax is\n");
    rprintf("\t\"xl font <col 1><row 1><col 2><row 2><setting>[<setting>...]\"\n");
    rprintf("\t\"Valid settings include\n");
    rprintf("\t\tbold\n");
    rprintf("\t\titalic\n");
    rprintf("\t\tunderine\n");
    rprintf("\t\tleft | center | right | justify\n");
    rprintf("\t\ttop | vcenter | bottom | vjustify\n");
    for (const char* l : colourLines) rprintf("%s", l);
    rprintf("\t\t<integer:  font size>\n");
    rprintf("\t\t\"Times New Roman\" | Arial | \"Courier New\" | -t <\"typeface\">\n");
    rprintf("\t\tclear (to clear current settings)\n");
}

// A size below 1 fails the command as a bad setting does.
int sizeRefused() {
    rprintf("\nError:  in \"xl font\" command, \nthe font size syntax is incorrect.\n");
    return -1;
}

void settingMessage() {
    rprintf("\nError:  in \"xl font <col 1><row 1><col 2><row 2>\" command, \nnext argument must be a valid font "
            "setting (e.g. \"bold\").\n");
}

}  // namespace

int readColour(CmdSource* src, const std::string& word, KFont& f) {
    if (fmtStartsNoCase(word, "RGB")) {
        int r = 0, g = 0, b = 0;
        if (KFont::readRGB(src, r, g, b) != 0) return -1;
        f.setRGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
        return 0;
    }
    return f.setColor(word) == 0 ? 0 : -2;
}

namespace {

// One setting of xl font into f; text and code receive the cell call
// (code 'x': nothing to set on the range). 0, or -1 after a message.
int fontSetting(CmdSource* src, int k, const std::string& tok, KFont& f, std::string& text, char& code) {
    code = 'x';
    if (k == TK_ABORT) {
        settingMessage();
        return -1;
    }
    if (k == TK_NUMBER) {
        // A size the font refuses (below 1) would make the text invisible.
        if (f.setSize(std::atoi(tok.c_str())) != 0) return sizeRefused();
        text = tok;
        code = 'n';
        return 0;
    }
    if (k == '=' || k == '~' || k == '-' || k == '_') {
        text = std::string(1, static_cast<char>(k));
        f.setUnderline(text);
        code = 'u';
        return 0;
    }
    if (!xlWordish(k)) {
        settingMessage();
        return -1;
    }
    std::string next;
    if (same(tok, "bold") || same(tok, "italic")) {
        const int k2 = xltoken(src, next);
        if (k2 == TK_ABORT) {  // stopped while looking for bold's value
            settingMessage();
            return -1;
        }
        const int on = xlWordish(k2) || k2 == TK_NUMBER ? !isNo(next) : 1;
        // Only an off word belongs to bold: "bold 1" is bold and then size 1.
        // The end of the input is not given back: the reader would hand out
        // the token before it again, "bold" once more, for ever.
        if (on) xlGiveBack(k2);
        if (same(tok, "bold")) f.setBold(on);
        else f.setItalic(on);
        text = same(tok, "bold") ? "bold" : "italic";
        code = static_cast<char>(on);
        return 0;
    }
    if (fmtStartsNoCase(tok, "underline")) {
        static const char* const words[] = {"UnderlineDouble", "UnderlineDoubleAccounting", "UnderlineNone",
                                            "UnderlineSingle", "UnderlineSingleAccounting"};
        std::string mark;
        bool named = false;
        for (const char* w : words)
            if (same(tok, w)) {
                named = true;
                // The font takes these words only as written here: another
                // spelling is refused, and the cells keep their underline.
                if (f.setUnderline(tok) != 0) {
                    rprintf("Error:  cannot set underline for font.\n");
                    return 0;
                }
                mark = f.getUnderline() ? std::string(1, f.getUnderline()) : std::string();
            }
        if (!named) {
            const int k2 = xltoken(src, next);
            if (k2 == TK_ABORT) {  // stopped while looking for the mark
                settingMessage();
                return -1;
            }
            const char c = !next.empty() ? next[0] : static_cast<char>(k2);
            if (c == '-' || c == '=' || c == '_' || c == '~') {
                mark = std::string(1, c);
            } else if ((xlWordish(k2) || k2 == TK_NUMBER) && isNo(next)) {
                // The cell call takes the empty mark as none; the word itself
                // would be read as a mark and give a single underline.
                mark.clear();
            } else {
                xlGiveBack(k2);
                mark = "-";
            }
            if (f.setUnderline(mark) != 0) rprintf("Error:  cannot set underline for font.\n");
        }
        text = mark;
        code = 'u';
        return 0;
    }
    // The two alignments: their words, how the font takes one, the refusal.
    struct Alignment {
        const char* words[4];
        int (KFont::*set)(const std::string&);
        const char* refused;
        char code;
    };
    static const Alignment alignments[] = {
        {{"left", "center", "right", "justify"}, &KFont::setHorizontal,
         "Error:  cannot set horizontal position for font.\n", 'h'},
        {{"top", "vcenter", "bottom", "vjustify"}, &KFont::setVertical,
         "Error:  cannot set vertical position for font.\n", 'v'},
    };
    for (const Alignment& a : alignments)
        for (const char* w : a.words)
            if (same(tok, w)) {
                if ((f.*a.set)(tok) != 0) rprintf("%s", a.refused);
                text = tok;
                code = a.code;
                return 0;
            }
    if (KFont::isColorName(tok)) {
        if (readColour(src, tok, f) == -1) {
            rprintf("\nError:  in \"xl font\" command, \nthe RGB color syntax is incorrect (i.e. "
                    "\"RGB(<int1>,<int2>,<int3>)\").\n");
            return -1;
        }
        text = f.getColor();
        code = 'c';
        return 0;
    }
    if (fmtStartsNoCase(tok, "pitch") || fmtStartsNoCase(tok, "point") || fmtStartsNoCase(tok, "size")) {
        const size_t head = fmtStartsNoCase(tok, "size") ? 4 : 5;
        const bool point = fmtStartsNoCase(tok, "point");
        int n = 12;
        if (tok.size() == head) {
            const int k2 = xltoken(src, next);
            if (k2 == TK_ABORT) {  // stopped while looking for the size
                settingMessage();
                return -1;
            }
            if (k2 == TK_NUMBER) n = std::atoi(next.c_str());
            else xlGiveBack(k2);
            if ((point ? f.setPoint(n) : f.setSize(n)) != 0) return sizeRefused();
        } else {
            n = std::atoi(tok.c_str() + head);
            if (f.setSize(n) != 0) return sizeRefused();
        }
        text = std::to_string(n);
        code = 'n';
        return 0;
    }
    if (same(tok, "wrap") || same(tok, "textwrap")) {
        const int k2 = xltoken(src, next);
        if (k2 == TK_ABORT) {  // stopped while looking for off
            settingMessage();
            return -1;
        }
        const bool off = k2 == TK_WORD && next == "off";
        if (!off) xlGiveBack(k2);
        text = off ? "0" : "\x01";
        code = 'w';
        return 0;
    }
    if (same(tok, "separator")) {
        std::string sep = ",";
        const int k2 = xltoken(src, next);
        if (k2 == TK_ABORT) {  // stopped while looking for the separator
            settingMessage();
            return -1;
        }
        xlGiveBack(k2);
        if (k2 == '(' && KFont::readSeparatorArg(src, sep) != 0) {
            rprintf("\nError:  in \"xl font\" command, \nthe format syntax is incorrect (i.e. "
                    "\"separator(<separator>)\").\n");
            return -1;
        }
        f.setSeparator(sep);
        if (!f.getFormatName().empty()) {
            text = f.getNumberFormat().substr(0, 75);
            code = 'F';
        }
        return 0;
    }
    if (KFont::isFormatName(tok)) {
        std::string keyword = tok;
        if (same(tok, "format") && KFont::readFormatArg(src, keyword) != 0) {
            rprintf("\nError:  in \"xl font\" command, \nthe format syntax is incorrect (i.e. \"format(<format>)\").\n");
            return -1;
        }
        f.setNumberFormat(keyword, decsgiven && prdecs <= 9 ? prdecs : 0);
        text = f.getNumberFormat().substr(0, 75);
        code = 'F';
        return 0;
    }
    if (KFont::isFontName(tok)) {
        std::string face = tok;
        if ((same(tok, "TF") || tok == "typeface") && KFont::readTypefaceArg(src, face) != 0) {
            rprintf("\nError:  in \"xl font\" command, \nthe typeface syntax is incorrect (i.e. \"TF(<typeface>)\" "
                    "or\"TF(\"<typeface>\")\").\n");
            return -1;
        }
        f.setName(face);
        text = face.substr(0, 75);
        code = 't';
        return 0;
    }
    if (tok == "clear") {
        f = KFont();
        text = "clear";
        code = 0;
        return 0;
    }
    settingMessage();
    return -1;
}

// The cells of an xl font or xl background range.
struct XlRange {
    std::string c1, c2;
    int r1 = 0, r2 = 0;
};

// xl font and xl background alike: the range when there is one (cmd words the
// refusals), then each setting to the end of the line, handed to setting as
// (kind, word, range); the first failing setting fails the command.
template <class Setting>
int rangeSettings(CmdSource* src, bool range, const char* cmd, Setting setting) {
    XlRange at;
    if (range) {
        const int r = rangeArgs(src, cmd, at.c1, at.r1, at.c2, at.r2);
        if (r != 0) return r == 1 ? 0 : -1;
    }
    for (;;) {
        std::string tok;
        const int k = xltoken(src, tok);
        // An abort is handed to the setting, which refuses it: a stopped
        // command must not read as done.
        if (k == TK_EOL || k == TK_EOF) break;
        if (setting(k, tok, at) != 0) return -1;
    }
    return 0;
}

int fontBody(CmdSource* src, bool range) {
    KFont f;
    const int r = rangeSettings(src, range, "xl font", [&](int k, const std::string& tok, const XlRange& at) {
        std::string text;
        char code = 'x';
        if (fontSetting(src, k, tok, f, text, code) != 0) return -1;
        if (range && code != 'x' && theExcel.setFormat(at.c1, at.r1, at.c2, at.r2, text, code) != 0) return -1;
        return 0;
    });
    if (r != 0) return r;
    if (!range) theExcel.setFont(f);
    return 0;
}

void backgroundSyntax() {
    rprintf("Syntax is\n");
    rprintf("\t\"xl background <col 1><row 1><col 2><row 2><setting>\"\n");
    rprintf("\t\"Valid settings include\n");
    for (const char* l : colourLines) rprintf("%s", l);
    rprintf("\t\tclear (to clear current settings)\n");
}

int backgroundBody(CmdSource* src, bool range) {
    KFont f;
    const int r = rangeSettings(src, range, "xl background", [&](int k, const std::string& tok, const XlRange& at) {
        std::string text;
        if (k != TK_ABORT && !xlWordish(k)) {
            rprintf("\nError:  in \"xl background <col 1><row 1><col 2><row 2>\" command, \nnext argument must be a "
                    "valid color setting.\n");
            return -1;
        }
        char code = 0;
        if (k != TK_ABORT && KFont::isColorName(tok)) {
            if (readColour(src, tok, f) == -1) {
                rprintf("\nError:  in \"xl background\" command, \nthe RGB color syntax is incorrect (i.e. "
                        "\"RGB(<int1>,<int2>,<int3>)\").\n");
                return -1;
            }
            text = f.getColor();
            code = 'c';
        } else if (k != TK_ABORT && tok == "clear") {
            f = KFont();
            text = "clear";
        } else {
            rprintf("\nError:  in \"xl background <col 1><row 1><col 2><row 2>\" command, \nnext argument must be a "
                    "valid background setting (e.g. \"yellow\").\n");
            return -1;
        }
        if (range && theExcel.setFormatBackground(at.c1, at.r1, at.c2, at.r2, text, code) != 0) return -1;
        return 0;
    });
    if (r != 0) return r;
    if (!range) theExcel.setBackground(f.getColor());
    return 0;
}

void borderSettingMessage() {
    rprintf("\nError:  in \"xl border <col 1><row 1><col 2><row 2>\" command, \nnext argument must be a valid border "
            "setting (e.g. \"off\").\n");
}

int borderBody(CmdSource* src) {
    std::string c1, r1, c2, r2;
    if (xlRangeArg(src, "xl border", c1, r1, c2, r2) != 0) return -1;
    XLBorderSetting s;
    for (;;) {
        std::string tok;
        const int k = xltoken(src, tok);
        if (k == TK_EOL || k == TK_EOF) break;
        if (k == TK_ABORT) {
            borderSettingMessage();
            return -1;
        }
        if (!xlWordish(k)) {
            rprintf("\nError:  in \"xl border <col 1><row 1><col 2><row 2>\" command, \nnext argument must be a valid "
                    "color setting.\n");
            return -1;
        }
        if (KFont::isColorName(tok)) {
            KFont f;
            if (readColour(src, tok, f) == -1) {
                rprintf("\nError:  in \"xl border <col 1><row 1><col 2><row 2>\" command, \nthe RGB color syntax is "
                        "incorrect (e.g. \"RGB(<int1>,<int2>,<int3>)\").\n");
                return -1;
            }
            // Black is RGB 0: given is kept apart from the value, so black is put too.
            s.color = f.getRGB();
            s.colorGiven = true;
        } else if (Excel::isBorderWeight(tok)) {
            s.weight = tok;
        } else if (Excel::isBorderLineStyle(tok)) {
            s.lineStyle = tok;
        } else if (Excel::isBorderEdge(tok)) {
            s.edge = tok;
        } else if (tok == "clear" || tok == "off" || tok == "none") {
            s.clear = "clear";
        } else {
            borderSettingMessage();
            return -1;
        }
    }
    return theExcel.CellBorder(c1, std::atoi(r1.c_str()), c2, std::atoi(r2.c_str()), s) == 0 ? 0 : -1;
}

int gridlinesBody(CmdSource* src) {
    int show = -1, settings = 0;
    std::string colour;
    bool hasColour = false;
    for (;;) {
        std::string tok;
        const int k = xltoken(src, tok, XL_LONGTEXT);
        if (!xlWordish(k)) {
            if (settings > 0 && xlEnded(k)) break;
            rprintf("\nError:  ");
            return -1;
        }
        if (tok == "false" || tok == "off" || tok == "hide") {
            show = 0;
        } else if (tok == "true" || tok == "on" || tok == "view") {
            show = 1;
        } else {
            if (!KFont::isColorName(tok)) {
                rprintf("\nError:  ");
                return -1;
            }
            KFont f;
            const int r = readColour(src, tok, f);
            if (r == -1) {
                rprintf("\nError:  in \"xl gridlines\" command, \nthe RGB color syntax is incorrect (i.e. "
                        "\"RGB(<int1>,<int2>,<int3>)\").\n");
                return -1;
            }
            if (r != 0) {
                rprintf("\nError:  ");
                return -1;
            }
            colour = std::to_string(f.getRGB());
            hasColour = true;
        }
        if (++settings == 2) break;
    }
    theExcel.setGridlines(show, hasColour ? colour.c_str() : nullptr);
    return 0;
}

// Runs a command's body; when it fails, syntax shows the usage. An exception
// from the spreadsheet ends the command with one line naming it (what).
template <class Body, class Syntax>
int guardedXl(Body body, Syntax syntax, const char* what) {
    try {
        if (body() == 0) return 0;
        syntax();
        return -1;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel %s command.\n", what);
        return -1;
    }
}

}  // namespace

int xlFont(CmdSource* src, int mode) {
    return guardedXl([&] { return fontBody(src, mode == 0); }, fontSyntax, "\"font\"");
}

int xlBackground(CmdSource* src, int mode) {
    return guardedXl([&] { return backgroundBody(src, mode == 0); }, backgroundSyntax, "\"background\"");
}

int xlBorder(CmdSource* src) {
    return guardedXl([&] { return borderBody(src); },
                     [] {
                         rprintf("Syntax is\n");
                         rprintf("\t\"xl border <col 1><row 1><col 2><row 2><setting>\"\n");
                         rprintf("\t\"Valid settings include\n");
                         rprintf("\t\t\"off\", color, style, weight, and position.\n");
                     },
                     "\"border\"");
}

int xlGridlines(CmdSource* src) {
    return guardedXl([&] { return gridlinesBody(src); },
                     [] {
                         rprintf("Syntax is\n");
                         rprintf("\txl %s [<on|off>] [<color>] \n", "gridlines");
                     },
                     "gridlines");
}
