// The annotation editor's repaint.
#include "graphs/qt/annpaint.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include "graphs/annfile.h"
#include "graphs/qt/picturecache.h"
#include "graphs/qt/qtgraph.h"

// Repaints the editor's client area in layers: white, the picture, then the lines and texts. The
// overlay is built first, because that pass also tells whether the picture is wanted and yields
// the rewritten document. The offscreen variant runs the same code on an image reused while the
// size stays the same.
bool paintannotations(QPainter& painter, PictureCache& cache, const Picture* pic, const std::string& picname,
                      std::string& doc, int w, int h, bool resizing) {
    painter.fillRect(QRect(0, 0, w, h), Qt::white);
    if (doc.empty() || w <= 0 || h <= 0) return false;
    bool shown = false;
    std::string rebuilt;
    const std::unique_ptr<Picture> drawn = annotationOverlay(doc, picname, w, h, rebuilt, shown);
    doc = std::move(rebuilt);
    // The stretched image is tried only during a resize; if the cache cannot supply it, the full
    // paint runs.
    if (shown && pic && !(resizing && cache.paintstretched(painter, w, h)))
        cache.paint(painter, pic, w, h, painter.device()->devicePixelRatioF(), 0xFFFFFF);
    replay(*drawn, painter, QRectF(0, 0, w, h));
    return true;
}

void paintannotationsoffscreen(PictureCache& cache, const Picture* pic, const std::string& picname,
                               std::string& doc, int w, int h, bool resizing) {
    static QImage window;
    if (window.size() != QSize(w, h)) window = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&window);
    paintannotations(p, cache, pic, picname, doc, w, h, resizing);
}
