// The graph commands: graph (plot, g, mgraph, lgraph, sgraph) collects its
// series, draws one KGraph into a new current graph and shows it; gname,
// gsave, gprint and printer name, save and print that graph.
#include "graphs/graphcmd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lang/alloc.h"
#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "graphs/graphstate.h"
#include "graphs/kgraph.h"
#include "graphs/textmeasure.h"
#include "graphs/wmf.h"
#include "platform/fpu.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "regression/regress.h"
#include "series/getseries.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/random.h"
#include "series/rhs.h"
#include "series/workspace.h"

int16_t bpredflag = 0;
GraphVectorAlloc graphvector = fvector;

namespace {
const char kTooManySeries[] = "Too many series in the graph command\n";
const char kScatter[] = "\nError:  Cannot have more than two series in scatter plot.\n";
const char kTempFailed[] = "Error:  in temporary series in graph routine.\n";
const char kBadExpr[] = "\nError:  invalid expression in graph command.\n";
const char kFdates[] = "fdates inconsistent with the frequency of the series.\n";
const char kFirstDate[] = "First date is before beginning of workspace bank.\n";
const char kSecondDate[] = "Second date too far into the future.\n";
const char kThirdDate[] = "Third date too far into the future.\n";
const char kUnrecognized[] = "Unrecognized element\n";
const char kNoFreq1[] = "Cannot graph a series with no specified frequency.\n";
const char kNoFreq2[] = "Use freq <series_name> <frequency> to set frequency of a series.\n";
const char kNoFreq3[] = "or use dfreq <frequency> to set a default frequency.\n";
const char kUntitled[] = "Untitled Graph";

GraphPrinter printer = nullptr;


// A token that ends the element list without being an element.
bool endoflist(int kind) {
    return kind == TK_EOL || kind == TK_EOF || kind == TK_ABORT || kind == CMD_CONTINUE || kind == CMD_BREAK ||
           kind == CMD_ESC;
}

// A KDate comparison that holds: the comparisons give -1 when the years agree
// and the frequencies differ, which says nothing about the order.
bool holds(int cmp) { return cmp == 1; }

// The temporary series a command made, deleted from the workspace on every
// way out together with the floating-point flags of its arithmetic.
class TempSeries {
public:
    TempSeries() = default;
    TempSeries(const TempSeries&) = delete;
    TempSeries& operator=(const TempSeries&) = delete;
    ~TempSeries() {
        for (const std::string& n : names_)
            if (wsbank) wsbank->deleteser(n.c_str());
        fpclear();
        host().focusCommandBox();
    }
    void add(const std::string& n) { names_.push_back(n); }

private:
    std::vector<std::string> names_;
};

// Two vectors of the expression element, freed on every way out.
struct ExprVectors {
    float* a = nullptr;
    float* b = nullptr;
    ExprVectors() {
        a = graphvector(0, MAXOBS - 1);
        if (a) b = graphvector(0, MAXOBS - 1);
    }
    ~ExprVectors() {
        if (b) free_fvector(b, 0);
        if (a) free_fvector(a, 0);
    }
    ExprVectors(const ExprVectors&) = delete;
    ExprVectors& operator=(const ExprVectors&) = delete;
    bool ok() const { return a && b; }
};

bool seriesexists(const char* name) { return getseries(name, nullptr, nullptr, nullptr, 0) == 0; }

// The name of a temporary series: boo_temp, or eight random letters while the
// name is taken (a series of the user's is never overwritten).
std::string tempname() {
    std::string n = "boo_temp";
    while (seriesexists(n.c_str())) {
        n.assign(8, 'a');
        for (char& c : n) c = static_cast<char>('a' + runtimerand.next() % 26);
    }
    return n;
}

// Reads "( expression )" after its parenthesis into a temporary series of the
// workspace: its name in name and its text in legend, 0; or -1 after a message.
int exprelement(CmdSource* src, std::string& name, std::string& legend, TempSeries& temps) {
    ExprVectors v;
    if (!v.ok()) return CMD_ERR;  // the allocator has said why; nothing was written
    const float fill = missmode == 'n' ? 0.0f : MISSING;
    FdatesGuard fdguard;
    int i0 = fdatek[0].wsindex();
    const bool firstinws = i0 >= 0;
    if (i0 < 0) i0 = 0;
    int i1 = fdatek[1].wsindex();
    if (i1 < 0) i1 = nobs;

    char text[LINEBUF_SIZE];
    text[0] = 0;
    char* cursor = text;
    const int r = rhs(v.a, src, cursor, text + sizeof text);
    if (r == CMD_ERR || r == CMD_ESC) {
        rprintf("%s", kTempFailed);
        return CMD_ERR;
    }
    if (r != RHS_RPAREN) {
        rprintf("%s", kBadExpr);
        return CMD_ERR;
    }
    if (firstinws && curfreq != 0 && curfreq != fdatek[0].frequency) {
        rprintf("%s", kFdates);
        okcancel("Bad fdates", "");
        return CMD_ERR;
    }
    legend = text;
    if (!legend.empty()) legend.pop_back();  // the closing parenthesis
    if (legend.size() > 100) legend.resize(100);
    name = tempname();
    if (curfreq == 0 && firstinws) curfreq = fdatek[0].frequency;
    if (curfreq == 0) curfreq = dfreq;
    for (int t = 0; t < MAXOBS; ++t) v.b[t] = (t < i0 || t > i1) ? fill : v.a[t];
    wssetfreq(curfreq);
    if (!wsbank || wsbank->addser(name.c_str(), v.b, 'y', -1) < 0) return CMD_ERR;
    temps.add(name);
    return 0;
}

// One graph date from a number: the gdates value i and its date.
void takedate(int i, double number, KDate& d) {
    gdates[i] = static_cast<float>(number);
    d.setfloat(gdates[i]);
}

}  // namespace

void aligngraphdates(KDate& first, KDate& middle, KDate& last, int g) {
    const int f = first.frequency;
    if (f != g && f > 0 && g > 0) {
        if (f < g) {
            const int q = g / f;
            first.period = static_cast<uchar>((first.period - 1) * q + 1);
            middle.period = static_cast<uchar>(middle.period * q);
            last.period = static_cast<uchar>(last.period * q);
        } else {
            const int q = f / g;
            first.period = static_cast<uchar>((first.period - 1) / q + 1);
            middle.period = static_cast<uchar>((middle.period - 1) / q + 1);
            last.period = static_cast<uchar>((last.period - 1) / q + 1);
        }
    }
    if (g > 0) first.frequency = middle.frequency = last.frequency = static_cast<uchar>(g);
}

namespace {

// An observation number of a ':' range, truncated; values beyond the series
// arrays are held at their ends, which the drawing then clips to.
int16_t obsnumber(const char* tok, bool negative) {
    double x = std::strtod(tok, nullptr);
    if (negative) x = -x;
    if (std::isnan(x)) x = 0;
    x = std::clamp(std::trunc(x), -1.0, static_cast<double>(MAXOBS - 1));
    return static_cast<int16_t>(x);
}
}  // namespace

CmdStatus graphcmd(CmdSource* src, char m, char l, char s) {
    FILE* in = fpof(src);
    TempSeries temps;
    KDate first, middle, last;
    first.setfloat(gdates[0]);
    middle.setfloat(gdates[1]);
    last.setfloat(gdates[2]);
    std::vector<float> values(MAXOBS);

    KGraph g;
    g.clear();
    g.setoptions(titlebuf, subtitlebuf, vaxtitlebuf, legend, vaxlab, legendpos, vrangecount, hrangecount, vrange,
                 hrange);

    int count = -1;
    KDate laststart;
    bool obsrange = false;
    int16_t obsfirst = 0, obslast = 0;
    char tok[LINEBUF_SIZE];
    char subtext[LINEBUF_SIZE];

    // One named series (or a temporary one) into the graph.
    auto addnamed = [&](const char* name, const std::string& legendtext) -> int {
        ++count;
        if (count >= KGRAPH_MAXSERIES) {
            rprintf("%s", kTooManySeries);
            return CMD_ERR;
        }
        if (s == 'y' && count > 1) {
            rprintf("%s", kScatter);
            return CMD_ERR;
        }
        subtext[0] = 0;
        if (getseries(name, values.data(), subtext, src, 1, subtext + sizeof subtext) != 0) return CMD_ERR;
        const int freq = curfreq != 0 ? curfreq : 1;
        laststart = KDate(static_cast<short>(wsbaseyear), static_cast<uchar>(wsfirstmonth),
                          static_cast<uchar>(freq == 13 ? 1 : 0), static_cast<uchar>(freq));
        g.addseries(legendtext, laststart, values.data(), MAXOBS);
        return 0;
    };

    bool ended = false;
    while (!ended) {
        const int kind = gettoken(tok, in, 0, 78);
        if (endoflist(kind)) break;
        if (kind == TK_WORD) {
            if (addnamed(tok, tok) != 0) return CMD_ERR;
        } else if (kind == '(') {
            std::string name, legendtext;
            if (exprelement(src, name, legendtext, temps) != 0) return CMD_ERR;
            if (addnamed(name.c_str(), legendtext) != 0) return CMD_ERR;
        } else if (kind == '*') {
            int n = 0;
            if (gettoken(tok, in, 0, 78) == TK_NUMBER)
                n = std::atoi(tok);
            else
                ungettoken();
            auto numbered = [n](const char* root) {
                return n > 0 ? std::string(root) + std::to_string(n) : std::string(root);
            };
            const int base = count + 1;
            const std::string names[3] = {numbered("predic"), numbered("depvar"), numbered("bpred")};
            const int nnames = bpredflag != 0 ? 3 : 2;
            for (int k = 0; k < nnames; ++k) {
                subtext[0] = 0;
                if (getseries(names[k].c_str(), values.data(), subtext, src, 1, subtext + sizeof subtext) != 0)
                    return CMD_ERR;
                laststart = KDate(static_cast<short>(wsbaseyear), static_cast<short>(wsfirstmonth), curfreq);
                g.addseries(names[k], laststart, values.data(), MAXOBS);
                ++count;
            }
            first.setfloat(rdates[0]);
            middle.setfloat(rdates[1]);
            last.setfloat(rdates[2]);
            static const char* const shorthand[3] = {"Predicted", "Actual", "BasePred"};
            for (int k = 0; k < nnames; ++k) g.setlegend(shorthand[k], static_cast<int16_t>(base + k));
        } else if (kind == ':') {
            // Signed: a first index before the workspace is refused when drawn,
            // not read as the '-' and the digits of two indexes.
            bool negative = false;
            int k = getsignedtoken(tok, in, 78, negative);
            obsfirst = endoflist(k) ? 0 : obsnumber(tok, negative);
            if (!endoflist(k)) k = getsignedtoken(tok, in, 78, negative);
            obslast = endoflist(k) ? 0 : obsnumber(tok, negative);
            obsrange = true;
            ended = true;
        } else if (kind == TK_NUMBER) {
            takedate(0, std::strtod(tok, nullptr), first);
            // Dates typed in another frequency than the series' (annual dates for
            // a quarterly series) are compared as they will be drawn: in the
            // series' frequency, the first date from its first period and the
            // others to their last.
            auto asdrawn = [&](const KDate& d, bool isfirst) {
                if (laststart.frequency == 0) return d;
                KDate a = d, b = d, c = d;
                aligngraphdates(a, b, c, laststart.frequency);
                return isfirst ? a : c;
            };
            if (holds(asdrawn(first, true) < laststart)) {
                rprintf("%s", kFirstDate);
                return CMD_ERR;
            }
            const KDate end = laststart + nobs;
            // The third date: a number, or the middle date again.
            auto readthird = [&](int k3) -> int {
                if (k3 == TK_NUMBER) {
                    takedate(2, std::strtod(tok, nullptr), last);
                    if (holds(asdrawn(last, false) >= end)) {
                        rprintf("%s", kThirdDate);
                        return CMD_ERR;
                    }
                } else {
                    last = middle;
                    gdates[2] = last.tofloat();
                }
                return 0;
            };
            int k = gettoken(tok, in, 0, 78);
            if (k == TK_NUMBER) {
                takedate(1, std::strtod(tok, nullptr), middle);
                if (holds(asdrawn(middle, false) >= end)) {
                    rprintf("%s", kSecondDate);
                    return CMD_ERR;
                }
                k = gettoken(tok, in, 0, 78);
                if (readthird(k) != 0) return CMD_ERR;
            } else if (endoflist(k)) {
                last = middle;
                gdates[2] = last.tofloat();
            } else {
                k = gettoken(tok, in, 0, 78);
                if (readthird(k) != 0) return CMD_ERR;
            }
            ended = true;
        } else if (kind != TK_STRING && std::strlen(tok) == 1) {
            // A comma or any other single character between elements.
        } else {
            rprintf("%s", kUnrecognized);
            return CMD_ERR;
        }
    }

    if (count < 0) return CMD_OK;
    if (laststart.frequency == 0) {
        rprintf("%s%s%s", kNoFreq1, kNoFreq2, kNoFreq3);
        return CMD_ERR;
    }
    aligngraphdates(first, middle, last, laststart.frequency);
    if (obsrange)
        g.setobsrange(obsfirst, 0, obslast);
    else
        g.setdates(laststart, first, middle, last, '4');

    const std::string caption = titlebuf.empty() ? std::string(kUntitled) : titlebuf;

    {
        PictureCanvas cv(graphmeasurer());
        const int16_t r = g.draw(host().graphWindowColor(), cv, m, l, s, forecastmode);
        curgraph = cv.finish();
        graphshift = 'y';
        if (r == -1) return CMD_ERR;
    }

    CmdStatus result = CMD_OK;
    if (zipflag != 'y') {
        host().showGraph(caption);
        if ((src && src->fp) || listmode == 'y') {
            int r;
            do {
                r = host().pauseOnGraph();
            } while (r == 5);
            if (r == 2) result = CMD_ESC;
        }
        // Printed as gprint prints: a job that cannot be written fails the
        // command, so that a running script stops (the graph is drawn).
        if (autoprint == 'y' && printcurgraph() != 0 && result == CMD_OK) result = CMD_ERR;
    }
    ++graphnumber;
    return result;
}

CmdStatus graphcmd(CmdSource* src, const CmdEntry& e) {
    return graphcmd(src, static_cast<char>(e.k1), static_cast<char>(e.k2), static_cast<char>(e.k3));
}

CmdStatus gnamecmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char tok[LINEBUF_SIZE];
    const int k = gettoken(tok, in, 0, 78);
    if (endoflist(k)) return CMD_OK;
    graphname.assign(tok, std::min(std::strlen(tok), MAXGRAPHNAME));
    graphnumber = 0;
    const int k2 = gettoken(tok, in, 0, 78);
    if (k2 == TK_NUMBER)
        graphnumber = std::atoi(tok);
    else if (!endoflist(k2))
        ungettoken();
    return CMD_OK;
}

namespace {
// gsave's file name: a quoted name as it stands, anything else up to the next
// blank, so that sub/g.png, ../g.png and 2024.png are names like g.png. The
// token reader alone would end the name at the '/' or after the digits and
// leave the rest of it to be read as a command. Returns the token's kind,
// TK_WORD for a name read on.
int gsavename(std::string& name, FILE* in) {
    char tok[LINEBUF_SIZE];
    const int k = gettoken(tok, in, 0, LINEBUF_SIZE);
    name = tok;
    if (k == TK_STRING || endoflist(k)) return k;
    for (;;) {
        const int c = chop(in);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c <= 0 || c == 18 || c == 27) {
            if (c > 0) unchop(c);
            break;
        }
        name += static_cast<char>(c);
    }
    return TK_WORD;
}

// The formats a graph is saved in, by the extension of the file name.
constexpr const char* kGsaveExtensions[] = {"wmf", "png", "svg", "pdf", "jpg", "jpeg"};

bool gsaveextension(const std::string& ext) {
    for (const char* e : kGsaveExtensions)
        if (ext == e) return true;
    return false;
}

}  // namespace

CmdStatus gsavecmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    std::string name;
    const int k = gsavename(name, in);
    if ((k != TK_WORD && k != TK_STRING) || name.empty()) {
        rprintf("Usage: gsave <filename>\n");
        rprintf("Do NOT include the .WMF extension in the filename.\n");
        rprintf("Example: gsave test\n");
        return CMD_ERR;
    }
    // The last component as typed (a script may write Windows paths): a name
    // without an extension is a metafile and gets .WMF, an extension picks
    // the format, and a name that ends in a folder is no file at all.
    const size_t cut = name.find_last_of("/\\");
    const std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    if (last.empty() || last == "." || last == "..") {
        rprintf("Error:  %s names a folder, not a file; the graph is not saved.\n", name.c_str());
        return CMD_ERR;
    }
    const size_t dot = last.find_last_of('.');
    std::string file = name;
    if (dot == std::string::npos || dot == 0) {
        file += ".WMF";
    } else {
        std::string ext = last.substr(dot + 1);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!gsaveextension(ext)) {
            rprintf("Error:  cannot save a graph as %s; name a .wmf, .png, .svg, .pdf or .jpg file"
                    " (a name without an extension gets .WMF).\n",
                    name.c_str());
            return CMD_ERR;
        }
    }
    if (!curgraph) {
        rprintf("Error:  no graph to save.\n");
        return CMD_ERR;
    }
    const std::string path = hostpath(file);
    if (isfolder(file)) {
        rprintf("Error:  %s names a folder, not a file; the graph is not saved.\n", file.c_str());
        return CMD_ERR;
    }
    return savegraph(*curgraph, path) == 0 ? CMD_OK : CMD_ERR;
}

int printcurgraph() {
    if (!printer) loadlateparts();
    if (!printer) {
        rprintf("Error:  this kuvo cannot print graphs.\n");
        return -1;
    }
    return printer(curgraph.get());
}

void setgraphprinter(GraphPrinter p) { printer = p; }

// A print job that cannot be written is a failed write: its message, and an
// error status that stops a running script.
CmdStatus gprintcmd(CmdSource*, const CmdEntry&) { return printcurgraph() == 0 ? CMD_OK : CMD_ERR; }

CmdStatus printercmd(CmdSource*, const CmdEntry&) { return CMD_OK; }
