/*
 * Implements the Range members that move or rewrite cells. Each handler validates its options and
 * the range's shape first, failing with a message for unsupported values or several areas. It then
 * calls check_writable on the cells it will touch, opens a ChangeBatch over those same cells, and
 * only then asks the engine sheet to change them. The events tests see these batched areas as the
 * Worksheet_Change target. Copy without a destination stores the cells, with a weak link to their
 * workbook, in the application clipboard, and PasteSpecial reads them back from there.
 */
#include "objects/range_edit.h"

#include "automation/conversion.h"
#include "objects/application.h"
#include "objects/change_events.h"
#include "objects/protection.h"

namespace sheethost::objects::range_edit {

using automation::to_bool;
using automation::to_double;
using automation::to_int32;

namespace {

constexpr std::int32_t paste_all = -4104;     // xlPasteAll
constexpr std::int32_t paste_values = -4163;  // xlPasteValues
constexpr std::int32_t operation_none = -4142;

// Fails unless the range has exactly one area; `what` names the member in the message.
const engine::Area& single_area(const Range& r, std::string_view what) {
  if (r.areas().size() != 1) fail(std::string(what) + " does not work on a range of several areas");
  return r.first_area();
}

// Rectangles share a cell when both their row spans and their column spans intersect. For example,
// A1:B2 and B2:C3 meet at B2, but A1:A2 and B1:B2 do not.
bool overlaps(const engine::Area& a, const engine::Area& b) {
  return a.first.row <= b.last.row && b.first.row <= a.last.row && a.first.col <= b.last.col &&
         b.first.col <= a.last.col;
}

// Areas are rectangles, so holding both corners means holding the whole inner area.
bool encloses(const engine::Area& outer, const engine::Area& inner) {
  return outer.contains(inner.first) && outer.contains(inner.last);
}

// Where a paste lands: the target when it has the copied size, or the copied
// size from a single target cell (the engine refuses any other shape).
engine::Area landing_area(const engine::Area& source, const engine::Area& target) {
  if (target.count() != 1) return target;
  // Example: a source of A1:B1 (1 row, 2 columns) pasted at A5 lands on A5:B5.
  return {target.first, {target.first.row + source.rows() - 1, target.first.col + source.cols() - 1}};
}

void paste_into(const SheetRef& sheet, const engine::Clipboard& cells, const engine::Area& target, bool values_only) {
  const engine::Area landing = landing_area(cells.source(), target);
  // Only the landing area is checked and batched, so a single-cell target still protects and
  // reports the whole pasted block. The engine itself is given the original target.
  check_writable(sheet, {landing});
  ChangeBatch batch(sheet, {landing});
  if (values_only)
    sheet.sheet().paste_values(cells, target);
  else
    sheet.sheet().paste(cells, target);
}

// A missing option, or one of the values allowed.
std::int32_t option(const Args& a, std::size_t i, std::int32_t absent, std::initializer_list<std::int32_t> allowed,
                    std::string_view name) {
  // An absent option returns `absent` without checking it against `allowed`.
  if (!a.given(i)) return absent;
  const std::int32_t v = to_int32(a[i]);
  for (std::int32_t ok : allowed)
    if (v == ok) return v;
  fail(std::string(name) + " " + std::to_string(v) + " is not supported");
}

}  // namespace

Variant clear_contents(Range& r, const Args&) {
  // Clearing may not cut through a merged block: every area touching one must enclose it. With
  // A1:B2 merged, clearing B1 fails but clearing A1:C3 works. The check runs before anything is
  // cleared.
  for (const engine::Area& merged : r.sheet().sheet().objects().merged_areas)
    for (const engine::Area& area : r.areas())
      if (overlaps(area, merged) && !encloses(area, merged))
        fail("cannot change part of the merged cell " + engine::to_a1(merged));
  // All areas are checked before any is cleared, so a refusal leaves every area untouched.
  check_writable(r.sheet(), r.areas());
  ChangeBatch batch(r.sheet(), r.areas());
  for (const engine::Area& area : r.areas()) r.sheet().sheet().clear_contents(area);
  return {};
}

// Copy([Destination]): with no destination the cells go to the application's
// clipboard for PasteSpecial.
Variant copy(Range& r, const Args& a) {
  const engine::Area& area = single_area(r, "Copy");
  engine::Clipboard cells = r.sheet().sheet().copy(area);
  if (!a.given(0)) {
    // Replaces whatever was copied before. The workbook is kept so PasteSpecial can refuse other
    // workbooks.
    r.sheet().application()->clipboard() = {r.sheet().book, std::move(cells)};
    return {};
  }
  const Range* destination = as_range(a[0]);
  if (!destination) fail("Destination must be a Range");
  if (destination->sheet().book != r.sheet().book) fail("cells can only be copied within one workbook");
  // The destination must also be a single area, and it goes through the same landing rules as
  // PasteSpecial.
  paste_into(destination->sheet(), cells, single_area(*destination, "Copy"), false);
  return {};
}

// PasteSpecial([Paste], [Operation], [SkipBlanks], [Transpose]): everything
// (the default) or values only, onto this range or from its top-left cell.
Variant paste_special(Range& r, const Args& a) {
  const bool values_only = option(a, 0, paste_all, {paste_all, paste_values}, "Paste") == paste_values;
  // Called only to refuse any Operation other than none; its result is not used.
  option(a, 1, operation_none, {operation_none}, "Operation");
  if (a.given(2) && to_bool(a[2])) fail("SkipBlanks is not supported");
  if (a.given(3) && to_bool(a[3])) fail("Transpose is not supported");
  const std::shared_ptr<Application> app = r.sheet().application();
  const Application::Clipboard& clipboard = app->clipboard();
  const auto source = clipboard.book.lock();
  // Refuses when nothing was copied, or when the source workbook is gone (the weak link is
  // expired) or closed.
  if (clipboard.cells.empty() || !source || !source->is_open()) fail("nothing has been copied");
  if (source != r.sheet().book) fail("cells can only be pasted into the workbook they were copied from");
  // The paste works from its own local copy of the cells, not from the application's clipboard
  // object.
  const engine::Clipboard cells = clipboard.cells;
  paste_into(r.sheet(), cells, single_area(r, "PasteSpecial"), values_only);
  return {};
}

namespace {

// The sheet column (or row) of a sort key, which must lie within the area.
int key_index(const Range& r, const Variant& key, bool top_to_bottom, std::string_view name) {
  // The key may be a Range or address text read on this sheet; only its first cell counts.
  const RangeTarget target = resolve_range(key, r.sheet(), name);
  if (!(target.sheet == r.sheet())) fail(std::string(name) + " lies on another sheet");
  const engine::CellPos p = target.areas.front().first;
  const engine::Area& area = r.first_area();
  // Top-to-bottom sorts order rows, so keys name columns. Sorting A1:B3 with Key1 "b1" gives
  // column 2, which lies within 1..2.
  const int index = top_to_bottom ? p.col : p.row;
  const int low = top_to_bottom ? area.first.col : area.first.row;
  const int high = top_to_bottom ? area.last.col : area.last.row;
  if (index < low || index > high) fail(std::string(name) + " lies outside the range being sorted");
  return index;
}

// Header:=xlGuess: the first line is a header when all its filled cells are
// text and the next line holds something else.
bool guess_header(engine::Sheet& sheet, const engine::Area& area, bool top_to_bottom) {
  const int length = top_to_bottom ? area.cols() : area.rows();
  // With fewer than two lines along the sort direction there is no header to guess.
  if ((top_to_bottom ? area.rows() : area.cols()) < 2) return false;
  bool first_all_text = true;
  bool second_other = false;
  for (int i = 0; i < length; ++i) {
    const engine::CellPos first = top_to_bottom ? engine::CellPos{area.first.row, area.first.col + i}
                                                : engine::CellPos{area.first.row + i, area.first.col};
    const engine::CellPos second = top_to_bottom ? engine::CellPos{first.row + 1, first.col}
                                                 : engine::CellPos{first.row, first.col + 1};
    const engine::Value head = sheet.value(first);
    const engine::Value next = sheet.value(second);
    // A first line of "Name","" over 3,"x" is a header: its filled cells are all text, and the 3
    // below is not text.
    first_all_text = first_all_text && (head.is_empty() || head.is_text());
    second_other = second_other || (!next.is_empty() && !next.is_text());
  }
  return first_all_text && second_other;
}

}  // namespace

Variant sort(Range& r, const Args& a) {
  const engine::Area& area = single_area(r, "Sort");
  // Orientation sits at position 10: 1 (the default) is top to bottom, 2 is left to right.
  const std::int32_t orientation = option(a, 10, 1, {1, 2}, "Orientation");
  const bool top_to_bottom = orientation == 1;
  engine::SortSpec spec;
  spec.orientation = top_to_bottom ? engine::SortOrientation::top_to_bottom : engine::SortOrientation::left_to_right;
  // Key1, Order1 / Key2, Order2 / Key3, Order3 by position (Type sits between Key2 and Order2).
  const std::size_t keys[3][2] = {{0, 1}, {2, 4}, {5, 6}};
  const char* names[3] = {"Key1", "Key2", "Key3"};
  for (int k = 0; k < 3; ++k) {
    const auto [key, order] = keys[k];
    if (!a.given(key)) continue;
    const auto o = option(a, order, 1, {1, 2}, "Order" + std::to_string(k + 1));
    spec.keys.push_back({key_index(r, a[key], top_to_bottom, names[k]),
                         o == 2 ? engine::SortOrder::descending : engine::SortOrder::ascending});
  }
  // At least Key1, Key2 or Key3 must be given.
  if (spec.keys.empty()) fail("Sort needs Key1");
  // Header 2 (the default) means no header, 1 means a header, and 0 guesses from the cells before
  // sorting.
  const std::int32_t header = option(a, 7, 2, {0, 1, 2}, "Header");
  option(a, 8, 1, {1}, "OrderCustom (custom lists)");
  spec.match_case = a.given(9) && to_bool(a[9]);
  // Text order is the engine's collation, for either SortMethod.
  option(a, 11, 1, {1, 2}, "SortMethod");
  // DataOption1..3 sit at positions 12 to 14, and only 0 is accepted.
  for (std::size_t i = 12; i < 15; ++i) option(a, i, 0, {0}, "DataOption" + std::to_string(i - 11));
  // Writability is checked before the header is guessed and before the batch opens, so a refused
  // sort changes nothing.
  check_writable(r.sheet(), r.areas());
  engine::Sheet& sheet = r.sheet().sheet();
  spec.header = header == 1 || (header == 0 && guess_header(sheet, area, top_to_bottom));
  ChangeBatch batch(r.sheet(), r.areas());
  sheet.sort(area, spec);
  return {};
}

// GoalSeek(Goal, ChangingCell): true when the target came within 0.001 of the
// goal; the changing cell keeps the best value found either way.
Variant goal_seek(Range& r, const Args& a) {
  // The target must be one cell in total, counted over all areas.
  if (r.count() != 1) fail("the goal seek target must be a single cell");
  const double goal = to_double(a[0]);
  const RangeTarget changing = resolve_range(a[1], r.sheet(), "ChangingCell");
  if (changing.sheet.book != r.sheet().book) fail("ChangingCell lies in another workbook");
  if (changing.areas.size() != 1 || changing.areas.front().count() != 1) fail("ChangingCell must be a single cell");
  // Only the changing cell is checked and batched. The target's own change comes from
  // recalculation, so the event names the changing cell alone.
  check_writable(changing.sheet, changing.areas);
  ChangeBatch batch(changing.sheet, changing.areas);
  // Cells are passed as (sheet index, cell), so the target and changing cell may lie on different
  // sheets of one workbook. The model's result is returned as the member's value.
  return r.sheet().book->model().goal_seek({r.sheet().index, r.first_area().first}, goal,
                                           {changing.sheet.index, changing.areas.front().first});
}

}  // namespace sheethost::objects::range_edit
