// An in-memory spreadsheet for the tests of the Excel object: documents with
// sheets of cells and per-cell formats, every call counted and logged by name.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/sheetbackend.h"

// Stands in for the spreadsheet program by keeping documents, sheets and cells in maps and writing
// down what was asked of it. Documents list their sheets by handle, and sheets hold a handle back
// to their document, so a change to a cell can mark the right document as modified. A call is
// first noted, which is also where a chosen call can be made to fail, and then changes the maps.
// Display, border, page, chart and condition calls go to a text trace instead and leave the cells
// alone.
struct FakeCell {
    CellValue value;
    std::string format;
    // For bold, italic and wrap, -1 means not set; a call stores 1 or 0. A test can therefore tell
    // "turned off" from "not touched".
    int bold = -1, italic = -1, underline = 0, hAlign = 0, vAlign = 0, wrap = -1;
    long color = -1;
    std::string font;
    double size = 0;
};

// The field order matters, because addSheetTo fills this struct by position.
struct FakeSheet {
    SheetHandle doc = 0;
    std::string name;
    bool chart = false;
    // Sparse: an entry appears when a cell is first looked at or written. A cell without an entry
    // behaves as a default FakeCell.
    std::map<std::pair<int, int>, FakeCell> cells;  // (row, col)
    std::map<int, double> widths, heights;
};

// Stays in the map after closing, with open set to false, so a test can still read its stores and
// flags. An empty path means it has not been stored under a name.
struct FakeDoc {
    std::string path, title;
    bool modified = false, open = true;
    // Worksheets and charts together, in tab order.
    std::vector<SheetHandle> order;
    // Handles start at 1, so 0 means that no sheet is active.
    SheetHandle active = 0;
    std::vector<std::pair<std::string, std::string>> stores;  // path, filter
};

class FakeBackend : public SheetBackend {
public:
    // Names in call order, including a call that was made to throw.
    std::vector<std::string> log;
    std::map<SheetHandle, FakeDoc> docs;
    std::map<SheetHandle, FakeSheet> sheetsById;
    // Files an "open" finds: path -> sheet names (a leading '#' marks a chart sheet).
    std::map<std::string, std::vector<std::string>> files;
    bool vis = true, updating = true, quitted = false;
    // Compared with the plain method name, such as "setBold". It keeps failing that call until it
    // is changed; the empty start value matches no call.
    std::string failOn;  // a call name that throws

    // Creates the cell if it is new, and even the sheet for an unknown handle. It notes nothing,
    // so tests can look at cells without disturbing the log or the call count.
    FakeCell& cell(SheetHandle s, int row, int col) { return sheetsById[s].cells[{row, col}]; }

    void setVisible(bool on) override { note("setVisible"); vis = on; }
    bool visible() override { note("visible"); return vis; }
    void setScreenUpdating(bool on) override { note("setScreenUpdating"); updating = on; }
    bool screenUpdating() override { note("screenUpdating"); return updating; }
    void quit() override {
        note("quit");
        quitted = true;
        // The flag is written through a pointer into the test, since the test cannot ask this
        // object once it is gone.
        if (quitSeen) *quitSeen = true;
    }
    bool* quitSeen = nullptr;  // outlives the backend, which quitting destroys

    // Document and sheet handles come from one counter. In a fresh backend the document gets 1,
    // the title Untitled 1, and its Sheet1 gets handle 2.
    SheetHandle newDocument() override {
        note("newDocument");
        const SheetHandle d = next_++;
        docs[d].title = "Untitled " + std::to_string(d);
        docs[d].active = addSheetTo(d, "Sheet1", false);
        return d;
    }
    SheetHandle openDocument(const std::string& path) override {
        note("openDocument");
        auto f = files.find(path);
        // The lookup needs the exact text of the path. A miss throws before a handle is used up or
        // a document added.
        if (f == files.end()) throw SheetError("no file");
        const SheetHandle d = next_++;
        docs[d].path = path;
        for (const auto& n : f->second) {
            const SheetHandle s = addSheetTo(d, n[0] == '#' ? n.substr(1) : n, n[0] == '#');
            // The first worksheet becomes the active sheet; charts are passed over. If the file
            // has just charts, active stays 0.
            if (!docs[d].active && n[0] != '#') docs[d].active = s;
        }
        return d;
    }
    // Here and in the similar methods, at() throws std::out_of_range for an unknown handle. That
    // is a different exception from the SheetError used for failures a test asks for.
    std::string documentPath(SheetHandle doc) override { note("documentPath"); return docs.at(doc).path; }
    bool modified(SheetHandle doc) override { note("modified"); return docs.at(doc).modified; }
    void store(SheetHandle doc) override {
        note("store");
        if (docs.at(doc).path.empty()) throw SheetError("no file");
        // "own" takes the place of the filter, which tells a plain store from a storeAs in the
        // list.
        docs[doc].stores.push_back({docs[doc].path, "own"});
        docs[doc].modified = false;
    }
    // Records the path and filter and writes no file. The path becomes the document's own, so a
    // later store goes there too. The fourth argument is ignored.
    void storeAs(SheetHandle doc, const std::string& path, const std::string& filter,
                 const std::string&) override {
        note("storeAs");
        docs.at(doc).stores.push_back({path, filter});
        docs[doc].path = path;
        docs[doc].modified = false;
    }
    void closeDocument(SheetHandle doc) override { note("closeDocument"); docs.at(doc).open = false; }
    // Leaves closed documents out. The order is that of the handles, which is the order of
    // creation.
    std::vector<SheetHandle> documents() override {
        note("documents");
        std::vector<SheetHandle> r;
        for (auto& [h, d] : docs)
            if (d.open) r.push_back(h);
        return r;
    }
    std::string documentTitle(SheetHandle doc) override { note("documentTitle"); return docs.at(doc).title; }

    // Returns one kind at a time in tab order, so a sheet's position is counted among its own
    // kind.
    std::vector<SheetHandle> sheets(SheetHandle doc, bool charts) override {
        note("sheets");
        std::vector<SheetHandle> r;
        for (SheetHandle s : docs.at(doc).order)
            if (sheetsById[s].chart == charts) r.push_back(s);
        return r;
    }
    SheetHandle activeSheet(SheetHandle doc) override { note("activeSheet"); return docs.at(doc).active; }
    void activate(SheetHandle sheet) override { note("activate"); docs[sheetsById.at(sheet).doc].active = sheet; }
    SheetHandle addSheet(SheetHandle doc, SheetHandle beside, bool before, bool chart,
                         const std::string& name) override {
        note("addSheet");
        std::string n = name;
        // Looks for a free name when none is given. With Sheet1 present, the first try is cleared
        // again and the second gives Sheet2. A name that was given skips the loop and is not
        // checked for duplicates.
        for (int i = 1; n.empty(); ++i) {
            n = (chart ? "Chart" : "Sheet") + std::to_string(i);
            for (SheetHandle s : docs.at(doc).order)
                if (sheetsById[s].name == n) n.clear();
        }
        const SheetHandle s = addSheetTo(doc, n, chart);
        auto& order = docs[doc].order;
        // addSheetTo has put the new sheet last. It is taken off again here and inserted at its
        // real place; leaving this out would list it twice.
        order.pop_back();
        // If beside is not in this document the search ends at end(), and the new sheet goes last
        // whatever before says.
        auto at = std::find(order.begin(), order.end(), beside);
        if (at != order.end() && !before) ++at;
        order.insert(at, s);
        docs[doc].active = s;
        docs[doc].modified = true;
        return s;
    }
    std::string sheetName(SheetHandle sheet) override { note("sheetName"); return sheetsById.at(sheet).name; }
    void setSheetName(SheetHandle sheet, const std::string& name) override {
        note("setSheetName");
        sheetsById.at(sheet).name = name;
    }

    // Goes row by row, left to right within a row, with both corners included. Callers and
    // setValues rely on the same order: B2:C3 gives B2, C2, B3, C3.
    std::vector<CellValue> values(const CellBlock& b) override {
        note("values");
        std::vector<CellValue> r;
        for (int row = b.row1; row <= b.row2; ++row)
            for (int col = b.col1; col <= b.col2; ++col) r.push_back(cell(b.sheet, row, col).value);
        return r;
    }
    void setValues(const CellBlock& b, const std::vector<CellValue>& v) override {
        note("setValues");
        size_t i = 0;
        for (int row = b.row1; row <= b.row2; ++row)
            for (int col = b.col1; col <= b.col2; ++col) cell(b.sheet, row, col).value = v.at(i++);
        touch(b);
    }
    void setNumberFormat(const CellBlock& b, const std::string& p) override {
        note("setNumberFormat");
        each(b, [&](FakeCell& c) { c.format = p; });
    }
    void setBold(const CellBlock& b, bool on) override { note("setBold"); each(b, [&](FakeCell& c) { c.bold = on; }); }
    void setItalic(const CellBlock& b, bool on) override {
        note("setItalic");
        each(b, [&](FakeCell& c) { c.italic = on; });
    }
    void setUnderline(const CellBlock& b, int code) override {
        note("setUnderline");
        each(b, [&](FakeCell& c) { c.underline = code; });
    }
    void setColor(const CellBlock& b, long rgb) override { note("setColor"); each(b, [&](FakeCell& c) { c.color = rgb; }); }
    void setFontName(const CellBlock& b, const std::string& n) override {
        note("setFontName");
        each(b, [&](FakeCell& c) { c.font = n; });
    }
    void setFontSize(const CellBlock& b, double p) override { note("setFontSize"); each(b, [&](FakeCell& c) { c.size = p; }); }
    void setHAlign(const CellBlock& b, int code) override { note("setHAlign"); each(b, [&](FakeCell& c) { c.hAlign = code; }); }
    void setVAlign(const CellBlock& b, int code) override { note("setVAlign"); each(b, [&](FakeCell& c) { c.vAlign = code; }); }
    void setWrap(const CellBlock& b, bool on) override { note("setWrap"); each(b, [&](FakeCell& c) { c.wrap = on; }); }
    // Sets the width without marking the document as modified, unlike the cell formats, which go
    // through each().
    void setColumnWidth(SheetHandle s, int col, double chars) override {
        note("setColumnWidth");
        sheetsById.at(s).widths[col] = chars;
    }
    void setRowHeight(SheetHandle s, int row, double points) override {
        note("setRowHeight");
        sheetsById.at(s).heights[row] = points;
    }
    void deleteColumn(SheetHandle s, int col) override {
        note("deleteColumn");
        // The cells are copied into a new map under their new keys. Changing keys in place is not
        // possible in a std::map, and moving cells one by one could overwrite neighbours.
        std::map<std::pair<int, int>, FakeCell> moved;
        for (auto& [k, c] : sheetsById.at(s).cells)
            if (k.second != col) moved[{k.first, k.second > col ? k.second - 1 : k.second}] = c;
        sheetsById[s].cells = std::move(moved);
    }
    void deleteRow(SheetHandle s, int row) override {
        note("deleteRow");
        std::map<std::pair<int, int>, FakeCell> moved;
        // The same shift for rows: cells below the deleted row move up by one, and the stored
        // heights stay where they were.
        for (auto& [k, c] : sheetsById.at(s).cells)
            if (k.first != row) moved[{k.first > row ? k.first - 1 : k.first, k.second}] = c;
        sheetsById[s].cells = std::move(moved);
    }

    // The calls of the display, border, page, chart and conditional-format
    // methods, each with its arguments, in order ("border 12 weight 4").
    std::vector<std::string> trace;
    std::vector<SheetHandle> chartsDrawn;
    std::string title;  // the title of every chart
    // True until a title is set. Until then chartTitle throws, so a caller has to cope with a
    // chart that has no title.
    bool noTitle = true;

    void setNumbers(const CellBlock& b, const std::vector<double>& v) override {
        note("setNumbers");
        size_t i = 0;
        for (int row = b.row1; row <= b.row2; ++row)
            for (int col = b.col1; col <= b.col2; ++col) cell(b.sheet, row, col).value = CellValue::num(v.at(i++));
        touch(b);
    }
    // Methods that go through record leave just a line of text. They change no cell and do not
    // mark the document as modified.
    void setBackground(const CellBlock& b, long rgb) override { record("setBackground", b, std::to_string(rgb)); }
    void setFormula(const CellBlock& b, const std::string& f) override { record("setFormula", b, f); }
    void raiseCharacters(const CellBlock& b, int start, int length, bool lower) override {
        record("raiseCharacters", b, std::to_string(start) + " " + std::to_string(length) + (lower ? " lower" : " raise"));
    }
    void setMerged(const CellBlock& b, bool on) override { record("setMerged", b, on ? "on" : "off"); }
    void select(const CellBlock& b) override { record("select", b, ""); }
    void setScrollRow(SheetHandle, int n) override { record("setScrollRow", std::to_string(n)); }
    void setScrollColumn(SheetHandle, int n) override { record("setScrollColumn", std::to_string(n)); }
    void setFreezePanes(SheetHandle, bool on) override { record("setFreezePanes", on ? "on" : "off"); }
    void setGridlines(SheetHandle, bool on) override { record("setGridlines", on ? "on" : "off"); }
    void setGridlineColor(SheetHandle, long rgb) override { record("setGridlineColor", std::to_string(rgb)); }
    void setBorder(const CellBlock& b, int edge, BorderItem item, long value) override {
        // Indexed by the BorderItem value, so the words must stay in the order of that enum.
        static const char* items[] = {"weight", "style", "color"};
        record("setBorder", b, std::to_string(edge) + " " + items[item] + " " + std::to_string(value));
    }
    // A block without rows stands for removing the print area and is traced as "none".
    void setPrintArea(const CellBlock& b) override { record("setPrintArea", b.rows() > 0 ? where(b) : "none"); }
    void setLandscape(SheetHandle, bool on) override { record("setLandscape", on ? "on" : "off"); }
    void printSheet(SheetHandle s) override { record("printSheet", sheetsById.at(s).name); }
    void drawChart(SheetHandle c, const std::vector<CellBlock>& src, int type, bool byRows, const std::string& t,
                   const std::string& cat, const std::string& val, const std::string& extra) override {
        std::string all;
        for (const auto& b : src) all += where(b) + " ";
        // For example, "drawChart Chart1 A1:B3 4 columns [T|X|Y|]" for one source block, type 4,
        // three texts and an empty fourth. The blank between blocks and type comes from the loop
        // above.
        record("drawChart", sheetsById.at(c).name + " " + all + std::to_string(type) + (byRows ? " rows" : " columns") +
                                " [" + t + "|" + cat + "|" + val + "|" + extra + "]");
        chartsDrawn.push_back(c);
    }
    std::string chartTitle(SheetHandle) override {
        record("chartTitle", "");
        if (noTitle) throw SheetError("no title");
        return title;
    }
    void setChartTitle(SheetHandle, const std::string& t) override {
        record("setChartTitle", t);
        title = t;
        noTitle = false;
    }
    void setChartTitleFont(SheetHandle, FontItem item, double number, const std::string& text) override {
        // A font name is traced from the text and the other items from the number, whose fraction
        // is cut off: 10.5 appears as 10.
        record("setChartTitleFont", fontItem(item) + " " + (item == FontName ? text : std::to_string(static_cast<long>(number))));
    }
    void deleteConditions(const CellBlock& b) override { record("deleteConditions", b, ""); }
    void addCondition(const CellBlock& b, int type, int op, const std::string& f1, const std::string& f2) override {
        record("addCondition", b, std::to_string(type) + " " + std::to_string(op) + " [" + f1 + "] [" + f2 + "]");
    }
    void setConditionFont(const CellBlock& b, int i, FontItem item, long value) override {
        record("setConditionFont", b, std::to_string(i) + " " + fontItem(item) + " " + std::to_string(value));
    }
    void setConditionBackground(const CellBlock& b, int i, long rgb) override {
        record("setConditionBackground", b, std::to_string(i) + " " + std::to_string(rgb));
    }

    // A block as the spreadsheet names it: "B2:C3".
    static std::string where(const CellBlock& b) {
        auto cellName = [](int col, int row) {
            std::string l;
            // Column letters count from 1 with no zero digit, hence the n - 1. Column 28 gives B,
            // then (28 - 1) / 26 = 1 gives A in front: AB. Column 26 gives Z and stops.
            for (int n = col; n > 0; n = (n - 1) / 26) l.insert(l.begin(), static_cast<char>('A' + (n - 1) % 26));
            return l + std::to_string(row);
        };
        return cellName(b.col1, b.row1) + ":" + cellName(b.col2, b.row2);
    }

private:
    // One counter for documents and sheets, so a handle names one thing in the whole backend. It
    // starts at 1 to keep 0 free for "none".
    SheetHandle next_ = 1;

    static std::string fontItem(FontItem i) {
        // Must follow the order of the FontItem enum, which is used as the index.
        static const char* names[] = {"color", "underline", "bold", "italic", "name", "size"};
        return names[i];
    }
    void record(const char* what, const std::string& args) {
        // Comes before the trace is extended, so a call made to fail appears in the log but not in
        // the trace.
        note(what);
        trace.push_back(std::string(what) + (args.empty() ? "" : " " + args));
    }
    void record(const char* what, const CellBlock& b, const std::string& args) {
        record(what, where(b) + (args.empty() ? "" : " " + args));
    }

    // Methods call this before they change anything. A call that is made to fail is thus counted
    // and logged but leaves documents and cells as they were.
    void note(const char* what) {
        ++calls_;
        log.push_back(what);
        if (failOn == what) throw SheetError(what);
    }
    // Adds the sheet at the end and neither logs nor marks the document, so callers decide on
    // both. Logging here would put calls in the log that Excel did not make.
    SheetHandle addSheetTo(SheetHandle d, const std::string& name, bool chart) {
        const SheetHandle s = next_++;
        sheetsById[s] = FakeSheet{d, name, chart, {}, {}, {}};
        docs[d].order.push_back(s);
        return s;
    }
    void touch(const CellBlock& b) { docs[sheetsById.at(b.sheet).doc].modified = true; }
    template <typename F>
    void each(const CellBlock& b, F f) {
        // Cells are kept one by one: a block of more than 100,000 cells (more
        // than a whole column, as a fuzzed range can be) is noted but not filled.
        if (static_cast<long long>(b.row2 - b.row1 + 1) * (b.col2 - b.col1 + 1) > 100000) {
            // Marks the document even though no cell is filled, so that closing and saving behave
            // as they would after a smaller block.
            touch(b);
            return;
        }
        for (int row = b.row1; row <= b.row2; ++row)
            for (int col = b.col1; col <= b.col2; ++col) f(cell(b.sheet, row, col));
        touch(b);
    }
};
