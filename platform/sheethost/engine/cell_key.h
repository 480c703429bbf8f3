// One integer naming a cell of a workbook: sheet, row and column packed. It is
// never 0, as rows start at 1.
#pragma once

#include <cstdint>

#include "engine/a1_address.h"

namespace engine {

using CellKey = std::uint64_t;

inline CellKey cell_key(int sheet, CellPos p) {
  return std::uint64_t(sheet) << 40 | std::uint64_t(p.row) << 16 | std::uint64_t(p.col);
}
inline int key_sheet(CellKey key) { return static_cast<int>(key >> 40); }
inline CellPos key_cell(CellKey key) {
  return {static_cast<int>(key >> 16 & 0xFFFFFF), static_cast<int>(key & 0xFFFF)};
}

}  // namespace engine
