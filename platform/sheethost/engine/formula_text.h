// Renders a compiled formula back to text as it reads in a given cell.
#pragma once

#include <string>

#include "engine/formula.h"
#include "engine/formula_code.h"

namespace engine {

// "=C50*2" for "=b50*2" parsed at B55 and rendered at C55: references shifted
// to `at` and upper-cased, functions upper-cased, spaces only where they
// intersect, brackets as written. A reference off the sheet reads "#REF!".
// Throws std::invalid_argument when a sheet must be named and
// options.sheet_name is not set.
std::string formula_text(const FormulaCode& code, const EvalPosition& at, const ParseOptions& options);

// A sheet name as a reference prefix: "Sheet1!", "'my sheet'!".
std::string sheet_prefix(const std::string& sheet);

}  // namespace engine
