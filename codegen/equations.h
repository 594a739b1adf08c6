// The equation commands: f (computed series with code), fex (computed only),
// id (identity) and r (estimated regression with its coefficients in
// heart.dat), the s line after a regression, and the small code-writing
// commands title, cc, startheart and endheart.
#pragma once

#include <string>

#include "codegen/reader.h"

namespace vq {

int fCmd(Source src);
int fexCmd(Source src);
int idCmd(Source src);
int rCmd(Source src);
int idrCmd(Source src, char which);
int titleCmd(Source src);
int ccCmd(Source src);
int startHeart(Source src);
int endHeart(Source src);

int fEval(Source src);
int writeEquation(Source src);
int writeRhs(Source src, char which);

// Copies a line read past an equation into the current source file.
void copyLineIntoCode(const std::string& line);

}  // namespace vq
