// A formula's text in other cells (relative references shifted), and what it
// tells the workbook about its dependencies.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/a1_address.h"
#include "engine/formula.h"

namespace engine {
namespace {

// Sheets "Sheet1", "Sheet2", "my sheet", "A1" and "it's".
ParseOptions sheets() {
  // Sheet indices are positions in this list, so "Sheet1" is 0 and "Sheet2" is 1. "my sheet", "A1"
  // and "it's" cover the names that must be quoted when rendered, and the apostrophe in "it's" is
  // doubled.
  static const std::vector<std::string> names = {"Sheet1", "Sheet2", "my sheet", "A1", "it's"};
  ParseOptions options;
  // A name not in the list maps to -1. The last case of the shift test shows such a sheet rendered
  // as #REF!.
  options.sheet_index = [](std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (name == names[i]) return static_cast<int>(i);
    return -1;
  };
  // Turns a stored sheet index back into the name the text is rendered with, the inverse of
  // sheet_index.
  options.sheet_name = [](int sheet) { return names[static_cast<std::size_t>(sheet)]; };
  return options;
}

// Every test position is on sheet 0 ("Sheet1"). The dereference expects the literal to parse as a
// cell.
EvalPosition cell(const char* a1) { return {0, *parse_cell(a1)}; }

// A formula is parsed at one cell and rendered at another, and its relative parts move by the
// difference. For example, "=$B$50+b$50+$b50" moved from B55 to D60 shifts columns by +2 and rows
// by +5. Only the free column of b$50 (B to D) and the free row of $b50 (50 to 55) change. A
// reference pushed off the sheet renders as #REF!: A1 moved from B2 to A1 would need column 0. A
// range is rendered top-left first, and each corner keeps its own anchors.
TEST(FormulaText, ShiftedToTheCellItIsShownIn) {
  const struct {
    const char* formula;
    const char* parsed_at;
    const char* shown_at;
    const char* text;
  } cases[] = {
      {"=b50*2", "B55", "C55", "=C50*2"},
      {"=b50*2", "B55", "B55", "=B50*2"},
      {"=$B$50+b$50+$b50", "B55", "D60", "=$B$50+D$50+$B55"},
      {"=sum(a1:b2)", "C3", "C4", "=SUM(A2:B3)"},
      {"=C7:B5", "A1", "A1", "=B5:C7"},
      {"=$C$7:b5", "A1", "A1", "=B5:$C$7"},
      {"=A:A+$B:$B", "B1", "C9", "=B:B+$B:$B"},
      {"=3:3", "A1", "Z2", "=4:4"},
      {"=A1", "B2", "A1", "=#REF!"},
      {"=A1:B2", "C3", "B3", "=#REF!"},
      {"=SUM(A1,A2)+1", "B2", "B1", "=SUM(#REF!,A1)+1"},
      {"=A1048576", "A1", "A2", "=#REF!"},
      {"=XFD1+$A1", "A1", "B1", "=#REF!+$A1"},
      {"=Sheet2!a1:b2", "A1", "A1", "=Sheet2!A1:B2"},
      {"='my sheet'!a1", "A1", "A2", "='my sheet'!A2"},
      {"='A1'!a1", "A1", "A1", "='A1'!A1"},
      {"='it''s'!$A$1", "A1", "A1", "='it''s'!$A$1"},
      {"=Sheet9!A1+1", "A1", "A1", "=#REF!+1"},
  };
  const ParseOptions options = sheets();
  for (const auto& c : cases) {
    const auto formula = parse_formula(c.formula, cell(c.parsed_at), options);
    EXPECT_EQ(formula->text(cell(c.shown_at), options), c.text)
        << c.formula << " parsed at " << c.parsed_at << ", shown at " << c.shown_at;
  }
}

// Whitespace is dropped except for the single space of the intersection operator. Function names,
// booleans and error literals are upper-cased, while an unknown name like myName keeps its case.
// Numbers are reprinted: 1E3 becomes 1000, and 12345678901234567 becomes 15 significant digits in
// E notation.
TEST(FormulaText, CanonicalFormOfEachToken) {
  const struct {
    const char* formula;
    const char* text;
  } cases[] = {
      {"= 1 +  ( 2 * 3 ) ", "=1+(2*3)"},
      {"=A1:B2  B2:C3", "=A1:B2 B2:C3"},
      {"=SUM(( A1 , B1 ))", "=SUM((A1,B1))"},
      {"=-2^2%", "=-2^2%"},
      {"=--+1", "=--+1"},
      {"=\"say \"\"hi\"\"\"&myName", "=\"say \"\"hi\"\"\"&myName"},
      {"={1,-2.5;\"a\",true;#n/a,FALSE}", "={1,-2.5;\"a\",TRUE;#N/A,FALSE}"},
      {"=if(a1,1,)", "=IF(A1,1,)"},
      {"=nosuch(,1)", "=NOSUCH(,1)"},
      {"=1E3+.5+5.+1e-12", "=1000+0.5+5+1E-12"},
      {"=12345678901234567", "=1.23456789012345E+16"},
      {"=true<>#div/0!", "=TRUE<>#DIV/0!"},
      {"=a<=b>=c<d>e", "=a<=b>=c<d>e"},
  };
  const ParseOptions options = sheets();
  for (const auto& c : cases) {
    const auto formula = parse_formula(c.formula, cell("A1"), options);
    const std::string text = formula->text(cell("A1"), options);
    EXPECT_EQ(text, c.text) << c.formula;
    // the rendered text parses back to the same text
    EXPECT_EQ(parse_formula(text, cell("A1"), options)->text(cell("A1"), options), text) << c.formula;
  }
}

TEST(FormulaText, ReferencesAndNamesForDependencies) {
  const ParseOptions options = sheets();
  // The expected name list holds only "x", even though the formula uses both x and X. The
  // reference on Sheet9 is never reported, because that sheet is unknown.
  const auto formula = parse_formula("=A1+Sheet2!B2:C3*x+SUM(A:A,X)+$B$1+A1+Sheet9!A1", cell("B2"), options);
  // References are resolved against the position passed in. The formula was parsed at B2, so
  // reading it at C4 moves it one column and two rows: A1 becomes B3 and Sheet2!B2:C3 becomes
  // C4:D5. $B$1 stays B1.
  const auto collect = [&](const char* at) {
    std::vector<std::pair<int, std::string>> refs;
    formula->for_each_reference(cell(at), [&](int sheet, const Area& area) { refs.emplace_back(sheet, to_a1(area)); });
    return refs;
  };
  using Refs = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(collect("B2"), (Refs{{0, "A1"}, {1, "B2:C3"}, {0, "A1:A1048576"}, {0, "B1"}, {0, "A1"}}));
  EXPECT_EQ(collect("C4"), (Refs{{0, "B3"}, {1, "C4:D5"}, {0, "B1:B1048576"}, {0, "B1"}, {0, "B3"}}));
  // at A1 the relative references fall off the sheet
  EXPECT_EQ(collect("A1"), (Refs{{1, "A1:B2"}, {0, "B1"}}));
  std::vector<std::string> names;
  formula->for_each_name([&](std::string_view name) { names.emplace_back(name); });
  EXPECT_EQ(names, (std::vector<std::string>{"x"}));
}

// A volatile call marks the whole formula even when nested, as OFFSET inside SUM shows. References
// and names alone do not.
TEST(FormulaText, VolatileWhenAVolatileFunctionIsCalled) {
  const ParseOptions options = sheets();
  EXPECT_TRUE(parse_formula("=1+SUM(OFFSET(A1,0,0))", cell("A1"), options)->is_volatile());
  EXPECT_TRUE(parse_formula("=INDIRECT(\"A1\")", cell("A1"), options)->is_volatile());
  EXPECT_FALSE(parse_formula("=SUM(A1:B2)+x", cell("A1"), options)->is_volatile());
}

}  // namespace
}  // namespace engine
