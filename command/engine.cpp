// The engine's own services, named here where the command table's layer can
// see them all; the programs hand them over through installengine, an
// explicit call, rather than registrations by static objects, which a static
// library drops when nothing refers to them.
#include "command/engine.h"

#include "command/pctfuncs.h"

EngineServices engineservices() {
    EngineServices s = layerservices();
    s.commands = kuvocommands();
    s.pctfunctions = pctfunctiontable;
    return s;
}
