// TableLine: the settings and page state of one comparison-table run, read and
// written by every table step. This holds what the start-up dialogue sets; the
// layout, page and output settings join it with the steps that use them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "series/kdate.h"

namespace vz {

// At most this many runs are compared; each row holds this many values per run.
constexpr int kMaxAlternatives = 10;
constexpr int kAltValues = 1999;

struct TableLine {
    int altCount = 0;
    char mode = 'a';  // a actual, d deviations, p percentages
    std::string title;
    std::string altTitles[kMaxAlternatives];
    int showAltTitles = 0;
    KDate altStart[kMaxAlternatives];
    std::vector<float> altValues[kMaxAlternatives];
    int altFlags[kMaxAlternatives] = {};
    FILE* tableFile = nullptr;

    int pageLength = 66;
    int topMargin = 3;
    int bottomMargin = 9;
    int titleWidth = 32;
    int fieldWidth = 7;
    int decimals = 1;

    int toRtf = 0;
};

}  // namespace vz
