// The data-expression evaluator: series, numbers, the four operators,
// parentheses and @-functions, observation by observation over the workspace
// range with the missing-value rule.
#pragma once

#include <vector>

#include "codegen/reader.h"

namespace vq {

// Leaves the value in result; returns the token that ended the expression
// ('f', ')', ',', ';' or '='), -1 on an error, 27 after Escape.
int evalExpr(std::vector<float>& result, Source src);
// Reads the function name after "@" and runs it; 0 on success.
int atFunction(std::vector<float>& buf, Source src);

// "(" expression ")" for the functions of one argument; false after the
// function's message.
bool readArgument(std::vector<float>& buf, Source src);

// Frequency conversions and table interpolation.
int aggregate(std::vector<float>& buf, Source src, int k, bool endOfPeriod);
int interpolate(std::vector<float>& buf, Source src, int k, bool endOfPeriod);
int indicatorInterpolate(std::vector<float>& buf, Source src, int k);
int interpCmd(std::vector<float>& buf, Source src);
// Value at v of the cubic through the table points around it.
double tableValue(double v, const std::vector<double>& xs, const std::vector<double>& ys);

// The generator of @rand: 15-bit values from a linear congruence.
class RandomGen {
public:
    explicit RandomGen(unsigned seed) : state_(seed) {}
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7fff);
    }

private:
    unsigned state_;
};

}  // namespace vq
