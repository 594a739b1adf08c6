// The placement rules, the automatic font size and the settings corrections
// as tables; none of them needs a window.
#include <QTest>

#include "platform/ini.h"
#include "shell/placement.h"
#include "shell/settings.h"

class PlacementTest : public QObject {
    Q_OBJECT
private slots:
    void keepOnScreenTable() {
        struct Case { Rect in; int W, H; Rect want; };
        const Case cases[] = {
            {{0, 5000, 100, 100}, 1024, 738, {0, 728, 100, 100}},   // far below: 10 pixels stay
            {{0, 0, 100, 3}, 1024, 738, {0, 0, 100, 10}},           // too low a window
            {{0, 0, 5, 800}, 1024, 738, {0, 0, 10, 738}},           // too narrow, too high
            {{-500, -500, 100, 100}, 1024, 738, {-90, -90, 100, 100}},  // off the top left
            {{2000, 10, 2000, 50}, 1024, 738, {1014, 10, 1024, 50}},    // too wide and off the right
            {{20, 30, 400, 300}, 1024, 738, {20, 30, 400, 300}},        // already on screen
        };
        for (const Case& c : cases) {
            Rect got = keepOnScreen(c.in, c.W, c.H);
            QVERIFY2(got == c.want, qPrintable(QStringLiteral("%1,%2,%3,%4").arg(got.left).arg(got.top)
                                                   .arg(got.width).arg(got.height)));
        }
    }

    // A window brought back by the Window menu lands wholly on its own screen.
    void windowMenuBringsBackWholeOnItsScreen() {
        struct Case { Rect in, area, want; };
        const Rect screen{0, 0, 1280, 1024};
        const Rect right{1280, 0, 1024, 768};  // a second screen beside the first
        const Case cases[] = {
            {{3000, 3000, 600, 400}, screen, {680, 624, 600, 400}},     // far off: into the corner
            {{-700, -50, 600, 400}, screen, {0, 0, 600, 400}},          // off the top left
            {{1000, 900, 600, 400}, screen, {680, 624, 600, 400}},      // partly off: the least move
            {{20, 30, 600, 400}, screen, {20, 30, 600, 400}},           // already whole: stays
            {{100, 100, 2000, 1500}, screen, {0, 0, 1280, 1024}},       // larger: shrunk to the area
            {{3000, 3000, 600, 400}, right, {1704, 368, 600, 400}},     // its own screen, not 0,0
            {{0, 0, 600, 400}, right, {1280, 0, 600, 400}},
        };
        for (const Case& c : cases) {
            const Rect got = keepInside(c.in, c.area);
            QVERIFY2(got == c.want, qPrintable(QStringLiteral("%1,%2,%3,%4").arg(got.left).arg(got.top)
                                                   .arg(got.width).arg(got.height)));
        }
    }

    // A window that opens lies wholly on its screen (here 1280 x 1024 with a
    // work area below a 30-pixel panel), whatever place it was given.
    void keepInsideTable() {
        const Rect area{0, 30, 1280, 994};
        struct Case { Rect in, want; };
        const Case cases[] = {
            {{640, 977, 732, 47}, {548, 977, 732, 47}},    // the pause bar off the right edge
            {{-50, 0, 300, 200}, {0, 30, 300, 200}},        // off the left and above the work area
            {{1200, 1000, 300, 200}, {980, 824, 300, 200}}, // off the bottom right
            {{10, 40, 2000, 1500}, {0, 30, 1280, 994}},     // larger than the area: shrunk to it
            {{100, 100, 400, 300}, {100, 100, 400, 300}},   // inside already
        };
        for (const Case& c : cases) {
            const Rect got = keepInside(c.in, area);
            QVERIFY2(got == c.want, qPrintable(QStringLiteral("%1,%2,%3,%4").arg(got.left).arg(got.top)
                                                   .arg(got.width).arg(got.height)));
        }
        QCOMPARE(centredIn(400, 300, Rect{0, 0, 1280, 1024}), (Rect{440, 362, 400, 300}));
        QCOMPARE(centredIn(1400, 300, Rect{0, 0, 1280, 1024}), (Rect{0, 362, 1400, 300}));
    }

    // The pause bar leaves the graph window visible: its first-run place
    // (over the bottom of the graph window in the bottom-right quarter) moves
    // above the graph; a graph at the top sends it below; a graph filling the
    // screen leaves it where it was, inside the screen.
    void pauseOffGraphTable() {
        const Rect screen{0, 0, 1280, 1024};
        struct Case { Rect pause, graph, want; };
        const Case cases[] = {
            {{640, 977, 732, 47}, {640, 512, 640, 512}, {548, 465, 732, 47}},
            {{640, 977, 400, 47}, {640, 512, 640, 512}, {640, 465, 400, 47}},
            {{10, 300, 400, 47}, {0, 0, 800, 320}, {10, 320, 400, 47}},          // below
            {{0, 500, 400, 47}, {0, 0, 800, 1024}, {800, 500, 400, 47}},         // beside: full height
            {{100, 100, 400, 47}, {0, 0, 1280, 1024}, {100, 100, 400, 47}},      // maximised graph
            {{100, 100, 400, 47}, {600, 600, 300, 300}, {100, 100, 400, 47}},    // apart already
        };
        for (const Case& c : cases) {
            const Rect got = pauseOffGraph(c.pause, c.graph, screen);
            QVERIFY2(got == c.want, qPrintable(QStringLiteral("%1,%2,%3,%4").arg(got.left).arg(got.top)
                                                   .arg(got.width).arg(got.height)));
        }
    }

    void autoFontSizeTable() {
        const int table[][2] = {{0, 7}, {599, 7}, {600, 8}, {699, 8}, {700, 10}, {779, 10}, {780, 12}, {3000, 12}};
        for (auto& row : table) QCOMPARE(autoFontSize(row[0]), row[1]);
    }

    void sizeFromScreenWidth() {
        QCOMPARE(mainSizeFromScreen(800), (Rect{0, 0, 454, 570}));
        QCOMPARE(mainSizeFromScreen(1920), (Rect{0, 0, 1089, 1368}));
    }

    void correctionsOfStoredPlaces() {
        struct Case { const char* ini; Rect main; EditorPlace editor; Rect graph; int caTop, caLeft; };
        const Case cases[] = {
            // No file: half the work area at the left, graph in the bottom-right quarter.
            {"", {0, 0, 640, 1024}, {640, 1024, 0, 640}, {640, 512, 640, 512}, 977, 640},
            {"[Placement]\nWidth=5000\nHeight=500\nTop=3\nLeft=4\n", {0, 3, 640, 500}, {640, 500, 3, 640},
             {640, 512, 640, 512}, 977, 640},
            {"[Placement]\nWidth=300\nHeight=5000\nTop=-1\nLeft=1280\n", {0, 0, 640, 1024},
             {640, 1024, 0, 640}, {640, 512, 640, 512}, 977, 640},
            {"[Editor Placement]\nWidth=800\nHeight=2000\nTop=5\nLeft=-5\n", {0, 0, 640, 1024},
             {640, 1024, 0, 640}, {640, 512, 640, 512}, 977, 640},
            // A graph window reaching below the work area puts the pause dialog at the bottom.
            {"[Graph Placement]\nWidth=300\nHeight=600\nTop=900\nLeft=10\nCATop=5\nCALeft=6\n", {0, 0, 640, 1024},
             {640, 1024, 0, 640}, {10, 900, 300, 600}, 977, 6},
            {"[Graph Placement]\nWidth=300\nHeight=200\nTop=100\nLeft=10\nCATop=5\n", {0, 0, 640, 1024},
             {640, 1024, 0, 640}, {10, 100, 300, 200}, 5, 10},
        };
        for (const Case& c : cases) {
            IniFile ini;
            ini.parse(c.ini);
            Settings s;
            loadsettings(s, ini, 1280, 1024);
            QVERIFY2(s.main == c.main, c.ini);
            QVERIFY2(s.editor == c.editor, qPrintable(QStringLiteral("%1 %2 %3 %4 %5").arg(c.ini).arg(s.editor.width)
                                                          .arg(s.editor.height).arg(s.editor.top).arg(s.editor.left)));
            QVERIFY2(s.graph == c.graph, c.ini);
            QCOMPARE(s.pauseTop, c.caTop);
            QCOMPARE(s.pauseLeft, c.caLeft);
        }
    }

    void fontStylesAndEditorDefaults() {
        IniFile ini;
        ini.parse("[Results]\nFontName=Arial\nBold=1\nItalic=0\nUnderline=1\nStrikeOut=1\nBackColor=-5\n"
                  "[Graph Settings]\nItalic=1\n");
        Settings s;
        loadsettings(s, ini, 1280, 1024);
        QVERIFY(s.results.bold && !s.results.italic && s.results.underline && s.results.strikeout);
        QVERIFY(s.graphFont.italic && !s.graphFont.bold);
        // The editor font starts as the results font as read, the editor colour as the pane's.
        QCOMPARE(s.editorFont.name, std::string("Arial"));
        QCOMPARE(s.editorColor, -5);
        QCOMPARE(fontSubstitute("Arial"), std::string("Arial"));
        QCOMPARE(fontSubstitute("FIXEDSYS"), fontSubstitute("Courier"));
    }

    void configFolderAndDialogRule() {
        QCOMPARE(configDirFrom("/x/conf", "/home/u"), std::string("/x/conf/kuvo"));
        QCOMPARE(configDirFrom(nullptr, "/home/u"), std::string("/home/u/.config/kuvo"));
        QCOMPARE(configDirFrom("relative", "/home/u"), std::string("/home/u/.config/kuvo"));
        QVERIFY(wantsConfigDialog("/home/u/desktop/x", "/opt/kuvo/bin", "/home/u"));
        QVERIFY(wantsConfigDialog("/opt/kuvo/bin", "/opt/kuvo/bin", "/home/u"));
        QVERIFY(wantsConfigDialog("/home/u", "/opt/kuvo/bin", "/home/u"));
        QVERIFY(!wantsConfigDialog("/home/u/work", "/opt/kuvo/bin", "/home/u"));
    }
};

QTEST_APPLESS_MAIN(PlacementTest)
#include "placement_test.moc"
