// LibreOffice Calc behind the SheetBackend seam. Each method is one logical call
// on the office: blocks travel as XCellRangeData arrays, formats are properties
// of the whole range. Calc has no chart sheets of its own: a sheet that holds
// one chart and no cells stands for one, and is recognised so in opened files.
#include "spreadsheet/uno/unobackend.h"

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/i18n/NumberFormatIndex.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XUniqueCellFormatRangesSupplier.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/CellVertJustify2.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>
#include <com/sun/star/table/XTableCharts.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/Date.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XNumberFormatTypes.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/ustring.hxx>

#include "lang/output.h"
#include "platform/paths.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/uno/office.h"
#include "spreadsheet/uno/unocalc.h"

using namespace com::sun::star;
using com::sun::star::uno::Any;
using com::sun::star::uno::Reference;
using com::sun::star::uno::Sequence;
using com::sun::star::uno::UNO_QUERY;
using com::sun::star::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

// The byte count goes along with the pointer, so the text is taken at its full length and not up
// to a first zero byte.
OUString ou(const std::string& s) { return rtl::OStringToOUString(rtl::OString(s.data(), static_cast<sal_Int32>(s.size())), RTL_TEXTENCODING_UTF8); }
std::string u8(const OUString& s) { return s.toUtf8().getStr(); }

// Days from 1899-12-30 to a civil date: the serial the spreadsheet layer counts in.
long serialDay(long y, long m, long d) {
    // January and February belong to the year before: 1904-01-01 is counted as month 10 of 1903,
    // with March as month 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // For 1899-12-30 era is 4, yoe 299 and doy 304, and the sum comes to 0. For 1904-01-01 yoe is
    // 303 and doy 306, which gives 1462, the offset of a workbook that counts its dates from 1904.
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468 + 25569;
}

// The local UNO context lives as long as the process: bootstrapping it twice
// is not supported.
Reference<uno::XComponentContext> localContext() {
    // The initialiser runs at the first call, so the bootstrap is paid for only when a connection
    // is tried. If it throws, the static stays unset and the next call tries again. The last
    // argument of setenv, 0, leaves a value already in the environment as it is.
    static Reference<uno::XComponentContext> ctx = [] {
        // Without it the bootstrap cannot find the office's type libraries.
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc", 0);
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return ctx;
}

// The name goes through createFromAscii, so it must be plain ASCII; text from the user belongs in
// the value, converted with ou().
beans::PropertyValue prop(const char* name, const Any& value) {
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

// A workbook that has not been saved yet has an empty URL and gives an empty path. A URL that
// names no local file is handed back as it stands, so the caller still has something to show.
std::string urlToPath(const OUString& url) {
    if (url.isEmpty()) return {};
    OUString path;
    if (osl::FileBase::getSystemPathFromFileURL(url, path) != osl::FileBase::E_None) return u8(url);
    return u8(path);
}

// Throws SheetError by itself, so it can also be called outside guard, as openDocument does.
OUString pathToUrl(const std::string& path) {
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(ou(path), url) != osl::FileBase::E_None)
        throw SheetError("bad path " + path);
    return url;
}

// Windows colour layout (red + 256 green + 65536 blue) to the office's 0xRRGGBB;
// "no colour" is the automatic colour.
sal_Int32 officeColor(long rgb) {
    if (rgb < 0 || rgb > 0xFFFFFF) return -1;
    const long r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    return static_cast<sal_Int32>((r << 16) | (g << 8) | b);
}

// What is kept for an open document. locked and heightsHeld mirror the state of the office's side,
// so they may be changed only by lock() and holdHeights(), which skip the call when nothing would
// change.
struct Doc {
    Reference<sheet::XSpreadsheetDocument> doc;
    // Added to date cells on reading and taken off on writing, so callers count from 1899-12-30 in
    // any workbook. It is 0 for a document with that NullDate and 1462 for one that starts at
    // 1904-01-01.
    long nullDateOffset = 0;  // serial of the document's NullDate
    bool locked = false;
    // Row heights follow the cells only when the document has no action lock:
    // while it holds one, Calc leaves them until the lock goes, and then
    // fits all rows at once, instead of refitting every row a block touches,
    // across all its columns, at each call.
    bool heightsHeld = false;
    // Keys found by formatKey, by the pattern as the caller wrote it. A key is an index into one
    // document's own format table and means nothing in another, so the cache sits here and not in
    // the backend.
    std::map<std::string, sal_Int32> formats;
};

// A sheet and the document it belongs to. An entry is made by handleOf the first time a sheet is
// met, and goes when closeDocument or shutdown drops the document.
struct Sheet {
    SheetHandle doc = 0;
    Reference<sheet::XSpreadsheet> sheet;
    int grid = -1;  // gridlines as last set here; -1 not set
};

// Callers hold plain numbers; docs_ and sheets_ turn them into UNO objects, through docOf and
// sheetOf, which throw SheetError for a number not in use. Work on the office is wrapped in guard,
// so that callers meet one kind of exception. Rows and columns count from 1 in the interface and
// from 0 in Calc: the change is made in rangeOf for blocks and at the call for single rows and
// columns. References into the two maps stay good while other entries are added or erased.
class UnoBackend : public SheetBackend {
public:
    UnoBackend(bool visibleMode) : visibleMode_(visibleMode) {}
    ~UnoBackend() override { shutdown(); }

    // Starts the office, then asks for its component context over a named pipe until it answers.
    // desktop_ is set last, so a desktop that is there means the connection was made. The failures
    // after the start clean up through shutdown(), which copes with a backend that is only half
    // set up.
    bool connect() {
        if (!office_.start(visibleMode_)) return false;
        try {
            Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(localContext());
            const OUString url = ou("uno:pipe,name=" + office_.pipe + ";urp;StarOffice.ComponentContext");
            // A busy machine can take long to start an office: it is given two
            // minutes while it runs, and asked every 50 ms.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            // Only NoConnectException means that the pipe is not open yet and is worth another
            // try; any other exception goes to the outer catch and ends the attempt. If the office
            // process has gone, the loop stops at once instead of waiting out the two minutes.
            // Either way an empty remote_ tells the code below that there was no answer.
            while (std::chrono::steady_clock::now() < until) {
                try {
                    remote_.set(resolver->resolve(url), UNO_QUERY_THROW);
                    break;
                } catch (const connection::NoConnectException&) {
                    if (!office_.running()) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
            if (!remote_.is()) {
                rprintf("Error:  the office did not answer on its pipe.\n");
                shutdown();
                return false;
            }
            desktop_ = frame::Desktop::create(remote_);
            return true;
        } catch (const uno::Exception& e) {
            rprintf("Error:  cannot connect to the office: %s\n", u8(e.Message).c_str());
            shutdown();
            return false;
        }
    }

    void setVisible(bool on) override {
        // calls_ comes from the base class. It goes up by one for a call of this method, however
        // many trips to the office the call makes.
        ++calls_;
        // Kept even when there is no window to show, so that visible() answers what was last asked
        // for. load() reads it too, for workbooks opened later.
        visible_ = on;
        if (!visibleMode_) return;  // a headless office has nothing to show
        guard([&] {
            for (auto& [h, d] : docs_) {
                // A workbook on screen needs its row heights to follow the cells; a hidden one has
                // them held back, which spares the refitting at each block written.
                holdHeights(d, !on);
                showFrame(d, on);
            }
        });
    }
    bool visible() override {
        ++calls_;
        return visible_;
    }
    void setScreenUpdating(bool on) override {
        ++calls_;
        // Set before the loop, since load() locks new documents by this flag. The loop sees to the
        // ones already open, and lock() passes over those already in the wanted state.
        updating_ = on;
        guard([&] {
            for (auto& [h, d] : docs_) lock(d, !on);
        });
    }
    bool screenUpdating() override {
        ++calls_;
        return updating_;
    }

    void quit() override {
        ++calls_;
        shutdown();
    }
    // No word to the office: the UNO runtime may be gone already. Its
    // references are kept, never released, by the caller.
    void abandon() override { office_.finish(0); }

    SheetHandle newDocument() override {
        ++calls_;
        return load("private:factory/scalc");
    }
    SheetHandle openDocument(const std::string& path) override {
        ++calls_;
        office_.noteDocument(path);
        return load(pathToUrl(path));
    }
    std::string documentPath(SheetHandle doc) override {
        ++calls_;
        return guard([&] { return urlToPath(model(doc)->getURL()); });
    }
    bool modified(SheetHandle doc) override {
        ++calls_;
        return guard([&] {
            // Asked with the views unlocked: while they are locked the mark
            // of a change made meanwhile is held back (see Unlocked).
            Unlocked open(*this, docOf(doc));
            Reference<util::XModifiable> m(docOf(doc).doc, UNO_QUERY_THROW);
            return static_cast<bool>(m->isModified());
        });
    }
    void store(SheetHandle doc) override {
        ++calls_;
        guard([&] {
            Unlocked open(*this, docOf(doc));
            Reference<frame::XStorable> s(docOf(doc).doc, UNO_QUERY_THROW);
            s->store();
        });
    }
    void storeAs(SheetHandle doc, const std::string& path, const std::string& filter,
                 const std::string& options) override {
        ++calls_;
        guard([&] {
            Unlocked open(*this, docOf(doc));
            Reference<frame::XStorable> s(docOf(doc).doc, UNO_QUERY_THROW);
            // storeAsURL would refuse a file that is already there without Overwrite.
            // FilterOptions is added only when there are options.
            std::vector<beans::PropertyValue> p = {prop("FilterName", Any(ou(filter))), prop("Overwrite", Any(true))};
            if (!options.empty()) p.push_back(prop("FilterOptions", Any(ou(options))));
            const Sequence<beans::PropertyValue> args(p.data(), static_cast<sal_Int32>(p.size()));
            office_.noteDocument(path);
            try {
                // storeAsURL makes the file the document's own location. The fallback, storeToURL,
                // only writes a copy. A folder that does not exist fails in both, and the second
                // failure leaves through guard as a SheetError.
                s->storeAsURL(pathToUrl(path), args);
            } catch (const io::IOException&) {
                // A filter that only exports cannot become the document's own format.
                s->storeToURL(pathToUrl(path), args);
            }
        });
    }
    void closeDocument(SheetHandle doc) override {
        ++calls_;
        guard([&] {
            Doc& d = docOf(doc);
            // c is taken from d before the entry is erased, because d refers into docs_ and is
            // gone after the erase. The sheets of the document go with it, so their handles are
            // refused from here on, even if the close itself fails. Handles are not used again, as
            // next_ only counts up.
            Reference<util::XCloseable> c(d.doc, UNO_QUERY_THROW);
            docs_.erase(doc);
            for (auto it = sheets_.begin(); it != sheets_.end();)
                it = it->second.doc == doc ? sheets_.erase(it) : std::next(it);
            c->close(true);
        });
    }
    std::vector<SheetHandle> documents() override {
        ++calls_;
        std::vector<SheetHandle> r;
        for (auto& [h, d] : docs_) r.push_back(h);
        return r;
    }
    std::string documentTitle(SheetHandle doc) override {
        ++calls_;
        return guard([&] {
            Reference<frame::XTitle> t(model(doc), UNO_QUERY);
            // The title is optional in the interface; a document without one still gets words that
            // fit into a message.
            return t.is() ? u8(t->getTitle()) : std::string("the new workbook");
        });
    }

    // Gives either the worksheets or the chart sheets, in their order in the document. A sheet
    // seen for the first time gets its handle here.
    std::vector<SheetHandle> sheets(SheetHandle doc, bool charts) override {
        ++calls_;
        return guard([&] {
            Reference<container::XIndexAccess> all(docOf(doc).doc->getSheets(), UNO_QUERY_THROW);
            std::vector<SheetHandle> r;
            for (sal_Int32 i = 0; i < all->getCount(); ++i) {
                Reference<sheet::XSpreadsheet> s(all->getByIndex(i), UNO_QUERY_THROW);
                if (isChartSheet(s) == charts) r.push_back(handleOf(doc, s));
            }
            return r;
        });
    }
    SheetHandle activeSheet(SheetHandle doc) override {
        ++calls_;
        return guard([&] {
            // A document without a controller has no active sheet, and 0 says so; 0 is no valid
            // handle because next_ starts at 1. activate() asks the same question with
            // UNO_QUERY_THROW, since there a missing view is a failure.
            Reference<sheet::XSpreadsheetView> v(model(doc)->getCurrentController(), UNO_QUERY);
            if (!v.is()) return SheetHandle(0);
            Reference<sheet::XSpreadsheet> s = v->getActiveSheet();
            return s.is() ? handleOf(doc, s) : SheetHandle(0);
        });
    }
    void activate(SheetHandle sheet) override {
        ++calls_;
        guard([&] {
            const Sheet& s = sheetOf(sheet);
            Reference<sheet::XSpreadsheetView> v(model(s.doc)->getCurrentController(), UNO_QUERY_THROW);
            v->setActiveSheet(s.sheet);
        });
    }
    SheetHandle addSheet(SheetHandle doc, SheetHandle beside, bool before, bool chart,
                         const std::string& name) override {
        ++calls_;
        return guard([&] {
            Reference<sheet::XSpreadsheets> all = docOf(doc).doc->getSheets();
            Reference<container::XIndexAccess> idx(all, UNO_QUERY_THROW);
            // The position is the one before which the sheet goes in, so the count puts it at the
            // end. That is what happens when beside is 0. With the target at index 2, before gives
            // 2 and after gives 3, which pushes the later sheets on.
            sal_Int32 pos = idx->getCount();
            if (beside) {
                const auto& target = sheetOf(beside).sheet;
                for (sal_Int32 i = 0; i < idx->getCount(); ++i) {
                    Reference<sheet::XSpreadsheet> s(idx->getByIndex(i), UNO_QUERY);
                    if (sameSheet(s, target)) pos = before ? i : i + 1;
                }
            }
            OUString n = ou(name);
            // Runs when no name was given or the name is in use; a name in use is replaced, not
            // extended. In a workbook with one sheet the first try is Sheet2, or Chart2 for a
            // chart sheet, then Sheet3 and so on until one is free.
            for (int i = idx->getCount() + 1; n.isEmpty() || all->hasByName(n); ++i)
                n = ou((chart ? "Chart" : "Sheet") + std::to_string(i));
            all->insertNewByName(n, static_cast<sal_Int16>(pos));
            Reference<sheet::XSpreadsheet> s(all->getByName(n), UNO_QUERY_THROW);
            if (chart) {
                // One chart on an otherwise empty sheet is what a chart sheet is here.
                Reference<table::XTableChartsSupplier> cs(s, UNO_QUERY_THROW);
                // A default CellRangeAddress is the single cell A1; only its sheet has to be set.
                // The chart needs some source range to be made at all, and drawChart is given the
                // real ones. The rectangle is in 1/100 mm, so 160 by 100 mm.
                table::CellRangeAddress a;
                a.Sheet = static_cast<sal_Int16>(pos);
                const Sequence<table::CellRangeAddress> ranges(&a, 1);
                cs->getCharts()->addNewByName(n, awt::Rectangle(0, 0, 16000, 10000), ranges, false, false);
            }
            Reference<sheet::XSpreadsheetView> v(model(doc)->getCurrentController(), UNO_QUERY);
            if (v.is()) v->setActiveSheet(s);
            return handleOf(doc, s);
        });
    }
    std::string sheetName(SheetHandle sheet) override {
        ++calls_;
        return guard([&] {
            Reference<container::XNamed> n(sheetOf(sheet).sheet, UNO_QUERY_THROW);
            return u8(n->getName());
        });
    }
    void setSheetName(SheetHandle sheet, const std::string& name) override {
        ++calls_;
        guard([&] {
            Reference<container::XNamed> n(sheetOf(sheet).sheet, UNO_QUERY_THROW);
            n->setName(ou(name));
            // Calc passes over a name it refuses (one in use, one with a
            // character it does not allow) without a word: the name that
            // stands afterwards tells.
            if (n->getName() != ou(name)) throw SheetError("name refused");
        });
    }

    // Reads the whole block in one call and then corrects the kinds, because the data array knows
    // only numbers and strings. The result is row by row, rows() times columns() long. For B2:C4
    // it has six elements and C3 is number 3.
    std::vector<CellValue> values(const CellBlock& b) override {
        ++calls_;
        return guard([&] {
            Reference<table::XCellRange> r = rangeOf(b);
            Reference<sheet::XCellRangeData> data(r, UNO_QUERY_THROW);
            const Sequence<Sequence<Any>> rows = data->getDataArray();
            // A cell whose data is neither a number nor a text with something in it keeps the
            // state a new CellValue has.
            std::vector<CellValue> out(static_cast<size_t>(b.rows()) * static_cast<size_t>(b.columns()));
            for (sal_Int32 i = 0; i < rows.getLength() && i < b.rows(); ++i)
                for (sal_Int32 j = 0; j < rows[i].getLength() && j < b.columns(); ++j) {
                    CellValue& c = out[static_cast<size_t>(i) * static_cast<size_t>(b.columns()) + static_cast<size_t>(j)];
                    double d = 0;
                    OUString s;
                    if (rows[i][j] >>= d) c = CellValue::num(d);
                    else if ((rows[i][j] >>= s) && !s.isEmpty()) c = CellValue::str(u8(s));
                }
            // Dates are numbers with a date format; errors are formula results.
            const long offset = docOf(sheetOf(b.sheet).doc).nullDateOffset;
            // The order counts, as mark() overwrites the kind without looking: an error result
            // found by the second query wins over a date. The number read for a date is still the
            // document's own serial here; the offset is added at the end.
            Reference<sheet::XCellRangesQuery> q(r, UNO_QUERY_THROW);
            mark(q->queryContentCells(sheet::CellFlags::DATETIME), b, out, CellValue::Date);
            mark(q->queryFormulaCells(sheet::FormulaResult::ERROR), b, out, CellValue::Error);
            // Booleans are numbers with a logical format: found by the block's
            // runs of equal formats, not cell by cell.
            Reference<sheet::XUniqueCellFormatRangesSupplier> u(r, UNO_QUERY);
            Reference<util::XNumberFormatsSupplier> nfs(docOf(sheetOf(b.sheet).doc).doc, UNO_QUERY);
            if (u.is() && nfs.is()) {
                Reference<util::XNumberFormats> nf = nfs->getNumberFormats();
                Reference<container::XIndexAccess> runs = u->getUniqueCellFormatRanges();
                for (sal_Int32 i = 0; runs.is() && i < runs->getCount(); ++i) {
                    // A run stands for the cells of the block that share one set of formats. Its
                    // properties can therefore be asked once for the lot, and the number format
                    // key leads to the type.
                    Reference<beans::XPropertySet> p(runs->getByIndex(i), UNO_QUERY);
                    sal_Int32 key = 0;
                    if (!p.is() || !(p->getPropertyValue("NumberFormat") >>= key)) continue;
                    sal_Int16 type = 0;
                    Reference<beans::XPropertySet> f = nf->getByKey(key);
                    if (!f.is() || !(f->getPropertyValue("Type") >>= type)) continue;
                    if (!(type & util::NumberFormat::LOGICAL)) continue;
                    // mark() would also turn texts and errors into booleans, since a logical
                    // format says nothing about the content. The marks go into a separate vector
                    // first, and only cells that are still plain numbers take them over.
                    std::vector<CellValue> flags(out.size());
                    mark(Reference<sheet::XSheetCellRanges>(runs->getByIndex(i), UNO_QUERY), b, flags, CellValue::Boolean);
                    for (size_t k = 0; k < out.size(); ++k)
                        if (flags[k].kind == CellValue::Boolean && out[k].kind == CellValue::Number)
                            out[k].kind = CellValue::Boolean;
                }
            }
            // Done last, when the kinds are settled. In a document with offset 1462 a date cell
            // that holds 1 comes out as 1463; setValues takes the same 1462 off again. Other
            // numbers are left alone.
            for (auto& c : out)
                if (c.kind == CellValue::Date) c.number += static_cast<double>(offset);
            return out;
        });
    }
    void setValues(const CellBlock& b, const std::vector<CellValue>& v) override {
        ++calls_;
        guard([&] {
            // The office takes only an array of exactly the range's shape, so a wrong count is
            // refused here, before anything is written. v is row by row, and k runs through it
            // across the rows.
            if (v.size() != static_cast<size_t>(b.rows()) * static_cast<size_t>(b.columns()))
                throw SheetError("block and values differ in size");
            const long offset = docOf(sheetOf(b.sheet).doc).nullDateOffset;
            Sequence<Sequence<Any>> rows(b.rows());
            // UNO sequences share their data until written to, and getArray() checks for that and
            // may copy. The pointer is fetched once for the outer sequence and once for a row, not
            // for each element.
            auto* rp = rows.getArray();
            size_t k = 0;
            for (int i = 0; i < b.rows(); ++i) {
                Sequence<Any> row(b.columns());
                auto* cp = row.getArray();
                for (int j = 0; j < b.columns(); ++j, ++k) {
                    const CellValue& c = v[k];
                    // A date is sent as a bare number: it looks like a date only once
                    // setNumberFormat has given the cells a date format. Texts are stored as texts
                    // and not read as input, so "5" does not become a number. The other kinds are
                    // sent as an empty string.
                    switch (c.kind) {
                    case CellValue::Number:
                    case CellValue::Boolean: cp[j] <<= c.number; break;
                    case CellValue::Date: cp[j] <<= c.number - static_cast<double>(offset); break;
                    case CellValue::Text: cp[j] <<= ou(c.text); break;
                    default: cp[j] <<= OUString(); break;
                    }
                }
                rp[i] = row;
            }
            Reference<sheet::XCellRangeData> data(rangeOf(b), UNO_QUERY_THROW);
            data->setDataArray(rows);
        });
    }
    void setNumberFormat(const CellBlock& b, const std::string& pattern) override {
        ++calls_;
        guard([&] { setProp(b, "NumberFormat", Any(formatKey(sheetOf(b.sheet).doc, pattern))); });
    }
    void setBold(const CellBlock& b, bool on) override {
        ++calls_;
        guard([&] { setProp(b, "CharWeight", Any(on ? awt::FontWeight::BOLD : awt::FontWeight::NORMAL)); });
    }
    void setItalic(const CellBlock& b, bool on) override {
        ++calls_;
        guard([&] { setProp(b, "CharPosture", Any(on ? awt::FontSlant_ITALIC : awt::FontSlant_NONE)); });
    }
    void setUnderline(const CellBlock& b, int code) override {
        ++calls_;
        // Calc has no accounting underlines: they are drawn single and double.
        sal_Int16 u = awt::FontUnderline::SINGLE;
        // Each of the two pairs leads to one style; any other code keeps the single line set
        // above.
        if (code == -4142 || code == 0) u = awt::FontUnderline::NONE;
        else if (code == -4119 || code == 5) u = awt::FontUnderline::DOUBLE;
        guard([&] { setProp(b, "CharUnderline", Any(u)); });
    }
    void setColor(const CellBlock& b, long rgb) override {
        ++calls_;
        guard([&] { setProp(b, "CharColor", Any(officeColor(rgb))); });
    }
    void setFontName(const CellBlock& b, const std::string& name) override {
        ++calls_;
        guard([&] { setProp(b, "CharFontName", Any(ou(name))); });
    }
    void setFontSize(const CellBlock& b, double points) override {
        ++calls_;
        // An Any carries its exact type, and CharHeight is a float property, so the double is
        // narrowed first.
        guard([&] { setProp(b, "CharHeight", Any(static_cast<float>(points))); });
    }
    void setHAlign(const CellBlock& b, int code) override {
        ++calls_;
        // A code not listed below leaves the cells at the standard alignment, which puts texts to
        // the left and numbers to the right. setVAlign falls back in the same way.
        table::CellHoriJustify h = table::CellHoriJustify_STANDARD;
        switch (code) {
        case -4131: h = table::CellHoriJustify_LEFT; break;
        case -4108: h = table::CellHoriJustify_CENTER; break;
        case -4152: h = table::CellHoriJustify_RIGHT; break;
        case -4130: h = table::CellHoriJustify_BLOCK; break;
        }
        guard([&] { setProp(b, "HoriJustify", Any(h)); });
    }
    void setVAlign(const CellBlock& b, int code) override {
        ++calls_;
        sal_Int32 v = table::CellVertJustify2::STANDARD;
        switch (code) {
        case -4160: v = table::CellVertJustify2::TOP; break;
        case -4108: v = table::CellVertJustify2::CENTER; break;
        case -4107: v = table::CellVertJustify2::BOTTOM; break;
        case -4130: v = table::CellVertJustify2::BLOCK; break;
        }
        guard([&] { setProp(b, "VertJustify", Any(v)); });
    }
    void setWrap(const CellBlock& b, bool on) override {
        ++calls_;
        guard([&] { setProp(b, "IsTextWrapped", Any(on)); });
    }
    void setColumnWidth(SheetHandle sheet, int col, double chars) override {
        ++calls_;
        // Characters of the default font's "0" (Liberation Sans 10 pt: 1.96 mm)
        // plus the cell's margins, in 1/100 mm.
        const double mm100 = chars * 196.0 + 53.0;
        guard([&] {
            Reference<table::XColumnRowRange> cr(sheetOf(sheet).sheet, UNO_QUERY_THROW);
            Reference<beans::XPropertySet> p(cr->getColumns()->getByIndex(col - 1), UNO_QUERY_THROW);
            p->setPropertyValue("Width", Any(static_cast<sal_Int32>(mm100 + 0.5)));
        });
    }
    void setRowHeight(SheetHandle sheet, int row, double points) override {
        ++calls_;
        guard([&] {
            Reference<table::XColumnRowRange> cr(sheetOf(sheet).sheet, UNO_QUERY_THROW);
            Reference<beans::XPropertySet> p(cr->getRows()->getByIndex(row - 1), UNO_QUERY_THROW);
            // Points to 1/100 mm: an inch is 72 points or 2540 units. 12 points give 423.33 and
            // are set as 423, 12.75 points give 449.79 and are set as 450.
            p->setPropertyValue("Height", Any(static_cast<sal_Int32>(points * 2540.0 / 72.0 + 0.5)));
        });
    }
    void deleteColumn(SheetHandle sheet, int col) override {
        ++calls_;
        guard([&] {
            Reference<table::XColumnRowRange> cr(sheetOf(sheet).sheet, UNO_QUERY_THROW);
            // The second argument is how many columns go. The ones to the right move up, so a
            // caller who deletes several by number should start with the last.
            cr->getColumns()->removeByIndex(col - 1, 1);
        });
    }
    void deleteRow(SheetHandle sheet, int row) override {
        ++calls_;
        guard([&] {
            Reference<table::XColumnRowRange> cr(sheetOf(sheet).sheet, UNO_QUERY_THROW);
            cr->getRows()->removeByIndex(row - 1, 1);
        });
    }

    // The methods whose Calc side lives in unocalc.
    void setNumbers(const CellBlock& b, const std::vector<double>& v) override {
        ++calls_;
        guard([&] {
            if (v.size() != static_cast<size_t>(b.rows()) * static_cast<size_t>(b.columns()))
                throw SheetError("block and values differ in size");
            Sequence<Sequence<Any>> rows(b.rows());
            auto* rp = rows.getArray();
            for (int i = 0; i < b.rows(); ++i) {
                Sequence<Any> row(b.columns());
                auto* cp = row.getArray();
                const double* src = v.data() + static_cast<size_t>(i) * static_cast<size_t>(b.columns());
                for (int j = 0; j < b.columns(); ++j) cp[j] <<= src[j];
                rp[i] = row;
            }
            Reference<sheet::XCellRangeData> data(rangeOf(b), UNO_QUERY_THROW);
            data->setDataArray(rows);
        });
    }
    void setBackground(const CellBlock& b, long rgb) override {
        ++calls_;
        guard([&] {
            Reference<beans::XPropertySet> p(rangeOf(b), UNO_QUERY_THROW);
            // A negative rgb takes the background away: the colour is put to automatic and the
            // cell is made transparent. For a real colour the second property must be switched
            // off, or the fill would not be seen.
            p->setPropertyValue("CellBackColor", Any(rgb < 0 ? sal_Int32(-1) : officeColor(rgb)));
            p->setPropertyValue("IsCellBackgroundTransparent", Any(rgb < 0));
        });
    }
    void setFormula(const CellBlock& b, const std::string& formula) override {
        ++calls_;
        guard([&] { unocalc::setFormula(docOf(sheetOf(b.sheet).doc).doc, rangeOf(b), formula); });
    }
    void raiseCharacters(const CellBlock& b, int start, int length, bool lower) override {
        ++calls_;
        guard([&] { unocalc::raise(rangeOf(b), start, length, lower); });
    }
    void setMerged(const CellBlock& b, bool on) override {
        ++calls_;
        guard([&] {
            Reference<util::XMergeable> m(rangeOf(b), UNO_QUERY_THROW);
            m->merge(on);
            // Calc merges nothing, without a word, where the block overlaps
            // a merged block: the merged area at its first cell must now be
            // the block itself. One cell has nothing to merge.
            if (on && (b.rows() > 1 || b.columns() > 1)) {
                // Example: with B2:C3 already merged, merging A1:B2 does nothing. The merged area
                // at A1 is then A1 alone, whose last column and row are 0 and not 1, so the call
                // is reported as failed.
                CellBlock first = b;
                first.col2 = b.col1;
                first.row2 = b.row1;
                Reference<sheet::XSheetCellRange> corner(rangeOf(first), UNO_QUERY_THROW);
                Reference<sheet::XSheetCellCursor> area = sheetOf(b.sheet).sheet->createCursorByRange(corner);
                // Despite its name this widens the cursor when the cell is part of a merged area;
                // a cell that is not merged stays a single cell.
                area->collapseToMergedArea();
                const table::CellRangeAddress a = Reference<sheet::XCellRangeAddressable>(area, UNO_QUERY_THROW)->getRangeAddress();
                if (a.StartColumn != b.col1 - 1 || a.StartRow != b.row1 - 1 || a.EndColumn != b.col2 - 1 ||
                    a.EndRow != b.row2 - 1)
                    throw SheetError("the block overlaps merged cells");
            }
        });
    }
    void select(const CellBlock& b) override {
        ++calls_;
        guard([&] { unocalc::select(model(sheetOf(b.sheet).doc), rangeOf(b)); });
    }
    // A window that is never shown scrolls every cell it selects into its
    // corner; the scroll position asked for is kept here for freezing.
    void setScrollRow(SheetHandle sheet, int row) override {
        ++calls_;
        // The office is asked first: if that throws, the position on record stays the one that was
        // last carried out.
        guard([&] { unocalc::scrollTo(model(sheetOf(sheet).doc), true, row); });
        scrolled_[sheet].second = row;
    }
    void setScrollColumn(SheetHandle sheet, int col) override {
        ++calls_;
        guard([&] { unocalc::scrollTo(model(sheetOf(sheet).doc), false, col); });
        scrolled_[sheet].first = col;
    }
    void setFreezePanes(SheetHandle sheet, bool on) override {
        ++calls_;
        // A position on record is left alone by try_emplace; a sheet with none gets column 1, row
        // 1. The pair is copied, so the lambda works on its own values.
        const auto at = scrolled_.try_emplace(sheet, 1, 1).first->second;
        guard([&] { unocalc::freeze(model(sheetOf(sheet).doc), on, at.first, at.second); });
    }
    void setGridlines(SheetHandle sheet, bool on) override {
        ++calls_;
        guard([&] {
            Sheet& s = sheetOf(sheet);
            // The state last set through here goes along, -1 when there is none. The new state is
            // stored only after the call has succeeded, so a failure does not leave a wrong one
            // behind.
            unocalc::showGrid(model(s.doc), on, s.grid);
            s.grid = on ? 1 : 0;
        });
    }
    void setGridlineColor(SheetHandle sheet, long rgb) override {
        ++calls_;
        guard([&] { unocalc::gridColor(model(sheetOf(sheet).doc), officeColor(rgb)); });
    }
    void setBorder(const CellBlock& b, int edge, BorderItem item, long value) override {
        ++calls_;
        // Only a colour needs the change of byte order; for the other border items the value is
        // passed on as it came.
        guard([&] { unocalc::setBorder(rangeOf(b), edge, item, item == BorderColor ? officeColor(value) : value); });
    }
    void setPrintArea(const CellBlock& b) override {
        ++calls_;
        guard([&] {
            // A block without rows means no print area. It is passed on as an empty reference,
            // because rangeOf would ask the sheet for cells that do not exist. Its sheet handle
            // must still be a valid one.
            unocalc::setPrintArea(sheetOf(b.sheet).sheet, b.rows() > 0 ? rangeOf(b) : Reference<table::XCellRange>());
        });
    }
    void setLandscape(SheetHandle sheet, bool on) override {
        ++calls_;
        guard([&] { unocalc::setLandscape(docOf(sheetOf(sheet).doc).doc, sheetOf(sheet).sheet, on); });
    }
    void printSheet(SheetHandle sheet) override {
        ++calls_;
        guard([&] {
            // KUVO_PRINT_PDF=DIR: each job a PDF file there, as graphs print.
            if (const char* dir = std::getenv("KUVO_PRINT_PDF"); dir && *dir) {
                // Needed for printing as well as for saving: while the row heights are held back,
                // the pages would be laid out with old heights. The lock and the hold come back
                // when the job is done or has failed.
                Unlocked open(*this, docOf(sheetOf(sheet).doc));
                unocalc::exportPdf(model(sheetOf(sheet).doc), sheetOf(sheet).sheet, pathToUrl(nextprintpdf(dir)));
                return;
            }
            Unlocked open(*this, docOf(sheetOf(sheet).doc));
            unocalc::print(model(sheetOf(sheet).doc), sheetOf(sheet).sheet);
        });
    }
    void drawChart(SheetHandle chart, const std::vector<CellBlock>& source, int type, bool byRows,
                   const std::string& title, const std::string& categoryTitle, const std::string& valueTitle,
                   const std::string& extraTitle) override {
        ++calls_;
        guard([&] {
            std::vector<Reference<table::XCellRange>> ranges;
            // Each block is looked up on its own sheet, so the data of a chart can come from
            // sheets other than the one it stands on.
            for (const CellBlock& b : source) ranges.push_back(rangeOf(b));
            unocalc::drawChart(sheetOf(chart).sheet, ranges, type, byRows, title, categoryTitle, valueTitle, extraTitle);
        });
    }
    std::string chartTitle(SheetHandle chart) override {
        ++calls_;
        return guard([&] { return unocalc::chartTitle(sheetOf(chart).sheet); });
    }
    void setChartTitle(SheetHandle chart, const std::string& text) override {
        ++calls_;
        guard([&] { unocalc::setChartTitle(sheetOf(chart).sheet, text); });
    }
    void setChartTitleFont(SheetHandle chart, FontItem item, double number, const std::string& text) override {
        ++calls_;
        // number carries whatever the font item needs, and only for a colour is it an rgb value
        // that has to change its byte order.
        if (item == FontColor) number = officeColor(static_cast<long>(number));
        guard([&] { unocalc::setChartTitleFont(sheetOf(chart).sheet, item, number, text); });
    }
    void deleteConditions(const CellBlock& b) override {
        ++calls_;
        guard([&] { unocalc::deleteConditions(rangeOf(b)); });
    }
    void addCondition(const CellBlock& b, int type, int op, const std::string& f1, const std::string& f2) override {
        ++calls_;
        guard([&] { unocalc::addCondition(docOf(sheetOf(b.sheet).doc).doc, rangeOf(b), type, op, f1, f2); });
    }
    void setConditionFont(const CellBlock& b, int index, FontItem item, long value) override {
        ++calls_;
        if (item == FontColor) value = officeColor(value);
        guard([&] { unocalc::setConditionLook(docOf(sheetOf(b.sheet).doc).doc, rangeOf(b), index, item, value); });
    }
    void setConditionBackground(const CellBlock& b, int index, long rgb) override {
        ++calls_;
        // The -1 stands where setConditionFont passes a FontItem; it is how the shared function is
        // told that the colour is for the background.
        guard([&] { unocalc::setConditionLook(docOf(sheetOf(b.sheet).doc).doc, rangeOf(b), index, -1, officeColor(rgb)); });
    }

private:
    std::map<SheetHandle, std::pair<int, int>> scrolled_;  // first column and row shown
    // Whether the office was started with windows at all, fixed for the life of the backend.
    // visible_ is the wish of the moment, and a window is shown or hidden by that wish only when
    // visibleMode_ is set.
    bool visibleMode_;
    bool visible_ = false;
    bool updating_ = true;
    OfficeProcess office_;
    Reference<uno::XComponentContext> remote_;
    Reference<frame::XDesktop2> desktop_;
    std::map<SheetHandle, Doc> docs_;
    std::map<SheetHandle, Sheet> sheets_;
    // One counter serves documents and sheets, so a handle of one sort is never found in the map
    // of the other. It starts at 1 to keep 0 free for "none".
    SheetHandle next_ = 1;

    // Office failures become SheetError, which the Excel methods report.
    template <typename F>
    auto guard(F f) -> decltype(f()) {
        try {
            return f();
        } catch (const uno::Exception& e) {  // runtime exceptions included
            throw SheetError(u8(e.Message));
        }
    }

public:
    // Closes the documents, ends the office, then drops the references before the process is
    // waited for. It can run more than once, as after quit() and again in the destructor: the
    // second time desktop_ is empty and nothing is sent to the office. Exceptions are swallowed
    // because the destructor calls it, and because a failed close must not keep the office from
    // being told to end.
    void shutdown() {
        if (desktop_.is()) {
            try {
                for (auto& [h, d] : docs_) {
                    Reference<util::XCloseable> c(d.doc, UNO_QUERY);
                    // With true, whoever objects to the close takes over the duty of closing the
                    // document later.
                    if (c.is()) c->close(true);
                }
            } catch (...) {
            }
            // The proxies in the two maps are let go while the office can still be told; after
            // terminate there may be nobody at the other end.
            docs_.clear();
            sheets_.clear();
            try {
                desktop_->terminate();
            } catch (...) {
                // The connection goes down with the office.
            }
        }
        docs_.clear();
        sheets_.clear();
        desktop_.clear();
        remote_.clear();
        office_.finish(10000);
    }

private:

    Doc& docOf(SheetHandle h) {
        auto it = docs_.find(h);
        if (it == docs_.end()) throw SheetError("no such document");
        return it->second;
    }
    Sheet& sheetOf(SheetHandle h) {
        auto it = sheets_.find(h);
        if (it == sheets_.end()) throw SheetError("no such sheet");
        return it->second;
    }
    Reference<frame::XModel> model(SheetHandle doc) {
        return Reference<frame::XModel>(docOf(doc).doc, UNO_QUERY_THROW);
    }

    // Opens a file or, with the factory URL, an empty workbook, and brings it to the state the
    // backend is in: locked when screen updating is off, heights held unless it is on screen,
    // shown when windows are wanted. A handle is given out only once the document is known to be a
    // spreadsheet.
    SheetHandle load(const OUString& url) {
        return guard([&] {
            if (!desktop_.is()) throw SheetError("the office is not running");
            Reference<frame::XComponentLoader> loader(desktop_, UNO_QUERY_THROW);
            // Hidden until asked to show, and never a macro run.
            const beans::PropertyValue p[] = {
                prop("Hidden", Any(true)),
                prop("MacroExecutionMode", Any(document::MacroExecMode::NEVER_EXECUTE)),
            };
            Reference<lang::XComponent> c =
                loader->loadComponentFromURL(url, "_blank", 0, Sequence<beans::PropertyValue>(p, 2));
            Reference<sheet::XSpreadsheetDocument> doc(c, UNO_QUERY);
            if (!doc.is()) {
                // Something else was loaded, a text document for example. It is closed again, as
                // it would otherwise stay open and hidden in the office with no handle to reach it
                // by.
                Reference<util::XCloseable> cl(c, UNO_QUERY);
                if (cl.is()) cl->close(true);
                throw SheetError("not a spreadsheet");
            }
            const SheetHandle h = next_++;
            Doc& d = docs_[h];
            d.doc = doc;
            Reference<beans::XPropertySet> dp(doc, UNO_QUERY);
            // The starting value stays when the document does not tell its NullDate, and it makes
            // the offset 0.
            util::Date nd(30, 12, 1899);
            if (dp.is()) dp->getPropertyValue("NullDate") >>= nd;
            d.nullDateOffset = serialDay(nd.Year, nd.Month, nd.Day);
            // Locks and held heights belong to a document, so a new one does not take them over
            // from those already open.
            if (!updating_) lock(d, true);
            if (!(visibleMode_ && visible_)) holdHeights(d, true);
            if (visibleMode_ && visible_) showFrame(d, true);
            // A headless office draws nothing, but saves a window's panes
            // and gridlines only when the window counts as shown.
            if (!visibleMode_) showFrame(d, true);
            return h;
        });
    }

    // While the views are locked Calc holds back the document's modified
    // mark until they are unlocked; a save in that time would be followed by
    // the held-back mark, and a workbook saved with nothing changed since
    // would close as unsaved. The views are unlocked around the save.
    // The row heights are brought up to date for a save or a print as well.
    struct Unlocked {
        UnoBackend& b;
        Doc& d;
        bool was;
        bool held;
        // b and d are declared before was and held, and the two flags are read before anything is
        // changed. The destructor goes through the steps in the opposite order.
        Unlocked(UnoBackend& backend, Doc& doc) : b(backend), d(doc), was(doc.locked), held(doc.heightsHeld) {
            if (held) b.holdHeights(d, false);
            if (was) b.lock(d, false);
        }
        ~Unlocked() {
            try {
                if (was) b.lock(d, true);
                if (held) b.holdHeights(d, true);
            } catch (...) {
                // The save's own outcome is what the caller needs to hear.
            }
        }
        // A copy would restore the state a second time, at the wrong moment.
        Unlocked(const Unlocked&) = delete;
        Unlocked& operator=(const Unlocked&) = delete;
    };

    void holdHeights(Doc& d, bool on) {
        // Besides saving a trip to the office, the flag is what tells Unlocked whether there is a
        // hold to lift. It changes only after the property has been set, so a failed call leaves
        // it true to the document.
        if (d.heightsHeld == on) return;
        Reference<beans::XPropertySet> p(d.doc, UNO_QUERY);
        if (!p.is()) return;
        p->setPropertyValue("IsAdjustHeightEnabled", Any(!on));
        d.heightsHeld = on;
    }

    void lock(Doc& d, bool on) {
        // Controller locks are counted by the office: two locks need two unlocks. This test keeps
        // the backend at one lock at most, so a single unlock frees the views.
        if (d.locked == on) return;
        Reference<frame::XModel> m(d.doc, UNO_QUERY_THROW);
        if (on) m->lockControllers();
        else m->unlockControllers();
        d.locked = on;
    }

    void showFrame(Doc& d, bool on) {
        Reference<frame::XModel> m(d.doc, UNO_QUERY_THROW);
        Reference<frame::XController> c = m->getCurrentController();
        // A document without a view, or a frame without a window, has nothing to show and is
        // passed over; this is no error.
        if (!c.is()) return;
        Reference<frame::XFrame> f = c->getFrame();
        if (f.is() && f->getContainerWindow().is()) f->getContainerWindow()->setVisible(on);
    }

    // Calc hands out a new object for a sheet at each request; a sheet is
    // known by its place in the document, which its objects follow.
    static sal_Int16 placeOf(const Reference<sheet::XSpreadsheet>& s) {
        Reference<sheet::XCellRangeAddressable> a(s, UNO_QUERY_THROW);
        return a->getRangeAddress().Sheet;
    }
    static bool sameSheet(const Reference<sheet::XSpreadsheet>& a, const Reference<sheet::XSpreadsheet>& b) {
        // Equal references settle the question without asking for the places. The places compare
        // only within one document, so both sheets must come from the same one.
        return a == b || placeOf(a) == placeOf(b);
    }

    SheetHandle handleOf(SheetHandle doc, const Reference<sheet::XSpreadsheet>& s) {
        const sal_Int16 place = placeOf(s);
        // Goes by place and not by object, so a sheet met again through a new object keeps the
        // handle it has. Without this each listing of the sheets would hand out new handles for
        // the same sheets.
        for (auto& [h, sh] : sheets_)
            if (sh.doc == doc && placeOf(sh.sheet) == place) return h;
        const SheetHandle h = next_++;
        sheets_[h] = Sheet{doc, s};
        return h;
    }

    bool isChartSheet(const Reference<sheet::XSpreadsheet>& s) {
        Reference<table::XTableChartsSupplier> cs(s, UNO_QUERY);
        // Exactly one chart is asked for first, which sends ordinary worksheets away before their
        // cells are searched.
        if (!cs.is() || cs->getCharts()->getElementNames().getLength() != 1) return false;
        Reference<sheet::XCellRangesQuery> q(s, UNO_QUERY_THROW);
        const sal_Int32 all = sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME | sheet::CellFlags::STRING |
                              sheet::CellFlags::FORMULA;
        // Formats do not count as content, but a number, date, text or formula does: once a cell
        // is filled, sheets() lists the sheet among the worksheets.
        return q->queryContentCells(static_cast<sal_Int16>(all))->getRangeAddresses().getLength() == 0;
    }

    Reference<table::XCellRange> rangeOf(const CellBlock& b) {
        Reference<table::XCellRange> r(sheetOf(b.sheet).sheet, UNO_QUERY_THROW);
        // Calc wants left, top, right, bottom, counted from 0 with both ends included. B2:C4
        // becomes 1, 1, 2, 3.
        return r->getCellRangeByPosition(b.col1 - 1, b.row1 - 1, b.col2 - 1, b.row2 - 1);
    }

    void setProp(const CellBlock& b, const char* name, const Any& v) {
        // The property is set on the range as a whole, in one call whatever its size. The Any must
        // hold the type the property has, so callers convert their values first.
        Reference<beans::XPropertySet> p(rangeOf(b), UNO_QUERY_THROW);
        p->setPropertyValue(OUString::createFromAscii(name), v);
    }

    void mark(const Reference<sheet::XSheetCellRanges>& found, const CellBlock& b, std::vector<CellValue>& out,
              CellValue::Kind kind) {
        if (!found.is()) return;
        const Sequence<table::CellRangeAddress> as = found->getRangeAddresses();
        for (const auto& a : as)
            for (sal_Int32 r = a.StartRow; r <= a.EndRow; ++r)
                for (sal_Int32 c = a.StartColumn; c <= a.EndColumn; ++c) {
                    // From places on the sheet to places in the block. For the block B2:C4 the
                    // cell C3 has r = 2 and c = 2, which gives i = 1, j = 1 and index 1 * 2 + 1 =
                    // 3. Cells that a query reports outside the block are skipped, or they would
                    // be written past the vector or into the wrong row.
                    const long i = r - (b.row1 - 1), j = c - (b.col1 - 1);
                    if (i < 0 || j < 0 || i >= b.rows() || j >= b.columns()) continue;
                    out[static_cast<size_t>(i) * static_cast<size_t>(b.columns()) + static_cast<size_t>(j)].kind = kind;
                }
    }

    // The key of a number format in the document's own table, added when new.
    sal_Int32 formatKey(SheetHandle doc, const std::string& pattern) {
        Doc& d = docOf(doc);
        auto it = d.formats.find(pattern);
        if (it != d.formats.end()) return it->second;
        Reference<util::XNumberFormatsSupplier> s(d.doc, UNO_QUERY_THROW);
        Reference<util::XNumberFormats> f = s->getNumberFormats();
        const lang::Locale enUS(OUString("en"), OUString("US"), OUString());
        // "general" is taken in any mixture of cases and asked for in the one spelling used here.
        const OUString code = ou(strcasecmp(pattern.c_str(), "general") == 0 ? "General" : pattern);
        sal_Int32 key = f->queryKey(code, enUS, false);
        // -1 is how queryKey says that the table does not have the format; adding one that is
        // there already would be an error.
        if (key == -1) key = f->addNew(code, enUS);
        // Patterns are written in en-US; the cells get the same format in the
        // document's own language, so that saved files carry no language tag.
        Reference<util::XNumberFormatTypes> types(f, UNO_QUERY);
        if (types.is()) {
            const sal_Int32 enKey = key;
            // The empty Locale stands for the default language. For a built-in format this gives
            // the key of its counterpart there; for a pattern that was added the same key comes
            // back, which is the case treated next.
            key = types->getFormatForLocale(key, lang::Locale());
            // A pattern of our own has no twin there: it is added in the
            // document's language too, when that language writes numbers
            // as en-US does.
            Reference<beans::XPropertySet> dec2(
                f->getByKey(types->getFormatIndex(i18n::NumberFormatIndex::NUMBER_DEC2, lang::Locale())), UNO_QUERY);
            OUString dec2code;
            // The two-decimal format shows how the language writes numbers. With "0,00" a pattern
            // like "#,##0.0" would be read differently, comma and point having changed roles, so
            // the en-US key is kept.
            if (key == enKey && dec2.is() && (dec2->getPropertyValue("FormatString") >>= dec2code) &&
                dec2code == "0.00") {
                try {
                    sal_Int32 own = f->queryKey(code, lang::Locale(), false);
                    if (own == -1) own = f->addNew(code, lang::Locale());
                    key = own;
                } catch (const uno::Exception&) {
                    // The pattern is valid in en-US, only not in the default language, so the
                    // cells still get the en-US format.
                    key = enKey;
                }
            }
        }
        d.formats[pattern] = key;
        return key;
    }
};

}  // namespace

// Gives a backend that is connected, or null. On failure connect() has cleaned up already, and the
// destructor's own shutdown() then finds no desktop to talk to.
std::unique_ptr<SheetBackend> makeUnoBackend(bool visible) {
    auto b = std::make_unique<UnoBackend>(visible);
    if (!b->connect()) return nullptr;
    return b;
}
