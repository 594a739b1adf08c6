// The look command: browsing an assigned bank through its stub file (one line
// a series: the name, then a description). The engine checks the bank letter
// and does what a chosen stub line asks (print the series, draw its graph);
// the window that lists the lines installs the hook that shows it, so the
// console program refuses the command after the letter checks.
#pragma once

#include <functional>
#include <string>

#include "lang/cmdtable.h"

// The letter of the bank being looked at (its series are fetched as that
// letter, a point and the name).
extern char lookbank;

// Shows the Look window on bankaname for the letter; 0 when it opened (also
// when it closed again for a missing stub file), -1 otherwise.
extern std::function<CmdStatus(char letter)> lookhook;

// look [letter]: without a letter the assigned bank of the highest letter.
CmdStatus lookcmd(CmdSource* src, const CmdEntry& e);

// The stub file of a bank file: the last component's extension replaced by
// .stb (a component without one gets .stb added), so that ./us.bnk and
// /my.data/x.bnk find ./us.stb and /my.data/x.stb.
std::string stubname(const std::string& bankfile);

// What a stub line asks for: the graph title (the line up to its first '#',
// trailing blanks and tabs off, at most 89 characters) and the series name
// (after leading blanks and tabs, up to the first ';' among the next 80
// characters or the end of the line, trailing blanks off); name is empty when
// the line names no series (blank, or not beginning with a letter).
struct StubLine {
    std::string title;
    std::string name;
};
StubLine parsestubline(const std::string& line);

// The action on a chosen stub line: prints the line, sets the graph title,
// prints the series of the bank lookbank as type does and draws its graph,
// with the print and graph dates put into the series' frequency for the two
// commands and restored on every way out. 0, or -1 when the line names a
// series the bank lacks (or a command failed).
CmdStatus lookstubline(const std::string& line);
