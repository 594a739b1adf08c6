// The start-up of the engine: explicit calls rather than registrations by
// static objects, which a static library drops when nothing refers to them.
#include "command/engine.h"

#include "command/pctfuncs.h"
#include "lang/groupspec.h"
#include "lang/ifcond.h"
#include "lang/macro.h"
#include "lang/session.h"
#include "matrix/hpfilter.h"
#include "matrix/vamfile.h"
#include "series/bankopen.h"
#include "series/groups.h"
#include "series/iffuncs.h"
#include "series/kcfg.h"

void installengine() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    setcommandtable(kuvocommands());
    pctfunctions = pctfunctiontable;
    ifseriesfunctions = seriesiffunction;
    groupmembers = storemembers;
    vambankopener = openvambank;
    installtrendfilters();
    // The banks and k.cfg first: a group command of k.cfg makes the group
    // store before the groups' own start-up looks for it.
    addstartuphook(startupbanks);
    addstartuphook(startgroups);
}
