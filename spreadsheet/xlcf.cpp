// xl cf: up to three conditional formats of a range. The command's own line
// names the range and the number of formats; each format is a line of its own
// read from the same source, so after a failure the lines still unread run as
// ordinary commands. The font words of a format are shared with the chart
// title of xl graph.
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/output.h"
#include "lang/tokens.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"

namespace {

// Parses a range, a count and that many format lines into XLConditFormatSetting records, then
// passes them to theExcel in one call, so a bad line leaves the sheet untouched. condFormatBody
// reads the command's own line, readFormat takes the condition of each format line, and
// readSections uses up the rest through the line end, which is what puts the next readFormat at
// the start of a new line. The readers look one token ahead and return what is not theirs with
// xlGiveBack. Each failure prints its own message and comes back as -1; xlCondFormat adds the
// usage text and stops exceptions.
bool isOperator(int k) { return k == '<' || k == '>' || k == '=' || k == '!'; }
bool cfStartsNoCase(const std::string& a, const char* head) {
    const size_t n = std::strlen(head);
    return a.size() >= n && strncasecmp(a.c_str(), head, n) == 0;
}

void conditionMessage() {
    rprintf("\nError:  in \"xl cf <col 1><row 1><col 2><row 2> <number of formats>\"\n              \"  value\" "
            "command, a valid condition must follow.\n");
}

// An operator of one or two characters, the first (kind first) already read.
std::string readOperator(CmdSource* src, int first) {
    // A punctuation token's kind is its own character, so it can be appended directly. For "> = 5"
    // the result is ">="; for "> 5" the 5 is given back and stays for readValue.
    std::string op(1, static_cast<char>(first)), tok;
    const int k = xltoken(src, tok);
    if (isOperator(k)) op += static_cast<char>(k);
    else xlGiveBack(k);
    return op;
}

// A cell typed as one word, letters then digits (B2, AA10): its column and row.
bool splitCell(const std::string& word, std::string& col, std::string& row) {
    size_t i = 0;
    while (i < word.size() && std::isalpha(static_cast<unsigned char>(word[i]))) ++i;
    // Accepts one to three letters followed by one to seven digits: B2 has i = 1 and one digit,
    // while a word of letters alone is refused. The digit limit also keeps the row within a long.
    if (i == 0 || i > 3 || i == word.size() || word.size() - i > 7) return false;
    for (size_t j = i; j < word.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(word[j]))) return false;
    col = word.substr(0, i);
    for (size_t j = 0; j < col.size() && j < 2; ++j) col[j] = static_cast<char>(std::toupper(col[j]));
    // Going through a number drops leading zeros, so B007 gives row 7.
    row = std::to_string(std::atol(word.c_str() + i));
    return true;
}

// A value of a condition: a cell (column:row), a negative number or the token's text.
int readValue(CmdSource* src, std::string& value, int& isCell) {
    std::string tok;
    const int k = xltoken(src, tok);
    isCell = 0;
    if (k == TK_WORD) {
        std::string col, row;
        // Cells are mostly typed as one word; the reader of cells wants the
        // column and the row apart.
        if (!splitCell(tok, col, row)) {
            // The whole word goes back first, because xlCellArg reads the column and the row from
            // the source itself.
            ungettoken();
            if (xlCellArg(src, col, row) != 0) {
                rprintf("\nError:  in \"xl cf\" command, next arguments must be \"<first column><first row>\".\n");
                return -1;
            }
        }
        // B2 becomes "B:2"; isCell tells this form apart from plain text in the same field.
        value = col + ":" + row;
        isCell = 1;
        return 0;
    }
    if (k == '-') {
        std::string num;
        // The minus sign arrives as a token of its own, so -5 is read as '-' and 5 and joined
        // again here.
        const int k2 = xltoken(src, num);
        if (k2 == TK_NUMBER) {
            value = "-" + num;
            return 0;
        }
        xlGiveBack(k2);
    }
    if (k == TK_STRING) {
        // A text stays a text for the office: quoted, with its own quotes
        // doubled. Unquoted it would be read as a name and match other cells.
        value = "\"";
        // The text a"b is stored as "a""b", outer quotes included.
        for (char ch : tok) value += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        value += '"';
        return 0;
    }
    value = tok;
    return 0;
}

// The settings after the condition: font, border and background sections.
int readSections(CmdSource* src, XLConditFormatSetting& s) {
    // The section stays in force until another section word, so several settings can follow one
    // "font".
    enum { None, Font, Border, Background } section = None;
    for (;;) {
        std::string tok;
        const int k = xltoken(src, tok);
        if (k == TK_EOL || k == TK_EOF) return 0;
        // Tested before the settings, so a section word closes the section before it. Only
        // unquoted lower-case words count.
        if (k == TK_WORD && (tok == "font" || tok == "border" || tok == "background")) {
            section = tok == "font" ? Font : tok == "border" ? Border : Background;
            continue;
        }
        // A setting needs a section before it. An abort is refused in every section, so that a
        // stopped command does not pass for a finished line.
        if (section == None || k == TK_ABORT) {
            rprintf("\nError:  in \"xl cf <col 1><row 1><col 2><row 2> <number of formats>\"\n              \"  value "
                    "...,\" command, a valid format type must follow.\n");
            return -1;
        }
        if (section == Font) {
            if (xlSectionFont(src, k, tok, s.font, "xl cf", "xl cf <col 1><row 1><col 2><row 2>") != 0) return -1;
        } else if (section == Background) {
            // The font only turns a colour word into its RGB value. It starts afresh for each
            // word, so the last word of the section decides the background.
            KFont f;
            if (xlWordish(k) && KFont::isColorName(tok)) {
                const int r = readColour(src, tok, f);
                if (r == -1) {
                    rprintf("\nError:  in \"xl cf <col 1><row 1><col 2><row 2>\" command, \nthe RGB color syntax is "
                            "incorrect (e.g. \"RGB(<int1>,<int2>,<int3>)\").\n");
                    return -1;
                }
                // A colour name the font refuses (-2) does not fail the line; the default font's
                // colour is used instead.
                if (r != 0) f = KFont();
            }
            s.background = f.getRGB();
        }
        // The words of a border section are read and change nothing.
    }
}

// One format line into s.
int readFormat(CmdSource* src, XLConditFormatSetting& s) {
    s.reset();
    s.border.color = -1;
    std::string tok;
    int k = xltoken(src, tok);
    if (!xlWordish(k) || (tok[0] != 'v' && tok[0] != 'f')) {
        rprintf("\nError:  in \"xl cf <col 1><row 1><col 2><row 2> <number of formats>\" command, \nthe next line must "
                "begin with \"value\" or \"formula\".\n");
        return -1;
    }
    // Only the first letter counts: "value" and "v" both give type "v".
    s.type = tok.substr(0, 1);
    if (s.type == "f") {
        // The condition's own formula, when one is given, as a quoted text.
        k = xltoken(src, tok, XL_LONGTEXT);
        // The formula is optional: any other token is given back, so that readSections sees the
        // section word or the line end.
        if (k == TK_STRING) s.formula1 = tok;
        else xlGiveBack(k);
        return readSections(src, s);
    }
    k = xltoken(src, tok);
    if (!isOperator(k)) {
        conditionMessage();
        return -1;
    }
    s.conditionOperator = readOperator(src, k);
    if (readValue(src, s.formula1, s.formula1IsCell) != 0) return -1;
    k = xltoken(src, tok);
    if (isOperator(k)) {
        const std::string second = readOperator(src, k);
        if (readValue(src, s.formula2, s.formula2IsCell) != 0) return -1;
        const std::string& first = s.conditionOperator;
        // Two comparisons in opposite directions become one mark, with or without '=': "> 1 < 5"
        // gives "><" and "< 1 > 5" gives "<>", with 1 in formula1 and 5 in formula2. Both flags
        // are computed before conditionOperator changes, since first refers to that same string.
        const bool below = first == "<" || first == "<=", above = first == ">" || first == ">=";
        if (below && (second == ">" || second == ">=")) s.conditionOperator = "<>";
        else if (above && (second == "<" || second == "<=")) s.conditionOperator = "><";
    } else if (xlWordish(k) && tok != "font" && tok != "border" && tok != "background") {
        conditionMessage();
        return -1;
    } else {
        xlGiveBack(k);
        // The end of the input is not given back, so the line is complete here; a last format line
        // needs no line end.
        if (k == TK_EOF) return 0;
    }
    return readSections(src, s);
}

int condFormatBody(CmdSource* src) {
    // The array's size is the upper limit checked for n below; raising one means raising the
    // other.
    XLConditFormatSetting records[3];
    std::string c1, r1, c2, r2;
    if (xlRangeArg(src, "xl cf", c1, r1, c2, r2) != 0) return -1;
    std::string tok;
    int k = xltoken(src, tok);
    // A token that is no number counts as 0 and is refused by the same range check.
    const long n = k == TK_NUMBER ? std::strtol(tok.c_str(), nullptr, 10) : 0;
    if (n < 1 || n > 3) {
        rprintf("\nError:  in \"xl cf <col 1><row 1><col 2><row 2>\" command, \nnext argument must be a valid number "
                "of formats, between 1 and 3.\n");
        return -1;
    }
    // This also uses up the line end, so the first readFormat starts on the next line.
    k = xltoken(src, tok);
    if (k != TK_EOL && k != TK_EOF) {
        rprintf("\nError:  in \"xl cf <col 1><row 1><col 2><row 2> <number of formats>\" command, \nthere are extra "
                "words where a new line should begin.\n");
        return -1;
    }
    for (long j = 0; j < n; ++j)
        if (readFormat(src, records[j]) != 0) return -1;
    return theExcel.ConditionalFormat(c1, std::atoi(r1.c_str()), c2, std::atoi(r2.c_str()), static_cast<unsigned>(n),
                                      records) == 0
               ? 0
               : -1;
}

}  // namespace

// Applies one setting and returns 0, or prints a message and returns -1. The order of the tests
// matters: the underline branch takes any word starting with a small n or f, so colour and font
// names must be tried before it. Further tokens are read only for an RGB form or a bare size word.
int xlSectionFont(CmdSource* src, int kind, const std::string& tok, KFont& f, const char* cmd, const char* rgbcmd) {
    auto sizeRefused = [&] {
        rprintf("\nError:  in \"%s\" command, \nthe font size syntax is incorrect.\n", cmd);
        return -1;
    };
    const bool word = xlWordish(kind);
    if (word && KFont::isColorName(tok)) {
        const int r = readColour(src, tok, f);
        // A refused colour name (-2) matches neither test and falls through to the general font
        // message at the end.
        if (r == 0) return 0;
        if (r == -1) {
            rprintf("\nError:  in \"%s\" command, \nthe RGB color syntax is incorrect (e.g. "
                    "\"RGB(<int1>,<int2>,<int3>)\").\n",
                    rgbcmd);
            return -1;
        }
    } else if (word && KFont::isFontName(tok)) {
        f.setName(tok);
        return 0;
    } else if (word && tok == "bold") {
        // Bold and italic are only switched on here; the word after them is read as a setting of
        // its own.
        f.setBold(1);
        return 0;
    } else if (word && tok == "italic") {
        f.setItalic(1);
        return 0;
    } else if (kind == '-' || kind == '_' || kind == '=' || kind == '~' ||
               (word && (cfStartsNoCase(tok, "underline") || tok[0] == '-' || tok[0] == '_' || tok[0] == '=' ||
                         tok[0] == '~' || tok[0] == 'n' || tok[0] == 'f'))) {
        static const char* const words[] = {"UnderlineDouble", "UnderlineDoubleAccounting", "UnderlineNone",
                                            "UnderlineSingle", "UnderlineSingleAccounting"};
        const char c = word ? tok[0] : static_cast<char>(kind);
        // A single underline is the default. "underline =" therefore sets "-" first, and the "="
        // then comes in as the next token and replaces it.
        std::string mark = "-";
        if (c == '-' || c == '=' || c == '_' || c == '~') mark = std::string(1, c);
        else if (tok == "no" || tok == "false") mark.clear();
        // The comparison ignores case but stores the table's spelling, the one the font accepts:
        // "underlinedouble" becomes "UnderlineDouble".
        for (const char* w : words)
            if (strcasecmp(tok.c_str(), w) == 0) mark = w;
        f.setUnderline(mark);
        return 0;
    } else if (kind == TK_NUMBER) {
        return f.setSize(std::atoi(tok.c_str())) == 0 ? 0 : sizeRefused();
    } else if (word && (cfStartsNoCase(tok, "pitch") || cfStartsNoCase(tok, "point") || cfStartsNoCase(tok, "size"))) {
        const size_t head = cfStartsNoCase(tok, "size") ? 4 : 5;
        const bool point = cfStartsNoCase(tok, "point");
        if (tok.size() == head) {
            std::string next;
            // A bare size word without a number means 12: in "size bold" the size is 12 and "bold"
            // goes back for the caller's loop.
            int n = 12;
            const int k2 = xltoken(src, next);
            if (k2 == TK_NUMBER) n = std::atoi(next.c_str());
            else xlGiveBack(k2);
            return (point ? f.setPoint(n) : f.setSize(n)) == 0 ? 0 : sizeRefused();
        }
        // A size attached to "size" needs at least two characters: "size10" passes.
        if (head == 4 && tok.size() < 6) return sizeRefused();
        // The number starts right after the word: "pitch14" is read from offset 5 and gives 14.
        return f.setSize(std::atoi(tok.c_str() + head)) == 0 ? 0 : sizeRefused();
    }
    rprintf("\nError:  in \"%s\" command, \nthe font syntax is incorrect.\n", cmd);
    return -1;
}

int xlCondFormat(CmdSource* src) {
    try {
        // The usage follows the specific message already printed; an exception gets its single
        // line without the usage.
        if (condFormatBody(src) == 0) return 0;
        rprintf("Syntax is\n");
        rprintf("\t\"xl cf <col 1><row 1><col 2><row 2><number of formats, 1 to 3>\"\n");
        rprintf("\tfollowed by one line a format:\n");
        rprintf("\t\t\"value <op> <value> [<op> <value>] [font <settings>] [border <settings>] [background <color>]\"\n");
        rprintf("\t\t\"formula [\"<formula>\"] [font <settings>] [border <settings>] [background <color>]\"\n");
        rprintf("\twhere <op> is ==, !=, >, >=, < or <=, and a <value> is a number or a cell.\n");
        return -1;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel \"cf\" command.\n");
        return -1;
    }
}
