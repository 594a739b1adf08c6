// The graph commands of the command language: graph and its multi-axis,
// logarithmic and scatter forms, gname, gsave, gprint and printer, and the
// printing of the current graph, which goes through the printer of the
// program's services (the engine itself knows no printer).
#pragma once

#include <cstdint>
#include <string>

#include "lang/cmdtable.h"
#include "graphs/picture.h"
#include "series/kdate.h"

// Non-zero when the last prediction also wrote the base-prediction series
// bpred; the graph command's star element then graphs it too.
extern int16_t bpredflag;

// The graph command with its three flags (multi-axis, logarithmic, scatter,
// each 'y' or 'n'): 0 drawn (or nothing to draw), -1 on an error, 27 when the
// user stopped the script on the graph.
CmdStatus graphcmd(CmdSource* src, char m, char l, char s);

// Fits the three graph dates to the frequency g of the series: annual dates
// for a quarterly series become first, fourth and fourth quarter; monthly
// dates for an annual series become their years.
void aligngraphdates(KDate& first, KDate& middle, KDate& last, int g);

// The allocator of an expression element's two vectors (fvector); tests put
// one in its place that runs out of memory.
using GraphVectorAlloc = float* (*)(long lo, long hi);
extern GraphVectorAlloc graphvector;

// Table handlers: the graph words carry their flags in the entry.
CmdStatus graphcmd(CmdSource* src, const CmdEntry& e);
CmdStatus gnamecmd(CmdSource* src, const CmdEntry& e);
CmdStatus gsavecmd(CmdSource* src, const CmdEntry& e);
CmdStatus gprintcmd(CmdSource* src, const CmdEntry& e);
CmdStatus printercmd(CmdSource* src, const CmdEntry& e);

// Prints the current graph on the default printer (nothing drawn without one).
// 0, or -1 after printing why.
int printcurgraph();

// The printer of the graphs: draws the picture (null: an empty page) into the
// given rectangle of printer units, chosen by the printer's orientation.
// 0, or -1 after printing why.
struct PrintRect {
    int left, top, right, bottom;
};
constexpr PrintRect PRINT_PORTRAIT{150, 150, 4600, 3400};
constexpr PrintRect PRINT_LANDSCAPE{150, 150, 6150, 4600};
using GraphPrinter = int (*)(const Picture* pic);
void setgraphprinter(GraphPrinter p);
