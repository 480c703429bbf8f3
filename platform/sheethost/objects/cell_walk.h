// Walking the cells of an area without touching a million default cells: a
// small area is walked cell by cell, a large one through the cells the sheet
// stores, since every other cell is empty with the default style.
#pragma once

#include <functional>

#include "engine/workbook.h"

namespace sheethost::objects {

// Calls visit for each cell of `area` that may differ from a default cell.
// Returns true when some cells of the area were skipped as default ones.
bool walk_cells(const engine::Sheet& sheet, const engine::Area& area,
                const std::function<void(engine::CellPos)>& visit);

}  // namespace sheethost::objects
