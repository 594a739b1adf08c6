// The Qt side of the graphs: replay onto an image, the PNG, SVG and PDF files,
// the real fonts' metrics, and a graph file opened by LibreOffice Draw.
#include <gtest/gtest.h>

#include <QColor>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "graphs/annfile.h"
#include "graphs/qt/qtgraph.h"
#include "graphs/tests/graphkit.h"
#include "graphs/wmf.h"

namespace {

// A two-series annual graph (1971-2000), as the graph command would draw it.
std::unique_ptr<Picture> twoseriesgraph(const TextMeasurer& m) {
    GraphSpec g;
    g.title = "Two series";
    g.vr = {0, 50, 100};
    std::vector<float> a, b;
    for (int i = 0; i < 30; ++i) {
        a.push_back(static_cast<float>(10 + 2 * i));
        b.push_back(static_cast<float>(90 - 2 * i));
    }
    g.series.push_back({"rising", annualseries(1971, a)});
    g.series.push_back({"falling", annualseries(1971, b)});
    return drawgraph(g, m).pic;
}

size_t nonwhite(const QImage& img) {
    size_t n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
}

bool startswith(const std::string& path, const std::string& head) {
    std::ifstream in(path, std::ios::binary);
    std::string got(head.size(), '\0');
    in.read(got.data(), static_cast<std::streamsize>(got.size()));
    return in && got == head;
}

TEST(QtGraphs, ReplayPaintsTheGraph) {
    ensureguiapp();
    RecordingHost h;
    GraphEnv env;
    auto pic = twoseriesgraph(FixedMeasurer{});
    QImage img(GRAPH_W, GRAPH_H, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        replay(*pic, p, QRectF(0, 0, GRAPH_W, GRAPH_H));
    }
    // The box's top edge (x0 5.5 to xr 1499.5 at ytop 102, black, width 2)
    // and a point of the first series (red): 1971 at (30, 1026 - 10 x 9.24).
    EXPECT_EQ(QColor(img.pixel(750, 102)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(30, 933)), QColor(255, 0, 0));
    EXPECT_GT(nonwhite(img), 5000u);
    // Stretched to half size, the same edge lands at half its height.
    QImage half(GRAPH_W / 2, GRAPH_H / 2, QImage::Format_RGB32);
    half.fill(Qt::white);
    {
        QPainter p(&half);
        replay(*pic, p, QRectF(0, 0, GRAPH_W / 2.0, GRAPH_H / 2.0));
    }
    EXPECT_EQ(QColor(half.pixel(375, 51)), QColor(Qt::black));
}

TEST(QtGraphs, PngJpegSvgAndPdfFiles) {
    ensureguiapp();
    RecordingHost h;
    GraphEnv env;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto pic = twoseriesgraph(QtTextMeasurer{});
    const std::string base = dir.path().toStdString() + "/g";
    // The engine alone writes metafiles only.
    setgraphexporter(nullptr);
    ASSERT_EQ(savegraph(*pic, base + ".png"), -1);
    EXPECT_EQ(h.text(), "Error:  this kuvo cannot write png files; save the graph as .wmf.\n");
    h.lines().clear();
    installqtgraphs();
    ASSERT_EQ(savegraph(*pic, base + ".png"), 0);
    ASSERT_EQ(savegraph(*pic, base + ".SVG"), 0);
    ASSERT_EQ(savegraph(*pic, base + ".pdf"), 0);
    ASSERT_EQ(savegraph(*pic, base + ".JPG"), 0);
    ASSERT_EQ(savegraph(*pic, base + ".jpeg"), 0);
    QImage png(QString::fromStdString(base + ".png"));
    EXPECT_EQ(png.size(), QSize(GRAPH_W, GRAPH_H));
    EXPECT_GT(nonwhite(png), 5000u);
    // The JPEG shows the same picture, give or take its compression.
    for (const char* ext : {".JPG", ".jpeg"}) {
        EXPECT_TRUE(startswith(base + ext, "\xff\xd8\xff")) << ext;
        QImage jpg(QString::fromStdString(base + ext), "JPEG");
        EXPECT_EQ(jpg.size(), QSize(GRAPH_W, GRAPH_H)) << ext;
        EXPECT_GT(nonwhite(jpg), 5000u) << ext;
    }
    EXPECT_TRUE(startswith(base + ".SVG", "<?xml"));
    EXPECT_TRUE(startswith(base + ".pdf", "%PDF"));
    EXPECT_EQ(h.text(), "");
    setgraphmeasurer(nullptr);
    setgraphexporter(nullptr);
}

// A 46-character title in the real Courier stand-in is wider than the
// picture at 45 pt: it is set smaller, and the PNG shows it whole, away from
// both edges and clear of the value label at the top of the axis.
TEST(QtGraphs, LongTitleInsideThePng) {
    ensureguiapp();
    RecordingHost h;
    GraphEnv env;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    installqtgraphs();
    QtTextMeasurer m;
    GraphSpec g;
    g.title = "Real gross domestic product and consumption, US";
    g.subtitle = "Annual data, billions of chained 2017 dollars, seasonally adjusted";
    g.vaxlab = 'o';
    g.vr = {0, 50, 100};
    std::vector<float> a;
    for (int i = 0; i < 30; ++i) a.push_back(static_cast<float>(10 + 3 * i));
    g.series.push_back({"gdp", annualseries(1971, a)});
    Drawn d = drawgraph(g, m);
    ASSERT_EQ(d.status, KGRAPH_READY);
    const std::vector<TextBox> boxes = textboxes(*d.pic, m);
    const TextBox top = toplabel(boxes);
    ASSERT_EQ(top.text, "  100");
    int headbottom = 0;
    for (const TextBox& b : boxes) {
        if (!b.head || b.text.empty()) continue;
        EXPECT_GT(b.left, 0) << b.text;
        EXPECT_LT(b.right, GRAPH_W) << b.text;
        EXPECT_TRUE(b.right <= top.left || b.bottom <= top.top) << b.text;
        headbottom = std::max(headbottom, b.bottom);
    }
    const std::string file = dir.path().toStdString() + "/long.png";
    ASSERT_EQ(savegraph(*d.pic, file), 0);
    QImage png(QString::fromStdString(file));
    ASSERT_EQ(png.size(), QSize(GRAPH_W, GRAPH_H));
    // No ink in the first and last columns above the box; ink near both ends
    // of the title's band.
    size_t edge = 0, leftink = 0, rightink = 0;
    for (int y = 0; y < headbottom; ++y) {
        for (int x : {0, 1, 2, GRAPH_W - 3, GRAPH_W - 2, GRAPH_W - 1})
            if ((png.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++edge;
        for (int x = 3; x < 200; ++x)
            if ((png.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++leftink;
        for (int x = GRAPH_W - 200; x < GRAPH_W - 3; ++x)
            if ((png.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++rightink;
    }
    EXPECT_EQ(edge, 0u);
    EXPECT_GT(leftink, 100u);
    EXPECT_GT(rightink, 100u);
    EXPECT_EQ(h.text(), "");
    setgraphmeasurer(nullptr);
    setgraphexporter(nullptr);
}

TEST(QtGraphs, MetricsOfTheFreeFonts) {
    ensureguiapp();
    EXPECT_EQ(QFontInfo(qtfont(FontSpec{"Courier", -33})).family(), "Liberation Mono");
    EXPECT_EQ(QFontInfo(qtfont(FontSpec{"Courier New", -33})).family(), "Liberation Mono");
    EXPECT_EQ(QFontInfo(qtfont(FontSpec{"Times New Roman", 45})).family(), "Liberation Serif");
    EXPECT_EQ(QFontInfo(qtfont(FontSpec{"arial", -33})).family(), "Liberation Sans");
    QtTextMeasurer m;
    FontSpec mono{"Courier", -33};
    // Liberation Mono has Courier's advance, 0.6 em: 20 units at 33.
    EXPECT_EQ(m.advance(mono, U'M'), 20);
    EXPECT_EQ(m.width(mono, "MMMMMMMMMM"), 198);
    EXPECT_EQ(m.width(mono, ""), 0);
    EXPECT_EQ(m.height(mono, ""), 0);
    EXPECT_GT(m.height(mono, "Pg"), 33);
    FontSpec serif{"Times New Roman", -33};
    EXPECT_LT(m.width(serif, "iiii"), m.width(serif, "MMMM"));
}

// The graph file of a two-series graph opens in LibreOffice Draw: converted
// to PNG there, it shows the graph. So does the annotation editor's file of
// the same graph with a green arrow and a text, on its 800 x 600 canvas
// (converted in the same run of the office).
TEST(QtGraphs, LibreOfficeOpensTheGraphFile) {
    ensureguiapp();
    RecordingHost h;
    GraphEnv env;
    const QString soffice = QStandardPaths::findExecutable("soffice");
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice Draw is needed (scripts/deps installs libreoffice-draw)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto pic = twoseriesgraph(QtTextMeasurer{});
    const std::string file = dir.path().toStdString() + "/twoseries.wmf";
    ASSERT_EQ(writewmf(*pic, file, QtTextMeasurer{}), 0);
    const QtTextMeasurer qm;
    setgraphmeasurer(&qm);
    const auto annotated = annotatedPicture(
        "smf twoseries.wmf\nannline 0.125 0.166666666666667 0.375 0.333333333333333>\nanntext 0.5 0.5 Peak\n",
        pic.get(), "twoseries.wmf", 800, 600);
    const std::string annfile = dir.path().toStdString() + "/annotated.wmf";
    ASSERT_EQ(writewmf(*annotated, annfile, qm), 0);
    setgraphmeasurer(nullptr);
    QProcess office;
    office.setProgram(soffice);
    office.setArguments({"-env:UserInstallation=file://" + dir.path() + "/profile", "--headless", "--convert-to",
                         "png", "--outdir", dir.path() + "/out", QString::fromStdString(file),
                         QString::fromStdString(annfile)});
    office.start();
    ASSERT_TRUE(office.waitForFinished(150000)) << "soffice did not finish";
    QImage png(dir.path() + "/out/twoseries.png");
    ASSERT_FALSE(png.isNull()) << office.readAllStandardError().toStdString()
                               << office.readAllStandardOutput().toStdString();
    EXPECT_GT(png.width(), 100);
    EXPECT_GT(nonwhite(png), 1000u);
    // Red of the first series and blue of the second both survive.
    bool red = false, blue = false;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            QColor c(png.pixel(x, y));
            red = red || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
            blue = blue || (c.blue() > 200 && c.red() < 80 && c.green() < 80);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);

    // The annotated file: the graph's red and the editor's green both there.
    QImage ann(dir.path() + "/out/annotated.png");
    ASSERT_FALSE(ann.isNull()) << office.readAllStandardError().toStdString();
    EXPECT_GT(nonwhite(ann), 1000u);
    bool annred = false, green = false;
    for (int y = 0; y < ann.height(); ++y)
        for (int x = 0; x < ann.width(); ++x) {
            QColor c(ann.pixel(x, y));
            annred = annred || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
            green = green || (c.green() > 100 && c.red() < 60 && c.blue() < 60);
        }
    EXPECT_TRUE(annred);
    EXPECT_TRUE(green);
}

}  // namespace
