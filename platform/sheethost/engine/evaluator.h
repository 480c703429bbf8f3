// Runs a compiled formula (formula_code.h) on a value stack.
#pragma once

#include "engine/eval_context.h"
#include "engine/formula_code.h"

namespace engine {

// The formula's result at `at`, a reference kept as a reference.
Operand evaluate_operand(const FormulaCode& code, EvalContext& context, const EvalPosition& at);

// The formula's result as a cell shows it: references read, and an empty cell
// read as a result (=A1 with A1 empty) is 0, in arrays too.
Value evaluate_value(const FormulaCode& code, EvalContext& context, const EvalPosition& at);

}  // namespace engine
