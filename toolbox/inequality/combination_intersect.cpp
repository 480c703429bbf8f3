// sortbounds and intersect: one intersection run over the boundary rows in
// K5:M18. The host sorts the rows by value, largest first; the half-lines have
// a common part when the upper bounds (4) all stand above the lower bounds (7),
// so that the last upper bound (the smallest) lies above the first lower bound
// (the largest). The workbook's K3 holds the sequence of codes as one number,
// compared here with every such pattern of the same length.
#include <cstdint>
#include <string>

#include "automation/variant.h"
#include "core/vb_compare.h"
#include "core/vb_integer.h"
#include "inequality/combination.h"

namespace vek {

namespace {

using automation::Variant;

constexpr const char* at_least = "≥";
constexpr const char* at_most = "≤";
constexpr const char* above = "＞";
constexpr const char* below = "＜";
constexpr const char* equal_to = "=";

constexpr std::int32_t first_row = 5;      // the boundary rows start here
constexpr std::int32_t code_column = 11;   // K
constexpr std::int32_t value_column = 12;  // L
constexpr std::int32_t flag_column = 13;   // M

Variant cell(const host::Worksheet& sheet, std::int32_t row, std::int32_t column) {
  return sheet.cells(row, column).value();
}

bool included(const host::Worksheet& sheet, std::int32_t row) {
  return equals(cell(sheet, row, flag_column), Typed(2));
}

// A number of `digits` ones: 1, 11, 111 ...
std::int64_t repunit(std::int32_t digits) {
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < digits; ++i) sum = 10 * sum + 1;
  return sum;
}

// The pattern of n rows whose u lowest digits are upper bounds (4) and whose
// other digits are lower bounds (7): for n = 3, 777, 774, 744, 444. Every row
// counts: a system of five linear inequalities and a quadratic pair has seven
// rows, and K5:M18 at most fourteen, which a double holds exactly.
double pattern_code(std::int32_t n, std::int32_t u) { return static_cast<double>(7 * repunit(n) - 3 * repunit(u)); }

// The relation before an upper bound in `row`: "≤" when the row includes its
// value, unless the same value stands above it as a strict bound (the sort puts
// the excluded one of two equal values first).
const char* upper_relation(const host::Worksheet& sheet, std::int32_t row) {
  const bool tied_above =
      row - 1 >= first_row && equals(cell(sheet, row - 1, value_column), cell(sheet, row, value_column));
  return included(sheet, row) && !tied_above ? at_most : below;
}

// Drops a row that repeats the one above it; the cleared row sinks to the
// bottom with the next sort, so the same place is compared again.
void remove_duplicates(const host::Worksheet& sheet) {
  const VbInteger count = cint(sheet.range("L3").value());
  std::int32_t j = 0;
  for (std::int32_t pass = 1; pass <= count.value() - 1; ++pass) {
    const std::int32_t row = first_row + j;
    bool same = true;
    for (std::int32_t column = code_column; column <= flag_column && same; ++column) {
      same = equals(cell(sheet, row, column), cell(sheet, row + 1, column));
    }
    if (same) {
      sheet.range(sheet.cells(row + 1, code_column), sheet.cells(row + 1, flag_column)).clear_contents();
      sortbounds(sheet);
    } else {
      ++j;
    }
  }
}

// Writes the line of the rows when they match the pattern with u upper bounds;
// false when they do not, or when they meet only in a value that one of them
// excludes.
bool write_line(InequalityRun& run, std::int32_t n, std::int32_t u) {
  const host::Worksheet& sheet = run.sheet;
  const std::int32_t line = first_row + run.r.value();
  const host::Range relation = sheet.cells(line, 8);
  const host::Range bound = sheet.cells(line, 9);
  if (u == 0) {
    relation.set_value(Variant(included(sheet, first_row) ? at_least : above));
    bound.set_value(cell(sheet, first_row, value_column));
  } else if (u == n) {
    const std::int32_t smallest = n + first_row - 1;
    relation.set_value(Variant(upper_relation(sheet, smallest)));
    bound.set_value(cell(sheet, smallest, value_column));
  } else {
    const std::int32_t upper = u + first_row - 1;
    const std::int32_t lower = u + first_row;
    const Variant upper_value = cell(sheet, upper, value_column);
    const Variant lower_value = cell(sheet, lower, value_column);
    if (equals(upper_value, lower_value)) {
      if (included(sheet, upper) && included(sheet, lower)) {
        relation.set_value(Variant(equal_to));
        bound.set_value(upper_value);
      }
    } else {
      relation.set_value(Variant(upper_relation(sheet, upper)));
      sheet.cells(line, 6).set_value(Variant(included(sheet, lower) ? at_most : below));
      bound.set_value(upper_value);
      sheet.cells(line, 5).set_value(lower_value);
    }
  }
  if (equals(bound.value(), Typed(""))) return false;
  sheet.cells(line, 7).set_value(Variant(run.unknown));
  ++run.r;
  return true;
}

}  // namespace

void sortbounds(const host::Worksheet& sheet) {
  host::SortOptions o;
  o.key1 = sheet.range("L5").variant();
  o.order1 = std::int32_t{2};
  o.key2 = sheet.range("M5").variant();
  o.order2 = std::int32_t{1};
  o.key3 = sheet.range("K5").variant();
  o.order3 = std::int32_t{1};
  o.header = std::int32_t{2};
  o.order_custom = std::int32_t{1};
  o.match_case = false;
  o.orientation = std::int32_t{1};
  o.sort_method = std::int32_t{1};
  sheet.range("k5:m18").sort(o);
}

void intersect(InequalityRun& run) {
  const host::Worksheet& sheet = run.sheet;
  sortbounds(sheet);
  remove_duplicates(sheet);
  sortbounds(sheet);
  const VbInteger n = cint(sheet.range("L3").value());
  const Variant pattern = sheet.range("K3").value();
  bool written = false;
  for (std::int32_t u = 0; u <= n.value() && !written; ++u) {
    if (equals(pattern, Typed(pattern_code(n.value(), u)))) written = write_line(run, n.value(), u);
  }
  // No line: the rows still meet when they all include one and the same value
  // (the host's COUNTIF takes values equal up to round-off as one, the sort
  // does not).
  const Variant rows = sheet.range("L3").value();
  if (!written && greater(rows, Typed(1))) {
    if (equals(sheet.range("L2").value(), rows) && equals(sheet.range("M3").value(), rows)) {
      const std::int32_t line = first_row + run.r.value();
      sheet.cells(line, 8).set_value(Variant(equal_to));
      sheet.cells(line, 9).set_value(cell(sheet, n.value() + first_row - 1, value_column));
      sheet.cells(line, 7).set_value(Variant(run.unknown));
      ++run.r;
    } else {
      const host::Range failures = sheet.range("K4");
      failures.set_value(Variant(cdbl(failures.value()) + 1));
    }
  }
  sheet.range("k5:m20").clear_contents();
}

}  // namespace vek
