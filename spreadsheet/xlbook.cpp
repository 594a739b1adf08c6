// The xl sub-commands of the application, workbooks and sheets: open, create,
// save and name. Each reads its words and hands the work to theExcel, whose
// methods report what is not open.
#include "lang/output.h"
#include "lang/tokens.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/filearg.h"
#include "spreadsheet/xlcmd.h"

namespace {

bool ended(int k) { return k == TK_EOL || k == TK_EOF; }
bool wordish(int k) { return k == TK_WORD || k == TK_STRING; }
bool isWs(const std::string& t) { return t == "worksheet" || t == "ws"; }
bool isCh(const std::string& t) { return t == "chart" || t == "ch"; }

// The rest of a line whose last token was not its end is passed over; a
// token pushed back goes with it.
void skiprest(CmdSource* src, int lastkind) {
    if (ended(lastkind)) return;
    tokenback = 0;
    skipline(fpof(src));
}

}  // namespace

int xlOpen(CmdSource* src) {
    try {
        std::string tok;
        // The first word may be the workbook's file name: a path runs on to
        // the next blank.
        int k = sheetfiletoken(fpof(src), tok);
        int r;
        if (ended(k) || (k == TK_WORD && tok == "excel")) {
            r = theExcel.OpenExcel();
        } else if (wordish(k) && (isWs(tok) || isCh(tok))) {
            const bool chart = isCh(tok);
            std::string name;
            k = xltoken(src, name);
            if (ended(k)) name = "1";
            r = chart ? theExcel.OpenChart(name) : theExcel.OpenWorksheet(name);
        } else {
            if (!wordish(k)) {
                rprintf("\nError:  in \"xl open\" line; argument %s is not valid.\n\n", tok.c_str());
                return -1;
            }
            std::string name = tok;
            if (tok == "workbook" || tok == "wb") {
                k = sheetfiletoken(fpof(src), name);
                if (ended(k)) name.clear();
            }
            r = theExcel.OpenWorkbook(name);
        }
        if (r != 0) return -1;
        skiprest(src, k);
        return 0;
    } catch (const SheetError&) {
        rprintf("\nError:  cannot open Excel object.\n");
        return -1;
    }
}

int xlCreate(CmdSource* src) {
    std::string kind = "wb";
    try {
        std::string placement = "after", name, format, tok;
        int k = xltoken(src, tok);
        if (wordish(k) && !tok.empty() && (tok[0] == 'b' || tok[0] == 'l')) {
            placement = "before";
            k = xltoken(src, tok);
        } else if (wordish(k) && !tok.empty() && (tok[0] == 'a' || tok[0] == 'r')) {
            placement = "after";
            k = xltoken(src, tok);
        }
        if (wordish(k) && (isWs(tok) || isCh(tok))) {
            kind = isWs(tok) ? "ws" : "ch";
            k = xltoken(src, tok);
            if (wordish(k)) name = tok;
            else if (!ended(k)) xlGiveBack(k);
        } else {
            if (wordish(k) && (tok == "workbook" || tok == "wb")) k = xltoken(src, tok);
            // A name is a word, a quoted text or a number; anything else is refused below.
            const bool named = wordish(k) || k == TK_NUMBER;
            if (named) name = tok;
            if (named) {
                std::string f;
                const int k2 = xltoken(src, f);
                if (wordish(k2)) {
                    format = f;
                    k = k2;
                } else if (ended(k2)) {
                    k = k2;
                } else {
                    ungettoken();
                    k = k2;
                    tok = f;
                }
            }
        }
        const bool acceptable = ended(k) || k == TK_NUMBER || wordish(k);
        skiprest(src, k);
        if (!acceptable) {
            rprintf("\nError:  Invalid argument in xl create command:  %s\n", tok.c_str());
            return -1;
        }
        return theExcel.CreateNew(name, kind, format, placement) == 0 ? 0 : -1;
    } catch (const SheetError&) {
        rprintf("\nError:  cannot create new Excel %s.\n",
                kind == "ws" ? "worksheet" : kind == "ch" ? "chart" : "workbook");
        return -1;
    }
}

int xlSave(CmdSource* src) {
    std::string tok;
    // The file name, after the kind word or in its place, runs on to the next
    // blank, so that out/book.xlsx is one name.
    int k = sheetfiletoken(fpof(src), tok);
    if (wordish(k) && (isWs(tok) || isCh(tok) || tok == "workbook" || tok == "wb")) k = sheetfiletoken(fpof(src), tok);
    if (ended(k)) return theExcel.SaveWorksheet("", "", 1) == 0 ? 0 : -1;
    if (!wordish(k)) {
        rprintf("Error:  %s is not a legal worksheet name.\n", tok.c_str());
        return -1;
    }
    const std::string file = tok;
    std::string format;
    const int k2 = xltoken(src, tok);
    if (wordish(k2)) format = tok;
    else if (!ended(k2)) xlGiveBack(k2);
    if (theExcel.SaveWorksheet(file, format, 2) != 0) return -1;
    if (!ended(k2)) {
        skiprest(src, k2);
        rprintf("Workbook saved:  %s\n", file.c_str());
    }
    return 0;
}

int xlName(CmdSource* src) {
    std::string tok;
    xltoken(src, tok);
    if (!isWs(tok) && !isCh(tok)) {
        rprintf("\nError:  syntax is \"xl name <ws|ch> <name>\".\n");
        rprintf("Please include \"ws\" or \"ch\"\n");
        return -1;
    }
    const bool ws = tok[0] == 'w';
    const char* what = ws ? "worksheet" : "chart";
    std::string name;
    const int k = xltoken(src, name);
    if (ended(k)) {
        try {
            std::string got;
            return (ws ? theExcel.getWorksheetName(got) : theExcel.getChartName(got)) == 0 ? 0 : -1;
        } catch (const SheetError&) {
            rprintf("\nError:  cannot get name of Excel %s.\n", what);
            return -1;
        }
    }
    skiprest(src, k);
    try {
        return (ws ? theExcel.setWorksheetName(name) : theExcel.setChartName(name)) == 0 ? 0 : -1;
    } catch (const SheetError&) {
        rprintf("\nError:  cannot name Excel %s.\n", what);
        return -1;
    }
}
