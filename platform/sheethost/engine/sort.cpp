/*
 * Reorders the lines of an area by up to three keys and moves whole cells. Key values are read
 * once per line, and a stable sort orders the line indexes. Every cell of the sorted lines is then
 * taken out with its style and runs and placed back in its new line. Values compare by kind first
 * and then within the kind, and blanks go last in either order.
 */
#include "engine/sort.h"

#include <algorithm>
#include <numeric>

#include "engine/workbook_model.h"

namespace engine {
namespace {

// numbers < text < Booleans < errors < blanks
int rank(const Value& v) {
  // Any other kind, the empty value included, ranks 4 and counts as blank.
  switch (v.kind()) {
    case Value::Kind::number: return 0;
    case Value::Kind::text: return 1;
    case Value::Kind::boolean: return 2;
    case Value::Kind::error: return 3;
    default: return 4;
  }
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Texts equal but for case: the first letter that differs decides, lower case first.
int compare_case(const std::string& a, const std::string& b) {
  // Example: "abc" against "aBc" first differs at index 1, where 'b' is lower case, so "abc" comes
  // first. Only ASCII a to z count as lower case; two differing characters that are not lower case
  // fall back to byte order.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return is_lower(a[i]) ? -1 : is_lower(b[i]) ? 1 : (a[i] < b[i] ? -1 : 1);
  return 0;
}

int ascending(const Value& a, const Value& b, bool match_case) {
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (a.kind()) {
    case Value::Kind::number: return a.as_number() < b.as_number() ? -1 : a.as_number() > b.as_number() ? 1 : 0;
    case Value::Kind::text: {
      // Texts that differ in more than case are decided here; case only breaks ties, and only with
      // match_case.
      const int c = compare_text_ci(a.as_text(), b.as_text());
      if (c != 0) return c < 0 ? -1 : 1;
      return match_case ? compare_case(a.as_text(), b.as_text()) : 0;
    }
    case Value::Kind::boolean: return a.as_boolean() == b.as_boolean() ? 0 : a.as_boolean() ? 1 : -1;
    default: return 0;
  }
}

// -1, 0 or 1: where a comes against b for one key; blanks last both ways.
int compare_sort_values(const Value& a, const Value& b, SortOrder order, bool match_case) {
  const bool blank_a = rank(a) == 4, blank_b = rank(b) == 4;
  // Blanks are settled before the order is applied, so descending sorts also keep them at the end.
  if (blank_a || blank_b) return blank_a == blank_b ? 0 : blank_a ? 1 : -1;
  const int c = ascending(a, b, match_case);
  return order == SortOrder::descending ? -c : c;
}

}  // namespace

void sort_area(WorkbookModel& model, int sheet, const Area& area, const SortSpec& spec) {
  const bool by_rows = spec.orientation == SortOrientation::top_to_bottom;
  if (spec.keys.empty() || spec.keys.size() > 3)
    throw ModelError(ModelError::Code::bad_argument, "a sort takes one to three keys");
  for (const SortKey& key : spec.keys) {
    const int first = by_rows ? area.first.col : area.first.row;
    const int last = by_rows ? area.last.col : area.last.row;
    // Keys give columns when sorting rows and rows when sorting columns, in sheet coordinates
    // rather than offsets within the area.
    if (key.index < first || key.index > last)
      throw ModelError(ModelError::Code::bad_argument, "sort key outside the area " + to_a1(area));
  }

  // A line is a row (top to bottom) or a column (left to right) of the area.
  const int first_line = (by_rows ? area.first.row : area.first.col) + (spec.header ? 1 : 0);
  const int last_line = by_rows ? area.last.row : area.last.col;
  // An area that is only a header line leaves first_line past last_line, so nothing moves.
  if (first_line > last_line) return;
  const int lines = last_line - first_line + 1;
  const int line_length = by_rows ? area.cols() : area.rows();
  const int across_start = by_rows ? area.first.col : area.first.row;
  const auto cell_at = [&](int line, int across) {
    return by_rows ? CellPos{line, across} : CellPos{across, line};
  };

  // Key values are read once per line, before any cell moves, so the comparator never reads the
  // sheet.
  std::vector<std::vector<Value>> keys(lines);
  for (int i = 0; i < lines; ++i)
    for (const SortKey& key : spec.keys) keys[i].push_back(model.read(sheet, cell_at(first_line + i, key.index)));
  std::vector<int> order(lines);
  std::iota(order.begin(), order.end(), 0);
  // stable_sort keeps lines with equal keys in their original relative order; order[i] ends up as
  // the original line that goes to position i.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    for (std::size_t k = 0; k < spec.keys.size(); ++k) {
      const int c = compare_sort_values(keys[a][k], keys[b][k], spec.keys[k].order, spec.match_case);
      if (c != 0) return c < 0;
    }
    return false;
  });

  struct Moving {
    CellContent content;
    std::uint32_t style = 0;
    TextRuns runs;
  };
  CellStore& cells = model.sheet(sheet).cells;
  std::vector<Moving> moving(static_cast<std::size_t>(lines) * line_length);
  for (int i = 0; i < lines; ++i) {
    for (int j = 0; j < line_length; ++j) {
      const CellPos p = cell_at(first_line + i, across_start + j);
      Moving& m = moving[static_cast<std::size_t>(i) * line_length + j];
      if (const CellSlot* slot = cells.find(p)) m.style = slot->style;
      m.runs = model.take_runs(sheet, p);
      m.content = model.take(sheet, p);
      // Every cell is emptied and its style reset to 0 before any cell is placed, so no line lands
      // on content that has not yet been taken.
      cells.set_style(p, 0);
    }
  }
  for (int i = 0; i < lines; ++i) {
    for (int j = 0; j < line_length; ++j) {
      const CellPos p = cell_at(first_line + i, across_start + j);
      // Position i receives the cells of original line order[i].
      Moving& m = moving[static_cast<std::size_t>(order[i]) * line_length + j];
      model.place(sheet, p, std::move(m.content));
      cells.set_style(p, m.style);
      // Runs are set only when the moved cell had some; empty runs mean the cell's font
      // throughout.
      if (!m.runs.empty()) model.set_runs(sheet, p, std::move(m.runs));
    }
  }
}

}  // namespace engine
