// The graph option commands: titles, legend, fixed axis values, axis labels,
// automatic printing, the series line styles and titles taken by number from a
// title file. They only set the option globals that the graph command reads.
#include "command/graphopts.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "platform/paths.h"
#include "lang/savefiles.h"

namespace {


// Says whether a character ends a text read. The value -1 must count as an end, or the loop in
// readtext would not stop when the input runs out.
bool endofread(int c) { return c == '\n' || c == -1 || c == 18 || c == 27; }

// The rest of the line after blanks and tabs, at most max characters; the rest
// of a longer line is read and dropped. Trailing blanks and tabs are removed.
std::string readtext(FILE* in, size_t max) {
    int c = chop(in);
    while (c == ' ' || c == '\t') c = chop(in);
    std::string text;
    while (!endofread(c)) {
        // Characters past max are still read, so the tail of a long line is not left behind to be
        // taken as the next command.
        if (text.size() < max) text.push_back(static_cast<char>(c));
        c = chop(in);
    }
    // The carriage return of a CRLF line goes first, so that blanks in front of it are at the end
    // when rtrim runs.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    rtrim(text);
    return text;
}

// The title file of gtfile: its handle and where each of its lines starts.
struct TitleFile {
    // Null means that no title file is in use, which is what gtitlecmd tests.
    FILE* fp = nullptr;
    std::vector<long> starts;  // line starts, then the file length
    void close() {
        if (fp) std::fclose(fp);
        fp = nullptr;
        starts.clear();
    }
    // The closing file length is not a line, hence the minus one. A file holding "a\nb\n" gives
    // starts 0, 2, 4, 4 and so three lines, the third one empty.
    long lines() const { return starts.empty() ? 0 : static_cast<long>(starts.size()) - 1; }
} gtitlefile;

// Caps the line starts; the file length is added on top. Text after the last start belongs to that
// line, but gtitlecmd stops at its newline anyway.
constexpr size_t MAXTITLELINES = 3999;

struct ColorName {
    const char* name;
    int value;
};
// Colour words of the line command, value = red + 256 * green + 65536 * blue.
const ColorName colornames[] = {
    {"black", 0},          {"maroon", 128},        {"green", 32768},       {"olive", 32896},
    {"navy", 8388608},     {"purple", 8388736},    {"teal", 8421376},      {"gray", 8421504},
    {"dkgray", 8421504},   {"red", 238},           {"lime", 65280},        {"yellow", 65535},
    {"blue", 16711680},    {"fuchsia", 16711935},  {"aqua", 16776960},     {"ltgray", 13158600},
    {"white", 16777215},   {"lavender", 16443110}, {"brown", 2763429},     {"sienna", 2970272},
    {"orange", 42495},     {"tomato", 4678655},    {"coral", 5275647},     {"hotpink", 11823615},
    {"azure", 16777200},   {"skyblue", 15123335},  {"gold", 55295},        {"dkred", 139},
    {"darkred", 139},      {"blood", 139},         {"ltred", 7295485},     {"lightred", 7295485},
    {"dkblue", 9109504},   {"darkblue", 9109504},  {"ltblue", 16436871},   {"lightblue", 16436871},
    {"dkgreen", 35584},    {"darkgreen", 35584},   {"ltgreen", 10157978},  {"lightgreen", 10157978},
    {"seagreen", 10485588}, {"chartreuse", 65407}, {"midnight", 7346457},  {"chocolate", 2508191},
    {"slategray", 9470064}, {"forest", 2263842},   {"turquoise", 13422920}, {"pumpkin", 2850256},
};

// Looks a colour word up without regard to case. An unknown word gives 0, the same value as black,
// so the caller cannot tell the two apart.
int colorvalue(const char* word) {
    std::string w = word;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const ColorName& c : colornames)
        if (w == c.name) return c.value;
    return 0;
}

// Indexes linestyles with no check of its own, so callers must pass a number from 1 to 7.
void printlinestyle(int n) {
    const LineStyle& s = linestyles[n];
    rprintf("Current \"line\" settings are:\n");
    rprintf("line %d %8d %2d %c %2d %2d %6.3f %6.3f\n", n, s.color, s.width, s.mark, s.penstyle, s.barfill,
            static_cast<double>(s.left), static_cast<double>(s.right));
}

// Reads the fixed values of one axis into the caller's array and count, which serves both hrange
// and vrange. The word off sets the count to 0 and leaves the old values in place; other input
// that is not a number is an error that changes neither.
int rangecmd(CmdSource* src, float* values, int& count) {
    FILE* in = fpof(src);
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, in, 0, 78);
    if (k == TK_NUMBER || k == '-') {
        // The token was read only to see whether a number or a minus sign follows. It is put back
        // so that getnum can read the whole signed value.
        ungettoken();
        values[0] = static_cast<float>(getnum(in));
        count = 1;
        // Stops at MAXRANGE so that the array is not overrun. The first token that is not a number
        // also ends the list.
        while (count < MAXRANGE) {
            k = gettoken(tok, in, 0, 78);
            if (k != TK_NUMBER && k != '-') break;
            ungettoken();
            values[count++] = static_cast<float>(getnum(in));
        }
    } else if (k == TK_WORD && std::strcmp(tok, "off") == 0) {
        count = 0;
    } else {
        rprintf("\r\nError in vrange; see Help for plots.\r\n");
        return CMD_ERR;
    }
    echoline(0, 'a', 0);
    return CMD_OK;
}

}  // namespace

CmdStatus titlecmd(CmdSource* src, const CmdEntry&) {
    // A line with nothing but blanks gives an empty text and so clears the title.
    titlebuf = readtext(fpof(src), MAXTITLE);
    echoline(0, 'b', 0);
    return CMD_OK;
}

CmdStatus subtitlecmd(CmdSource* src, const CmdEntry&) {
    subtitlebuf = readtext(fpof(src), MAXSUBTITLE);
    echoline(0, 'a', 0);
    return CMD_OK;
}

CmdStatus vaxtitlecmd(CmdSource* src, const CmdEntry&) {
    vaxtitlebuf = readtext(fpof(src), MAXVAXTITLE);
    echoline(0, 'a', 0);
    return CMD_OK;
}

CmdStatus legendcmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char tok[LINEBUF_SIZE];
    // Set before reading, so that the bare command turns the legend on.
    legend = 'y';
    if (gettoken(tok, in, 0, 78) == TK_WORD) {
        // Words other than off count by their first letter. The position is read only after such a
        // word, and without a second word legendpos keeps its value.
        legend = std::strcmp(tok, "off") == 0 ? 'n' : tok[0];
        if (gettoken(tok, in, 0, 78) == TK_WORD) legendpos = tok[0];
    }
    return CMD_OK;
}

CmdStatus rangecmd(CmdSource* src, const CmdEntry& e) {
    // The table entry's k1 picks the axis: 'h' means hrange and anything else vrange. The argument
    // list selects the three-parameter overload above.
    return e.k1 == 'h' ? rangecmd(src, hrange, hrangecount) : rangecmd(src, vrange, vrangecount);
}

CmdStatus vaxlabcmd(CmdSource* src, const CmdEntry&) {
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_WORD) {
        // Only the start of the word is compared, in either case, so Inside gives 'i' and OUTER
        // gives 'o'.
        if (strncasecmp(tok, "in", 2) == 0)
            vaxlab = 'i';
        else if (strncasecmp(tok, "out", 3) == 0)
            vaxlab = 'o';
        else {
            rprintf("Usage: vaxlab <in | out>\r\n");
            return CMD_ERR;
        }
        echoline(0, 'a', 0);
        return CMD_OK;
    }
    rprintf("Usage: vaxlab <in | out>\r\n");
    return CMD_OK;
}

CmdStatus autoprintcmd(CmdSource* src, const CmdEntry&) {
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fpof(src), 0, 78);
    // Only the first letter counts and it must be lower case: yes is taken, Yes is refused.
    if (k == TK_WORD && (tok[0] == 'y' || tok[0] == 'n')) {
        autoprint = tok[0];
        return CMD_OK;
    }
    rprintf("Usage is\n  autoprint  <y|n>\n");
    return CMD_ERR;
}

// Reads a line number from 1 to 7 and then its settings in fixed order: colour, width, mark, pen
// style, bar fill, left, right. The line may end after any of them. With the number alone, the
// present settings are printed instead.
CmdStatus linecmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char tok[LINEBUF_SIZE];
    int n = 0;
    int k = gettoken(tok, in, 0, 78);
    // Captures by reference, so it acts on the latest k and n at the moment of the failure. A line
    // that has simply ended is no error here.
    auto errortail = [&]() -> CmdStatus {
        if (k == TK_EOL) return CMD_OK;
        rprintf("Usage: line <number> <color> <width> <mark> <style> <barfill> <left> <right>\n");
        rprintf("Create line commands with Graph | Settings and 'Save to File'.\n");
        if (n >= 1 && n <= 7) printlinestyle(n);
        // Skipping after the line end has been read would swallow the following line.
        if (k != TK_EOL && k != TK_EOF) skipline(in);
        return CMD_ERR;
    };
    if (k != TK_NUMBER) return k == TK_EOL || k == TK_EOF ? CMD_OK : errortail();
    n = texttoint(tok);
    if (n < 1 || n > 7) {
        rprintf("\nError: in line command, number must fall between 1 and 7.\n");
        return errortail();
    }
    LineStyle& s = linestyles[n];
    k = gettoken(tok, in, 0, 78);
    if (k == TK_NUMBER)
        s.color = texttoint(tok);
    else if (k == TK_WORD)
        s.color = colorvalue(tok);
    else if (k == TK_EOL || k == TK_EOF) {
        printlinestyle(n);
        return CMD_OK;
    } else
        return errortail();
    // Each item is stored as soon as it is read; a line end keeps what was set.
    auto number = [&](double& v) -> int {
        // Returns 1 with v filled, 0 at the end of the line and -1 for another kind of token.
        // Callers turn 0 into CMD_OK and -1 into the usage message.
        k = gettoken(tok, in, 0, 78);
        if (k == TK_EOL || k == TK_EOF) return 0;
        if (k != TK_NUMBER) return -1;
        v = texttodouble(tok);
        return 1;
    };
    double v = 0;
    int r = number(v);
    if (r <= 0) return r == 0 ? CMD_OK : errortail();
    s.width = static_cast<int32_t>(v);
    k = gettoken(tok, in, 0, 78);
    if (k == TK_EOL || k == TK_EOF) return CMD_OK;
    // Any token will do here, and just its first character is kept.
    s.mark = tok[0];
    if ((r = number(v)) <= 0) return r == 0 ? CMD_OK : errortail();
    // Goes through int first, since converting an out-of-range double straight to uint8_t is
    // undefined; from int it wraps, so 256 becomes 0.
    s.penstyle = static_cast<uint8_t>(static_cast<int>(v));
    if ((r = number(v)) <= 0) return r == 0 ? CMD_OK : errortail();
    int fill = static_cast<int>(v);
    // Folds higher fill numbers into lower ones: 8 becomes 4, 9 becomes 5, and 10 or more becomes
    // 7. The rest are stored as given.
    s.barfill = static_cast<uint8_t>(fill == 8 ? 4 : fill == 9 ? 5 : fill > 9 ? 7 : fill);
    if ((r = number(v)) <= 0) return r == 0 ? CMD_OK : errortail();
    s.left = static_cast<float>(v);
    if ((r = number(v)) <= 0) return r == 0 ? CMD_OK : errortail();
    s.right = static_cast<float>(v);
    return CMD_OK;
}

CmdStatus gtfilecmd(CmdSource* src, const CmdEntry&) {
    char tok[LINEBUF_SIZE];
    // The stub file's name runs to the next blank, quoted or not (sub/t.txt).
    int k = getpathtoken(tok, fpof(src), 260);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("\r\nUsage: gtfile <stubfile||off>\r\n");
        return CMD_ERR;
    }
    // The old file is closed before the new one is tried, so both off and a failed open leave no
    // title file in use.
    gtitlefile.close();
    // A quoted "off" arrives as TK_STRING and is opened as a file of that name.
    if (k == TK_WORD && std::strcmp(tok, "off") == 0) return CMD_OK;
    // hostfopen gives no file for a folder.
    gtitlefile.fp = hostfopen(tok, "rb");
    if (!gtitlefile.fp) {
        rprintf("\r\nUsage: gtfile <stubfile||off>\r\n");
        return CMD_ERR;
    }
    gtitlefile.starts.push_back(0);
    long pos = 0;
    int c;
    while ((c = std::fgetc(gtitlefile.fp)) != EOF) {
        ++pos;
        if (c == '\n' && gtitlefile.starts.size() < MAXTITLELINES) gtitlefile.starts.push_back(pos);
    }
    // The end entry is added even for an empty file, which then has starts 0, 0 and one empty
    // line.
    gtitlefile.starts.push_back(pos);
    return CMD_OK;
}

CmdStatus gtitlecmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    if (!gtitlefile.fp) {
        rprintf("\r\nuse gtfile first\r\n");
        rprintf("\r\nUsage: gtitle <number>\r\n");
        return CMD_ERR;
    }
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, in, 0, 78);
    // A missing or non-numeric token becomes 0, which the range check below refuses.
    long n = k == TK_NUMBER ? texttoint(tok) : 0;
    if (n < 1 || n > gtitlefile.lines()) {
        rprintf("\r\nUsage: gtitle <number>\r\n");
        if (k != TK_EOL && k != TK_EOF) skipline(in);
        return CMD_ERR;
    }
    bool show = false;
    k = gettoken(tok, in, 0, 78);
    // A second word starting with p, as in "gtitle 3 print", shows the chosen title.
    if (k == TK_WORD && tok[0] == 'p') show = true;
    if (k != TK_EOL && k != TK_EOF) skipline(in);

    std::string raw;
    // Lines are numbered from 1 but starts from 0. The seek also clears the end-of-file state left
    // by the scan in gtfilecmd.
    std::fseek(gtitlefile.fp, gtitlefile.starts[static_cast<size_t>(n - 1)], SEEK_SET);
    int c;
    while (raw.size() < 80 && (c = std::fgetc(gtitlefile.fp)) != EOF && c != '\n') raw.push_back(static_cast<char>(c));
    std::string title;
    for (char ch : raw) {
        // A '#' starts a remark that is not part of the title, and tabs become blanks: "Sales\tby
        // year # draft" gives "Sales by year".
        if (ch == '#' || ch == '\r') break;
        title.push_back(ch == '\t' ? ' ' : ch);
    }
    rtrim(title);
    titlebuf = title;
    if (show) rprintf("\r\nti %s\r\n", titlebuf.c_str());
    // A saved script sets the same title with a title command of its own.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // The two save files are independent, and each needs both its flag and an open file.
    if (saveflag == 'y' && savefp) std::fprintf(savefp, "ti %s\n", raw.c_str());
    if (annsaveflag == 'y' && annsavefp) std::fprintf(annsavefp, "ti %s\n", raw.c_str());
    return CMD_OK;
}
