// The clock commands (time, timer, timestamp/ts), cwd, version and seed:
// small commands that read the system clock, the working folder and reseed
// the program's random generator.
#include "command/timecmds.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "lang/output.h"
#include "lang/tokens.h"
#include "lang/sysservice.h"
#include "series/random.h"
#include "lang/savefiles.h"

namespace {

// The start stored by timer on; zero until then.
SysTime timerstart;
// Tick count at timer on; the elapsed time is worked out from this, while timerstart serves the
// display of a plain timer.
int64_t timerticks = 0;
// Tells a stored start from the zero state, so that timer off can refuse to measure.
bool timerset = false;
}  // namespace

// Clears the three values together, so a later timer off is refused until timer on runs again.
void resettimer() {
    timerstart = SysTime{};
    timerticks = 0;
    timerset = false;
}

std::string timestring() {
    SysTime t = localtimenow();
    // The first true test wins, so the limits must rise: hours 0 to 11 are morning, 12 to 15
    // afternoon, 16 to 21 evening, 22 and 23 night.
    const char* phrase = t.hour < 12   ? " in the morning, on "
                         : t.hour < 16 ? " in the afternoon, on "
                         : t.hour < 22 ? " in the evening, on "
                                       : " at night, on ";
    return kformat("%2d:%02d:%02d%s%02d/%02d/%04d.\n", hour12(t), t.minute, t.second, phrase, t.month, t.day, t.year);
}

CmdStatus timecmd(CmdSource*, const CmdEntry&) {
    rprintflong("%s\n", timestring().c_str());
    return CMD_OK;
}

// With no word after it, prints the stored start; otherwise starts the timer or reports the
// elapsed time. Another word gives CMD_ERR with no message.
CmdStatus timercmd(CmdSource* src, const CmdEntry&) {
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_EOL || k == TK_EOF) {
        const SysTime& s = timerstart;
        rprintf("Year:  %d\nMonth:  %d\nDay:  %d\nHour:  %d\nMinute:  %d\nSecond:  %d\nMillisecond:  %d\n", s.year,
                s.month, s.day, s.hour, s.minute, s.second, s.millisecond);
        return CMD_OK;
    }
    // Words match by their first letters. "start" and "stop" share "st", so three letters are
    // needed to tell them apart; two are enough for "on" and "off".
    if (k == TK_WORD && (std::strncmp(tok, "on", 2) == 0 || std::strncmp(tok, "sta", 3) == 0)) {
        timerstart = systemtimeutc();
        timerticks = systemticks();
        timerset = true;
        return CMD_OK;
    }
    if (k == TK_WORD && (std::strncmp(tok, "of", 2) == 0 || std::strncmp(tok, "sto", 3) == 0)) {
        // A difference from a start never stored would count from 1970.
        if (!timerset) {
            rprintf("The timer was not started; use \"timer on\" first.\n");
            return CMD_ERR;
        }
        // The start is kept, so repeated stops each measure from the same timer on.
        int64_t diff = systemticks() - timerticks;
        // Ten million ticks make a second and the division drops the fraction: 25000000 ticks
        // print as 2.
        rprintf("times are %d seconds apart.\n", static_cast<int>(diff / 10000000));
        return CMD_OK;
    }
    return CMD_ERR;
}

CmdStatus timestampcmd(CmdSource*, const CmdEntry&) {
    SysTime t = localtimenow();
    // Month and day are padded with a blank, not a zero: July 4, 2019 gives " 7/ 4/2019".
    std::string date = kformat("%2d/%2d/%4d", t.month, t.day, t.year);
    std::string time = kformat("%d:%02d %s", hour12(t), t.minute, halfofday(t));
    std::string line = kformat(" Created on %s %s.", date.c_str(), time.c_str());
    // The line goes to the save file, behind a "#", when saving is on and a file is open;
    // otherwise it is printed.
    if (saveflag == 'y' && savefp)
        std::fprintf(savefp, "#%s\n", line.c_str());
    else
        rprintf("%s\r\n", line.c_str());
    return CMD_OK;
}

CmdStatus cwdcmd(CmdSource*, const CmdEntry&) {
    std::error_code ec;
    // With an error code passed in, a failed lookup gives an empty path instead of throwing.
    std::string cwd = std::filesystem::current_path(ec).string();
    rprintf("Your current working directory is %s\n\n", cwd.c_str());
    return CMD_OK;
}

CmdStatus versioncmd(CmdSource*, const CmdEntry&) {
    rprintf("This is Kuvo.  Version %s\r\n", "7.38992");
    rprintf(" Build Date: %s\r\n", "July 25, 2019.");
    return CMD_OK;
}

CmdStatus seedcmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char tok[LINEBUF_SIZE];
    bool ok = false;
    int k = gettoken(tok, in, 0, 78);
    if (k == '(') {
        k = gettoken(tok, in, 0, 78);
        if (k == TK_NUMBER) {
            // The number is read as a double and cut to a whole one, so seed(12.7) seeds with 12.
            urand(static_cast<long>(std::strtod(tok, nullptr)));
            k = gettoken(tok, in, 0, 78);
            ok = k == ')';
        }
    }
    // Drops what is left of the line, after a good command as well as a bad one, unless the last
    // token was already its end.
    if (k != TK_EOL && k != TK_EOF) skipline(in);
    if (ok) return CMD_OK;
    rprintf("Error:  syntax for seed command is seed(x), where x is a number.\n");
    okcancel("Error:  in seed command.", "Error");
    return CMD_ERR;
}
