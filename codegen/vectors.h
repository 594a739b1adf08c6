// Vector names whose numbered series are written as vector elements, and the
// table of declared vectors and matrices with the commands that fill it.
#pragma once

#include <string>
#include <vector>

#include "codegen/reader.h"

namespace vq {

class StringSet {
public:
    static constexpr size_t kMax = 50;
    int add(const std::string& s);
    int contains(const std::string& s) const;
    const std::string* get(size_t i) const { return i < items_.size() ? &items_[i] : nullptr; }
    size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }

private:
    std::vector<std::string> items_;
};
extern StringSet vectorNames;

struct MatrixEntry {
    std::string name;
    int rows = 0, cols = 0;
    bool modified = false;
    std::vector<int> elements;   // workspace indices of the element series
};
inline constexpr size_t kMaxMatrices = 40;
inline constexpr size_t kMaxElements = 80;
inline constexpr size_t kMatrixNamePool = 400;
extern std::vector<MatrixEntry> matrices;

enum class FindMode { Define, Operand };
int findMatrix(const std::string& name, FindMode mode);

int isvectorCmd(Source src);
int listvectorCmd(Source src);
int vectorCmd(Source src);
int matrixCmd(Source src);
int mopCmd(Source src);

// Writes the name without its trailing digits and returns the number they
// form (1 when there are none).
int splitName(const std::string& name, std::string& out);
// For a vector element reference (the name before the digits is in the set):
// the vector name and element number; false otherwise.
bool vectorElement(const std::string& name, std::string& vec, int& number);

void resetVectors();

}  // namespace vq
