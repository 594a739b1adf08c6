// Printing of graphs through Qt's print support: the default printer at 600
// dots per inch, or PDF files where there is no printer to use.
#pragma once

#include <QRectF>
#include <string>

#include "graphs/picture.h"
#include "platform/paths.h"

class QPrinter;

// Every graph is printed full page at 600 dots per inch, so that the print
// rectangles, given in those dots, fit the paper: sets the printer so and
// gives the rectangle of its orientation.
QRectF preparegraphprinter(QPrinter& printer);

// Prints the picture (null: an empty page) stretched into the print rectangle
// of the printer's orientation, in printer dots at 600 per inch. With
// KUVO_PRINT_PDF=DIR every job becomes DIR/kuvo-print-N.pdf (the first N not
// taken); with no printer at all, such a file in the working folder, whose
// name is printed. 0, or -1 after printing why.
int printgraph(const Picture* pic);
