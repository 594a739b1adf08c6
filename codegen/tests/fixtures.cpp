// Fixture writers for the code generator's tests.
#include "codegen/tests/fixtures.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "codegen/startup.h"
#include "platform/console.h"

namespace vqtest {

namespace {
// Low byte first, whatever the host's byte order; bits above the sixteenth are dropped. 1990
// (0x07c6) becomes c6 07.
void put16(std::vector<unsigned char>& b, int v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}
void put32(std::vector<unsigned char>& b, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((u >> (8 * i)) & 0xff));
}
// Copies the float's bit pattern into an integer, so that put32 fixes the byte order and no value
// is converted.
void putf(std::vector<unsigned char>& b, float f) {
    int32_t i;
    std::memcpy(&i, &f, 4);
    put32(b, i);
}
// Fills exactly 80 bytes, so what follows a title sits at a fixed offset. A shorter title is
// padded with zeros; a longer one is cut, with no zero byte after it.
void putTitle(std::vector<unsigned char>& b, const char* t) {
    size_t n = std::strlen(t);
    for (size_t i = 0; i < 80; ++i) b.push_back(i < n ? static_cast<unsigned char>(t[i]) : 0);
}
void writeBytes(const std::string& name, const std::vector<unsigned char>& b) {
    std::ofstream o(name, std::ios::binary);
    o.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
}  // namespace

void writeText(const std::string& name, const std::string& text) {
    std::ofstream o(name, std::ios::binary);
    o << text;
}

// Folds each "\r\n" into "\n" so that expected strings need only one line ending; a lone '\r'
// stays. A file that can't be opened reads as an empty string.
std::string readText(const std::string& name) {
    std::ifstream i(name, std::ios::binary);
    std::stringstream s;
    s << i.rdbuf();
    std::string t = s.str(), out;
    for (size_t k = 0; k < t.size(); ++k)
        if (!(t[k] == '\r' && k + 1 < t.size() && t[k + 1] == '\n')) out += t[k];
    return out;
}

std::vector<unsigned char> readBytes(const std::string& name) {
    std::ifstream i(name, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(i)), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

std::string buildCfg(const std::string& ws, const std::string& deflt, const std::string& limits, int base, int nobs) {
    // Cuts at the first dot, so "hist.cbk" gives the index "hist.ind"; a name without a dot is
    // kept whole.
    std::string root = deflt.substr(0, deflt.find('.'));
    std::ostringstream o;
    o << "Name of workspace; " << ws << ".bnk\n"
      << "Name of workspace index; " << ws << ".ind\n"
      << "Name of default; " << deflt << "\n"
      << "Name of default index; " << root << ".ind\n"
      << "Path to files for inclusion; include\n"
      << "Reserved for future use; none\n"
      << "Default regression limits; " << limits << "\n"
      << "Default base year of workspace file; " << base << "\n"
      << "First month covered; 1\n"
      << "Default maximun number of observations per series in workspace; " << nobs << "\n"
      << "Do you wish to supply convergence test and subdivision manually?; n\n"
      << "Is there a global declaration file \"global.inc\" to be included?; n\n";
    return o.str();
}

// The .bnk is an 86-byte header (three 16-bit numbers and the title), then one record of 1 + 4 *
// nobs bytes per series, so record k starts at 86 + k * (1 + 4 * nobs). Its .ind names the series
// in the same order, which is what ties a name to its record.
void writeStandardBank(const std::string& root, int base, int firstMonth, int nobs,
                       const std::vector<BankSeries>& series) {
    std::vector<unsigned char> b;
    put16(b, base);
    put16(b, firstMonth);
    put16(b, nobs);
    putTitle(b, "Test history");
    for (const BankSeries& s : series) {
        b.push_back(static_cast<unsigned char>(s.freq));
        // Records must all have the same length: a short series is filled up with -0.000001, the
        // missing value, and values past nobs are left out.
        for (int i = 0; i < nobs; ++i) putf(b, i < static_cast<int>(s.values.size()) ? s.values[static_cast<size_t>(i)] : -0.000001f);
    }
    writeBytes(root + ".bnk", b);
    std::vector<unsigned char> ind;
    put16(ind, static_cast<int>(series.size()));
    int off = 0;
    // One offset more than there are series, counted from the first name byte: each is where a
    // name starts, and the last is the length of all names. For x, z and q they are 0, 2, 4, 6,
    // each name taking its zero byte too.
    put16(ind, 0);
    for (const BankSeries& s : series) {
        off += static_cast<int>(s.name.size()) + 1;
        put16(ind, off);
    }
    for (const BankSeries& s : series) {
        for (char c : s.name) ind.push_back(static_cast<unsigned char>(c));
        ind.push_back(0);
    }
    writeBytes(root + ".ind", ind);
}

// A plain record takes 5 + 4 * n bytes, a packed one 9 + 2 * n, with n the count stored in it.
std::vector<unsigned char> packRecord(const PackedRecord& r) {
    std::vector<unsigned char> b;
    b.push_back(static_cast<unsigned char>(r.year));
    // Frequency in the high four bits, period in the low four: 12 and 1 give 0xc1. A period above
    // 15 would run into the frequency.
    b.push_back(static_cast<unsigned char>((r.freq << 4) | r.period));
    b.push_back(static_cast<unsigned char>(r.packing));
    if (r.packing == 255) {
        put16(b, static_cast<int>(r.plain.size()));  // a plain record counts its floats
        for (float f : r.plain) putf(b, f);
    } else {
        // Counts the differences, not the values: the base is the first value, so base 10 with
        // differences 1 and 2 stands for 10, 11, 13.
        put16(b, static_cast<int>(r.diffs.size()));
        put32(b, r.base);
        for (int16_t d : r.diffs) put16(b, d);
    }
    return b;
}

void writeCompressedBank(const std::string& root, const std::vector<std::pair<std::string, PackedRecord>>& series) {
    std::vector<unsigned char> b;
    putTitle(b, "Compressed test bank");
    put16(b, static_cast<int>(series.size()));
    size_t tablePosAt = b.size();
    // Holds the place of the table's position, which is known only once the records, of varying
    // length, are written; the loop after the table fills it in.
    put32(b, 0);
    std::vector<int32_t> pos;
    for (auto& s : series) {
        pos.push_back(static_cast<int32_t>(b.size()));
        auto r = packRecord(s.second);
        b.insert(b.end(), r.begin(), r.end());
    }
    int32_t tablePos = static_cast<int32_t>(b.size());
    // Position i belongs to name i of the .cin file, so both loops must go through series in the
    // same order.
    for (int32_t p : pos) put32(b, p);
    for (int i = 0; i < 4; ++i) b[tablePosAt + static_cast<size_t>(i)] = static_cast<unsigned char>((tablePos >> (8 * i)) & 0xff);
    writeBytes(root + ".cbk", b);
    std::vector<unsigned char> names;
    for (auto& s : series) {
        for (char c : s.first) names.push_back(static_cast<unsigned char>(c));
        names.push_back(0);
    }
    std::vector<unsigned char> cin;
    put16(cin, static_cast<int>(series.size()));
    put16(cin, static_cast<int>(names.size()));
    cin.insert(cin.end(), names.begin(), names.end());
    writeBytes(root + ".cin", cin);
}

// The .hbk holds the records one after another; the .hin finds them by bucket. For each bucket it
// has a name count, a name length and a block offset, in three separate arrays, then the blocks
// themselves. buckets must be above zero, as the hash is divided by it.
void writeHashedBank(const std::string& root, int buckets, const std::vector<std::pair<std::string, PackedRecord>>& series) {
    std::vector<unsigned char> hbk;
    putTitle(hbk, "Hashed test bank");
    put16(hbk, static_cast<int>(series.size()));
    std::vector<std::vector<std::pair<std::string, int32_t>>> bk(static_cast<size_t>(buckets));
    for (auto& s : series) {
        int32_t p = static_cast<int32_t>(hbk.size());
        auto r = packRecord(s.second);
        hbk.insert(hbk.end(), r.begin(), r.end());
        uint16_t h = 0;
        // Kept to 16 bits at every step. "pl" gives 112 * 31 + 108 = 3580, which with 7 buckets
        // falls in bucket 3; "pk" gives 3579, bucket 2.
        for (char c : s.first) h = static_cast<uint16_t>(h * 31 + c);
        bk[h % buckets].push_back({s.first, p});
    }
    writeBytes(root + ".hbk", hbk);
    std::vector<unsigned char> hin;
    put32(hin, static_cast<int32_t>(series.size()));
    put16(hin, buckets);
    // Six bytes of counts, then 2 + 2 + 4 bytes per bucket: 62 for 7 buckets. The block offsets
    // count from the start of the file, so the first block begins here.
    size_t headerLen = 6 + 8 * static_cast<size_t>(buckets);
    std::vector<std::vector<unsigned char>> blocks;
    for (auto& b : bk) {
        std::vector<unsigned char> blk;
        for (auto& e : b) {
            for (char c : e.first) blk.push_back(static_cast<unsigned char>(c));
            blk.push_back(0);
        }
        blocks.push_back(blk);
    }
    for (auto& b : bk) put16(hin, static_cast<int>(b.size()));
    for (auto& blk : blocks) put16(hin, static_cast<int>(blk.size()));
    size_t at = headerLen;
    for (size_t i = 0; i < bk.size(); ++i) {
        put32(hin, static_cast<int32_t>(at));
        // A block is its names followed by one 4-byte record position per name. An empty bucket
        // adds nothing and shares its offset with the next one.
        at += blocks[i].size() + 4 * bk[i].size();
    }
    for (size_t i = 0; i < bk.size(); ++i) {
        hin.insert(hin.end(), blocks[i].begin(), blocks[i].end());
        for (auto& e : bk[i]) put32(hin, e.second);
    }
    writeBytes(root + ".hin", hin);
}

int run(const std::vector<std::string>& args, std::string& out, const std::string& input) {
    out.clear();
    writeText(".stdin", input);
    FILE* in = fopen(".stdin", "r");
    conCapture(&out);
    conSetInput(in);
    conForceNonInteractive(true);
    int code = vq::runVanteq(args);
    // Output and input are detached before the file is closed, so the console isn't left with a
    // pointer to a closed file.
    conCapture(nullptr);
    conSetInput(nullptr);
    fclose(in);
    return code;
}

int16_t i16(const std::vector<unsigned char>& b, size_t at) {
    // at() throws when the bytes run out, so a file that is too short fails the test instead of
    // being read past its end.
    return static_cast<int16_t>(b.at(at) | (b.at(at + 1) << 8));
}

float f32(const std::vector<unsigned char>& b, size_t at) {
    uint32_t u = static_cast<uint32_t>(b.at(at)) | (static_cast<uint32_t>(b.at(at + 1)) << 8) |
                 (static_cast<uint32_t>(b.at(at + 2)) << 16) | (static_cast<uint32_t>(b.at(at + 3)) << 24);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void standardFixture() {
    std::vector<float> x, z, q;
    for (int i = 0; i < 30; ++i) {
        x.push_back(static_cast<float>(i + 1));
        z.push_back(static_cast<float>(100 + i));
        q.push_back(static_cast<float>(0.5 + 1.2 * (i + 1)));
    }
    writeStandardBank("hist", 1970, 1, 30, {{"x", 1, x}, {"z", 1, z}, {"q", 1, q}});
    writeText("build.cfg", buildCfg());
}

int shell(const std::string& cmd) {
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

Running::Running(const std::vector<std::string>& argv) {
    int i[2], o[2];
    // On failure pid, in and out keep their -1, and the destructor then has nothing to close or
    // kill.
    if (pipe(i) != 0 || pipe(o) != 0) return;
    pid = fork();
    if (pid == 0) {
        dup2(i[0], 0);
        dup2(o[1], 1);
        dup2(o[1], 2);
        // The child must drop its copy of the writing end, or it would never see the end of its
        // own input after closeinput.
        close(i[1]);
        close(o[0]);
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        // Takes argv[0] as a path, without a search of PATH, and returns only on failure. _exit
        // then ends the copy of the test without running its exit handlers or flushing its buffers
        // twice.
        execv(a[0], a.data());
        _exit(127);
    }
    close(i[0]);
    // While the test held this end open, reading the output would never come to an end.
    close(o[1]);
    in = i[1];
    out = o[0];
}

Running::~Running() {
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    // finish() sets pid to -1 once the program is collected. The check matters, since kill with -1
    // would signal every process the user may signal.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void Running::type(const std::string& s) {
    if (in >= 0 && write(in, s.data(), s.size()) != static_cast<ssize_t>(s.size())) ADD_FAILURE() << "write";
}

void Running::closeinput() {
    // Gives the program the end of its input; a second call does nothing.
    if (in >= 0) close(in);
    in = -1;
}

bool Running::waitfor(const std::string& want) {
    // One deadline for the whole call, so a program that keeps printing other text doesn't extend
    // it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buf[4096];
    // Searches all output since the start, so text that came before the call counts, and so does
    // text split over two reads.
    while (text.find(want) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Waited for with the time left: a program that hangs without a word
        // would otherwise keep a blocking read, and the test, waiting for ever.
        pollfd p{out, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = read(out, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.append(buf, static_cast<size_t>(n));
    }
    return true;
}

int Running::finish() {
    // Input is closed first, since a program still reading it might never end. The output is then
    // drained before waitpid: a program blocked on a full pipe couldn't exit. Call this once, as
    // waitpid with a pid of -1 would wait for any child.
    closeinput();
    // The rest of its output, to its end however long the program takes.
    char buf[4096];
    for (ssize_t n; (n = read(out, buf, sizeof buf)) != 0;) {
        if (n > 0) text.append(buf, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    }
    close(out);
    out = -1;
    int st = 0;
    waitpid(pid, &st, 0);
    pid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace vqtest
