// The group store on groups.bin: the layout of new and written files, the
// limits of a definition, and damaged files, which are reported and read up
// to the damage without ending the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command/tests/testkit.h"
#include "platform/binio.h"
#include "series/groups.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Folder {
    std::filesystem::path dir;
    Folder() {
        dir = std::filesystem::temp_directory_path() /
              ("kuvo-groups-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~Folder() { std::filesystem::remove_all(dir); }
    std::string file() const { return (dir / "groups.bin").string(); }
};

Bytes readall(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeall(const std::string& f, const Bytes& b) {
    std::ofstream out(f, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void add16(Bytes& b, int v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

// A groups.bin of the given records, as the program writes it; a record's
// length and count fields may be overridden to damage it.
constexpr int NONE = -100000;  // a field as the record gives it
struct Record {
    std::string name;
    std::vector<int> members;
    int length = NONE;
    int count = NONE;
};
Bytes groupsfile(const std::vector<Record>& recs, int headercount = NONE) {
    Bytes b(GROUPS_BASE, 0);
    puti16(b.data(), static_cast<int16_t>(headercount == NONE ? static_cast<int>(recs.size()) : headercount));
    puti32(b.data() + 2, GROUPS_BASE);
    int32_t pos = GROUPS_BASE;
    for (size_t i = 0; i < recs.size(); ++i) {
        const Record& r = recs[i];
        const int len = static_cast<int>(r.name.size() + 2 * r.members.size() + 5);
        puti32(b.data() + 6 + 4 * i, pos);
        add16(b, r.length == NONE ? len : r.length);
        add16(b, r.count == NONE ? static_cast<int>(r.members.size()) : r.count);
        for (int m : r.members) add16(b, m);
        b.insert(b.end(), r.name.begin(), r.name.end());
        b.push_back(0);
        pos += len;
    }
    return b;
}

// Defines a group from a script text (its name line and specification).
int define(GroupHome& home, const std::string& script) {
    ScriptText s(script);
    CmdSource src{s.fp};
    std::string name, display;
    int r = home.define(&src, name, display);
    home.writegroups();
    home.writeheader();
    return r;
}

std::vector<std::string> names(const GroupHome& h) {
    std::vector<std::string> n;
    for (int i = 0; i < h.ngroups(); ++i) n.push_back(h.group(i).name);
    return n;
}

TEST(GroupStore, ANewFileIsTheEmptyHeader) {
    CaptureHost cap;
    Folder f;
    { GroupHome h(f.file()); }
    Bytes b = readall(f.file());
    ASSERT_EQ(b.size(), 1206u);
    EXPECT_EQ(geti16(b.data()), 0);
    EXPECT_EQ(geti32(b.data() + 2), 1206);
    EXPECT_EQ(geti32(b.data() + 6), 1206);
    for (int i = 1; i < 300; ++i) ASSERT_EQ(geti32(b.data() + 6 + 4 * i), 0) << i;
}

TEST(GroupStore, RecordsAsWrittenAndRedefinedInPlace) {
    CaptureHost cap;
    Folder f;
    {
        GroupHome h(f.file());
        ASSERT_EQ(define(h, "metals\n3-5 9\n"), 0);
        ASSERT_EQ(define(h, "fuels\n1500 2 1499\n"), 0);  // out-of-range elements dropped
    }
    Bytes b = readall(f.file());
    // metals: 2 + 2 + 8 + 7 = 19 bytes at 1206; fuels: 2 + 2 + 4 + 6 = 14 after it.
    const Bytes metals = {19, 0, 4, 0, 3, 0, 4, 0, 5, 0, 9, 0, 'm', 'e', 't', 'a', 'l', 's', 0};
    ASSERT_EQ(b.size(), 1206u + 19 + 14);
    EXPECT_EQ(Bytes(b.begin() + 1206, b.begin() + 1225), metals);
    EXPECT_EQ(geti16(b.data()), 2);
    EXPECT_EQ(geti32(b.data() + 10), 1225);
    {
        GroupHome h(f.file());
        EXPECT_EQ(names(h), (std::vector<std::string>{"metals", "fuels"}));
        EXPECT_EQ(h.group(1).members, (std::vector<int>{2, 1499}));
        // Fewer members: the file keeps its size, fuels moves up behind metals.
        ASSERT_EQ(define(h, "metals\n1-2\n"), 0);
        EXPECT_EQ(h.ngroups(), 2);
    }
    b = readall(f.file());
    EXPECT_EQ(b.size(), 1239u);
    EXPECT_EQ(geti32(b.data() + 10), 1206 + 15);
    GroupHome h(f.file());
    EXPECT_EQ(h.group(0).members, (std::vector<int>{1, 2}));
    EXPECT_EQ(h.group(1).members, (std::vector<int>{2, 1499}));
    int got[2] = {0, 0};
    h.getgroup("fuels", got);
    EXPECT_EQ(got[1], 1499);
    EXPECT_EQ(h.groupsize("fuels"), 2);
    EXPECT_EQ(h.groupsize("Fuels"), -1);  // names are exact
}

TEST(GroupStore, DefinitionsBeyondTheLimitsAreRefusedAndChangeNothing) {
    CaptureHost cap;
    Folder f;
    GroupHome h(f.file());
    ASSERT_EQ(define(h, "keep\n1 2\n"), 0);
    const Bytes before = readall(f.file());
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"abcdefghijklmnopqrstu\n1\n", "longer than 20 characters"},
        {"keep\n0-1499 7\n", "at most 1500"},
        {"bad\n1 +\n", "error in group specification"},
        {"\"x\"\n1\n", "Need a group name or number."},
    };
    for (const Case& c : cases) {
        cap.lines().clear();
        EXPECT_EQ(define(h, c.script), -1) << c.script;
        std::string all;
        for (auto& l : cap.lines()) all += l + "\n";
        all += pendingoutput();
        EXPECT_NE(all.find(c.message), std::string::npos) << c.script << all;
        EXPECT_EQ(names(h), std::vector<std::string>{"keep"});
        EXPECT_EQ(h.group(0).members, (std::vector<int>{1, 2}));
        EXPECT_EQ(readall(f.file()), before);
    }
    // A name of exactly 20 characters and exactly 1500 members are fine.
    EXPECT_EQ(define(h, "abcdefghijklmnopqrst\n0-1499\n"), 0);
    EXPECT_EQ(h.groupsize("abcdefghijklmnopqrst"), 1500);
    // The 301st group is refused.
    for (int i = h.ngroups(); i < 300; ++i) ASSERT_EQ(define(h, "g" + std::to_string(i) + "\n1\n"), 0);
    EXPECT_EQ(define(h, "onemore\n1\n"), -1);
    EXPECT_EQ(h.ngroups(), 300);
    EXPECT_EQ(define(h, "g5\n4\n"), 0);  // redefining still works
    GroupHome again(f.file());
    EXPECT_EQ(again.ngroups(), 300);
    EXPECT_EQ(again.group(again.findgroup("g5")).members, std::vector<int>{4});
}

TEST(GroupStore, DamagedFilesKeepTheGroupsBeforeTheDamage) {
    const Record a{"alpha", {1, 2}};
    const Record b{"beta", {3}};
    Record many{"many", std::vector<int>(1501, 1)};
    Record longname{"n", {1}, 2 * 1 + 4 + 30};     // a name of 30 bytes claimed
    Record noname{"x", {1}, 2 * 1 + 4};             // no room even for the zero byte
    Record negative{"neg", {1}, NONE, -5};
    Record badmember{"bad", {1, 1500}};
    Record hugecount{"huge", {1}, NONE, 1400};        // members past the file end
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> kept;
        const char* message;
    } cases[] = {
        {"1501 members", groupsfile({a, many, b}), {"alpha"}, "It has somehow become corrupted."},
        {"name too long", groupsfile({a, longname}), {"alpha"}, "Please delete it and recreate the groups."},
        {"no name", groupsfile({noname, a}), {}, "corrupted"},
        {"negative count", groupsfile({a, negative}), {"alpha"}, "corrupted"},
        {"member 1500", groupsfile({a, badmember}), {"alpha"}, "corrupted"},
        {"members past the end", groupsfile({a, hugecount}), {"alpha"}, "Error reading group definition."},
        {"more groups than records", groupsfile({a, b}, 3), {"alpha", "beta"}, "Cannot fseek."},
        {"count above 300", groupsfile({a, b}, 301), {"alpha", "beta"}, "the first 300 are read"},
        {"short header", Bytes(1205, 1), {}, "Error reading header!  Help!"},
    };
    for (const Case& c : cases) {
        CaptureHost cap;
        Folder f;
        writeall(f.file(), c.file);
        {
            GroupHome h(f.file());
            EXPECT_EQ(names(h), c.kept) << c.what;
            std::string all;
            for (auto& l : cap.lines()) all += l + "\n";
            all += pendingoutput();
            EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ": " << all;
        }
        // Nothing was written on reading: the damage is left for the user.
        EXPECT_EQ(readall(f.file()), c.file) << c.what;
    }
}

TEST(GroupStore, AFileWithNoGroupsIsMadeAnew) {
    CaptureHost cap;
    Folder f;
    const Record a{"alpha", {1, 2}};
    writeall(f.file(), groupsfile({a}, -3));
    GroupHome h(f.file());
    EXPECT_EQ(h.ngroups(), 0);
    EXPECT_EQ(readall(f.file()).size(), 1206u);
}

// The empty store already on disk is the file the next start would write:
// it is left as it is (the same file, not one renamed over it), and a
// definition still goes into it.
TEST(GroupStore, TheEmptyStoreOnDiskIsLeftAsItIs) {
    CaptureHost cap;
    Folder f;
    { GroupHome h(f.file()); }
    const Bytes empty = readall(f.file());
    struct stat before {};
    ASSERT_EQ(::stat(f.file().c_str(), &before), 0);
    {
        GroupHome h(f.file());
        EXPECT_EQ(h.ngroups(), 0);
    }
    struct stat after {};
    ASSERT_EQ(::stat(f.file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was written again";
    EXPECT_EQ(readall(f.file()), empty);
    {
        GroupHome h(f.file());
        ASSERT_EQ(define(h, "metals\n3-5 9\n"), 0);
    }
    GroupHome h(f.file());
    EXPECT_EQ(names(h), (std::vector<std::string>{"metals"}));
}

}  // namespace

namespace {
// While another program holds the folder's lock of group updates for longer
// than a write waits, the write is refused with a message and the file stays
// as it was; the definition is written by the next group command.
TEST(GroupStore, AWriteWhileAnotherProgramHoldsTheFolderIsRefused) {
    CaptureHost cap;
    Folder f;
    GroupHome h(f.file());
    ASSERT_EQ(define(h, "metals\n3-5 9\n"), 0);
    const Bytes before = readall(f.file());
    const int dirfd = ::open(f.dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirfd, 0);
    ASSERT_EQ(::flock(dirfd, LOCK_EX | LOCK_NB), 0);
    {
        ScriptText s("fuels\n1 2\n");
        CmdSource src{s.fp};
        std::string name, display;
        ASSERT_EQ(h.define(&src, name, display), 0);
        EXPECT_EQ(h.writegroups(), -1);
    }
    ::close(dirfd);
    EXPECT_EQ(readall(f.file()), before);
    std::string all;
    for (const std::string& l : cap.lines()) all += l;
    EXPECT_NE(all.find("Error:  " + f.file() + " is being written by another program; the groups are not saved."),
              std::string::npos)
        << all;
    ASSERT_EQ(define(h, "ores\n7\n"), 0);
    GroupHome again(f.file());
    EXPECT_EQ(names(again), (std::vector<std::string>{"metals", "ores"}));
}
}  // namespace
