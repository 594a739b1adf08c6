// Printing of graphs through Qt's print support: the default printer at 600
// dots per inch, or PDF files where there is no printer to use.
#pragma once

#include <string>

#include "graphs/picture.h"
#include "platform/paths.h"

// Prints the picture (null: an empty page) stretched into the print rectangle
// of the printer's orientation, in printer dots at 600 per inch. With
// KUVO_PRINT_PDF=DIR every job becomes DIR/kuvo-print-N.pdf (the first N not
// taken); with no printer at all, such a file in the working folder, whose
// name is printed. 0, or -1 after printing why.
int printgraph(const Picture* pic);
