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

// A formula entered cell by cell down a column or across a row (as a file
// loads a filled range) shares the Formula of the cell above or to the left
// when it reads the same there, so it costs no more memory than a fill.
std::shared_ptr<const Formula> share_with_neighbour(WorkbookModel& model, int sheet, CellPos p,
                                                    std::shared_ptr<const Formula> formula) {
  const std::string text = formula->text({sheet, p}, model.parse_options());
  // A reference off the sheet reads "#REF!" whatever its offset: not comparable.
  if (text.find("#REF!") != std::string::npos) return formula;
  for (const CellPos q : {CellPos{p.row - 1, p.col}, CellPos{p.row, p.col - 1}}) {
    if (q.row < 1 || q.col < 1) continue;
    const FormulaCell* neighbour = model.formula_at(sheet, q);
    if (neighbour && neighbour->formula->text({sheet, p}, model.parse_options()) == text) return neighbour->formula;
  }
  return formula;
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
    if (formula && area.count() == 1) formula = share_with_neighbour(model, sheet, area.first, std::move(formula));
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
