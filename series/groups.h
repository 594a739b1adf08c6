// The group store: named sector groups kept for the working folder in
// groups.bin and loaded while the program runs, the unnamed dynamic group, and
// the commands group/grp, glist and listgroups.
//
// groups.bin is shared with the comparison program, so its layout is fixed:
// a 1206-byte header (int16 count of groups, int32 base 1206, 300 int32 record
// positions) and then one record a group (int16 length = name length + 2 *
// count + 5, int16 count, count int16 members, the name with its zero byte).
// The file is never shortened; the positions in the header are what counts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "lang/cmdtable.h"

constexpr int GROUP_MAXGROUPS = 300;    // groups in the store
constexpr int GROUP_MAXMEMBERS = 1500;  // members of a group or of the dynamic group
constexpr int GROUP_MAXNAME = 20;       // characters of a group name
constexpr int GROUP_MAXMEMBER = 1499;   // members run from 0 to this
constexpr int32_t GROUPS_BASE = 1206;   // size of the header, position of the first record

// One named group.
struct GroupDefn {
    int32_t length = 0;        // size of its file record
    std::vector<int> members;  // in the order of the specification
    std::string name;
};

class GroupHome {
public:
    // Opens or creates the file (groups.bin of the working folder by default)
    // and loads it. A damaged file is reported and the groups before the
    // damage are kept; the program always goes on.
    explicit GroupHome(const std::string& file = "groups.bin");
    ~GroupHome();
    GroupHome(const GroupHome&) = delete;
    GroupHome& operator=(const GroupHome&) = delete;

    // Count of the named group, -1 when there is none.
    int groupsize(const char* name) const;
    // Copies the named group's members into members (room for its count).
    void getgroup(const char* name, int* members) const;
    // Index of the named group, -1 when there is none.
    int findgroup(const char* name) const;
    // Reads a name and, from the following lines, its specification, and
    // defines or redefines that group in memory: 0, or -1 after a message
    // (the store is then unchanged). name and display receive the name and the
    // specification's text.
    int define(CmdSource* src, std::string& name, std::string& display);
    // Writes the file anew, the header and every record, beside the old one
    // and in its place only when whole: 0, or -1 after a message with the old
    // file as it was. Under the lock of the folder's group updates, the file
    // is read again first and the group defined last put into what it holds,
    // so groups another program wrote meanwhile are kept (and loaded). writeheader then gives that result again (the header
    // went with the records).
    int writegroups();
    int writeheader();
    // Prints the group names, five to a line.
    int listgroups() const;

    int ngroups() const { return static_cast<int>(groups_.size()); }
    const GroupDefn& group(int i) const { return groups_[static_cast<size_t>(i)]; }
    bool hasfile() const { return writable_; }

private:
    int readheader(long size);
    int readgroups(long size);
    void createfile();
    std::vector<unsigned char> image();
    // Reads the groups the file holds now in place of the store's (false,
    // the store unchanged, when it has none to give).
    bool loadfile();
    // Under the file's lock: the groups of the file with the group defined
    // last put in; 0, or -1 after a message when it finds no room.
    int mergefile();

    std::string filename_;
    FILE* file_ = nullptr;  // while the file is read
    bool writable_ = true;  // false: the file exists but may not be written
    bool lastfailed_ = false;
    bool quiet_ = false;   // reading the file again: its damage was reported
    std::string pending_;  // the group defined and not yet written
    int16_t count_ = 0;  // count of groups as the header gave it
    int32_t base_ = GROUPS_BASE;
    int32_t positions_[GROUP_MAXGROUPS] = {};
    std::vector<GroupDefn> groups_;
    std::unordered_map<std::string, int> index_;  // name -> index in groups_
};

// The store of the session: made at start-up before k.cfg runs and again by
// wsreset; null while none exists.
extern GroupHome* grouphome;
// Closes the store (if any) and opens it again in the working folder.
void remakegrouphome();
// Closes the store.
void dropgrouphome();

// The dynamic group: the members of the last "group <number> ..." command.
extern std::vector<int> dyngroup;

// The members of a named group, or of the dynamic group when name is null:
// installed at start-up as the group specifications' groupmembers.
bool storemembers(const char* name, std::vector<int>& members);
// The number of static groups (reported when a VAM file opens); 0 without a store.
int staticgroups();
// Forgets the dynamic group (opening and closing a VAM file do).
void dropdyn();
// Start-up: the store's shutdown hook, and the store itself unless k.cfg made
// it already (the bank start-up runs first).
CmdStatus startgroups();

// A specification of the store, read without an opening parenthesis up to
// the line end: its elements (32-bit) and display text, or -1 after a message.
int groupspec(CmdSource* src, std::vector<int>& members, std::string& display);
// Copies the elements from 0 to 1499 of elements, in order, to dest: their number.
int keepmembers(const std::vector<int>& elements, std::vector<int>& dest);

CmdStatus groupcmd(CmdSource* src, const CmdEntry& e);
CmdStatus glistcmd(CmdSource* src, const CmdEntry& e);
CmdStatus listgroupscmd(CmdSource* src, const CmdEntry& e);
