/*
 * Unit checks of the value layer and of A1 addresses, with no workbook involved. They cover
 * number_to_text and parse_number, the to_number, to_text and to_boolean coercions, which return
 * either a result or an Error in a variant, and compare's order across kinds. They also cover
 * error texts and codes, and the parsing and printing of cells, areas and sheet-qualified
 * addresses. Each table-driven case streams its input on failure.
 */
#include "engine/value.h"

#include <gtest/gtest.h>

#include "engine/a1_address.h"

namespace engine {
namespace {

// Numbers print with at most 15 significant digits, so 1.234567890123456e15 rounds to
// 1.23456789012346E+15. 1e15 already switches to E notation, but the 15-digit integer
// 123456789012345 does not. 0.00001 stays decimal while 1e-10 does not, and -0.0 prints without
// its sign.
TEST(NumberToText, FifteenSignificantDigitsAndItsForms) {
  const struct {
    double number;
    const char* text;
  } cases[] = {
      {1.0 / 3, "0.333333333333333"}, {0.1 + 0.2, "0.3"}, {-1.5, "-1.5"},   {1e15, "1E+15"},
      {123456789012345, "123456789012345"}, {1.234567890123456e15, "1.23456789012346E+15"},
      {0.00001, "0.00001"},         {1e-10, "1E-10"},   {-0.0, "0"},       {2.5e-12, "2.5E-12"},
      {100, "100"},                 {1e300, "1E+300"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_to_text(c.number), c.text) << c.number;
}

// Spaces around the number, a leading or trailing point, a sign, an exponent and a trailing
// percent are all accepted. A thousands separator, a dangling exponent, a lone point, TRUE,
// trailing letters and the overflowing 1e999 each give an empty optional.
TEST(ParseNumber, TypedNumbersAndRefusals) {
  const struct {
    const char* text;
    std::optional<double> number;
  } cases[] = {
      {"3", 3},      {" 3 ", 3},     {".5", 0.5},          {"5.", 5},  {"1e3", 1000},
      {"1E+3", 1000}, {"1e-3", 0.001}, {"-2", -2},         {"50%", 0.5}, {"+4", 4},
      {"abc", {}},   {"", {}},       {"1e", {}},           {".", {}},  {"1,000", {}},
      {"TRUE", {}},  {"3x", {}},     {"1e999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.number) << c.text;
}

// to_number gives #VALUE! for empty text but 0 for an empty value, and it passes an error operand
// through unchanged. to_boolean accepts lowercase "true". The last check builds a NaN from
// infinity times zero and expects Value::number to turn it into an error.
TEST(Coercions, OperandsOfArithmeticTextAndConditions) {
  EXPECT_EQ(std::get<double>(to_number(Value())), 0);
  EXPECT_EQ(std::get<double>(to_number(Value::boolean(true))), 1);
  EXPECT_EQ(std::get<double>(to_number(Value::text("1e3"))), 1000);
  EXPECT_EQ(std::get<Error>(to_number(Value::text("abc"))), Error::value);
  EXPECT_EQ(std::get<Error>(to_number(Value::text(""))), Error::value);
  EXPECT_EQ(std::get<Error>(to_number(Value::error(Error::na))), Error::na);
  EXPECT_EQ(std::get<std::string>(to_text(Value::boolean(false))), "FALSE");
  EXPECT_EQ(std::get<std::string>(to_text(Value::number(1.0 / 3))), "0.333333333333333");
  EXPECT_EQ(std::get<bool>(to_boolean(Value::text("true"))), true);
  EXPECT_EQ(std::get<Error>(to_boolean(Value::text("abc"))), Error::value);
  EXPECT_EQ(std::get<bool>(to_boolean(Value())), false);
  EXPECT_TRUE(Value::number(1.0 / 0.0 * 0.0).is_error());
}

// Numbers sort before text and text before booleans, so 10 comes before the text "9". Text
// compares without case and as text, so "10" comes before "9" and "Ä" equals "ä". Empty equals
// both 0 and "" but sorts below 1 and "a". 0.1+0.2 compares equal to 0.3 despite their last-bit
// difference.
TEST(Compare, OrderAcrossKindsAndEmpties) {
  const Value empty, zero = Value::number(0), text_a = Value::text("a"), text_B = Value::text("B");
  EXPECT_LT(compare(Value::number(10), Value::text("9")), 0);
  EXPECT_LT(compare(text_a, Value::boolean(false)), 0);
  EXPECT_GT(compare(Value::boolean(true), Value::number(1)), 0);
  EXPECT_LT(compare(text_a, text_B), 0);
  EXPECT_EQ(compare(Value::text("a"), Value::text("A")), 0);
  EXPECT_LT(compare(Value::text("10"), Value::text("9")), 0);
  EXPECT_EQ(compare(empty, zero), 0);
  EXPECT_EQ(compare(empty, Value::text("")), 0);
  EXPECT_LT(compare(empty, Value::number(1)), 0);
  EXPECT_LT(compare(empty, text_a), 0);
  EXPECT_NE(compare(Value::text("3"), Value::number(3)), 0);
  EXPECT_EQ(compare(Value::number(0.1 + 0.2), Value::number(0.3)), 0);
  EXPECT_EQ(compare(Value::text("Ä"), Value::text("ä")), 0);
}

TEST(ErrorValues, TextsAndCodes) {
  EXPECT_EQ(error_text(Error::div0), "#DIV/0!");
  EXPECT_EQ(parse_error_text("#n/a"), Error::na);
  EXPECT_EQ(parse_error_text("#nope"), std::nullopt);
  EXPECT_EQ(error_code(Error::na), 2042);
  EXPECT_EQ(error_code(Error::null), 2000);
}

// Cells parse as {row, column}, so b5 is {5, 2} and $AD$4 is {4, 30}. parse_area orders the
// corners, so C7:b5 gives B5:C7, and whole columns or rows reach max_rows or max_cols. Quotes
// inside a quoted sheet name are doubled, and a trailing comma makes the address invalid.
TEST(A1Address, CellsAreasAndSheets) {
  EXPECT_EQ(parse_cell("b5"), (CellPos{5, 2}));
  EXPECT_EQ(parse_cell("$AD$4"), (CellPos{4, 30}));
  EXPECT_EQ(parse_cell("XFD1048576"), (CellPos{max_rows, max_cols}));
  EXPECT_EQ(parse_cell("XFE1"), std::nullopt);
  EXPECT_EQ(parse_cell("A0"), std::nullopt);
  EXPECT_EQ(parse_cell("5B"), std::nullopt);
  EXPECT_EQ(parse_area("C7:b5"), (Area{{5, 2}, {7, 3}}));
  EXPECT_EQ(parse_area("A:B"), (Area{{1, 1}, {max_rows, 2}}));
  EXPECT_EQ(parse_area("3:3"), (Area{{3, 1}, {3, max_cols}}));
  auto multi = parse_address("a1:b2,c3");
  ASSERT_TRUE(multi);
  EXPECT_EQ(multi->areas.size(), 2u);
  EXPECT_EQ(multi->areas[1], (Area{{3, 3}, {3, 3}}));
  auto quoted = parse_address("'my ''s sheet'!B2");
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->sheet, "my 's sheet");
  EXPECT_EQ(parse_address("a1,"), std::nullopt);
  EXPECT_EQ(to_a1(Area{{5, 2}, {7, 28}}), "B5:AB7");
  EXPECT_EQ(column_name(16384), "XFD");
}

}  // namespace
}  // namespace engine
