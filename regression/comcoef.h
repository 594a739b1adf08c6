// The comcoef command: several equations estimated together on their pooled
// observations, the first m right-hand coefficients shared by all of them and
// the others each equation's own. The equations come in a small command block
// that ends with "do".
#pragma once

#include <string>
#include <vector>

#include "lang/cmdtable.h"
#include "regression/regress.h"

// What the block gathers: the pooled raw moments, and per coefficient position
// the number of the equation that owns it (0 for the shared ones) and its name.
struct ComcoefBlock {
    int m = 0;            // shared coefficients
    int n = 0;            // the most coefficients the command was given room for
    int equations = 0;
    int offset = 0;       // the highest position used so far
    int textused = 0;     // characters of the names, each with its end
    Moments moments;
    std::vector<int> eqnum;
    std::vector<std::string> label;
    std::vector<std::string> eqtexts;  // each equation's text, for a running Chow test
};

CmdStatus comcoefcmd(CmdSource* src, const CmdEntry& e);
// Reads the block up to "do" (0), "quit" ('q'), the end of the input ('e') or
// a failure (its status, -1 or 27).
int comcoefread(CmdSource* src, ComcoefBlock& block);
// The table of the pooled estimate of K coefficients from the swept moments.
int comcoefprint(int K, const ComcoefBlock& block, const std::vector<double>& pssr);
