// The graph file at its bytes: the header and records as the writer lays them
// out, and the reader's refusals of anything else.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "graphs/tests/graphkit.h"
#include "graphs/wmf.h"
#include "platform/binio.h"

namespace {

uint32_t at(const std::string& b, size_t off) { return getu32(reinterpret_cast<const unsigned char*>(b.data()) + off); }
void put(std::string& b, size_t off, uint32_t v) { putu32(reinterpret_cast<unsigned char*>(b.data()) + off, v); }

// One pen, one line and one text.
std::unique_ptr<Picture> small() {
    const FixedMeasurer m;
    PictureCanvas cv(m);
    cv.setpen(0x0000FF, 3, PEN_DASH);
    cv.moveto(10, 20);
    cv.lineto(30, 40);
    cv.setfont("Arial", 12, false, false, false, false, 0, 0);
    cv.textout(5, 6, "Ab");
    return cv.finish();
}

TEST(GraphFile, HeaderAndRecordsAtTheirBytes) {
    const FixedMeasurer m;
    auto pic = small();
    const std::string b = wmfbytes(*pic, m);
    // Header: type 1, 108 bytes, bounds 0 0 1499 1124, frame in 0.01 mm at
    // 96 dpi (1500 x 2540 / 96 = 39687), " EMF", version, length, records.
    EXPECT_EQ(at(b, 0), 1u);
    EXPECT_EQ(at(b, 4), 108u);
    EXPECT_EQ(at(b, 16), 1499u);
    EXPECT_EQ(at(b, 20), 1124u);
    EXPECT_EQ(at(b, 32), 39687u);
    EXPECT_EQ(at(b, 36), 29765u);
    EXPECT_EQ(at(b, 40), 0x464D4520u);
    EXPECT_EQ(at(b, 48), b.size());
    EXPECT_EQ(at(b, 72), 1500u);
    EXPECT_EQ(at(b, 76), 1125u);
    // A wide dashed pen is a geometric pen (52 bytes, style geometric | flat | dash), then selected.
    EXPECT_EQ(at(b, 108), EMR_EXTCREATEPEN);
    EXPECT_EQ(at(b, 112), 52u);
    EXPECT_EQ(at(b, 136), 0x00010201u);
    EXPECT_EQ(at(b, 140), 3u);
    EXPECT_EQ(at(b, 148), 0x0000FFu);
    EXPECT_EQ(at(b, 160), EMR_SELECTOBJECT);
    // The line: MOVETOEX 10 20, LINETO 30 40 (after the background mode).
    size_t pos = 172;
    EXPECT_EQ(at(b, pos), EMR_SETBKMODE);
    pos += 12;
    EXPECT_EQ(at(b, pos), EMR_MOVETOEX);
    EXPECT_EQ(at(b, pos + 8), 10u);
    EXPECT_EQ(at(b, pos + 16), EMR_LINETO);
    EXPECT_EQ(at(b, pos + 28), 40u);
    // The last record is EOF, 20 bytes.
    EXPECT_EQ(at(b, b.size() - 20), EMR_EOF);
    EXPECT_EQ(at(b, b.size() - 4), 20u);
    // The text in UTF-16 with its font: 12 pt = 16 units, so each character 8 wide.
    const size_t t = b.find(std::string("A\0b\0", 4));
    ASSERT_NE(t, std::string::npos);
    EXPECT_EQ(at(b, t - 76), EMR_EXTTEXTOUTW);
    EXPECT_EQ(at(b, t - 76 + 36), 5u);  // reference point
    EXPECT_EQ(at(b, t - 76 + 44), 2u);  // characters
    EXPECT_EQ(at(b, t + 4), 8u);        // first advance
}

TEST(GraphFile, RefusesWhatTheWriterDoesNotWrite) {
    const FixedMeasurer m;
    const std::string good = wmfbytes(*small(), m);
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", "", "it is too short for a metafile header"});
    cases.push_back({"cut inside a record", good.substr(0, good.size() - 30), "its length does not match the file"});
    {
        std::string b = good;
        put(b, 40, 0);
        cases.push_back({"no signature", b, "it has no metafile signature"});
    }
    {
        std::string b = good;
        put(b, 108, 4);  // a polyline in place of the pen
        cases.push_back({"other record", b, "record 2 (type 4) is not one that kuvo writes"});
    }
    {
        std::string b = good;
        put(b, 112, 1000000);
        cases.push_back({"record too long", b, "record 2 (type 95) has a wrong size"});
    }
    {
        std::string b = good;
        put(b, 168, 6);  // select a handle never made
        cases.push_back({"unknown handle", b, "record 3 (type 37) is not one that kuvo writes"});
    }
    {
        std::string b = good;
        put(b, b.size() - 20, EMR_SETBKMODE);  // no end record
        put(b, b.size() - 12, BK_TRANSPARENT);
        cases.push_back({"no end", b, "it ends before its last record"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        auto pic = wmfpicture(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), err);
        EXPECT_FALSE(pic);
        EXPECT_EQ(err, c.why);
    }
}

TEST(GraphFile, ReadingAFileNamesIt) {
    RecordingHost h;
    const std::string path = ::testing::TempDir() + "/bad.wmf";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs(std::string(100, 'x').c_str(), f);
    std::fclose(f);
    EXPECT_FALSE(readwmf(path));
    EXPECT_EQ(h.text(), "Error:  " + path + " is not a graph file kuvo can read: it does not begin with a metafile header.\n");
    h.lines().clear();
    EXPECT_FALSE(readwmf(path + ".missing"));
    EXPECT_EQ(h.text(), "Error:  cannot open graph file " + path + ".missing.\n");
    std::remove(path.c_str());

    // And a good file reads back as written.
    auto pic = small();
    ASSERT_EQ(writewmf(*pic, path, FixedMeasurer{}), 0);
    auto back = readwmf(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dump(), pic->dump());
    EXPECT_EQ(back->dump(),
              "pen 0000ff 3 dash\nbkmode opaque\nline 10 20 30 40\nfont \"Arial\" -16 weight 400 esc 0 set 0\n"
              "textcolor 000000\nalign top left\ntext 5 6 \"Ab\"\n");
    std::remove(path.c_str());
}

}  // namespace
