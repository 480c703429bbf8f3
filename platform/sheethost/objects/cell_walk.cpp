#include "objects/cell_walk.h"

namespace sheethost::objects {

namespace {
// Below this many cells a direct walk is cheaper than scanning the sheet.
constexpr long long direct_walk_limit = 4096;
}  // namespace

bool walk_cells(const engine::Sheet& sheet, const engine::Area& area,
                const std::function<void(engine::CellPos)>& visit) {
  if (area.count() <= direct_walk_limit) {
    for (int row = area.first.row; row <= area.last.row; ++row)
      for (int col = area.first.col; col <= area.last.col; ++col) visit({row, col});
    return false;
  }
  long long visited = 0;
  sheet.for_each_cell([&](const engine::CellRecord& record) {
    if (!area.contains(record.cell)) return;
    ++visited;
    visit(record.cell);
  });
  return visited < area.count();
}

}  // namespace sheethost::objects
