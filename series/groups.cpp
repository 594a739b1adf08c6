// The group store on groups.bin and the group commands. The file is read and
// written field by field; every record is checked against the file before it
// is taken, and a damaged record ends the reading with the groups before it.
#include "series/groups.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "lang/cmdloop.h"
#include "lang/output.h"
#include "lang/session.h"
#include "lang/tokens.h"
#include "platform/atomicfile.h"
#include "platform/binio.h"
#include "platform/paths.h"
#include "lang/groupspec.h"

GroupHome* grouphome = nullptr;
std::vector<int> dyngroup;

namespace {
constexpr int HEADER_POSITIONS_AT = 6;

void corrupted() {
    rprintf(" Error reading GROUPS.BIN file.  It has somehow become corrupted.\r\n");
    rprintf("  Please delete it and recreate the groups.\r\n");
}

int32_t recordlength(const std::string& name, size_t count) {
    return static_cast<int32_t>(name.size() + 2 * count + 5);
}

// Programs in one folder write groups.bin in turn: each takes this lock,
// reads the file again and puts its own definition into what it finds, so a
// group one program defines is never lost to another's older copy. The lock
// is on the folder that holds the file, since every write replaces the file
// itself. An update takes a moment; a program that cannot have the lock in
// a few seconds gives up with a message rather than hang. Where the folder
// cannot be locked at all (no such locks on its file system), the file is
// written as it always was.
class GroupsLock {
public:
    explicit GroupsLock(const std::string& file) {
        const size_t slash = file.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) break;
            if (std::chrono::steady_clock::now() > limit) {
                busy_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(fd_);
        fd_ = -1;
    }
    ~GroupsLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    GroupsLock(const GroupsLock&) = delete;
    GroupsLock& operator=(const GroupsLock&) = delete;
    bool held() const { return held_; }
    // Another program held the lock all the time it was waited for.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool held_ = false, busy_ = false;
};

void groupsbusy(const std::string& file) {
    rprintf("\nError:  %s is being written by another program; the groups are not saved.\n", file.c_str());
}
}  // namespace

GroupHome::GroupHome(const std::string& file) : filename_(file) {
    const bool exists = pathexists(filename_);
    if (exists) file_ = hostfopen(filename_, "r+b");
    struct Close {
        FILE*& f;
        ~Close() {
            if (f) std::fclose(f);
            f = nullptr;
        }
    } close{file_};
    if (file_) {
        const long size = filesize(file_);
        if (readheader(size) != 0) return;
        if (count_ > 0) {
            readgroups(size);
            return;
        }
    } else if (exists) {
        // A file that cannot be opened for writing is left alone: the store
        // works in memory and its writes fail.
        writable_ = false;
        return;
    }
    createfile();
}

GroupHome::~GroupHome() {
    if (file_) std::fclose(file_);
}

void GroupHome::createfile() {
    // Another program may have written its first group since this one read
    // the file: its groups are taken, not emptied.
    GroupsLock lock(hostpath(filename_));
    if (lock.held() && loadfile()) {
        if (!groups_.empty()) return;
    }
    count_ = 0;
    base_ = GROUPS_BASE;
    std::memset(positions_, 0, sizeof positions_);
    positions_[0] = GROUPS_BASE;
    groups_.clear();
    index_.clear();
    const std::vector<unsigned char> empty = image();
    // A file that already holds the empty store byte for byte stays as it is:
    // writing it again would cost a flush to the disk at every start.
    if (file_ && filesize(file_) == GROUPS_BASE) {
        unsigned char have[GROUPS_BASE];
        if (readat(file_, 0, have, sizeof have) && std::memcmp(have, empty.data(), sizeof have) == 0) return;
    }
    if (!writefileatomic(hostpath(filename_), empty.data(), GROUPS_BASE)) {
        rprintf("Error writing groups.bin header!\n");
        writable_ = false;
    }
}

int GroupHome::readheader(long size) {
    unsigned char head[GROUPS_BASE];
    if (size < GROUPS_BASE || !readat(file_, 0, head, sizeof head)) {
        // Whatever is there may still be someone's groups: nothing is read and
        // the file is left as it is until a definition writes it.
        if (!quiet_) rprintf("Error reading header!  Help!\n");
        count_ = 0;
        base_ = GROUPS_BASE;
        std::memset(positions_, 0, sizeof positions_);
        positions_[0] = GROUPS_BASE;
        return -1;
    }
    count_ = geti16(head);
    // The records always start after the header; a base read from a damaged
    // file must not send the writes elsewhere.
    base_ = GROUPS_BASE;
    for (int i = 0; i < GROUP_MAXGROUPS; ++i) positions_[i] = geti32(head + HEADER_POSITIONS_AT + 4 * i);
    if (count_ > GROUP_MAXGROUPS) {
        if (!quiet_) rprintf("Error:  groups.bin claims %d groups; the first %d are read.\n", count_, GROUP_MAXGROUPS);
        count_ = GROUP_MAXGROUPS;
    }
    // A count of 0 or less makes the file anew.
    return 0;
}

int GroupHome::readgroups(long size) {
    std::vector<unsigned char> buf;
    for (int i = 0; i < count_; ++i) {
        const long pos = positions_[i];
        unsigned char head[4];
        if (pos < GROUPS_BASE || pos > size - 4 || !readat(file_, pos, head, sizeof head)) {
            if (!quiet_) rprintf("Cannot fseek.\n");
            break;
        }
        const int length = geti16(head);
        const int count = geti16(head + 2);
        if (count < 0 || count > GROUP_MAXMEMBERS) {
            if (!quiet_) corrupted();
            break;
        }
        if (pos + 4 + 2L * count > size) {
            if (!quiet_) rprintf("Error reading group definition.\n");
            break;
        }
        // The name takes what the length leaves after the members: at least
        // its zero byte, at most a name of GROUP_MAXNAME characters.
        const long namelen = static_cast<long>(length) - 2L * count - 4;
        if (namelen < 2 || namelen > GROUP_MAXNAME + 1 || pos + 4 + 2L * count + namelen > size) {
            if (!quiet_) corrupted();
            break;
        }
        buf.resize(static_cast<size_t>(2 * count + namelen));
        if (!readat(file_, pos + 4, buf.data(), buf.size())) {
            if (!quiet_) rprintf("Error reading group definition.\n");
            break;
        }
        GroupDefn g;
        g.members.resize(static_cast<size_t>(count));
        bool ok = true;
        for (int m = 0; m < count; ++m) {
            const int v = geti16(buf.data() + 2 * m);
            if (v < 0 || v > GROUP_MAXMEMBER) ok = false;
            g.members[static_cast<size_t>(m)] = v;
        }
        g.name = fixedtext(buf.data() + 2 * count, static_cast<size_t>(namelen));
        if (!ok || g.name.empty()) {
            if (!quiet_) corrupted();
            break;
        }
        g.length = recordlength(g.name, g.members.size());
        index_.emplace(g.name, static_cast<int>(groups_.size()));
        groups_.push_back(std::move(g));
    }
    count_ = static_cast<int16_t>(groups_.size());
    return 0;
}

int GroupHome::findgroup(const char* name) const {
    if (!name) return -1;
    auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

int GroupHome::groupsize(const char* name) const {
    int i = findgroup(name);
    return i < 0 ? -1 : static_cast<int>(groups_[static_cast<size_t>(i)].members.size());
}

void GroupHome::getgroup(const char* name, int* members) const {
    int i = findgroup(name);
    if (i < 0) return;
    const auto& m = groups_[static_cast<size_t>(i)].members;
    std::copy(m.begin(), m.end(), members);
}

int groupspec(CmdSource* src, std::vector<int>& members, std::string& display) {
    if (readgrouptext(src, nullptr, members, display) < 0) {
        rprintf("\nError:  in group routine, error in group specification.\n");
        members.clear();
        display.clear();
        return -1;
    }
    return static_cast<int>(members.size());
}

int keepmembers(const std::vector<int>& elements, std::vector<int>& dest) {
    dest.clear();
    for (int v : elements)
        if (v >= 0 && v <= GROUP_MAXMEMBER) dest.push_back(v);
    return static_cast<int>(dest.size());
}

int GroupHome::define(CmdSource* src, std::string& name, std::string& display) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 78);
    if (k != TK_WORD && k != TK_NUMBER) {
        rprintf("\nNeed a group name or number.");
        return -1;
    }
    name = tok;
    skipline(fp);
    if (name.empty()) {
        rprintf("\nGroup name must not be NULL.");
        return -1;
    }
    std::vector<int> elements;
    if (groupspec(src, elements, display) < 0) return -1;
    std::vector<int> kept;
    keepmembers(elements, kept);
    // The record and the comparison program have room for no more than these;
    // the specification has been read, so refusing leaves the script in step.
    if (name.size() > static_cast<size_t>(GROUP_MAXNAME)) {
        rprintf("\nError:  group name %s is longer than %d characters.\n", name.c_str(), GROUP_MAXNAME);
        return -1;
    }
    if (kept.size() > static_cast<size_t>(GROUP_MAXMEMBERS)) {
        rprintf("\nError:  group %s would have %d members; a group may have at most %d.\n", name.c_str(),
                static_cast<int>(kept.size()), GROUP_MAXMEMBERS);
        return -1;
    }
    const int i = findgroup(name.c_str());
    if (i < 0 && groups_.size() >= static_cast<size_t>(GROUP_MAXGROUPS)) {
        rprintf("\nError:  there are %d groups already; group %s is not defined.\n", GROUP_MAXGROUPS,
                name.c_str());
        return -1;
    }
    GroupDefn* g;
    if (i >= 0) {
        g = &groups_[static_cast<size_t>(i)];
    } else {
        index_.emplace(name, static_cast<int>(groups_.size()));
        groups_.push_back(GroupDefn{});
        g = &groups_.back();
        g->name = name;
    }
    g->members = std::move(kept);
    g->length = recordlength(g->name, g->members.size());
    count_ = static_cast<int16_t>(groups_.size());
    pending_ = g->name;
    return 0;
}

bool GroupHome::loadfile() {
    FILE* f = hostfopen(filename_, "rb");
    if (!f) return false;
    std::vector<GroupDefn> mine = std::move(groups_);
    auto myindex = std::move(index_);
    const int16_t mycount = count_;
    groups_.clear();
    index_.clear();
    // Damage was reported when the store was opened; reading the file again
    // only takes what it holds.
    quiet_ = true;
    FILE* const opened = file_;
    file_ = f;
    const long size = filesize(f);
    bool ok = readheader(size) == 0;
    if (ok && count_ > 0) readgroups(size);
    if (ok && count_ <= 0) count_ = 0;
    std::fclose(f);
    file_ = opened;
    quiet_ = false;
    if (!ok) {
        groups_ = std::move(mine);
        index_ = std::move(myindex);
        count_ = mycount;
    }
    return ok;
}

int GroupHome::mergefile() {
    // This program's definition, put into the groups the file holds now.
    GroupDefn mine;
    const int at = pending_.empty() ? -1 : findgroup(pending_.c_str());
    if (at >= 0) mine = groups_[static_cast<size_t>(at)];
    if (!loadfile()) return 0;
    if (at < 0) return 0;
    const int i = findgroup(mine.name.c_str());
    if (i >= 0) {
        groups_[static_cast<size_t>(i)] = std::move(mine);
    } else if (groups_.size() >= static_cast<size_t>(GROUP_MAXGROUPS)) {
        rprintf("\nError:  there are %d groups already; group %s is not defined.\n", GROUP_MAXGROUPS,
                mine.name.c_str());
        pending_.clear();
        return -1;
    } else {
        index_.emplace(mine.name, static_cast<int>(groups_.size()));
        groups_.push_back(std::move(mine));
    }
    count_ = static_cast<int16_t>(groups_.size());
    return 0;
}

std::vector<unsigned char> GroupHome::image() {
    // The records follow one another from the base; the header points at them.
    int32_t pos = base_;
    for (size_t i = 0; i < groups_.size(); ++i) {
        if (i > 0) pos += groups_[i - 1].length;
        positions_[i] = pos;
    }
    std::vector<unsigned char> b(GROUPS_BASE, 0);
    puti16(b.data(), static_cast<int16_t>(groups_.size()));
    puti32(b.data() + 2, base_);
    for (int i = 0; i < GROUP_MAXGROUPS; ++i) puti32(b.data() + HEADER_POSITIONS_AT + 4 * i, positions_[i]);
    for (const GroupDefn& g : groups_) {
        const size_t at = b.size();
        b.resize(at + static_cast<size_t>(g.length), 0);
        unsigned char* rec = b.data() + at;
        puti16(rec, static_cast<int16_t>(g.length));
        puti16(rec + 2, static_cast<int16_t>(g.members.size()));
        for (size_t m = 0; m < g.members.size(); ++m) puti16(rec + 4 + 2 * m, static_cast<int16_t>(g.members[m]));
        std::memcpy(rec + 4 + 2 * g.members.size(), g.name.c_str(), g.name.size() + 1);
    }
    return b;
}

int GroupHome::writegroups() {
    lastfailed_ = true;
    if (!writable_) return -1;
    GroupsLock lock(hostpath(filename_));
    if (lock.busy()) {
        groupsbusy(filename_);
        return -1;
    }
    if (mergefile() != 0) return -1;
    pending_.clear();
    std::vector<unsigned char> b = image();
    // The file was always rewritten over itself, never cut short: bytes past
    // the new records stay as they were.
    if (FILE* old = hostfopen(filename_, "rb")) {
        const long size = filesize(old);
        if (size > static_cast<long>(b.size())) {
            const size_t at = b.size();
            b.resize(static_cast<size_t>(size));
            if (!readat(old, static_cast<long>(at), b.data() + at, b.size() - at)) b.resize(at);
        }
        std::fclose(old);
    }
    if (!writefileatomic(hostpath(filename_), b.data(), b.size())) {
        rprintf("Error writing group definition.\n");
        return -1;
    }
    lastfailed_ = false;
    return 0;
}

int GroupHome::writeheader() {
    if (!writable_) {
        rprintf("Error writing groups.bin header!\n");
        return -1;
    }
    return lastfailed_ ? -1 : 0;
}

int GroupHome::listgroups() const {
    size_t n = 0;
    for (const GroupDefn& g : groups_) {
        rprintf("%-15s", g.name.c_str());
        if (++n % 5 == 0) rprintf("\n");
    }
    rprintf("\n");
    return 0;
}

void remakegrouphome() {
    dropgrouphome();
    grouphome = new GroupHome();
}

void dropgrouphome() {
    delete grouphome;
    grouphome = nullptr;
}

namespace {
// Members printed 15 to a line; a line end after the last one unless it ended
// a line, and a lone line end for no members.
void printmembers(const std::vector<int>& m, bool trailingblank) {
    for (size_t i = 0; i < m.size(); ++i) {
        const bool endline = (i + 1) % 15 == 0;
        if (trailingblank)
            rprintf(" %3d%s", m[i], endline ? "\n" : " ");
        else
            rprintf(" %3d%s", m[i], endline ? "\n" : "");
    }
    if (m.empty() || m.size() % 15 != 0) rprintf("\n");
}

int printgroup(const char* name) {
    const int i = grouphome ? grouphome->findgroup(name) : -1;
    if (i < 0) {
        rprintf("There are no elements in group %s.\n", name);
        return -1;
    }
    const GroupDefn& g = grouphome->group(i);
    if (g.members.size() > static_cast<size_t>(GROUP_MAXMEMBERS)) {
        rprintf("Error: there seem to be over %d elements in %s.\n", GROUP_MAXMEMBERS, name);
        return -2;
    }
    printmembers(g.members, true);
    return 0;
}

}  // namespace

bool storemembers(const char* name, std::vector<int>& members) {
    if (!name) {
        members = dyngroup;
        return true;
    }
    const int i = grouphome ? grouphome->findgroup(name) : -1;
    if (i < 0) return false;
    members = grouphome->group(i).members;
    return true;
}

int staticgroups() { return grouphome ? grouphome->ngroups() : 0; }
void dropdyn() { dyngroup.clear(); }

CmdStatus startgroups() {
    static bool hooked = false;
    if (!hooked) {
        addshutdownhook(dropgrouphome);
        hooked = true;
    }
    // A group command of k.cfg, run before this hook, has made it already.
    if (!grouphome) remakegrouphome();
    return CMD_OK;
}

CmdStatus groupcmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[LINEBUF_SIZE];
    const int k = gettoken(tok, fp, 0, 78);
    if (k == TK_NUMBER) {
        ungettoken();
        std::vector<int> elements;
        std::string display;
        const int n = groupspec(src, elements, display);
        if (n == 0) return CMD_OK;
        dyngroup.clear();
        if (n < 0) return CMD_ERR;
        std::vector<int> kept;
        keepmembers(elements, kept);
        if (kept.size() > static_cast<size_t>(GROUP_MAXMEMBERS)) {
            rprintf("\nError:  the dynamic group would have %d members; it may have at most %d.\n",
                    static_cast<int>(kept.size()), GROUP_MAXMEMBERS);
            return CMD_ERR;
        }
        dyngroup = std::move(kept);
        // The count of elements is no status: a group of 15, 18 or 27 elements
        // must not read as continue, break or Escape.
        return CMD_OK;
    }
    if (k == TK_WORD) {
        ungettoken();
        if (!grouphome) remakegrouphome();
        std::string name, display;
        const int r = grouphome->define(src, name, display);
        const int w = grouphome->writegroups() == 0 ? grouphome->writeheader() : -1;
        return r < 0 || w < 0 ? CMD_ERR : CMD_OK;
    }
    return CMD_OK;
}

CmdStatus glistcmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 78);
    if (k == ':') {
        k = gettoken(tok, fp, 0, 78);
        if (k != TK_WORD && k != TK_NUMBER) {
            if (dyngroup.size() > static_cast<size_t>(GROUP_MAXMEMBERS)) {
                rprintf("Error: there seem to be over %d elements in %s.\n", GROUP_MAXMEMBERS, "the dynamic group");
                return CMD_OK;
            }
            printmembers(dyngroup, false);
            return CMD_OK;
        }
    } else if (k != TK_WORD && k != TK_NUMBER) {
        rprintf("Unrecognized group name.\n");
        return CMD_ERR;
    }
    printgroup(tok);
    return CMD_OK;
}

CmdStatus listgroupscmd(CmdSource*, const CmdEntry&) {
    if (grouphome) grouphome->listgroups();
    else rprintf("\n");
    return CMD_OK;
}
