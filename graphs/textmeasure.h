// Text metrics of the graph drawing, behind one interface: the window program
// measures with the real fonts (graphs/qt), the tests and a program without Qt
// with the fixed-metric measurer below, whose numbers can be worked out by hand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "graphs/picture.h"

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Advance width of the text in canvas units (0 for the empty text).
    virtual int width(const FontSpec& f, std::string_view utf8) const = 0;
    // Height of a line of the text, the font's cell height (0 for the empty text).
    virtual int height(const FontSpec& f, std::string_view utf8) const = 0;
    // Advance of one character (a Unicode code point), for the metafile's
    // character spacing.
    virtual int advance(const FontSpec& f, char32_t ch) const = 0;
};

// Every character is em / 2 wide and a line is em high, em being the font's
// height as given (its magnitude, whatever the sign).
class FixedMeasurer final : public TextMeasurer {
public:
    int width(const FontSpec& f, std::string_view utf8) const override;
    int height(const FontSpec& f, std::string_view utf8) const override;
    int advance(const FontSpec& f, char32_t ch) const override;
    // Kept far below where a width of a long text could overflow.
    static int em(const FontSpec& f) {
        const int64_t h = f.height;
        return static_cast<int>(std::min<int64_t>(h < 0 ? -h : h, 1 << 16));
    }
};

// The free font that stands in for a typeface of the graph fonts, metric for
// metric: Courier and Courier New -> Liberation Mono, Times New Roman ->
// Liberation Serif, Arial -> Liberation Sans (names compared without regard to
// case), or null for another name, which is drawn as it is. The graph keeps the name the user
// chose; only drawing and measuring go through this table.
const char* substitutefont(std::string_view face);

// The measurer of the graphs the program draws: the fixed one until a real one
// is installed (a program hands its Qt measurer over with its services).
const TextMeasurer& graphmeasurer();
void setgraphmeasurer(const TextMeasurer* m);  // null: back to the fixed one
