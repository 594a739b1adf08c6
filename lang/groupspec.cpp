// The group-specification parser: token by token from the command input into
// a list of ranges, exclusions applied range by range, one expansion at the end.
#include "lang/groupspec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"

// Turns the tokens of a group such as 1-10(3-5) into ordered members, here 1, 2 and 6 to 10.
// readgroup and readgrouptext go through readany, which has parsegrouplist fill a list of ranges,
// checks its count and only then expands it into a vector. parselist calls itself for a nested
// parenthesis and takes the nested values out of the ranges gathered so far, so elements written
// later are unaffected. A ':' gets its members from the groupmembers hook, and fails while that is
// unset.
GroupMembers groupmembers = nullptr;

template <typename T>
long long dlist<T>::count() const {
    // Both ends are widened before subtracting, so a range across the whole of int cannot
    // overflow.
    long long n = 0;
    for (const Node& d : nodes_) n += static_cast<long long>(d.hi) - static_cast<long long>(d.lo) + 1;
    return n;
}

// The sign of step picks the direction: a range 3 to 5 gives 3, 4, 5 with a positive step and 5,
// 4, 3 otherwise. The counter is wider than T so that it can pass an end lying at T's limit and
// stop the loop.
template <typename T>
std::vector<T> dlist<T>::expand() const {
    std::vector<T> out;
    out.reserve(static_cast<size_t>(count()));
    for (const Node& d : nodes_) {
        const long long lo = d.lo;
        const long long hi = d.hi;
        if (d.step > 0)
            for (long long v = lo; v <= hi; ++v) out.push_back(static_cast<T>(v));
        else
            for (long long v = hi; v >= lo; --v) out.push_back(static_cast<T>(v));
    }
    return out;
}

// Each excluded value takes out one occurrence, the last in the list, because a matched span
// leaves pending. With 1-5 and 3-8 in the list, excluding 4-6 cuts only the second range, into 3-3
// and 7-8; the first keeps its 4 and 5.
template <typename T>
int dlist<T>::exclude(const dlist& other) {
    using Span = std::pair<long long, long long>;
    for (auto on = other.nodes_.rbegin(); on != other.nodes_.rend(); ++on) {
        // Values of this nested range still to take out, walking from the tail.
        std::vector<Span> pending{{static_cast<long long>(on->lo), static_cast<long long>(on->hi)}};
        // `it` stands one past the node to look at next.
        iterator it = nodes_.end();
        while (!pending.empty() && it != nodes_.begin()) {
            --it;
            for (size_t i = 0; i < pending.size(); ++i) {
                const long long lo = it->lo;
                const long long hi = it->hi;
                const long long a = std::max(pending[i].first, lo);
                const long long b = std::min(pending[i].second, hi);
                if (a > b) continue;
                const Span p = pending[i];
                pending.erase(pending.begin() + static_cast<long>(i));
                // The parts of the span outside this node stay pending for the nodes before it:
                // excluding 2-9 at a node 4-6 leaves 2-3 and 7-9.
                if (p.first < a) pending.push_back({p.first, a - 1});
                if (b < p.second) pending.push_back({b + 1, p.second});
                const bool below = lo < a;
                const bool above = b < hi;
                const int step = it->step;
                if (!below && !above) {
                    it = remove(it);
                } else if (!above) {
                    it->hi = static_cast<T>(a - 1);
                    // Steps past the trimmed node so that the --it above lands on it again; the
                    // other pending spans may still overlap what is left.
                    ++it;
                } else if (!below) {
                    it->lo = static_cast<T>(b + 1);
                    ++it;
                } else {
                    // Split in two; the pieces keep the range's direction.
                    const Node lower{static_cast<T>(lo), static_cast<T>(a - 1), step};
                    const Node upper{static_cast<T>(b + 1), static_cast<T>(hi), step};
                    *it = lower;
                    // List order is output order, so an ascending range puts its lower piece first
                    // and a descending one its upper piece: 10-1 without 4-6 runs 10 to 7, then 3
                    // to 1. Either way `it` ends one past the later piece, so both are looked at
                    // again.
                    if (step > 0) {
                        it = std::next(insertafter(it, upper));
                    } else {
                        insertbefore(it, upper);
                        ++it;
                    }
                }
                // Look at what is left of this range again for the other spans.
                break;
            }
        }
    }
    return 0;
}

// The member bodies live in this source file, so the element types in use are instantiated here.
template class dlist<int16_t>;
template class dlist<int>;

// Column letters count from 1 in either case: A is 1, Z is 26, AA is 27 and ZZ is 702. Null, empty
// text or a non-letter in the first two places gives -1.
int collettersnum(const char* text) {
    const auto letter = [](unsigned char c) {
        if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
        if (c >= 'a' && c <= 'z') return c - 'a' + 1;
        return -1;
    };
    if (!text || !*text) return -1;
    const int first = letter(static_cast<unsigned char>(text[0]));
    if (first < 0) return -1;
    if (!text[1]) return first;
    const int second = letter(static_cast<unsigned char>(text[1]));
    if (second < 0) return -1;
    return 26 * first + second;
}

namespace {

// Collects the accepted tokens as text: `text` runs them together, `display` puts a blank after
// each, and either may be null. Line ends, end of input and aborts leave no trace.
struct Recorder {
    std::string* text;
    std::string* display;
    void note(const char* tok, int kind) {
        if (kind == TK_EOL || kind == TK_EOF || kind == TK_ABORT) return;
        if (text) *text += tok;
        if (display) {
            *display += tok;
            *display += ' ';
        }
    }
};

// The value of one end of an element: a number, or column letters. An end
// that the element type cannot hold is refused with the element named, never
// wrapped: (1-40000) in 16-bit members would run 1, 0, -1, ... -25536.
template <typename T>
bool endvalue(const char* tok, int kind, long long& v) {
    if (kind == TK_NUMBER) {
        errno = 0;
        char* end = nullptr;
        v = std::strtoll(tok, &end, 10);
        if (end == tok) v = 0;
        // A number too long for long long in either direction becomes the largest value, so the
        // limit check below refuses it.
        if (errno == ERANGE) v = LLONG_MAX;
    } else {
        int n = collettersnum(tok);
        if (n < 0) return false;
        v = n;
    }
    if (v > static_cast<long long>(std::numeric_limits<T>::max())) {
        rprintf("\nUnrecognized group element %s\n", tok);
        return false;
    }
    return true;
}

bool isvaluekind(int kind) { return kind == TK_NUMBER || kind == TK_WORD || kind == TK_STRING; }

// Appends the members of the group named after a ':', or of the dynamic group when no word
// follows. A group without members is an error, not an empty addition.
template <typename T>
int grouprefs(CmdSource* src, Recorder& rec, dlist<T>& list) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[80];
    int k = gettoken(tok, fp, 0, 78);
    std::string name;
    bool named = k == TK_WORD;
    if (named) {
        rec.note(tok, k);
        name = tok;
    } else if (k != TK_EOF && k != TK_ABORT) {
        // The token belongs to the list, so parselist must read it again; it is not noted here, or
        // it would be recorded twice.
        ungettoken();
    }
    const char* shown = named ? name.c_str() : "the dynamic group";
    std::vector<int> members;
    if (!groupmembers || !groupmembers(named ? name.c_str() : nullptr, members) || members.empty()) {
        rprintf("There are no elements in %s.\n", shown);
        return -1;
    }
    if (members.size() > static_cast<size_t>(GROUP_MAXREF)) {
        rprintf("Error: there seem to be over %d elements in %s.\n", GROUP_MAXREF, shown);
        return -1;
    }
    for (int m : members) list.append(dlist<T>::newnode(m, m));
    return 0;
}

// Reads elements up to the closing parenthesis or the line end. The group's own '(' must already
// have been read, since one met here opens an exclusion. Nesting alternates: 1-10(3-8(5)) excludes
// 3, 4, 6, 7, 8 and so keeps 5.
template <typename T>
int parselist(CmdSource* src, Recorder& rec, dlist<T>& list, int depth) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[80];
    int prev = 0;
    for (;;) {
        int k = gettoken(tok, fp, 0, 78);
        rec.note(tok, k);
        if (k == TK_EOL) {
            // A comma at the end of a line carries the list on to the next.
            if (prev == ',') {
                // Forgets the comma, so an empty line straight after the continued one ends the
                // list.
                prev = k;
                continue;
            }
            return 0;
        }
        if (k == TK_EOF || k == TK_ABORT) return -1;
        if (k == ')') return 0;
        prev = k;
        if (k == '(') {
            // Bounds the recursion, which the input would otherwise control.
            if (depth >= GROUP_MAXNESTING) {
                rprintf("\nUnrecognized group element %s\n", tok);
                return -1;
            }
            dlist<T> nested;
            if (parselist(src, rec, nested, depth + 1) != 0) {
                rprintf("Error:  problem in list.\n");
                return -1;
            }
            if (!list.empty() && !nested.empty()) list.exclude(nested);
            continue;
        }
        if (k == ',') continue;
        if (k == ':') {
            if (grouprefs(src, rec, list) != 0) return -1;
            continue;
        }
        if (isvaluekind(k)) {
            long long first = 0;
            if (!endvalue<T>(tok, k, first)) return -1;
            long long last = first;
            int k2 = gettoken(tok, fp, 0, 78);
            if (k2 == '-') {
                rec.note(tok, k2);
                int k3 = gettoken(tok, fp, 0, 78);
                rec.note(tok, k3);
                if (k3 == TK_EOL) return 0;
                if (!isvaluekind(k3)) {
                    rprintf("\nUnrecognized group element %s after '-'\n", tok);
                    return -1;
                }
                if (!endvalue<T>(tok, k3, last)) return -1;
                prev = k3;
            } else if (k2 != TK_EOF && k2 != TK_ABORT) {
                // Not a range, so this token is left for the next pass, which also records it.
                ungettoken();
            }
            list.append(dlist<T>::newnode(first, last));
            continue;
        }
        rprintf("\nUnrecognized group element %s\n", tok);
        return -1;
    }
}

// Returns the number of members, 0 for an empty list, or -1 with members left empty.
template <typename T>
int readany(CmdSource* src, std::string* text, std::vector<T>& members, std::string* display) {
    members.clear();
    dlist<T> list;
    if (parsegrouplist(src, text, list, display) != 0) {
        rprintf("Error:  problem in list.\n");
        return -1;
    }
    long long n = list.count();
    // Must come before expand, which reserves room for the full count: a short text can name a
    // huge range.
    if (n > GROUP_MAXELEMENTS) {
        rprintf("\nError:  a group may hold at most %lld elements.\n", GROUP_MAXELEMENTS);
        return -1;
    }
    members = list.expand();
    return static_cast<int>(n);
}

}  // namespace

// Leaves the result as ranges, without the element limit that readany applies.
template <typename T>
int parsegrouplist(CmdSource* src, std::string* text, dlist<T>& list, std::string* display) {
    Recorder rec{text, display};
    return parselist(src, rec, list, 0);
}

template int parsegrouplist(CmdSource*, std::string*, dlist<int16_t>&, std::string*);
template int parsegrouplist(CmdSource*, std::string*, dlist<int>&, std::string*);

int readgroup(CmdSource* src, std::string* text, std::vector<int16_t>& members) {
    return readany(src, text, members, nullptr);
}

// display starts empty on each call, while text is appended to whatever the caller passed.
int readgrouptext(CmdSource* src, std::string* text, std::vector<int>& members, std::string& display) {
    display.clear();
    return readany(src, text, members, &display);
}
