// Re-aggregation between sector classifications. An aggregation key places
// every detailed sector in several classifications at once (one key column a
// classification, named by its number of sectors); ReSector reads the key,
// forms concordances from one classification to another on request, and
// converts vectors and matrices of one year between them. The rs commands
// (rscmd.cpp) drive it through the one global object `resector`.
//
// A concordance keeps only the source sectors that some key line links, so
// its size follows the key rather than the sector count that line 1 of the
// key claims; every query on it is a hash lookup.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "lang/cmdtable.h"
#include "matrix/vorm.h"

class Pmatrix;

struct SecConNode {
    int sector = 0;
    SecConNode* next = nullptr;
};

// The targets of one source sector, in the order the key lines first paired
// them with it; owns its nodes.
class SecCon {
public:
    int count = 0;
    SecConNode* head = nullptr;

    SecCon() = default;
    ~SecCon();
    SecCon(SecCon&& o) noexcept : count(o.count), head(o.head), tail_(o.tail_) {
        o.count = 0;
        o.head = o.tail_ = nullptr;
    }
    SecCon(const SecCon&) = delete;
    SecCon& operator=(const SecCon&) = delete;
    SecCon& operator=(SecCon&&) = delete;

    // 0 when b was appended, else b's 1-based place on the list.
    int add(int b);

private:
    SecConNode* tail_ = nullptr;
};

// One formed concordance: the source sectors with at least one target.
struct Concordance {
    int nfrom = 0;
    std::unordered_map<int, SecCon> links;
    const SecCon* of(int s) const {
        auto it = links.find(s);
        return it == links.end() ? nullptr : &it->second;
    }
};

class ReSector {
public:
    static constexpr int MaxCols = 20;  // the count and concordance tables hold 20 classifications
    static int DefaultCols() { return 20; }
    static int DefaultMaxSecs() { return 2500; }

    ReSector();
    ~ReSector();
    ReSector(const ReSector&) = delete;
    ReSector& operator=(const ReSector&) = delete;

    // Frees the key and every concordance (rs create runs it before it reads
    // a new key); the object is then empty and not created.
    void clear();

    // Reads the key file: 0, or -1 after a message.
    int Create(const char* path, int ncols, int maxsecs);
    int IsCreated() const { return Created; }
    int FindScheme(int nsecs) const;
    int FormAgg(int NFrom, int NTo);

    int NumTargets(int NFrom, int NTo, int s) const;
    int GetTargets(int NFrom, int NTo, int s, int* out) const;
    int GetTargets(int NFrom, int NTo, int s, std::vector<int>& out) const;
    int NumMapped(int NFrom, int NTo) const;
    int FirstTarget(int NFrom, int NTo, int s) const;

    int AggVector(int NFrom, int NTo, Vector<float>& in, Vector<float>& out, Vector<float>& split) const;
    int CrossAggVector(int NFrom, int NTo, int NBetween, Vector<float>& in, Vector<float>& out,
                       Vector<float>& split) const;
    int CtrlVec(int NFrom, int NTo, Vector<float>& detailed, Vector<float>& aggregate) const;
    int RdCtrlVec(int NFrom, int NTo, Vector<float>& detailed, Vector<float>& aggregate) const;

    int AggMatRows(int NFrom, int NTo, Matrix<float>& in, Matrix<float>& out, Vector<float>& split) const;
    int AggMatRows(int NFrom, int NTo, Pmatrix& in, Matrix<float>& out, Vector<float>& split) const;
    int AggMatrix(int NRowFrom, int NRowTo, int NColFrom, int NColTo, Matrix<float>& in, Matrix<float>& out) const;
    int CrossAggMatRows(int NFrom, int NTo, int NBetween, Matrix<float>& in, Matrix<float>& out,
                        Vector<float>& split) const;
    int CtrlMatRows(int NFrom, int NTo, Matrix<float>& detailed, Matrix<float>& aggregate, float date) const;
    int CtrlMatRows(int NFrom, int NTo, Pmatrix& detailed, Pmatrix& aggregate) const;
    int CtrlMat(int NFrom, int NTo, Matrix<float>& detailed, Matrix<float>& aggregate) const;
    int CtrlMat(int NFrom, int NTo, Pmatrix& detailed, Pmatrix& aggregate) const;

    // What the key holds (for the tests and the commands).
    int nlines() const { return NLines; }
    int ncols() const { return NCols; }
    int numsecs(int c) const { return c >= 0 && c < MaxCols ? NumSecs[c] : 0; }
    int keyat(int line, int col) const { return Key[line][col]; }

private:
    // The formed concordance of a pair, or null; prints the no-such-scheme
    // message and sets missing when a count names no column.
    const Concordance* pair(int NFrom, int NTo, bool& missing) const;

    int NumSecs[MaxCols] = {};
    std::unique_ptr<Concordance> Con[MaxCols][MaxCols];
    Matrix<int> Key;
    int Created = 0;
    int NLines = 0;
    int NCols = 0;
    int MaxSecs = 0;
};

extern ReSector resector;

// rs and resector: rs <sub-command> <arguments>; 0, or -1 after a message.
CmdStatus rscmd(CmdSource* src, const CmdEntry& e);
