// The title of the open chart sheet: set with its font, or read back.
#include "lang/output.h"
#include "spreadsheet/excel.h"

int Excel::setGraphTitle(std::string& title, const KFont& font) {
    if (!hasChart || chartsheet == 0) return -1;
    try {
        SheetBackend& app = *application;
        if (title.empty()) {
            title = app.chartTitle(chartsheet);
            return 0;
        }
        app.setChartTitle(chartsheet, title);
        if (!font.getColor().empty()) app.setChartTitleFont(chartsheet, SheetBackend::FontColor, font.getRGB(), {});
        app.setChartTitleFont(chartsheet, SheetBackend::FontUnderline, underlineOfMark(font.getUnderline()), {});
        app.setChartTitleFont(chartsheet, SheetBackend::FontBold, font.getBold() != 0, {});
        app.setChartTitleFont(chartsheet, SheetBackend::FontItalic, font.getItalic() != 0, {});
        if (!font.getName().empty()) app.setChartTitleFont(chartsheet, SheetBackend::FontName, 0, font.getName());
        // The point size is put last, so it wins over the size.
        if (font.getSize() != 0) app.setChartTitleFont(chartsheet, SheetBackend::FontSize, font.getSize(), {});
        if (font.getPoint() != 0) app.setChartTitleFont(chartsheet, SheetBackend::FontSize, font.getPoint(), {});
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::setGraphTitle().\n");
        return -1;
    }
}
