// Displayed text under number formats: General, fixed, sections and fractions.
#include "engine/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

#include "workbook_test_support.h"

namespace engine {
namespace {

using namespace workbook_testing;

// One row of a formatting table: the value, the format code, and the exact text format_value must
// return for them.
struct Case {
  Value value;
  const char* format;
  const char* text;
};


// The array is taken by reference so that N is deduced. Each failure names the value and the
// format code.
template <std::size_t N>
void check_all(const Case (&cases)[N]) {
  for (const Case& c : cases)
    EXPECT_EQ(format_value(c.value, c.format), c.text) << show(c.value) << " in \"" << c.format << "\"";
}

// The cases pin the General switch points. 1/3 shows as 0.333333333 and 0.000123456789 as
// 0.000123457. The 11-digit 12345678901 stays whole, 123456789012 becomes 1.23457E+11, and
// 99999999999.6 rounds up to 1E+11. 0.0001 stays decimal but 0.00001 becomes 1E-05. An empty
// format and "@" show a number as General does, and an empty value shows as "".
TEST(NumberFormat, General) {
  const double pi = std::acos(-1.0);
  const Case cases[] = {
      {num(1.0 / 3), "General", "0.333333333"},
      {num(2.0 / 3), "General", "0.666666667"},
      {num(pi), "General", "3.141592654"},
      {num(-pi), "General", "-3.141592654"},
      {num(12345678901), "General", "12345678901"},
      {num(-12345678901), "General", "-12345678901"},
      {num(123456789012), "General", "1.23457E+11"},
      {num(100000000000), "General", "1E+11"},
      {num(99999999999.6), "General", "1E+11"},
      {num(1234567.891234), "General", "1234567.891"},
      {num(1234567890.5), "General", "1234567891"},
      {num(0.1 + 0.2), "General", "0.3"},
      {num(0), "General", "0"},
      {num(-1.5), "General", "-1.5"},
      {num(0.0001), "General", "0.0001"},
      {num(0.000123456789), "General", "0.000123457"},
      {num(0.00001), "General", "1E-05"},
      {num(-2.5e-7), "General", "-2.5E-07"},
      {num(1e-10), "General", "1E-10"},
      {num(1.5e100), "General", "1.5E+100"},
      {num(1.0 / 3), "", "0.333333333"},
      {num(3), "@", "3"},
      {boolean(true), "General", "TRUE"},
      {err(Error::div0), "General", "#DIV/0!"},
      {txt("x="), "General", "x="},
      {Value(), "General", ""},
  };
  check_all(cases);
}

// Rounding is half away from zero on the decimal shown, so -2.5 under "0" gives -3. 2.675 and
// 1.005, whose doubles lie just below the halfway point, still give 2.68 and 1.01, and -0.4 keeps
// its sign as "-0". Each trailing comma divides by a thousand, so 1500000 under 0.0,, shows 1.5.
// The second section formats negatives with its own parentheses and no minus sign. The third
// section is for zero and the fourth for text, and a format without a text section shows text
// unchanged.
TEST(NumberFormat, FixedScientificAndSections) {
  const Case cases[] = {
      {num(2.675), "0.00", "2.68"},
      {num(1.005), "0.00", "1.01"},
      {num(5), "0.00", "5.00"},
      {num(0.5), "0", "1"},
      {num(-2.5), "0", "-3"},
      {num(-0.4), "0", "-0"},
      {num(1234567.891), "#,##0.00", "1,234,567.89"},
      {num(0.256), "0.0%", "25.6%"},
      {num(0.5), "#.##", ".5"},
      {num(1.25), "0.0#", "1.25"},
      {num(1.5), "0.0#", "1.5"},
      {num(1234.5), "0.00E+00", "1.23E+03"},
      {num(0.00012), "0.0E+00", "1.2E-04"},
      {num(-5), "0.00;(0.00)", "(5.00)"},
      {num(0), "0;-0;\"zero\"", "zero"},
      {num(7), "\"x = \"0", "x = 7"},
      {num(1500000), "0.0,,\"M\"", "1.5M"},
      {txt("abc"), "0.00", "abc"},
      {txt("abc"), "\"[\"@\"]\"", "[abc]"},
      {txt("abc"), "0;-0;0;\"t:\"@", "t:abc"},
  };
  check_all(cases);
}

TEST(NumberFormat, Fractions) {
  const Case cases[] = {
      {num(0.3333333333), "# ?/?", "1/3"},
      {num(1.5), "# ?/?", "1 1/2"},
      {num(-0.25), "# ?/?", "-1/4"},
      {num(-1.75), "# ?/?", "-1 3/4"},
      {num(2), "# ?/?", "2"},
      {num(0), "# ?/?", "0"},
      {num(0.999), "# ?/?", "1"},
      {num(0.3333333333), "?/?", "1/3"},
      {num(1.5), "?/?", "3/2"},
      {num(2), "??" "/??", "2"},
      {num(std::acos(-1.0)), "# ??" "/??", "3 14/99"},
      {num(0.75), "??" "/??", "3/4"},
      {num(0.3125), "# ??" "/??", "5/16"},
      {num(0.5), "# ?/8", "4/8"},
  };
  check_all(cases);
}

// A cell's text follows its number format: it is General until a fraction format is set. The
// format stays when a later formula replaces the value, so 5/4 then shows as 1 1/4. A cell never
// written reads as empty text.
TEST(NumberFormat, CellTextUsesTheCellsFormat) {
  Workbook book;
  Sheet& sheet = book.add_sheet("Sheet1");
  sheet.set_formula(at("A1"), "=1/3");
  EXPECT_EQ(sheet.text(at("A1")), "0.333333333");
  sheet.set_number_format(area("A1:A1"), "# ?/?");
  EXPECT_EQ(sheet.text(at("A1")), "1/3");
  sheet.set_formula(at("A1"), "=5/4");
  EXPECT_EQ(sheet.text(at("A1")), "1 1/4");
  EXPECT_EQ(sheet.text(at("B1")), "");
}

}  // namespace
}  // namespace engine
