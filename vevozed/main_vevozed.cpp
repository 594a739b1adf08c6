// vevozed: comparison tables of several model runs. main sets the engine's
// services to the comparison program's rules, runs the dialogue and the
// tables, and leaves the console as it found it.
#include "matrix/hpfilter.h"
#include "matrix/vamfile.h"
#include "platform/console.h"
#include "platform/host.h"
#include "series/atfuncs.h"
#include "series/kdate.h"
#include "vevozed/consolehost.h"
#include "vevozed/kmessage.h"
#include "vevozed/startup.h"

int main(int argc, char** argv, char** envp) {
    static vz::ConsoleHost consoleHost;
    setHost(&consoleHost);
    vz::catalogue();
    kdatecomparisonyears(true);
    // Every VAM file compared is the base run's.
    vamfixedtitle("Base VAM file, before simulations");
    addatfunction("lshort", vz::atlshort);
    installtrendfilters();
    int result = vz::runVevozed(argc, argv, envp);
    // A message that ended the run stays on screen.
    restoreConsole(result == 0);
    return result == 0 ? 0 : 1;
}
