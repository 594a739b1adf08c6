// The annotation editor's records: the reader's rules, the writers' number
// forms, the replay from memory, the arrowhead and the 800 x 600 metafile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphs/annfile.h"
#include "graphs/tests/graphkit.h"
#include "graphs/wmf.h"
#include "platform/binio.h"

namespace {

// Every record of a text until reading stops, with how it stopped.
struct Read {
    std::vector<AnnRecord> recs;
    AnnRead last;
};
Read readAll(std::string_view in) {
    Read r;
    size_t pos = 0;
    AnnRecord rec;
    while ((r.last = readAnnotationRecord(in, pos, rec)) == AnnRead::Record) r.recs.push_back(rec);
    return r;
}

TEST(AnnFile, WritersUseShortestFormsAndSinglePrecisionForTexts) {
    std::string doc = "old\n";
    addPictureRecord(doc, "/home/u/graphs/two.wmf");
    EXPECT_EQ(doc, "smf two.wmf\n");
    addPictureRecord(doc, "c:\\graphs\\gdp.wmf");
    EXPECT_EQ(doc, "smf gdp.wmf\n");
    // 100/800, 100/600, 300/800, 200/600 worked by hand.
    addLineRecord(doc, 100, 100, 300, 200, true, 800, 600);
    addLineRecord(doc, 0, 600, 200, 0, false, 800, 600);
    // A third held as a float is 0.3333333432674408.
    addTextRecord(doc, "Pe\tak", 0.5f, 1.0f / 3.0f);
    EXPECT_EQ(doc,
              "smf gdp.wmf\n"
              "annline 0.125 0.166666666666667 0.375 0.333333333333333>\n"
              "annline 0 1 0.25 0\n"
              "anntext 0.5 0.333333343267441 Peak\n");
}

TEST(AnnFile, BaseNames) {
    struct Case {
        const char* path;
        bool keep;
        const char* want;
    } cases[] = {
        {"/w/notes.txt", false, "notes"}, {"c:\\work\\notes.txt", false, "notes"}, {"a.b.c", false, "a.b"},
        {"two.wmf", true, "two.wmf"},     {"dir/", true, "dir/"},                  {".", false, "."},
        {"x.", true, "x."},               {"", false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fileBaseName(c.path, c.keep), c.want) << c.path;
}

TEST(AnnFile, ReaderRules) {
    // The editor's own records read back exactly.
    Read r = readAll("smf two.wmf\r\n\tannline 0.125 0.5 0.375 0.25>\nanntext 0.5 0.25 Peak  x\n");
    ASSERT_EQ(r.recs.size(), 3u);
    EXPECT_EQ(r.last, AnnRead::End);
    EXPECT_EQ(r.recs[0].kind, AnnRecord::Picture);
    EXPECT_EQ(r.recs[0].text, "two.wmf");
    EXPECT_EQ(r.recs[1].kind, AnnRecord::Line);
    EXPECT_EQ(r.recs[1].x1, 0.125);
    EXPECT_EQ(r.recs[1].y1, 0.5);
    EXPECT_EQ(r.recs[1].x2, 0.375);
    EXPECT_EQ(r.recs[1].y2, 0.25);
    EXPECT_TRUE(r.recs[1].arrow);
    EXPECT_EQ(r.recs[2].kind, AnnRecord::Text);
    EXPECT_EQ(r.recs[2].x1, 0.5);
    EXPECT_EQ(r.recs[2].y1, 0.25);
    EXPECT_EQ(r.recs[2].text, "Peak  x");

    // A third line with an unknown word stops reading there.
    r = readAll("annline 0 0 1 1\nanntext 0.1 0.1 a\nsmurf 1 2\nannline 0 0 1 1\n");
    EXPECT_EQ(r.recs.size(), 2u);
    EXPECT_EQ(r.last, AnnRead::Unknown);

    // A blank before ">": no arrowhead, and ">" is an unknown record.
    r = readAll("annline 0.1 0.1 0.5 0.5 >\nanntext 0 0 never\n");
    ASSERT_EQ(r.recs.size(), 1u);
    EXPECT_FALSE(r.recs[0].arrow);
    EXPECT_EQ(r.recs[0].y2, 0.5);
    EXPECT_EQ(r.last, AnnRead::Unknown);

    // A last line without a line end, and numbers that are not numbers.
    r = readAll("annline abc 0.2 0.3 0.4\nanntext 0.7 x y");
    ASSERT_EQ(r.recs.size(), 2u);
    EXPECT_EQ(r.recs[0].x1, 0.0);
    EXPECT_EQ(r.recs[0].y2, 0.4);
    EXPECT_EQ(r.recs[1].x1, 0.7);
    EXPECT_EQ(r.recs[1].y1, 0.0);
    EXPECT_EQ(r.recs[1].text, "x y");
    EXPECT_EQ(r.last, AnnRead::End);

    // Two blanks between numbers: the empty field is 0 and the rest shifts.
    r = readAll("annline 0.1  0.2 0.3 0.4\n");
    ASSERT_EQ(r.recs.size(), 1u);
    EXPECT_EQ(r.recs[0].y1, 0.0);
    EXPECT_EQ(r.recs[0].x2, 0.2);
    EXPECT_EQ(r.recs[0].y2, 0.3);

    // A line end does not end a keyword.
    r = readAll("smf\nannline 0 0 1 1\n");
    EXPECT_TRUE(r.recs.empty());
    EXPECT_EQ(r.last, AnnRead::Unknown);
    EXPECT_EQ(readAll("  \r\n\t").last, AnnRead::End);
}

TEST(AnnFile, ReplayRewritesLinesFromPixelsAndKeepsTexts) {
    GraphEnv env;
    const FixedMeasurer m;
    PictureCanvas cv(m);
    cv.setsize(800, 600);
    std::string doc = "something before\n", pictures;
    const std::string in = "annline 0.1 0.1 0.5 0.5\nanntext 0.333 0.5 Peak\nsmf two.wmf\nannline 0 0 0.25 0.5>\n";
    const int n = readAnnotationRecords(in, 800, 600, &cv, doc, [&](const std::string& s) { pictures += s + ";"; });
    EXPECT_EQ(n, 4);
    EXPECT_EQ(pictures, "two.wmf;");
    // The picture record starts the document again; 0.25 x 800 = 200, 0.5 x 600 = 300.
    EXPECT_EQ(doc, "smf two.wmf\nannline 0 0 0.25 0.5>\n");
    // The same text replayed again is the same text: nothing grows.
    std::string again;
    readAnnotationRecords("anntext 0.5 0.5 Peak\n", 800, 600, nullptr, again, nullptr);
    std::string twice;
    readAnnotationRecords(again, 800, 600, nullptr, twice, nullptr);
    EXPECT_EQ(twice, "anntext 0.5 0.5 Peak\n");
    // 0.1 x 800 = 80 and 0.1 x 600 = 60 are whole pixels already; 0.333 x 800 = 266.4 is not, but
    // a text keeps the fractions it was read with (in single precision).
    std::string d;
    readAnnotationRecords("annline 0.1 0.1 0.2 0.2\nannline 0.0013 0 0 0\nanntext 0.333 0.5 T\n", 800, 600, nullptr,
                          d, nullptr);
    EXPECT_EQ(d, "annline 0.1 0.1 0.2 0.2\nannline 0.00125 0 0 0\nanntext 0.333000004291534 0.5 T\n");

    // Written back from whole pixels, a line stays on them at every further
    // replay, whatever the size (a fraction may read back a hair below its pixel).
    for (int w : {600, 777, 1080}) {
        for (int k = 0; k <= w; ++k) {
            std::string first, second;
            addLineRecord(first, k, k, -k, 0, false, w, w);
            readAnnotationRecords(first, w, w, nullptr, second, nullptr);
            ASSERT_EQ(second, first) << w << " " << k;
        }
    }

    // The drawing: a green pen of width 2, the arrowhead's two barbs, then the line.
    const std::string dump = cv.finish()->dump();
    EXPECT_NE(dump.find("size 800 600"), std::string::npos) << dump;
    EXPECT_NE(dump.find("pen 008000 2 solid"), std::string::npos) << dump;
    EXPECT_NE(dump.find("line 80 60 400 300"), std::string::npos) << dump;
    EXPECT_NE(dump.find("line 0 0 200 300"), std::string::npos) << dump;
}

TEST(AnnFile, ArrowheadBarbs) {
    const FixedMeasurer m;
    // A horizontal line to the right in 800 x 600: sx = 4/800, sy = 3/600, u = (-1, 0);
    // py = +-sqrt(1 - c^2) = +-0.38288, px = -c = -0.9238 (c / ux); the barb ends at
    // x = 300 + 0.08 x -0.9238 x 200 + 0.5 = 285.72 -> 285, y = 200 +- 0.08 x 0.38288 x 200 + 0.5
    // = 206.63 -> 206 and 194.37 -> 194.
    PictureCanvas cv(m);
    editorArrowhead(cv, 100, 200, 300, 200, 800, 600);
    std::string d = cv.finish()->dump();
    EXPECT_NE(d.find("line 285 206 300 200"), std::string::npos) << d;
    EXPECT_NE(d.find("line 285 194 300 200"), std::string::npos) << d;
    // A vertical line downward (y1 < y2): py = -c for both barbs, px = +-0.38288.
    // x = 100 +- 0.08 x 0.38288 x 200 + 0.5 -> 106 and 94; y = 300 - 0.08 x 0.9238 x 200 + 0.5 = 285.72 -> 285.
    PictureCanvas v(m);
    editorArrowhead(v, 100, 100, 100, 300, 800, 600);
    d = v.finish()->dump();
    EXPECT_NE(d.find("line 106 285 100 300"), std::string::npos) << d;
    EXPECT_NE(d.find("line 94 285 100 300"), std::string::npos) << d;
}

TEST(AnnFile, AppendedPictureScalesToItsCanvasAndWritesAReadableFile) {
    const FixedMeasurer m;
    PictureCanvas cv(m);
    cv.setpen(0x0000FF, 3, PEN_SOLID);
    cv.moveto(0, 0);
    cv.lineto(1500, 1125);
    cv.setfont("Arial", 12, false, false, false, false, 0, 0);
    cv.textout(750, 225, "Ab");
    auto graph = cv.finish();
    PictureBuilder b;
    b.setsize(800, 600);
    appendpicture(b, *graph, 800, 600);
    auto pic = b.finish();
    // 1500 -> 800 and 1125 -> 600; the pen of 3 scales to 1.6 -> 2; 750 -> 400, 225 -> 120;
    // a 12-point font is 16 units high (-16), 16 x 0.5333 = 8.53 -> 9.
    const std::string d = pic->dump();
    EXPECT_NE(d.find("size 800 600"), std::string::npos) << d;
    EXPECT_NE(d.find("pen 0000ff 2 solid"), std::string::npos) << d;
    EXPECT_NE(d.find("line 0 0 800 600"), std::string::npos) << d;
    EXPECT_NE(d.find("text 400 120"), std::string::npos) << d;
    // Written and read back: the header says 800 x 600 and the picture is the same.
    const std::string bytes = wmfbytes(*pic, m);
    EXPECT_EQ(getu32(reinterpret_cast<const unsigned char*>(bytes.data()) + 16), 799u);
    EXPECT_EQ(getu32(reinterpret_cast<const unsigned char*>(bytes.data()) + 20), 599u);
    std::string err;
    auto back = wmfpicture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->width(), 800);
    EXPECT_EQ(back->height(), 600);
    EXPECT_EQ(back->dump(), d);
}

}  // namespace
