// Helpers for the workbook tests: A1 text to positions, values shown readably.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/a1_address.h"
#include "engine/value.h"
#include "engine/workbook.h"

namespace engine::workbook_testing {

inline CellPos at(std::string_view a1) {
  auto p = parse_cell(a1);
  // Malformed A1 text throws instead of yielding some default position, so a mistyped address
  // stops the test at once.
  if (!p) throw std::invalid_argument("not a cell: " + std::string(a1));
  return *p;
}

inline Area area(std::string_view a1) {
  auto a = parse_area(a1);
  if (!a) throw std::invalid_argument("not an area: " + std::string(a1));
  return *a;
}

inline std::string show(const Value& v) {
  std::ostringstream out;
  switch (v.kind()) {
    case Value::Kind::empty: out << "<empty>"; break;
    // Seventeen significant digits tell any two doubles apart, so two different numbers never
    // print alike in a failure message.
    case Value::Kind::number: out.precision(17); out << v.as_number(); break;
    case Value::Kind::text: out << '"' << v.as_text() << '"'; break;
    case Value::Kind::boolean: out << (v.as_boolean() ? "TRUE" : "FALSE"); break;
    case Value::Kind::error: out << error_text(v.as_error()); break;
    case Value::Kind::array: {
      const Array& a = v.as_array();
      // Columns are separated by commas and rows by semicolons: a 2x2 array of 1 to 4 prints
      // {1,2;3,4}.
      out << '{';
      for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.cols; ++c) out << (c ? "," : r ? ";" : "") << show(a.at(r, c));
      out << '}';
    }
  }
  return out.str();
}

// Equality of values, showing both readably when they differ.
inline ::testing::AssertionResult same(const Value& actual, const Value& expected) {
  // Value's operator== compares numbers exactly and arrays cell by cell.
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(actual) << ", expected " << show(expected);
}

inline Value num(double d) { return Value::number(d); }
inline Value txt(std::string s) { return Value::text(std::move(s)); }
inline Value err(Error e) { return Value::error(e); }
inline Value boolean(bool b) { return Value::boolean(b); }

// cells are given row by row, the order Array::at reads them in.
inline Value array(int rows, int cols, std::vector<Value> cells) {
  Array a;
  a.rows = rows;
  a.cols = cols;
  a.cells = std::move(cells);
  return Value::array(std::move(a));
}

// A workbook with the sheets "Sheet1" and "Sheet2".
class WorkbookTest : public ::testing::Test {
 protected:
  // book is declared before s1 and s2, so it is constructed first and add_sheet can be called in
  // this initializer list.
  WorkbookTest() : s1(book.add_sheet("Sheet1")), s2(book.add_sheet("Sheet2")) {}

  Value value(std::string_view a1) { return s1.value(at(a1)); }
  void set(std::string_view a1, const Value& v) { s1.set_value(at(a1), v); }
  void formula(std::string_view a1, std::string_view text) { s1.set_formula(at(a1), text); }

  Workbook book;
  Sheet& s1;
  Sheet& s2;
};

}  // namespace engine::workbook_testing
