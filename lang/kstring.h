// String variables of scripts (the string command and its sub-commands) and
// what the %-functions read from them: the variables, the pieces of the last
// split and the last line read from the string text file.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "lang/cmdtable.h"

class KString {
public:
    KString() = default;
    ~KString();
    KString(const KString&) = delete;
    KString& operator=(const KString&) = delete;

    // 0 and the variable's text, or -1 and an empty text.
    int get(const std::string& name, std::string& text) const;
    // 0 and element n (from 1) of the argument list, or -1 and an empty text.
    int getarg(int n, std::string& text) const;
    // Copies every entry into the variables, replacing equal names: 0.
    int mergemap(const std::map<std::string, std::string>& from);
    // The last line read by getline, and its length (-1 after a failed read).
    const std::string& line() const { return lastline_; }
    int linelen() const { return lastread_ ? static_cast<int>(lastline_.size()) : -1; }
    int nargs() const { return static_cast<int>(args_.size()); }
    bool exists(const std::string& name) const { return vars_.count(name) != 0; }
    void set(const std::string& name, const std::string& text) { vars_[name] = text; }

    // The sub-commands, reading their arguments from the input state; op is
    // '=' or '+' for assign, word the sub-command word for trim.
    int assign(CmdSource* src, const std::string& name, char op);
    int clear(CmdSource* src);
    int save(CmdSource* src);
    int print();
    int open(CmdSource* src);
    int close();
    int getline(CmdSource* src);
    int parse(CmdSource* src);
    int replace(CmdSource* src);
    int trim(CmdSource* src, const std::string& word);
    int storeargs(CmdSource* src);

private:
    std::map<std::string, std::string> vars_;  // ordered by name, byte order
    FILE* file_ = nullptr;                     // the text file of open/getline
    std::string lastline_;
    bool lastread_ = true;                     // the last getline read a line
    std::vector<std::string> args_;            // the last parse or getline
};

extern KString kstring;

// Splits text at every character of seps; empty pieces are dropped.
std::vector<std::string> splittext(const std::string& text, const std::string& seps);
// Replaces every match of the regular expression (RE2 syntax, matched in time
// linear in the text) in text ($1 ... $9, $& in the replacement): 0 with the
// new text, -1 with the reason in error (a bad expression, or a text longer
// than MAXREPLACETEXT characters), or CMD_ESC when Escape stopped it.
constexpr int MAXREPLACETEXT = 2999;
int regexreplace(const std::string& text, const std::string& expr, const std::string& repl, std::string& out,
                 std::string& error);

// The %-argument hook: true with the text of an existing variable.
bool kstringvalue(const std::string& name, std::string& value);

CmdStatus stringcmd(CmdSource* src, const CmdEntry& e);
