/*
 * Turns a stored RefSpec back into a concrete area for the cell that evaluates the formula, or
 * nullopt when it falls off the sheet.
 */
#include "engine/formula_code.h"

#include <algorithm>

namespace engine {

std::optional<Area> RefSpec::resolve(CellPos at) const {
  const auto row_ok = [](int r) { return r >= 1 && r <= max_rows; };
  const auto col_ok = [](int c) { return c >= 1 && c <= max_cols; };
  // The defaults span the whole sheet, so a columns reference keeps rows 1..max_rows and a rows
  // reference keeps every column.
  int r1 = 1, c1 = 1, r2 = max_rows, c2 = max_cols;
  switch (shape) {
    case RefShape::cell:
      r1 = r2 = row1.at(at.row);
      c1 = c2 = col1.at(at.col);
      break;
    case RefShape::area:
      r1 = row1.at(at.row), r2 = row2.at(at.row);
      c1 = col1.at(at.col), c2 = col2.at(at.col);
      break;
    case RefShape::columns:
      c1 = col1.at(at.col), c2 = col2.at(at.col);
      break;
    case RefShape::rows:
      r1 = row1.at(at.row), r2 = row2.at(at.row);
      break;
  }
  // Example: a row offset of -1 resolved in row 1 gives row 0, so the whole reference becomes
  // nullopt.
  if (!row_ok(r1) || !row_ok(r2) || !col_ok(c1) || !col_ok(c2)) return std::nullopt;
  // a relative corner may pass an absolute one after shifting
  return Area{{std::min(r1, r2), std::min(c1, c2)}, {std::max(r1, r2), std::max(c1, c2)}};
}

}  // namespace engine
