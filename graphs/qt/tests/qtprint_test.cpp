// Printing of graphs with KUVO_PRINT_PDF set: each job one PDF file of one
// page, numbered from 1, through the printer the library installs; gsave's
// PNG and SVG names through the exporter.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "graphs/graphcmd.h"
#include "graphs/graphstate.h"
#include "graphs/qt/qtgraph.h"
#include "graphs/qt/qtprint.h"
#include "graphs/tests/graphkit.h"
#include "platform/tests/scratchfolder.h"
#include "series/tests/serieskit.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int pages(const std::string& pdf) {
    static const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// The graphs of the window library installed, the output recorded, the
// graph settings put back at the end.
struct QtPrint : ::testing::Test {
    struct Installed {
        Installed() {
            ensureguiapp();
            installqtgraphs();
        }
    } installed;
    RecordingHost h;
    GraphEnv env;

    // Makes the graph of series a, annual from 1971, the current graph.
    void draw(const std::vector<float>& a) {
        GraphSpec g;
        g.series.push_back({"a", annualseries(1971, a)});
        curgraph = drawgraph(g, graphmeasurer()).pic;
    }
};
using QtGsave = QtPrint;

TEST_F(QtPrint, EachJobIsOnePdfPageNumberedFromOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string d = dir.path().toStdString();
    ASSERT_EQ(setenv("KUVO_PRINT_PDF", d.c_str(), 1), 0);

    draw({1, 2, 3, 4, 5});
    EXPECT_EQ(printcurgraph(), 0) << h.text();
    curgraph.reset();
    EXPECT_EQ(printcurgraph(), 0);  // no graph: an empty page all the same
    unsetenv("KUVO_PRINT_PDF");

    const std::string one = slurp(d + "/kuvo-print-1.pdf");
    const std::string two = slurp(d + "/kuvo-print-2.pdf");
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(one.compare(0, 5, "%PDF-"), 0);
    EXPECT_EQ(pages(one), 1);
    EXPECT_EQ(pages(two), 1);
    // The graph's drawing makes the first page's content larger than the empty one's.
    EXPECT_GT(one.size(), two.size());
    EXPECT_EQ(nextprintpdf(d), d + "/kuvo-print-3.pdf");
    EXPECT_EQ(h.text(), "");
}

// A job that cannot be written (its folder does not exist) is a failed write:
// the message and an error status, so that a running script stops.
TEST_F(QtPrint, AJobThatCannotBeWrittenFailsTheCommand) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string missing = dir.path().toStdString() + "/nodir";
    ASSERT_EQ(setenv("KUVO_PRINT_PDF", missing.c_str(), 1), 0);
    draw({1, 2, 3});
    const CmdStatus st = gprintcmd(nullptr, CmdEntry{"gprint", Match::Prefix, 2, nullptr});
    unsetenv("KUVO_PRINT_PDF");
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_EQ(h.text(), "Error:  cannot print the graph.\n");
}

TEST_F(QtGsave, PngAndSvgNamesAreWrittenAsGiven) {
    ScratchFolder dir("kuvo-gsave");
    draw({1, 2, 3, 4, 5});
    const std::string d = dir.path();
    const CmdEntry e{"gsave", Match::Prefix, 2, nullptr};
    for (const char* name : {"two.png", "three.SVG"}) {
        Expr x(std::string(name) + "\n");
        gsavecmd(&x.src, e);
    }
    curgraph.reset();
    const QImage img(QString::fromStdString(d + "/two.png"));
    EXPECT_EQ(img.width(), 1500);
    EXPECT_EQ(img.height(), 1125);
    EXPECT_NE(slurp(d + "/three.SVG").find("<svg"), std::string::npos);
    EXPECT_EQ(h.text(), "");
}

}  // namespace
