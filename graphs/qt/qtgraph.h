// The graphs' Qt side: a picture replayed onto any painter, stretched over a
// target rectangle (graph windows, printing, PNG, SVG and PDF files), and the
// text metrics of the real fonts. Linked into the kuvo program, never into the
// engine; the program hands its measurer, exporter and printer to the engine
// with its other services (spreadsheet/services.h).
#pragma once

#include <string>

#include "graphs/picture.h"
#include "graphs/textmeasure.h"

class QPainter;
class QRectF;
class QFont;

// Draws the picture stretched over target (canvas units scale to it).
void replay(const Picture& pic, QPainter& painter, const QRectF& target);

// The Qt font for a logical font, its face through the typeface table.
QFont qtfont(const FontSpec& f);

// Text metrics of the fonts the graphs are drawn with. Creates the offscreen
// application on first use when the program has none.
class QtTextMeasurer final : public TextMeasurer {
public:
    int width(const FontSpec& f, std::string_view utf8) const override;
    int height(const FontSpec& f, std::string_view utf8) const override;
    int advance(const FontSpec& f, char32_t ch) const override;
};

// A Qt application for painting and fonts: the program's own when it has one
// (the window), else a QGuiApplication on the offscreen platform, made once.
void ensureguiapp();

// Writes the picture as a PNG or JPEG (1500 x 1125), SVG or PDF file by the name's
// extension: 0, or -1 after printing why.
int exportgraph(const Picture& pic, const std::string& path);

// The one Qt measurer, for the program's services.
const TextMeasurer& qtmeasurer();

// Puts the Qt measurer and exporter back into the engine, for the tests that
// take them away to see the engine alone.
void installqtgraphs();
