#include "engine/cell_store.h"

#include <algorithm>

namespace engine {

Value content_value(const CellContent& content) {
  switch (content.index()) {
    case 1: return Value::number(std::get<double>(content));
    case 2: return Value::boolean(std::get<bool>(content));
    case 3: return Value::error(std::get<Error>(content));
    case 4: return Value::text(*std::get<std::unique_ptr<std::string>>(content));
    case 5: return std::get<std::unique_ptr<FormulaCell>>(content)->result;
    default: return Value();
  }
}

CellContent constant_content(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::number: return v.as_number();
    case Value::Kind::boolean: return v.as_boolean();
    case Value::Kind::error: return v.as_error();
    case Value::Kind::text:
      if (v.as_text().empty()) return {};
      return std::make_unique<std::string>(v.as_text());
    default: return {};
  }
}

CellStore::Page* CellStore::find_page(int col, int page_index) {
  if (col < 1 || col > static_cast<int>(columns_.size())) return nullptr;
  auto& pages = columns_[col - 1].pages;
  auto it = std::lower_bound(pages.begin(), pages.end(), page_index,
                             [](const Page& page, int index) { return page.index < index; });
  return it != pages.end() && it->index == page_index ? &*it : nullptr;
}

CellSlot* CellStore::find(CellPos p) {
  Page* page = find_page(p.col, (p.row - 1) / page_rows);
  if (!page) return nullptr;
  const int bit = (p.row - 1) % page_rows;
  if (!(page->mask >> bit & 1)) return nullptr;
  return &page->slots[slot_offset(page->mask, bit)];
}

const CellSlot* CellStore::find(CellPos p) const { return const_cast<CellStore*>(this)->find(p); }

CellSlot& CellStore::get_or_insert(CellPos p) {
  if (p.col > static_cast<int>(columns_.size())) columns_.resize(p.col);
  auto& pages = columns_[p.col - 1].pages;
  const int page_index = (p.row - 1) / page_rows;
  auto it = std::lower_bound(pages.begin(), pages.end(), page_index,
                             [](const Page& page, int index) { return page.index < index; });
  if (it == pages.end() || it->index != page_index) it = pages.insert(it, Page{page_index, 0, {}});
  const int bit = (p.row - 1) % page_rows;
  const int offset = slot_offset(it->mask, bit);
  if (!(it->mask >> bit & 1)) {
    it->mask |= std::uint64_t{1} << bit;
    it->slots.insert(it->slots.begin() + offset, CellSlot{});
  }
  return it->slots[offset];
}

void CellStore::erase_if_unused(CellPos p) {
  Page* page = find_page(p.col, (p.row - 1) / page_rows);
  if (!page) return;
  const int bit = (p.row - 1) % page_rows;
  if (!(page->mask >> bit & 1)) return;
  const int offset = slot_offset(page->mask, bit);
  const CellSlot& slot = page->slots[offset];
  if (slot.has_content() || slot.style != 0 || slot.has_runs) return;
  page->slots.erase(page->slots.begin() + offset);
  page->mask &= ~(std::uint64_t{1} << bit);
  if (page->mask == 0) {
    auto& pages = columns_[p.col - 1].pages;
    pages.erase(pages.begin() + (page - pages.data()));
  }
}

void CellStore::note_content(CellPos p, bool has_content) {
  if (!has_content) {
    bounds_stale_ = true;
    return;
  }
  if (bounds_.first.row == 0) {
    if (!bounds_stale_) bounds_ = {p, p};
    return;
  }
  bounds_.first = {std::min(bounds_.first.row, p.row), std::min(bounds_.first.col, p.col)};
  bounds_.last = {std::max(bounds_.last.row, p.row), std::max(bounds_.last.col, p.col)};
}

CellContent CellStore::exchange_content(CellPos p, CellContent content) {
  const bool has_content = content.index() != 0;
  CellSlot* slot = has_content ? &get_or_insert(p) : find(p);
  if (!slot) return {};
  std::swap(slot->content, content);
  note_content(p, has_content);
  if (!has_content) erase_if_unused(p);
  return content;
}

void CellStore::set_style(CellPos p, std::uint32_t style) {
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
    bounds_ = {{0, 0}, {0, 0}};
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      for (const Page& page : columns_[c].pages) {
        std::size_t k = 0;
        for (std::uint64_t bits = page.mask; bits; bits &= bits - 1, ++k) {
          if (!page.slots[k].has_content()) continue;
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
