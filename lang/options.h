// The option globals that the setting commands change and every subsystem
// reads, with their start values. resetoptions() puts them back to those.
#pragma once

#include <cstdint>
#include <string>

extern int prdecs;        // print decimals
extern int prwidth;       // print field width
extern int probspl;       // observations per print line
extern int formatgiven, decsgiven, widthgiven, obsplgiven;
extern char yearformat;   // '4' or '2' digit years
extern char findmode;     // search order of the bank slots
extern char vammode;
extern int defvam;        // slot of the default VAM file, -1 none
// The zip setting: 'y' skips the leverage series, the variance print and the
// pauses of regressions, and the pauses of graphs and gridtype. Not reset by
// resetoptions: it starts as 'n' and only the zip command and the window change it.
extern char zipflag;
extern int showtflag;
extern char missmode;
extern int forecastmode;
extern int cmtype;
extern char secondopt;
extern char stochastic;
extern char normalityflag;  // 'n' off, 'y' Jarque-Bera in regression tables, 'f' with the moments
extern char wrindex;      // rewrite the workspace index after each stored series
extern char legend;
extern char legendpos;
extern char vaxlab;
extern char autoprint;
extern char tdatesflag, gdatesflag, alldatesflag;
extern char nlactive;
extern std::string titlebuf;
extern std::string subtitlebuf;   // graph subtitle
extern std::string vaxtitlebuf;   // graph vertical-axis title
extern bool pmmode;       // packed-matrix mode: true advanced, false simple
extern bool autocompleteflag;

// The fonts and background colours of the results pane and of the editor
// windows: the one state that the window font commands, the window's dialogs
// and KREG.INI share (the window's settings refer to these globals, and
// command/windowfonts.h tells the window when the engine changes them).
// Without a window they are Courier New 10, black (colour 0) on white
// (16777215), character set 1 (the default set), no styles, automatic font
// size off; the window puts its stored settings here when it starts. Colours
// are red + 256 * green + 65536 * blue.
struct FontState {
    std::string name;
    int size = 0;
    int color = 0;
    int charset = 1;
    bool bold = false, italic = false, underline = false, strikeout = false;
    int background = 0;
};
// One graph line style: the pen, mark and bar settings of the graph box
// (entry 0) or of a series line (1 to 7). Colours as above.
struct LineStyle {
    int32_t color;
    int32_t width;
    uint8_t penstyle;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 clear
    uint8_t barfill;   // 0 solid .. 7 diagonal cross
    char mark;
    float left, right;  // bar edges as fractions of the observation's slot
};
constexpr int NLINESTYLES = 8;
extern LineStyle linestyles[NLINESTYLES];
// Puts the line styles back to their start values.
void initLineStyles();

// Fixed axis values of the next graphs; a count of 0 leaves the axis to the graph.
constexpr int MAXRANGE = 10;
extern float hrange[MAXRANGE], vrange[MAXRANGE];
extern int hrangecount, vrangecount;

extern FontState mainfont;   // the results pane
extern FontState edfont;     // new editor windows
extern bool mainautofontsize;

void resetoptions();

// The option commands: each sets and reports its globals.
#include "lang/cmdtable.h"

CmdStatus decscmd(CmdSource* src, const CmdEntry& e);
CmdStatus widthcmd(CmdSource* src, const CmdEntry& e);
CmdStatus formatcmd(CmdSource* src, const CmdEntry& e);
CmdStatus yearformatcmd(CmdSource* src, const CmdEntry& e);
CmdStatus findmodecmd(CmdSource* src, const CmdEntry& e);
CmdStatus vammodecmd(CmdSource* src, const CmdEntry& e);
CmdStatus showtcmd(CmdSource* src, const CmdEntry& e);
CmdStatus addprintcmd(CmdSource* src, const CmdEntry& e);
CmdStatus missingcmd(CmdSource* src, const CmdEntry& e);
CmdStatus modecmd(CmdSource* src, const CmdEntry& e);
CmdStatus cmtypecmd(CmdSource* src, const CmdEntry& e);
CmdStatus secondcmd(CmdSource* src, const CmdEntry& e);
CmdStatus stochasticcmd(CmdSource* src, const CmdEntry& e);
CmdStatus wrindexcmd(CmdSource* src, const CmdEntry& e);
