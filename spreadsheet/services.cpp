// The check of a program's services and their hand-over to the layers: the
// one place where the hooks of the layers are filled at start-up.
#include "spreadsheet/services.h"

#include <cstdio>
#include <cstdlib>

#include "lang/session.h"
#include "matrix/hpfilter.h"
#include "matrix/vamfile.h"
#include "series/bankopen.h"
#include "series/groups.h"
#include "series/iffuncs.h"
#include "series/kcfg.h"
#include "spreadsheet/excel.h"

namespace {
// The services by bit, as the messages name them.
constexpr std::string_view servicenames[] = {
    "host",          "commands",  "pctfunctions", "iffunctions", "groupmembers", "vambankopener",
    "trendfilters",  "startuphooks", "measurer",  "exporter",    "printer",      "sheetbackend",
};
static_assert(std::size(servicenames) == NSERVICES, "one name for each SERVICE_ bit");
static_assert(SERVICE_SHEETBACKEND == 1u << (NSERVICES - 1), "the last bit is the last name");

unsigned setservices(const EngineServices& s) {
    unsigned set = 0;
    if (s.host) set |= SERVICE_HOST;
    if (!s.commands.empty()) set |= SERVICE_COMMANDS;
    if (s.pctfunctions) set |= SERVICE_PCTFUNCTIONS;
    if (s.iffunctions) set |= SERVICE_IFFUNCTIONS;
    if (s.groupmembers) set |= SERVICE_GROUPMEMBERS;
    if (s.vambankopener) set |= SERVICE_VAMBANKOPENER;
    if (s.hpfilter && s.prescott) set |= SERVICE_TRENDFILTERS;
    if (!s.startuphooks.empty()) set |= SERVICE_STARTUPHOOKS;
    if (s.measurer) set |= SERVICE_MEASURER;
    if (s.exporter) set |= SERVICE_EXPORTER;
    if (s.printer) set |= SERVICE_PRINTER;
    if (s.sheetbackend) set |= SERVICE_SHEETBACKEND;
    return set;
}

// A program that leaves a service unset would fail later, where a layer
// finds the hook empty and takes a fallback meant for builds without that
// part: it stops now, naming what is missing.
void requireall(const EngineServices& s, bool late) {
    const unsigned missing = unsetservices(s, late);
    if (!missing) return;
    for (size_t i = 0; i < NSERVICES; ++i)
        if (missing & (1u << i))
            std::fprintf(stderr, "kuvo: the program leaves the engine's service '%.*s' unset\n",
                         static_cast<int>(servicenames[i].size()), servicenames[i].data());
    std::abort();
}
}  // namespace

std::string_view servicename(Service s) {
    for (size_t i = 0; i < NSERVICES; ++i)
        if (s == 1u << i) return servicenames[i];
    return {};
}

unsigned unsetservices(const EngineServices& s, bool late) {
    unsigned missing = ((1u << NSERVICES) - 1) & ~setservices(s) & ~s.unused;
    if (!late && s.lateloader) missing &= ~SIDE_SERVICES;
    if (late) missing &= SIDE_SERVICES;
    return missing;
}

void installengine(const EngineServices& s) {
    requireall(s, false);
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (s.host) setHost(s.host);
    setlateloader(s.lateloader);
    if (!s.commands.empty()) setcommandtable(s.commands);
    pctfunctions = s.pctfunctions;
    ifseriesfunctions = s.iffunctions;
    groupmembers = s.groupmembers;
    vambankopener = s.vambankopener;
    hpfiltercore = s.hpfilter;
    prescottcore = s.prescott;
    for (auto hook : s.startuphooks) addstartuphook(hook);
    setgraphmeasurer(s.measurer);
    setgraphexporter(s.exporter);
    setgraphprinter(s.printer);
    Excel::setBackendFactory(s.sheetbackend);
}

void installsideservices(const EngineServices& s) {
    requireall(s, true);
    setgraphmeasurer(s.measurer);
    setgraphexporter(s.exporter);
    setgraphprinter(s.printer);
    Excel::setBackendFactory(s.sheetbackend);
}

EngineServices layerservices() {
    EngineServices s;
    s.iffunctions = seriesiffunction;
    s.groupmembers = storemembers;
    s.vambankopener = openvambank;
    s.hpfilter = hpfilter;
    s.prescott = prescott;
    // The banks and k.cfg first: a group command of k.cfg makes the group
    // store before the groups' own start-up looks for it.
    s.startuphooks = {startupbanks, startgroups};
    return s;
}
