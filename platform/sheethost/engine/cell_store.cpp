/*
 * Stores a sheet's cells sparsely and converts between Value, the compact FormulaResult and
 * CellContent. Each column maps page numbers to positions in its pages through page_at. A page's
 * 64-bit mask marks the rows present, and its slots hold only those rows in order, so
 * slot_offset(mask, bit) is a slot's index. get_or_insert builds the column, table entry, page and
 * slot on demand. erase_if_unused drops a slot once it has no content, style or runs, and drops an
 * emptied page. bounds_ widens eagerly on writes, is only marked stale when content goes, and is
 * rebuilt lazily by content_bounds.
 */
#include "engine/cell_store.h"

#include <algorithm>

namespace engine {

Value content_value(const CellContent& content) {
  // The case numbers follow CellContent's order: 0 nothing, 1 number, 2 Boolean, 3 error, 4 text,
  // 5 formula.
  switch (content.index()) {
    case 1: return Value::number(std::get<double>(content));
    case 2: return Value::boolean(std::get<bool>(content));
    case 3: return Value::error(std::get<Error>(content));
    case 4: return Value::text(*std::get<std::unique_ptr<std::string>>(content));
    case 5: return result_value(std::get<std::unique_ptr<FormulaCell>>(content)->result);
    default: return Value();
  }
}

FormulaResult to_result(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::number: return v.as_number();
    case Value::Kind::boolean: return v.as_boolean();
    case Value::Kind::error: return v.as_error();
    case Value::Kind::text: return std::make_unique<std::string>(v.as_text());
    case Value::Kind::array:
      // An array keeps only its top-left element; an empty array gives 0.
      if (!v.as_array().cells.empty()) return to_result(v.as_array().cells.front());
      return 0.0;
    // A result is never empty, so an empty Value is stored as 0.
    default: return 0.0;
  }
}

Value result_value(const FormulaResult& r) {
  switch (r.index()) {
    case 0: return Value::number(std::get<double>(r));
    case 1: return Value::boolean(std::get<bool>(r));
    case 2: return Value::error(std::get<Error>(r));
    // The only remaining alternative, index 3, is the text pointer.
    default: return Value::text(*std::get<std::unique_ptr<std::string>>(r));
  }
}

CellContent constant_content(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::number: return v.as_number();
    case Value::Kind::boolean: return v.as_boolean();
    case Value::Kind::error: return v.as_error();
    case Value::Kind::text:
      // Empty text stores as nothing, so writing "" leaves no content and lets the slot be
      // dropped.
      if (v.as_text().empty()) return {};
      return std::make_unique<std::string>(v.as_text());
    default: return {};
  }
}

CellStore::Page* CellStore::find_page(int col, int page_index) {
  if (col < 1 || col > static_cast<int>(columns_.size())) return nullptr;
  Column& column = columns_[col - 1];
  // A page number past the table, or a -1 entry, means no page exists.
  if (page_index >= static_cast<int>(column.page_at.size()) || column.page_at[page_index] < 0) return nullptr;
  return &column.pages[column.page_at[page_index]];
}

CellSlot* CellStore::find(CellPos p) {
  Page* page = find_page(p.col, (p.row - 1) / page_rows);
  if (!page) return nullptr;
  // Row 70 falls on page 1 ((70-1)/64) at bit 5 ((70-1)%64).
  const int bit = (p.row - 1) % page_rows;
  if (!(page->mask >> bit & 1)) return nullptr;
  // With mask 0b1011 and bit 3, two lower bits are set, so the slot is slots[2].
  return &page->slots[slot_offset(page->mask, bit)];
}

const CellSlot* CellStore::find(CellPos p) const { return const_cast<CellStore*>(this)->find(p); }

CellSlot& CellStore::get_or_insert(CellPos p) {
  if (p.col > static_cast<int>(columns_.size())) columns_.resize(p.col);
  Column& column = columns_[p.col - 1];
  const int page_index = (p.row - 1) / page_rows;
  // New table entries start at -1, meaning no page.
  if (page_index >= static_cast<int>(column.page_at.size())) column.page_at.resize(page_index + 1, -1);
  if (column.page_at[page_index] < 0) {
    column.page_at[page_index] = static_cast<std::int32_t>(column.pages.size());
    column.pages.push_back(Page{page_index, 0, {}});
  }
  Page& page = column.pages[column.page_at[page_index]];
  const int bit = (p.row - 1) % page_rows;
  // The offset is counted before the bit is set, so for a new row it is exactly where the slot
  // must be inserted to keep row order.
  const int offset = slot_offset(page.mask, bit);
  if (!(page.mask >> bit & 1)) {
    page.mask |= std::uint64_t{1} << bit;
    // Inserting shifts every later slot of this page, so pointers to them from find become
    // invalid.
    page.slots.insert(page.slots.begin() + offset, CellSlot{});
  }
  return page.slots[offset];
}

void CellStore::erase_if_unused(CellPos p) {
  Page* page = find_page(p.col, (p.row - 1) / page_rows);
  if (!page) return;
  const int bit = (p.row - 1) % page_rows;
  if (!(page->mask >> bit & 1)) return;
  const int offset = slot_offset(page->mask, bit);
  const CellSlot& slot = page->slots[offset];
  // A slot stays while it has content, a non-default style or character runs.
  if (slot.has_content() || slot.style != 0 || slot.has_runs) return;
  page->slots.erase(page->slots.begin() + offset);
  page->mask &= ~(std::uint64_t{1} << bit);
  // An emptied page is removed by moving the last page into its place, so no other page shifts;
  // the moved page's table entry must then be rewritten.
  if (page->mask == 0) {
    // Move the last page into the hole.
    Column& column = columns_[p.col - 1];
    const std::int32_t position = column.page_at[page->index];
    column.page_at[page->index] = -1;
    if (position != static_cast<std::int32_t>(column.pages.size()) - 1) {
      column.pages[position] = std::move(column.pages.back());
      column.page_at[column.pages[position].index] = position;
    }
    column.pages.pop_back();
  }
}

void CellStore::note_content(CellPos p, bool has_content) {
  // Losing content may shrink the rectangle, which cannot be worked out incrementally, so it is
  // left for content_bounds to rescan.
  if (!has_content) {
    bounds_stale_ = true;
    return;
  }
  // first.row == 0 means no rectangle yet. While stale it stays that way, since the rescan will
  // replace it anyway.
  if (bounds_.first.row == 0) {
    if (!bounds_stale_) bounds_ = {p, p};
    return;
  }
  bounds_.first = {std::min(bounds_.first.row, p.row), std::min(bounds_.first.col, p.col)};
  bounds_.last = {std::max(bounds_.last.row, p.row), std::max(bounds_.last.col, p.col)};
}

CellContent CellStore::exchange_content(CellPos p, CellContent content) {
  const bool has_content = content.index() != 0;
  // Writing nothing never creates a slot; with no slot the old content was nothing, so an empty
  // one is returned.
  CellSlot* slot = has_content ? &get_or_insert(p) : find(p);
  if (!slot) return {};
  // Swapping moves the new content into the slot and leaves the old in content to be returned.
  std::swap(slot->content, content);
  note_content(p, has_content);
  if (!has_content) erase_if_unused(p);
  return content;
}

void CellStore::set_style(CellPos p, std::uint32_t style) {
  // Style 0 is the default, so it never creates a slot and may let one be dropped.
  if (style == 0) {
    if (CellSlot* slot = find(p)) {
      slot->style = 0;
      erase_if_unused(p);
    }
    return;
  }
  get_or_insert(p).style = style;
}

void CellStore::set_has_runs(CellPos p, bool has_runs) {
  if (!has_runs) {
    if (CellSlot* slot = find(p)) {
      slot->has_runs = false;
      erase_if_unused(p);
    }
    return;
  }
  get_or_insert(p).has_runs = true;
}

Area CellStore::content_bounds() const {
  if (bounds_stale_) {
    // Reset to the none marker, which stays if no slot has content.
    bounds_ = {{0, 0}, {0, 0}};
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      for (const Page& page : columns_[c].pages) {
        std::size_t k = 0;
        // bits &= bits - 1 clears the lowest set bit while k advances one slot, so slots[k]
        // belongs to countr_zero(bits). With mask 0b1010, bit 1 pairs with k = 0 and bit 3 with k
        // = 1.
        for (std::uint64_t bits = page.mask; bits; bits &= bits - 1, ++k) {
          if (!page.slots[k].has_content()) continue;
          // The row is page*64 + bit + 1; page 1, bit 5 gives row 70.
          const CellPos p{page.index * page_rows + std::countr_zero(bits) + 1, static_cast<int>(c) + 1};
          if (bounds_.first.row == 0) {
            bounds_ = {p, p};
          } else {
            bounds_.first = {std::min(bounds_.first.row, p.row), std::min(bounds_.first.col, p.col)};
            bounds_.last = {std::max(bounds_.last.row, p.row), std::max(bounds_.last.col, p.col)};
          }
        }
      }
    }
    bounds_stale_ = false;
  }
  return bounds_;
}

}  // namespace engine
