// Sector groups of a comparison run: \group (a number-range list or a named
// group of the store, which is then written back to groups.bin), \listgroups
// and \grouplist.
#include "vevozed/groupcmds.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "lang/cmdstatus.h"
#include "lang/tokens.h"
#include "platform/console.h"
#include "series/groups.h"
#include "vevozed/chopper.h"
#include "vevozed/globals.h"
#include "vevozed/stubcmds.h"

namespace vz {

namespace {

// An index of the selection, or 0 after the message when the number has no
// place in the window that begins at the first number given.
// A number of a list as an int: numbers past a billion either way stand at a
// billion, which lies outside any list, so they are refused as such.
int listNumber() {
    const double v = tokenValue();
    return v == v ? static_cast<int>(std::clamp(v, -1e9, 1e9)) : 0;
}

int windowIndex(int n, int offset) {
    const int i = n - offset;
    if (i >= 1 && i < kRangeFlags) return i;
    conPrintf("\nNumber %d lies outside %d to %d, the numbers a \\group list can hold; it is ignored.", n,
              offset + 1, offset + kRangeFlags - 1);
    return 0;
}

bool lineEndsWithComma(const std::string& line) {
    size_t e = line.find_last_not_of(" \t\r");
    return e != std::string::npos && line[e] == ',';
}

// \group name: the name line and the specification lines that follow it (a
// line ending with ',' carries the list on) go to the store as the store
// reads a definition, and groups.bin is written again.
void defineGroup(Chopper& r) {
    std::string text = tokenBuf;
    text += '\n';
    restOfLine(r);  // anything after the name on its line is not part of it
    std::string line;
    do {
        line = restOfLine(r);
        text += line;
        text += '\n';
    } while (lineEndsWithComma(line));
    if (!grouphome) {
        grouphome = new GroupHome("groups.bin");
        groupsLoaded = 1;
    }
    FILE* fp = std::tmpfile();
    if (!fp) {
        conPrintf("\nError:  no room for the definition of group %s.\n", text.substr(0, text.find('\n')).c_str());
        return;
    }
    std::fputs(text.c_str(), fp);
    std::rewind(fp);
    // The store reads its definitions as a script reads them, from the file.
    resetinput();
    boxinput = 'n';
    CmdSource src{fp};
    std::string name, display;
    const int defined = grouphome->define(&src, name, display);
    resetinput();
    std::fclose(fp);
    if (defined != 0) return;
    // The records first: writing them places each group, and the header
    // then points at where they are.
    if (grouphome->writegroups() == 0) grouphome->writeheader();
}

}  // namespace

const std::vector<int>& currentMembers() { return dyngroup; }

bool nextRangeItem(Chopper& r, RangeReading& at, int& k) {
    for (;;) {
        k = nextToken(r);
        if (k == 'e') return false;
        if (k == 'f') {
            if (at.lastKind == ',') {
                at.lastKind = k;
                continue;
            }
            return false;
        }
        at.lastKind = k;
        if (k == ',') continue;
        if (k == '(' || k == ')') {
            at.include = static_cast<char>(!at.include);
            at.depth += k == '(' ? 1 : -1;
            if (at.depth < 0) return false;
            continue;
        }
        return true;
    }
}

int parseRange(Chopper& r, char* selection, int& offset) {
    bool offsetSet = false;
    int highest = 0, previous = 0;
    offset = 0;
    RangeReading at;
    for (int k = 0; nextRangeItem(r, at, k);) {
        if (k == 'n') {
            const int n = listNumber();
            if (!offsetSet) {
                offset = n - 1;
                offsetSet = true;
            }
            const int i = windowIndex(n, offset);
            if (i == 0) continue;
            selection[i] = at.include;
            previous = i;
            highest = std::max(highest, i);
            continue;
        }
        if (k == '-') {
            const int k2 = nextToken(r);
            if (k2 != 'n') {
                conPrintf("\nA - must be followed by a number.");
                break;
            }
            if (previous == 0) {
                conPrintf("\nA number must procede a -.");
                break;
            }
            at.lastKind = k2;
            const int i = windowIndex(listNumber(), offset);
            if (i == 0) continue;
            for (int j = std::min(previous, i); j <= std::max(previous, i); ++j) selection[j] = at.include;
            previous = i;
            highest = std::max(highest, i);
            continue;
        }
        conPrintf("\nUnrecognized element %s", tokenBuf);
        break;
    }
    return highest;
}

int groupCmd(Chopper& r) {
    const int k = nextToken(r);
    if (k == 'n') {
        r.ungetWord();
        char selection[kRangeFlags] = {};
        int offset = 0;
        const int m = parseRange(r, selection, offset);
        if (m > 0) {
            dyngroup.clear();
            for (int i = 1; i <= m; ++i)
                if (selection[i]) dyngroup.push_back(i + offset);
        }
        return m;
    }
    if (k == 'a') defineGroup(r);
    return 0;
}

int groupFlags(const char* name, std::vector<char>& flags) {
    flags.assign(kMaxSector + 1, 0);
    const int i = grouphome ? grouphome->findgroup(name) : -1;
    if (i < 0) return -1;
    const GroupDefn& g = grouphome->group(i);
    for (int m : g.members)
        if (m >= 1 && m <= kMaxSector) flags[static_cast<size_t>(m)] = 1;
    return static_cast<int>(g.members.size());
}

int groupListCmd(const char* name) {
    const int i = grouphome ? grouphome->findgroup(name) : -1;
    if (i < 0) {
        conPrintf("Group: %s is not defined\r\n", name);
        return -1;
    }
    const std::vector<int>& m = grouphome->group(i).members;
    if (m.size() > 500) {
        conPrintf("Group %s has too many elements!\r\n", name);
        return -2;
    }
    for (size_t j = 0; j < m.size(); ++j) conPrintf(" %3d%s", m[j], (j + 1) % 15 == 0 ? "\r\n" : " ");
    if (m.size() % 15 != 0) conPrintf("\r\n");
    return 0;
}

short groupWordCmd(TableLine*, Chopper& r) {
    status = static_cast<short>(groupCmd(r));
    return kStubDone;
}

short listgroupsCmd(TableLine*, Chopper&) {
    if (groupsLoaded && grouphome) {
        conPrintf("\r\nGroups currently loaded:\r\n");
        grouphome->listgroups();
    } else {
        conPrintf("\r\nNo groups loaded.  Sorry!\n\r");
    }
    return kStubDone;
}

short grouplistCmd(TableLine*, Chopper& r) {
    const int k = nextToken(r);
    if (k != 'a' && k != 'n') {
        conPrintf("\r\ngrouplist command needs a group name!\r\n");
        if (k != 'f' && k != 'e') r.skipLineTokens();
        // The line is done with: skipping it again would take the next one.
        lineEnded = 1;
        return kStubDone;
    }
    const std::string name = tokenBuf;
    conPrintf("\r\n Contents of group %s:\n\r", name.c_str());
    groupListCmd(name.c_str());
    return kStubDone;
}

}  // namespace vz
