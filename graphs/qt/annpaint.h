// One repaint of the annotation editor's client area: the document replayed
// from memory (and rewritten from what it draws), over the picture its
// picture record names, which the cache keeps as an image between paints.
// Apart from the window, so that the benchmark repaints without a widget.
#pragma once

#include <string>

#include "graphs/picture.h"

class PictureCache;
class QPainter;

// Paints white, then the picture (when doc's picture record is picname)
// and the lines and texts of doc over w x h; doc becomes the document as
// written back. While resizing, the picture's kept image is stretched
// instead of replayed (a replay of a large graph takes many frames); the
// lines and texts are always drawn exactly. Whether anything was replayed
// (doc not empty).
bool paintannotations(QPainter& painter, PictureCache& cache, const Picture* pic, const std::string& picname,
                      std::string& doc, int w, int h, bool resizing = false);

// The same onto an offscreen window image of w x h (for the benchmark).
void paintannotationsoffscreen(PictureCache& cache, const Picture* pic, const std::string& picname,
                               std::string& doc, int w, int h, bool resizing = false);
