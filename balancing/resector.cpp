// The aggregation key and its concordances: reading the key file through the
// token reader, forming the concordance of an ordered pair of classifications
// and answering the queries that the conversions walk.
#include "balancing/resector.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/paths.h"

ReSector resector;

SecCon::~SecCon() {
    while (head) {
        SecConNode* n = head->next;
        delete head;
        head = n;
    }
    tail_ = nullptr;
    count = 0;
}

int SecCon::add(int b) {
    int place = 1;
    for (SecConNode* n = head; n; n = n->next, ++place)
        if (n->sector == b) return place;
    auto* node = new SecConNode;
    node->sector = b;
    if (tail_)
        tail_->next = node;
    else
        head = node;
    tail_ = node;
    ++count;
    return 0;
}

ReSector::ReSector() = default;

ReSector::~ReSector() { clear(); }

void ReSector::clear() {
    for (auto& row : Con)
        for (auto& c : row) c.reset();
    Key.freeh();
    for (int& n : NumSecs) n = 0;
    Created = 0;
    NLines = 0;
    NCols = 0;
    MaxSecs = 0;
}

namespace {
// A key value: the digits before any point, held to the range of an int.
int keyvalue(const char* tok) {
    long v = std::strtol(tok, nullptr, 10);
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}
}  // namespace

int ReSector::Create(const char* path, int ncols, int maxsecs) {
    if (Created) clear();
    // The count and concordance tables hold MaxCols classifications; a key
    // asked to be wider, or without room for a line, would write past them.
    if (ncols < 1 || ncols > MaxCols) {
        rprintf("\nError:  in ReSector routine, a key has 1 to %d columns, not %d.\n", MaxCols, ncols);
        return -1;
    }
    if (maxsecs < 1) {
        rprintf("\nError:  in ReSector routine, a key must have room for at least 1 line, not %d.\n", maxsecs);
        return -1;
    }
    NLines = 0;
    NCols = ncols;
    MaxSecs = maxsecs;
    Created = 0;
    for (int& n : NumSecs) n = 0;
    for (auto& row : Con)
        for (auto& c : row) c.reset();
    Key.freeh();

    FILE* fp = hostfopen(path, "r");
    if (!fp) {
        rprintf("\nError:  in ReSector routine, unable to open %s key file.\n", path);
        return -1;
    }
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{fp};

    // The key file is the reader's only source while it is read; a key is
    // data, so a '%' in it is a character like any other.
    InputStateGuard guard;
    boxinput = 'n';
    listmode = 'n';
    linelist = nullptr;
    linepos = 0;
    linebuf[0] = 0;
    linep = linebuf;
    lastch = '\n';
    pushch = 0;
    tokenback = 0;
    macromode = 0;

    char tok[LINEBUF_SIZE];
    auto badvalue = [&]() {
        rprintf("\nError:  in ReSector routine, got bad value in %s key file.\n", path);
        return -1;
    };
    for (int c = 0; c < ncols; ++c) {
        if (gettoken(tok, fp, 0, 100) != TK_NUMBER) return badvalue();
        NumSecs[c] = keyvalue(tok);
    }
    skipline(fp);

    // Lines are kept as read, so that a large capacity costs nothing until
    // the key fills it.
    std::vector<int> lines;
    int i = 0;
    for (;;) {
        const int k = gettoken(tok, fp, 0, 100);
        if (k == TK_EOL || k == TK_EOF) break;
        if (k == TK_ABORT) {
            // Reading again after an aborted read would find the same abort.
            rprintf("\nError:  in ReSector routine, reading of %s key file was stopped.\n", path);
            return -1;
        }
        ungettoken();
        if (++i > maxsecs) break;
        for (int c = 0; c < ncols; ++c) {
            if (gettoken(tok, fp, 0, 100) != TK_NUMBER) return badvalue();
            lines.push_back(keyvalue(tok));
        }
        skipline(fp);
    }
    if (i > maxsecs) {
        rprintf("\nError:  Too many lines in ReSector aggregation file: %d.  MaxSecs = %d.\n", i, maxsecs);
        return -1;
    }
    NLines = i;
    if (NLines > 0) {
        Key.resize(NLines, ncols, 1, 1);
        if (!Key.hasstorage()) return -1;
        std::memcpy(Key.block(), lines.data(), lines.size() * sizeof(int));
    }
    Created = 1;
    return 0;
}

int ReSector::FindScheme(int nsecs) const {
    const int n = NCols < MaxCols ? NCols : MaxCols;
    for (int c = 0; c < n; ++c)
        if (NumSecs[c] == nsecs) return c;
    return -1;
}

int ReSector::FormAgg(int NFrom, int NTo) {
    const int from = FindScheme(NFrom);
    if (from < 0) {
        rprintf("\nError:  No such aggregation scheme: %d\n", NFrom);
        return -1;
    }
    const int to = FindScheme(NTo);
    if (to < 0) {
        rprintf("\nError:  No such aggregation scheme: %d\n", NTo);
        return -1;
    }
    auto con = std::make_unique<Concordance>();
    con->nfrom = NFrom;
    for (int i = 1; i <= NLines; ++i) {
        const int* line = Key.rowptr(i);
        const int a = line[from], b = line[to];
        if (a >= 1 && a <= NFrom && b >= 1 && b <= NTo) con->links[a].add(b);
    }
    Con[from][to] = std::move(con);
    return 0;
}

const Concordance* ReSector::pair(int NFrom, int NTo, bool& missing) const {
    missing = true;
    const int from = FindScheme(NFrom);
    if (from < 0) {
        rprintf("\nError:  No such aggregation scheme: %d\n", NFrom);
        return nullptr;
    }
    const int to = FindScheme(NTo);
    if (to < 0) {
        rprintf("\nError:  No such aggregation scheme: %d\n", NTo);
        return nullptr;
    }
    missing = false;
    return Con[from][to].get();
}

int ReSector::NumTargets(int NFrom, int NTo, int s) const {
    bool missing;
    const Concordance* c = pair(NFrom, NTo, missing);
    if (missing) return -1;
    if (!c) {
        rprintf("Error:  In rs concordance, no mapping was defined from %d to %d.\n", NFrom, NTo);
        return -2;
    }
    const SecCon* e = c->of(s);
    return e ? e->count : 0;
}

int ReSector::GetTargets(int NFrom, int NTo, int s, std::vector<int>& out) const {
    out.clear();
    bool missing;
    const Concordance* c = pair(NFrom, NTo, missing);
    if (missing) return -1;
    if (!c) return -2;
    const SecCon* e = c->of(s);
    if (!e || e->count == 0) return -1;
    for (const SecConNode* n = e->head; n; n = n->next) out.push_back(n->sector);
    return e->count;
}

int ReSector::GetTargets(int NFrom, int NTo, int s, int* out) const {
    std::vector<int> list;
    const int n = GetTargets(NFrom, NTo, s, list);
    if (n > 0) std::memcpy(out, list.data(), list.size() * sizeof(int));
    return n;
}

int ReSector::NumMapped(int NFrom, int NTo) const {
    bool missing;
    const Concordance* c = pair(NFrom, NTo, missing);
    if (missing) return -1;
    if (!c) return -2;
    // Only sectors with a link are kept, and every link lies in 1..NFrom.
    return static_cast<int>(c->links.size());
}

int ReSector::FirstTarget(int NFrom, int NTo, int s) const {
    bool missing;
    const Concordance* c = pair(NFrom, NTo, missing);
    if (missing) return -1;
    if (!c) return -2;
    if (s < 1 || s > NFrom) return -3;
    const SecCon* e = c->of(s);
    if (!e || !e->head) return -4;
    return e->head->sector;
}
