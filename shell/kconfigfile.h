// k.cfg as the configuration dialog reads and writes it: eleven lines of a
// description, a ';' and a value. The reader goes through the command
// language's token reader (as the k.cfg processor does) with the reading
// state put back afterwards; it is free of the dialog so that it can be tried
// on any bytes.
#pragma once

#include <cstdio>
#include <string>

// The values in the order of the dialog's edits.
enum KcfgItem {
    KC_WB,       // workspace bank
    KC_WBI,      // workspace index (hidden)
    KC_DB,       // default bank
    KC_DBI,      // default bank index (hidden)
    KC_PATH,     // help files (hidden)
    KC_RD1,      // the three regression limits
    KC_RD2,
    KC_RD3,
    KC_DBY,      // base year of the workspace
    KC_MONTH,    // first month
    KC_OBS,      // maximum observations per series
    KC_ADDFILE,  // the start-up command line
    KC_COUNT
};

// The longest start-up line kept.
constexpr size_t kKcfgAddMax = 100;

struct KcfgValues {
    std::string v[KC_COUNT];
};

// The values of a missing file or line; the help files default to helpDir.
KcfgValues kcfgDefaults(const std::string& helpDir);

// Reads an open k.cfg (and closes it); with no file, the defaults. A missing
// or bad line takes its default (a bad one after "Bad entry in k.cfg file.").
KcfgValues readKcfgValues(FILE* f, const std::string& helpDir);

// Writes the eleven lines, LF-ended; false when the file cannot be created.
bool writeKcfg(const std::string& path, const KcfgValues& k);
