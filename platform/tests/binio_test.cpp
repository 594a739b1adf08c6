// The little-endian fields: the bytes of each field written out by hand, the
// same bytes through the buffer forms and the stream forms, short reads, and
// the positioned transfers checked against the size of the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/binio.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A temporary file opened for update; removed with the fixture.
class BinaryFile : public ::testing::Test {
protected:
    void SetUp() override {
        char t[] = "/tmp/kuvo-binio-XXXXXX";
        int fd = mkstemp(t);
        ASSERT_GE(fd, 0);
        name_ = t;
        fp_ = fdopen(fd, "w+b");
        ASSERT_NE(fp_, nullptr);
    }
    void TearDown() override {
        if (fp_) std::fclose(fp_);
        std::remove(name_.c_str());
    }
    Bytes contents() {
        std::fflush(fp_);
        Bytes b(static_cast<size_t>(filesize(fp_)));
        EXPECT_TRUE(b.empty() || readat(fp_, 0, b.data(), b.size()));
        return b;
    }
    void setcontents(const Bytes& b) {
        ASSERT_TRUE(writeat(fp_, 0, b.data(), b.size()));
        std::rewind(fp_);
    }
    std::string name_;
    FILE* fp_ = nullptr;
};

// Each field as the file holds it, least significant byte first.
struct I16Case {
    int16_t v;
    Bytes b;
};
const I16Case kI16[] = {{0, {0x00, 0x00}}, {1, {0x01, 0x00}}, {-1, {0xff, 0xff}}, {-2, {0xfe, 0xff}},
                        {0x1234, {0x34, 0x12}}, {32767, {0xff, 0x7f}}, {-32768, {0x00, 0x80}}};
struct U16Case {
    uint16_t v;
    Bytes b;
};
const U16Case kU16[] = {{0xabcd, {0xcd, 0xab}}, {65535, {0xff, 0xff}}, {1970, {0xb2, 0x07}}};
struct I32Case {
    int32_t v;
    Bytes b;
};
const I32Case kI32[] = {{-123456789, {0xeb, 0x32, 0xa4, 0xf8}},
                        {0x01020304, {0x04, 0x03, 0x02, 0x01}},
                        {-2147483647 - 1, {0x00, 0x00, 0x00, 0x80}}};
struct F32Case {
    float v;
    Bytes b;
};
const F32Case kF32[] = {{1.5f, {0x00, 0x00, 0xc0, 0x3f}},
                        {-2.0f, {0x00, 0x00, 0x00, 0xc0}},
                        {-0.000001f, {0xbd, 0x37, 0x86, 0xb5}},  // the missing value
                        {-0.0f, {0x00, 0x00, 0x00, 0x80}}};

TEST(BinaryFields, BufferFormsHaveTheFileByteOrder) {
    unsigned char p[4];
    for (const auto& c : kI16) {
        puti16(p, c.v);
        EXPECT_EQ(Bytes(p, p + 2), c.b) << c.v;
        EXPECT_EQ(geti16(c.b.data()), c.v);
        EXPECT_EQ(getu16(c.b.data()), static_cast<uint16_t>(c.v));
    }
    for (const auto& c : kU16) {
        putu16(p, c.v);
        EXPECT_EQ(Bytes(p, p + 2), c.b) << c.v;
        EXPECT_EQ(getu16(c.b.data()), c.v);
    }
    for (const auto& c : kI32) {
        putu32(p, static_cast<uint32_t>(c.v));
        EXPECT_EQ(Bytes(p, p + 4), c.b) << c.v;
        EXPECT_EQ(geti32(c.b.data()), c.v);
        EXPECT_EQ(getu32(c.b.data()), static_cast<uint32_t>(c.v));
    }
    for (const auto& c : kF32) {
        putf32(p, c.v);
        EXPECT_EQ(Bytes(p, p + 4), c.b) << c.v;
        float got = getf32(c.b.data());
        EXPECT_EQ(got, c.v);
        EXPECT_EQ(std::signbit(got), std::signbit(c.v));
    }
}

TEST_F(BinaryFile, StreamFormsWriteAndReadTheSameBytes) {
    Bytes want;
    for (const auto& c : kI16) {
        ASSERT_TRUE(writei16(fp_, c.v));
        want.insert(want.end(), c.b.begin(), c.b.end());
    }
    for (const auto& c : kU16) {
        ASSERT_TRUE(writeu16(fp_, c.v));
        want.insert(want.end(), c.b.begin(), c.b.end());
    }
    for (const auto& c : kI32) {
        ASSERT_TRUE(writei32(fp_, c.v));
        want.insert(want.end(), c.b.begin(), c.b.end());
    }
    for (const auto& c : kF32) {
        ASSERT_TRUE(writef32(fp_, c.v));
        want.insert(want.end(), c.b.begin(), c.b.end());
    }
    ASSERT_TRUE(writeu8(fp_, 0xa5));
    ASSERT_TRUE(writebytes(fp_, "ab", 3));
    ASSERT_TRUE(writebytes(fp_, nullptr, 0));
    want.insert(want.end(), {0xa5, 'a', 'b', 0});
    EXPECT_EQ(contents(), want);

    ASSERT_TRUE(seekto(fp_, 0));
    for (const auto& c : kI16) {
        int16_t v = 0;
        ASSERT_TRUE(readi16(fp_, v));
        EXPECT_EQ(v, c.v);
    }
    for (const auto& c : kU16) {
        uint16_t v = 0;
        ASSERT_TRUE(readu16(fp_, v));
        EXPECT_EQ(v, c.v);
    }
    for (const auto& c : kI32) {
        int32_t v = 0;
        ASSERT_TRUE(readi32(fp_, v));
        EXPECT_EQ(v, c.v);
    }
    for (const auto& c : kF32) {
        float v = 0;
        ASSERT_TRUE(readf32(fp_, v));
        EXPECT_EQ(std::memcmp(&v, &c.v, 4), 0) << c.v;
    }
    uint8_t u = 0;
    char text[3];
    ASSERT_TRUE(readu8(fp_, u));
    EXPECT_EQ(u, 0xa5);
    ASSERT_TRUE(readbytes(fp_, text, 3));
    EXPECT_EQ(fixedtext(text, 3), "ab");
    EXPECT_FALSE(readu8(fp_, u)) << "past the end";
}

TEST_F(BinaryFile, ShortReadsFailAndKeepTheValue) {
    struct Case {
        const char* what;
        Bytes file;
        bool (*read)(FILE*);
    } cases[] = {
        {"i16 from one byte", {0x01}, [](FILE* f) { int16_t v = 7; return readi16(f, v) || v != 7; }},
        {"u16 from nothing", {}, [](FILE* f) { uint16_t v = 7; return readu16(f, v) || v != 7; }},
        {"i32 from three bytes", {1, 2, 3}, [](FILE* f) { int32_t v = 7; return readi32(f, v) || v != 7; }},
        {"f32 from three bytes", {1, 2, 3}, [](FILE* f) { float v = 7; return readf32(f, v) || v != 7; }},
        {"u8 from nothing", {}, [](FILE* f) { uint8_t v = 7; return readu8(f, v) || v != 7; }},
        {"80 bytes from 79", Bytes(79, 'x'), [](FILE* f) { char b[80]; return readbytes(f, b, sizeof b); }},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ftruncate(fileno(fp_), 0), 0);
        setcontents(c.file);
        EXPECT_FALSE(c.read(fp_)) << c.what;
    }
}

TEST_F(BinaryFile, PositionsAreCheckedBeforeTheyAreUsed) {
    setcontents({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(filesize(fp_), 6);
    unsigned char b[4] = {};
    EXPECT_TRUE(readat(fp_, 2, b, 4));
    EXPECT_EQ(Bytes(b, b + 4), (Bytes{3, 4, 5, 6}));
    EXPECT_FALSE(readat(fp_, 3, b, 4)) << "runs past the end";
    EXPECT_FALSE(readat(fp_, -1, b, 1));
    EXPECT_FALSE(readat(nullptr, 0, b, 1));
    EXPECT_FALSE(writeat(fp_, -1, b, 1));
    EXPECT_FALSE(writeat(nullptr, 0, b, 1));
    EXPECT_EQ(filesize(nullptr), -1);

    // A write past the end extends the file, and the size follows at once.
    const unsigned char tail[2] = {9, 8};
    EXPECT_TRUE(writeat(fp_, 8, tail, 2));
    EXPECT_EQ(filesize(fp_), 10);
    EXPECT_EQ(contents(), (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 9, 8}));

    EXPECT_TRUE(seekto(fp_, 4));
    uint16_t v = 0;
    EXPECT_TRUE(readu16(fp_, v));
    EXPECT_EQ(v, 0x0605);
    EXPECT_FALSE(seekto(fp_, -1));
    EXPECT_FALSE(seekto(fp_, 0x80000000LL)) << "the formats never reach 2 GiB";
    EXPECT_FALSE(seekto(nullptr, 0));
}

TEST(BinaryFields, FixedTextEndsAtTheFirstZeroOrTheField) {
    struct Case {
        std::string field;
        std::string want;
    } cases[] = {
        {std::string("Title\0junk", 10), "Title"},
        {"full field", "full field"},
        {std::string("\0abc", 4), ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fixedtext(c.field.data(), c.field.size()), c.want) << c.want;
}

}  // namespace
