/*
 * Parses and prints A1 references. parse_address splits off an optional sheet prefix at the last
 * "!", then hands each comma-separated part to parse_area. parse_area tries a pair of cells first,
 * then whole columns, then whole rows. parse_cell reads a column and then a row through
 * read_column and read_row, which remove what they accept from the view they are given.
 * column_number and column_name convert between letters and 1-based column numbers in bijective
 * base 26.
 */
#include "engine/a1_address.h"

#include <charconv>

namespace engine {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads an optional "$" and a run of letters; returns the column or 0.
int read_column(std::string_view& s) {
  if (!s.empty() && s.front() == '$') s.remove_prefix(1);
  std::size_t n = 0;
  while (n < s.size() && is_letter(s[n])) ++n;
  // column_number rejects a run longer than three letters or one past max_cols, so "ABCD1" gives 0
  // and leaves s unconsumed.
  const int col = column_number(s.substr(0, n));
  if (col) s.remove_prefix(n);
  return col;
}

// Reads an optional "$" and a run of digits; returns the row or 0.
int read_row(std::string_view& s) {
  if (!s.empty() && s.front() == '$') s.remove_prefix(1);
  std::size_t n = 0;
  while (n < s.size() && is_digit(s[n])) ++n;
  // A run of more than seven digits is refused before from_chars, so the value always fits an int;
  // "1048577" still parses and then fails the range check below.
  if (n == 0 || n > 7) return 0;
  int row = 0;
  std::from_chars(s.data(), s.data() + n, row);
  if (row < 1 || row > max_rows) return 0;
  s.remove_prefix(n);
  return row;
}

// Only spaces are trimmed, not tabs or other whitespace.
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

int column_number(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return 0;
  int col = 0;
  for (char c : letters) {
    if (!is_letter(c)) return 0;
    // OR-ing 0x20 lowercases an ASCII letter. "AB" gives 1, then 1*26+2 = 28; "XFD" gives
    // 24*676+6*26+4 = 16384, exactly max_cols.
    col = col * 26 + ((c | 0x20) - 'a' + 1);
  }
  return col <= max_cols ? col : 0;
}

std::string column_name(int col) {
  std::string name;
  while (col > 0) {
    // Bijective base 26 has no zero digit, hence the -1. For 28: (27)%26 = 1 gives 'B' and col
    // becomes 1; then 0 gives 'A', so the name is "AB". A col of 0 or less gives "".
    const int digit = (col - 1) % 26;
    name.insert(name.begin(), static_cast<char>('A' + digit));
    col = (col - 1) / 26;
  }
  return name;
}

std::optional<CellPos> parse_cell(std::string_view text) {
  std::string_view s = trim(text);
  const int col = read_column(s);
  if (!col) return std::nullopt;
  const int row = read_row(s);
  // Leftover text after the row, as in "B5x", rejects the whole cell.
  if (!row || !s.empty()) return std::nullopt;
  return CellPos{row, col};
}

std::optional<Area> parse_area(std::string_view text) {
  std::string_view s = trim(text);
  const std::size_t colon = s.find(':');
  if (colon == std::string_view::npos) {
    auto cell = parse_cell(s);
    if (!cell) return std::nullopt;
    return Area{*cell, *cell};
  }
  std::string_view left = trim(s.substr(0, colon)), right = trim(s.substr(colon + 1));
  if (auto a = parse_cell(left)) {
    auto b = parse_cell(right);
    if (!b) return std::nullopt;
    // The corners are normalised, so "C7:B5" becomes B5:C7 and first <= last holds.
    return Area{{std::min(a->row, b->row), std::min(a->col, b->col)},
                {std::max(a->row, b->row), std::max(a->col, b->col)}};
  }
  // whole columns "A:C" or whole rows "3:5"
  std::string_view l = left, r = right;
  // Whole columns span every row: "A:C" becomes A1:C1048576.
  const int c1 = read_column(l), c2 = read_column(r);
  if (c1 && c2 && l.empty() && r.empty())
    return Area{{1, std::min(c1, c2)}, {max_rows, std::max(c1, c2)}};
  l = left, r = right;
  const int r1 = read_row(l), r2 = read_row(r);
  if (r1 && r2 && l.empty() && r.empty())
    return Area{{std::min(r1, r2), 1}, {std::max(r1, r2), max_cols}};
  return std::nullopt;
}

std::optional<Address> parse_address(std::string_view text) {
  Address address;
  std::string_view s = trim(text);
  // The last "!" is taken, so a sheet name may itself contain "!".
  if (const std::size_t bang = s.rfind('!'); bang != std::string_view::npos) {
    std::string_view sheet = trim(s.substr(0, bang));
    s = s.substr(bang + 1);
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
      sheet = sheet.substr(1, sheet.size() - 2);
      for (std::size_t i = 0; i < sheet.size(); ++i) {
        address.sheet += sheet[i];
        // Inside quotes a doubled quote stands for one, so "'it''s'" names the sheet it's.
        if (sheet[i] == '\'' && i + 1 < sheet.size() && sheet[i + 1] == '\'') ++i;
      }
    } else {
      address.sheet = std::string(sheet);
    }
    // A prefix that names nothing, such as "!A1", rejects the address.
    if (address.sheet.empty()) return std::nullopt;
  }
  while (true) {
    const std::size_t comma = s.find(',');
    // With no comma, npos takes the rest of s. An empty part, as after a trailing comma, fails
    // parse_area.
    auto area = parse_area(s.substr(0, comma));
    if (!area) return std::nullopt;
    address.areas.push_back(*area);
    if (comma == std::string_view::npos) break;
    s = s.substr(comma + 1);
  }
  return address;
}

std::string to_a1(CellPos p) { return column_name(p.col) + std::to_string(p.row); }

std::string to_a1(const Area& a) {
  // A one-cell area prints as that cell alone, without a colon.
  if (a.first == a.last) return to_a1(a.first);
  return to_a1(a.first) + ":" + to_a1(a.last);
}

}  // namespace engine
