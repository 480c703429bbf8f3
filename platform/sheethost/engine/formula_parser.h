// Turns formula text into its compiled program (formula_code.h).
#pragma once

#include <string_view>

#include "engine/eval_context.h"
#include "engine/formula.h"
#include "engine/formula_code.h"

namespace engine {

inline constexpr int max_formula_length = 8192;  // characters, the leading "=" included

// Parses `text` ("=..."), written in the cell `origin`: relative references
// become offsets from it and functions are looked up once here. Throws
// FormulaSyntaxError.
FormulaCode compile_formula(std::string_view text, const EvalPosition& origin, const ParseOptions& options);

}  // namespace engine
