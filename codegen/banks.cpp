// Readers of the standard, compressed and hashed bank formats and the bank,
// cbk and hbk commands that assign one of them.
#include "codegen/banks.h"

#include <cmath>
#include <cstring>

#include "codegen/state.h"
#include "platform/binio.h"
#include "platform/filelock.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace vq {

// Holds the one assigned bank and reads series from it. Each of the three commands closes the
// previous bank, opens its pair of files, checks and loads the index into the shared bank record,
// and sets bank.type last, so a failure leaves no bank assigned. readFromBank then picks the
// lookup by that type: a standard series goes through readStandard and placeStandard, while
// compressed and hashed banks share readPackedRecord. Both paths fill the workspace range, put
// kMissing outside the span of the series and set curFreq. The data file stays open between reads
// until closeBank.
AssignedBank bank;

namespace {

FILE* openRead(const std::string& name) { return hostfopen(name, "rb"); }

// Splits a zero-ended name block into names; stops at a name without its zero.
std::vector<std::string> splitNames(const std::vector<char>& block, size_t maxNames) {
    std::vector<std::string> out;
    size_t start = 0;
    // Stops at maxNames even if the block goes on. Bytes after the last zero are dropped: gdp,
    // zero, c, zero, x gives the two names gdp and c.
    for (size_t i = 0; i < block.size() && out.size() < maxNames; ++i) {
        if (block[i] == 0) {
            out.emplace_back(block.data() + start, i - start);
            start = i + 1;
        }
    }
    return out;
}

bool readTitle(FILE* f, std::string& title) {
    // The title takes 80 bytes in the file whatever its length, so the fields after it sit at
    // fixed positions.
    char buf[80];
    if (!readbytes(f, buf, sizeof buf)) return false;
    title = fixedtext(buf, sizeof buf);
    return true;
}

// Closes the files already handed over to bank; a file still held in a local variable must be
// closed by the caller first.
int failNoBank() {
    closeBank();
    return -1;
}

// A bank that a kuvo program writes now (its workspace, a bank it saves into)
// may hold records its index does not name yet, or an index over records not
// yet written: it is not read until that program lets it go.
bool beingWritten(FILE* f, const std::string& name) {
    if (!FileLock::writtenelsewhere(fileno(f))) return false;
    conPrintf("\nError:  %s is being written by another program; it is not opened for reading.\n", name.c_str());
    return true;
}

}  // namespace

void closeBank() {
    if (bank.data) fclose(bank.data);
    if (bank.hin) fclose(bank.hin);
    // Resetting the whole record clears the type, both pointers and the indexes together, so a
    // second call finds nothing to close and no stale names survive.
    bank = AssignedBank{};
}

// ---------------------------------------------------------------- standard

int bankCmd(Source src) {
    std::string name;
    if (readWord(name, src) != 0) {
        conPrintf("\r\nFormat is \r\nbank <filename>\r\n");
        return -1;
    }
    // The old bank goes before the new one is tried, so a failed command leaves none assigned.
    closeBank();
    std::string bnkName = name + ".bnk";
    FILE* f = openRead(bnkName);
    int16_t by = 0, fm = 0, nb = 0;
    std::string title;
    // Three 16-bit fields and the title make up the 86 bytes of header that readStandard skips.
    if (!f || !readi16(f, by) || !readi16(f, fm) || !readi16(f, nb) || !readTitle(f, title)) {
        if (f) fclose(f);
        conPrintf("\r\nCannot open %s\r\nNo bank now assigned\r\n", bnkName.c_str());
        return failNoBank();
    }
    if (beingWritten(f, bnkName)) {
        fclose(f);
        return failNoBank();
    }
    // From here on bank owns the file and failNoBank closes it; the returns above had to close f
    // themselves.
    bank.data = f;
    bank.dataName = bnkName;
    bank.dataSize = filesize(f);
    // nobs sizes a vector and the record length in readStandard, so a negative count must not get
    // through.
    if (nb < 0) {
        conPrintf("\r\nCannot open %s\r\nNo bank now assigned\r\n", bnkName.c_str());
        return failNoBank();
    }
    bank.baseYear = by;
    // A short base year counts from 1900 when the workspace uses full years: 72 becomes 1972 and
    // 105 becomes 2005.
    if (bank.baseYear < 300 && cfg.baseYear > 1800) bank.baseYear += 1900;
    bank.firstMonth = fm;
    bank.nobs = nb;
    bank.title = title;

    std::string tok, indName;
    int k = getToken(tok, src);
    if (k == kName) indName = tok;
    else {
        // A token that is not a name belongs to whoever reads next, and the index name then
        // defaults to that of the bank.
        pushBackToken();
        indName = name + ".ind";
    }
    FILE* ind = openRead(indName);
    if (!ind) {
        conPrintf("\r\n Cannot open index file %s\r\nNo bank now assigned\r\n", indName.c_str());
        return failNoBank();
    }
    long long isize = filesize(ind);
    int16_t count = 0;
    if (isize < 0 || !seekto(ind, 0)) {
        fclose(ind);
        conPrintf("\r\nCannot fseek.\r\n");
        return failNoBank();
    }
    // The index holds a 16-bit count, count + 1 offsets of two bytes and then the names. Three
    // series need at least 2 + 8 = 10 bytes, which is tested before the offsets are allocated.
    if (!readi16(ind, count) || count < 0 || 2LL + 2LL * (count + 1LL) > isize) {
        fclose(ind);
        conPrintf("\r\nCannot read index file.\r\n");
        return failNoBank();
    }
    std::vector<uint16_t> offs(static_cast<size_t>(count) + 1);
    bool ok = true;
    for (auto& o : offs)
        if (ok) ok = readu16(ind, o);
    // Strictly rising offsets give each name at least one byte, so block[b - 1] below stays inside
    // its own slot.
    for (size_t i = 1; ok && i < offs.size(); ++i) ok = offs[i] > offs[i - 1];
    if (!ok || offs[0] != 0) {
        fclose(ind);
        conPrintf("\r\nIndex file not read \r\n");
        return failNoBank();
    }
    // The extra last offset is the length of the name block: gdp and c, each with its zero, have
    // the offsets 0, 4, 6.
    long long blockLen = offs.back();
    if (2LL + 2LL * (count + 1LL) + blockLen > isize) {
        fclose(ind);
        conPrintf("\r\nIndex file not read.\r\n");
        return failNoBank();
    }
    std::vector<char> block(static_cast<size_t>(blockLen));
    if (!readbytes(ind, block.data(), block.size())) {
        fclose(ind);
        conPrintf("\r\nIndex file not read.\r\n");
        return failNoBank();
    }
    for (int i = 0; i < count; ++i) {
        size_t a = offs[static_cast<size_t>(i)], b = offs[static_cast<size_t>(i) + 1];
        if (block[b - 1] != 0) {
            fclose(ind);
            conPrintf("\r\nIndex file not read.\r\n");
            return failNoBank();
        }
        // Stops at the first zero, so any padding in the slot stays out of the name.
        std::string n(block.data() + a, strnlen(block.data() + a, b - a));
        // emplace keeps the first of two equal names. It must copy n before the next line moves it
        // away.
        bank.index.emplace(n, i);
        bank.names.push_back(std::move(n));
    }
    conPrintf("\r\nIndex file read.\r\n");
    fclose(ind);
    conPrintf("\r\nTitle of assigned bank:\r\n%s", bank.title.c_str());
    conPrintf("\r\nBase year %d; first month covered %d", bank.baseYear, bank.firstMonth);
    conPrintf("\r\nMax observations per series %d.  ", bank.nobs);
    conPrintf("\r\nContains %d series.", count);
    conPrintf("\n\n");
    // Set only now that everything has been read, because readFromBank goes by the type alone.
    bank.type = BankType::Standard;
    return 0;
}

void placeStandard(const std::vector<float>& src, int freq, int bankBase, int bankFirstMonth,
                   std::vector<float>& buf) {
    // The part of a year by which the bank starts later than the workspace, in periods of the
    // series; annual series keep 0.
    long shift = 0;
    if (freq == 12) shift = bankFirstMonth - cfg.firstMonth;
    else if (freq == 4) shift = (bankFirstMonth - 1) / 3 - (cfg.firstMonth - 1) / 3;
    else if (freq == 2) shift = (bankFirstMonth - 1) / 6 - (cfg.firstMonth - 1) / 6;
    // w is the position in buf of the bank's first value. For a quarterly bank from April 1950 and
    // a workspace from January 1955 it is -5 * 4 + 1 = -19, so buf[0] takes src[19].
    long w = static_cast<long>(bankBase - cfg.baseYear) * freq + shift;
    long nb = static_cast<long>(src.size());
    for (long j = 0; j < static_cast<long>(buf.size()); ++j) {
        long s = j - w;
        buf[static_cast<size_t>(j)] = (s >= 0 && s < nb) ? src[static_cast<size_t>(s)] : kMissing;
    }
}

namespace {

int readStandard(int i, const std::string& name, std::vector<float>& buf, bool quiet) {
    // Records have a fixed length of one frequency byte and nobs floats: with 100 observations,
    // series 2 starts at 86 + 2 * 401 = 888.
    long long pos = 86LL + static_cast<long long>(i) * (4LL * bank.nobs + 1);
    if (!seekto(bank.data, pos)) {
        if (!quiet) {
            conPrintf("\n Cannot fseek \n ");
            waitKey();
        }
        return -1;
    }
    uint8_t fr = 0;
    bool ok = pos + 1 + 4LL * bank.nobs <= bank.dataSize && readu8(bank.data, fr);
    // Read into a local vector first, so a record that breaks off leaves buf and curFreq
    // unchanged.
    std::vector<float> vals(static_cast<size_t>(bank.nobs));
    for (auto& v : vals)
        if (ok) ok = readf32(bank.data, v);
    if (!ok) {
        if (!quiet) {
            conPrintf("\n Cannot read %s from %d \n ", name.c_str(), i);
            waitKey();
        }
        return -1;
    }
    curFreq = fr;
    placeStandard(vals, fr, bank.baseYear, bank.firstMonth, buf);
    return 0;
}

}  // namespace

// -------------------------------------------------------- compressed records

int readPackedRecord(FILE* f, long long pos, long long size, std::vector<float>& buf) {
    uint8_t y = 0, fp = 0, p = 0;
    int16_t n = 0;
    if (pos < 0 || !seekto(f, pos) || !readu8(f, y) || !readu8(f, fp) || !readu8(f, p) || !readi16(f, n) || n < 0)
        return -1;
    // A packed record holds its base and one value per delta (n + 1 values),
    // a plain one n floats: kuvo and vevozed read the same banks so, and one
    // float more would be the head of the next record.
    long long count = p == 255 ? static_cast<long long>(n) : static_cast<long long>(n) + 1;
    // Five bytes of head, then the values. With n = 3 a packed record takes 5 + 4 + 6 = 15 bytes
    // for 4 values, a plain one 5 + 12 = 17 for 3.
    long long need = pos + 5 + (p == 255 ? 4 * count : 4 + 2LL * n);
    if (need > size) return -1;
    // The high four bits hold the frequency and the low four the starting period: 0x43 is
    // frequency 4, period 3.
    int freq = fp >> 4, period = fp & 15;
    std::vector<float> vals(static_cast<size_t>(count));
    if (p == 255) {
        for (auto& v : vals)
            if (!readf32(f, v)) return -1;
    } else {
        // For p = 0x12 the deltas are multiplied by 2 and the sums divided by 100: base 1050 and
        // delta 5 give 10.50 and then 1060 / 100 = 10.60.
        int shift = p >> 4, dec = p & 15;
        double scale = std::pow(10.0, dec);
        int32_t base = 0;
        if (!readi32(f, base)) return -1;
        // The running sum stays a whole number in 64 bits, so rounding to float does not build up
        // from value to value.
        long long run = base;
        vals[0] = static_cast<float>(static_cast<double>(run) / scale);
        for (long long k = 1; k < count; ++k) {
            int16_t d = 0;
            if (!readi16(f, d)) return -1;
            // This delta is a marker: the value becomes 0 and run is left alone, so the next delta
            // continues from the last real value.
            if (d == 32767) {
                vals[static_cast<size_t>(k)] = 0.0f;
                continue;
            }
            run += static_cast<long long>(d) * (1LL << shift);
            vals[static_cast<size_t>(k)] = static_cast<float>(static_cast<double>(run) / scale);
        }
    }
    // y counts years from 1900, so a full workspace year such as 1970 is brought down to 70 before
    // the two are compared.
    long base = cfg.baseYear > 1900 ? cfg.baseYear - 1900 : cfg.baseYear;
    long wsStart = base * freq;
    if (freq == 4) wsStart += cfg.firstMonth / 3;
    else if (freq == 12) wsStart += cfg.firstMonth - 1;
    long serStart = static_cast<long>(y) * freq + period - 1;
    // Both starts are counted in periods. Year 72, frequency 4, period 3 is 290; a workspace from
    // January 1970 is 280, so the first value lands in buf[10].
    long m = serStart - wsStart;
    // Cleared only after the whole record has been decoded, so a failed read leaves the caller's
    // values as they were.
    for (auto& v : buf) v = kMissing;
    for (long long k = 0; k < count; ++k) {
        long long j = k + m;
        if (j < 0 || j >= static_cast<long long>(buf.size())) continue;
        buf[static_cast<size_t>(j)] = vals[static_cast<size_t>(k)];
    }
    curFreq = freq;
    if (freq != 1 && freq != 4 && freq != 12) conPrintf("Non-standard frequency.\n");
    return 0;
}

int cbkCmd(Source src) {
    std::string name;
    if (readWord(name, src) != 0) {
        conPrintf("\r\nFormat is \r\nbank <filename>\r\n");
        return -1;
    }
    closeBank();
    std::string cinName = name + ".cin", cbkName = name + ".cbk";
    FILE* cin = openRead(cinName);
    if (!cin) {
        conPrintf("\nCannot open %s.", cinName.c_str());
        return failNoBank();
    }
    FILE* cbk = openRead(cbkName);
    if (!cbk) {
        fclose(cin);
        conPrintf("\nCannot open %s.", cbkName.c_str());
        return failNoBank();
    }
    if (beingWritten(cbk, cbkName)) {
        fclose(cin);
        fclose(cbk);
        return failNoBank();
    }
    bank.data = cbk;
    bank.dataName = cbkName;
    bank.dataSize = filesize(cbk);
    int16_t count = 0;
    int32_t tablePos = 0;
    // The head gives the count and the place of a table with one 4-byte record position per
    // series. The table must lie inside the file before recs is sized by the count.
    bool ok = readTitle(cbk, bank.title) && readi16(cbk, count) && readi32(cbk, tablePos) && count >= 0 &&
              tablePos >= 0 && tablePos + 4LL * count <= bank.dataSize && seekto(cbk, tablePos);
    if (ok) conPrintf("\n%s\n", bank.title.c_str());
    std::vector<int32_t> recs(ok ? static_cast<size_t>(count) : 0);
    for (auto& r : recs)
        if (ok) ok = readi32(cbk, r);
    int16_t ccount = 0;
    uint16_t blockSize = 0;
    long long csize = filesize(cin);
    if (ok) ok = readi16(cin, ccount) && readu16(cin, blockSize) && 4LL + blockSize <= csize;
    std::vector<char> block(ok ? blockSize : 0);
    if (ok) ok = readbytes(cin, block.data(), block.size());
    // The names are in memory by now, so the index file can be closed on success and failure
    // alike; only the data file stays open.
    fclose(cin);
    if (!ok) {
        conPrintf("\nCannot read %s.", cbkName.c_str());
        return failNoBank();
    }
    // A mismatch is only a warning. The count of the .cbk file limits the names taken, which keeps
    // recs[i] below within range.
    if (ccount != count) conPrintf("Warning: .cin file does not match .cbk file.\n");
    std::vector<std::string> names = splitNames(block, static_cast<size_t>(count));
    for (size_t i = 0; i < names.size(); ++i) bank.records.emplace(names[i], recs[i]);
    bank.names = std::move(names);
    bank.type = BankType::Compressed;
    return 0;
}

// ------------------------------------------------------------------ hashed

uint16_t bankHash(const std::string& name) {
    uint16_t h = 0;
    // Wraps modulo 65536; the cast gives bytes above 127 the same negative value on every
    // platform. The letters ab give 97 * 31 + 98 = 3105. Any change here would send lookups to the
    // wrong bucket of existing banks.
    for (char c : name) h = static_cast<uint16_t>(h * 31 + static_cast<signed char>(c));
    return h;
}

int hbkCmd(Source src) {
    std::string name;
    if (readWord(name, src) != 0) {
        conPrintf("\r\nFormat is \r\nbank <filename>\r\n");
        return -1;
    }
    closeBank();
    std::string hinName = name + ".hin", hbkName = name + ".hbk";
    FILE* hin = openRead(hinName);
    if (!hin) {
        conPrintf("\nCannot open %s.", hinName.c_str());
        return failNoBank();
    }
    FILE* hbk = openRead(hbkName);
    if (!hbk) {
        fclose(hin);
        conPrintf("\nCannot open %s.", hbkName.c_str());
        return failNoBank();
    }
    if (beingWritten(hbk, hbkName)) {
        fclose(hin);
        fclose(hbk);
        return failNoBank();
    }
    bank.data = hbk;
    // Unlike the other indexes this one stays open, because hashedLookup reads the names of a
    // bucket on demand.
    bank.hin = hin;
    bank.dataName = hbkName;
    bank.hinName = hinName;
    bank.dataSize = filesize(hbk);
    bank.hinSize = filesize(hin);
    int16_t count16 = 0;
    int32_t hinCount = 0;
    int16_t b = 0;
    bool ok = readTitle(hbk, bank.title) && readi16(hbk, count16);
    if (ok) conPrintf("%s\n", bank.title.c_str());
    // Six bytes of head and eight per bucket: two for its count, two for its size and four for its
    // position. b must be positive because hashedLookup divides by it.
    if (ok) ok = readi32(hin, hinCount) && readi16(hin, b) && b > 0 && 6LL + 8LL * b <= bank.hinSize;
    if (ok) {
        bank.buckets = b;
        bank.bucketCount.resize(static_cast<size_t>(b));
        bank.bucketSize.resize(static_cast<size_t>(b));
        bank.bucketPos.resize(static_cast<size_t>(b));
        // The file stores all counts first, then all sizes, then all positions, so the three loops
        // must keep this order.
        for (auto& v : bank.bucketCount)
            if (ok) ok = readu16(hin, v);
        for (auto& v : bank.bucketSize)
            if (ok) ok = readu16(hin, v);
        for (auto& v : bank.bucketPos)
            if (ok) ok = readi32(hin, v);
    }
    if (!ok) {
        conPrintf("\nCannot read %s.", hinName.c_str());
        return failNoBank();
    }
    // A 16-bit count cannot hold more than 32767, so on a mismatch the field right after the title
    // is read again as 32 bits before the warning is given.
    if (count16 != hinCount) {
        int32_t count32 = 0;
        bool ok32 = seekto(hbk, 80) && readi32(hbk, count32);
        if (!ok32 || count32 != hinCount) {
            conPrintf("Warning: .hin file does not match .hbk file.\n");
            conPrintf("Warning: # of series set to # in .hin file!\n");
        }
    }
    bank.type = BankType::Hashed;
    return 0;
}

long long hashedLookup(const std::string& name) {
    if (bank.type != BankType::Hashed || bank.buckets <= 0) return -1;
    size_t bk = bankHash(name) % static_cast<unsigned>(bank.buckets);
    long long pos = bank.bucketPos[bk];
    size_t cnt = bank.bucketCount[bk], size = bank.bucketSize[bk];
    // A bucket is its block of names followed by one 4-byte record position per name; both parts
    // must end inside the index file.
    if (pos < 0 || pos + static_cast<long long>(size) + 4LL * static_cast<long long>(cnt) > bank.hinSize) return -1;
    if (!seekto(bank.hin, pos)) return -1;
    std::vector<char> block(size);
    if (!readbytes(bank.hin, block.data(), size)) return -1;
    std::vector<std::string> names = splitNames(block, cnt);
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != name) continue;
        int32_t rec = 0;
        // The i-th position belongs to the i-th name: with pos 1000, size 40 and i = 2 it is read
        // at 1048.
        if (!seekto(bank.hin, pos + static_cast<long long>(size) + 4LL * static_cast<long long>(i)) ||
            !readi32(bank.hin, rec))
            return -1;
        return rec;
    }
    return -1;
}

int readFromBank(const std::string& name, std::vector<float>& buf, bool quiet) {
    switch (bank.type) {
    case BankType::Standard: {
        auto it = bank.index.find(name);
        if (it == bank.index.end()) return 0;
        // Tested again at each read, since another program may have started writing after the bank
        // was assigned.
        if (beingWritten(bank.data, bank.dataName)) return -1;
        // Turns the 0 of readStandard into the 1 that means found and read; 0 is kept for a name
        // the bank does not have.
        return readStandard(it->second, name, buf, quiet) == 0 ? 1 : -1;
    }
    case BankType::Compressed: {
        auto it = bank.records.find(name);
        if (it == bank.records.end()) return 0;
        if (beingWritten(bank.data, bank.dataName)) return -1;
        if (readPackedRecord(bank.data, it->second, bank.dataSize, buf) == 0) return 1;
        if (!quiet) conPrintf("\nCannot read %s from %s.\n", name.c_str(), bank.dataName.c_str());
        return -1;
    }
    case BankType::Hashed: {
        long long rec = hashedLookup(name);
        if (rec < 0) return 0;
        if (beingWritten(bank.data, bank.dataName)) return -1;
        if (readPackedRecord(bank.data, rec, bank.dataSize, buf) == 0) return 1;
        if (!quiet) conPrintf("\nCannot read %s from %s.\n", name.c_str(), bank.dataName.c_str());
        return -1;
    }
    case BankType::None:
        break;
    }
    return 0;
}

}  // namespace vq
