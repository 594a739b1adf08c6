// Runs of the real kuvo killed at random moments while they add series to a
// bank (also with the index written only at the end, wrindex n), delete
// series from a bank, store VAM periods and rewrite groups.bin:
// afterwards every file opens, every series the run said it stored is there
// with its values, every series it said it deleted is gone and no name reads
// another series' values, every record and every VAM period is wholly old or
// wholly new, and groups.bin holds each group as the run last reported it (or
// as the definition under way at the kill made it). The runs are killed several at a time, each after its own
// random delay counted from its first report. The number of kills is the loop's goal, not a verdict: batches go
// on until every workload has had its kills or the time budget is spent, and the delays shrink to what the
// machine shows a run lasts, so that a fast machine's runs do not outrun their kills.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"
#include "series/groups.h"
#include "series/tests/serieskit.h"

#ifdef KUVO_BINARY
namespace {
using Clock = std::chrono::steady_clock;

enum Kind { BANK, VAM, GROUPS, DEL, DEFER };
constexpr int NKINDS = 5;
constexpr int OLDSERIES = 300;  // e0 .. e299 in the bank before the run, all 1.0
constexpr int VAMN = 120;       // the VAM matrix is VAMN x VAMN over ten periods
constexpr int VAMPERIODS = 10;
constexpr int NGROUPNAMES = 250;
// The delete workload: d0 .. d299 in the bank before the run, each dK all
// K + 0.25; every step deletes a name of d0 .. d399 that is there or stores
// it anew.
constexpr int DELOLD = 300, DELNAMES = 400, DELSTEPS = 40000;

float delvalue(int k) { return static_cast<float>(k) + 0.25f; }

// The names of the delete workload's steps, in order.
std::vector<int> delsteps() {
    std::vector<int> k(DELSTEPS);
    uint32_t x = 12345;
    for (int& v : k) {
        x = x * 1103515245u + 12345u;
        v = static_cast<int>((x >> 8) % DELNAMES);
    }
    return k;
}

float vamvalue(int t, int r, int c) { return static_cast<float>(1000 * r + c) + 0.25f * static_cast<float>(t); }

void writetext(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The add file of a workload: each store is followed by a report line.
std::string script(Kind k) {
    std::ostringstream s;
    s << "addprint n\n";
    if (k == BANK || k == DEFER) {
        s << "wsbank big\ndfreq 1\n";
        if (k == DEFER) s << "wrindex n\n";
        for (int i = 0; i < 11000; ++i) {
            if (i % 3 == 0) {
                const int j = (i / 3) % OLDSERIES;
                s << "f e" << j << " = 2\nic o e" << j << "\n";
            } else {
                s << "f n" << i << " = " << i << ".5\nic s n" << i << "\n";
            }
        }
    } else if (k == DEL) {
        s << "wsbank dels\ndfreq 1\n";
        std::vector<bool> there(DELNAMES, false);
        std::fill(there.begin(), there.begin() + DELOLD, true);
        for (int j : delsteps()) {
            if (there[static_cast<size_t>(j)])
                s << "del d" << j << "\nic x d" << j << "\n";
            else
                s << "f d" << j << " = " << j << ".25\nic s d" << j << "\n";
            there[static_cast<size_t>(j)] = !there[static_cast<size_t>(j)];
        }
    } else if (k == VAM) {
        s << "vam test b\ndvam b\nfdates 2000 2009\n";
        for (int i = 1; i <= 3000; ++i) s << "mtrans m m\nic t " << i << "\n";
    } else {
        for (int i = 0; i < 4000; ++i) {
            const int members = i % 300 + 1;
            s << "group g" << i % NGROUPNAMES << "\n1-" << members << "\nic g g" << i % NGROUPNAMES << " " << members
              << "\n";
        }
    }
    return s.str();
}

// The files a workload starts from, made once and copied into every run.
void makefixtures(const std::string& dir) {
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    {
        Captured cap;
        wsbaseyear = 2000;
        nobs = 10;
        wsstart = KDate(2000, 1, 1, 13);
        KBank big("big", "New", 2000, 10, 1, 1);
        big.setfreq(1);
        const std::vector<float> one(MAXOBS, 1.0f);
        for (int j = 0; j < OLDSERIES; ++j) ASSERT_GE(big.addser(("e" + std::to_string(j)).c_str(), one.data()), 0);
        KBank dels("dels", "New", 2000, 10, 1, 1);
        dels.setfreq(1);
        for (int j = 0; j < DELOLD; ++j) {
            const std::vector<float> v(MAXOBS, delvalue(j));
            ASSERT_GE(dels.addser(("d" + std::to_string(j)).c_str(), v.data()), 0);
        }
    }
    const std::string vam = vamkit::RawVam::build(
        2000, 2009, {vamkit::RawEntry("m", VAMN, VAMN, 0, 'm', "t.ttl", "t.ttl")}, VAMPERIODS,
        [](int t, long k) { return vamvalue(t, static_cast<int>(k / VAMN), static_cast<int>(k % VAMN)); });
    writetext("test.vam", vam);
    for (Kind k : {BANK, VAM, GROUPS, DEL, DEFER}) writetext("w" + std::to_string(k) + ".add", script(k));
    writetext("k.cfg", SMALL_KCFG);
    std::filesystem::current_path(here);
}

struct KRun {
    Kind kind;
    std::string dir;
    pid_t pid = -1;
    int fd = -1;
    std::string out;
    double delay = 0;  // seconds after the first report
    Clock::time_point first{}, end{};
    bool started = false, killed = false, done = false;
};

void start(KRun& r, const std::string& fixtures) {
    std::filesystem::create_directory(r.dir);
    for (const char* f : {"k.cfg", "big.bnk", "big.ind", "dels.bnk", "dels.ind", "test.vam"})
        std::filesystem::copy_file(fixtures + "/" + f, r.dir + "/" + f);
    std::filesystem::copy_file(fixtures + "/w" + std::to_string(r.kind) + ".add", r.dir + "/run.add");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    r.pid = fork();
    ASSERT_GE(r.pid, 0);
    if (r.pid == 0) {
        dup2(fds[1], 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        close(fds[0]);
        if (chdir(r.dir.c_str()) != 0) _exit(127);
        execl(KUVO_BINARY, KUVO_BINARY, "--batch", "run.add", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    r.fd = fds[0];
    fcntl(r.fd, F_SETFL, O_NONBLOCK);
}

std::vector<std::string> reports(const std::string& out);

// The run has reported its first store.
bool hasreport(const KRun& r) {
    for (const std::string& l : reports(r.out)) {
        if ((r.kind == BANK || r.kind == DEFER) && (l.rfind("s n", 0) == 0 || l.rfind("o e", 0) == 0)) return true;
        if (r.kind == VAM && l.rfind("t ", 0) == 0) return true;
        if (r.kind == GROUPS && l.rfind("g g", 0) == 0) return true;
        if (r.kind == DEL && (l.rfind("x d", 0) == 0 || l.rfind("s d", 0) == 0)) return true;
    }
    return false;
}

// Reads what the runs print and kills each once its delay has passed.
void drive(std::vector<KRun>& runs) {
    const auto limit = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        std::vector<pollfd> p;
        for (KRun& r : runs)
            if (!r.done) p.push_back({r.fd, POLLIN, 0});
        if (p.empty() || Clock::now() > limit) break;
        poll(p.data(), p.size(), 5);
        const auto now = Clock::now();
        for (KRun& r : runs) {
            if (r.done) continue;
            char buf[4096];
            for (;;) {
                const ssize_t n = read(r.fd, buf, sizeof buf);
                if (n > 0) {
                    r.out.append(buf, static_cast<size_t>(n));
                    continue;
                }
                if (n == 0) {  // the run ended before its kill
                    r.done = true;
                    r.end = now;
                }
                break;
            }
            if (!r.started && hasreport(r)) {
                r.started = true;
                r.first = now;
            }
            if (r.started && !r.done &&
                now - r.first >= std::chrono::duration<double>(r.delay)) {
                kill(r.pid, SIGKILL);
                r.killed = true;
                r.done = true;
            }
        }
    }
    for (KRun& r : runs) {
        if (!r.killed && !r.done) {
            kill(r.pid, SIGKILL);
            r.killed = true;
        }
        int status = 0;
        waitpid(r.pid, &status, 0);
        // What was printed before the kill is all in the pipe.
        char buf[4096];
        fcntl(r.fd, F_SETFL, 0);
        ssize_t n;
        while ((n = read(r.fd, buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
        close(r.fd);
        if (r.killed) r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
}

// The report lines: whole lines only (a kill may cut the last one).
std::vector<std::string> reports(const std::string& out) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string l = out.substr(at, nl - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        // The results pane prints ic's text after a blank.
        l.erase(0, l.find_first_not_of(' ') == std::string::npos ? l.size() : l.find_first_not_of(' '));
        lines.push_back(l);
    }
    return lines;
}

int recoveries = 0;  // openings that completed a killed run's update

void countrecovery(const std::string& said) {
    if (said.find("Completed an interrupted update") != std::string::npos) ++recoveries;
}

// What the checks of the bank runs share: the messages of the opening (one
// that completed an update is counted) and the workspace the bank is read on.
struct BankCheck {
    Captured cap;
    BankCheck() {
        wsbaseyear = 2000;
        nobs = 10;
        wsstart = KDate(2000, 1, 1, 13);
    }
    ~BankCheck() { countrecovery(cap.text()); }
};

void checkbank(const KRun& r) {
    BankCheck check;
    Captured& cap = check.cap;
    KBank b((r.dir + "/big").c_str(), "ReadWrite", 1965, 200, 1, 0);
    ASSERT_TRUE(b.isopen()) << r.dir << "\n" << cap.text();
    std::map<std::string, float> want;
    for (const std::string& l : reports(r.out)) {
        if (l.rfind("s n", 0) == 0) want[l.substr(2)] = std::stof(l.substr(3)) + 0.5f;
        if (l.rfind("o e", 0) == 0) want[l.substr(2)] = 2.0f;
    }
    std::vector<float> v(MAXOBS);
    for (const auto& [name, value] : want) {
        ASSERT_EQ(b.getser(name.c_str(), v.data(), -1), 0) << name << " reported stored, missing in " << r.dir;
        for (int k = 0; k < 10; ++k) ASSERT_EQ(v[static_cast<size_t>(k)], value) << name << " in " << r.dir;
    }
    // Every record, reported or not, is wholly old or wholly new.
    for (int i = 0; i < b.count(); ++i) {
        const std::string name = b.nameat(i);
        ASSERT_EQ(b.getser(name.c_str(), v.data(), -1), 0) << name;
        const float first = v[0];
        if (name[0] == 'e')
            EXPECT_TRUE(first == 1.0f || first == 2.0f) << name << " " << first << " in " << r.dir;
        else
            EXPECT_EQ(first, std::stof(name.substr(1)) + 0.5f) << name << " in " << r.dir;
        for (int k = 1; k < 10; ++k) ASSERT_EQ(v[static_cast<size_t>(k)], first) << name << " mixed in " << r.dir;
    }
    for (int j = 0; j < OLDSERIES; ++j) ASSERT_EQ(b.find(("e" + std::to_string(j)).c_str()), j);
}

// After the reported steps every name is there or not as they left it; only
// the name of the step that may have been under way at the kill may be
// either. Every name there reads its own values, and none is there twice.
void checkdeletes(const KRun& r) {
    BankCheck check;
    Captured& cap = check.cap;
    const std::vector<int> steps = delsteps();
    size_t done = 0;
    for (const std::string& l : reports(r.out)) {
        if (l.rfind("x d", 0) != 0 && l.rfind("s d", 0) != 0) continue;
        ASSERT_LT(done, steps.size());
        ASSERT_EQ(l.substr(3), std::to_string(steps[done])) << "report " << done << " in " << r.dir;
        ++done;
    }
    std::vector<bool> there(DELNAMES, false);
    std::fill(there.begin(), there.begin() + DELOLD, true);
    for (size_t k = 0; k < done; ++k) there[static_cast<size_t>(steps[k])] = !there[static_cast<size_t>(steps[k])];
    const int underway = done < steps.size() ? steps[done] : -1;
    KBank b((r.dir + "/dels").c_str(), "ReadWrite", 1965, 200, 1, 0);
    ASSERT_TRUE(b.isopen()) << r.dir << "\n" << cap.text();
    std::vector<float> v(MAXOBS);
    std::vector<int> seen(DELNAMES, 0);
    for (int i = 0; i < b.count(); ++i) {
        const std::string name = b.nameat(i);
        ASSERT_EQ(name[0], 'd') << name << " in " << r.dir;
        const int k = std::stoi(name.substr(1));
        ASSERT_TRUE(k >= 0 && k < DELNAMES) << name;
        ASSERT_EQ(++seen[static_cast<size_t>(k)], 1) << name << " twice in the index of " << r.dir;
        ASSERT_EQ(b.getser(name.c_str(), v.data(), -1), 0) << name;
        for (int t = 0; t < 10; ++t)
            ASSERT_EQ(v[static_cast<size_t>(t)], delvalue(k))
                << name << " reads another series' values (" << v[static_cast<size_t>(t)] << ") in " << r.dir;
    }
    for (int k = 0; k < DELNAMES; ++k) {
        if (k == underway) continue;
        EXPECT_EQ(seen[static_cast<size_t>(k)] == 1, there[static_cast<size_t>(k)])
            << "d" << k << (there[static_cast<size_t>(k)] ? " reported stored, missing" : " reported deleted, still there")
            << " after " << done << " steps in " << r.dir;
    }
}

void checkvam(const KRun& r) {
    vamkit::Captured cap;
    struct Count {
        vamkit::Captured& c;
        ~Count() { countrecovery(c.text()); }
    } count{cap};
    VamFile vam((r.dir + "/test").c_str(), 0);
    ASSERT_TRUE(vam.isopen()) << r.dir;
    std::vector<float> block(static_cast<size_t>(VAMN) * VAMN);
    for (int t = 0; t < VAMPERIODS; ++t) {
        ASSERT_EQ(vam.readfloats(vam.floatpos(t, 0), block.data(), block.size()), block.size());
        const bool transposed = block[1] == vamvalue(t, 1, 0);
        for (int rr = 0; rr < VAMN; ++rr)
            for (int c = 0; c < VAMN; ++c)
                ASSERT_EQ(block[static_cast<size_t>(rr * VAMN + c)], transposed ? vamvalue(t, c, rr) : vamvalue(t, rr, c))
                    << "period " << t << " of " << r.dir << " is partly old, partly new";
    }
}

void checkgroups(const KRun& r) {
    Captured cap;
    // Per name: the sizes in script order, and how many of them were reported.
    std::map<std::string, std::vector<int>> defs;
    for (int i = 0; i < 4000; ++i) defs["g" + std::to_string(i % NGROUPNAMES)].push_back(i % 300 + 1);
    std::map<std::string, size_t> reported;
    for (const std::string& l : reports(r.out))
        if (l.rfind("g g", 0) == 0) ++reported[l.substr(2, l.find(' ', 2) - 2)];
    GroupHome h(r.dir + "/groups.bin");
    const std::string said = cap.text();
    ASSERT_EQ(said.find("Error"), std::string::npos) << r.dir << "\n" << said;
    ASSERT_EQ(said.find("corrupted"), std::string::npos) << r.dir << "\n" << said;
    for (const auto& [name, sizes] : defs) {
        const size_t n = reported[name];
        const int size = h.groupsize(name.c_str());
        // The last reported definition, or the one under way at the kill.
        std::vector<int> ok;
        if (n == 0) ok.push_back(-1);
        else ok.push_back(sizes[n - 1]);
        if (n < sizes.size()) ok.push_back(sizes[n]);
        EXPECT_NE(std::find(ok.begin(), ok.end(), size), ok.end())
            << name << " has " << size << " members after " << n << " reported definitions in " << r.dir;
    }
}
}  // namespace

TEST(KillSafety, RunsKilledAtRandomLoseNothingTheyReportedAndLeaveNoMixedRecord) {
    TempFolder tmp;
    const std::string root = std::filesystem::current_path().string();
    const std::string fixtures = root + "/fixtures";
    std::filesystem::create_directory(fixtures);
    makefixtures(fixtures);
    recoveries = 0;
    std::mt19937 rng(std::random_device{}());
    // Each workload's kills land within this many seconds of its first
    // report; a run seen to end sooner than that narrows it to what the runs
    // last on this machine.
    double span[NKINDS];
    std::fill(span, span + NKINDS, 0.35);
    // The goal: 100 kills, 30 of each workload. Batches of the workloads still
    // short of it go on until it is reached or the budget is spent; what is
    // checked is each run's files, however many kills landed.
    constexpr int PERBATCH = 20, GOAL = 100, GOALPERKIND = 30;
    const auto budget = Clock::now() + std::chrono::seconds(150);
    int kills = 0, batches = 0, runs = 0;
    int perkind[NKINDS] = {0, 0, 0, 0, 0};
    const auto enough = [&] {
        return kills >= GOAL && std::all_of(perkind, perkind + NKINDS, [](int n) { return n >= GOALPERKIND; });
    };
    while (!enough() && Clock::now() < budget) {
        std::vector<Kind> kinds;
        for (int k = 0; k < NKINDS; ++k)
            if (perkind[k] < GOALPERKIND || kills < GOAL) kinds.push_back(static_cast<Kind>(k));
        std::vector<KRun> batch(PERBATCH);
        for (int i = 0; i < PERBATCH; ++i) {
            KRun& r = batch[static_cast<size_t>(i)];
            r.kind = kinds[static_cast<size_t>(i) % kinds.size()];
            r.dir = root + "/run" + std::to_string(runs++);
            r.delay = std::uniform_real_distribution<double>(0.0, span[r.kind])(rng);
            start(r, fixtures);
        }
        ++batches;
        drive(batch);
        for (const KRun& r : batch) {
            SCOPED_TRACE(r.dir + " killed " + std::to_string(r.delay) + " s after its first report");
            if (r.killed) {
                ++kills;
                ++perkind[r.kind];
            } else if (r.started && r.end > r.first) {
                const double lasted = std::chrono::duration<double>(r.end - r.first).count();
                span[r.kind] = std::min(span[r.kind], 0.8 * lasted);
            }
            if (r.kind == BANK || r.kind == DEFER) checkbank(r);
            if (r.kind == VAM) checkvam(r);
            if (r.kind == GROUPS) checkgroups(r);
            if (r.kind == DEL) checkdeletes(r);
            if (HasFatalFailure()) return;
            std::filesystem::remove_all(r.dir);
        }
    }
    std::printf("%d kills in %d batches (bank %d, VAM %d, groups.bin %d, deletes %d, bank under wrindex n %d)%s; "
                "%d openings completed an interrupted update\n",
                kills, batches, perkind[BANK], perkind[VAM], perkind[GROUPS], perkind[DEL], perkind[DEFER],
                enough() ? "" : ", short of the goal when the time budget ran out", recoveries);
    RecordProperty("kills", kills);
}
#endif
