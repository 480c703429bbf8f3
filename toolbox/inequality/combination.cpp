// combine, sortquad and pickpair: the system split into pieces by its
// quadratic rows, one intersection run per piece. A quadratic whose solution
// lies between its zeros is one interval (an upper and a lower bound); one
// whose solution lies outside them is the union of two half-lines, each of
// which makes a piece of its own.
#include "inequality/combination.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/variant.h"
#include "core/vb_compare.h"
#include "core/vb_integer.h"

namespace vek {

namespace {

using automation::Variant;

constexpr const char* no_solution = "无解";
constexpr const char* either = "或";

// J25: the kinds of the quadratic rows before sorting.
constexpr std::int32_t one_inside = 74;
constexpr std::int32_t one_outside = 47;
constexpr std::int32_t two_inside = 148;
constexpr std::int32_t inside_and_outside = 121;
constexpr std::int32_t two_outside = 94;

// J26: the codes of K21:K24 after sortquad, K21 the units digit.
constexpr std::int32_t apart = 7474;
constexpr std::int32_t gap_apart = 4747;
constexpr std::int32_t gap_overlapping = 4477;

bool empty_text(const Variant& v) { return equals(v, Typed("")); }

// Writes the rows of `source` (one or two) after the linear rows.
void copy_after_linear(const InequalityRun& run, const host::Range& source, std::int32_t rows) {
  const std::int32_t first = run.k.value() + 5;
  run.sheet.range(run.sheet.cells(first, 11), run.sheet.cells(first + rows - 1, 13)).set_value(source.value());
}

void copy_after_linear(const InequalityRun& run, std::string_view source, std::int32_t rows) {
  copy_after_linear(run, run.sheet.range(source), rows);
}

// intersect clears K5:M20, the linear rows with it.
void restore_linear(const host::Worksheet& sheet) { sheet.range("k5:m9").set_value(sheet.range("n5:p9").value()); }

void join_line(const host::Worksheet& sheet, std::int32_t row) {
  if (!empty_text(sheet.cells(row, 7).value())) sheet.cells(row, 4).set_value(Variant(either));
}

// Equal values in K21:M24 after sortquad. Two bounds of one direction at the
// same value stand for the stricter of them: the pieces intersect them. A lower
// and an upper bound at the same value that both include it meet in that
// value, so the upper bound goes above the lower one and the two pieces
// overlap there instead of lying apart.
void settle_ties(const host::Worksheet& sheet) {
  const host::Range quadratic_rows = sheet.range("k21:m24");
  automation::Array cells = quadratic_rows.value().as_array();
  struct Row {
    Variant code, value, flag;
  };
  std::vector<Row> rows;
  for (std::int64_t i = 1; i <= static_cast<std::int64_t>(cells.rows()); ++i) {
    rows.push_back({cells.at(i, 1), cells.at(i, 2), cells.at(i, 3)});
  }
  const auto closed = [](const Row& row) { return equals(row.flag, Typed(2)); };
  const auto upper = [](const Row& row) { return equals(row.code, Typed(4)); };
  bool changed = false;
  for (auto first = rows.begin(); first != rows.end();) {
    auto end = first + 1;
    while (end != rows.end() && !empty_text(first->value) && equals(end->value, first->value)) ++end;
    for (auto a = first; a != end; ++a) {
      for (auto b = first; b != end; ++b) {
        if (equals(a->code, b->code) && closed(*a) && !closed(*b)) {
          a->flag = b->flag;
          changed = true;
        }
      }
    }
    if (std::all_of(first, end, closed) && !std::is_partitioned(first, end, upper)) {
      std::stable_partition(first, end, upper);
      changed = true;
    }
    first = end;
  }
  if (!changed) return;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto row = static_cast<std::int64_t>(i) + 1;
    cells.at(row, 1) = rows[i].code;
    cells.at(row, 2) = rows[i].value;
    cells.at(row, 3) = rows[i].flag;
  }
  quadratic_rows.set_value(Variant(std::move(cells)));
}

// sortquad, then the ties, then J26 as they leave it.
Variant sorted_pattern(const host::Worksheet& sheet) {
  sortquad(sheet);
  settle_ties(sheet);
  return sheet.range("J26").value();
}

Combined answer_no_solution(const host::Worksheet& sheet) {
  sheet.range("H5").set_value(Variant(no_solution));
  return Combined::no_solution;
}

}  // namespace

void sortquad(const host::Worksheet& sheet) {
  host::SortOptions o;
  o.key1 = sheet.range("L21").variant();
  o.order1 = std::int32_t{2};
  o.key2 = sheet.range("K21").variant();
  o.order2 = std::int32_t{2};
  o.header = std::int32_t{2};
  o.order_custom = std::int32_t{1};
  o.match_case = false;
  o.orientation = std::int32_t{1};
  o.sort_method = std::int32_t{1};
  sheet.range("k21:m24").sort(o);
}

void pickpair(InequalityRun& run) {
  const host::Worksheet& sheet = run.sheet;
  for (std::int32_t t = 1; t <= run.m.value() - 1; ++t) {
    if (equals(sheet.cells(20 + t, 11).value(), Typed(4)) && equals(sheet.cells(21 + t, 11).value(), Typed(7))) {
      copy_after_linear(run, sheet.range(sheet.cells(20 + t, 11), sheet.cells(21 + t, 13)), 2);
    }
  }
  intersect(run);
}

Combined combine(InequalityRun& run) {
  const host::Worksheet& sheet = run.sheet;
  restore_linear(sheet);
  sheet.range("k21:m24").set_value(sheet.range("n21:p24").value());
  const Variant kind = sheet.range("J25").value();
  std::int32_t runs = 0;
  if (equals(kind, Typed(one_inside))) {
    copy_after_linear(run, "n21:p22", 2);
    intersect(run);
    runs = 1;
  } else if (equals(kind, Typed(one_outside))) {
    copy_after_linear(run, "n21:p21", 1);
    intersect(run);
    restore_linear(sheet);
    copy_after_linear(run, "n22:p22", 1);
    intersect(run);
    join_line(sheet, 6);
    runs = 2;
  } else if (equals(kind, Typed(two_inside))) {
    if (equals(sorted_pattern(sheet), Typed(apart))) return answer_no_solution(sheet);
    pickpair(run);
    runs = 1;
  } else if (equals(kind, Typed(inside_and_outside))) {
    const Variant pattern = sorted_pattern(sheet);
    // The interval inside the other's gap.
    if (equals(pattern, Typed(gap_apart))) return answer_no_solution(sheet);
    if (equals(pattern, Typed(apart))) {
      // The interval reaches over both edges of the gap.
      copy_after_linear(run, "K21:m22", 2);
      intersect(run);
      restore_linear(sheet);
      copy_after_linear(run, "K23:m24", 2);
      intersect(run);
      join_line(sheet, 6);
      runs = 2;
    } else {
      pickpair(run);
      runs = 1;
    }
  } else if (equals(kind, Typed(two_outside))) {
    const Variant pattern = sorted_pattern(sheet);
    const bool gaps_apart = equals(pattern, Typed(gap_apart));
    if (!gaps_apart && !equals(pattern, Typed(gap_overlapping))) return Combined::lines_written;
    copy_after_linear(run, "k21:m21", 1);  // above the largest zero
    intersect(run);
    runs = 1;
    if (gaps_apart) {
      restore_linear(sheet);
      copy_after_linear(run, "k22:m23", 2);  // between the gaps
      intersect(run);
      join_line(sheet, 6);
      ++runs;
    }
    restore_linear(sheet);
    copy_after_linear(run, "k24:m24", 1);  // below the smallest zero
    intersect(run);
    ++runs;
    if (!empty_text(sheet.range("G7").value())) {
      join_line(sheet, 7);
    } else {
      join_line(sheet, 6);
    }
  } else {
    return Combined::lines_written;
  }
  // Every piece without a common part: the whole system has none.
  if (equals(sheet.range("K4").value(), Typed(runs))) return answer_no_solution(sheet);
  return Combined::lines_written;
}

}  // namespace vek
