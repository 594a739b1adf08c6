// The set of vector names and the table of declared vectors and matrices.
#include "codegen/vectors.h"

#include <cctype>

#include "codegen/console.h"
#include "codegen/state.h"

namespace vq {

StringSet vectorNames;
std::vector<MatrixEntry> matrices;

int StringSet::add(const std::string& s) {
    if (items_.size() >= kMax) {
        conPrintf("Error:  cannot add more strings to set.\n");
        return -1;
    }
    items_.push_back(s);
    return 0;
}

int StringSet::contains(const std::string& s) const {
    for (const std::string& i : items_)
        if (i == s) return 1;
    return 0;
}

int splitName(const std::string& name, std::string& out) {
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
    out = name.substr(0, end);
    if (end == name.size()) return 1;
    std::string digits = name.substr(end);
    if (digits.size() > 9) digits = digits.substr(digits.size() - 9);
    return std::stoi(digits);
}

bool vectorElement(const std::string& name, std::string& vec, int& number) {
    if (vectorNames.size() == 0) return false;
    number = splitName(name, vec);
    return vectorNames.contains(vec) != 0;
}

void resetVectors() {
    vectorNames.clear();
    matrices.clear();
}

}  // namespace vq
