// The text a cell shows for its value under a number format.
//
// General shows at most 11 characters (the minus sign not counted): integers of
// up to 11 digits in full, other numbers rounded to as many decimals as fit
// (1/3 -> 0.333333333), and scientific notation with up to 6 significant digits
// for 12 or more integer digits (1.23457E+11) and below 1E-4 (1E-05, the rule
// of the C "%G" conversion).
//
// Other formats: up to four sections "positive;negative;zero;text"; digit
// placeholders 0 # ?, a decimal point, "," for thousands (or, at the end of
// the digits, for scaling by 1000), "%", "E+00"/"E-00", quoted literals and
// "\"-escaped characters; "@" shows text as it is; fractions "# ?/?",
// "# ??/??", "?/?", "??/??" (or a fixed denominator such as "# ?/8") show the
// nearest fraction with at most that many denominator digits, without padding
// (0.3333333333 -> "1/3", 1.5 -> "1 1/2", -0.25 -> "-1/4", 2 -> "2").
// Numbers are rounded on their 15-significant-digit decimal value, halves away
// from zero (2.675 with "0.00" -> "2.68").
#pragma once

#include <string>
#include <string_view>

#include "engine/value.h"

namespace engine {

std::string format_value(const Value& v, std::string_view format);

// General for a number.
std::string format_general(double x);

}  // namespace engine
