// What a program gives the engine: the services a layer calls but cannot
// reach itself, because they live in a layer above it or outside the engine
// (the results pane's host, the command table, the %-functions, the window's
// Qt text metrics and graph files, the office). Each program's main fills one
// EngineServices and hands it to installengine, which checks that nothing a
// program's layers call is left unset before anything runs; there are no
// registrations by static objects, which a static library drops or a shared
// object runs at a moment nobody chose.
//
// The struct sits at the top of the layers that every program links (the
// command table's layer is kuvo's alone), so that vevozed and the tests fill
// the same struct as kuvo. Its members are the hooks' own types, declared in
// the layers below; the layers keep reading their hooks where they always
// did, so a hook called per value or per row costs what it did.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "graphs/graphcmd.h"
#include "graphs/textmeasure.h"
#include "graphs/wmf.h"
#include "lang/cmdtable.h"
#include "lang/groupspec.h"
#include "lang/ifcond.h"
#include "lang/macro.h"
#include "platform/host.h"
#include "series/elemfuncs.h"
#include "spreadsheet/sheetbackend.h"

class DataBank;

// One bit for each service, for EngineServices::unused and the check.
enum Service : unsigned {
    SERVICE_HOST = 1u << 0,
    SERVICE_COMMANDS = 1u << 1,
    SERVICE_PCTFUNCTIONS = 1u << 2,
    SERVICE_IFFUNCTIONS = 1u << 3,
    SERVICE_GROUPMEMBERS = 1u << 4,
    SERVICE_VAMBANKOPENER = 1u << 5,
    SERVICE_TRENDFILTERS = 1u << 6,
    SERVICE_STARTUPHOOKS = 1u << 7,
    SERVICE_MEASURER = 1u << 8,
    SERVICE_EXPORTER = 1u << 9,
    SERVICE_PRINTER = 1u << 10,
    SERVICE_SHEETBACKEND = 1u << 11,
};
// The services that kuvo's window side gives: they may come late (lateloader).
constexpr unsigned SIDE_SERVICES = SERVICE_MEASURER | SERVICE_EXPORTER | SERVICE_PRINTER | SERVICE_SHEETBACKEND;
constexpr size_t NSERVICES = 12;

struct EngineServices {
    // The results pane, message boxes and Escape (platform/host.h).
    Host* host = nullptr;
    // The command table, in the order that decides abbreviations (lang/cmdtable.h).
    std::span<const CmdEntry> commands;
    // The %-functions of the macro expander (lang/macro.h).
    PctFunctions pctfunctions = nullptr;
    // The series functions of if conditions (lang/ifcond.h).
    IfFunctions iffunctions = nullptr;
    // The members of a named group (lang/groupspec.h).
    GroupMembers groupmembers = nullptr;
    // VAM files as banks, a class of the matrix layer (series/bankopen.h).
    DataBank* (*vambankopener)(const char* root) = nullptr;
    // The trend filters of @hp and @prescott (series/elemfuncs.h).
    TrendFilter hpfilter = nullptr;
    TrendFilter prescott = nullptr;
    // Run in this order by startsession (lang/session.h).
    std::vector<CmdStatus (*)()> startuphooks;
    // The graphs' text metrics, PNG, SVG and PDF files and printing
    // (graphs/textmeasure.h, wmf.h, graphcmd.h).
    const TextMeasurer* measurer = nullptr;
    GraphExporter exporter = nullptr;
    GraphPrinter printer = nullptr;
    // The spreadsheet program behind the Excel object (spreadsheet/excel.h).
    SheetBackendFactory sheetbackend;

    // Loads what comes late (kuvo's window side) the first time a layer
    // looks for it; it fills the side's services and installs them with
    // installsideservices. While it is set, those services may be unset.
    void (*lateloader)() = nullptr;
    // The services this program's layers never call (SERVICE_ bits), each
    // with its reason where the program sets it. Every other one must be set.
    unsigned unused = 0;
};

// The name of each service, in the order of its bit.
std::string_view servicename(Service s);

// The services that s leaves unset and does not call unused, as SERVICE_
// bits; the side's count as set while a late loader is there to bring them
// (late = true: the loader has run, and they must be there now).
unsigned unsetservices(const EngineServices& s, bool late = false);

// Checks s, then hands every service to the layer that calls it. A service
// left unset is a fault of the program, not of its input: the program says
// which on standard error and aborts before it runs anything. The first call
// installs; later calls only check.
void installengine(const EngineServices& s);

// The late side has filled its services into s: checks and installs them.
void installsideservices(const EngineServices& s);

// The services of the layers below the command table, which every program
// of the engine starts from: the if functions, group members, the VAM bank
// opener, the trend filters and the start-up hooks of banks and groups.
EngineServices layerservices();
