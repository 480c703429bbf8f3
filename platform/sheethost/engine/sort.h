// Sorting an area's rows (or columns) by up to three keys; see SortSpec for the
// order. Whole cells move: formulas (their relative references now counting
// from the new place, as after a copy), constants, styles and runs.
#pragma once

#include "engine/a1_address.h"
#include "engine/workbook.h"

namespace engine {

class WorkbookModel;

// Throws ModelError when a key lies outside the area or there are no keys or
// more than three.
void sort_area(WorkbookModel& model, int sheet, const Area& area, const SortSpec& spec);

}  // namespace engine
