// Stub commands of titles, headings, rule rows and the console: title,
// subtitle, head, center, line, toc, timestamp, tell, announce, debug, mem
// and check. The local time comes from one clock that tests can set.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/console.h"
#include "vevozed/chopper.h"
#include "vevozed/globals.h"
#include "vevozed/stubcmds.h"
#include "vevozed/stubfile.h"
#include "vevozed/tableline.h"
#include "vevozed/toc.h"

namespace vz {

namespace {

// Carries out the stub commands for titles, headings and console messages. A command gets the
// table and the Chopper, takes what it needs from the line and answers with a stub code. Title,
// subtitle, head, toc and timestamp only set fields of the TableLine or its contents, while center
// and line write a row at once. The commands that show the time go through localNow, so a clock
// set by setClockForTests governs them both.
bool clockSet = false;
std::tm setTime{};

// Titles and headings hold kTextField characters; the rest of a longer one is dropped.
std::string fieldText(std::string s) {
    if (s.size() > static_cast<size_t>(kTextField)) s.resize(static_cast<size_t>(kTextField));
    return s;
}

}  // namespace

// The time is copied, so the caller's tm need not outlive the call; null goes back to the system
// clock.
void setClockForTests(const std::tm* when) {
    clockSet = when != nullptr;
    if (when) setTime = *when;
}

std::tm localNow() {
    if (clockSet) return setTime;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

// Leading blanks are dropped before the cut, so they use up none of the field. A blank line still
// counts as a title and adds an empty entry to the contents. The entry gets the page after the
// current one: with pageNumber 2 it is listed on page 3.
short titleCmd(TableLine* t, Chopper& r) {
    std::string rest = restOfLine(r);
    size_t start = rest.find_first_not_of(" \t");
    std::string text = fieldText(start == std::string::npos ? std::string() : rest.substr(start));
    t->title = text;
    t->titleGiven = 1;
    t->contents.addEntry(text.c_str(), static_cast<int16_t>(pageNumber + 1));
    return kStubDone;
}

short subtitleCmd(TableLine* t, Chopper& r) {
    std::string rest = fieldText(restOfLine(r));
    // A line of nothing but blanks takes the subtitle away; otherwise the text is kept with its
    // leading blanks, unlike a title.
    if (rest.find_first_not_of(" \t\r\n") == std::string::npos) {
        t->subtitle.clear();
        t->subtitleGiven = 0;
    } else {
        t->subtitle = rest;
        t->subtitleGiven = 1;
    }
    return kStubDone;
}

short headCmd(TableLine* t, Chopper& r) {
    std::string text = textAfterBlank(r);
    // Only the exact lower-case word is replaced by the first alternative's title; the replacement
    // then goes through the same cleaning and cutting as typed text.
    if (text == "title") text = t->altTitles[0];
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    text = fieldText(text);
    t->heading = text;
    t->headingGiven = 1;
    t->contents.setHeading(text.c_str());
    return kStubDone;
}

short centerCmd(TableLine* t, Chopper& r) {
    t->rowTitle = fieldText(restOfLine(r));
    t->centerRow = 1;
    t->textRow = 1;
    short s = t->printRow();
    // Both marks hold for this one row and are cleared even when printing failed, or later rows
    // would be centred too.
    t->centerRow = 0;
    t->textRow = 0;
    // A centred line printed first starts the first page (the row printer
    // starts it): the rows after it go on on that page instead of starting a
    // second one with the heading again.
    if (pageNumber > 0) firstRow(t);
    return s == -1 ? kStubStop : kStubDone;
}

short lineCmd(TableLine* t, Chopper& r) {
    int k = nextToken(r);
    // With no mark on the line the rule is made of hyphens; otherwise only the token's first
    // character counts, so "=*" draws a row of "=".
    underlineRow(t, k == 'f' || k == 'e' ? '-' : tokenBuf[0]);
    return kStubDone;
}

short tocCmd(TableLine* t, Chopper&) {
    t->tocWanted = 1;
    return kStubDone;
}

short timestampCmd(TableLine* t, Chopper&) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm now = localNow();
    // The double remainder keeps the index inside the table even for a negative field: a weekday
    // of -1 becomes 6, "Sat".
    t->timestamp = strPrintf("%s %s %2d %02d:%02d:%02d %d\n\n", days[(now.tm_wday % 7 + 7) % 7],
                             months[(now.tm_mon % 12 + 12) % 12], now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec,
                             now.tm_year + 1900);
    return kStubDone;
}

short tellCmd(TableLine*, Chopper&) {
    const std::tm now = localNow();
    int h = now.tm_hour;
    // The phrase is picked from the 24-hour value, so this must come before h is folded to 12
    // hours. The tests run upwards and the first match wins: 15 is afternoon, 16 evening, 19
    // dinner time, 20 evening again and 22 night.
    const char* phrase = h < 12    ? " in the morning, on "
                         : h == 12 ? " Lunch Time!, on "
                         : h <= 15 ? " in the afternoon, on "
                         : h <= 18 ? " in the evening, on "
                         : h == 19 ? " Dinner Time!, on "
                         : h <= 21 ? " in the evening, on "
                                   : " at night, on ";
    if (h > 12) h -= 12;
    if (h == 0) h = 12;
    conPrintf("It is now %2d:%02d:%02d%s%02d/%02d/%02d.\n", h, now.tm_min, now.tm_sec, phrase, now.tm_mon + 1,
              now.tm_mday, (now.tm_year + 1900) % 100);
    return kStubDone;
}

short announceCmd(TableLine*, Chopper& r) {
    std::string rest = restOfLine(r);
    if (rest.size() > 150) rest.resize(150);
    conPrintf(" %s\r\n", rest.c_str());
    return kStubDone;
}

short debugCmd(TableLine*, Chopper& r) {
    nextToken(r);
    // Any word other than exactly "on" switches both debugging and echo off, "ON" included.
    const bool on = std::strcmp(tokenBuf, "on") == 0;
    stubDebug = on ? 1 : 0;
    echoStub = on ? 1 : 0;
    return kStubDone;
}

short memCmd(TableLine*, Chopper&) {
    conPrintf("This command is not meaningful under this environment.\r\n");
    return kStubDone;
}

short checkCmd(TableLine*, Chopper&) { return kStubDone; }

}  // namespace vz
