// Calc's side of formulas, raised characters, the view, borders, page set-up,
// printing, charts and conditional formats: each function is one step the
// spreadsheet methods ask for, done with Calc's own objects.
#include "spreadsheet/uno/unocalc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/PosSize.hpp>
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/chart/ChartDataRowSource.hpp>
#include <com/sun/star/chart/ChartSolidType.hpp>
#include <com/sun/star/chart/ChartSymbolType.hpp>
#include <com/sun/star/chart/XAxisXSupplier.hpp>
#include <com/sun/star/chart/XAxisYSupplier.hpp>
#include <com/sun/star/chart/XChartDocument.hpp>
#include <com/sun/star/chart/XDiagram.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/document/XViewDataSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatch.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/util/URL.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/AddressConvention.hpp>
#include <com/sun/star/sheet/ConditionOperator.hpp>
#include <com/sun/star/sheet/FormulaToken.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XFormulaParser.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XPrintAreas.hpp>
#include <com/sun/star/sheet/XSheetConditionalEntries.hpp>
#include <com/sun/star/sheet/XSheetConditionalEntry.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XViewFreezable.hpp>
#include <com/sun/star/sheet/XViewPane.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XTableChart.hpp>
#include <com/sun/star/table/XTableCharts.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <rtl/ustring.hxx>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "spreadsheet/charttypes.h"
#include "spreadsheet/uno/office.h"

using namespace com::sun::star;
using com::sun::star::uno::Any;
using com::sun::star::uno::Sequence;
using com::sun::star::uno::UNO_QUERY;
using com::sun::star::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace unocalc {

namespace {

OUString ou(const std::string& s) {
    return rtl::OStringToOUString(rtl::OString(s.data(), static_cast<sal_Int32>(s.size())), RTL_TEXTENCODING_UTF8);
}
std::string u8(const OUString& s) { return s.toUtf8().getStr(); }

beans::PropertyValue prop(const char* name, const Any& value) {
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

Reference<beans::XPropertySet> props(const Reference<uno::XInterface>& x) {
    return Reference<beans::XPropertySet>(x, UNO_QUERY_THROW);
}

table::CellRangeAddress addressOf(const Reference<table::XCellRange>& r) {
    Reference<sheet::XCellRangeAddressable> a(r, UNO_QUERY_THROW);
    return a->getRangeAddress();
}

// A parser of formulas as the user types them: English function names, ','
// between arguments, A1 references.
Reference<sheet::XFormulaParser> englishParser(const Reference<sheet::XSpreadsheetDocument>& doc) {
    Reference<lang::XMultiServiceFactory> f(doc, UNO_QUERY_THROW);
    Reference<sheet::XFormulaParser> p(f->createInstance("com.sun.star.sheet.FormulaParser"), UNO_QUERY_THROW);
    props(p)->setPropertyValue("FormulaConvention", Any(sheet::AddressConvention::XL_OOX));
    return p;
}

// The formula without its leading '=', as tokens placed at the cell.
Sequence<sheet::FormulaToken> tokensOf(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& formula,
                                       const table::CellAddress& at) {
    return englishParser(doc)->parseFormula(ou(formula.substr(1)), at);
}

// The same formula in the grammar of Calc's API properties (';' between arguments).
std::string apiFormula(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& formula,
                       const table::CellAddress& at) {
    const Sequence<sheet::FormulaToken> t = tokensOf(doc, formula, at);
    Reference<lang::XMultiServiceFactory> f(doc, UNO_QUERY_THROW);
    Reference<sheet::XFormulaParser> api(f->createInstance("com.sun.star.sheet.FormulaParser"), UNO_QUERY_THROW);
    props(api)->setPropertyValue("CompileEnglish", Any(true));
    return u8(api->printFormula(t, at));
}

Reference<frame::XController> controllerOf(const Reference<frame::XModel>& doc) {
    Reference<frame::XController> c = doc->getCurrentController();
    if (!c.is()) throw SheetError("the document has no window");
    // A window that is never shown has no size, and scrolls every cell it
    // selects to its corner: it gets the size of a screen.
    Reference<frame::XFrame> f = c->getFrame();
    if (f.is() && f->getContainerWindow().is()) {
        Reference<awt::XWindow> w = f->getContainerWindow();
        if (w->getPosSize().Width < 200) w->setPosSize(0, 0, 1600, 1000, awt::PosSize::POSSIZE);
    }
    return c;
}

}  // namespace

void setFormula(const Reference<sheet::XSpreadsheetDocument>& doc, const Reference<table::XCellRange>& range,
                const std::string& formula) {
    const table::CellRangeAddress a = addressOf(range);
    const sal_Int32 cols = a.EndColumn - a.StartColumn + 1, rows = a.EndRow - a.StartRow + 1;
    if (formula.empty() || formula[0] != '=') {
        // Not a formula: a constant, a number when it reads as one.
        char* end = nullptr;
        const double v = std::strtod(formula.c_str(), &end);
        const bool number = !formula.empty() && end && *end == 0 && std::isfinite(v);
        for (sal_Int32 r = 0; r < rows; ++r)
            for (sal_Int32 c = 0; c < cols; ++c) {
                Reference<table::XCell> cell = range->getCellByPosition(c, r);
                if (number) cell->setValue(v);
                else cell->setFormula(ou(formula));
            }
        return;
    }
    // Parsed once at the first cell; relative references in the tokens are
    // offsets, so every other cell gets its own moved references.
    const table::CellAddress first(a.Sheet, a.StartColumn, a.StartRow);
    const Sequence<sheet::FormulaToken> tokens = tokensOf(doc, formula, first);
    for (sal_Int32 r = 0; r < rows; ++r)
        for (sal_Int32 c = 0; c < cols; ++c) {
            Reference<sheet::XFormulaTokens> cell(range->getCellByPosition(c, r), UNO_QUERY_THROW);
            cell->setTokens(tokens);
        }
}

void raise(const Reference<table::XCellRange>& range, int start, int length, bool lower) {
    Reference<text::XText> text(range->getCellByPosition(0, 0), UNO_QUERY_THROW);
    const sal_Int32 size = text->getString().getLength();
    if (start < 1 || length < 0 || start - 1 + length > size) throw SheetError("no such characters");
    Reference<text::XTextCursor> cur = text->createTextCursor();
    cur->gotoStart(false);
    cur->goRight(static_cast<sal_Int16>(start - 1), false);
    cur->goRight(static_cast<sal_Int16>(length), true);
    Reference<beans::XPropertySet> p(cur, UNO_QUERY_THROW);
    p->setPropertyValue("CharEscapement", Any(static_cast<sal_Int16>(lower ? -33 : 33)));
    p->setPropertyValue("CharEscapementHeight", Any(static_cast<sal_Int8>(58)));
}

void select(const Reference<frame::XModel>& doc, const Reference<table::XCellRange>& range) {
    Reference<view::XSelectionSupplier> s(controllerOf(doc), UNO_QUERY_THROW);
    s->select(Any(range));
}


namespace {

std::vector<std::string> fields(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t end = s.find(sep, at);
        out.push_back(s.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return out;
        at = end + 1;
    }
}

std::string joined(const std::vector<std::string>& f, char sep) {
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) out += (i ? std::string(1, sep) : std::string()) + f[i];
    return out;
}

// Calc keeps a window's panes in its settings text: after the zoom, the
// active sheet's number and the tab bar, one field a sheet of cursor column
// and row, horizontal and vertical split mode (2 frozen) and position, the
// active pane, and the first column of the left and right panes and the
// first row of the top and bottom panes. A window that is not shown cannot
// split itself by pixels, but takes its settings so as it takes them from a
// file; edit changes the active sheet's eleven numbers.
template <typename F>
void editActivePanes(const Reference<frame::XModel>& doc, F edit) {
    Reference<frame::XController> c = controllerOf(doc);
    OUString text;
    if (!(c->getViewData() >>= text)) throw SheetError("the window has no settings");
    std::vector<std::string> f = fields(u8(text), ';');
    if (f.size() < 4) throw SheetError("the window's settings are not understood");
    const size_t at = 3 + static_cast<size_t>(std::atoi(f[1].c_str()));
    if (at >= f.size()) throw SheetError("the window's settings are not understood");
    const char sep = f[at].find('+') != std::string::npos ? '+' : '/';
    std::vector<std::string> t = fields(f[at], sep);
    if (t.size() < 11) throw SheetError("the window's settings are not understood");
    std::vector<long> v;
    for (size_t i = 0; i < 11; ++i) v.push_back(std::atol(t[i].c_str()));
    edit(v);
    for (size_t i = 0; i < 11; ++i) t[i] = std::to_string(v[i]);
    f[at] = joined(t, sep);
    c->restoreViewData(Any(ou(joined(f, ';'))));
}

enum { CurX, CurY, HMode, VMode, HPos, VPos, Active, LeftCol, RightCol, TopRow, BottomRow };

}  // namespace

void scrollTo(const Reference<frame::XModel>& doc, bool row, int n) {
    if (n < 1) throw SheetError("no such row or column");
    editActivePanes(doc, [&](std::vector<long>& v) {
        // The pane that scrolls: the bottom (right) one when frozen.
        if (row) {
            if (v[VMode] != 2) v[TopRow] = n - 1;
            v[BottomRow] = n - 1;
        } else {
            if (v[HMode] != 2) v[LeftCol] = n - 1;
            v[RightCol] = n - 1;
        }
    });
}

void freeze(const Reference<frame::XModel>& doc, bool on, int firstColumn, int firstRow) {
    Reference<frame::XController> c = controllerOf(doc);
    if (!on) {
        editActivePanes(doc, [](std::vector<long>& v) {
            // The rows and columns shown stay shown.
            if (v[HMode] == 2) v[RightCol] = v[LeftCol];
            if (v[VMode] == 2) v[BottomRow] = v[TopRow];
            v[HMode] = v[VMode] = v[HPos] = v[VPos] = 0;
            v[Active] = 2;
        });
        return;
    }
    // The panes split above and left of the selection's first cell, as far
    // as the window shows rows and columns before it.
    Reference<view::XSelectionSupplier> s(c, UNO_QUERY_THROW);
    Reference<sheet::XCellRangeAddressable> sel(s->getSelection(), UNO_QUERY_THROW);
    const table::CellRangeAddress a = sel->getRangeAddress();
    const long left = firstColumn - 1, top = firstRow - 1;
    editActivePanes(doc, [&](std::vector<long>& v) {
        const bool cols = a.StartColumn > left, rows = a.StartRow > top;
        v[CurX] = a.StartColumn;
        v[CurY] = a.StartRow;
        v[HMode] = cols ? 2 : 0;
        v[VMode] = rows ? 2 : 0;
        v[HPos] = cols ? a.StartColumn : 0;
        v[VPos] = rows ? a.StartRow : 0;
        v[Active] = rows ? (cols ? 3 : 2) : (cols ? 1 : 2);
        v[LeftCol] = left;
        v[RightCol] = cols ? a.StartColumn : left;
        v[TopRow] = top;
        v[BottomRow] = rows ? a.StartRow : top;
    });
}

void showGrid(const Reference<frame::XModel>& doc, bool on, int known) {
    Reference<frame::XController> c = controllerOf(doc);
    // Calc keeps gridlines sheet by sheet in the window's settings, and
    // changes them only by its toggle: read the sheet's, toggle when other.
    // The settings it hands out do not follow the toggle, so a state set
    // before (known) is trusted over them.
    Reference<document::XViewDataSupplier> vs(doc, UNO_QUERY_THROW);
    Reference<container::XIndexAccess> views = vs->getViewData();
    if (!views.is() || views->getCount() < 1) throw SheetError("the window has no settings");
    Sequence<beans::PropertyValue> top;
    views->getByIndex(0) >>= top;
    Reference<sheet::XSpreadsheetView> v(c, UNO_QUERY_THROW);
    Reference<container::XNamed> named(v->getActiveSheet(), UNO_QUERY_THROW);
    bool shown = true;
    for (const auto& p : top) {
        if (!p.Name.equalsAscii("Tables")) continue;
        Reference<container::XNameAccess> tables(p.Value, UNO_QUERY_THROW);
        Sequence<beans::PropertyValue> t;
        if (tables->hasByName(named->getName())) tables->getByName(named->getName()) >>= t;
        for (const auto& q : t)
            if (q.Name.equalsAscii("ShowGrid")) q.Value >>= shown;
    }
    if (known >= 0) shown = known != 0;
    if (shown == on) return;
    Reference<frame::XDispatchProvider> dp(c->getFrame(), UNO_QUERY_THROW);
    util::URL url;
    url.Complete = url.Main = ".uno:ToggleSheetGrid";
    url.Protocol = ".uno:";
    url.Path = "ToggleSheetGrid";
    Reference<frame::XDispatch> d = dp->queryDispatch(url, OUString(), 0);
    if (!d.is()) throw SheetError("the window cannot change its gridlines");
    d->dispatch(url, Sequence<beans::PropertyValue>());
}

void gridColor(const Reference<frame::XModel>& doc, int color) {
    props(controllerOf(doc))->setPropertyValue("GridColor", Any(static_cast<sal_Int32>(color)));
}

// ---- Borders ----------------------------------------------------------------

namespace {

// Line widths of Calc for the spreadsheet's weights, in 1/100 mm (0.75, 2
// and 3 points, inside the bands that Calc saves as thin, medium and thick);
// Calc draws no hairline, so a hairline is thin.
constexpr sal_uInt32 thinWidth = 27, mediumWidth = 71, thickWidth = 106;

struct LineLook {
    int weight = 2;       // xlThin
    int style = -4142;    // xlLineStyleNone
    sal_Int32 color = 0;  // Calc colour
};

LineLook lookOf(const table::BorderLine2& l) {
    LineLook k;
    k.color = l.Color;
    if (l.LineWidth == 0 && l.OuterLineWidth == 0) return k;
    const sal_uInt32 w = l.OuterLineWidth ? static_cast<sal_uInt32>(l.OuterLineWidth) : l.LineWidth;
    k.weight = w >= thickWidth - 2 ? 4 : w >= mediumWidth - 2 ? -4138 : 2;
    switch (l.LineStyle) {
    case table::BorderLineStyle::NONE: k.style = -4142; break;
    case table::BorderLineStyle::DOTTED: k.style = -4118; break;
    case table::BorderLineStyle::DASHED: k.style = -4115; break;
    case table::BorderLineStyle::DASH_DOT: k.style = 4; break;
    case table::BorderLineStyle::DASH_DOT_DOT: k.style = 5; break;
    case table::BorderLineStyle::DOUBLE:
    case table::BorderLineStyle::DOUBLE_THIN: k.style = -4119; break;
    default: k.style = 1; break;
    }
    return k;
}

// The one map from the spreadsheet's weight and line style to a Calc line.
table::BorderLine2 lineOf(const LineLook& k) {
    table::BorderLine2 l;
    l.Color = k.color;
    if (k.style == -4142) {
        l.LineStyle = table::BorderLineStyle::NONE;
        return l;
    }
    const sal_uInt32 w = k.weight == 4 ? thickWidth : k.weight == -4138 ? mediumWidth : thinWidth;
    switch (k.style) {
    case -4118: l.LineStyle = table::BorderLineStyle::DOTTED; break;
    case -4115: l.LineStyle = table::BorderLineStyle::DASHED; break;
    case 4:
    case 13: l.LineStyle = table::BorderLineStyle::DASH_DOT; break;  // Calc slants no dashes
    case 5: l.LineStyle = table::BorderLineStyle::DASH_DOT_DOT; break;
    case -4119:
        // Two thin lines and a gap, whatever the weight.
        l.LineStyle = table::BorderLineStyle::DOUBLE_THIN;
        l.LineWidth = 3 * thinWidth;
        return l;
    default: l.LineStyle = table::BorderLineStyle::SOLID; break;
    }
    l.OuterLineWidth = static_cast<sal_Int16>(w);
    l.LineWidth = w;
    return l;
}

void change(LineLook& k, SheetBackend::BorderItem item, long value) {
    switch (item) {
    case SheetBackend::BorderWeight:
        if (value != 1 && value != 2 && value != -4138 && value != 4) throw SheetError("no such weight");
        k.weight = static_cast<int>(value);
        if (k.style == -4142) k.style = 1;
        break;
    case SheetBackend::BorderStyle:
        k.style = static_cast<int>(value);
        break;
    case SheetBackend::BorderColor:
        k.color = static_cast<sal_Int32>(value);
        if (k.style == -4142) k.style = 1;
        break;
    }
}

}  // namespace

void setBorder(const Reference<table::XCellRange>& range, int edge, SheetBackend::BorderItem item, long value) {
    Reference<beans::XPropertySet> p = props(range);
    if (edge == 5 || edge == 6) {
        const char* name = edge == 5 ? "DiagonalTLBR" : "DiagonalBLTR";
        table::BorderLine2 l;
        p->getPropertyValue(OUString::createFromAscii(name)) >>= l;
        LineLook k = lookOf(l);
        change(k, item, value);
        p->setPropertyValue(OUString::createFromAscii(name), Any(lineOf(k)));
        return;
    }
    if (edge != 0 && (edge < 7 || edge > 12)) throw SheetError("no such border");
    // Edges and inner lines of the block go through its table border, which
    // leaves the lines not marked valid as they are.
    table::TableBorder2 t;
    p->getPropertyValue("TableBorder2") >>= t;
    table::TableBorder2 out;
    out.IsLeftLineValid = out.IsTopLineValid = out.IsRightLineValid = out.IsBottomLineValid = false;
    out.IsHorizontalLineValid = out.IsVerticalLineValid = out.IsDistanceValid = false;
    auto apply = [&](int e) {
        table::BorderLine2* from = nullptr;
        table::BorderLine2* to = nullptr;
        sal_Bool* valid = nullptr;
        switch (e) {
        case 7: from = &t.LeftLine, to = &out.LeftLine, valid = &out.IsLeftLineValid; break;
        case 8: from = &t.TopLine, to = &out.TopLine, valid = &out.IsTopLineValid; break;
        case 9: from = &t.BottomLine, to = &out.BottomLine, valid = &out.IsBottomLineValid; break;
        case 10: from = &t.RightLine, to = &out.RightLine, valid = &out.IsRightLineValid; break;
        case 11: from = &t.VerticalLine, to = &out.VerticalLine, valid = &out.IsVerticalLineValid; break;
        default: from = &t.HorizontalLine, to = &out.HorizontalLine, valid = &out.IsHorizontalLineValid; break;
        }
        LineLook k = lookOf(*from);
        change(k, item, value);
        *to = lineOf(k);
        *valid = true;
    };
    if (edge == 0)
        for (int e = 7; e <= 12; ++e) apply(e);
    else
        apply(edge);
    p->setPropertyValue("TableBorder2", Any(out));
}

// ---- Page set-up and printing -----------------------------------------------

void setPrintArea(const Reference<sheet::XSpreadsheet>& sheet, const Reference<table::XCellRange>& range) {
    Reference<sheet::XPrintAreas> pa(sheet, UNO_QUERY_THROW);
    if (!range.is()) {
        pa->setPrintAreas(Sequence<table::CellRangeAddress>());
        return;
    }
    const table::CellRangeAddress a = addressOf(range);
    pa->setPrintAreas(Sequence<table::CellRangeAddress>(&a, 1));
}

namespace {

// Calc keeps page settings in page styles that sheets share; a sheet whose
// orientation changes gets a style of its own, a copy of the shared one.
Reference<beans::XPropertySet> ownPageStyle(const Reference<sheet::XSpreadsheetDocument>& doc,
                                            const Reference<sheet::XSpreadsheet>& sheet) {
    OUString name;
    props(sheet)->getPropertyValue("PageStyle") >>= name;
    Reference<style::XStyleFamiliesSupplier> sf(doc, UNO_QUERY_THROW);
    Reference<container::XNameContainer> pages(sf->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
    Reference<beans::XPropertySet> style(pages->getByName(name), UNO_QUERY_THROW);
    Reference<container::XIndexAccess> all(doc->getSheets(), UNO_QUERY_THROW);
    Reference<container::XNamed> me(sheet, UNO_QUERY_THROW);
    bool shared = false;
    for (sal_Int32 i = 0; i < all->getCount(); ++i) {
        Reference<container::XNamed> other(all->getByIndex(i), UNO_QUERY_THROW);
        OUString n;
        props(other)->getPropertyValue("PageStyle") >>= n;
        if (n == name && other->getName() != me->getName()) shared = true;
    }
    if (!shared) return style;
    OUString own = "kuvo " + me->getName();
    for (int i = 2; pages->hasByName(own); ++i) own = "kuvo " + me->getName() + " " + OUString::number(i);
    Reference<lang::XMultiServiceFactory> f(doc, UNO_QUERY_THROW);
    Reference<beans::XPropertySet> copy(f->createInstance("com.sun.star.style.PageStyle"), UNO_QUERY_THROW);
    pages->insertByName(own, Any(copy));
    for (const beans::Property& p : style->getPropertySetInfo()->getProperties()) {
        if (p.Attributes & (beans::PropertyAttribute::READONLY)) continue;
        try {
            copy->setPropertyValue(p.Name, style->getPropertyValue(p.Name));
        } catch (const uno::Exception&) {
            // Properties that only the shared style can hold stay the new style's own.
        }
    }
    props(sheet)->setPropertyValue("PageStyle", Any(own));
    return copy;
}

}  // namespace

void setLandscape(const Reference<sheet::XSpreadsheetDocument>& doc, const Reference<sheet::XSpreadsheet>& sheet,
                  bool on) {
    Reference<beans::XPropertySet> style = ownPageStyle(doc, sheet);
    bool was = false;
    style->getPropertyValue("IsLandscape") >>= was;
    if (was == on) return;
    awt::Size size;
    style->getPropertyValue("Size") >>= size;
    style->setPropertyValue("IsLandscape", Any(on));
    // The paper turns with the orientation.
    if ((size.Width > size.Height) != on) style->setPropertyValue("Size", Any(awt::Size(size.Height, size.Width)));
}

namespace {

std::string printerName(const Reference<view::XPrintable>& pr) {
    for (const beans::PropertyValue& q : pr->getPrinter()) {
        OUString name;
        if (q.Name == "Name" && (q.Value >>= name)) return OUStringToOString(name, RTL_TEXTENCODING_UTF8).getStr();
    }
    return {};
}

}  // namespace

void print(const Reference<frame::XModel>& doc, const Reference<sheet::XSpreadsheet>& sheet) {
    // Calc prints the sheets selected in the window: this one.
    Reference<sheet::XSpreadsheetView> v(controllerOf(doc), UNO_QUERY_THROW);
    v->setActiveSheet(sheet);
    std::vector<beans::PropertyValue> p = {prop("Wait", Any(true)), prop("PrintContent", Any(sal_Int32(1)))};
    Reference<view::XPrintable> pr(doc, UNO_QUERY_THROW);
    // Where the printer is a file (the tests print so). The office says
    // nothing when it cannot write the file, so the file is looked for
    // afterwards; one left by an earlier print must not pass for this one.
    const char* file = std::getenv("KUVO_PRINT_FILE");
    if (file && *file) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
        p.push_back(prop("FileName", Any(ou(file))));
    } else {
        const std::string name = printerName(pr);
        // The office's own "Generic Printer" (what it offers when the machine
        // has no printer of its own) hands each job to the system's lp or lpr
        // command; with neither the job is dropped without a word, so there
        // is nothing to print to.
        const bool printCommand = !findOnPath("lp").empty() || !findOnPath("lpr").empty();
        if (name.empty() || (name == "Generic Printer" && !printCommand)) throw SheetError("no printer to print to");
    }
    pr->print(Sequence<beans::PropertyValue>(p.data(), static_cast<sal_Int32>(p.size())));
    if (file && *file && !std::filesystem::is_regular_file(file)) throw SheetError("nothing was printed");
}

void exportPdf(const Reference<frame::XModel>& doc, const Reference<sheet::XSpreadsheet>& sheet, const OUString& url) {
    // A sheet given as the selection is exported as Calc prints it: its
    // print area on pages of its own page style.
    const beans::PropertyValue data[] = {prop("Selection", Any(Reference<uno::XInterface>(sheet, UNO_QUERY_THROW)))};
    const beans::PropertyValue p[] = {
        prop("FilterName", Any(OUString("calc_pdf_Export"))),
        prop("FilterData", Any(Sequence<beans::PropertyValue>(data, 1))),
    };
    Reference<frame::XStorable> s(doc, UNO_QUERY_THROW);
    s->storeToURL(url, Sequence<beans::PropertyValue>(p, 2));
}

// ---- Charts -----------------------------------------------------------------

namespace {

Reference<table::XTableChart> chartOf(const Reference<sheet::XSpreadsheet>& sheet) {
    Reference<table::XTableChartsSupplier> cs(sheet, UNO_QUERY_THROW);
    Reference<container::XIndexAccess> all(cs->getCharts(), UNO_QUERY_THROW);
    if (all->getCount() < 1) throw SheetError("no chart on the sheet");
    return Reference<table::XTableChart>(all->getByIndex(0), UNO_QUERY_THROW);
}

Reference<chart::XChartDocument> chartDocOf(const Reference<sheet::XSpreadsheet>& sheet) {
    Reference<document::XEmbeddedObjectSupplier> e(chartOf(sheet), UNO_QUERY_THROW);
    return Reference<chart::XChartDocument>(e->getEmbeddedObject(), UNO_QUERY_THROW);
}

void setTitleText(const Reference<drawing::XShape>& title, const std::string& text) {
    props(title)->setPropertyValue("String", Any(ou(text)));
}

}  // namespace

void drawChart(const Reference<sheet::XSpreadsheet>& chartSheet, const std::vector<Reference<table::XCellRange>>& source,
               int type, bool byRows, const std::string& title, const std::string& categoryTitle,
               const std::string& valueTitle, const std::string& extraTitle) {
    const ChartType* kind = chartTypeOf(type);
    if (!kind) throw SheetError("no such chart type");
    Reference<table::XTableChart> chart = chartOf(chartSheet);
    std::vector<table::CellRangeAddress> ranges;
    for (const auto& r : source) ranges.push_back(addressOf(r));
    if (ranges.empty()) throw SheetError("no series");
    chart->setRanges(Sequence<table::CellRangeAddress>(ranges.data(), static_cast<sal_Int32>(ranges.size())));
    // The first cell of each series names it; the labels across the series
    // come from the first block only when it is more than one series wide,
    // as a run of single columns (or rows) holds series and nothing else.
    const table::CellRangeAddress& first = ranges.front();
    const bool across = byRows ? first.EndRow > first.StartRow : first.EndColumn > first.StartColumn;

    Reference<chart::XChartDocument> doc = chartDocOf(chartSheet);
    Reference<lang::XMultiServiceFactory> f(doc, UNO_QUERY_THROW);
    Reference<chart::XDiagram> diagram(
        f->createInstance(OUString::createFromAscii("com.sun.star.chart.") + OUString::createFromAscii(kind->calc)),
        UNO_QUERY_THROW);
    doc->setDiagram(diagram);
    Reference<beans::XPropertySet> d = props(diagram);
    d->setPropertyValue("DataRowSource", Any(byRows ? chart::ChartDataRowSource_ROWS : chart::ChartDataRowSource_COLUMNS));
    // The row source reads the data again with labels of Calc's choice; the
    // table chart reads it once more with ours (through Calc, which keeps the
    // office's locks in order where the chart's own arguments do not).
    chart->setHasColumnHeaders(byRows ? across : true);
    chart->setHasRowHeaders(byRows ? true : across);
    const unsigned fl = kind->flags;
    auto maybe = [&](const char* name, const Any& v) {
        // Not every kind of diagram has every property.
        if (d->getPropertySetInfo()->hasPropertyByName(OUString::createFromAscii(name)))
            d->setPropertyValue(OUString::createFromAscii(name), v);
    };
    if (fl & ChartType::Dim3D) maybe("Dim3D", Any(true));
    if (fl & ChartType::Stacked) maybe("Stacked", Any(true));
    if (fl & ChartType::Percent) {
        maybe("Stacked", Any(true));
        maybe("Percent", Any(true));
    }
    if (fl & ChartType::Horizontal) maybe("Vertical", Any(true));
    if (fl & ChartType::Deep) maybe("Deep", Any(true));
    if (fl & ChartType::Cylinder) maybe("SolidType", Any(chart::ChartSolidType::CYLINDER));
    if (fl & ChartType::Cone) maybe("SolidType", Any(chart::ChartSolidType::CONE));
    if (fl & ChartType::Pyramid) maybe("SolidType", Any(chart::ChartSolidType::PYRAMID));
    if (fl & ChartType::Markers) maybe("SymbolType", Any(chart::ChartSymbolType::AUTO));
    else maybe("SymbolType", Any(chart::ChartSymbolType::NONE));
    if (fl & ChartType::NoLines) maybe("Lines", Any(false));
    if (fl & ChartType::Smooth) maybe("SplineType", Any(sal_Int32(1)));
    if (fl & ChartType::Volume) maybe("Volume", Any(true));
    if (fl & ChartType::Open) maybe("UpDown", Any(true));

    Reference<beans::XPropertySet> dp = props(doc);
    dp->setPropertyValue("HasLegend", Any(true));
    dp->setPropertyValue("HasMainTitle", Any(!title.empty()));
    if (!title.empty()) setTitleText(doc->getTitle(), title);
    // The extra title belongs to a 3-D chart's series axis or a second value
    // axis. Both callers pass the subtitle there, and it already stands as
    // the title's second line: drawn again, as the chart's subtitle or on an
    // axis, it would show twice.
    static_cast<void>(extraTitle);
    dp->setPropertyValue("HasSubTitle", Any(false));
    if (d->getPropertySetInfo()->hasPropertyByName("HasXAxisTitle")) {
        d->setPropertyValue("HasXAxisTitle", Any(!categoryTitle.empty()));
        Reference<chart::XAxisXSupplier> x(diagram, UNO_QUERY);
        if (x.is() && !categoryTitle.empty()) setTitleText(x->getXAxisTitle(), categoryTitle);
        d->setPropertyValue("HasYAxisTitle", Any(!valueTitle.empty()));
        Reference<chart::XAxisYSupplier> y(diagram, UNO_QUERY);
        if (y.is() && !valueTitle.empty()) setTitleText(y->getYAxisTitle(), valueTitle);
    }
}

std::string chartTitle(const Reference<sheet::XSpreadsheet>& chartSheet) {
    Reference<chart::XChartDocument> doc = chartDocOf(chartSheet);
    bool has = false;
    props(doc)->getPropertyValue("HasMainTitle") >>= has;
    if (!has) throw SheetError("the chart has no title");
    OUString s;
    props(doc->getTitle())->getPropertyValue("String") >>= s;
    return u8(s);
}

void setChartTitle(const Reference<sheet::XSpreadsheet>& chartSheet, const std::string& text) {
    Reference<chart::XChartDocument> doc = chartDocOf(chartSheet);
    props(doc)->setPropertyValue("HasMainTitle", Any(true));
    setTitleText(doc->getTitle(), text);
}

namespace {

sal_Int16 calcUnderline(long code) {
    // Calc has no accounting underlines: they are drawn single and double.
    if (code == -4142 || code == 0) return awt::FontUnderline::NONE;
    if (code == -4119 || code == 5) return awt::FontUnderline::DOUBLE;
    return awt::FontUnderline::SINGLE;
}

void setFontItem(const Reference<beans::XPropertySet>& p, SheetBackend::FontItem item, double number,
                 const std::string& text) {
    switch (item) {
    case SheetBackend::FontColor: p->setPropertyValue("CharColor", Any(static_cast<sal_Int32>(number))); break;
    case SheetBackend::FontUnderline: p->setPropertyValue("CharUnderline", Any(calcUnderline(static_cast<long>(number)))); break;
    case SheetBackend::FontBold:
        p->setPropertyValue("CharWeight", Any(number != 0 ? awt::FontWeight::BOLD : awt::FontWeight::NORMAL));
        break;
    case SheetBackend::FontItalic:
        p->setPropertyValue("CharPosture", Any(number != 0 ? awt::FontSlant_ITALIC : awt::FontSlant_NONE));
        break;
    case SheetBackend::FontName: p->setPropertyValue("CharFontName", Any(ou(text))); break;
    case SheetBackend::FontSize:
        if (!(number > 0 && number < 1000)) throw SheetError("no such size");
        p->setPropertyValue("CharHeight", Any(static_cast<float>(number)));
        break;
    }
}

}  // namespace

void setChartTitleFont(const Reference<sheet::XSpreadsheet>& chartSheet, SheetBackend::FontItem item, double number,
                       const std::string& text) {
    Reference<chart::XChartDocument> doc = chartDocOf(chartSheet);
    bool has = false;
    props(doc)->getPropertyValue("HasMainTitle") >>= has;
    if (!has) throw SheetError("the chart has no title");
    setFontItem(props(doc->getTitle()), item, number, text);
}

// ---- Conditional formats ----------------------------------------------------

namespace {

Reference<sheet::XSheetConditionalEntries> entriesOf(const Reference<table::XCellRange>& range) {
    Reference<sheet::XSheetConditionalEntries> e(props(range)->getPropertyValue("ConditionalFormat"), UNO_QUERY_THROW);
    return e;
}

// A value of a condition: a formula (leading '=') in Calc's API grammar, else as given.
OUString conditionValue(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& v,
                        const table::CellAddress& at) {
    if (!v.empty() && v[0] == '=') return ou(apiFormula(doc, v, at));
    return ou(v);
}

sheet::ConditionOperator calcOperator(int type, int op) {
    if (type != 1) return sheet::ConditionOperator_FORMULA;
    switch (op) {
    case 1: return sheet::ConditionOperator_BETWEEN;
    case 2: return sheet::ConditionOperator_NOT_BETWEEN;
    case 3: return sheet::ConditionOperator_EQUAL;
    case 4: return sheet::ConditionOperator_NOT_EQUAL;
    case 5: return sheet::ConditionOperator_GREATER;
    case 6: return sheet::ConditionOperator_LESS;
    case 7: return sheet::ConditionOperator_GREATER_EQUAL;
    case 8: return sheet::ConditionOperator_LESS_EQUAL;
    }
    throw SheetError("no such operator");
}

}  // namespace

void deleteConditions(const Reference<table::XCellRange>& range) {
    Reference<sheet::XSheetConditionalEntries> e = entriesOf(range);
    e->clear();
    props(range)->setPropertyValue("ConditionalFormat", Any(e));
}

void addCondition(const Reference<sheet::XSpreadsheetDocument>& doc, const Reference<table::XCellRange>& range, int type,
                  int op, const std::string& formula1, const std::string& formula2) {
    const table::CellRangeAddress a = addressOf(range);
    const table::CellAddress at(a.Sheet, a.StartColumn, a.StartRow);
    // Each format shows through a cell style of its own, which starts empty
    // so that only what the format sets is shown.
    Reference<style::XStyleFamiliesSupplier> sf(doc, UNO_QUERY_THROW);
    Reference<container::XNameContainer> styles(sf->getStyleFamilies()->getByName("CellStyles"), UNO_QUERY_THROW);
    OUString name;
    for (int i = 1;; ++i) {
        name = ou("kuvo condition " + std::to_string(i));
        if (!styles->hasByName(name)) break;
    }
    Reference<lang::XMultiServiceFactory> f(doc, UNO_QUERY_THROW);
    styles->insertByName(name, Any(f->createInstance("com.sun.star.style.CellStyle")));

    Reference<sheet::XSheetConditionalEntries> e = entriesOf(range);
    const beans::PropertyValue p[] = {
        prop("Operator", Any(calcOperator(type, op))),
        prop("Formula1", Any(conditionValue(doc, formula1, at))),
        prop("Formula2", Any(conditionValue(doc, formula2, at))),
        prop("SourcePosition", Any(at)),
        prop("StyleName", Any(name)),
    };
    e->addNew(Sequence<beans::PropertyValue>(p, 5));
    props(range)->setPropertyValue("ConditionalFormat", Any(e));
}

void setConditionLook(const Reference<sheet::XSpreadsheetDocument>& doc, const Reference<table::XCellRange>& range,
                      int index, int item, long value) {
    Reference<container::XIndexAccess> e(entriesOf(range), UNO_QUERY_THROW);
    if (index < 1 || index > e->getCount()) throw SheetError("no such format");
    Reference<sheet::XSheetConditionalEntry> entry(e->getByIndex(index - 1), UNO_QUERY_THROW);
    Reference<style::XStyleFamiliesSupplier> sf(doc, UNO_QUERY_THROW);
    Reference<container::XNameAccess> styles(sf->getStyleFamilies()->getByName("CellStyles"), UNO_QUERY_THROW);
    Reference<beans::XPropertySet> style(styles->getByName(entry->getStyleName()), UNO_QUERY_THROW);
    if (item < 0) {
        style->setPropertyValue("CellBackColor", Any(static_cast<sal_Int32>(value)));
        style->setPropertyValue("IsCellBackgroundTransparent", Any(false));
    } else {
        setFontItem(style, static_cast<SheetBackend::FontItem>(item), static_cast<double>(value), {});
    }
}

}  // namespace unocalc
