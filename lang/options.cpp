// Owner of the option globals and their start values.
#include "lang/options.h"

// Holds the option state as plain globals, and resetoptions() is the one place that gives nearly
// all of them their start values. A static object at the end runs it during static initialisation,
// and a later call restores the same state except for zipflag. Line styles have their own routine,
// which resetoptions() calls and which can also run alone.
int prdecs, prwidth, probspl;
int formatgiven, decsgiven, widthgiven, obsplgiven;
char yearformat, findmode, vammode;
int defvam, showtflag;
char zipflag = 'n';
char missmode;
int forecastmode, cmtype;
char normalityflag;
char secondopt, stochastic, wrindex, legend, legendpos, vaxlab, autoprint;
char tdatesflag, gdatesflag, alldatesflag, nlactive;
std::string titlebuf;
std::string subtitlebuf;
std::string vaxtitlebuf;
FontState mainfont;
FontState edfont;
bool mainautofontsize;
bool pmmode;
bool autocompleteflag;

LineStyle linestyles[NLINESTYLES];
float hrange[MAXRANGE], vrange[MAXRANGE];
int hrangecount = 0, vrangecount = 0;

void initLineStyles() {
    // Colours as red + 256 * green + 65536 * blue: red, blue, green, aqua,
    // purple, navy and purple again for the seven series.
    static const struct {
        int32_t color;
        uint8_t pen;
        char mark;
    } start[NLINESTYLES] = {
        {0x000000, 0, 'n'}, {0x0000FF, 0, '+'}, {0xFF0000, 1, 's'}, {0x008000, 2, 'x'},
        {0xFFFF00, 3, 'd'}, {0x800080, 4, '^'}, {0x800000, 0, 'v'}, {0x800080, 0, 'n'},
    };
    // Every style starts with width 2, solid bar fill and edges 0 to 1, so a bar fills its
    // observation's whole slot.
    for (int i = 0; i < NLINESTYLES; ++i)
        linestyles[i] = LineStyle{start[i].color, 2, start[i].pen, 0, start[i].mark, 0.0f, 1.0f};
}

void resetoptions() {
    prdecs = 1;
    prwidth = 10;
    probspl = 6;
    formatgiven = decsgiven = widthgiven = obsplgiven = 0;
    yearformat = '4';
    findmode = 'm';
    vammode = 'a';
    defvam = -1;
    showtflag = 0;
    missmode = 'y';
    forecastmode = 0;
    cmtype = 0;
    secondopt = 'n';
    stochastic = 'n';
    normalityflag = 'n';
    wrindex = 'y';
    legend = 'y';
    legendpos = 'y';
    vaxlab = 'i';
    autoprint = 'n';
    tdatesflag = gdatesflag = alldatesflag = 'n';
    nlactive = 'n';
    titlebuf.clear();
    subtitlebuf.clear();
    vaxtitlebuf.clear();
    // Zero counts are enough to drop the fixed axes; the old numbers stay in the arrays.
    hrangecount = vrangecount = 0;
    initLineStyles();
    mainfont = FontState{"Courier New", 10, 0, 1, false, false, false, false, 16777215};
    // Copies the font just set, so it must follow that assignment.
    edfont = mainfont;
    mainautofontsize = false;
    pmmode = false;
    autocompleteflag = false;
}

namespace {
// Must stay below the string and font globals: within one source file they are constructed in
// order of definition, and resetoptions() assigns to them.
struct OptionsInit {
    OptionsInit() { resetoptions(); }
} options_init;
}  // namespace
