// KGraph::draw and its helpers: one filled graph onto a canvas of 1500 x 1125
// units (background, titles, the rotated axis title, the box with its scale
// and time marks and labels, the series as lines, marks or bars, the legend
// row and the pending annotations). The order of the steps and every
// truncation matter: saved graphs and the tests' dumps depend on them.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "lang/options.h"
#include "lang/output.h"
#include "graphs/annotations.h"
#include "graphs/graphstate.h"
#include "graphs/kgraph.h"
#include "series/missing.h"
#include "series/safemath.h"

// Truncates toward zero, so 7.9 gives 7 and -7.9 gives -7. Converting a double outside the range
// of int is undefined in C++, hence the limits at 1e8 either way and the separate test for NaN,
// which would pass both comparisons and becomes 0.
int tocoord(double v) {
    constexpr double lim = 1e8;  // far outside any canvas, far inside an int
    if (std::isnan(v)) return 0;
    if (v > lim) return static_cast<int>(lim);
    if (v < -lim) return static_cast<int>(-lim);
    return static_cast<int>(v);
}

namespace {
constexpr int W = GRAPH_W, H = GRAPH_H;
// Integer divisions that fix the small units of the layout: on 1500 x 1125, mx is 1501 / 240 = 6,
// my is 1126 / 120 = 9, and gx and gy are both 1. Margins, mark sizes and tick lengths below are
// multiples of these.
constexpr int mx = (W + 1) / 240, my = (H + 1) / 120, gx = (W + 1) / 800, gy = (H + 1) / 600;

std::string fmtvalue(const std::string& fmt, double v) { return kformat(fmt.c_str(), v); }

void line(Canvas& cv, double x1, double y1, double x2, double y2) {
    cv.moveto(tocoord(x1), tocoord(y1));
    cv.lineto(tocoord(x2), tocoord(y2));
}

// Leaves the font selected on the canvas. The width and height measurements that follow depend on
// it, so its place among them matters.
void graphfontat(Canvas& cv, int points) {
    const GraphFont& gf = graphfont;
    cv.setfont(gf.name, points, gf.bold, gf.italic, gf.underline, gf.strikeout, gf.color, gf.charset);
}

// One line of the titles above the box as it is written, bottom-centred at
// W/2: its text, its size in points, and its bottom, height and width.
struct HeadLine {
    std::string text;
    int points = 0, bottom = 0, height = 0, width = 0;
};

// Cuts a text into lines no wider than room in the canvas font: at blanks,
// and inside a word only when the word alone is wider than room (never inside
// a UTF-8 sequence, and at least one character a line).
std::vector<std::string> wraptext(Canvas& cv, const std::string& text, int room) {
    std::vector<std::string> out;
    std::string cur;
    // Measures in whatever font is selected, so the caller must set the size before wrapping.
    auto fits = [&](const std::string& s) { return cv.textwidth(s) <= room; };
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // For the last word find returns npos, which the minimum turns into the end of the text.
        const size_t end = std::min(text.find(' ', at), text.size());
        std::string word = text.substr(at, end - at);
        at = end;
        if (!cur.empty() && fits(cur + " " + word)) {
            cur += " " + word;
            continue;
        }
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
        while (!fits(word)) {
            // The first character is taken without measuring it, so each pass removes something
            // from the word and the loop ends even when room is narrower than one character.
            size_t cut = 1;
            while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) ++cut;
            for (size_t next = cut; next < word.size();) {
                ++next;
                while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80) ++next;
                if (!fits(word.substr(0, next))) break;
                cut = next;
            }
            // Reached when a single character is left that is itself too wide; it is kept whole as
            // the current line.
            if (cut >= word.size()) break;
            out.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        cur = word;
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// A title fitted into room: the largest size from points down to least at
// which it takes one line, else wrapped at the size least.
std::vector<HeadLine> fittitle(Canvas& cv, const std::string& text, int points, int least, int room) {
    int p = points;
    // Measures after each change of size and ends with the font of size p still selected, which
    // wraptext and the heights and widths below then use. With H = 1125 a title goes from 45 down
    // to 32 at the least, a subtitle from 32 to 25. The zero bottom is filled in by draw when it
    // stacks the lines.
    for (graphfontat(cv, p); p > least && cv.textwidth(text) > room;) graphfontat(cv, --p);
    std::vector<HeadLine> out;
    for (const std::string& l : cv.textwidth(text) > room ? wraptext(cv, text, room) : std::vector<std::string>{text})
        out.push_back({l, p, 0, cv.textheight(l), cv.textwidth(l)});
    return out;
}
}  // namespace

void drawgridcross(Canvas& cv, int x, int y, int hx, int hy) {
    cv.moveto(x + hx, y);
    cv.lineto(x - hx, y);
    cv.moveto(x, y + hy);
    cv.lineto(x, y - hy);
}

void drawlabel(Canvas& cv, const std::string& text, int x, int y) {
    cv.settextalign(ALIGN_BOTTOM | ALIGN_LEFT);
    cv.textout(x, y, text);
}

void rotatedtext(Canvas& cv, int x, int y, const std::string& text, int height, const std::string& face,
                 uint32_t align) {
    cv.createfont(height, face, 900);
    cv.settextalign(align);
    cv.textout(x, y, text);
}

// Draws the two barbs of an arrow whose tip is (x2, y2) and whose tail is (x1, y1). With fw = 1500
// and fh = 1125 both axes scale by 375 units, so a barb is 0.08 * 375 = 30 units long. For a tip
// at (100, 100) and a tail straight to its left, the barbs start at (72, 111) and (72, 89).
void drawbarbs(Canvas& cv, int x1, int y1, int x2, int y2, double fw, double fh) {
    // The frame becomes a 4 x 3 box, so that barbs keep their angle on a
    // canvas of any proportions.
    const double sx = 4.0 / fw, sy = 3.0 / fh;
    // cb is the cosine of the angle between barb and shaft, about 22.5 degrees; L is the barb's
    // length in the 4 x 3 box.
    const double cb = 0.9238, L = 0.08;
    double vx[2], vy[2];
    // A vertical shaft has ux = 0, by which the general case divides, so its barbs are written
    // down directly. Coinciding points land here too and get barbs on the side of smaller y, with
    // no zero length to divide by.
    if (x1 == x2) {
        const double s = std::sqrt(1 - cb * cb);
        vy[0] = vy[1] = y1 > y2 ? cb : -cb;
        vx[0] = s;
        vx[1] = -s;
    } else {
        // u is the unit vector from the tip back to the tail. A barb v must satisfy u.v = cb and
        // |v| = 1; eliminating vx leaves a quadratic in vy whose two roots are the two barbs, and
        // D is the square root of its discriminant. As u has length 1, that discriminant equals 4
        // * ux * ux * (1 - cb * cb), which is not negative apart from rounding.
        double ux = (x1 - x2) * sx, uy = (y1 - y2) * sy;
        const double len = std::sqrt(ux * ux + uy * uy);
        ux /= len;
        uy /= len;
        const double D = std::sqrt(4 * ((uy * uy - 1) * cb * cb + ux * ux));
        vy[0] = (2 * cb * uy + D) * 0.5;
        vy[1] = (2 * cb * uy - D) * 0.5;
        vx[0] = (cb - uy * vy[0]) / ux;
        vx[1] = (cb - uy * vy[1]) / ux;
    }
    for (int i = 0; i < 2; ++i) {
        cv.moveto(tocoord(x2 + L * vx[i] / sx + 0.5), tocoord(y2 + L * vy[i] / sy + 0.5));
        cv.lineto(x2, y2);
    }
}

void drawarrowmark(Canvas& cv, int x1, int y1, int x2, int y2, double w, double h) {
    drawbarbs(cv, x1, y1, x2, y2, w, h);
}

// x is the left edge of the observation's slot and width the whole slot; the style's left and
// right are fractions of it. Series k uses linestyles[k + 1] because entry 0 belongs to the axes
// and the box. For a value below zero y lies under base, so the two edges come in either order.
void KGraph::drawbar(Canvas& cv, int k, double width, double x, double y, double base) {
    const LineStyle& ls = linestyles[k + 1];
    const double l = x + width * ls.left, r = x + width * ls.right;
    applyLineStyle(cv, ls);
    cv.setbrush(ls.color, ls.barfill);
    cv.rectangle(tocoord(l), tocoord(y), tocoord(r), tocoord(base));
    cv.setbrushcolor(graphbackcolor);
}

// The centre is passed as y, then x, the reverse of the other helpers; both are int, so a swapped
// call would still compile. Width 3 enlarges the mark by half, from 6 x 9 to 9 x 13.5 half-sizes.
// An unlisted mark draws nothing.
void KGraph::drawmark(Canvas& cv, int k, int y, int x, double hx, double hy) {
    const LineStyle& ls = linestyles[k + 1];
    if (ls.width == 3) {
        hx *= 1.5;
        hy *= 1.5;
    }
    auto seg = [&](double ax, double ay, double bx, double by) { line(cv, x + ax, y + ay, x + bx, y + by); };
    switch (ls.mark) {
    case '+':
        seg(hx, 0, -hx, 0);
        seg(0, hy, 0, -hy);
        break;
    case 's':
        cv.moveto(tocoord(x - hx), tocoord(y - hy));
        cv.lineto(tocoord(x + hx), tocoord(y - hy));
        cv.lineto(tocoord(x + hx), tocoord(y + hy));
        cv.lineto(tocoord(x - hx), tocoord(y + hy));
        cv.lineto(tocoord(x - hx), tocoord(y - hy));
        break;
    case 'x':
        seg(hx, hy, -hx, -hy);
        seg(hx, -hy, -hx, hy);
        break;
    case 'd':
        seg(0, -hy, -hx, 0);
        seg(hx, 0, 0, -hy);
        seg(0, hy, hx, 0);
        seg(-hx, 0, 0, hy);
        break;
    case '^':
        cv.moveto(x, tocoord(y - hy));
        cv.lineto(tocoord(x - hx), tocoord(y + hy));
        cv.lineto(tocoord(x + hx), tocoord(y + hy));
        cv.lineto(x, tocoord(y - hy));
        break;
    case 'v':
        cv.moveto(tocoord(x + hx), tocoord(y - hy));
        cv.lineto(tocoord(x - hx), tocoord(y - hy));
        cv.lineto(x, tocoord(y + hy));
        cv.lineto(tocoord(x + hx), tocoord(y - hy));
        break;
    default:
        break;
    }
}

// Each step feeds later ones: the bounds choose the formats, the formats the label widths, the
// widths x0 and dx, and the titles ytop, on which the scales rest. In a logarithmic graph mn and
// mxs hold logarithms until the left labels are written. A non-zero forecast skips missing values
// after the middle observation instead of breaking the line there.
int16_t KGraph::draw(int32_t formcolor, Canvas& cv, char m, char l, char s, int forecast) {
    const bool multi = m == 'y', lg = l == 'y', sc = s == 'y';

    // 1. Something to draw.
    if (!seriesadded_ || !datesset_ || lastseries_ < 0) {
        status_ = -1;
        return -1;
    }
    leftfmt_.clear();
    rightfmt_.clear();
    const int n = lastseries_ + 1;

    // 2. Observation bounds. The last index stops at the end of the series
    // arrays whatever the dates or the range say, so that no step reads
    // beyond them.
    int i0, i1, i2;
    if (obsrange_) {
        i0 = firstobs_, i1 = middleobs_, i2 = lastobs_;
    } else {
        i0 = first_.wsindex(), i1 = middle_.wsindex(), i2 = last_.wsindex();
    }
    i2 = std::min(i2, MAXOBS - 1);

    // 3. Scale bounds.
    double mn[KGRAPH_MAXSERIES] = {}, mxs[KGRAPH_MAXSERIES] = {}, scale[KGRAPH_MAXSERIES] = {};
    double vmin = 0, vmax = 0;
    if (vcount_ >= 2) {
        vmax = vr_[vcount_ - 1];
        vmin = vr_[0];
        if (lg) {
            // The limit is e * 1e-37, about 2.7e-37. It also stops zero and negative values before
            // the logarithm is taken.
            if (vmin < std::exp(1 - 37 * std::log(10.0))) {
                rprintf("Value in vertical range is too low (%f).\n", vmin);
                okbox("Value in vertical range is too low.");
                status_ = -1;
                return -1;
            }
            if (vmax > FLT_MAX) {
                rprintf("Value in vertical range is too large (%f).\n", vmax);
                okbox("Value in vertical range is too large.");
                status_ = -1;
                return -1;
            }
            // Only the range is converted here. The series values are compared with these bounds
            // as they come, so in a logarithmic graph value() has to deliver logarithms already.
            vmin = std::log(vmin);
            vmax = std::log(vmax);
        }
        for (int k = 0; k < n; ++k) mn[k] = vmin, mxs[k] = vmax;
    }
    // Must come before the scan below, which indexes the series from i0.
    if (i0 < 0) {
        rprintf("Error:  first observation preceeds start of workspace bank.\n");
        status_ = -1;
        return -1;
    }
    if (vcount_ < 2 || sc) {
        for (int k = 0; k < n; ++k) {
            // An axis with a range given by the user is not scanned: the vertical one was filled
            // above, and the second axis of a multi-axis or scatter graph is filled from hr_
            // below.
            if ((k == 0 && vcount_ >= 2) || (k == 1 && hcount_ >= 2)) continue;
            // A series with no value present keeps the bounds 0 and 0, which later gives it a
            // scale of 0.
            bool seen = false;
            for (int t = i0; t <= i2; ++t) {
                float v = value(k, t);
                if (ismissing(v)) continue;
                if (!seen) {
                    mn[k] = mxs[k] = v;
                    seen = true;
                } else {
                    mn[k] = std::min<double>(mn[k], v);
                    mxs[k] = std::max<double>(mxs[k], v);
                }
            }
        }
    }
    vmax = mxs[0];
    vmin = mn[0];
    if (!multi)
        for (int k = 0; k < n; ++k) vmax = std::max(vmax, mxs[k]), vmin = std::min(vmin, mn[k]);
    // A single range value sets only the bottom of the scale; the top still comes from the data.
    // With the value 0 and data from 12 to 40 the axis runs from 0 to 40.
    if (vcount_ == 1) {
        vmin = lg ? std::log(static_cast<double>(vr_[0])) : vr_[0];
        for (int k = 0; k < n; ++k) mn[k] = vmin;
    }
    // A plain graph has one scale for its series: with data from 10 to 20 and from 15 to 50, both
    // get 10 to 50. Multi-axis and scatter graphs keep bounds for each series.
    if (!multi && !sc)
        for (int k = 0; k < n; ++k) mn[k] = vmin, mxs[k] = vmax;
    if ((multi || sc) && hcount_ >= 2) mn[1] = hr_[0], mxs[1] = hr_[hcount_ - 1];

    // 4. Value formats.
    {
        // The decimals follow the length of the axis: 0 to 8 gets two, 0 to 50 one, 0 to 400 none.
        // In a logarithmic graph the length is still one of logarithms, so 1 to 10000 measures 9.2
        // and gets two.
        double d = mxs[0] - mn[0];
        leftfmt_ = d < 10 ? "%5.2f" : d < 100 ? "%5.1f" : "%5.0f";
        d = mxs[1] - mn[1];
        if (multi)
            rightfmt_ = d < 10 ? "%4.2f" : d < 100 ? "%4.1f" : "%3.0f";
        else if (sc)
            rightfmt_ = d < 10 ? "%.2f" : d < 100 ? "%.1f" : "%.0f";
        else
            rightfmt_ = leftfmt_;
    }

    // 12 (its count first). Observations across the box.
    int N = obsrange_ ? i2 - i0 + 1 : (last_ - first_) + 1;
    // N divides the width of the box below, so it must be at least 1; a scatter graph has no slots
    // and never divides by it.
    if (!sc && N < 1) {
        rprintf("Error:  no observations to graph.\n");
        status_ = -1;
        return -1;
    }

    // 5. Tick step.
    int span;
    // Counts observations for an observation range and otherwise whole years. Quarterly data from
    // 1980.1 to 2000.4 differ by 83 quarters, 83 / 4 = 20 years, so the step becomes 5. A span of
    // exactly 12 still has step 2.
    if (obsrange_) {
        span = i2 - i0;
    } else {
        int f = first_.frequency > 12 ? 365 : first_.frequency;
        span = (last_ - first_) / (f > 0 ? f : 1);
    }
    int step = 2;
    if (span > 12) step = 5;
    if (span > 40) step = 10;
    if (span > 80) step = 20;
    if (span > 120) step = 50;

    // 6. Background.
    graphbackcolor = formcolor;
    cv.setbrush(graphbackcolor, BRUSH_SOLID);
    cv.fillrect(0, 0, W, H);
    applyLineStyle(cv, linestyles[0]);
    cv.setpencolor(graphaxiscolor);

    // 7. Titles. A title or subtitle wider than the picture (less a margin
    // at each edge) is set in smaller type, down to the subtitle's size for
    // the title and the labels' size for the subtitle, and wrapped at blanks
    // when even that is too wide; the lines are stacked from the top of the
    // full-size title down, and the box starts below the last of them.
    const GraphFont& gf = graphfont;
    const int room = W - 2 * mx;
    graphfontat(cv, H / 35);
    // Measured at the subtitle's size before the title's font is selected; the height th below
    // needs the title's font.
    const bool subwide = cv.textwidth(subtitle_) > room;
    graphfontat(cv, H / 25);
    const int th = cv.textheight(title_);
    std::vector<HeadLine> heads;
    int ytop;
    if (!subwide && cv.textwidth(title_) <= room) {
        cv.settextalign(ALIGN_BOTTOM | ALIGN_CENTER);
        cv.textout(W / 2, H / 20 + 20, title_);
        heads.push_back({title_, H / 25, H / 20 + 20, th, cv.textwidth(title_)});
        // A title 45 high gives 76, the same as its bottom at H / 20 + 20. An empty title of
        // height 0 falls back to 56. A subtitle adds its own height.
        ytop = th > 0 ? static_cast<int>(th * 1.7) : H / 20;
        if (!subtitle_.empty()) {
            graphfontat(cv, H / 35);
            cv.settextalign(ALIGN_BOTTOM | ALIGN_CENTER);
            cv.textout(W / 2, H / 20 + th, subtitle_);
            heads.push_back({subtitle_, H / 35, H / 20 + th, cv.textheight(subtitle_), cv.textwidth(subtitle_)});
            ytop += cv.textheight(subtitle_);
        }
    } else {
        // Still measured in the title's full size, selected above; the next line changes the font.
        const int full = cv.textheight("Pg");
        graphfontat(cv, H / 35);
        const int subfull = cv.textheight("Pg");
        // Top of the first line, chosen so that a line of full size would end where an unwrapped
        // title does: with full = 45 it starts at 31 and ends at 76.
        int y = std::max(0, title_.empty() ? H / 20 - subfull : H / 20 + 20 - full);
        std::vector<HeadLine> lines;
        if (!title_.empty()) lines = fittitle(cv, title_, H / 25, H / 35, room);
        if (!subtitle_.empty())
            for (HeadLine& l : fittitle(cv, subtitle_, H / 35, H / 45, room)) lines.push_back(std::move(l));
        for (HeadLine& l : lines) {
            y += l.height;
            l.bottom = y;
            graphfontat(cv, l.points);
            cv.settextalign(ALIGN_BOTTOM | ALIGN_CENTER);
            cv.textout(W / 2, y, l.text);
            heads.push_back(std::move(l));
        }
        // The space the full-size title leaves below itself.
        ytop = std::max(H / 20, y + std::max(my, static_cast<int>(full * 1.7) - (H / 20 + 20)));
    }

    // 8. Vertical-axis title.
    int vx = 5;
    if (!vaxtitle_.empty()) {
        rotatedtext(cv, W / 90, H / 2, vaxtitle_, H / 25, "Times New Roman", ALIGN_CENTER | ALIGN_TOP);
        // The height is taken while the rotated title's font is selected, so it must precede the
        // change to the label font.
        vx = static_cast<int>(1.3 * cv.textheight(vaxtitle_));
    }

    // 9. Label font.
    cv.setfont(gf.name, H / 45, false, false, false, false, gf.color, gf.charset);

    // 10. Outside label widths.
    int lw = 0, rw = 0;
    if (vaxlab_ == 'o') {
        double hi = vcount_ > 2 ? vr_[vcount_ - 1] : mxs[0], lo = vcount_ > 2 ? vr_[0] : mn[0];
        lw = std::max(cv.textwidth(fmtvalue(leftfmt_, hi)), cv.textwidth(fmtvalue(leftfmt_, lo))) + mx;
        if (multi) {
            hi = hcount_ > 2 ? hr_[hcount_ - 1] : mxs[1];
            lo = hcount_ > 2 ? hr_[0] : mn[1];
            // The extra 3 * mx is the gap that the right labels keep from the box when they are
            // written outside it.
            rw = std::max(cv.textwidth(fmtvalue(rightfmt_, hi)), cv.textwidth(fmtvalue(rightfmt_, lo))) + 3 * mx;
        }
    }

    // 11. Bottom.
    const int tp = cv.textheight("Pg");
    const double half = tp * 0.5;
    // Without a legend 1.5 text heights remain for the horizontal labels, otherwise 3, to fit the
    // legend row as well. With tp = 25 the bottom is 1087 or 1050.
    const int bottom = legend_ == 'n' ? static_cast<int>(H - 1.5 * tp) : H - 3 * tp;

    // 12. Horizontal layout.
    double dx, off, x0;
    if (!sc) {
        const int a = W - vx - lw - rw;
        // dx is the width of one observation's slot. With vx = 5, inside labels and 83
        // observations, a is 1495, dx is 1494 / 83 = 18 and off is 0.5, so x0 is 5.5.
        dx = static_cast<double>(a - 1) / N;
        off = (a - dx * N) * 0.5;
        x0 = vx + off + lw;
    } else {
        x0 = vx + lw + 2 * mx;
        off = 0;
        dx = 0;
    }

    // The value labels at the top of the axes stay clear of the titles: a
    // title line reaching over one of them moves the top of the box down.
    double xend = x0 - dx;
    // Adds dx step by step exactly as the series loop does, so the right edge of the box carries
    // the same rounding as the x of the last slot. xend is that slot's left edge and xr its right
    // edge.
    for (int t = i0; t <= i2; ++t) xend += dx;
    const double xr = sc ? W - 2 * mx : xend + dx;
    {
        struct TopLabel {
            double left, right;
            double bottomoff;  // its bottom below ytop
        };
        std::vector<TopLabel> tops;
        const std::string lt =
            fmtvalue(leftfmt_, vcount_ > 2 ? static_cast<double>(vr_[vcount_ - 1]) : lg ? safeexp(mxs[0]) : mxs[0]);
        const double llx = vaxlab_ == 'o' ? vx + off : x0 + 4 * mx;
        // Position and offset repeat those used when the left labels are written, and the
        // multi-axis entry below repeats those of the right labels. Change them together, or the
        // clearance is computed for the wrong place.
        tops.push_back({llx, llx + cv.textwidth(lt), vcount_ > 2 && vaxlab_ == 'o' ? -1.0 : half + 1});
        if (multi) {
            const std::string top = fmtvalue(rightfmt_, mxs[1]), low = fmtvalue(rightfmt_, mn[1]);
            const int w = std::max(cv.textwidth(top), cv.textwidth(low));
            const double rx = vaxlab_ == 'o' ? xr + 3 * mx : xr - w - 3 * mx - 1;
            tops.push_back({rx, rx + cv.textwidth(top), half + 1});
        }
        constexpr int clear = 2;
        int down = 0;
        for (const HeadLine& h : heads) {
            if (h.text.empty()) continue;
            const double hl = W / 2 - h.width / 2.0, hr = hl + h.width;
            for (const TopLabel& t : tops) {
                // Example: ytop 76, tp 25 and an offset of 13.5 put the label's top at 89 - 25 =
                // 64. A title line above it ending at 76 needs 78, so the box moves down by 14.
                // The largest shift found is used once, before the scales are computed from ytop.
                const int labeltop = tocoord(ytop + t.bottomoff) - tp;
                if (t.left < hr && hl < t.right && labeltop < h.bottom + clear)
                    down = std::max(down, h.bottom + clear - labeltop);
            }
        }
        ytop += down;
    }

    // 13. Vertical (and, in a scatter graph, horizontal) scales.
    for (int k = 0; k < n; ++k) {
        // A range of zero length gets scale 0 instead of a division by zero, which puts its values
        // on the bottom line. In a scatter graph the odd series are horizontal and scale to the
        // width, the even ones to the height.
        const double d = mxs[k] - mn[k];
        if (sc && (k % 2) == 1)
            scale[k] = d != 0 ? ((W - 2 * mx) - x0) / d : 0;
        else
            scale[k] = d != 0 ? (bottom - ytop) / d : 0;
    }

    // 14. Zero height.
    const double zy = (mn[0] < 0 && 0 < mxs[0]) ? bottom + mn[0] * scale[0] : bottom;

    // 15. Series.
    for (int k = 0; k < n; k += sc ? 2 : 1) {
        // Scatter series come in pairs, vertical then horizontal; a last one without a partner is
        // not drawn.
        if (sc && k + 1 >= n) break;
        const LineStyle& ls = linestyles[k + 1];
        applyLineStyle(cv, ls);
        const uint8_t bstyle = ls.penstyle;  // the brush follows the pen style's number
        cv.setbrush(bstyle == BRUSH_CLEAR ? graphbackcolor : ls.color, bstyle);
        cv.setpencolor(ls.color);
        // Shifts the index into the horizontal series by the difference of the two starts.
        const int o = sc ? starts_[k] - starts_[k + 1] : 0;
        float prevv = 0.0f;
        int px = 0, py = 0;
        bool started = false;
        // Starts one slot early because the loop adds dx first; that way the continue statements
        // below cannot lose a step. x is the left edge of the slot, xp its centre.
        double x = x0 - dx;
        for (int t = i0; t <= i2; ++t) {
            x += dx;
            double xp = x + dx / 2;
            if (sc) xp = (value(k + 1, t + o) - mn[k + 1]) * scale[k + 1] + x0;
            const float v = value(k, t);
            // With the scale 4.8 and minimum -50, the value 100 lands at 1050 - 150 * 4.8 = 330.
            // Values outside the range are held at the edge of the box; 200 would give -150 and is
            // drawn at 90.
            double yv = bottom - (v - mn[k]) * scale[k];
            if (yv > bottom) yv = bottom;
            if (yv < ytop) yv = ytop;
            const int cx = tocoord(xp), cy = tocoord(yv);
            // Leading missing values draw nothing. The first value present sets a pixel and
            // becomes its own previous point, so the line to it has no length.
            if (!started) {
                if (ismissing(v)) continue;
                started = true;
                cv.setpixel(cx, cy, ls.color);
                px = cx, py = cy;
            }
            // Skipping leaves px, py and prevv untouched, so the next value present is joined to
            // the last one before the gap. Elsewhere a missing value is stored in prevv and breaks
            // the line on both sides.
            if (forecast && ismissing(v) && i1 > 0 && t > i1) continue;
            cv.moveto(cx, cy);
            if (!ismissing(v) && !ismissing(prevv) && ls.width != 0) cv.lineto(px, py);
            if (ls.mark == 'b' || ls.mark == 'f') {
                drawbar(cv, k, dx, x, yv, zy);
            } else if (ls.mark == '>') {
                if (t > i0) drawarrowmark(cv, px, py, cx, cy, W, H);
            } else if (!ismissing(v)) {
                drawmark(cv, k, cy, cx, mx, my);
            }
            px = cx, py = cy;
            prevv = v;
        }
    }

    // 16. Box.
    applyLineStyle(cv, linestyles[0]);
    cv.setbrush(linestyles[0].color, BRUSH_SOLID);
    cv.moveto(tocoord(x0), ytop);
    cv.lineto(tocoord(xr), ytop);
    cv.lineto(tocoord(xr), bottom);
    cv.lineto(tocoord(x0), bottom);
    cv.lineto(tocoord(x0), ytop);
    cv.setbrushcolor(graphbackcolor);

    // 17. Zero lines.
    if (tocoord(zy) != bottom && !multi) line(cv, xr, zy, x0, zy);
    if (sc && mn[1] < 0 && 0 < mxs[1]) {
        const double zx = x0 - mn[1] * scale[1];
        line(cv, zx, ytop, zx, bottom);
    }

    // 18. Vertical scale marks.
    double T[KGRAPH_MAXRANGE + 1] = {};
    // The middle label shows the arithmetic mean of the bounds, which on a logarithmic axis lies
    // above the centre. For 100 and 200 the mean 150 sits at ln 1.5 / ln 2 = 0.585 of the height;
    // the share used here is a fixed 0.58.
    const double ym = lg ? 0.58 * ytop + 0.42 * bottom : 0.5 * ytop + 0.5 * bottom;
    if (vcount_ > 2) {
        // T counts from 1: T[j + 1] is the height of vr_[j], with the ends set to the edges of the
        // box. The grid crosses and the left labels reuse these heights.
        T[1] = bottom;
        T[vcount_] = ytop;
        for (int j = 1; j <= vcount_ - 2; ++j) {
            const double val = lg ? std::log(static_cast<double>(vr_[j])) : vr_[j];
            T[j + 1] = bottom - (val - mn[0]) * scale[0];
            line(cv, x0, T[j + 1], x0 + 2 * mx, T[j + 1]);
            if (!multi) line(cv, xr, T[j + 1], xr - 2 * mx, T[j + 1]);
        }
    } else {
        line(cv, x0, ym, x0 + 2 * mx, ym);
        line(cv, xr, ym, xr - 2 * mx, ym);
    }

    // 19. Middle line.
    if (i1 > 0 && !sc) {
        // The line stands at the right edge of the middle observation's slot: for i0 = 10 and i1 =
        // 19 it is ten slots from x0.
        const double xm = x0 + (i1 + 1 - i0) * dx;
        line(cv, xm, bottom, xm, ytop);
    }

    // 20. Time marks.
    const int ts = static_cast<int>(1.5 * my), tl = 3 * my;
    const bool annual = !obsrange_ && first_.frequency == 1;
    const int per = obsrange_ ? 2 : first_.frequency == 12 ? 12 : first_.frequency == 4 ? 4 : 2;
    if (!sc) {
        bool anybar = false;
        for (int k = 0; k < n; ++k) anybar = anybar || linestyles[k + 1].mark == 'b';
        for (int t = i0; t <= i2; ++t) {
            const double xt = x0 + (t - i0) * dx;
            // The test on t takes index 0 of the workspace as the first period of a year; annual
            // data test the year itself against the label step.
            const bool islong = annual ? (first_.year + (t - i0)) % step == 0 : t % per == 0;
            if (!islong) {
                line(cv, xt, bottom, xt, bottom - ts);
                continue;
            }
            // When a series is drawn as bars, the long marks also reach below the box, where the
            // bars cannot cover them.
            line(cv, xt, anybar ? bottom + ts : bottom, xt, bottom - tl);
            if (!multi && vcount_ > 2 && t != i0 && t != i2)
                for (int j = 2; j <= vcount_ - 1; ++j) drawgridcross(cv, tocoord(xt), tocoord(T[j]), gx, gy);
        }
    }

    // 21. Left labels.
    const double lx = vaxlab_ == 'o' ? vx + off : x0 + 4 * mx;
    // The labels need plain values, so the bounds are turned back here. The series heights, the
    // zero line and T above needed the logarithms, so this cannot move up.
    if (lg) {
        const double lo = -37 * std::log(10.0), hi = 38 * std::log(10.0);
        for (int k = 0; k < n; ++k)
            for (double* b : {&mn[k], &mxs[k]}) {
                // Written as a negated test so that NaN is reported too. It only prints; the
                // conversion is made either way.
                if (!(*b > lo && *b < hi)) rprintf("Error:  in lgraph, cannot take exponential of %f.\n", *b);
                *b = safeexp(*b);
            }
    }
    if (vcount_ > 2) {
        for (int j = 0; j < vcount_; ++j) {
            double y = T[j + 1] - half - 1;
            if (vaxlab_ == 'i') {
                // Inside labels stay clear of the long time marks and below the top edge. With
                // bottom 1050, tl 27 and tp 25, y is at most 998 and the label's bottom at most
                // 1010.
                if (y > bottom - tl - tp) y = bottom - tl - tp;
                if (y <= ytop) y = ytop + 1;
            }
            drawlabel(cv, fmtvalue(leftfmt_, vr_[j]), tocoord(lx), tocoord(y + half));
        }
    } else {
        drawlabel(cv, fmtvalue(leftfmt_, mxs[0]), tocoord(lx), tocoord(ytop + half + 1));
        drawlabel(cv, fmtvalue(leftfmt_, (mxs[0] + mn[0]) * 0.5), tocoord(lx), tocoord(ym));
        drawlabel(cv, fmtvalue(leftfmt_, mn[0]), tocoord(lx), tocoord(bottom - 1 - half - tl));
    }

    // 22. Right labels of a multi-axis graph.
    if (multi) {
        const std::string top = fmtvalue(rightfmt_, mxs[1]), low = fmtvalue(rightfmt_, mn[1]);
        const int w = std::max(cv.textwidth(top), cv.textwidth(low));
        const double rx = vaxlab_ == 'o' ? xr + 3 * mx : xr - w - 3 * mx - 1;
        drawlabel(cv, top, tocoord(rx), tocoord(ytop + half + 1));
        if (hcount_ <= 2)
            drawlabel(cv, fmtvalue(rightfmt_, (mxs[1] + mn[1]) * 0.5), tocoord(rx), tocoord(ym));
        drawlabel(cv, low, tocoord(rx), tocoord(bottom - 1 - half - tl));
        for (int j = 1; j <= hcount_ - 2; ++j) {
            const std::string text = fmtvalue(rightfmt_, hr_[j]);
            const double y = bottom - (hr_[j] - mn[1]) * scale[1];
            // Inside the box each label ends the same distance from the right edge, so its own
            // width is used; outside, the labels share the left edge rx.
            const double x = vaxlab_ == 'o' ? rx : xr - cv.textwidth(text) - 3 * mx - 1;
            drawlabel(cv, text, tocoord(x), tocoord(y));
            line(cv, xr, y, xr - 2 * mx, y);
        }
    }

    // 23. Horizontal labels.
    const int ly = bottom + ts;
    if (datelabels_ == 'y' && !sc) {
        cv.settextalign(ALIGN_TOP | ALIGN_CENTER);
        auto put = [&](double x, const std::string& text) {
            const int hw = cv.textwidth(text) / 2 + 1;
            // Keeps a centred label on the canvas: a text 60 wide has hw = 31 and its centre stays
            // between 31 and 1469.
            x = std::clamp(x, static_cast<double>(hw), static_cast<double>(W - hw));
            cv.textout(tocoord(x), ly, text);
        };
        if (obsrange_) {
            for (int i = i0; i <= i2; ++i)
                if (i % step == 0) put(x0 + (i - i0 - 1) * dx + per * dx * 0.5, kformat("%d", i));
        } else {
            for (int y = first_.year; y <= last_.year; ++y) {
                if (y % step != 0) continue;
                // The first period of the year, even if the graph starts later in it. For
                // quarterly data from the third quarter of 1980 this is two slots left of x0, and
                // the shift of 4 * 0.5 = 2 slots towards the middle of the year brings the label
                // to x0.
                const KDate d(static_cast<short>(y), 1, first_.frequency > 12 ? 1 : 0, first_.frequency);
                const double shift = annual ? dx * 0.5 : per * dx * 0.5;
                char buf[KDATE_TEXTLEN];
                put(x0 + (d.wsindex() - i0) * dx + shift,
                    KDate(static_cast<short>(y), 1, 0, 1).format(buf, datestyle_));
            }
        }
    }
    if (sc) {
        const std::string low = fmtvalue(rightfmt_, mn[1]);
        const int hw = cv.textwidth(low) / 2 + 1;
        cv.settextalign(ALIGN_TOP | ALIGN_CENTER);
        // Centred under the left edge of the box unless half the text is wider than the space
        // there; then it moves right so that it starts on the canvas.
        cv.textout(hw >= x0 ? hw : tocoord(x0), ly, low);
        if (hcount_ <= 2) {
            const double xm = (xr + x0) * 0.5;
            cv.textout(tocoord(xm), ly, fmtvalue(rightfmt_, (mn[1] + mxs[1]) * 0.5));
            line(cv, xm, bottom - tl, xm, bottom);
        }
        cv.settextalign(ALIGN_TOP | ALIGN_RIGHT);
        cv.textout(tocoord(xr), ly, fmtvalue(rightfmt_, mxs[1]));
        cv.settextalign(ALIGN_TOP | ALIGN_CENTER);
        for (int j = 1; j <= hcount_ - 2; ++j) {
            const double x = x0 + (hr_[j] - mn[1]) * scale[1];
            cv.textout(tocoord(x), ly, fmtvalue(rightfmt_, hr_[j]));
            line(cv, x, bottom - 2 * my, x, bottom);
        }
    }

    // 24. Legend.
    if (legend_ == 'y') {
        cv.settextalign(ALIGN_TOP | ALIGN_LEFT);
        for (int k = 1; k <= n; ++k) {
            const LineStyle& ls = linestyles[k];
            // The legend divides the width right of x0 into n equal columns. A bar series writes
            // its text 55 units in to leave room for the sample bar, the others 5.
            const double x = ((W - mx) - x0) / n * (k - 1) + mx + x0;
            const std::string text = kformat(" %-17s", legends_[k - 1].substr(0, 100).c_str());
            cv.textout(tocoord(x + (ls.mark == 'b' ? 55 : 5)), H - tp - my, text);
            if (ls.mark == 'b') {
                drawbar(cv, k - 1, dx, x, H - tp, H);
            } else {
                applyLineStyle(cv, ls);
                line(cv, x - 10, H - half, x + 10, H - half);
                drawmark(cv, k - 1, tocoord(H - half), tocoord(x), mx, my);
            }
        }
    }

    // 25. Annotations.
    cv.setpen(graphannotcolor, 1, PEN_SOLID);
    cv.settextalign(ALIGN_BOTTOM | ALIGN_LEFT);
    drawanntexts(xr, x0, bottom, ytop, cv);
    drawannlines(xr, x0, bottom, ytop, cv);

    // 26.
    obsrange_ = 0;
    return status_;
}
