// Polynomials in x as the factorisation tool writes them: "x2-3x+2", the
// exponents as plain digits until the cell's exponents are raised.
#pragma once

#include <span>
#include <string>

#include "core/host_range.h"

namespace vek {

// Appends the polynomial with coefficients p[0] (highest) to p[d] (constant)
// to `out`. Zero terms are left out; 1 and -1 before x lose their digit;
// numbers are in general format ("2", "-1", "0.5").
//   {1, 0, -1} -> "x2-1"    {2, -1, 0} -> "2x2-x"
void append_polynomial(std::string& out, std::span<const double> p);

// Raises each exponent of the text just written into `cell`: every character
// after an "x" whose code is 47 or more gets Size 11 and Superscript.
void raise_exponents(const host::Range& cell, const std::string& text);

}  // namespace vek
