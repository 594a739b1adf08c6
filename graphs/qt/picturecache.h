// A picture painted stretched over a window, kept as an image between paints:
// a repaint of an unchanged window is then a copy instead of a replay of
// every primitive, which for a large graph takes many frames.
#pragma once

#include <cstdint>
#include <memory>

#include "graphs/picture.h"

class QPainter;

class PictureCache {
public:
    PictureCache();
    ~PictureCache();
    // Paints pic (null: nothing) stretched over w x h logical pixels at the
    // painter's origin on the background colour (red + 256 green + 65536
    // blue); replays it only when the picture or the size changed.
    void paint(QPainter& painter, const Picture* pic, int w, int h, double dpr, int32_t background);
    // Paints the kept image stretched over w x h without a replay (a window
    // being resized, until it settles); false when there is none.
    bool paintstretched(QPainter& painter, int w, int h) const;
    // Whether the last paint replayed the picture. Checking that the picture
    // is unchanged costs one pass over its primitives, far below a replay.
    bool replayed() const { return replayed_; }

private:
    struct Image;
    std::unique_ptr<Image> img_;
    // A copy of the picture last replayed: a new graph may take the old
    // one's place in memory, so only its contents tell whether it changed.
    Picture kept_;
    bool have_ = false;
    bool replayed_ = false;
};

// Paints pic through the cache onto an offscreen window image of w x h, as a
// window's paint does (for the benchmark of repaints).
void paintoffscreen(PictureCache& cache, const Picture& pic, int w, int h);
