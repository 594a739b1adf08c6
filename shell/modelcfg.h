// Reading the configuration and answers files of the model tool chain with
// the command language's token reader. The reader is switched to the file
// alone (no echo, no %-expansion) and put back as it was on every way out, so
// that a dialog may read its file while an add file is paused.
#pragma once

#include <cstdio>
#include <string>

#include "command/tokens.h"

class CfgFileInput {
public:
    // Takes the open file; it is closed with the input.
    explicit CfgFileInput(FILE* f);
    ~CfgFileInput();
    CfgFileInput(const CfgFileInput&) = delete;
    CfgFileInput& operator=(const CfgFileInput&) = delete;
    FILE* file() const { return f_; }

private:
    InputStateGuard guard_;
    int addprint_;
    char copy1_, copy2_;
    FILE* f_;
};

// A file name from the current place: blanks skipped, then a quoted text or a
// word up to the next blank or line end (so that folders with '/' stay
// whole, as vanteq reads them). The character that ends it is read again
// next. False when there is none before the line ends.
bool readword(std::string& out, FILE* f);
// Like cfgentry, for a value that is a file name: skips to the next ';' and
// reads the name after it with readword. 0 (an empty value too), 101 at the
// end of the file.
int cfgword(std::string& out, FILE* f);

// The text before its first line break or carriage return.
std::string cutline(const std::string& s);
// The root of a name typed into a form: the text before its first line
// break, carriage return or '.'.
std::string rootof(const std::string& s);
