// The show grid model: rows, columns, fixed rows and first shown cell of each
// view, the title lists and their options, and edits saved through the grid
// into the loaded view and on into the file.
#include <gtest/gtest.h>

#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"
#include "matrix/vamshow.h"

using namespace vamkit;

namespace {
float showval(int t, long k) { return static_cast<float>(100 * t + k + 1); }

bool hookmodal = false;
int hookcalls = 0;
// A window that the user edits, saves and closes.
void editingwindow(ShowGrid& g, bool modal) {
    hookmodal = modal;
    ++hookcalls;
    g.setvalue(1, 1, -5.0f);
    g.save();
    g.closed = true;
}
}  // namespace

TEST(VamShow, GridOfEachView) {
    TempFolder tmp;
    Captured cap;
    writetext("hist.vam", RawVam::build(1990, 1995,
                                        {{"gdp", 3, 1, 0, 'v', "sec.ttl", ""},
                                         {"flows", 3, 3, 0, 'm', "sec.ttl", "sec.ttl"}},
                                        6, showval));
    writetext("sec.ttl", "Agriculture\nMining\n");
    writetext("other.ttl", "A\nB\nC\nD\n");
    VamFile v("hist", 1);
    cap.clear();

    ASSERT_EQ(runshow(v, "flows y 1992 2 3 -ct other.ttl"), 0);
    EXPECT_EQ(cap.text(), "");
    ASSERT_NE(ShowFm, nullptr);
    ShowGrid* g = ShowFm;
    EXPECT_EQ(g->bank, &v);
    EXPECT_EQ(g->slot, 1);
    EXPECT_EQ(g->view, 'y');
    EXPECT_EQ(g->rowcount, 5);
    EXPECT_EQ(g->fixedrows, 2);
    EXPECT_EQ(g->colcount, 5);
    EXPECT_EQ(g->toprow, 3);
    EXPECT_EQ(g->leftcol, 4);
    EXPECT_EQ(g->defaultwidth, 80);
    EXPECT_EQ(g->col0width, 25);
    EXPECT_TRUE(g->modal);
    EXPECT_EQ(g->rowtitles, (std::vector<std::string>{"Agriculture", "Mining", "3;3"}));
    EXPECT_EQ(g->coltitles, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(g->lines, 3);
    EXPECT_EQ(g->width, 3);
    EXPECT_EQ(g->value(2, 3), showval(2, 3 + 3 + 2));
    EXPECT_EQ(v.viewletter(), 'y');

    // Each show replaces the grid; a row view lists the column titles.
    ASSERT_EQ(runshow(v, "flows r 2 3 1993 -ct other.ttl"), 0);
    g = ShowFm;
    EXPECT_EQ(g->rowcount, 4);
    EXPECT_EQ(g->fixedrows, 1);
    EXPECT_EQ(g->colcount, 8);
    EXPECT_EQ(g->toprow, 3);
    EXPECT_EQ(g->leftcol, 5);
    EXPECT_EQ(g->rowtitles, (std::vector<std::string>{"Agriculture", "Mining", "3;3"}));
    EXPECT_TRUE(g->coltitles.empty());
    EXPECT_EQ(g->lines, 6);
    EXPECT_EQ(g->value(4, 1), showval(3, 6));

    ASSERT_EQ(runshow(v, "gdp -rt other.ttl"), 0);
    g = ShowFm;
    EXPECT_EQ(g->view, 'x');
    EXPECT_EQ(g->rowcount, 4);
    EXPECT_EQ(g->toprow, 1);
    EXPECT_EQ(g->leftcol, 2);
    EXPECT_EQ(g->rowtitles, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(g->value(6, 3), showval(5, 2));

    ASSERT_EQ(runshow(v, "flows c 1"), 0);
    EXPECT_EQ(ShowFm->rowcount, 4);
    EXPECT_EQ(ShowFm->value(1, 3), showval(0, 3 + 6));
}

TEST(VamShow, EditsReachTheFileThroughTheView) {
    TempFolder tmp;
    Captured cap;
    writetext("hist.vam", RawVam::build(1990, 1995, {{"flows", 3, 3, 0, 'm', "t", "t"}}, 6, showval));
    {
        VamFile v("hist", 1);
        showgridhook = editingwindow;
        hookcalls = 0;
        ASSERT_EQ(runshow(v, "flows y 1994"), 0);
        showgridhook = nullptr;
        EXPECT_EQ(hookcalls, 1);
        EXPECT_TRUE(hookmodal);
        EXPECT_TRUE(v.modified());
        EXPECT_EQ(v.gridedited, 'y');
        EXPECT_EQ(v.gridopen, 'n');
        EXPECT_EQ(v.viewat(1, 1), -5.0f);
        // An edit of a grid whose view has been replaced is not saved.
        ASSERT_EQ(runshow(v, "flows r 1"), 0);
        ASSERT_EQ(v.loadcmd("flows", 'c', 1), 0);
        ShowFm->setvalue(1, 1, 99.0f);
        EXPECT_EQ(ShowFm->save(), -1);
        EXPECT_EQ(ShowFm->setvalue(7, 1, 1.0f), -1);
    }
    EXPECT_EQ(ShowFm, nullptr);  // the bank took its grid with it
    const std::string b = readtext("hist.vam");
    const long D = 104 + 73 + 6;
    EXPECT_EQ(floatat(b, D + 4 * (9 * 4)), -5.0f);
    EXPECT_EQ(floatat(b, D + 4 * (9 * 4 + 1)), showval(4, 1));
}
