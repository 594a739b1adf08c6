// xl graph: a chart sheet drawn from up to 30 runs of cells of the open
// worksheet, over the print dates, with the graph titles of the command
// language; while a chart sheet is open, its title and the title's font
// instead. xl chart is an accepted word that does nothing.
#include <cstdlib>
#include <string>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"

namespace {

// The chart sheet's title: set with its font, or read back as the last string.
int titleBody(CmdSource* src) {
    const char* invalid = "\nError:  in \"xl graph title\" command, the next argument must be valid.\n";
    std::string tok;
    int k = xltoken(src, tok);
    if (!xlWordish(k) || tok != "title") {
        rprintf("\nError:  in \"xl graph\" command, the next argument must be valid.\n");
        return -1;
    }
    std::string text;
    k = xltoken(src, text);
    if (k == TK_EOL || k == TK_EOF) {
        std::string title;
        if (theExcel.setGraphTitle(title, KFont()) != 0) {
            rprintf("\nError:  in \"xl graph title\" command, a valid chart must be active.\n");
            return -1;
        }
        theExcel.setLastString(title);
        return 0;
    }
    if (!xlWordish(k)) {
        rprintf("%s", invalid);
        return -1;
    }
    KFont font;
    k = xltoken(src, tok);
    if (k == TK_WORD && tok == "font") {
        for (;;) {
            k = xltoken(src, tok);
            if (k == TK_EOL || k == TK_EOF) break;
            if (xlSectionFont(src, k, tok, font, "xl gr title", "xl gr title") != 0) return -1;
        }
    } else if (k != TK_EOF && k != TK_ABORT) {
        ungettoken();
    }
    if (theExcel.setGraphTitle(text, font) != 0) {
        rprintf("%s", invalid);
        return -1;
    }
    return 0;
}

// The chart from the runs of cells. 27: the line ended before any cell.
int graphBody(CmdSource* src) {
    XLSeries series[XL_MAXSERIES];
    int count = 0;
    std::string tok;
    for (;;) {
        std::string col, row;
        int kind = 0;
        if (xlColumnArg(src, col, kind) != 0) {
            if (count == 0 && xlEnded(kind) && kind != TK_ABORT) return 27;
            rprintf("\nError:  in \"xl graph\" command, the next argument must be \"column\".\n");
            return -1;
        }
        if (xlRowArg(src, row, kind) != 0) {
            rprintf("\nError:  in \"xl graph <column>\" command, the next argument must be \"row\".\n");
            return -1;
        }
        if (count == XL_MAXSERIES) {
            rprintf("\nError:  in \"xl graph <col 1> <row 1>...<column N> <row N> <direction>\"\n");
            rprintf("too many series have been entered.  The limit is %d series.\n", XL_MAXSERIES);
            return -1;
        }
        series[count].startColumn = col;
        series[count].startRow = std::atoi(row.c_str());
        ++count;
        // A word that is no direction, or a number that can be a column,
        // starts the next run; another number is left to be refused where the
        // direction belongs.
        const int k = xltoken(src, tok);
        xlGiveBack(k);
        if (k == TK_NUMBER) {
            if (xlColumnNumber(tok)) continue;
            break;
        }
        if (!xlWordish(k) || tok == "left" || tok == "right" || tok == "up" || tok == "down") break;
    }
    std::string direction;
    if (!xlWordish(xltoken(src, direction))) {
        rprintf("\nError:  in \"xl graph <col 1><row 1>...<col N><row N>\" command, the next argument must "
                "\nindicate the direction of the data (\"right\" or \"down\").\n");
        return -1;
    }
    KDate first(tdates[0]), last(tdates[1]);
    const int read = xlDatesArg(src, first, last);
    const int periods = read < 0 ? 0 : (last - first) + 1;
    if (periods <= 0) {
        rprintf("\nError:  in \"xl graph <col 1> <row 1>...<column N> <row N> <direction> <start date><end date>\"\n");
        rprintf("valid dates must be presented.\n");
        return -1;
    }
    const char d = direction[0];
    if (d != 'd' && d != 'r') {
        rprintf("Error:  In xl graph, direction must be \"right\" or \"down\".\n");
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        XLSeries& s = series[i];
        s.endColumn = d == 'd' ? s.startColumn : Excel::ColOffset(s.startColumn, periods);
        s.endRow = d == 'd' ? s.startRow + periods : s.startRow;
    }
    if (!xlWordish(xltoken(src, tok))) {
        rprintf("\nError:  in \"xl graph <col 1> <row 1>...<column N> <row N> <direction> <start date><end date>\" "
                "command, \nthe next argument must be a valid graph setting (i.e. \"line\").\n");
        return -1;
    }
    const int type = Excel::chartTypeCode(tok);
    if (type == -1) {
        rprintf("\nError:  in xl graph, the graph type is not valid.\n");
        return -1;
    }
    std::string title = titlebuf;
    if (!subtitlebuf.empty()) title += "\n" + subtitlebuf;
    return theExcel.setGraph(series, type, title, "", vaxtitlebuf, subtitlebuf, direction) == 0 ? 0 : -1;
}

}  // namespace

int xlGraph(CmdSource* src) {
    if (theExcel.openSheetKind() == 2) {
        try {
            return titleBody(src) == 0 ? 0 : -1;
        } catch (const std::exception&) {
            rprintf("\nError:  in Excel \"graph\" command.\n");
            return -1;
        }
    }
    try {
        const int r = graphBody(src);
        if (r == 0) return 0;
        rprintf("Syntax is\n");
        rprintf("\txl graph <col 1> <row 1>...<column N> <row N> <direction> <start date><end date>\n");
        return r == 27 ? 27 : -1;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel \"graph\" command.\n");
        return -1;
    }
}

int xlChart(CmdSource*) { return 0; }
