// The table of contents of a run: the heading and one entry per table title,
// collected while the tables are written. The number of a table is the
// number of entries held when its page starts.
#pragma once

#include <string>
#include <vector>

namespace vz {

class toc {
public:
    int count() const { return static_cast<int>(entries_.size()); }
    void add(const std::string& entry) { entries_.push_back(entry); }
    const std::string& entry(int i) const { return entries_[static_cast<size_t>(i)]; }
    std::string heading;

private:
    std::vector<std::string> entries_;
};

}  // namespace vz
