// Reading references and the reference operators (range, intersection, union).
// dereference and for_each_cell, declared in eval_context.h, live here too.
#pragma once

#include <variant>

#include "engine/eval_context.h"

namespace engine {

// Areas larger than this give #NUM! when read as an array, instead of
// exhausting memory; whole rows and columns are first cut to the used area.
inline constexpr long long max_array_cells = 1LL << 22;

// The value of one area of `sheet`: a cell's value, or a 2-D array of values.
// Whole columns (rows) are read down (across) to the sheet's used area only.
Value area_value(EvalContext& context, int sheet, const Area& area);

// a:b, the smallest area holding both; #VALUE! across sheets.
std::variant<Reference, Error> range_between(const Reference& a, const Reference& b);
// a b, the cells in both; #NULL! when none, #VALUE! across sheets.
std::variant<Reference, Error> intersection(const Reference& a, const Reference& b);
// (a,b), the areas of both; #VALUE! across sheets.
std::variant<Reference, Error> union_of(const Reference& a, const Reference& b);

}  // namespace engine
