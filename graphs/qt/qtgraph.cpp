// Replay of pictures with QPainter, the Qt text metrics, the offscreen
// application of a program without a window, and the PNG, SVG and PDF files.
#include "graphs/qt/qtgraph.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "lang/output.h"
#include "graphs/wmf.h"
#include "platform/atomicfile.h"

namespace {
// Draws recorded pictures with QPainter, measures text with the same fonts, and writes graph
// files. replay walks the primitives in order, carrying pen, brush, font and alignment from one to
// the next, and exportgraph runs it on an image, SVG or PDF painter. qtfont serves both replay and
// the measurer, so layout and drawing agree on sizes. Fonts need an application object, which the
// measurer and exportgraph secure through ensureguiapp; a direct caller of replay must have one
// already.
QColor qcolor(int32_t c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

Qt::PenStyle qpenstyle(int s) {
    switch (s) {
    case PEN_DASH: return Qt::DashLine;
    case PEN_DOT: return Qt::DotLine;
    case PEN_DASHDOT: return Qt::DashDotLine;
    case PEN_DASHDOTDOT: return Qt::DashDotDotLine;
    case PEN_CLEAR: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle qbrushstyle(int s) {
    switch (s) {
    case BRUSH_CLEAR: return Qt::NoBrush;
    case BRUSH_HORIZONTAL: return Qt::HorPattern;
    case BRUSH_VERTICAL: return Qt::VerPattern;
    case BRUSH_FDIAGONAL: return Qt::FDiagPattern;
    case BRUSH_BDIAGONAL: return Qt::BDiagPattern;
    case BRUSH_CROSS: return Qt::CrossPattern;
    case BRUSH_DIAGCROSS: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// UTF-8 into a reused buffer, so that texts cost no allocation once it has grown.
void toqstring(std::string_view s, std::u16string& buf, QString& out) {
    utf8to16(s, buf);
    // Sized first, then filled in place; the cast relies on QChar being a single UTF-16 unit.
    out.resize(static_cast<qsizetype>(buf.size()));
    std::copy(buf.begin(), buf.end(), reinterpret_cast<char16_t*>(out.data()));
}
}  // namespace

QFont qtfont(const FontSpec& f) {
    const char* free = substitutefont(f.face);
    QFont font(QString::fromUtf8(free ? free : f.face.c_str()));
    // A negative height gives the em size directly, so only its sign is dropped.
    const int h = f.height < 0 ? -f.height : f.height;
    font.setPixelSize(std::max(1, h));
    if (f.height > 0) {
        // A positive height is the cell height: scale the em to fit it.
        const qreal cell = QFontMetricsF(font).height();
        // If a font of 36 pixels has a cell of 40, the em becomes 36 * 36 / 40 = 32.4, so 32, and
        // the cell comes out near 36.
        if (cell > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(h * h / cell))));
    }
    // Weight 0 means unspecified and becomes 400; others are held within 100 to 900.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight == 0 ? 400 : f.weight, 100, 900)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    return font;
}

void replay(const Picture& pic, QPainter& p, const QRectF& target) {
    p.save();
    p.translate(target.topLeft());
    // From here on coordinates are canvas units: a canvas 1500 wide on a target of 750 is drawn at
    // half scale.
    p.scale(target.width() / pic.width(), target.height() / pic.height());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBackground(QBrush(Qt::white));
    p.setBackgroundMode(Qt::OpaqueMode);

    // Fonts and their metrics, made once per picture rather than per text;
    // pens and brushes are made at their state changes, so that the lines,
    // rectangles and texts between them cost no allocation.
    std::vector<QFont> fonts;
    std::vector<QFontMetricsF> metrics;
    fonts.reserve(pic.fonts().size());
    for (const FontSpec& f : pic.fonts()) {
        fonts.push_back(qtfont(f));
        metrics.emplace_back(fonts.back());
    }
    QPen pen(Qt::black);
    QBrush brush(Qt::white);
    QPen textpen(Qt::black);
    uint32_t align = 0;
    int font = -1;
    // Set when the painter's pen may differ from pen. Lines and rectangles then install it just
    // before drawing, so pen changes with nothing drawn between them cost no setPen.
    bool pendirty = true;
    std::u16string u16;
    QString text;
    text.reserve(256);

    for (const Prim& x : pic.prims()) {
        switch (x.op) {
        case Op::Pen:
            // Flat caps keep the gaps of dashed lines open: round ones would lengthen a dash by
            // half the pen width at both ends.
            pen = QPen(qcolor(x.a), x.b, qpenstyle(x.c), x.c == PEN_SOLID ? Qt::RoundCap : Qt::FlatCap,
                       Qt::RoundJoin);
            // A cosmetic pen stays one device pixel wide whatever the scale.
            if (x.b == 0) pen.setCosmetic(true);
            pendirty = true;
            break;
        case Op::Brush:
            brush = QBrush(qcolor(x.a), qbrushstyle(x.b));
            p.setBrush(brush);
            break;
        case Op::BkMode:
            p.setBackgroundMode(x.a == BK_OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
            break;
        case Op::Font:
            font = x.a;
            p.setFont(fonts[static_cast<size_t>(font)]);
            break;
        case Op::TextColor:
            textpen = QPen(qcolor(x.a));
            break;
        case Op::TextAlign:
            align = static_cast<uint32_t>(x.a);
            break;
        case Op::Fill:
            // The third and fourth numbers are the opposite corner, not a size, hence the
            // subtractions.
            p.fillRect(QRectF(x.a, x.b, x.c - x.a, x.d - x.b), brush);
            break;
        case Op::Line:
            if (pendirty) p.setPen(pen), pendirty = false;
            p.drawLine(QLineF(x.a, x.b, x.c, x.d));
            break;
        case Op::Rect:
            if (pendirty) p.setPen(pen), pendirty = false;
            p.drawRect(QRectF(x.a, x.b, x.c - x.a, x.d - x.b));
            break;
        case Op::Pixel:
            p.fillRect(QRectF(x.a, x.b, 1, 1), qcolor(x.c));
            break;
        case Op::Text: {
            // No font has been selected yet, so there are no metrics to place the text with.
            if (font < 0) break;
            toqstring(pic.text(x), u16, text);
            const QFontMetricsF& fm = metrics[static_cast<size_t>(font)];
            const qreal w = fm.horizontalAdvance(text);
            qreal dx = 0;
            // The bits under mask 6 are compared together as one horizontal setting; any value but
            // centre and right starts the text at x.
            if ((align & 6) == ALIGN_CENTER) dx = -w / 2;
            else if ((align & 6) == ALIGN_RIGHT) dx = -w;
            // drawText places the baseline. With y 100, ascent 30 and descent 8, top alignment
            // puts it at 130 and bottom alignment at 92.
            const qreal dy = (align & ALIGN_BOTTOM) ? -fm.descent() : fm.ascent();
            p.setPen(textpen);
            // The text pen has replaced the line pen in the painter, so the next line or rectangle
            // must install its own again.
            pendirty = true;
            const int esc = pic.fonts()[static_cast<size_t>(font)].escapement;
            if (esc != 0) {
                p.save();
                p.translate(x.a, x.b);
                // Escapement counts tenths of a degree anticlockwise, while Qt turns clockwise:
                // 900 becomes -90 and the text reads upwards. Moving the origin first makes the
                // anchor the centre of rotation, and the alignment offsets turn with the text.
                p.rotate(-esc / 10.0);
                p.drawText(QPointF(dx, dy), text);
                p.restore();
            } else {
                p.drawText(QPointF(x.a + dx, x.b + dy), text);
            }
            break;
        }
        }
    }
    p.restore();
}

void ensureguiapp() {
    if (QCoreApplication::instance()) return;
    // Without a window the program paints offscreen, display or not.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does. The
    // platform variable has to be set before it is constructed.
    static int argc = 1;
    static char name[] = "kuvo";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

namespace {
QFontMetricsF metricsof(const FontSpec& f) {
    ensureguiapp();
    return QFontMetricsF(qtfont(f));
}
}  // namespace

int QtTextMeasurer::width(const FontSpec& f, std::string_view utf8) const {
    if (utf8.empty()) return 0;
    std::u16string u16;
    QString s;
    toqstring(utf8, u16, s);
    // Rounded once for the whole text: ten letters of 19.8 units give 198, where adding ten
    // rounded advances would give 200.
    return static_cast<int>(std::lround(metricsof(f).horizontalAdvance(s)));
}

int QtTextMeasurer::height(const FontSpec& f, std::string_view utf8) const {
    if (utf8.empty()) return 0;
    return static_cast<int>(std::lround(metricsof(f).height()));
}

int QtTextMeasurer::advance(const FontSpec& f, char32_t ch) const {
    // Building from UCS-4 makes a surrogate pair where the character needs one.
    const QString s = QString::fromUcs4(&ch, 1);
    return static_cast<int>(std::lround(metricsof(f).horizontalAdvance(s)));
}

int exportgraph(const Picture& pic, const std::string& path) {
    ensureguiapp();
    // A name without a dot gives an empty extension and so ends in the metafile branch, like any
    // extension not listed.
    std::string ext = path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.') + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const QRectF full(0, 0, GRAPH_W, GRAPH_H);
    bool ok = false;
    // Drawn into memory and written beside the old file, which it replaces
    // only when whole: a full disk leaves the old file as it was.
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    if (ext == "png" || ext == "jpg" || ext == "jpeg") {
        const bool jpeg = ext != "png";
        // JPEG comes from an image-format plugin of Qt, which an installation
        // may lack: say so rather than a bare failure to write.
        if (jpeg && !QImageWriter::supportedImageFormats().contains("jpeg")) {
            rprintf("Error:  this kuvo's Qt has no JPEG writer; save the graph as .png.\n");
            return -1;
        }
        QImage img(GRAPH_W, GRAPH_H, QImage::Format_RGB32);
        // A new QImage has undefined contents, and replay does not clear its target.
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&img);
            replay(pic, p, full);
        }
        // Lines and lettering blur at the default quality.
        ok = jpeg ? img.save(&buf, "JPEG", 92) : img.save(&buf, "PNG");
    } else if (ext == "svg") {
        QSvgGenerator gen;
        gen.setOutputDevice(&buf);
        gen.setSize(QSize(GRAPH_W, GRAPH_H));
        gen.setViewBox(QRect(0, 0, GRAPH_W, GRAPH_H));
        gen.setResolution(96);
        QPainter p;
        ok = p.begin(&gen);
        if (ok) {
            replay(pic, p, full);
            ok = p.end();
        }
    } else if (ext == "pdf") {
        QPdfWriter pdf(&buf);
        pdf.setResolution(96);
        // At 96 dots per inch the 1500 units are 396.875 mm, so a canvas unit is about one dot of
        // the page.
        pdf.setPageSize(QPageSize(QSizeF(GRAPH_W * 25.4 / 96, GRAPH_H * 25.4 / 96), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        ok = p.begin(&pdf);
        if (ok) {
            // Stretches to the size the painter reports for the page rather than assuming the
            // canvas size.
            replay(pic, p, QRectF(0, 0, p.viewport().width(), p.viewport().height()));
            ok = p.end();
        }
    } else {
        // Metafiles bypass the buffer: writewmf takes the path itself and its result is returned
        // unchanged.
        return writewmf(pic, path, graphmeasurer());
    }
    buf.close();
    if (ok) ok = writefileatomic(path, buf.data().constData(), static_cast<size_t>(buf.data().size()));
    if (!ok) {
        rprintf("Error:  cannot write the graph file %s.\n", path.c_str());
        return -1;
    }
    return 0;
}

const TextMeasurer& qtmeasurer() {
    // Static, so the pointer handed to the engine stays valid after this returns.
    static const QtTextMeasurer measurer;
    return measurer;
}

void installqtgraphs() {
    setgraphmeasurer(&qtmeasurer());
    setgraphexporter(exportgraph);
}
