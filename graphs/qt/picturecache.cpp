// The kept image of a painted picture.
#include "graphs/qt/picturecache.h"

#include <QImage>
#include <QPainter>

#include "graphs/qt/qtgraph.h"

// Keeps the last replayed picture as an image and copies that to the window while nothing has
// changed. paint compares pixel size, background and the picture's contents with what it kept,
// replays on a difference, then stores all three for the next call. paintstretched depends on an
// earlier paint having left an image.
struct PictureCache::Image {
    QImage image;
    int32_t background = 0;
};

PictureCache::PictureCache() : img_(std::make_unique<Image>()) {}
PictureCache::~PictureCache() = default;

namespace {
bool samepicture(const Picture& a, const Picture& b) {
    if (a.size() != b.size() || a.width() != b.width() || a.height() != b.height() || a.fonts() != b.fonts())
        return false;
    const std::vector<Prim>& pa = a.prims();
    const std::vector<Prim>& pb = b.prims();
    for (size_t i = 0; i < pa.size(); ++i) {
        const Prim& x = pa[i];
        const Prim& y = pb[i];
        if (x.op != y.op || x.a != y.a || x.b != y.b || x.c != y.c || x.d != y.d) return false;
        // A text's characters lie outside the four numbers compared above, so two texts of equal
        // position fields can still differ.
        if (x.op == Op::Text && a.text(x) != b.text(y)) return false;
    }
    return true;
}
}  // namespace

void PictureCache::paint(QPainter& painter, const Picture* pic, int w, int h, double dpr, int32_t background) {
    replayed_ = false;
    if (!pic) {
        // Dropping the image makes paintstretched return false and forces a replay for the next
        // picture.
        img_->image = QImage();
        have_ = false;
        return;
    }
    // The image is sized in device pixels, rounded to nearest: 333 logical pixels at a ratio of
    // 1.5 are 499.5, so 500.
    const QSize px(static_cast<int>(w * dpr + 0.5), static_cast<int>(h * dpr + 0.5));
    if (!have_ || img_->image.size() != px || background != img_->background || !samepicture(*pic, kept_)) {
        img_->image = QImage(px, QImage::Format_ARGB32_Premultiplied);
        img_->image.setDevicePixelRatio(dpr);
        img_->image.fill(QColor(background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF));
        QPainter ip(&img_->image);
        replay(*pic, ip, QRectF(0, 0, w, h));
        ip.end();
        img_->background = background;
        if (&kept_ != pic) kept_ = *pic;
        have_ = true;
        replayed_ = true;
    }
    painter.drawImage(QPointF(0, 0), img_->image);
}

bool PictureCache::paintstretched(QPainter& painter, int w, int h) const {
    if (!have_ || img_->image.isNull()) return false;
    painter.drawImage(QRectF(0, 0, w, h), img_->image);
    return true;
}

void paintoffscreen(PictureCache& cache, const Picture& pic, int w, int h) {
    static QImage window;
    if (window.size() != QSize(w, h)) window = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&window);
    cache.paint(p, &pic, w, h, 1.0, 0xFFFFFF);
}
