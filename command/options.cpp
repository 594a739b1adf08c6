// Owner of the option globals and their start values.
#include "command/options.h"

// Defines the option globals that commands set and other code reads, and gives them their start
// values. resetoptions holds these values in one place; the constructor of options_init runs it
// during static initialisation, and it can be called again to return to them. The definitions must
// stay above options_init, since objects of one source file are constructed in order and the
// strings and fonts must exist before they are assigned.
int prdecs, prwidth, probspl;
int formatgiven, decsgiven, widthgiven, obsplgiven;
char yearformat, findmode, vammode;
int defvam, showtflag;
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
    mainfont = FontState{"Courier New", 10, 0, 1, false, false, false, false, 16777215};
    // Copies the line above, so mainfont has to be set first.
    edfont = mainfont;
    mainautofontsize = false;
    pmmode = false;
    autocompleteflag = false;
}

namespace {
struct OptionsInit {
    OptionsInit() { resetoptions(); }
} options_init;
}  // namespace
