// The background fill of a block and formulas: xl background and xl formula,
// and the formulas of the comparison program's workbooks.
#include <strings.h>

#include <cstdlib>

#include "lang/output.h"
#include "spreadsheet/excel.h"

int Excel::setFormatBackground(const std::string& c1, int r1, const std::string& c2, int r2,
                               const std::string& setting, char mode) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in 'setFormatBackground,' worksheet is not open.\n");
        return -1;
    }
    try {
        CellBlock b;
        range(c1, r1, c2, r2, b);
        if (mode == 'c') {
            application->setBackground(b, std::strtol(setting.c_str(), nullptr, 10));
        } else if (strcasecmp(setting.c_str(), "clear") == 0) {
            application->setBackground(b, -1);
        } else {
            return -1;
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::setFormatBackground().\n");
        return -1;
    }
}

int Excel::setFormula(const std::string& c1, int r1, const std::string& c2, int r2, const std::string& formula) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in 'setFormula,' worksheet is not open.\n");
        return -1;
    }
    try {
        CellBlock b;
        range(c1, r1, c2, r2, b);
        // The font goes first, so the cells keep their old contents when it fails.
        if (formatWritten(c1, r1, c2, r2) != 0) {
            rprintf("Error:  Cannot set cell format in Excel::setFormula().\n");
            return -1;
        }
        range(c1, r1, c2, r2, b);
        application->setFormula(b, formula);
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::setFormula().\n");
        return -1;
    }
}
