// Where the windows of the shell go: the rules that keep a window on the
// screen and that correct the places read from the settings file. They are
// pure functions of a rectangle and the screen's work area so that they can
// be checked against tables without a display.
#pragma once

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Moves and shrinks a window so that at least 10 pixels of it stay on the
// work area (W x H, origin 0,0) at each edge.
Rect keepOnScreen(Rect r, int W, int H);

// A window brought back by the Window menu: shrunk to the area when larger,
// then moved the least that puts it wholly inside the area (which need not
// start at 0,0: a screen beside another).
Rect wholeOnArea(Rect r, const Rect& area);

// The main window's size from the screen width before any settings are read:
// f = width x 0.00125 as a 32-bit float, height f x 570, width f x 454.
Rect mainSizeFromScreen(int screenWidth);

// The results text size when Auto Font Size is checked, by client width.
int autoFontSize(int clientWidth);

// Corrections of the places read from the settings file.
Rect placeMain(Rect r, int W, int H);
Rect placeGraph(Rect r, int W, int H);
// The graph pause dialog: top and left default to meeting the graph window's
// bottom-left corner; a graph window reaching below the work area puts the
// dialog at the bottom. hasTop/hasLeft say whether the file held the key.
struct PausePlace { int top, left; };
PausePlace placePause(const Rect& graph, int pauseHeight, bool hasTop, int top, bool hasLeft, int left, int H);
// New editor windows; the stored values are unsigned, so a negative one in
// the file counts as very large.
struct EditorPlace {
    unsigned width, height, top, left;
    bool operator==(const EditorPlace&) const = default;
};
EditorPlace placeEditor(EditorPlace e, const Rect& main, int W, int H);

// The graph window's place recorded at exit when it is maximised or
// minimised, from the full screen size; also the pause dialog's top and left.
struct GraphExitPlace { Rect graph; int pauseTop, pauseLeft; };
GraphExitPlace graphPlaceNotNormal(int SW, int SH);
