// Linked straight into the test, fuzz and benchmark programs of the engine
// (never from a library, so the linker keeps it): installs the engine's
// services before main runs, as kuvo does first thing in its main. Compiled
// once for each kind of program: the engine alone, with the graphs' Qt side
// (KUVO_INIT_GRAPHS_QT) or with the office (KUVO_INIT_UNO).
#include "command/engine.h"
#ifdef KUVO_INIT_GRAPHS_QT
#include "graphs/qt/qtgraph.h"
#include "graphs/qt/qtprint.h"
#endif
#ifdef KUVO_INIT_UNO
#include "spreadsheet/uno/unobackend.h"
#endif

namespace {
[[maybe_unused]] const bool installed = [] {
    EngineServices s = engineservices();
    // Each test sets the host it reads, and until then the headless one stands.
    s.unused = SERVICE_HOST;
#ifdef KUVO_INIT_GRAPHS_QT
    s.measurer = &qtmeasurer();
    s.exporter = exportgraph;
    s.printer = printgraph;
#else
    // The engine alone measures with fixed metrics and writes metafiles
    // only, which its tests' expected pictures are made with.
    s.unused |= SERVICE_MEASURER | SERVICE_EXPORTER | SERVICE_PRINTER;
#endif
#ifdef KUVO_INIT_UNO
    s.sheetbackend = makeUnoBackend;
#else
    // The engine's spreadsheet tests give the Excel object a recording
    // backend of their own.
    s.unused |= SERVICE_SHEETBACKEND;
#endif
    installengine(s);
    return true;
}();
}  // namespace
