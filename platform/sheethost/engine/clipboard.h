// Copy and paste: a snapshot of an area's cells, pasted whole (formulas keep
// their relative references relative to where they land, constants, styles and
// character runs) or as values only.
#pragma once

#include <memory>
#include <vector>

#include "engine/a1_address.h"
#include "engine/cell_style.h"
#include "engine/formula.h"
#include "engine/rich_text.h"
#include "engine/value.h"

namespace engine {

class WorkbookModel;

struct ClipboardCell {
  std::shared_ptr<const Formula> formula;  // null for a constant or an empty cell
  Value value;                             // the constant, or the formula's value when copied
  CellStyle style;
  TextRuns runs;
};

struct ClipboardData {
  int sheet = 0;
  Area source;
  std::vector<ClipboardCell> cells;  // row by row
};

ClipboardData take_snapshot(WorkbookModel& model, int sheet, const Area& area);

// The area a paste covers: the target itself when it has the snapshot's size,
// or the snapshot's size from a single target cell. Throws ModelError(bad_shape)
// otherwise, or when it would reach past the sheet.
Area paste_area(const ClipboardData& data, const Area& target);

void paste_all(WorkbookModel& model, const ClipboardData& data, int sheet, const Area& target);
void paste_values(WorkbookModel& model, const ClipboardData& data, int sheet, const Area& target);

}  // namespace engine
