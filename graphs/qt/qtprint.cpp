// Printing of graphs through Qt's print support; the program hands printgraph
// to the engine as its graph printer.
#include "graphs/qt/qtprint.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRectF>
#include <QString>
#include <cstdlib>

#include "lang/output.h"
#include "graphs/graphcmd.h"
#include "graphs/qt/qtgraph.h"
#include "platform/paths.h"

QRectF preparegraphprinter(QPrinter& printer) {
    printer.setFullPage(true);
    printer.setResolution(600);
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    const PrintRect r = landscape ? PRINT_LANDSCAPE : PRINT_PORTRAIT;
    return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int printgraph(const Picture* pic) {
    ensureguiapp();
    std::string pdf;
    bool announce = false;
    const char* dir = std::getenv("KUVO_PRINT_PDF");
    if (dir && *dir) {
        pdf = nextprintpdf(dir);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        // No printer at all: the page still exists, as a file the user is told of.
        pdf = nextprintpdf(".");
        pdf.erase(0, 2);
        announce = true;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!pdf.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
    }
    printer.setDocName(QStringLiteral("kuvo"));
    const QRectF target = preparegraphprinter(printer);
    QPainter painter;
    if (!painter.begin(&printer)) {
        rprintf("Error:  cannot print the graph.\n");
        return -1;
    }
    if (pic) replay(*pic, painter, target);
    if (!painter.end()) {
        rprintf("Error:  cannot print the graph.\n");
        return -1;
    }
    if (announce) rprintf("No printer: the graph is printed to %s\n", pdf.c_str());
    return 0;
}
