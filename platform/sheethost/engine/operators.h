// The formula language's unary and binary operators on values, lifted element by
// element over arrays.
#pragma once

#include "engine/formula_code.h"
#include "engine/value.h"

namespace engine {

// negate or percent. Applies value.h's to_number; errors pass through.
Value unary_operation(FormulaOp op, const Value& operand);

// power, multiply, divide, add, subtract, concat or a comparison. The left
// operand's error wins over the right one's. With `snap_to_zero`, a sum or
// difference within rounding noise of its operands is exactly 0.
//
// Arrays: an array with a scalar applies the scalar to every element; two
// arrays give an array of the larger dimensions, where a dimension of size 1
// is repeated and elements missing from either side are #N/A.
Value binary_operation(FormulaOp op, const Value& left, const Value& right, bool snap_to_zero = false);

// x^y: 0^0 is #NUM!, 0 to a negative power #DIV/0!, a negative base with a
// non-integer exponent #NUM! (even an odd root such as (-8)^(1/3)), overflow #NUM!.
Value power(double x, double y);

// a + b or a - b (already computed as `result`) snapped to 0 when |result| is
// at most 2^-49 of the larger operand: a few units in the last place, as left
// by 0.5-0.4-0.1.
double snap_near_zero(double result, double a, double b);

}  // namespace engine
