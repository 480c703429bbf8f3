// A1 addresses: cells, ranges and multi-area references, 1-based rows and columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int max_rows = 1048576;
inline constexpr int max_cols = 16384;

struct CellPos {
  int row = 1;
  int col = 1;
  friend bool operator==(const CellPos&, const CellPos&) = default;
};

// An inclusive rectangle of cells, first <= last in both directions.
struct Area {
  CellPos first;
  CellPos last;
  int rows() const { return last.row - first.row + 1; }
  int cols() const { return last.col - first.col + 1; }
  long long count() const { return static_cast<long long>(rows()) * cols(); }
  bool contains(CellPos p) const {
    return p.row >= first.row && p.row <= last.row && p.col >= first.col && p.col <= last.col;
  }
  friend bool operator==(const Area&, const Area&) = default;
};

// "A" -> 1, "AB" -> 28 (case-insensitive); 0 when not a column name in range.
int column_number(std::string_view letters);
// 1 -> "A", 28 -> "AB".
std::string column_name(int col);

// One cell, "B5", "$b$5", "b$5"; the "$" marks are ignored.
std::optional<CellPos> parse_cell(std::string_view text);
// "B5", "b5:c7", "C7:B5" (normalised), "A:A", "3:3"; no sheet prefix.
std::optional<Area> parse_area(std::string_view text);
// Areas joined by commas: "a1:b2,c3". An optional sheet prefix ("Sheet1!A1",
// "'my sheet'!A1") is returned in sheet.
struct Address {
  std::string sheet;  // empty when the text names no sheet
  std::vector<Area> areas;
};
std::optional<Address> parse_address(std::string_view text);

// "B5" or "B5:C7" (no "$").
std::string to_a1(CellPos p);
std::string to_a1(const Area& a);

}  // namespace engine
