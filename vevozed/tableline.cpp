// Construction and destruction of the table settings, the font switches and
// the one router of finished lines.
#include "vevozed/tableline.h"

#include <cstring>

#include "vevozed/globals.h"
#include "vevozed/pcl.h"
#include "vevozed/rtf.h"
#include "vevozed/wk1file.h"

namespace vz {

TableLine::TableLine() {
    // The members start at their declared values, in declaration order; the
    // date font of the worksheet alone needs more than a value.
    sheetFonts[kDatePart].setBold(1);
    sheetFonts[kDatePart].setUnderline("UnderlineDouble");
    sheetFonts[kDatePart].setHorizontal("center");
    std::strcpy(baseFont.typeface, "lineprinter");
    printBase = true;
}

TableLine::~TableLine() {
    for (int i = 0; i < kMaxAlternatives; ++i) {
        altValues[i].clear();
        altValues[i].shrink_to_fit();
        altTotals[i].clear();
        altTotals[i].shrink_to_fit();
    }
    for (std::string& d : dateTexts) {
        d.clear();
        d.shrink_to_fit();
    }
    baseValues.clear();
    baseValues.shrink_to_fit();
    timestamp.clear();
    // A writer still set finishes and saves its worksheet here.
    delete wk1Writer;
    wk1Writer = nullptr;
}

PrinterFont& TableLine::partFont(FontPart part) {
    switch (part) {
    case kHeadPart: return headFont;
    case kTitlePart: return titleFont;
    case kDatePart: return dateFont;
    case kBankPart: return bankFont;
    case kNamePart: return nameFont;
    case kDataPart: return dataFont;
    default: return baseFont;
    }
}

namespace {
void sendFont(TableLine* t, const PrinterFont& f) {
    writePcl(t, f.typeface, 0);
    writePcl(t, f.point, 0);
    writePcl(t, f.pitch, 0);
}
}  // namespace

void TableLine::fontOn(FontPart part) {
    if (excelOpen) {
        if (wk1Writer) wk1Writer->setDefaultFont(sheetFonts[part]);
        return;
    }
    const PrinterFont& f = partFont(part);
    if (f.typeface[0]) sendFont(this, f);
}

void TableLine::fontOff(FontPart part) {
    if (excelOpen) {
        if (wk1Writer) wk1Writer->setDefaultFont(sheetFonts[kBasePart]);
        return;
    }
    if (partFont(part).typeface[0]) sendFont(this, baseFont);
}

void TableLine::writeLine(const std::string& text) {
    const size_t n = text.find_last_not_of(' ');
    writeRaw(std::string_view(text).substr(0, n == std::string::npos ? 0 : n + 1));
}

void TableLine::writeRaw(std::string_view text) {
    if (!tableFile) return;
    if (toRtf) {
        const std::string rich = rtfText(std::string(text));
        std::fwrite(rich.data(), 1, rich.size(), tableFile);
    } else {
        std::fwrite(text.data(), 1, text.size(), tableFile);
    }
    std::fputs(lineEnd, tableFile);
}

void TableLine::countLine() {
    ++pageLine;
    ++sheetRow;
}

void TableLine::setSheetColumnWidths() {
    if (!toSheet()) return;
    for (int c = 1; c <= columnCount; ++c) wk1Writer->writeColWidth(c, fieldWidth);
}

}  // namespace vz
