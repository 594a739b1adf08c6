// The Excel object itself: its fields and start values, connecting to and
// leaving the spreadsheet program, visibility, the missing-value codes, the
// date accessors, the kinds of cell values, and theExcel.
#include "spreadsheet/excel.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "lang/cmdloop.h"
#include "lang/output.h"
#include "platform/host.h"
#include "series/kdate.h"

namespace {

SheetBackendFactory& factory() {
    static SheetBackendFactory f;
    return f;
}

bool windowed = false;

bool visibleWanted() {
    const char* v = std::getenv("KUVO_OFFICE_VISIBLE");
    if (v && std::string(v) == "1") return true;
    return windowed;
}

// True when the whole text (blanks around it aside) reads as a number that
// equals code at single precision.
bool textAsNumber(const std::string& text, float code) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    char* end = nullptr;
    const double d = std::strtod(p, &end);
    if (end == p) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == 0 && std::isfinite(d) && static_cast<float>(d) == code;
}

}  // namespace

// Serial days from 1899-12-30 to a civil date.
void civilFromSerial(double serial, int& y, int& m, int& d) {
    // Beyond the years a sheet can show there is no date to speak of.
    if (!(serial > -700000 && serial < 3000000)) serial = 0;
    long z = static_cast<long>(std::floor(serial)) - 25569 + 719468;  // days from 0000-03-01
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Built before the ReSector object and the KString store, which join this
// module when their subsystems arrive, and destroyed after them.
Excel theExcel;

void Excel::setBackendFactory(SheetBackendFactory f) { factory() = std::move(f); }
bool Excel::hasBackendFactory() {
    if (!factory()) loadlateparts();
    return static_cast<bool>(factory());
}
void Excel::setWindowed(bool on) { windowed = on; }

Excel::Excel() {
    // The f range still holds 0 when the object is built, which a KDate reads
    // as the annual date 2000.
    const KDate d(0.0f);
    year = d.year;
    day = d.day;
    frequency = d.frequency;
    switch (d.frequency) {
    case 12: month = d.period; break;
    case 4: month = static_cast<int16_t>(3 * (d.period - 1) + 1); break;
    case 2: month = d.period == 2 ? 7 : 1; break;
    default: month = 1; break;
    }
    quarter = static_cast<int16_t>((month - 1) / 3 + 1);
}

Excel::~Excel() {
    if (this != &theExcel) {
        CloseExcel();
        return;
    }
    // The program's object goes with the process, after main's host and the
    // office's runtime may have gone: the office was closed in order by the
    // shutdown hook; one still here is ended without a word, and its backend
    // is kept, not destroyed, since destroying it would talk to the runtime.
    if (application) {
        static SheetBackend* left = nullptr;
        application->abandon();
        left = application.release();
        (void)left;
    }
}

int Excel::OpenExcel() {
    if (application) {
        rprintf("\nWarning:  Excel already is running.  Closing and reopening Excel...\n");
        CloseExcel();
    } else if (hasWorkbook) {
        rprintf("\nWarning:  Excel workbook is open.  Closing workbook...\n");
        CloseWorkbook();
    } else if (hasWorksheet) {
        rprintf("\nWarning:  Excel worksheet is open.  Closing worksheet...\n");
        CloseWorksheet();
    } else if (hasChart) {
        rprintf("\nWarning:  Excel chart sheet is open.  Closing chart sheet...\n");
        CloseChart();
    }
    try {
        if (!factory()) loadlateparts();
        if (factory()) application = factory()(visibleWanted());
        if (!application) throw SheetError("no spreadsheet program");
        application->setVisible(false);
        application->setScreenUpdating(false);
    } catch (const std::exception&) {
        rprintf("\nError:  cannot open Excel server application.\n");
        return -1;
    }
    // The program's shutdown (quit, the end of a run, an error, Escape) ends
    // the office while the host that prints its warnings still exists; the
    // banks' hooks, made earlier, run after this one.
    if (this == &theExcel) {
        static const bool hooked = [] {
            addshutdownhook([] {
                if (theExcel.backend()) theExcel.CloseExcel();
            });
            return true;
        }();
        (void)hooked;
    }
    return 0;
}

// The hidden office cannot ask about unsaved work: documents still open at
// quit are closed, after a line for each one whose changes are lost.
void Excel::closeLeftDocuments() {
    for (SheetHandle doc : application->documents()) {
        if (application->documentPath(doc).empty() || application->modified(doc)) {
            std::string what = application->documentPath(doc);
            if (what.empty()) what = application->documentTitle(doc);
            rprintf("Warning:  closing %s without saving.\n", what.c_str());
        }
        application->closeDocument(doc);
    }
}

int Excel::CloseExcel() {
    int result = 0;
    if (hasWorksheet && CloseWorksheet() != 0) result = -1;
    if (hasChart && CloseChart() != 0) result = -1;
    if (hasWorkbook && CloseWorkbook() != 0) result = -1;
    currentRange = CellBlock{};
    dates.reset();
    dateOfCell.clear();
    if (application) {
        try {
            alertsOn = true;
            setVisible(true);
            closeLeftDocuments();
            application->quit();
            application.reset();
        } catch (const std::exception&) {
            application.reset();
            rprintf("\nError:  in Excel::CloseExcel().\n");
            okcancel("Error:  in Excel::CloseExcel().", "Error");
            return -1;
        }
    }
    return result;
}

int Excel::CheckExcelStatus() {
    if (!application) return -1;
    if (!hasWorkbook) return 0;
    try {
        const bool wasVisible = application->visible();
        const bool wasUpdating = application->screenUpdating();
        for (int i = 0; i < 100; ++i) {
            if (workbook == 0 || application->activeSheet(workbook) == 0) break;
            if (i == 0 && CloseWorksheet() != 0) return -1;
            host().sleepMs(10);
            if (i == 99) {
                alertsOn = true;
                setVisible(true);
                if (okcancel("Excel dialog open.  Wait or Cancel?", "Continue Waiting?") == 27) return -1;
                i = 0;
            }
        }
        application->setVisible(wasVisible);
        application->setScreenUpdating(wasUpdating);
    } catch (const std::exception&) {
        rprintf("\nError:  cannot check Excel status.\n");
        return -1;
    }
    return 0;
}

int Excel::setVisible(bool flag) {
    if (!application) {
        rprintf("Warning:  Excel is not running, so cannot make invisible.\n");
        return -1;
    }
    application->setVisible(flag);
    application->setScreenUpdating(flag);
    return 0;
}

int Excel::addMissingText(const std::string& text) {
    if (missingcount >= maxMissing) return -1;
    missing[missingcount++] = text;
    for (int i = 0; i < missingcount - 1; ++i)
        if (missing[i] == missing[missingcount - 1]) {
            --missingcount;
            break;
        }
    return 0;
}

int Excel::addMissingNumber(float number) {
    if (missingcount >= maxMissing) return -1;
    missing[missingcount++] = number;
    for (int i = 0; i < missingcount - 1; ++i)
        if (missing[i] == missing[missingcount - 1]) {
            --missingcount;
            break;
        }
    return 0;
}

int Excel::clearMissing() {
    missingcount = 0;
    replacevalue = -0.000001f;
    return 0;
}

int Excel::setReplaceValue(float v) {
    replacevalue = v;
    return 0;
}

int Excel::setMissingSymbol(const Code& symbol) {
    missingSymbol = symbol;
    if (auto* s = std::get_if<std::string>(&missingSymbol); s && s->empty()) *s = " ";
    return 0;
}

// The blank that stands for an empty symbol is left out of the cell: a cell
// holding a blank reads back as text, an empty cell as a missing value.
CellValue Excel::missingCell() const {
    if (const auto* f = std::get_if<float>(&missingSymbol)) return CellValue::num(static_cast<double>(*f));
    const std::string& text = std::get<std::string>(missingSymbol);
    return text == " " ? CellValue{} : CellValue::str(text);
}

int Excel::setDecimals(int n) {
    if (n < 0 || n > 9) return -1;
    decimals = n;
    return 0;
}

int Excel::setFont(const KFont& font) {
    defaultFont = font;
    return 0;
}

std::string Excel::dateText(unsigned i) const {
    if (!dates || i >= datecount) return "-1";
    int y, m, d;
    civilFromSerial(dates[i], y, m, d);
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    char buf[64];
    std::strftime(buf, sizeof buf, "%x", &t);
    return buf;
}

void Excel::setDateFrom(double serial) {
    int y, m, d;
    civilFromSerial(serial, y, m, d);
    year = static_cast<int16_t>(y);
    month = static_cast<int16_t>(m);
    day = static_cast<int16_t>(d);
    quarter = static_cast<int16_t>((m - 1) / 3 + 1);
}

int Excel::cellToNumber(const CellValue& v, double& number, std::string& text) {
    // A boolean counts as the automation true (-1) or false (0).
    const double value = v.kind == CellValue::Boolean ? (v.number != 0 ? -1.0 : 0.0) : v.number;
    // Missing-value codes first, each against the value taken as its own kind.
    if (v.kind != CellValue::Date && v.kind != CellValue::Error) {
        for (int i = 0; i < missingcount; ++i) {
            bool equal = false;
            if (const auto* s = std::get_if<std::string>(&missing[i])) {
                if (v.kind == CellValue::Empty) equal = s->empty();
                else if (v.kind == CellValue::Text) equal = *s == v.text;
            } else {
                const float f = std::get<float>(missing[i]);
                if (v.kind == CellValue::Number || v.kind == CellValue::Boolean)
                    equal = static_cast<float>(value) == f;
                else if (v.kind == CellValue::Text)
                    // A number code also stands for a number stored as text
                    // ("-99" from a text file): the text is taken as a number
                    // when the whole of it reads as one.
                    equal = textAsNumber(v.text, f);
            }
            if (equal) {
                number = replacevalue;
                return 'n';
            }
        }
    }
    switch (v.kind) {
    case CellValue::Error:
        if (missingcount > 0) {
            rprintf("Error:  in spreadsheet.  ");
            rprintf("Inserting missing value code and continuing...\n");
            number = replacevalue;
            return 'n';
        }
        return -1;
    case CellValue::Empty:
        number = replacevalue;
        return 'n';
    case CellValue::Number:
    case CellValue::Boolean:
        number = value;
        return 'n';
    case CellValue::Date:
        number = v.number;
        return 'd';
    case CellValue::Text:
        if (v.text.empty()) {
            number = replacevalue;
            return 'n';
        }
        text = v.text;
        return 'a';
    }
    return -1;
}

int Excel::setUnderlineStyle(const std::string& w) {
    auto is = [&](const char* word) { return strcasecmp(w.c_str(), word) == 0; };
    // A mark is the text's first character, whatever follows it.
    const char m = w.empty() ? 0 : w[0];
    if (m == '=' || is("xlUnderlineStyleDouble")) underlinecode = -4119;
    else if (m == '~' || is("xlUnderlineStyleDoubleAccounting")) underlinecode = 5;
    else if (w.empty() || is("xlUnderlineStyleNone")) underlinecode = -4142;
    else if (m == '-' || is("xlUnderlineStyleSingle")) underlinecode = 2;
    else if (m == '_' || is("xlUnderlineStyleSingleAccounting")) underlinecode = 4;
    else underlinecode = -4142;
    return 0;
}

int Excel::underlineOfMark(char m) {
    return m == '=' ? -4119 : m == '~' ? 5 : m == 0 ? -4142 : m == '_' ? 4 : 2;
}

int Excel::setHAlign(const std::string& w) {
    const int c = w.empty() ? 0 : std::tolower(static_cast<unsigned char>(w[0]));
    halign = c == 'j' ? -4130 : c == 'c' ? -4108 : c == 'r' ? -4152 : -4131;
    return 0;
}

int Excel::setVAlign(const std::string& w) {
    const int c = w.empty() ? 0 : std::tolower(static_cast<unsigned char>(w[0]));
    valign = c == 't' ? -4160 : c == 'v' ? -4108 : c == 'b' ? -4107 : -4130;
    return 0;
}
