// Conditional formats of a block: the old ones go, up to three new ones come,
// each a comparison of the cell value or an expression, with its look.
#include <cstdlib>
#include <iterator>

#include "lang/output.h"
#include "spreadsheet/excel.h"

namespace {

struct Operator {
    const char* text;
    int code;
};
// Compared whole and in this order.
constexpr Operator operators[] = {{"><", 1}, {"<>", 2}, {"==", 3}, {"!=", 4},
                                  {">", 5},  {">=", 7}, {"<", 6},  {"<=", 8}};

// A value given as a cell (column:row) becomes an absolute reference.
std::string conditionValue(const std::string& text, int isCell) {
    if (!isCell) return text;
    const size_t colon = text.find(':');
    const std::string letters = text.substr(0, colon);
    const std::string rowText = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    char* end = nullptr;
    const long row = std::strtol(rowText.c_str(), &end, 10);
    if (rowText.empty() || *end != 0 || row < 1 || row > 1048576) throw SheetError("not a row");
    return "=$" + letters + "$" + std::to_string(row);
}

}  // namespace

int Excel::ConditionalFormat(const std::string& c1, int r1, const std::string& c2, int r2, unsigned count,
                             const XLConditFormatSetting* settings) {
    if (!hasWorksheet || worksheet == 0 || count == 0 || count > 3 || !settings) return -1;
    try {
        CellBlock b;
        range(c1, r1, c2, r2, b);
        // Every condition is worked out before the old ones go, so a refused
        // one leaves the range with the formats it had.
        struct Condition {
            int type = 0, op = 0;
            std::string f1, f2;
        };
        Condition conditions[3];
        for (unsigned i = 0; i < count; ++i) {
            const XLConditFormatSetting& s = settings[i];
            Condition& c = conditions[i];
            c.type = !s.type.empty() && s.type[0] == 'v' ? 1 : 2;
            // An expression has no operator: it holds when formula 1 is true.
            if (c.type == 1) {
                for (const Operator& o : operators)
                    if (s.conditionOperator == o.text) {
                        c.op = o.code;
                        break;
                    }
                if (c.op == 0) return -1;
            }
            c.f1 = conditionValue(s.formula1, s.formula1IsCell);
            if (c.type == 1) c.f2 = conditionValue(s.formula2, s.formula2IsCell);
        }
        SheetBackend& app = *application;
        app.deleteConditions(b);
        for (unsigned i = 0; i < count; ++i) {
            const XLConditFormatSetting& s = settings[i];
            const Condition& c = conditions[i];
            app.addCondition(b, c.type, c.op, c.f1, c.f2);
            const int at = static_cast<int>(i) + 1;
            if (!s.font.getColor().empty()) app.setConditionFont(b, at, SheetBackend::FontColor, s.font.getRGB());
            app.setConditionFont(b, at, SheetBackend::FontUnderline, underlineOfMark(s.font.getUnderline()));
            app.setConditionFont(b, at, SheetBackend::FontBold, s.font.getBold() != 0);
            app.setConditionFont(b, at, SheetBackend::FontItalic, s.font.getItalic() != 0);
            if (s.background >= 0) app.setConditionBackground(b, at, s.background);
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::ConditionalFormat().\n");
        return -1;
    }
}
