// Lookup and reference: INDEX, MATCH, OFFSET, INDIRECT, ROW, COLUMN, ROWS, COLUMNS.
#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/formula.h"
#include "engine/function_support.h"
#include "engine/text_support.h"

namespace engine {
namespace {

// A whole-number argument, truncated; `fallback` when it is not written (one left
// empty is 0, so MATCH(v,r,) matches exactly).
std::variant<double, Error> whole_argument(FunctionArgs& args, int index, double fallback) {
  // Only an argument beyond the count takes the fallback; an empty one within the count goes
  // through to_number.
  if (index >= args.count()) return fallback;
  const auto n = to_number(argument_value(args, index));
  if (const Error* e = std::get_if<Error>(&n)) return *e;
  return std::trunc(std::get<double>(n));
}

// Rows and columns are 1-based and bounded by max_rows and max_cols.
bool on_sheet(double row, double col) { return row >= 1 && row <= max_rows && col >= 1 && col <= max_cols; }

// INDEX(a, r, [c], [area]): 1-based; 0 takes a whole row or column; on a reference
// the result is a reference.
Operand index(FunctionArgs& args) {
  if (args.is_missing(0)) return Value::error(Error::value);
  const Operand source = args.operand(0);
  const auto row = whole_argument(args, 1, 0);
  // Presence is counted, not content, so INDEX(a,1,) counts as having a column.
  const bool col_given = args.count() > 2;
  const auto col = whole_argument(args, 2, 0);
  const auto area_number = whole_argument(args, 3, 1);
  // Errors are checked in order row, column, area, before the source is looked at.
  for (const auto* n : {&row, &col, &area_number})
    if (const Error* e = std::get_if<Error>(n)) return Value::error(*e);
  double r = std::get<double>(row), c = std::get<double>(col);

  const Reference* ref = std::get_if<Reference>(&source);
  Value value;
  int rows = 1, cols = 1;
  Area area;
  if (ref) {
    const double k = std::get<double>(area_number);
    // The area number is only used for references; for an array it is ignored.
    if (k < 1 || k > static_cast<double>(ref->areas.size())) return Value::error(Error::ref);
    area = ref->areas[static_cast<std::size_t>(k) - 1];
    rows = area.rows();
    cols = area.cols();
  } else {
    value = std::get<Value>(source);
    if (value.is_error()) return value;
    if (value.is_array()) {
      rows = value.as_array().rows;
      cols = value.as_array().cols;
    }
  }
  // one row: the only number given picks the column
  if (!col_given && rows == 1 && cols > 1) std::swap(r, c);
  // Negative positions give #VALUE! and positions past the end give #REF!. A scalar counts as 1 by
  // 1, so INDEX(5,1,1) returns 5.
  if (r < 0 || c < 0) return Value::error(Error::value);
  if (r > rows || c > cols) return Value::error(Error::ref);
  // Zero spans the whole dimension: r=0 on three rows gives r0=0 and r1=2.
  const int r0 = r == 0 ? 0 : static_cast<int>(r) - 1, r1 = r == 0 ? rows - 1 : r0;
  const int c0 = c == 0 ? 0 : static_cast<int>(c) - 1, c1 = c == 0 ? cols - 1 : c0;

  if (ref) {
    const CellPos first{area.first.row + r0, area.first.col + c0};
    const CellPos last{area.first.row + r1, area.first.col + c1};
    // The cell offsets are relative to the area's first cell, and the result stays on the source
    // sheet.
    return Reference{ref->sheet, {Area{first, last}}};
  }
  if (!value.is_array()) return value;
  const Array& a = value.as_array();
  // A single cell yields that element, not a 1-by-1 array.
  if (r0 == r1 && c0 == c1) return a.at(r0, c0);
  Array part{r1 - r0 + 1, c1 - c0 + 1, {}};
  for (int i = r0; i <= r1; ++i)
    for (int j = c0; j <= c1; ++j) part.cells.push_back(a.at(i, j));
  return Value::array(std::move(part));
}

// The position of `lookup` in a one-row or one-column grid. Type 0: the first
// equal value (texts ignore case and take wildcards); 1: in ascending data the
// last value <= lookup; -1: in descending data the last value >= lookup. Only
// values of the lookup's kind take part.
Value match_one(const Value& lookup, const CellGrid& cells, double type) {
  if (lookup.is_error()) return lookup;
  // An empty lookup value, or a grid that is neither one row nor one column, finds nothing.
  if (lookup.is_empty() || (cells.rows() > 1 && cells.cols() > 1)) return Value::error(Error::na);
  const bool across = cells.rows() == 1;
  std::optional<WildcardPattern> pattern;
  // Wildcards apply only to exact matching of text.
  if (type == 0 && lookup.is_text()) pattern.emplace(decode_utf8(lookup.as_text()));
  int found = 0;
  bool done = false;
  cells.for_each_read([&](int r, int c, const Value& v) {
    // Values of another kind are skipped, so the number 5 never matches the text "5".
    if (done || v.kind() != lookup.kind()) return;
    // r and c count from 0; the position counts from 1 along the grid's single line.
    const int position = (across ? c : r) + 1;
    if (type == 0) {
      done = pattern ? pattern->matches(decode_utf8(v.as_text())) : compare(v, lookup) == 0;
      if (done) found = position;
      return;
    }
    const int order = compare(v, lookup);
    // For example, type 1 with lookup 25 over {10,20,30} records 1, then 2, then stops at 30,
    // which is greater than 25, giving 2.
    if (type > 0 ? order > 0 : order < 0) {
      done = true;  // sorted data: nothing further can qualify
      return;
    }
    found = position;
  });
  // Positions start at 1, so 0 means nothing was found.
  return found ? Value::number(found) : Value::error(Error::na);
}

Operand match(FunctionArgs& args) {
  auto grid = CellGrid::of(args.context(), args.operand(1));
  if (const Error* e = std::get_if<Error>(&grid)) return Value::error(*e);
  const auto type = whole_argument(args, 2, 1);
  if (const Error* e = std::get_if<Error>(&type)) return Value::error(*e);
  // Only the sign of the type matters, so MATCH(v,r,5) acts as type 1. A type of -0.5 truncates to
  // 0 and matches exactly.
  const double t = std::get<double>(type) > 0 ? 1 : std::get<double>(type) < 0 ? -1 : 0;
  const Value lookups[] = {argument_value(args, 0)};
  const CellGrid& cells = std::get<CellGrid>(grid);
  // The grid is read once; each lookup element is matched against it separately.
  return lift(lookups, [&](std::span<const Value> v) { return match_one(v[0], cells, t); });
}

// OFFSET(ref, rows, cols, [height], [width]): the area moved and resized; off the
// sheet is #REF!.
Operand offset(FunctionArgs& args) {
  // A missing first argument becomes an empty Value and gives #VALUE! below.
  const Operand base = args.is_missing(0) ? Operand(Value()) : args.operand(0);
  const Reference* ref = std::get_if<Reference>(&base);
  if (!ref) {
    const Value& v = std::get<Value>(base);
    return Value::error(v.is_error() ? v.as_error() : Error::value);
  }
  // A reference with several areas cannot be offset and gives #VALUE!.
  if (ref->areas.size() != 1) return Value::error(Error::value);
  const Area& area = ref->areas.front();
  const auto rows = whole_argument(args, 1, 0), cols = whole_argument(args, 2, 0);
  // a size left out or left empty keeps the reference's own
  const auto size = [&args](int index, int own) {
    // The index is known to be within the count here, so the fallback passed to whole_argument is
    // never used.
    return args.count() > index && !args.is_missing(index) ? whole_argument(args, index, own)
                                                           : std::variant<double, Error>(static_cast<double>(own));
  };
  const auto height = size(3, area.rows()), width = size(4, area.cols());
  for (const auto* n : {&rows, &cols, &height, &width})
    if (const Error* e = std::get_if<Error>(n)) return Value::error(*e);
  const double h = std::get<double>(height), w = std::get<double>(width);
  // For example, from B2 (row 2, column 2), OFFSET(B2,-1,0) puts the top at row 1.
  const double top = area.first.row + std::get<double>(rows), left = area.first.col + std::get<double>(cols);
  // Both corners must lie on the sheet, and a height or width below 1 is #REF! as well.
  if (h < 1 || w < 1 || !on_sheet(top, left) || !on_sheet(top + h - 1, left + w - 1)) return Value::error(Error::ref);
  const CellPos first{static_cast<int>(top), static_cast<int>(left)};
  const CellPos last{static_cast<int>(top + h - 1), static_cast<int>(left + w - 1)};
  return Reference{ref->sheet, {Area{first, last}}};
}

// One R1C1 cell: "R2C3", "R[-1]C[2]", "RC"; relative parts count from `at`.
std::optional<CellPos> parse_r1c1_cell(std::string_view& text, CellPos at) {
  // Reads one letter, then either a bracketed signed offset from origin or an absolute number. It
  // consumes what it reads from text.
  const auto part = [&text](char letter, int origin) -> std::optional<int> {
    if (text.empty() || std::toupper(static_cast<unsigned char>(text.front())) != letter) return std::nullopt;
    text.remove_prefix(1);
    const bool relative = !text.empty() && text.front() == '[';
    if (relative) text.remove_prefix(1);
    bool negative = false;
    if (relative && !text.empty() && (text.front() == '-' || text.front() == '+')) {
      negative = text.front() == '-';
      text.remove_prefix(1);
    }
    long long n = 0;
    std::size_t digits = 0;
    // The loop stops once n exceeds max_rows, so n cannot overflow; the digits left over make the
    // parse fail later.
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])) && n <= max_rows)
      n = n * 10 + (text[digits++] - '0');
    text.remove_prefix(digits);
    if (relative) {
      // A relative part needs digits and a closing bracket, so "R[]C1" fails.
      if (digits == 0 || text.empty() || text.front() != ']') return std::nullopt;
      text.remove_prefix(1);
      return origin + static_cast<int>(negative ? -n : n);
    }
    // A bare letter means the origin, so "RC" is the calling cell. "R0" gives 0, which on_sheet
    // rejects.
    return digits == 0 ? origin : static_cast<int>(n);
  };
  const auto row = part('R', at.row);
  if (!row) return std::nullopt;
  const auto col = part('C', at.col);
  // A relative part that leaves the sheet fails, e.g. R[-5] from row 2.
  if (!col || !on_sheet(*row, *col)) return std::nullopt;
  return CellPos{*row, *col};
}

std::optional<Address> parse_r1c1(std::string_view text, CellPos at) {
  Address address;
  // The last '!' separates the sheet, so a '!' earlier in the name stays part of it. Surrounding
  // quotes are dropped only as a pair.
  if (const auto bang = text.rfind('!'); bang != std::string_view::npos) {
    std::string_view sheet = text.substr(0, bang);
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') sheet = sheet.substr(1, sheet.size() - 2);
    address.sheet = std::string(sheet);
    text.remove_prefix(bang + 1);
  }
  const auto first = parse_r1c1_cell(text, at);
  if (!first) return std::nullopt;
  CellPos last = *first;
  if (!text.empty() && text.front() == ':') {
    text.remove_prefix(1);
    const auto second = parse_r1c1_cell(text, at);
    if (!second) return std::nullopt;
    last = *second;
  }
  // Text left after the cells rejects the whole address, e.g. "R1C1x".
  if (!text.empty()) return std::nullopt;
  // The corners are normalized, so R3C3:R1C1 becomes R1C1:R3C3.
  address.areas.push_back({{std::min(first->row, last.row), std::min(first->col, last.col)},
                           {std::max(first->row, last.row), std::max(first->col, last.col)}});
  return address;
}

// INDIRECT(text, [a1]): the reference an address text names ("B3", "Sheet2!A1:B2",
// "a1:b2,c3"; R1C1 when a1 is FALSE), or a defined name that refers to cells.
Operand indirect(FunctionArgs& args) {
  const auto text = to_text(argument_value(args, 0));
  if (const Error* e = std::get_if<Error>(&text)) return Value::error(*e);
  bool a1 = true;
  if (args.count() > 1) {
    const auto flag = to_boolean(argument_value(args, 1));
    if (const Error* e = std::get_if<Error>(&flag)) return Value::error(*e);
    a1 = std::get<bool>(flag);
  }
  const std::string& address_text = std::get<std::string>(text);
  const EvalPosition& at = args.position();
  const auto address = a1 ? parse_address(address_text) : parse_r1c1(address_text, at.cell);
  if (!address) {
    // Text that is not an address is looked up as a defined name as seen from the calling sheet.
    const auto name = args.context().defined_name(address_text, at.sheet);
    // nested stays alive while the name is evaluated; when too_deep() reports true, the result is
    // #REF! and the name is not evaluated.
    const NestedEvaluation nested;
    if (!name || nested.too_deep()) return Value::error(Error::ref);
    Operand named = name->evaluate_operand(args.context(), at);
    // A name that evaluates to a value rather than a reference gives #REF!.
    return std::holds_alternative<Reference>(named) ? named : Value::error(Error::ref);
  }
  // With no sheet named, the calling sheet is used; an unknown sheet name gives an index below 0
  // and #REF!.
  const int sheet = address->sheet.empty() ? at.sheet : args.context().sheet_index(address->sheet);
  if (sheet < 0) return Value::error(Error::ref);
  return Reference{sheet, address->areas};
}

// ROW and COLUMN: of the calling cell, or of a reference (an array down or across
// when it spans several).
template <bool Rows>
Operand row_or_column(FunctionArgs& args) {
  // ROW() and ROW with an empty argument both give the calling cell's own row or column.
  if (args.count() == 0 || args.is_missing(0))
    return Value::number(Rows ? args.position().cell.row : args.position().cell.col);
  const Operand operand = args.operand(0);
  const Reference* ref = std::get_if<Reference>(&operand);
  if (!ref) {
    const Value& v = std::get<Value>(operand);
    return Value::error(v.is_error() ? v.as_error() : Error::value);
  }
  // Several areas give #REF! here.
  if (ref->areas.size() != 1) return Value::error(Error::ref);
  const Area& area = ref->areas.front();
  const int first = Rows ? area.first.row : area.first.col, n = Rows ? area.rows() : area.cols();
  if (n == 1) return Value::number(first);
  // ROW(B3:B5) gives a 3-by-1 array {3;4;5}; COLUMN gives one row across.
  Array out{Rows ? n : 1, Rows ? 1 : n, {}};
  for (int k = 0; k < n; ++k) out.cells.push_back(Value::number(first + k));
  return Value::array(std::move(out));
}

template <bool Rows>
Operand rows_or_columns(FunctionArgs& args) {
  // A missing argument becomes an empty Value, which is not an array, so it counts as 1.
  const Operand operand = args.is_missing(0) ? Operand(Value()) : args.operand(0);
  if (const Reference* ref = std::get_if<Reference>(&operand)) {
    // Only a single-area reference has a size; several areas give #REF!.
    if (ref->areas.size() != 1) return Value::error(Error::ref);
    return Value::number(Rows ? ref->areas.front().rows() : ref->areas.front().cols());
  }
  const Value& v = std::get<Value>(operand);
  if (v.is_error()) return v;
  if (!v.is_array()) return Value::number(1);
  return Value::number(Rows ? v.as_array().rows : v.as_array().cols);
}

constexpr FunctionSpec rows[] = {
    row<&index, 2, 4>("INDEX"),
    row<&match, 2, 3>("MATCH"),
    row<&offset, 3, 5, true>("OFFSET"),
    row<&indirect, 1, 2, true>("INDIRECT"),
    row<&row_or_column<true>, 0, 1>("ROW"),
    row<&row_or_column<false>, 0, 1>("COLUMN"),
    row<&rows_or_columns<true>, 1, 1>("ROWS"),
    row<&rows_or_columns<false>, 1, 1>("COLUMNS"),
};

}  // namespace

std::span<const FunctionSpec> lookup_functions() { return rows; }

}  // namespace engine
