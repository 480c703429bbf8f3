/*
 * Maintains the reverse-reference index used to find the formula cells that read a given cell. A
 * single-cell precedent goes into points_, with one inline dependent per cell plus an overflow
 * list whose slots are reused. A larger range goes through for_each_bucket into the first of four
 * bucket maps whose entry count fits its limit. dependents_of probes the point table and the one
 * bucket in each map that can hold the cell, then keeps the range entries that contain it.
 * scan_precedents reports every area a formula reads, including through defined names, for callers
 * to pass to add.
 */
#include "engine/dependencies.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {

constexpr int block_rows = 1024;
constexpr long long max_block_entries = 32;  // columns x row blocks for the block buckets
constexpr int max_column_entries = 32;       // columns for the column buckets
constexpr int max_band_blocks = 4;           // row blocks for the band buckets
constexpr int max_name_depth = 16;

// Rows start at 1, so rows 1 to 1024 form block 0 and row 1025 starts block 1.
int block_of(int row) { return (row - 1) / block_rows; }
std::uint64_t block_key(int sheet, int block, int col) {
  // The sheet occupies bits 40 and up, the block bits 16 to 39 and the column the low 16 bits, so
  // the fields stay apart while the column fits in 16 bits and the block in 24.
  return std::uint64_t(sheet) << 40 | std::uint64_t(block) << 16 | std::uint64_t(col);
}
std::uint64_t column_key(int sheet, int col) { return std::uint64_t(sheet) << 16 | std::uint64_t(col); }
std::uint64_t band_key(int sheet, int block) { return std::uint64_t(sheet) << 16 | std::uint64_t(block); }

void remove_entry(std::vector<CellKey>& list, CellKey dependent) {
  auto it = std::find(list.begin(), list.end(), dependent);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

}  // namespace

template <class Action>
void DependencyGraph::for_each_bucket(int sheet, const Area& area, Action&& action) {
  const int first_block = block_of(area.first.row), last_block = block_of(area.last.row);
  const long long blocks = last_block - first_block + 1;
  // A1:B3000 spans blocks 0 to 2 in 2 columns, 6 entries, so it goes into 6 block buckets.
  // A1:A100000 spans 98 blocks in 1 column, which is over 32, so it goes into one column bucket.
  if (blocks * area.cols() <= max_block_entries) {
    for (int col = area.first.col; col <= area.last.col; ++col)
      for (int block = first_block; block <= last_block; ++block) action(blocks_, block_key(sheet, block, col));
  } else if (area.cols() <= max_column_entries) {
    for (int col = area.first.col; col <= area.last.col; ++col) action(columns_, column_key(sheet, col));
  } else if (blocks <= max_band_blocks) {
    for (int block = first_block; block <= last_block; ++block) action(bands_, band_key(sheet, block));
  } else {
    // Ranges that are both wide and tall share one list per sheet, and that list is scanned on
    // every lookup in the sheet.
    action(wide_, sheet);
  }
}

void DependencyGraph::add(CellKey dependent, int sheet, const Area& precedent) {
  if (precedent.count() == 1) {
    PointDependents& d = points_[cell_key(sheet, precedent.first)];
    // A CellKey of 0 means there is no dependent yet, so the first dependent is stored inline
    // without allocating.
    if (d.first == 0) {
      d.first = dependent;
      return;
    }
    if (d.more == no_overflow) {
      // Freed overflow lists are reused by index, so overflow_ never shrinks and the indices held
      // by other cells stay valid.
      if (free_overflow_.empty()) {
        d.more = static_cast<std::uint32_t>(overflow_.size());
        overflow_.emplace_back();
      } else {
        d.more = free_overflow_.back();
        free_overflow_.pop_back();
      }
    }
    overflow_[d.more].push_back(dependent);
    return;
  }
  // The same entry is pushed into each bucket the range maps to; remove reaches the same buckets
  // by calling for_each_bucket with the same area.
  for_each_bucket(sheet, precedent, [&](auto& map, auto key) { map[key].push_back({precedent, dependent}); });
}

void DependencyGraph::remove(CellKey dependent, int sheet, const Area& precedent) {
  if (precedent.count() == 1) {
    const CellKey key = cell_key(sheet, precedent.first);
    PointDependents* d = points_.find(key);
    if (!d) return;
    if (d->more == no_overflow) {
      // Without overflow, first is the cell's only dependent; if it differs, there is nothing to
      // remove.
      if (d->first == dependent) points_.erase(key);
      return;
    }
    std::vector<CellKey>& more = overflow_[d->more];
    // Removing the inline dependent moves the last overflow entry into first.
    if (d->first == dependent) {
      d->first = more.back();
      more.pop_back();
    } else {
      remove_entry(more, dependent);
    }
    // An emptied list gives back its memory, and its index is recycled through free_overflow_.
    if (more.empty()) {
      more.shrink_to_fit();
      free_overflow_.push_back(d->more);
      d->more = no_overflow;
    }
    return;
  }
  for_each_bucket(sheet, precedent, [&](auto& map, auto key) {
    auto it = map.find(key);
    if (it == map.end()) return;
    Bucket& bucket = it->second;
    auto entry = std::find_if(bucket.begin(), bucket.end(), [&](const RangeEntry& e) {
      return e.dependent == dependent && e.area == precedent;
    });
    if (entry == bucket.end()) return;
    *entry = bucket.back();
    bucket.pop_back();
    if (bucket.empty()) map.erase(it);
  });
}

void DependencyGraph::dependents_of(int sheet, CellPos cell, std::vector<CellKey>& out) const {
  if (const PointDependents* d = points_.find(cell_key(sheet, cell))) {
    out.push_back(d->first);
    if (d->more != no_overflow) out.insert(out.end(), overflow_[d->more].begin(), overflow_[d->more].end());
  }
  const auto scan = [&](const auto& map, auto key) {
    // An empty map is skipped without hashing a key.
    if (map.empty()) return;
    auto it = map.find(key);
    if (it == map.end()) return;
    // A bucket can hold ranges that miss this cell; a column bucket, for example, holds every tall
    // range over that column, so each entry is tested.
    for (const RangeEntry& e : it->second)
      if (e.area.contains(cell)) out.push_back(e.dependent);
  };
  scan(blocks_, block_key(sheet, block_of(cell.row), cell.col));
  scan(columns_, column_key(sheet, cell.col));
  scan(bands_, band_key(sheet, block_of(cell.row)));
  scan(wide_, sheet);
}

namespace {

void scan_names(const Formula& formula, const EvalPosition& at, const EvalContext& names,
                const std::function<void(int, const Area&)>& visit, PrecedentScan& scan,
                std::vector<std::string>& chain) {
  formula.for_each_name([&](std::string_view name) {
    scan.uses_names = true;
    // Once the formula is known to be volatile it is recomputed anyway, so further names only set
    // uses_names.
    if (scan.is_volatile) return;
    std::string folded(name);
    // Folding ASCII letters to upper case makes the cycle check ignore case, as name lookup does.
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // A name that refers to itself, or a chain too deep to follow, cannot be
    // resolved statically: its users recompute on every pass.
    if (chain.size() >= max_name_depth || std::find(chain.begin(), chain.end(), folded) != chain.end()) {
      scan.is_volatile = true;
      return;
    }
    const auto definition = names.defined_name(name, at.sheet);
    if (!definition) return;  // evaluates to #NAME?; defining it later rescans its users
    if (definition->is_volatile()) {
      scan.is_volatile = true;
      return;
    }
    // The name's own references are reported at the using cell's position, then its nested names
    // are followed with this name on the chain.
    definition->for_each_reference(at, visit);
    chain.push_back(std::move(folded));
    scan_names(*definition, at, names, visit, scan, chain);
    chain.pop_back();
  });
}

}  // namespace

PrecedentScan scan_precedents(const Formula& formula, const EvalPosition& at, const EvalContext& names,
                              const std::function<void(int sheet, const Area&)>& visit) {
  PrecedentScan scan;
  scan.is_volatile = formula.is_volatile();
  formula.for_each_reference(at, visit);
  std::vector<std::string> chain;
  scan_names(formula, at, names, visit, scan, chain);
  return scan;
}

}  // namespace engine
