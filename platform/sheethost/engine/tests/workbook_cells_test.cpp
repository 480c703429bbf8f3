// Writing and reading cells: typed input, exact values, formulas over areas,
// arrays, rejected formulas, ClearContents and change notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formula.h"
#include "engine/workbook.h"
#include "workbook_test_support.h"

namespace engine {
namespace {

using namespace workbook_testing;
using CellsTest = WorkbookTest;

// formula() parses typed input. Numbers, percents and exponents become numbers, TRUE and false
// become booleans, error texts become errors, and anything else stays text. 12345678901234567
// keeps 15 significant digits and so reads back as 12345678901234500. A leading apostrophe forces
// text and is dropped, a lone = is text, and empty input clears the cell.
TEST_F(CellsTest, TypedInputBecomesNumbersBooleansErrorsOrText) {
  const struct {
    const char* input;
    Value expected;
  } cases[] = {
      {"3", num(3)},
      {"-2.5", num(-2.5)},
      {"50%", num(0.5)},
      {"1e3", num(1000)},
      {"12345678901234567", num(12345678901234500)},
      {"TRUE", boolean(true)},
      {"false", boolean(false)},
      {"#N/A", err(Error::na)},
      {"#div/0!", err(Error::div0)},
      {"abc", txt("abc")},
      {"-x2+1", txt("-x2+1")},
      {"x=", txt("x=")},
      {"1/2", txt("1/2")},
      {"=", txt("=")},
      {"'=1+2", txt("=1+2")},
      {"'42", txt("42")},
      {"", Value()},
  };
  for (const auto& c : cases) {
    formula("A1", c.input);
    const Value v = value("A1");
    EXPECT_TRUE(same(v, c.expected)) << "input \"" << c.input << "\"";
  }
}

// set() stores a Value without the parsing that formula() applies, so the texts "3" and "=1+2"
// stay text. An array cannot go into one cell and throws ModelError.
TEST_F(CellsTest, ValuesAreStoredExactlyAsGiven) {
  const Value cases[] = {txt("3"), txt("=1+2"), txt("-x2+1"), txt("TRUE"), num(0.1), boolean(false),
                         err(Error::num), txt("")};
  for (const Value& v : cases) {
    set("A1", v);
    // Writing empty text leaves an empty cell, so for txt("") the expected value is Value().
    const Value expected = v == txt("") ? Value() : v;
    EXPECT_TRUE(same(value("A1"), expected)) << "wrote " << show(v);
  }
  EXPECT_THROW(set("A1", array(1, 1, {num(1)})), ModelError);
}

// Formula text comes back in upper case, so "=a1*3" reads back as "=A1*3". Writing a constant over
// a formula removes the formula, so later changes to A1 no longer reach B1.
TEST_F(CellsTest, FormulaIsEvaluatedBeforeTheNextReadAndFollowsEdits) {
  set("A1", num(2));
  formula("B1", "=a1*3");
  EXPECT_TRUE(same(value("B1"), num(6)));
  EXPECT_EQ(s1.formula(at("B1")), "=A1*3");
  set("A1", num(5));
  EXPECT_TRUE(same(value("B1"), num(15)));
  formula("B1", "=A1+1");
  EXPECT_TRUE(same(value("B1"), num(6)));
  set("B1", num(1));
  EXPECT_FALSE(s1.has_formula(at("B1")));
  set("A1", num(100));
  EXPECT_TRUE(same(value("B1"), num(1)));
}

// The formula text of a constant is the constant as typed input: 1/3 gives 15 significant digits
// and an empty cell gives "".
TEST_F(CellsTest, FormulaTextOfEachKindOfCell) {
  const struct {
    Value constant;
    const char* text;
  } cases[] = {{num(0.1), "0.1"}, {num(1.0 / 3), "0.333333333333333"}, {txt("x="), "x="},
               {boolean(true), "TRUE"}, {err(Error::na), "#N/A"}, {Value(), ""}};
  for (const auto& c : cases) {
    set("C3", c.constant);
    EXPECT_EQ(s1.formula(at("C3")), c.text) << show(c.constant);
  }
}

// The formula is read for the top-left cell of the area, and every other cell gets a shifted copy
// as a fill would give, so B50 becomes C50 in C55. Absolute parts stay fixed, so in E1:F2 the F2
// copy reads $A$1+B2.
TEST_F(CellsTest, OneFormulaOverAnAreaShiftsAsByFilling) {
  for (int col = 2; col <= 12; ++col) s1.set_value({50, col}, num(col));
  s1.set_formula(area("b55:L55"), "=b50*2");
  EXPECT_EQ(s1.formula(at("B55")), "=B50*2");
  EXPECT_EQ(s1.formula(at("C55")), "=C50*2");
  EXPECT_EQ(s1.formula(at("L55")), "=L50*2");
  for (int col = 2; col <= 12; ++col) EXPECT_TRUE(same(s1.value({55, col}), num(2 * col))) << column_name(col);

  s1.set_formula(area("E1:F2"), "=$A$1+A1");
  EXPECT_EQ(s1.formula(at("F2")), "=$A$1+B2");
  EXPECT_EQ(s1.formula(at("E2")), "=$A$1+A2");
}

// Formulas set cell by cell are kept as written even when they form a pattern. B3 is later
// overwritten with =A3*3 and only B3 changes, giving 9, while B1, B2 and B4 stay at double their
// column A value. After A2 becomes 10, B2 is 20 and C2 is 21.
TEST_F(CellsTest, FormulasEnteredCellByCellBehaveAsWritten) {
  for (int row = 1; row <= 4; ++row) s1.set_value({row, 1}, num(row));
  // As a file loads a filled column, and one cell that differs.
  for (int row = 1; row <= 4; ++row) s1.set_formula(CellPos{row, 2}, "=A" + std::to_string(row) + "*2");
  formula("B3", "=A3*3");
  formula("C1", "=B1+1");
  formula("C2", "=B2+1");
  EXPECT_TRUE(same(s1.values(area("B1:C4")),
                   array(4, 2, {num(2), num(3), num(4), num(5), num(9), Value(), num(8), Value()})));
  EXPECT_EQ(s1.formula(at("B4")), "=A4*2");
  EXPECT_EQ(s1.formula(at("C2")), "=B2+1");
  set("A2", num(10));
  EXPECT_TRUE(same(value("C2"), num(21)));
}

// A syntax error throws FormulaSyntaxError both for one cell and for an area. In either case the
// constant 7 in A1, the formula in A2 and its value 14 are unchanged.
TEST_F(CellsTest, RejectedFormulaLeavesEveryCellAsItWas) {
  set("A1", num(7));
  formula("A2", "=A1*2");
  for (const char* refused : {"=(1+2", "=1+", "=2x", "=)", "=SUM(1,2"}) {
    EXPECT_THROW(formula("A1", refused), FormulaSyntaxError) << refused;
    EXPECT_THROW(s1.set_formula(area("A1:A2"), refused), FormulaSyntaxError) << refused;
    EXPECT_TRUE(same(value("A1"), num(7))) << refused;
    EXPECT_EQ(s1.formula(at("A2")), "=A1*2") << refused;
    EXPECT_TRUE(same(value("A2"), num(14))) << refused;
  }
}

// A cell shows the top-left element of an array result. A reference to the empty Z99 shows 0, a ""
// result stays empty text, and an unknown name gives #NAME?.
TEST_F(CellsTest, FormulaResultsShowTheirTopLeftElementAndEmptyAsZero) {
  formula("A1", "={1,2;3,4}");
  EXPECT_TRUE(same(value("A1"), num(1)));
  formula("A2", "=Z99");
  EXPECT_TRUE(same(value("A2"), num(0)));
  formula("A3", "=\"\"");
  EXPECT_TRUE(same(value("A3"), txt("")));
  formula("A4", "=1/0");
  EXPECT_TRUE(same(value("A4"), err(Error::div0)));
  formula("A5", "=nosuchname");
  EXPECT_TRUE(same(value("A5"), err(Error::name)));
}

// set_values writes an array of the same size cell by cell and copies a single value into every
// cell. values() on one cell still returns a 1x1 array, as the N1 check shows.
TEST_F(CellsTest, AreaValuesReadAndWriteAsArrays) {
  s1.set_values(area("A1:C2"), array(2, 3, {num(1), txt("a"), boolean(true), Value(), err(Error::na), num(6)}));
  EXPECT_TRUE(same(s1.values(area("A1:C2")), array(2, 3, {num(1), txt("a"), boolean(true), Value(), err(Error::na), num(6)})));

  s1.set_values(area("E1:F2"), num(9));
  EXPECT_TRUE(same(s1.values(area("E1:F2")), array(2, 2, {num(9), num(9), num(9), num(9)})));

  // A smaller array leaves #N/A beyond its size; one row written down repeats.
  s1.set_values(area("H1:J3"), array(2, 2, {num(1), num(2), num(3), num(4)}));
  const Value na = err(Error::na);
  EXPECT_TRUE(same(s1.values(area("H1:J3")), array(3, 3, {num(1), num(2), na, num(3), num(4), na, na, na, na})));
  s1.set_values(area("L1:M3"), array(1, 2, {num(5), txt("x")}));
  EXPECT_TRUE(same(s1.values(area("L1:M3")), array(3, 2, {num(5), txt("x"), num(5), txt("x"), num(5), txt("x")})));

  formula("N1", "=A1+1");
  EXPECT_TRUE(same(s1.values(area("N1:N1")), array(1, 1, {num(2)})));
}

// enter() stores input in an "@" formatted cell as text, so A1 and A2 keep "=1+2" and "007", while
// the unformatted A3 and A4 become 3 and 7. In a text cell, even a broken formula such as "=(1+"
// is stored without throwing.
TEST_F(CellsTest, EnterKeepsTextInTextFormattedCells) {
  s1.set_number_format(area("A1:A2"), "@");
  s1.enter(at("A1"), "=1+2");
  s1.enter(at("A2"), "007");
  s1.enter(at("A3"), "=1+2");
  s1.enter(at("A4"), "007");
  EXPECT_TRUE(same(value("A1"), txt("=1+2")));
  EXPECT_TRUE(same(value("A2"), txt("007")));
  EXPECT_TRUE(same(value("A3"), num(3)));
  EXPECT_TRUE(same(value("A4"), num(7)));
  s1.enter(at("A1"), "=(1+");
  EXPECT_TRUE(same(value("A1"), txt("=(1+")));
}

// Clearing removes values and formulas but keeps the 0.00 format. B1 recomputes over the empty
// cells: 3 + 6 + 1 = 10 before, 0 + 0 + 1 = 1 after. The kept format shows again when a new number
// arrives.
TEST_F(CellsTest, ClearContentsRemovesContentKeepsStylesAndUpdatesDependents) {
  set("A1", num(3));
  formula("A2", "=A1*2");
  s1.set_number_format(area("A1:A2"), "0.00");
  formula("B1", "=A1+A2+1");
  EXPECT_TRUE(same(value("B1"), num(10)));
  s1.clear_contents(area("A1:A2"));
  EXPECT_TRUE(same(value("A1"), Value()));
  EXPECT_TRUE(same(value("A2"), Value()));
  EXPECT_FALSE(s1.has_formula(at("A2")));
  EXPECT_EQ(s1.style(at("A1")).number_format, "0.00");
  EXPECT_EQ(s1.style(at("A2")).number_format, "0.00");
  EXPECT_TRUE(same(value("B1"), num(1)));
  set("A1", num(2));
  EXPECT_EQ(s1.text(at("A1")), "2.00");
}

// used_area counts only cells with content: with none, its first row is 0. The formatted Z100 does
// not widen it, and clearing E7 shrinks it back to C3.
TEST_F(CellsTest, UsedAreaFollowsContentNotStyles) {
  EXPECT_EQ(s1.used_area().first.row, 0);
  set("C3", num(1));
  set("E7", num(1));
  s1.set_number_format(area("Z100:Z100"), "0");
  EXPECT_EQ(s1.used_area(), area("C3:E7"));
  s1.clear_contents(area("E7:E7"));
  EXPECT_EQ(s1.used_area(), area("C3:C3"));
}

// The observer receives (sheet index, area) once for each edit, in edit order, and s2 reports as
// index 1. The recalculation of B1 after the clear is not reported. The paste into C5 reports
// C5:D5, the full size of the copied 1x2 block, and the sort reports its whole area.
TEST_F(CellsTest, ObserverHearsEveryChangeButNotRecalculation) {
  std::vector<std::pair<int, Area>> heard;
  book.set_change_observer([&](int sheet, const Area& a) { heard.emplace_back(sheet, a); });
  set("A1", num(1));
  formula("B1", "=A1*2");
  s2.set_values(area("A1:B2"), num(0));
  s1.clear_contents(area("A1:A1"));
  EXPECT_TRUE(same(value("B1"), num(0)));
  s1.paste(s1.copy(area("A1:B1")), area("C5:C5"));
  s1.sort(area("A1:A3"), {{{1, SortOrder::ascending}}});
  const std::vector<std::pair<int, Area>> expected = {
      {0, area("A1")}, {0, area("B1")}, {1, area("A1:B2")}, {0, area("A1")}, {0, area("C5:D5")}, {0, area("A1:A3")}};
  EXPECT_EQ(heard, expected);
}

// Sheet names compare without case, so "sheet1" collides with Sheet1 and is refused, as are "a/b"
// and an empty name. An unknown sheet index or name, row 0 and column max_cols + 1 all throw
// ModelError. Formulas reach other sheets by name, quoting names that contain spaces, so A1 is 1 +
// 4 = 5.
TEST_F(CellsTest, SheetsAreFoundIgnoringCaseAndMisuseIsRefused) {
  Sheet& third = book.add_sheet("Tu Xiang");
  EXPECT_EQ(book.sheet("tu xiang").index(), 2);
  EXPECT_EQ(third.name(), "Tu Xiang");
  EXPECT_EQ(book.sheet_index("SHEET2"), 1);
  EXPECT_EQ(book.sheet_index("nope"), -1);
  EXPECT_THROW(book.add_sheet("sheet1"), ModelError);
  EXPECT_THROW(book.add_sheet("a/b"), ModelError);
  EXPECT_THROW(book.add_sheet(""), ModelError);
  EXPECT_THROW(book.sheet(7), ModelError);
  EXPECT_THROW(book.sheet("nope"), ModelError);
  EXPECT_THROW(s1.set_value({0, 1}, num(1)), ModelError);
  EXPECT_THROW(s1.value({1, max_cols + 1}), ModelError);

  s2.set_value(at("A1"), num(4));
  formula("A1", "='Tu Xiang'!A1+Sheet2!A1");
  third.set_value(at("A1"), num(1));
  EXPECT_TRUE(same(value("A1"), num(5)));
  EXPECT_EQ(s1.formula(at("A1")), "='Tu Xiang'!A1+Sheet2!A1");
}

}  // namespace
}  // namespace engine
