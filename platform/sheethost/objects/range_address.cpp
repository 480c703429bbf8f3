/*
 * Converts between address text and engine areas. Parsing hands the text to the engine's address
 * parser, then checks that any sheet prefix resolves to the given sheet. Formatting builds each
 * corner from column letters and a row number, with "$" where asked. quote_sheet_name decides
 * whether a sheet name can stand bare in a reference prefix or must be wrapped in single quotes,
 * with inner quotes doubled.
 */
#include "objects/range_address.h"

#include <cctype>

#include "objects/errors.h"

namespace sheethost::objects {

std::vector<engine::Area> parse_range_address(std::string_view text, const SheetRef& sheet) {
  const auto address = engine::parse_address(text);
  if (!address || address->areas.empty()) fail("'" + std::string(text) + "' is not a valid range address");
  // The prefix is compared by the index the workbook model resolves for it, so a prefix naming
  // another or an unknown sheet is refused. No prefix means `sheet` itself.
  if (!address->sheet.empty() && sheet.book->model().sheet_index(address->sheet) != sheet.index)
    fail("the address '" + std::string(text) + "' does not lie on the sheet '" + sheet.sheet().name() + "'");
  return address->areas;
}

namespace {

std::string corner(engine::CellPos p, bool row_absolute, bool column_absolute, bool with_row, bool with_column) {
  std::string out;
  if (with_column) {
    if (column_absolute) out += '$';
    out += engine::column_name(p.col);
  }
  if (with_row) {
    if (row_absolute) out += '$';
    out += std::to_string(p.row);
  }
  return out;
}

}  // namespace

std::string format_area(const engine::Area& area, bool row_absolute, bool column_absolute) {
  // An area covering the whole sheet counts as whole columns, not whole rows, so it prints with
  // column letters only.
  const bool whole_columns = area.first.row == 1 && area.last.row == engine::max_rows;
  const bool whole_rows = area.first.col == 1 && area.last.col == engine::max_cols && !whole_columns;
  const bool with_row = !whole_columns;
  const bool with_column = !whole_rows;
  std::string out = corner(area.first, row_absolute, column_absolute, with_row, with_column);
  // A single cell gets no second corner, but whole rows or columns always do: column A alone reads
  // "$A:$A", not "$A".
  if (area.count() > 1 || whole_columns || whole_rows) {
    out += ':';
    out += corner(area.last, row_absolute, column_absolute, with_row, with_column);
  }
  return out;
}

std::string quote_sheet_name(std::string_view name) {
  bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front()));
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of non-ASCII letters (the sheets' Chinese names) need no quotes.
    plain = plain && (u >= 0x80 || std::isalnum(u) || c == '_' || c == '.');
  }
  // A name that reads as a cell ("A1") would be taken for one.
  plain = plain && !engine::parse_cell(name);
  if (plain) return std::string(name);
  std::string out = "'";
  for (char c : name) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

}  // namespace sheethost::objects
