// The little-endian fields: the bytes of each field written out by hand, the
// same bytes through the buffer forms and the stream forms, short reads, and
// the positioned transfers checked against the size of the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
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
        // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char t[] = "/tmp/kuvo-binio-XXXXXX";
        int fd = mkstemp(t);
        ASSERT_GE(fd, 0);
        name_ = t;
        // From here the stream owns the descriptor, and the fclose in TearDown closes both.
        fp_ = fdopen(fd, "w+b");
        ASSERT_NE(fp_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no stream to close.
        if (fp_) std::fclose(fp_);
        std::remove(name_.c_str());
    }
    Bytes contents() {
        // Bytes still in the stream's buffer must reach the file before its size is taken and its
        // contents compared.
        std::fflush(fp_);
        Bytes b(static_cast<size_t>(filesize(fp_)));
        // An empty file has nothing to read, and the data pointer of an empty vector may be null.
        EXPECT_TRUE(b.empty() || readat(fp_, 0, b.data(), b.size()));
        return b;
    }
    void setcontents(const Bytes& b) {
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(writeat(fp_, 0, b.data(), b.size()));
        // Stream reads that follow start at the first byte, and the end-of-file mark of an earlier
        // short read is cleared.
        std::rewind(fp_);
    }
    std::string name_;
    FILE* fp_ = nullptr;
};

// One field as the file holds it, least significant byte first, with the
// buffer and stream forms of its type.
struct Field {
    std::string what;
    Bytes bytes;
    std::function<bool(const unsigned char*)> getmatches;  // buffer form decodes to the value
    std::function<void(unsigned char*)> put;
    std::function<bool(FILE*)> write;
    std::function<bool(FILE*)> readmatches;  // stream form reads the value
};

template <typename T>
bool samebits(T a, T b) {
    // Compares bits because == is too weak for floats: -0.0f == 0.0f holds, yet their top bytes in
    // the file are 0x80 and 0x00.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Binds the four functions of one type at compile time, so the lambdas capture only the value. The
// std::function members then hide the type, which lets integers and floats share one table and one
// loop.
template <typename T, T (*get)(const unsigned char*), void (*put)(unsigned char*, T), bool (*rd)(FILE*, T&),
          bool (*wr)(FILE*, T)>
Field field(const char* type, T v, Bytes b) {
    return {std::string(type) + " " + std::to_string(v),
            std::move(b),
            [v](const unsigned char* p) { return samebits(get(p), v); },
            [v](unsigned char* p) { put(p, v); },
            [v](FILE* f) { return wr(f, v); },
            [v](FILE* f) {
                T got{};
                return rd(f, got) && samebits(got, v);
            }};
}
// With the template arguments fixed, a table row gives only the label, the value and its bytes,
// and the literal is converted to the field's type.
constexpr auto i16 = field<int16_t, geti16, puti16, readi16, writei16>;
constexpr auto u16 = field<uint16_t, getu16, putu16, readu16, writeu16>;
constexpr auto i32 = field<int32_t, geti32, puti32, readi32, writei32>;
constexpr auto f32 = field<float, getf32, putf32, readf32, writef32>;

const std::vector<Field>& fields() {
    // Built on the first call and shared by the buffer and stream tests, so a row added here is
    // checked in both. The bytes are worked out by hand: 1970 is 0x07b2, so the file holds b2 07.
    static const std::vector<Field> all = {
        i16("i16", 0, {0x00, 0x00}),
        i16("i16", 1, {0x01, 0x00}),
        i16("i16", -1, {0xff, 0xff}),
        i16("i16", -2, {0xfe, 0xff}),
        i16("i16", 0x1234, {0x34, 0x12}),
        i16("i16", 32767, {0xff, 0x7f}),
        i16("i16", -32768, {0x00, 0x80}),
        u16("u16", 0xabcd, {0xcd, 0xab}),
        u16("u16", 65535, {0xff, 0xff}),
        u16("u16", 1970, {0xb2, 0x07}),
        i32("i32", -123456789, {0xeb, 0x32, 0xa4, 0xf8}),
        i32("i32", 0x01020304, {0x04, 0x03, 0x02, 0x01}),
        i32("i32", -2147483647 - 1, {0x00, 0x00, 0x00, 0x80}),
        f32("f32", 1.5f, {0x00, 0x00, 0xc0, 0x3f}),
        f32("f32", -2.0f, {0x00, 0x00, 0x00, 0xc0}),
        f32("f32", -0.000001f, {0xbd, 0x37, 0x86, 0xb5}),  // the missing value
        f32("f32", -0.0f, {0x00, 0x00, 0x00, 0x80}),
    };
    return all;
}

TEST(BinaryFields, BufferFormsHaveTheFileByteOrder) {
    for (const Field& c : fields()) {
        // Four bytes hold the widest field; a two-byte field fills the first two, and only those
        // are compared.
        unsigned char p[4] = {};
        c.put(p);
        EXPECT_EQ(Bytes(p, p + c.bytes.size()), c.bytes) << c.what;
        // Decodes the bytes from the table rather than those just put, so that matching mistakes
        // in a put and get pair can't cancel out.
        EXPECT_TRUE(c.getmatches(c.bytes.data())) << c.what;
    }
    // The unsigned readers see the same bytes without sign.
    EXPECT_EQ(getu16(Bytes{0xfe, 0xff}.data()), 0xfffeu);
    // These are the bytes of the i32 row for -123456789; read without sign they give 4171510507.
    EXPECT_EQ(getu32(Bytes{0xeb, 0x32, 0xa4, 0xf8}.data()), 0xf8a432ebu);
}

TEST_F(BinaryFile, StreamFormsWriteAndReadTheSameBytes) {
    Bytes want;
    // Fields are written back to back with no padding: ten of two bytes and seven of four make 48,
    // and the four bytes written below bring the file to 52.
    for (const Field& c : fields()) {
        ASSERT_TRUE(c.write(fp_)) << c.what;
        want.insert(want.end(), c.bytes.begin(), c.bytes.end());
    }
    ASSERT_TRUE(writeu8(fp_, 0xa5));
    // The length of 3 takes in the literal's closing zero, which fixedtext relies on below to end
    // the text.
    ASSERT_TRUE(writebytes(fp_, "ab", 3));
    // A null pointer with length zero must succeed and add nothing to the file.
    ASSERT_TRUE(writebytes(fp_, nullptr, 0));
    want.insert(want.end(), {0xa5, 'a', 'b', 0});
    EXPECT_EQ(contents(), want);

    // The writes left the stream at its end, and C requires a repositioning or flush between
    // writing and reading one stream.
    ASSERT_TRUE(seekto(fp_, 0));
    // The reads depend on the order of the writes: a reader that takes the wrong number of bytes
    // throws off each field after it.
    for (const Field& c : fields()) EXPECT_TRUE(c.readmatches(fp_)) << c.what;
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
        // Returns true for a wrong outcome: the read claimed success, or it changed the 7 put
        // there beforehand. The 80-byte case checks the result alone.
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
        // The cases share one file, and writing fewer bytes doesn't shorten it. Without this, "u8
        // from nothing" would find the three bytes of the case before it.
        ASSERT_EQ(ftruncate(fileno(fp_), 0), 0);
        setcontents(c.file);
        EXPECT_FALSE(c.read(fp_)) << c.what;
    }
}

TEST_F(BinaryFile, PositionsAreCheckedBeforeTheyAreUsed) {
    setcontents({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(filesize(fp_), 6);
    unsigned char b[4] = {};
    // Offset 2 plus 4 bytes ends exactly at the size of 6, the last range that fits; starting at 3
    // would need 7.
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
    // Starts two bytes past the end of 6, so the size becomes 8 + 2 = 10 and the gap at offsets 6
    // and 7 reads as zeros.
    EXPECT_TRUE(writeat(fp_, 8, tail, 2));
    EXPECT_EQ(filesize(fp_), 10);
    EXPECT_EQ(contents(), (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 9, 8}));

    EXPECT_TRUE(seekto(fp_, 4));
    uint16_t v = 0;
    EXPECT_TRUE(readu16(fp_, v));
    // Offsets 4 and 5 hold 5 and 6, and the low byte comes first.
    EXPECT_EQ(v, 0x0605);
    EXPECT_FALSE(seekto(fp_, -1));
    // This is 2^31, one more than a signed 32-bit offset can hold.
    EXPECT_FALSE(seekto(fp_, 0x80000000LL)) << "the formats never reach 2 GiB";
    EXPECT_FALSE(seekto(nullptr, 0));
}

TEST(BinaryFields, FixedTextEndsAtTheFirstZeroOrTheField) {
    struct Case {
        // A std::string with an explicit length keeps zeros inside the field; built from the bare
        // literal, "Title\0junk" would stop at five characters and the junk would go untested.
        std::string field;
        std::string want;
    } cases[] = {
        {std::string("Title\0junk", 10), "Title"},
        {"full field", "full field"},
        {std::string("\0abc", 4), ""},
        {"", ""},
    };
    // The size passed leaves out the string's own terminator, so "full field" has no zero within
    // its 10 bytes and must end at the field's length.
    for (const auto& c : cases) EXPECT_EQ(fixedtext(c.field.data(), c.field.size()), c.want) << c.want;
}

}  // namespace
