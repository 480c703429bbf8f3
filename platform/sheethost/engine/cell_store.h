// Sparse cell storage of one sheet. Each column keeps pages of 64 rows, found
// through a direct table by page number; a page holds a presence bit mask and
// only the slots present, in row order, so a numeric cell costs one 24-byte
// slot plus a share of its page.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/a1_address.h"
#include "engine/formula.h"
#include "engine/value.h"

namespace engine {

// A formula's last result, stored compactly: never empty or an array (a cell
// shows 0 for an empty result and the top-left element of an array).
using FormulaResult = std::variant<double, bool, Error, std::unique_ptr<std::string>>;
FormulaResult to_result(const Value& v);
Value result_value(const FormulaResult& r);

// A formula held by a cell, with its last result and recalculation state.
struct FormulaCell {
  std::shared_ptr<const Formula> formula;  // shared by every cell of a filled range
  FormulaResult result;
  bool dirty = true;
  bool in_progress = false;  // being evaluated: reading it again closes a cycle
  bool on_cycle = false;     // its evaluation met a cycle; the result is the cycle error
  bool pending = false;      // waiting on the explicit evaluation stack
  bool is_volatile = false;  // recomputed after every change
  bool uses_names = false;
};

// What a cell holds: nothing, a constant (number, Boolean, error, text) or a formula.
using CellContent = std::variant<std::monostate, double, bool, Error, std::unique_ptr<std::string>,
                                 std::unique_ptr<FormulaCell>>;

struct CellSlot {
  CellContent content;
  std::uint32_t style = 0;  // index into the workbook's style table; 0 is the default
  bool has_runs = false;    // the sheet keeps character runs for this text constant

  bool has_content() const { return content.index() != 0; }
  FormulaCell* formula() const {
    auto* f = std::get_if<std::unique_ptr<FormulaCell>>(&content);
    return f ? f->get() : nullptr;
  }
};

// The constant a cell holds as a Value (empty for nothing; a formula's last result).
Value content_value(const CellContent& content);
// A Value (not an array) as cell content; "" and empty give nothing.
CellContent constant_content(const Value& v);

class CellStore {
 public:
  CellSlot* find(CellPos p);
  const CellSlot* find(CellPos p) const;

  // Replaces the content of a cell and returns the old one. Slots are created
  // and dropped as needed; this may move other slots of the same page.
  CellContent exchange_content(CellPos p, CellContent content);
  void set_style(CellPos p, std::uint32_t style);
  void set_has_runs(CellPos p, bool has_runs);

  // The rectangle holding every cell with content (first.row == 0 when none).
  Area content_bounds() const;

  // Calls visit(CellPos, CellSlot&) for each slot inside area, column by column
  // and rows ascending. visit may change slot contents in place but must not add
  // or remove slots.
  template <class Visit>
  void for_each_in(const Area& area, Visit&& visit);
  template <class Visit>
  void for_each(Visit&& visit) {
    for_each_in(Area{{1, 1}, {max_rows, max_cols}}, visit);
  }
  template <class Visit>
  void for_each(Visit&& visit) const {
    const_cast<CellStore*>(this)->for_each([&](CellPos p, const CellSlot& slot) { visit(p, slot); });
  }

 private:
  static constexpr int page_rows = 64;
  struct Page {
    int index = 0;  // rows index*64 .. index*64+63 (0-based row numbers)
    std::uint64_t mask = 0;
    std::vector<CellSlot> slots;
  };
  struct Column {
    std::vector<std::int32_t> page_at;  // page number -> position in pages, -1 for none
    std::vector<Page> pages;            // in no particular order
  };

  Page* find_page(int col, int page_index);
  CellSlot& get_or_insert(CellPos p);
  void erase_if_unused(CellPos p);
  void note_content(CellPos p, bool has_content);
  // The number of slots before `bit`. Counted by hand: without -mpopcnt,
  // std::popcount is a library call, and this runs on every cell lookup.
  static int slot_offset(std::uint64_t mask, int bit) {
    std::uint64_t x = mask & ((std::uint64_t{1} << bit) - 1);
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
  }

  std::vector<Column> columns_;  // index col - 1
  mutable Area bounds_{{0, 0}, {0, 0}};
  mutable bool bounds_stale_ = false;  // a cell lost its content since bounds_ was exact
};

template <class Visit>
void CellStore::for_each_in(const Area& area, Visit&& visit) {
  const int last_col = std::min(area.last.col, static_cast<int>(columns_.size()));
  for (int col = area.first.col; col <= last_col; ++col) {
    Column& column = columns_[col - 1];
    const int first_page = (area.first.row - 1) / page_rows;
    const int last_page = std::min((area.last.row - 1) / page_rows, static_cast<int>(column.page_at.size()) - 1);
    for (int page_index = first_page; page_index <= last_page; ++page_index) {
      if (column.page_at[page_index] < 0) continue;
      Page& page = column.pages[column.page_at[page_index]];
      std::size_t k = 0;
      for (std::uint64_t bits = page.mask; bits; bits &= bits - 1, ++k) {
        const int row = page_index * page_rows + std::countr_zero(bits) + 1;
        if (row >= area.first.row && row <= area.last.row) visit(CellPos{row, col}, page.slots[k]);
      }
    }
  }
}

}  // namespace engine
