// The check of a program's services: every service left unset is found and
// named, unless the program says its layers never call it, and the side's
// services may wait for the late loader until it has run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "command/engine.h"

namespace {
void noload() {}
int noexport(const Picture&, const std::string&) { return 0; }
int noprint(const Picture*) { return 0; }

// Every service set, as kuvo has them once its side is in.
EngineServices everything() {
    static HeadlessHost host;
    static FixedMeasurer measurer;
    EngineServices s = engineservices();
    s.host = &host;
    s.measurer = &measurer;
    s.exporter = noexport;
    s.printer = noprint;
    s.sheetbackend = [](bool) { return std::unique_ptr<SheetBackend>(); };
    return s;
}

struct Unset {
    Service bit;
    const char* name;
    std::function<void(EngineServices&)> clear;
};

const Unset unsets[] = {
    {SERVICE_HOST, "host", [](EngineServices& s) { s.host = nullptr; }},
    {SERVICE_COMMANDS, "commands", [](EngineServices& s) { s.commands = {}; }},
    {SERVICE_PCTFUNCTIONS, "pctfunctions", [](EngineServices& s) { s.pctfunctions = nullptr; }},
    {SERVICE_IFFUNCTIONS, "iffunctions", [](EngineServices& s) { s.iffunctions = nullptr; }},
    {SERVICE_GROUPMEMBERS, "groupmembers", [](EngineServices& s) { s.groupmembers = nullptr; }},
    {SERVICE_VAMBANKOPENER, "vambankopener", [](EngineServices& s) { s.vambankopener = nullptr; }},
    {SERVICE_TRENDFILTERS, "trendfilters", [](EngineServices& s) { s.hpfilter = nullptr; }},
    {SERVICE_TRENDFILTERS, "trendfilters", [](EngineServices& s) { s.prescott = nullptr; }},
    {SERVICE_STARTUPHOOKS, "startuphooks", [](EngineServices& s) { s.startuphooks.clear(); }},
    {SERVICE_MEASURER, "measurer", [](EngineServices& s) { s.measurer = nullptr; }},
    {SERVICE_EXPORTER, "exporter", [](EngineServices& s) { s.exporter = nullptr; }},
    {SERVICE_PRINTER, "printer", [](EngineServices& s) { s.printer = nullptr; }},
    {SERVICE_SHEETBACKEND, "sheetbackend", [](EngineServices& s) { s.sheetbackend = nullptr; }},
};
}  // namespace

TEST(EngineServices, EachServiceLeftUnsetIsFoundAndNamed) {
    ASSERT_EQ(unsetservices(everything()), 0u);
    unsigned seen = 0;
    for (const Unset& u : unsets) {
        EngineServices s = everything();
        u.clear(s);
        EXPECT_EQ(unsetservices(s), static_cast<unsigned>(u.bit)) << u.name;
        EXPECT_EQ(servicename(u.bit), u.name);
        // A program whose layers never call it may leave it unset.
        s.unused = u.bit;
        EXPECT_EQ(unsetservices(s), 0u) << u.name;
        seen |= u.bit;
    }
    // The table covers every service there is.
    EXPECT_EQ(seen, (1u << NSERVICES) - 1);
}

TEST(EngineServices, TheLateLoaderStandsForTheSideUntilItHasRun) {
    EngineServices s = everything();
    s.measurer = nullptr;
    s.sheetbackend = nullptr;
    s.pctfunctions = nullptr;
    EXPECT_EQ(unsetservices(s), static_cast<unsigned>(SERVICE_MEASURER | SERVICE_SHEETBACKEND | SERVICE_PCTFUNCTIONS));
    s.lateloader = noload;
    // Only the engine's own stays missing at the start...
    EXPECT_EQ(unsetservices(s), static_cast<unsigned>(SERVICE_PCTFUNCTIONS));
    // ... and once the side is in, what it left unset is.
    EXPECT_EQ(unsetservices(s, true), static_cast<unsigned>(SERVICE_MEASURER | SERVICE_SHEETBACKEND));
    s.unused = SERVICE_SHEETBACKEND;
    EXPECT_EQ(unsetservices(s, true), static_cast<unsigned>(SERVICE_MEASURER));
}

TEST(EngineServicesDeathTest, AProgramThatLeavesOneUnsetStopsNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EngineServices s = everything();
    s.host = nullptr;
    s.printer = nullptr;
    EXPECT_DEATH(installengine(s), "kuvo: the program leaves the engine's service 'host' unset\n"
                                   "kuvo: the program leaves the engine's service 'printer' unset\n");
    s = everything();
    s.lateloader = noload;
    s.exporter = nullptr;
    EXPECT_DEATH(installsideservices(s), "service 'exporter' unset");
    // This program's own init, as every program's, has passed the same check.
    EXPECT_EQ(commandtable().data(), kuvocommands().data());
}
