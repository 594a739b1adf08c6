// The xl command's dispatcher: the sub-command words as a table (matched in
// order, first match decides), the small actions that need no handler of
// their own, and the one place where statuses become the command's status.
#include "spreadsheet/xlcmd.h"

#include <cstdlib>
#include <cstring>

#include "lang/output.h"
#include "lang/tokens.h"
#include "spreadsheet/excel.h"

namespace {

enum class XlMatch : unsigned char {
    Exact,          // the word equals the keyword (case matters)
    Prefix,         // a prefix of the keyword of at least n letters
    Starts,         // the word begins with the text alt
    ExactOrStarts,  // the keyword itself, or a word that begins with alt
};

// How a handler's result becomes the command's status: any non-zero value
// fails, or only -1 fails and is named by the dispatcher.
enum class XlStatus : unsigned char { AnyFails, MinusOneNamed };

using XlAction = int (*)(CmdSource*);

struct XlRow {
    const char* word;
    XlMatch rule;
    int n;
    const char* alt;
    XlAction action;  // null: the sub-command is not part of this build yet
    XlStatus status;
};

int replaceAction(CmdSource* src) {
    std::string tok;
    const int k = xltoken(src, tok);
    if (k != TK_NUMBER && k != TK_STRING) {
        rprintf("Error:  illegal argument in \"xl replace\".  Argument must be a number.\n");
        return -1;
    }
    return theExcel.setReplaceValue(static_cast<float>(std::atof(tok.c_str())));
}

int clearAction(CmdSource* src) {
    std::string tok;
    if (xltoken(src, tok) == TK_WORD && tok == "missing") return theExcel.clearMissing();
    rprintf("Error:  illegal argument in \"xl clear\".\n");
    return -1;
}

int closeAction(CmdSource*) { return theExcel.CloseWorkbook(); }
int exitAction(CmdSource*) { return theExcel.CloseExcel(); }
int visibleAction(CmdSource*) { return theExcel.setVisible(true); }
int invisibleAction(CmdSource*) { return theExcel.setVisible(false); }
int superscriptAction(CmdSource* src) { return xlSuperscript(src, 0); }
int subscriptAction(CmdSource* src) { return xlSuperscript(src, 1); }
int fontAction(CmdSource* src) { return xlFont(src, 0); }
int setfontAction(CmdSource* src) { return xlFont(src, 1); }
int backgroundAction(CmdSource* src) { return xlBackground(src, 0); }
int setbackgroundAction(CmdSource* src) { return xlBackground(src, 1); }

constexpr XlStatus A = XlStatus::AnyFails;

const XlRow xltable[] = {
    {"create", XlMatch::Exact, 0, nullptr, xlCreate, A},
    {"modify", XlMatch::Prefix, 3, nullptr, xlModify, XlStatus::MinusOneNamed},
    {"mkseries", XlMatch::Prefix, 3, nullptr, xlMkseries, XlStatus::MinusOneNamed},
    {"replace", XlMatch::Exact, 0, nullptr, replaceAction, A},
    {"clear", XlMatch::Exact, 0, nullptr, clearAction, A},
    {"missing", XlMatch::Exact, 0, nullptr, xlMissing, A},
    {"print", XlMatch::Exact, 0, nullptr, xlPrint, A},
    {"save", XlMatch::Exact, 0, nullptr, xlSave, A},
    {"name", XlMatch::Exact, 0, nullptr, xlName, A},
    {"open", XlMatch::Exact, 0, nullptr, xlOpen, A},
    {"close", XlMatch::Exact, 0, nullptr, closeAction, A},
    {"exit", XlMatch::Exact, 0, nullptr, exitAction, A},
    {"visible", XlMatch::Exact, 0, nullptr, visibleAction, A},
    {"invisible", XlMatch::Exact, 0, nullptr, invisibleAction, A},
    {"write", XlMatch::Exact, 0, nullptr, excelWrite, A},
    {"vecwrite", XlMatch::Exact, 0, nullptr, xlVecwrite, A},
    {"read", XlMatch::Exact, 0, nullptr, xlRead, A},
    {"vecread", XlMatch::Exact, 0, nullptr, xlVecread, A},
    {"matread", XlMatch::Exact, 0, nullptr, xlMatread, A},
    {"column", XlMatch::Exact, 0, nullptr, xlColumn, A},
    {"row", XlMatch::Exact, 0, nullptr, xlRow, A},
    {"font", XlMatch::Exact, 0, nullptr, fontAction, A},
    {"setfont", XlMatch::Exact, 0, nullptr, setfontAction, A},
    {"background", XlMatch::Exact, 0, nullptr, backgroundAction, A},
    {"setbackground", XlMatch::Exact, 0, nullptr, setbackgroundAction, A},
    {"formula", XlMatch::Exact, 0, nullptr, xlFormula, A},
    {"chart", XlMatch::Exact, 0, nullptr, xlChart, A},
    {"graph", XlMatch::Exact, 0, nullptr, xlGraph, A},
    {"freeze", XlMatch::Exact, 0, nullptr, xlFreeze, A},
    {"merge", XlMatch::Exact, 0, nullptr, xlMerge, A},
    {"superscript", XlMatch::Exact, 0, nullptr, superscriptAction, A},
    {"subscript", XlMatch::Exact, 0, nullptr, subscriptAction, A},
    {"gridlines", XlMatch::Exact, 0, nullptr, xlGridlines, A},
    {"border", XlMatch::Exact, 0, nullptr, xlBorder, A},
    {"printer", XlMatch::Exact, 0, nullptr, xlPrinter, A},
    {"cf", XlMatch::ExactOrStarts, 0, "condform", xlCondFormat, A},
    {"setfrequency", XlMatch::Starts, 0, "setfr", xlSetFrequency, A},
};
static_assert(sizeof xltable / sizeof xltable[0] == 37, "the xl command has 37 sub-command words");

bool matches(const XlRow& r, const std::string& w) {
    switch (r.rule) {
    case XlMatch::Exact: return w == r.word;
    case XlMatch::Prefix:
        return static_cast<int>(w.size()) >= r.n && std::strncmp(r.word, w.c_str(), w.size()) == 0 &&
               w.size() <= std::strlen(r.word);
    case XlMatch::Starts: return w.compare(0, std::strlen(r.alt), r.alt) == 0;
    case XlMatch::ExactOrStarts: return w == r.word || w.compare(0, std::strlen(r.alt), r.alt) == 0;
    }
    return false;
}

}  // namespace

CmdStatus xlCommand(CmdSource* src, const CmdEntry&) {
    try {
        std::string word;
        const int kind = xltoken(src, word);
        if (kind != TK_WORD) {
            // The end of the line has no text to show.
            if (kind == TK_EOL || kind == TK_EOF) word.clear();
            rprintf("\nError:  \"%s\" is not a valid argument.\n", word.c_str());
            return CMD_ERR;
        }
        for (const XlRow& r : xltable) {
            if (!matches(r, word)) continue;
            if (!r.action) {
                rprintf("Error:  the xl %s command is not available in this build.\n", r.word);
                return CMD_ERR;
            }
            const int result = r.action(src);
            if (r.status == XlStatus::MinusOneNamed) {
                if (result != -1) return CMD_OK;
                rprintf("Error:  in \"xl %s\".\n", r.word);
                return CMD_ERR;
            }
            return result == 0 ? CMD_OK : CMD_ERR;
        }
        rprintf("\nError:  \"%s\" is not a valid argument in xl.\n", word.c_str());
        return CMD_ERR;
    } catch (...) {
        // The office refused a call that no handler caught.
        rprintf("\nError:  trouble with Excel command.\n");
        return CMD_ERR;
    }
}
