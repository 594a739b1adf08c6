// Numbers of the regression table as printf's "%W.Pf" writes them, without
// going through printf: the table prints some hundred numbers a regression,
// and the general formatter is most of the cost of printing it.
#pragma once

#include <string>

// Appends v as std::snprintf's "%*.*f" with width and prec would write it
// (the same rounding of the exact binary value, half-way cases to even, the
// sign of a negative value that rounds to zero, spaces in front up to width).
// prec is 1 to 6; values of magnitude 1e12 or more, infinities and NaNs are
// handed to snprintf itself.
void appendfixed(std::string& out, double v, int width, int prec);
