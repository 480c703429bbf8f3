/*
 * Turns references into values and combines references on one sheet. area_value reads one
 * rectangle as a single cell value or an array, cutting whole rows or columns down to the sheet's
 * used area. dereference applies area_value only to single-area references. for_each_cell visits
 * only cells inside the used area. range_between, intersection and union_of build new references
 * and give #VALUE! when the two sheets differ.
 */
#include "engine/reference_ops.h"

#include <algorithm>

namespace engine {
namespace {

// A used area starting at row 0 means the sheet has no cells, since real rows here start at 1.
bool empty_sheet(const Area& used) { return used.first.row == 0; }

}  // namespace

Value area_value(EvalContext& context, int sheet, const Area& area) {
  // A single cell gives its own value, not a 1x1 array.
  if (area.count() == 1) return context.cell_value(sheet, area.first);
  const Area used = context.used_area(sheet);
  Area read = area;
  // A:A on a sheet whose used area ends at row 20 reads A1:A20. An empty sheet reads only row 1,
  // and std::max keeps at least one row.
  if (area.first.row == 1 && area.last.row == max_rows)
    read.last.row = empty_sheet(used) ? 1 : std::max(1, used.last.row);
  if (area.first.col == 1 && area.last.col == max_cols)
    read.last.col = empty_sheet(used) ? 1 : std::max(1, used.last.col);
  // The size limit is checked after trimming, so a whole column on a small sheet passes.
  if (read.count() > max_array_cells) return Value::error(Error::num);
  Array array{read.rows(), read.cols(), {}};
  array.cells.reserve(static_cast<std::size_t>(read.count()));
  for (int r = read.first.row; r <= read.last.row; ++r)
    for (int c = read.first.col; c <= read.last.col; ++c) {
      const CellPos p{r, c};
      // cells outside the used area are empty: no need to ask
      array.cells.push_back(!empty_sheet(used) && used.contains(p) ? context.cell_value(sheet, p) : Value());
    }
  return Value::array(std::move(array));
}

Value dereference(EvalContext& context, const Reference& ref) {
  // Several areas, or none, cannot become one value, so the result is #VALUE!.
  if (ref.areas.size() != 1) return Value::error(Error::value);
  return area_value(context, ref.sheet, ref.areas.front());
}

void for_each_cell(EvalContext& context, const Reference& ref,
                   const std::function<void(CellPos, const Value&)>& visit) {
  // Each area is clipped to the used area, so an empty sheet visits nothing. Cells shared by
  // overlapping areas are visited once per area.
  const Area used = context.used_area(ref.sheet);
  if (empty_sheet(used)) return;
  for (const Area& area : ref.areas) {
    const int r1 = std::max(area.first.row, used.first.row), r2 = std::min(area.last.row, used.last.row);
    const int c1 = std::max(area.first.col, used.first.col), c2 = std::min(area.last.col, used.last.col);
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) visit({r, c}, context.cell_value(ref.sheet, {r, c}));
  }
}

std::variant<Reference, Error> range_between(const Reference& a, const Reference& b) {
  if (a.sheet != b.sheet || a.areas.empty() || b.areas.empty()) return Error::value;
  // The result is the smallest single area covering every area of both references: A1:B2 and D4
  // give A1:D4.
  Area box = a.areas.front();
  const auto widen = [&box](const Area& x) {
    box.first = {std::min(box.first.row, x.first.row), std::min(box.first.col, x.first.col)};
    box.last = {std::max(box.last.row, x.last.row), std::max(box.last.col, x.last.col)};
  };
  for (const Area& x : a.areas) widen(x);
  for (const Area& x : b.areas) widen(x);
  return Reference{a.sheet, {box}};
}

std::variant<Reference, Error> intersection(const Reference& a, const Reference& b) {
  if (a.sheet != b.sheet) return Error::value;
  Reference out{a.sheet, {}};
  for (const Area& x : a.areas)
    for (const Area& y : b.areas) {
      // Each pair of areas is intersected, and only non-empty overlaps are kept: A1:C3 and B2:D4
      // give B2:C3. No overlap at all gives #NULL!.
      const Area i{{std::max(x.first.row, y.first.row), std::max(x.first.col, y.first.col)},
                   {std::min(x.last.row, y.last.row), std::min(x.last.col, y.last.col)}};
      if (i.first.row <= i.last.row && i.first.col <= i.last.col) out.areas.push_back(i);
    }
  if (out.areas.empty()) return Error::null;
  return out;
}

std::variant<Reference, Error> union_of(const Reference& a, const Reference& b) {
  if (a.sheet != b.sheet) return Error::value;
  Reference out = a;
  // Areas are appended without merging, so an overlap stays counted twice.
  out.areas.insert(out.areas.end(), b.areas.begin(), b.areas.end());
  return out;
}

}  // namespace engine
