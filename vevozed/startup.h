// Start-up of a vevozed run: the command line, the answers dialogue (from an
// answers file such as tables.in, or typed), one bank per alternative, the
// stub handed to the stub processor, and the release of every file and bank.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class DataBank;

namespace vz {

// The command line: switches (after '-' or '/', kept without it) and plain
// arguments (the program path first).
class Args {
public:
    Args(int argc, char** argv, char** envp);
    bool hasSwitch(const char* text) const;
    int count() const { return static_cast<int>(plain_.size()); }
    const char* arg(int i) const;

    static constexpr int kMaxSwitches = 20;
    static constexpr int kMaxPlain = 10;

private:
    std::vector<std::string> switches_;
    std::vector<std::string> plain_;
    std::vector<std::string> env_;
};

// One answer line of at most size-1 characters without the white space at its
// ends; null at the end of input. From standard input the rest of a longer
// line is dropped; from a file it is read as the next answer.
char* readAnswer(char* buf, int size, FILE* file);
// Removes the double quotes around a text of at least three characters.
void stripQuotes(char* text);
// True when a name given as a root name carries an extension.
bool hasExtension(const char* name);

// Finds the bank file name (root plus extension) as the dialogue allows:
// a full path as given, a name beginning with ".." climbed from the working
// folder, any other name in the working folder only. On success name is the
// file's path and root the path without its extension; otherwise the message
// is printed and the result is -1.
int locateBank(std::string& name, std::string& root);

// The bank of an alternative of type w, c, h, d or v on its root name (dat:
// the vormik.dat name of type d); it may have failed to open (isopen), or be
// null for a type this build cannot open.
DataBank* openAlternative(char type, const std::string& root, const std::string& dat);

// What a table file name is when it names a file the run reads (the answers
// file, the stub, a file of an alternative's bank), to say why it is refused;
// empty for any other name.
std::string inputNamed(const char* name);

// Run results besides 0 (a complete run): the run was abandoned (a refused
// bank, too many wrong responses, an answers or output file that would not
// open), or a bank or the stub file could not be located.
constexpr int kRunAbandoned = 1;
constexpr int kRunNotLocated = -1;
int runVevozed(int argc, char** argv, char** envp);

}  // namespace vz
