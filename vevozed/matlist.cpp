// The matrix listing of \matlist: for each sector of the list, its part of
// the configuration's identity term by term (what it sells, or what it buys
// in the first term), with every alternative's values over the table's date
// columns, printed through the ordinary table printer.
#include "vevozed/matlist.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "matrix/vamfile.h"
#include "platform/console.h"
#include "series/databank.h"
#include "series/missing.h"
#include "vevozed/globals.h"
#include "vevozed/tableline.h"
#include "vevozed/titlefile.h"

namespace vz {

namespace {

constexpr double kTiny = 1e-10;

// The result serves as bound for arrays of kMaxAlternatives elements, so it is kept within 1 and
// that number; without a table it is 1.
int altCountOf(const TableLine* t) {
    const int n = t ? t->altCount : 1;
    return n < 1 ? 1 : n > kMaxAlternatives ? kMaxAlternatives : n;
}

// Null when the alternative's bank is not a VAM file; the users of the result test for that.
VamFile* vamOf(int a) { return dynamic_cast<VamFile*>(altBanks[a]); }

// The first vector term of a sector opens the section of final demand.
bool firstVectorSection = true;

// A listed row holds the file's years after kLeadYears missing ones, and the
// alternatives' starts move back as far while it is printed: a table date
// before or after the years of the VAM file then shows the missing value, as
// a date without data does in any other row, not 0.
constexpr int kLeadYears = 500;

// Shifts the starts for as long as the object lives, and must go with values stored by placeYear.
// A start of 1990 becomes 1490, and year 1 at index 500 is again 1990. It cannot be copied, as the
// copy's end would put the starts back while the row is still being printed.
class LeadYears {
public:
    LeadYears(TableLine* t, int alts) : t_(t), alts_(alts) {
        for (int a = 0; a < alts_; ++a) {
            kept_[a] = t_->altStart[a];
            t_->altStart[a].year -= kLeadYears;
        }
    }
    ~LeadYears() {
        for (int a = 0; a < alts_; ++a) t_->altStart[a] = kept_[a];
    }
    LeadYears(const LeadYears&) = delete;
    LeadYears& operator=(const LeadYears&) = delete;

private:
    TableLine* t_;
    int alts_;
    KDate kept_[kMaxAlternatives];
};

// Year y (from 1) of a row goes to its place after the lead years; the rest stays missing.
void placeYear(std::vector<float>& dst, int y, float v) {
    // Year 1 goes to index 500. A year beyond the table's kAltValues places is dropped.
    const long i = kLeadYears + y - 1;
    if (i >= 0 && i < kAltValues) dst[static_cast<size_t>(i)] = v;
}

}  // namespace

// Takes its term from the configuration's current part, so setPart must be called before a MatList
// is made.
MatList::MatList(MatListStruc& c) : config(c) {
    const IdentityEntry& e = c.entries[c.part];
    op = static_cast<char>(e.op);
    vector = e.vector;
    matrix = e.matrix;
    altCount_ = c.altCount;
    for (int a = 0; a < altCount_; ++a) banks[a] = vamOf(a);
    values_.assign(static_cast<size_t>(altCount_), {});
    sums.assign(static_cast<size_t>(altCount_), {});
}

// Fills the values of every alternative for sector s and chooses the rows to list. The choice is
// made on the first alternative alone, so that all of them show the same rows. The configuration's
// sector totals must be loaded before, since the cutoff divides by them.
int MatList::load(int s) {
    const int sector = s;
    for (int a = 0; a < altCount_; ++a) {
        VamFile* file = banks[a];
        if (!file || !file->isopen()) {
            conPrintf("Error in loading data\n");
            return -1;
        }
        const MatListStruc::VectorCopy* v = config.vectorOf(a, file, vector);
        if (!v) return -1;
        std::vector<float>& out = values_[static_cast<size_t>(a)];
        if (matrix < 0) {
            // A vector term lists the sector itself.
            if (sector < 1 || sector > v->width) {
                conPrintf("Error in loading data\n");
                return -1;
            }
            width_[a] = 1;
            years_[a] = v->years;
            out.resize(static_cast<size_t>(v->years) + 1);
            for (int y = 1; y <= v->years; ++y)
                out[static_cast<size_t>(y - 1)] =
                    v->values[static_cast<size_t>(y - 1) * static_cast<size_t>(v->width) + static_cast<size_t>(sector - 1)];
            if (a == 0) {
                selected.assign(1, sector);
                const std::vector<float>& T = config.sectorTotals;
                // Gives 1 if the year's share of the total passes the cutoff, 0 if not and -1 if
                // the total is nil. With a rate of 0.05 and a total of 100, a value of 8 passes
                // and 3 does not.
                auto keeps = [&](int y) {
                    const double total = y < static_cast<int>(T.size()) ? T[static_cast<size_t>(y)] : 0.0;
                    if (std::fabs(total) < kTiny) return -1;  // not tested
                    return std::fabs(out[static_cast<size_t>(y - 1)] / total) - cutoffRate >= kTiny ? 1 : 0;
                };
                bool kept = false;
                if (cutoffYear >= 0) {
                    // Turns the calendar year into the file's year number: 1995 in a file from
                    // 1990 is year 6. A chosen year outside the data, or one with a nil total,
                    // keeps the row; without a chosen year, one year that passes is needed.
                    const int y = cutoffYear - static_cast<int>(file->getFirstYear()) + 1;
                    kept = y < 1 || y > v->years || keeps(y) != 0;
                } else {
                    for (int y = 1; y <= v->years && !kept; ++y) kept = keeps(y) == 1;
                }
                if (!kept) selected.clear();
            }
            continue;
        }
        // A matrix term: the sector's row (its sales) or column (its
        // purchases), one read a year, as flows with the term's vector.
        const char view = matlistByRow ? 'r' : 'c';
        // The matrix number belongs to the first alternative's directory, so the other files are
        // searched by name, and the type is checked again in each of them.
        const char* name = config.vam ? config.vam->getName(matrix) : nullptr;
        const int own = name ? file->find(name) : -1;
        const char type = own >= 0 ? file->getType(own) : 0;
        if ((type != 'm' && type != 'p') || file->loadcmd(name, view, static_cast<float>(sector)) != 0 ||
            !file->loaded()) {
            conPrintf("Error in loading data\n");
            return -1;
        }
        const int width = file->viewwidth(), years = file->viewlines();
        const float* data = file->loadeddata();
        out.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(years));
        width_[a] = width;
        years_[a] = years;
        if (matlistFlows) {
            for (int y = 1; y <= years && y <= v->years; ++y) {
                const float* mult = &v->values[static_cast<size_t>(y - 1) * static_cast<size_t>(v->width)];
                float* row = &out[static_cast<size_t>(y - 1) * static_cast<size_t>(width)];
                // By row, each coefficient is multiplied by the vector's element for its own
                // column; by column, the whole column is multiplied by the one element of the
                // sector. Row coefficients 0.1 and 0.2 with a vector of 50 and 100 give flows of 5
                // and 20.
                if (matlistByRow) {
                    for (int i = 0; i < width && i < v->width; ++i) row[i] *= mult[i];
                } else {
                    const float m = sector <= v->width ? mult[sector - 1] : 0.0f;
                    for (int i = 0; i < width; ++i) row[i] *= m;
                }
            }
        }
        // Summed over the full width before the cutoff, so the SUM line also covers the rows left
        // out of the listing. Slot 0 stays 0, as the years count from 1.
        std::vector<float>& sum = sums[static_cast<size_t>(a)];
        sum.assign(static_cast<size_t>(years) + 1, 0.0f);
        for (int y = 1; y <= years; ++y) {
            double total = 0;
            const float* row = &out[static_cast<size_t>(y - 1) * static_cast<size_t>(width)];
            for (int i = 0; i < width; ++i) total += row[i];
            sum[static_cast<size_t>(y)] = static_cast<float>(total);
        }
        // Runs after the multiplication, because for flows the cutoff compares finished flows with
        // the sector total.
        if (a == 0 && applyCutoff() != 0) return -1;
    }
    return 0;
}

// Chooses the elements of the first alternative that reach the cutoff, as a share of the sector
// total for flows, or by the coefficient itself otherwise. Flows of 5 and 20 with a total of 100
// and a rate of 0.1 leave only element 2.
int MatList::applyCutoff() {
    if (values_.empty() || values_[0].empty() || width_[0] < 1) {
        conPrintf("Matrix/Vector must be loaded to do %s\n", "cutoff");
        return -1;
    }
    const int width = width_[0], years = years_[0];
    const std::vector<float>& x = values_[0];
    const std::vector<float>& T = config.sectorTotals;
    std::vector<char> chosen(static_cast<size_t>(width), 0);
    auto total = [&](int y) { return y < static_cast<int>(T.size()) ? static_cast<double>(T[static_cast<size_t>(y)]) : 0.0; };
    // Only sets marks and clears none, so over several years one year above the rate is enough for
    // an element to be listed.
    auto testYear = [&](int y) {
        const double d = matlistFlows ? total(y) : 1.0;
        const float* row = &x[static_cast<size_t>(y - 1) * static_cast<size_t>(width)];
        for (int i = 0; i < width; ++i)
            if (std::fabs(row[i] / d) - cutoffRate > kTiny) chosen[static_cast<size_t>(i)] = 1;
    };
    if (cutoffYear >= 0) {
        const int y = cutoffYear - static_cast<int>(banks[0]->getFirstYear()) + 1;
        // When the chosen year gives nothing to test against, all elements are listed rather than
        // none.
        if (y < 1 || y > years || (matlistFlows && std::fabs(total(y)) < kTiny))
            std::fill(chosen.begin(), chosen.end(), 1);
        else
            testYear(y);
    } else {
        // A year whose sector total is nil gives no share to test, and
        // selects nothing of its own.
        for (int y = 1; y <= years; ++y)
            if (!matlistFlows || std::fabs(total(y)) > kTiny) testYear(y);
    }
    selected.clear();
    for (int i = 0; i < width; ++i)
        if (chosen[static_cast<size_t>(i)]) selected.push_back(i + 1);
    return 0;
}

void MatList::print(TableLine* t, int matrixTermNo) {
    const int W = t->fieldWidth * t->columnCount + t->titleWidth;
    const bool gdata = t->gdata != 0;
    // Tells whether the lines of all alternatives and n more would run into the bottom margin.
    // Output as gdata has no pages, so it is not full at any time.
    auto pageFull = [&](int n) {
        return !gdata && pageLine + t->altCount + n > t->pageLength - t->bottomMargin;
    };
    const int slot = matrixTermNo < kTitleSlots ? matrixTermNo : 0;
    // Title slot 0 belongs to the identity's left side, the others to the matrix terms in order.
    // By row the heading names the seller from slot 0 and the rows are the buyers; by column the
    // two change places.
    TitleFile* headTitles = (matlistByRow ? config.titles[0] : config.titles[slot]).get();
    TitleFile* rowTitles = (matlistByRow ? config.titles[slot] : config.titles[0]).get();
    const std::string label = config.part < static_cast<int>(config.labels.size())
                                  ? config.labels[static_cast<size_t>(config.part)]
                                  : std::string();
    const bool isMatrix = matrix >= 0;
    const int s = config.sector;

    if (!matlistFlows) t->matlistRows = 1;
    // Returns before firstVectorSection is cleared, so the heading of final demand is left for the
    // next vector term that does have a row.
    if (!isMatrix && selected.empty()) return;
    bool nonzeroSum = false;
    if (isMatrix && !sums.empty())
        for (float v : sums[0]) nonzeroSum = nonzeroSum || v != 0.0f;

    char buf[kTitleBuf];
    std::string heading = noSectionTitles ? "" : matlistByRow ? "Seller: " : "Buyer : ";
    if (headTitles && headTitles->getTitle(buf, s)) heading += buf;
    auto centred = [&](const std::string& text) {
        if (gdata)
            t->printComment(text);
        else
            t->printCentered(text, W);
    };
    auto continuedPage = [&] {
        t->newPage();
        t->printCentered(heading + " (Continued)", W);
        t->printDates();
    };

    // The first term opens the sector with its heading and dates. It asks for 7 or 8 further lines
    // so that the headings do not stand alone at the foot of a page.
    if (config.part == 1) {
        if (pageFull(isMatrix ? 8 : 7)) {
            t->newPage();
        } else if (!gdata) {
            t->rowTitle.clear();
            t->textRow = 1;
            t->printRow();
        }
        if (gdata) {
            t->printComment(heading);
        } else {
            t->printCentered(heading, W);
            t->printDates();
        }
    } else if (pageFull(1)) {
        continuedPage();
    }

    std::string section = noSectionTitles ? "" : matlistByRow ? "Sales to " : "Purchases from ";
    section += isMatrix ? label : std::string("Other Final Demand");
    if (isMatrix || firstVectorSection) {
        if (pageFull(3)) t->newPage();
        if (gdata)
            t->printComment(section);
        else if (!noSectionTitles && !selected.empty())
            t->printCentered(section, W);
        if (!isMatrix) firstVectorSection = false;
    }

    t->centerRow = 0;
    t->textRow = 0;
    const float sign = op == '-' ? -1.0f : 1.0f;
    const float divisor = t->divisor;
    for (size_t r = 0; r < selected.size(); ++r) {
        const int e = selected[r];
        if (pageFull(0)) {
            continuedPage();
            if (!noSectionTitles) t->printCentered(r == 0 ? section : section + " (Continued)", W);
        }
        if (isMatrix) {
            if (rowTitles && rowTitles->getTitle(buf, e)) t->rowTitle = buf;
        } else {
            t->rowTitle = label;
        }
        for (int a = 0; a < altCount_; ++a) {
            std::vector<float>& dst = t->altValues[a];
            // Filled anew for each row, so that years this alternative lacks show as missing and
            // not with values of the row before.
            dst.assign(kAltValues, MISSING);
            const std::vector<float>& src = values_[static_cast<size_t>(a)];
            const int width = width_[a];
            const int column = isMatrix ? e : 1;
            for (int y = 1; y <= years_[a] && y <= kAltValues; ++y) {
                float v = column <= width ? sign * src[static_cast<size_t>(y - 1) * static_cast<size_t>(width) +
                                                       static_cast<size_t>(column - 1)]
                                          : 0.0f;
                if (divisor != 1.0f) v /= divisor;
                placeYear(dst, y, v);
            }
        }
        // Lives until the end of this round, so a page opened at the top of the next one finds the
        // table's own starts.
        LeadYears lead(t, altCount_);
        if (gdata) {
            const char* vname = config.vam ? config.vam->getName(isMatrix ? matrix : vector) : "";
            // The sector takes at least three digits to keep it apart from the element: matrix m,
            // sector 3, element 12 gives m00312.
            std::string name = isMatrix ? strPrintf("%s%03d%d", vname, s, e) : strPrintf("%s%d", vname, s);
            t->printGdataRow(name.c_str());
        } else {
            t->printRow();
        }
    }

    if (nonzeroSum && !noSubtotals) {
        if (pageFull(0)) {
            if (!gdata) {
                t->newPage();
                t->printDates();
            }
            centred(section + " (Continued)");
        }
        t->rowTitle = "SUM: " + label;
        // Only matrix terms have sums, and their sign is '+' or '-', so this agrees with the sign
        // used for the rows.
        const float sumSign = op == '+' ? 1.0f : -1.0f;
        for (int a = 0; a < altCount_; ++a) {
            std::vector<float>& dst = t->altValues[a];
            dst.assign(kAltValues, MISSING);
            const std::vector<float>& sum = sums[static_cast<size_t>(a)];
            for (int y = 1; y < static_cast<int>(sum.size()) && y <= kAltValues; ++y) {
                float v = sumSign * sum[static_cast<size_t>(y)];
                if (divisor != 1.0f) v /= divisor;
                placeYear(dst, y, v);
            }
        }
        LeadYears lead(t, altCount_);
        if (gdata) {
            const char* vname = config.vam ? config.vam->getName(matrix) : "";
            t->printGdataRow(strPrintf("%stot%d", vname, s).c_str());
        } else {
            t->printRow();
        }
    }
}

int matlist(Chopper& r, TableLine* t) {
    std::vector<int> sectors;
    matlistSectors(r, sectors);
    const int alts = altCountOf(t);
    int result = 0;
    // The coefficient decimals belong to this listing's rows only: a later
    // listing of flows, or a data row, takes the table's decimals again.
    t->matlistRows = matlistFlows ? 0 : 1;
    {
        MatListStruc config(matlistCfg[0] ? matlistCfg : "matlist.cfg", vamOf(0));
        config.altCount = alts;
        if (!config.usable) {
            result = -1;
        } else {
            for (int s : sectors) {
                conPrintf("\rProcessing sector %3d", s);
                // The order matters: loadTotals reads the sector set here, and the cutoff in each
                // term's load reads the totals.
                config.setSector(s);
                config.loadTotals();
                firstVectorSection = true;
                int matrixTermNo = 0;
                // By column only the first term is listed, so the loop is cut to that term and its
                // closing round.
                if (!matlistByRow) config.entryCount = 2;
                // The rounds before the last list the terms; the last one stands for the left
                // side, part 0. With three entries the parts are 1, 2 and 0. The left side is left
                // out without subtotals and by column.
                for (int k = 1; k <= config.entryCount; ++k) {
                    if (k == config.entryCount && noSubtotals) continue;
                    if (k == config.entryCount) {
                        if (!matlistByRow) break;
                        // The left side is a vector too, and would otherwise get the heading of
                        // final demand if no vector term had been printed before it.
                        firstVectorSection = false;
                        config.setPart(0);
                    } else {
                        config.setPart(k);
                    }
                    const IdentityEntry& e = config.entries[config.part];
                    // Counted before the term can be skipped, so a matrix that fails to load does
                    // not shift the titles files of those after it.
                    if (e.matrix >= 0) ++matrixTermNo;
                    if (e.matrix < 0 && !matlistFlows) continue;
                    MatList term(config);
                    // A term whose data could not be loaded is left out: its
                    // rows would show another term's or another sector's values.
                    if (term.load(s) != 0) continue;
                    term.print(t, matrixTermNo);
                }
            }
        }
        conPrintf("\n");
    }
    // Done after a failed configuration as well, so no alternative's file keeps data loaded for
    // the listing.
    for (int a = 0; a < alts; ++a)
        if (VamFile* v = vamOf(a)) v->unload();
    t->matlistRows = 0;
    return result;
}

}  // namespace vz
