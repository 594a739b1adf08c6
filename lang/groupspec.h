// Group specifications such as (1-10 (4-7) 13 15): numbers, ranges written
// up or down, spreadsheet column letters, references to named groups and to
// the dynamic group, and nested lists whose elements are taken out again.
// The parser keeps ranges as ranges and expands them once at the end.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "lang/cmdstatus.h"

// A doubly linked list of ranges; each node runs from lo up to hi (step +1)
// or from hi down to lo (step -1).
template <typename T>
class dlist {
public:
    struct Node {
        T lo;
        T hi;
        int step;
    };
    using iterator = typename std::list<Node>::iterator;

    // A node for the range written from f to l, its ends taken as T holds them.
    static Node newnode(long long f, long long l) {
        const T tf = static_cast<T>(f);
        const T tl = static_cast<T>(l);
        if (tl < tf) return Node{tl, tf, -1};
        return Node{tf, tl, +1};
    }
    void append(const Node& n) { nodes_.push_back(n); }
    iterator insertafter(iterator at, const Node& n) { return nodes_.insert(std::next(at), n); }
    iterator insertbefore(iterator at, const Node& n) { return nodes_.insert(at, n); }
    iterator remove(iterator at) { return nodes_.erase(at); }
    bool empty() const { return nodes_.empty(); }
    // The number of elements: the sum of hi - lo + 1 over the nodes.
    long long count() const;
    // The elements in order.
    std::vector<T> expand() const;
    // For every element of other (counted with repetition) the last remaining
    // occurrence of it here is taken out; ranges are split, shortened or
    // removed as needed and keep their direction and place.
    int exclude(const dlist& other);
    const std::list<Node>& nodes() const { return nodes_; }

private:
    std::list<Node> nodes_;
};

// Reads a specification whose '(' the caller has read, up to its ')': the
// number of elements (the array filled), or -1 after a message. Every token
// read is appended to text when it is given.
int readgroup(CmdSource* src, std::string* text, std::vector<int16_t>& members);
// The same with 32-bit elements and a display text in which every token is
// followed by one blank (the group definitions of the group store).
int readgrouptext(CmdSource* src, std::string* text, std::vector<int>& members, std::string& display);
// Reads one list into list: 0, or -1 after a message.
template <typename T>
int parsegrouplist(CmdSource* src, std::string* text, dlist<T>& list, std::string* display);

// The members of a named group, or of the dynamic group when name is null,
// as the group store keeps them; false when there is no such group. None set:
// the store is empty.
using GroupMembers = bool (*)(const char* name, std::vector<int>& members);
extern GroupMembers groupmembers;

// Column letters as a spreadsheet names them: A = 1 .. Z = 26, AA = 27; -1
// when the text does not start like column letters.
int collettersnum(const char* text);

// A named group may bring at most this many members into a specification.
constexpr int GROUP_MAXREF = 1500;
// Lists nest at most this deep.
constexpr int GROUP_MAXNESTING = 64;
// No specification expands to more elements than this.
constexpr long long GROUP_MAXELEMENTS = 16 * 1024 * 1024;
