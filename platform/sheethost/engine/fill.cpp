#include "engine/fill.h"

#include "engine/model_error.h"
#include "engine/typed_input.h"
#include "engine/workbook_model.h"

namespace engine {
namespace {

const Value& element_for(const Array& a, int row, int col, const Value& missing) {
  const int r = a.rows == 1 ? 0 : row;
  const int c = a.cols == 1 ? 0 : col;
  if (r >= a.rows || c >= a.cols) return missing;
  return a.at(r, c);
}

void write_constant(WorkbookModel& model, int sheet, CellPos p, const Value& v) {
  if (v.is_array()) throw ModelError(ModelError::Code::bad_shape, "an array cannot be written into one cell");
  model.write(sheet, p, constant_content(v));
}

}  // namespace

void write_values(WorkbookModel& model, int sheet, const Area& area, const Value& v) {
  if (!v.is_array()) {
    for (int row = area.first.row; row <= area.last.row; ++row)
      for (int col = area.first.col; col <= area.last.col; ++col) write_constant(model, sheet, {row, col}, v);
    return;
  }
  const Array& a = v.as_array();
  for (const Value& element : a.cells)
    if (element.is_array()) throw ModelError(ModelError::Code::bad_shape, "an array element cannot be an array");
  const Value missing = Value::error(Error::na);
  for (int row = area.first.row; row <= area.last.row; ++row)
    for (int col = area.first.col; col <= area.last.col; ++col)
      write_constant(model, sheet, {row, col},
                     element_for(a, row - area.first.row, col - area.first.col, missing));
}

void write_input(WorkbookModel& model, int sheet, const Area& area, std::string_view text, bool keep_text_cells) {
  const auto is_text_cell = [&](CellPos p) {
    return keep_text_cells && model.style_at(sheet, p).number_format == "@";
  };
  const TypedInput input = interpret_typed_input(text);
  // Parse before writing anything, so a refused formula leaves every cell as it was.
  std::shared_ptr<const Formula> formula;
  if (input.is_formula) {
    for (int row = area.first.row; row <= area.last.row && !formula; ++row)
      for (int col = area.first.col; col <= area.last.col && !formula; ++col)
        if (!is_text_cell({row, col})) formula = parse_formula(text, {sheet, area.first}, model.parse_options());
  }
  const Value as_text = Value::text(std::string(text));
  for (int row = area.first.row; row <= area.last.row; ++row) {
    for (int col = area.first.col; col <= area.last.col; ++col) {
      const CellPos p{row, col};
      if (is_text_cell(p))
        model.write(sheet, p, constant_content(as_text));
      else if (formula)
        model.write(sheet, p, WorkbookModel::formula_content(formula));
      else
        model.write(sheet, p, constant_content(input.constant));
    }
  }
}

}  // namespace engine
