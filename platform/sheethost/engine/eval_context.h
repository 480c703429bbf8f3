// What a formula sees while it is evaluated: the cells of the workbook, its sheets
// and its defined names. The workbook model implements EvalContext; the formula
// evaluator and the functions only read through it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/a1_address.h"
#include "engine/value.h"

namespace engine {

class Formula;

// Where a formula is being evaluated: relative references count from here.
struct EvalPosition {
  int sheet = 0;  // index of the sheet in its workbook
  CellPos cell;
};

// A reference value: one or more areas of one sheet.
struct Reference {
  int sheet = 0;
  std::vector<Area> areas;
  bool is_single_cell() const { return areas.size() == 1 && areas[0].count() == 1; }
};

// What an expression evaluates to before it is used: a value or a reference.
using Operand = std::variant<Value, Reference>;

class EvalContext {
 public:
  virtual ~EvalContext() = default;

  // The current value of a cell, evaluating its formula first when it is out of
  // date. A cell on a circular chain of references reads as an error value.
  virtual Value cell_value(int sheet, CellPos cell) = 0;

  // The rectangle holding every non-empty cell of the sheet (an Area with
  // first.row == 0 when the sheet is empty). Range functions clip to it.
  virtual Area used_area(int sheet) const = 0;

  // Sheet index of a name (case-insensitive), -1 when there is none.
  virtual int sheet_index(std::string_view name) const = 0;
  virtual std::string sheet_name(int sheet) const = 0;

  // The formula of a defined name (case-insensitive), or null. A sheet-level
  // name of `sheet` hides a workbook-level one. The formula's relative
  // references count from the position it is evaluated at.
  virtual std::shared_ptr<const Formula> defined_name(std::string_view name, int sheet) const = 0;
};

// The value of a reference: one cell gives its value, a single area gives a 2-D
// array, several areas give #VALUE!.
Value dereference(EvalContext& context, const Reference& ref);

// Calls visit for each cell of the reference inside the sheet's used area, row by
// row, with the cell's current value (empty cells included).
void for_each_cell(EvalContext& context, const Reference& ref,
                   const std::function<void(CellPos, const Value&)>& visit);

}  // namespace engine
