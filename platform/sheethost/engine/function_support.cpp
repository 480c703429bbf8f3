/*
 * Implements the shared helpers of function bodies: reading one argument, visiting the items of
 * aggregate arguments, and CellGrid, which reads one rectangular argument. References are read
 * through the evaluation context, and a grid reads only the cells where the requested area
 * overlaps the sheet's used area while reporting the full area's size.
 */
#include "engine/function_support.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/reference_ops.h"

namespace engine {

// One counter per thread; each NestedEvaluation adds one while it lives.
thread_local int NestedEvaluation::depth_ = 0;

void check_argument_count(const FunctionArgs& args, int min_args, int max_args) {
  const int n = args.count();
  if (n >= min_args && (max_args == any_count || n <= max_args)) return;
  // For 3 arguments to a function taking 1 to 2, the message reads "a function called with 3
  // arguments takes 1 to 2".
  throw std::invalid_argument("a function called with " + std::to_string(n) + " arguments takes " +
                              std::to_string(min_args) +
                              (max_args == any_count ? " or more" : " to " + std::to_string(max_args)));
}

Value argument_value(FunctionArgs& args, int index) {
  if (args.is_missing(index)) return Value();
  Operand operand = args.operand(index);
  // The operand is a local variable, so its value can be moved out.
  if (Value* v = std::get_if<Value>(&operand)) return std::move(*v);
  return dereference(args.context(), std::get<Reference>(operand));
}

void for_each_item(FunctionArgs& args, int first, const std::function<void(const Value&, ItemSource)>& visit) {
  for (int i = first; i < args.count(); ++i) {
    if (args.is_missing(i)) {
      visit(Value(), ItemSource::typed);
      continue;
    }
    const Operand operand = args.operand(i);
    if (const Reference* ref = std::get_if<Reference>(&operand)) {
      for_each_cell(args.context(), *ref, [&](CellPos, const Value& v) { visit(v, ItemSource::range); });
      continue;
    }
    const Value& v = std::get<Value>(operand);
    if (!v.is_array()) {
      visit(v, ItemSource::typed);
      continue;
    }
    // Array elements count as range items, like referenced cells.
    for (const Value& element : v.as_array().cells) visit(element, ItemSource::range);
  }
}

std::variant<CellGrid, Error> CellGrid::of(EvalContext& context, const Operand& operand) {
  if (const Reference* ref = std::get_if<Reference>(&operand)) {
    // Zero areas and several areas both give #VALUE!.
    if (ref->areas.size() != 1) return Error::value;
    return of_area(context, ref->sheet, ref->areas.front());
  }
  const Value& v = std::get<Value>(operand);
  if (v.is_error()) return v.as_error();
  CellGrid grid;
  if (v.is_array()) {
    grid.read_ = v.as_array();
    grid.rows_ = grid.read_.rows;
    grid.cols_ = grid.read_.cols;
  } else {
    // rows_ and cols_ keep their default of 1.
    grid.read_ = Array{1, 1, {v}};
  }
  return grid;
}

std::variant<CellGrid, Error> CellGrid::of_area(EvalContext& context, int sheet, const Area& area) {
  CellGrid grid;
  grid.rows_ = area.rows();
  grid.cols_ = area.cols();
  const Area used = context.used_area(sheet);
  if (used.first.row == 0) return grid;  // an empty sheet: nothing to read
  // Only the overlap is read: an area of rows 1 to 100 on a sheet using rows 3 to 10 reads rows 3
  // to 10, and first_row_ becomes 2.
  const int r1 = std::max(area.first.row, used.first.row), r2 = std::min(area.last.row, used.last.row);
  const int c1 = std::max(area.first.col, used.first.col), c2 = std::min(area.last.col, used.last.col);
  if (r1 > r2 || c1 > c2) return grid;
  // The product is taken in long long so a large overlap cannot overflow int before the limit
  // check.
  if (static_cast<long long>(r2 - r1 + 1) * (c2 - c1 + 1) > max_array_cells) return Error::num;
  grid.first_row_ = r1 - area.first.row;
  grid.first_col_ = c1 - area.first.col;
  grid.read_ = Array{r2 - r1 + 1, c2 - c1 + 1, {}};
  grid.read_.cells.reserve(static_cast<std::size_t>(grid.read_.rows) * grid.read_.cols);
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) grid.read_.cells.push_back(context.cell_value(sheet, {r, c}));
  return grid;
}

const Value& CellGrid::at(int row, int col) const {
  // A static empty value, so the returned reference stays valid after the call.
  static const Value empty;
  const int r = row - first_row_, c = col - first_col_;
  if (r < 0 || c < 0 || r >= read_.rows || c >= read_.cols) return empty;
  return read_.at(r, c);
}

}  // namespace engine
