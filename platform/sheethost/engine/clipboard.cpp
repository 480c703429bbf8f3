/*
 * Copies and pastes cell areas within a workbook. take_snapshot reads each cell of an area row by
 * row into ClipboardData, keeping its formula, value, style and runs. paste_area chooses the area
 * a paste covers. paste_all and paste_values walk that area in the same row-by-row order, so their
 * running counter i indexes the snapshot cell that lands at each position.
 */
#include "engine/clipboard.h"

#include "engine/model_error.h"
#include "engine/workbook_model.h"

namespace engine {

ClipboardData take_snapshot(WorkbookModel& model, int sheet, const Area& area) {
  ClipboardData data{sheet, area, {}};
  // One entry per cell of the area, area.count() in all.
  data.cells.reserve(static_cast<std::size_t>(area.count()));
  for (int row = area.first.row; row <= area.last.row; ++row) {
    for (int col = area.first.col; col <= area.last.col; ++col) {
      const CellPos p{row, col};
      ClipboardCell cell;
      // The formula is shared, not rebuilt; the value is read as well, so a values-only paste gets
      // the formula's result.
      if (const FormulaCell* f = model.formula_at(sheet, p)) cell.formula = f->formula;
      cell.value = model.read(sheet, p);
      cell.style = model.style_at(sheet, p);
      if (const TextRuns* runs = model.runs_at(sheet, p)) cell.runs = *runs;
      data.cells.push_back(std::move(cell));
    }
  }
  return data;
}

Area paste_area(const ClipboardData& data, const Area& target) {
  const int rows = data.source.rows(), cols = data.source.cols();
  // A target of exactly the copied size is used as given.
  if (target.rows() == rows && target.cols() == cols) return target;
  if (target.count() != 1)
    throw ModelError(ModelError::Code::bad_shape,
                     "paste target " + to_a1(target) + " has not the copied size " + to_a1(data.source));
  // A single target cell takes the snapshot's size: a 2-row, 3-column copy pasted at D4 covers
  // D4:F5.
  const Area area{target.first, {target.first.row + rows - 1, target.first.col + cols - 1}};
  if (area.last.row > max_rows || area.last.col > max_cols)
    throw ModelError(ModelError::Code::bad_shape, "paste would reach past the sheet");
  return area;
}

void paste_all(WorkbookModel& model, const ClipboardData& data, int sheet, const Area& target) {
  const Area area = paste_area(data, target);
  std::size_t i = 0;
  for (int row = area.first.row; row <= area.last.row; ++row) {
    for (int col = area.first.col; col <= area.last.col; ++col, ++i) {
      const ClipboardCell& cell = data.cells[i];
      const CellPos p{row, col};
      // Old runs are dropped before the new content is placed, so they cannot outlive the text
      // they belonged to.
      model.drop_runs(sheet, p, false);
      model.place(sheet, p, cell.formula ? WorkbookModel::formula_content(cell.formula) : constant_content(cell.value));
      model.set_style(sheet, p, cell.style);
      if (!cell.runs.empty()) model.set_runs(sheet, p, cell.runs);
    }
  }
}

void paste_values(WorkbookModel& model, const ClipboardData& data, int sheet, const Area& target) {
  const Area area = paste_area(data, target);
  std::size_t i = 0;
  // Only values are written; styles and runs stay, and a copied formula lands as its copied value.
  for (int row = area.first.row; row <= area.last.row; ++row)
    for (int col = area.first.col; col <= area.last.col; ++col, ++i)
      model.write(sheet, {row, col}, constant_content(data.cells[i].value));
}

}  // namespace engine
