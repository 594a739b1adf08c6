// vevozed: comparison tables of several model runs. main gives the engine
// the comparison program's services and rules, runs the dialogue and the
// tables, and leaves the console as it found it.
#include "matrix/vamfile.h"
#include "platform/console.h"
#include "platform/host.h"
#include "series/atfuncs.h"
#include "series/kdate.h"
#include "spreadsheet/services.h"
#include "spreadsheet/uno/unobackend.h"
#include "vevozed/consolehost.h"
#include "vevozed/kmessage.h"
#include "vevozed/startup.h"

int main(int argc, char** argv, char** envp) {
    static vz::ConsoleHost consoleHost;
    // The layers' own services, the console, and the office for the
    // workbooks. vevozed runs no command words (no command table, no
    // %-functions of macros) and draws no graphs.
    EngineServices services = layerservices();
    services.host = &consoleHost;
    services.sheetbackend = makeUnoBackend;
    services.unused = SERVICE_COMMANDS | SERVICE_PCTFUNCTIONS | SERVICE_MEASURER | SERVICE_EXPORTER | SERVICE_PRINTER;
    installengine(services);
    vz::catalogue();
    kdatecomparisonyears(true);
    // Every VAM file compared is the base run's.
    vamfixedtitle("Base VAM file, before simulations");
    addatfunction("lshort", vz::atlshort);
    int result = vz::runVevozed(argc, argv, envp);
    // A message that ended the run stays on screen.
    restoreConsole(result == 0);
    return result == 0 ? 0 : 1;
}
