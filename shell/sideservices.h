// The engine's services that kuvo's window side provides: the graphs' Qt text
// metrics, PNG, SVG and PDF files and printing, and the office behind the
// Excel object. Free of Qt, so the console program's entry can include it.
#pragma once

#include "spreadsheet/services.h"

// Fills the side's services into s (SIDE_SERVICES).
void sideservices(EngineServices& s);
// The same under a plain name, which kuvo looks up when it has loaded its
// window side, to fill its services at that point.
extern "C" void kuvo_side_services(EngineServices* s);
