// vmake, vplus and vminus. The whole command line is read and checked before
// anything is loaded, so that a refused command leaves every file as it was;
// then each target line is filled from its source line: one load of the
// source line, its periods copied aside (the target may live in the same
// file and take the view), one load and one store of the target line.
#include "matrix/vmake.h"

#include <new>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/matconv.h"
#include "matrix/vamfile.h"
#include "lang/groupspec.h"
#include "series/workspace.h"

namespace {

void vmakeusage() {
    rprintf("\nFormat:<vmake|vplus|vminus>[startyr [endyr]]<target><source>[source...]\n");
    rprintf("where the target and sources are: \n");
    rprintf("     matrix (<r|c>[lines]) [(c|r elements)] \n");
    rprintf("or \n");
    rprintf("     vector [(v lines)] \n\n");
    rprintf("Up to 200 sources may be taken from any assigned vam file\n\n");
}

// An operand: its file and entry, the view its lines are taken in (r rows,
// c columns, x the whole vector) and the shape of that view.
struct Operand {
    VamFile* vam = nullptr;
    int idx = -1;
    std::string typed;
    char view = 'x';
    int nlines = 1;  // lines of the view
    int len = 0;     // elements of one line
    int first = 0;   // index of the range's first period in the operand's file
    const char* name() const { return vam->getName(idx); }
};

struct Source {
    Operand op;
    std::vector<int> elems;  // the source element of each selected target element
};

// One target line (0 for a vector) and the source line that fills it.
struct LineRecord {
    int line;
    int source;
    int srcline;
};

bool after(const KDate& a, const KDate& b) { return (a > b) == 1; }

class Vmake {
public:
    Vmake(VamFile* vam, CmdSource* src, int mode) : deflt_(vam), src_(src), mode_(mode), lt_{fpof(src)} {}
    ~Vmake() { lt_.finish(); }
    Vmake(const Vmake&) = delete;
    Vmake& operator=(const Vmake&) = delete;

    // Every refusal prints the usage after its own message.
    int run() {
        if (!dates() || !target() || !targetlines() || !targetelems() || !sources() || !covered() || !periods()) {
            vmakeusage();
            return CMD_ERR;
        }
        return fill();
    }

private:
    // Marks the line as ended when a group was cut off by its end, so that
    // no later read takes the next line.
    void noteend() {
        const int k = lastkind == static_cast<char>(TK_ABORT) ? static_cast<int>(TK_ABORT) : static_cast<int>(lastkind);
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) lt_.last = k;
    }

    // The group after its '(' and letter. 32-bit members: a line or element
    // number above 32767 keeps its value.
    bool group(std::vector<int>& members) {
        std::string display;
        const int n = readgrouptext(src_, nullptr, members, display);
        noteend();
        return n >= 0;
    }

    bool dates() {
        start_ = deflt_->firstkdate();
        end_ = KDate(deflt_->getLastYear());
        const int n = xlDatesArg(src_, start_, end_);
        // Dates of another frequency than the file's name none of its
        // periods (a half-year would be written as the first year).
        const int freq = deflt_->firstkdate().frequency;
        if (n < 0 || (n > 0 && (start_.frequency != freq || end_.frequency != freq))) {
            rprintf("\nError:  In vmake, trouble with the optional dates in vmake.\n");
            return false;
        }
        given_ = n > 0;
        return true;
    }

    bool target() {
        if (lt_.get() != TK_WORD) {
            rprintf("\nError:  In vmake, incorrect target name in vmake.\n");
            return false;
        }
        t_.typed = lt_.tok;
        const char* name = lt_.tok;
        if (name[0] && name[1] == '.') {
            if (name[0] - 'a' != defvam) {
                rprintf("\nError:  In vmake, the target vector or matrix must be in the default vam file\n\n");
                return false;
            }
            name += 2;
        }
        t_.vam = deflt_;
        t_.idx = deflt_->find(name);
        if (t_.idx < 0) {
            rprintf("\nError:  In vmake, the target %s not found\n\n", t_.typed.c_str());
            return false;
        }
        const char type = deflt_->getType(t_.idx);
        if (type != 'm' && type != 'v' && type != 'l') {
            rprintf("\nvmake, vplus and vminus only work on standard, non-packed matrices and vectors\n\n");
            return false;
        }
        const KDate ff = deflt_->firstkdate(), fl(deflt_->getLastYear());
        if ((given_ && after(ff, end_)) || after(start_, fl)) {
            rprintf("\nError:  In vmake, the optional dates must fall between the\n");
            rprintf("the start date and the end date of the target vam file.\n\n");
            return false;
        }
        narrow(ff, fl);
        if (deflt_->rows(t_.idx) <= 0) {
            rprintf("\nError:  In vmake, the number of rows appears to be zero.\n\n");
            return false;
        }
        return true;
    }

    void narrow(const KDate& first, const KDate& last) {
        if (after(first, start_)) start_ = first;
        if (after(end_, last)) end_ = last;
    }

    // The view word after a matrix's '(': r or c.
    bool viewword(Operand& op) {
        if (lt_.get() != TK_WORD) {
            rprintf("\nError:  In vmake, 'r' or 'c' must preceed the group specification.\n\n");
            return false;
        }
        if (lt_.tok[0] != 'r' && lt_.tok[0] != 'c') {
            rprintf("\nError:  In vmake, the view must be 'r' or 'c'\n\n");
            return false;
        }
        op.view = lt_.tok[0];
        return true;
    }

    // The view and shape of an operand whose type is checked.
    static void shape(Operand& op) {
        const int rows = op.vam->rows(op.idx), cols = op.vam->getCols(op.idx);
        if (op.view == 'r') {
            op.nlines = rows;
            op.len = cols;
        } else if (op.view == 'c') {
            op.nlines = cols;
            op.len = rows;
        } else {
            op.nlines = 1;
            op.len = rows;
        }
    }

    bool targetlines() {
        if (t_.vam->getType(t_.idx) != 'm') {
            t_.view = 'x';
            shape(t_);
            tlines_.assign(1, 0);
            return true;
        }
        if (lt_.get() != '(') {
            rprintf("\nError:  In vmake, a group must be specified after the target matrix name\n\n");
            return false;
        }
        if (!viewword(t_)) return false;
        shape(t_);
        if (!group(tlines_)) return false;
        if (tlines_.empty())
            for (int i = 1; i <= t_.nlines; ++i) tlines_.push_back(i);
        for (int i : tlines_)
            if (i < 1 || i > t_.nlines) {
                rprintf("\nError:  %s index %d in vmake target matrix is out of bounds.\n",
                        t_.view == 'r' ? "row" : "column", i);
                return false;
            }
        if (tlines_.size() > static_cast<size_t>(VMAKE_MAXLINES)) {
            rprintf("\nError:  In vmake, at most %d target lines may be selected; %zu were.\n", VMAKE_MAXLINES,
                    tlines_.size());
            return false;
        }
        return true;
    }

    // The letter an element group of an operand must begin with, and the
    // refusal of another.
    static char elemletter(char view) { return view == 'r' ? 'c' : view == 'c' ? 'r' : 'v'; }
    static void wrongletter(char view) {
        if (view == 'r') {
            rprintf("\nError:  In vmake, if data are to be inserted into a matrix by rows, \n");
            rprintf("the second group must be for columns within the rows\n\n");
        } else if (view == 'c') {
            rprintf("\nError:  In vmake, if data are to be inserted into a matrix by columns, \n");
            rprintf("the second group must be for rows within the columns\n\n");
        } else {
            rprintf("\nError:  In vmake, if data are to be inserted into a vector, \n");
            rprintf("the group must be for rows within the vector\n\n");
        }
    }

    // An optional element group of op: all elements without one. notword is
    // the refusal of a '(' that no word follows; limit bounds the count (0 none).
    bool elements(const Operand& op, const char* notword, const char* side, size_t limit, std::vector<int>& out) {
        out.clear();
        const int k = lt_.get();
        if (k == '(') {
            if (lt_.get() != TK_WORD) {
                rprintf("%s", notword);
                return false;
            }
            const char letter = lt_.tok[0];
            if (letter != elemletter(op.view)) {
                wrongletter(op.view);
                return false;
            }
            if (!group(out)) return false;
            if (limit > 0 && out.size() > limit) {
                rprintf("\nError:  In vmake, source group cannot exceed %zu elements.\n", limit);
                return false;
            }
            for (int e : out)
                if (e < 1 || e > op.len) {
                    rprintf("\nError:  %s index %d in vmake %s is out of bounds.\n", letter == 'c' ? "column" : "row",
                            e, side);
                    return false;
                }
        } else {
            lt_.unget();
        }
        if (out.empty())
            for (int e = 1; e <= op.len; ++e) out.push_back(e);
        return true;
    }

    bool targetelems() {
        return elements(t_, "\nError:  In vmake, a group must be specified after the target name\n\n", "target", 0,
                        telems_);
    }

    // The file and entry of a source name, with its own checks.
    bool sourceentry(Operand& op) {
        op.typed = lt_.tok;
        const char* name = lt_.tok;
        op.vam = deflt_;
        if (name[0] && name[1] == '.') {
            const char letter = name[0];
            // Only a..z name bank slots: another character would index past them.
            if (letter < 'a' || letter > 'z') {
                rprintf("\nError:  In vmake, %c is not a bank letter; banks are a to z.\n", letter);
                return false;
            }
            const int slot = letter - 'a';
            if (!banks[slot] || banktype[slot] != 'v' || !static_cast<VamFile*>(banks[slot])->isopen()) {
                rprintf("\nError:  In vmake, Bank %c is not open.\n", letter);
                return false;
            }
            op.vam = static_cast<VamFile*>(banks[slot]);
            name += 2;
        }
        op.idx = op.vam->find(name);
        if (op.idx < 0) {
            rprintf("\nError:  In vmake, the source %s not found.\n\n", op.typed.c_str());
            return false;
        }
        const char type = op.vam->getType(op.idx);
        if (type != 'm' && type != 'v' && type != 'l') {
            rprintf("\nError:  vmake, vplus and vminus only work on standard, non-packed matrices and vectors.\n");
            return false;
        }
        const KDate ff = op.vam->firstkdate(), fl(op.vam->getLastYear());
        if (after(ff, end_) || after(start_, fl)) {
            rprintf("\nError:  In vmake, the optional dates must fall between the\n");
            rprintf("the start date and the end date of the source vam file.\n\n");
            return false;
        }
        narrow(ff, fl);
        if (op.vam->rows(op.idx) <= 0) {
            rprintf("\nError:  in vmake, the number of rows appears to be zero.\n");
            return false;
        }
        return true;
    }

    // The lines of a source, each taking the next target line.
    bool sourcelines(Source& s) {
        std::vector<int> lines;
        if (s.op.vam->getType(s.op.idx) != 'm') {
            s.op.view = 'x';
            shape(s.op);
            lines.assign(1, 0);
        } else {
            if (lt_.get() != '(') {
                rprintf("\nError:  In vmake, a group must be specified after the source matrix name\n\n");
                return false;
            }
            if (!viewword(s.op)) return false;
            shape(s.op);
            if (!group(lines)) return false;
            if (lines.empty())
                for (int i = 1; i <= s.op.nlines; ++i) lines.push_back(i);
            if (lines.size() > tlines_.size()) {
                rprintf("\nError:  in vmake, groups cannot exceed %zu elements.\n", tlines_.size());
                return false;
            }
            for (int i : lines)
                if (i < 1 || i > s.op.nlines) {
                    rprintf("\nError:  In vmake, %s index %d in vmake source is out of bounds.\n",
                            s.op.view == 'r' ? "row" : "column", i);
                    return false;
                }
        }
        for (int i : lines) {
            if (records_.size() >= tlines_.size()) {
                rprintf("\nError:  In vmake, the total number of source lines selected is greater\n");
                rprintf("than the number of lines selected in the target\n\n");
                return false;
            }
            records_.push_back(LineRecord{tlines_[records_.size()], static_cast<int>(sources_.size()), i});
        }
        return true;
    }

    bool sources() {
        while (lt_.get() == TK_WORD) {
            if (sources_.size() >= static_cast<size_t>(VMAKE_MAXSOURCES)) {
                rprintf("\nError:  In vmake, at most %d sources may be given.\n", VMAKE_MAXSOURCES);
                return false;
            }
            Source s;
            if (!sourceentry(s.op) || !sourcelines(s)) return false;
            if (!elements(s.op, "\nError:  In vmake, 'v', 'r', or 'c' must preceed the group specification.\n\n",
                          "source", telems_.size(), s.elems))
                return false;
            if (s.elems.size() != telems_.size()) {
                rprintf("\nThe number of source elements selected (%zu) in source (%zu) must\n", s.elems.size(),
                        sources_.size() + 1);
                rprintf("equal the number target elements selected (%zu). \n\n", telems_.size());
                return false;
            }
            sources_.push_back(std::move(s));
        }
        return true;
    }

    bool covered() {
        if (records_.size() == tlines_.size()) return true;
        rprintf("\nThe total number of source lines selected(%zu) must\n", records_.size());
        rprintf("equal the number of target lines selected(%zu)\n\n", tlines_.size());
        return false;
    }

    // Where the range begins in each file. Files of different frequencies
    // share no periods: the date is then named as no period of the file.
    bool periods() {
        nperiods_ = end_ - start_ + 1;
        if (nperiods_ < 1) {
            rprintf("\nError:  In vmake, no period lies between the dates.\n");
            return false;
        }
        auto place = [&](Operand& op) {
            op.first = op.vam->periodindex(start_.tofloat());
            return op.first >= 0 && op.vam->periodindex(end_.tofloat()) >= 0;
        };
        if (!place(t_)) return false;
        for (Source& s : sources_)
            if (!place(s.op)) return false;
        return true;
    }

    int fill() {
        if (addprintflag == 1) {
            rprintf("\nThe effective range is from %10.3f to %10.3f\n\n", static_cast<double>(start_.tofloat()),
                    static_cast<double>(end_.tofloat()));
            rprintf("Making %s\n", t_.typed.c_str());
        }
        const size_t ne = telems_.size();
        std::vector<float> work;
        try {
            work.resize(static_cast<size_t>(nperiods_) * ne);
        } catch (const std::bad_alloc&) {
            rprintf("\nError:  In vmake, not enough memory for %d periods of %zu elements.\n", nperiods_, ne);
            return CMD_ERR;
        }
        for (const LineRecord& r : records_) {
            const Source& s = sources_[static_cast<size_t>(r.source)];
            if (addprintflag == 1 && t_.view != 'x') rprintflong(" %c %d\n", t_.view, r.line);
            VamFile* sv = s.op.vam;
            if (sv->loadcmd(s.op.name(), s.op.view, static_cast<float>(r.srcline)) != 0) {
                rprintf("\nSource load failed\n\n");
                vmakeusage();
                return CMD_ERR;
            }
            for (int p = 0; p < nperiods_; ++p)
                for (size_t j = 0; j < ne; ++j)
                    work[static_cast<size_t>(p) * ne + j] = sv->viewat(s.op.first + p + 1, s.elems[j]);
            VamFile* tv = t_.vam;
            if (tv->loadcmd(t_.name(), t_.view, static_cast<float>(r.line)) != 0) {
                rprintf("\nTarget load failed\n\n");
                vmakeusage();
                return CMD_ERR;
            }
            for (int p = 0; p < nperiods_; ++p)
                for (size_t j = 0; j < ne; ++j) {
                    float& cell = tv->viewat(t_.first + p + 1, telems_[j]);
                    const double v = work[static_cast<size_t>(p) * ne + j];
                    cell = static_cast<float>(mode_ == 0 ? v : mode_ == 1 ? cell + v : cell - v);
                }
            tv->setmodified();
            if (tv->store() != 0) return CMD_ERR;
        }
        return CMD_OK;
    }

    VamFile* deflt_;
    CmdSource* src_;
    int mode_;
    LineTokens lt_;
    KDate start_, end_;
    bool given_ = false;
    int nperiods_ = 0;
    Operand t_;
    std::vector<int> tlines_;
    std::vector<int> telems_;
    std::vector<Source> sources_;
    std::vector<LineRecord> records_;
};

}  // namespace

CmdStatus vmakecmd(VamFile* vam, CmdSource* src, int mode) {
    Vmake v(vam, src, mode);
    return v.run();
}
