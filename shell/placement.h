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

// Moves a window so that it lies wholly inside the area, shrinking it first
// to the area's size where it is larger: what a window that opens must do
// after its own placement, so that no part of it (a button, a title bar) is
// out of reach.
Rect keepInside(Rect r, const Rect& area);

// A window of that size centred in the area (its left and top kept inside
// the area when the window is the larger).
Rect centredIn(int width, int height, const Rect& area);

// The graph pause bar moved off the graph window, so that it hides none of
// the graph: from where it is, to just below the graph window, else just
// above it, else beside it (right, then left), whichever first lies inside
// the area; a graph window that leaves no room (maximised) keeps the bar
// where it is. The result lies inside the area.
Rect pauseOffGraph(const Rect& pause, const Rect& graph, const Rect& area);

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
