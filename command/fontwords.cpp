// The window font and colour words. Each word reads one value token; the
// results-pane words change mainfont, the editor words edfont, and the window
// shows the change at once through the setters of command/windowfonts.h.
// Headless, the change is stored and echoed like any other option.
#include "command/fontwords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "lang/output.h"
#include "lang/tokens.h"
#include "lang/windowfonts.h"
#include "spreadsheet/kfont.h"

namespace {

enum class Kind { Name, Size, Color, Back, Bold, Italic, Underline, StrikeOut, AutoSize };

struct FontWord {
    const char* word;
    FontTarget target;
    Kind kind;
    const char* echo;  // the present setting, printed after a change or an error
};

constexpr FontWord words[] = {
    {"mainfontname", FontTarget::Results, Kind::Name, "Main window font name is \"%s.\"\n"},
    {"edfontname", FontTarget::Editors, Kind::Name, "Editor window font name is \"%s.\"\n"},
    {"mainfontsize", FontTarget::Results, Kind::Size, "Main window font size is \"%d.\"\n"},
    {"edfontsize", FontTarget::Editors, Kind::Size, "Editor font size is \"%d.\"\n"},
    {"mainfontcolor", FontTarget::Results, Kind::Color, "Main window font color is \"%d.\"\n"},
    {"maincolor", FontTarget::Results, Kind::Back, "Main window color is \"%d.\"\n"},
    {"edfontcolor", FontTarget::Editors, Kind::Color, "Editor window font color is \"%d.\"\n"},
    {"edcolor", FontTarget::Editors, Kind::Back, "Editor window color is \"%d.\"\n"},
    {"mainautofontsize", FontTarget::Results, Kind::AutoSize, "mainautofontsize setting is \"%d.\"\n"},
    {"mainfontbold", FontTarget::Results, Kind::Bold, "Main window font bold setting is \"%d.\"\n"},
    {"mainfontitalic", FontTarget::Results, Kind::Italic, "Main window font italic setting is \"%d.\"\n"},
    {"mainfontunderline", FontTarget::Results, Kind::Underline, "Main window font underline setting is \"%d.\"\n"},
    {"mainfontstrikeout", FontTarget::Results, Kind::StrikeOut, "Main window font strikeout setting is \"%d.\"\n"},
    {"edfontbold", FontTarget::Editors, Kind::Bold, "Editor window font bold setting is \"%d.\"\n"},
    {"edfontitalic", FontTarget::Editors, Kind::Italic, "Editor window font italic setting is \"%d.\"\n"},
    {"edfontunderline", FontTarget::Editors, Kind::Underline, "Editor window font underline setting is \"%d.\"\n"},
    {"edfontstrikeout", FontTarget::Editors, Kind::StrikeOut, "Editor window font strikeout setting is \"%d.\"\n"},
};

const FontWord* findword(const char* keyword) {
    for (const FontWord& w : words)
        if (std::strcmp(w.word, keyword) == 0) return &w;
    return nullptr;
}

// The style flag of a kind, writable or not as the font is.
template <class Font>
auto styleflag(Font& f, Kind k) -> decltype(&f.bold) {
    // Only the four style kinds reach here.
    switch (k) {
    case Kind::Bold: return &f.bold;
    case Kind::Italic: return &f.italic;
    case Kind::Underline: return &f.underline;
    case Kind::StrikeOut: return &f.strikeout;
    default: return nullptr;
    }
}

void echo(const FontWord& w) {
    const FontState& f = w.target == FontTarget::Results ? mainfont : edfont;
    switch (w.kind) {
    case Kind::Name: rprintf(w.echo, f.name.c_str()); break;
    case Kind::Size: rprintf(w.echo, f.size); break;
    case Kind::Color: rprintf(w.echo, f.color); break;
    case Kind::Back: rprintf(w.echo, f.background); break;
    case Kind::AutoSize: rprintf(w.echo, mainautofontsize ? 1 : 0); break;
    default: rprintf(w.echo, *styleflag(f, w.kind) ? 1 : 0); break;
    }
}

// A number token as an int; far-out values stop at the ends of the range
// rather than wrap.
int tokenint(const char* tok) {
    const double v = std::strtod(tok, nullptr);
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

bool isword(int k) { return k == TK_WORD || k == TK_STRING; }

// The colour of a number, a colour name or RGB(r,g,b). 0, 1 for a token that
// is no colour, or -1 after the RGB message.
int readcolor(CmdSource* src, int k, const char* tok, const char* word, int& color) {
    if (k == TK_NUMBER) {
        color = tokenint(tok);
        return 0;
    }
    if (!isword(k)) return 1;
    KFont font;
    if (strcasecmp(tok, "RGB") == 0) {
        int r = 0, g = 0, b = 0;
        if (KFont::readRGB(src, r, g, b) != 0) {
            rprintf("\nError:  in \"%s\" command, \nthe RGB color syntax is incorrect "
                    "(e.g. \"RGB(<int1>,<int2>,<int3>)\").\n",
                    word);
            return -1;
        }
        font.setRGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    } else if (!KFont::isColorName(tok) || font.setColor(tok) != 0) {
        return 1;
    }
    color = std::atoi(font.getColor().c_str());
    return 0;
}

}  // namespace

CmdStatus fontwordcmd(CmdSource* src, const CmdEntry& e) {
    const FontWord* w = findword(e.word);
    if (!w) return CMD_ERR;
    // The word as typed: the reader still holds it. Only the whole word
    // chooses a setting (mainautofontsize excepted); an abbreviation that the
    // table accepts reads its value and changes nothing.
    const std::string typed = lasttoken;
    const bool whole = typed == e.word || w->kind == Kind::AutoSize;

    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    const int k = gettoken(tok, fp, 0, LINEBUF_SIZE - 2);
    if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) return CMD_OK;

    FontState f = w->target == FontTarget::Results ? mainfont : edfont;
    bool autosize = mainautofontsize;
    bool bad = false;  // a token that this word does not take
    switch (w->kind) {
    case Kind::Name: {
        KFont font;
        if (isword(k) && KFont::isFontName(tok)) {
            font.setName(tok);
            f.name = font.getName();
        } else {
            bad = true;
        }
        break;
    }
    case Kind::Size: {
        if (k != TK_NUMBER) {
            bad = true;
            break;
        }
        KFont font;
        font.setPoint(tokenint(tok));
        f.size = font.getPoint();
        break;
    }
    case Kind::Color:
    case Kind::Back: {
        int color = 0;
        const int r = readcolor(src, k, tok, typed.c_str(), color);
        if (r < 0) {
            if (whole) echo(*w);
            return CMD_ERR;
        }
        if (r > 0)
            bad = true;
        else
            (w->kind == Kind::Color ? f.color : f.background) = color;
        break;
    }
    case Kind::AutoSize:
        if (k == TK_NUMBER) {
            autosize = tokenint(tok) != 0;
        } else if (k == TK_WORD && (tok[0] == 'y' || tok[0] == 'n')) {
            autosize = tok[0] == 'y';
        } else if (k == TK_WORD) {
            rprintf("Error:  mainautofontsize %s is not legal.  mainautofontsize setting is %d.\n", tok,
                    mainautofontsize ? 1 : 0);
            echo(*w);
            return CMD_ERR;
        } else {
            bad = true;
        }
        break;
    default:
        if (k == TK_NUMBER)
            *styleflag(f, w->kind) = tokenint(tok) != 0;
        else if (isword(k))
            *styleflag(f, w->kind) = tok[0] == 'y' || tok[0] == 't' || std::strcmp(tok, "on") == 0;
        else
            bad = true;
        break;
    }
    if (bad) {
        skipline(fp);
        rprintf("Error:  in %s specification.\n  ", w->kind == Kind::AutoSize ? e.word : typed.c_str());
        if (whole) echo(*w);
        return CMD_ERR;
    }
    if (!whole) return CMD_OK;
    if (w->kind == Kind::AutoSize)
        setmainautofontsize(autosize);
    else if (w->target == FontTarget::Results)
        setmainfont(f);
    else
        setedfont(f);
    if (addprintflag) echo(*w);
    return CMD_OK;
}
