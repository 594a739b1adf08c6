// The side's services, filled by an explicit call of the program that loads
// the side (or links it), never by the side's static objects.
#include "shell/sideservices.h"

#include "graphs/qt/qtgraph.h"
#include "graphs/qt/qtprint.h"
#include "spreadsheet/uno/unobackend.h"

void sideservices(EngineServices& s) {
    s.measurer = &qtmeasurer();
    s.exporter = exportgraph;
    s.printer = printgraph;
    s.sheetbackend = makeUnoBackend;
}

extern "C" void kuvo_side_services(EngineServices* s) { sideservices(*s); }
