// Readers of the standard, compressed and hashed banks and the placement of
// their series on the workspace range.
#include <gtest/gtest.h>

#include <cmath>

#include "codegen/banks.h"
#include "codegen/reader.h"
#include "codegen/state.h"
#include "codegen/tests/fixtures.h"
#include "platform/console.h"

using namespace vqtest;

namespace {

// Gives each test a workspace of 12 observations from 1970 with no bank assigned, and captures
// console text in out. The series buffers are longer (32) than the workspace.
struct BankFixture : ::testing::Test {
    std::string out, cmd;
    ScratchDir dir;
    void SetUp() override {
        vq::resetState();
        vq::resetReader();
        vq::closeBank();
        conCapture(&out);
        conForceNonInteractive(true);
        vq::cfg.baseYear = 1970;
        vq::cfg.firstMonth = 1;
        vq::cfg.nobs = 12;
        vq::cfg.allocLen = 32;
    }
    void TearDown() override {
        vq::closeBank();
        vq::resetReader();
        // The console was given a pointer to out, which dies with the fixture, so the capture has
        // to end here.
        conCapture(nullptr);
    }
    // Runs a bank command as if args had been typed after its name. The reader is pointed at this
    // text, which must end in a line end, so the command needs no source and gets null.
    int assign(int (*c)(vq::Source), const std::string& args) {
        cmd = args + "\r\n";
        vq::readerUseText(cmd);
        return c(nullptr);
    }
    // The buffer starts at zero, so a missing value found in it later was put there by the reader.
    // expectFound is 1 for a series that is in the bank and 0 for one that is not.
    std::vector<float> get(const std::string& name, int expectFound = 1) {
        std::vector<float> buf = vq::newSeries(0.0f);
        EXPECT_EQ(vq::readFromBank(name, buf, true), expectFound) << name;
        return buf;
    }
};

const float M = -0.000001f;

// Except for plain floats, a record holds a first integer and differences from it. With two
// decimals, 12345, +100, -45 runs 12345, 12445, 12400 and reads 123.45, 124.45, 124.00. With shift
// 3, each difference is multiplied by 8: 10, +1, +2, -1 gives 10, 18, 34, 26.
TEST_F(BankFixture, CompressedRecordsDecode) {
    struct Case {
        const char* what;
        // Starts with year, frequency and first period, then the packing code: 255 for plain
        // floats, otherwise the shift in the high hex digit and the decimals in the low one.
        PackedRecord rec;
        std::vector<float> expect;  // workspace observations 0..
    } cases[] = {
        {"plain floats", {70, 1, 1, 255, {1.5f, 2.5f, -3.25f}, 0, {}}, {1.5f, 2.5f, -3.25f, M}},
        {"two decimals", {70, 1, 1, 0x02, {}, 12345, {100, -45}}, {123.45f, 124.45f, 124.0f, M}},
        {"shift 3", {70, 1, 1, 0x30, {}, 10, {1, 2, -1}}, {10, 18, 34, 26}},
        {"32767 is zero and keeps the running value", {70, 1, 1, 0x10, {}, 5, {1, 32767, 1}}, {5, 7, 0, 9}},
        {"starts two years late", {72, 1, 1, 0x00, {}, 4, {1}}, {M, M, 4, 5, M}},
        {"starts before the workspace", {68, 1, 1, 0x00, {}, 1, {1, 1, 1}}, {3, 4, M}},
        {"quarterly from the second quarter", {70, 4, 2, 0x00, {}, 1, {1}}, {M, 1, 2, M}},
        {"monthly from March", {70, 12, 3, 0x01, {}, 11, {1}}, {M, M, 1.1f, 1.2f, M}},
    };
    for (const Case& c : cases) {
        writeCompressedBank("cb", {{"s", c.rec}, {"other", c.rec}});
        ASSERT_EQ(assign(vq::cbkCmd, "cb"), 0) << c.what << out;
        std::vector<float> buf = get("s");
        // Only the listed observations are compared. A record from 1968 holding 1, 2, 3, 4 loses
        // its first two values on a 1970 workspace, which leaves 3, 4 and then missing.
        for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_FLOAT_EQ(buf[i], c.expect[i]) << c.what << " obs " << i;
        // Reading a series also sets the current frequency, which the equations rely on when they
        // combine series.
        EXPECT_EQ(vq::curFreq, c.rec.freq) << c.what;
    }
    get("absent", 0);
    EXPECT_NE(out.find("\nCompressed test bank\n"), std::string::npos);
}

TEST_F(BankFixture, CompressedBankWithBadTableIsRefused) {
    writeCompressedBank("cb", {{"s", {70, 1, 1, 255, {1.0f}, 0, {}}}});
    auto b = readBytes("cb.cbk");
    b[82] = 0x7f;  // a record table far past the end of the file
    b[83] = 0x7f;
    FILE* f = fopen("cb.cbk", "wb");
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
    EXPECT_EQ(assign(vq::cbkCmd, "cb"), -1);
    // A refused bank must not stay assigned, or later lookups would read through its bad table.
    EXPECT_EQ(vq::bank.type, vq::BankType::None);
    EXPECT_EQ(assign(vq::cbkCmd, "missing"), -1);
    EXPECT_NE(out.find("\nCannot open missing.cin."), std::string::npos);
}

TEST_F(BankFixture, HashedLookupUsesHashAndBucket) {
    // "ab" hashes to 97*31+98 = 3105; with 7 buckets that is bucket 4.
    EXPECT_EQ(vq::bankHash("ab"), 3105);
    // The hash is kept to 16 bits. Twenty letters overflow that many times over, so the expected
    // value is reduced at each step.
    EXPECT_EQ(vq::bankHash(std::string(20, 'z')), static_cast<uint16_t>([] {
                  unsigned h = 0;
                  for (int i = 0; i < 20; ++i) h = (h * 31 + 'z') & 0xffff;
                  return h;
              }()));
    // Series si holds i, i+1, i+2. With 31 series in 7 buckets some bucket holds at least five, so
    // a lookup has to compare names within a bucket.
    std::vector<std::pair<std::string, PackedRecord>> series;
    for (int i = 0; i < 30; ++i)
        series.push_back({"s" + std::to_string(i), {70, 1, 1, 0x00, {}, i, {1, 1}}});
    series.push_back({"ab", {70, 1, 1, 255, {42.0f}, 0, {}}});
    writeHashedBank("hb", 7, series);
    ASSERT_EQ(assign(vq::hbkCmd, "hb"), 0) << out;
    for (int i = 0; i < 30; i += 7) {
        std::vector<float> buf = get("s" + std::to_string(i));
        EXPECT_FLOAT_EQ(buf[0], static_cast<float>(i));
        EXPECT_FLOAT_EQ(buf[2], static_cast<float>(i + 2));
        EXPECT_FLOAT_EQ(buf[3], M);
    }
    EXPECT_FLOAT_EQ(get("ab")[0], 42.0f);
    get("s30", 0);
    EXPECT_EQ(vq::hashedLookup("zz"), -1);
}

TEST_F(BankFixture, StandardBankPlacement) {
    // Base year 60 read against a 1960 workspace is 1960.
    vq::cfg.baseYear = 1960;
    writeStandardBank("sb", 60, 1, 5, {{"a", 1, {1, 2, 3, 4, 5}}, {"b", 1, {6, 7, 8, 9, 10}}});
    ASSERT_EQ(assign(vq::bankCmd, "sb"), 0) << out;
    EXPECT_EQ(vq::bank.baseYear, 1960);
    std::vector<float> b = get("b");
    EXPECT_FLOAT_EQ(b[0], 6);
    EXPECT_FLOAT_EQ(b[4], 10);
    EXPECT_FLOAT_EQ(b[5], M);
    EXPECT_NE(out.find("\r\nIndex file read.\r\n"), std::string::npos);
    EXPECT_NE(out.find("\r\nContains 2 series."), std::string::npos);

    // A bank that starts three years later leaves three observations missing.
    vq::cfg.baseYear = 1957;
    // The bank stays assigned while the workspace start moves, so the placement has to be worked
    // out at each read and not when the bank is opened.
    std::vector<float> a = get("a");
    EXPECT_FLOAT_EQ(a[0], M);
    EXPECT_FLOAT_EQ(a[2], M);
    EXPECT_FLOAT_EQ(a[3], 1);
    EXPECT_FLOAT_EQ(a[7], 5);
    EXPECT_FLOAT_EQ(a[8], M);

    // Quarterly placement shifts by the first months.
    std::vector<float> src = {1, 2, 3};
    std::vector<float> buf(8);
    vq::cfg.baseYear = 1970;
    vq::cfg.firstMonth = 1;
    // The source starts in month 4 and the workspace in month 1, which is one quarter later, so
    // one missing value comes first.
    vq::placeStandard(src, 4, 1970, 4, buf);
    EXPECT_EQ(buf, (std::vector<float>{M, 1, 2, 3, M, M, M, M}));
    // January 1971 is 12 months after the workspace start, beyond the 8 elements of buf. The
    // values placed by the call before must be cleared as well.
    vq::placeStandard(src, 12, 1971, 1, buf);
    EXPECT_EQ(buf, (std::vector<float>(8, M)));
}

TEST_F(BankFixture, DamagedStandardIndexIsRefused) {
    writeStandardBank("sb", 1970, 1, 5, {{"a", 1, {1}}, {"b", 1, {2}}});
    auto ind = readBytes("sb.ind");
    ind[0] = 0x30;  // a series count far beyond the file
    FILE* f = fopen("sb.ind", "wb");
    fwrite(ind.data(), 1, ind.size(), f);
    fclose(f);
    EXPECT_EQ(assign(vq::bankCmd, "sb"), -1);
    EXPECT_NE(out.find("\r\nCannot read index file.\r\n"), std::string::npos) << out;
    EXPECT_EQ(vq::bank.type, vq::BankType::None);
    // Names are found ignoring the case of the file name.
    writeStandardBank("sb", 1970, 1, 5, {{"a", 1, {1}}});
    // Writing the bank again restores a good index, so this also shows that the refusal above does
    // not block a later assignment.
    EXPECT_EQ(assign(vq::bankCmd, "SB"), 0) << out;
}

}  // namespace
