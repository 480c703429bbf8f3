/*
 * Tests the aggregate, counting and conditional functions against one grid built by the
 * FunctionsStats fixture. The grid holds A1:A7 from preset_mixed_cells, plus column B mixing
 * numbers, numeric text, a boolean and a gap, and a key and amount table in D and E. Each TEST_F
 * evaluates its table at H1 through expect_formulas. The tables separate typed arguments, which
 * are coerced, from values met inside ranges or arrays, which SUM, MIN, MAX and AVERAGE skip
 * unless numeric.
 */
#include "functions_test_support.h"

namespace engine::testing {
namespace {

// A1:A7 the mixed cells; B1:B6 {1, 2, "5", TRUE, empty, 4}; C1:C2 texts;
// D1:D4 keys {"x", "y", "X", empty} with amounts E1:E4 {1, 2, 4, 8}.
class FunctionsStats : public ::testing::Test {
 protected:
  FunctionsStats() {
    preset_mixed_cells(context);
    context.set("B1", Value::number(1));
    context.set("B2", Value::number(2));
    context.set("B3", Value::text("5"));
    context.set("B4", Value::boolean(true));
    context.set("B6", Value::number(4));
    context.set("C1", Value::text("a"));
    context.set("C2", Value::text("b"));
    context.set("D1", Value::text("x"));
    context.set("D2", Value::text("y"));
    context.set("D3", Value::text("X"));
    // Amounts 1, 2, 4 and 8, so every set of rows has a distinct sum: rows 1 and 3 give 5.
    for (int r = 1; r <= 4; ++r) context.set("E" + std::to_string(r), Value::number(1 << (r - 1)));
  }
  FakeContext context;
};

// SUM(B1:B6) adds only 1, 2 and 4 to get 7, skipping the text "5" and TRUE. A typed TRUE adds 1,
// giving 8. AVERAGE over B1:B6 is 7/3 because only three values count.
TEST_F(FunctionsStats, SumsSkipTextAndBooleansInRangesButCountThemTyped) {
  const FormulaCase cases[] = {
      {"=SUM(B1:B6)", 7},
      {"=SUM(TRUE,1)", 2},
      {"=SUM(\"3\",1)", 4},
      {"=SUM(\"abc\",1)", Error::value},
      {"=SUM(B1:B6,TRUE)", 8},
      {"=SUM({1,TRUE,\"3\"})", 1},
      {"=SUM(B4)", 0},
      {"=SUM(A1:A7)", Error::div0},
      {"=SUM(B1:B2,(B6,E1))", 8},
      {"=SUM(B:B)", 7},
      {"=MIN(TRUE,5)", 1},
      {"=MIN(B1:B6)", 1},
      {"=MIN(B5)", 0},
      {"=MAX(B1:B6)", 4},
      {"=MAX(C1:C2)", 0},
      {"=MAX(A1:A7)", Error::div0},
      {"=MAX(-1,\"-3\")", -1},
      {"=AVERAGE(B1:B6)", 7.0 / 3},
      {"=AVERAGE(1,\"3\",TRUE)", 5.0 / 3},
      {"=AVERAGE(C1:C2)", Error::div0},
  };
  expect_formulas(context, cases, "H1");
}

// COUNT counts a typed TRUE and "1" but not "a". COUNTBLANK(Z:Z) counts all 1048576 cells of an
// empty column. COUNTIF(D:D,"") is 1048576 less the 3 filled keys, giving 1048573. The criterion
// "" matches empty cells and empty text, while "=" matches only truly empty cells.
TEST_F(FunctionsStats, CountingTheMixedCells) {
  const FormulaCase cases[] = {
      {"=COUNT(A1:A7)", 1},
      {"=COUNT(TRUE,\"1\",\"a\")", 2},
      {"=COUNT(A1:A7,1/0)", 1},
      {"=COUNT({1,TRUE,\"1\"})", 1},
      {"=COUNTA(A1:A7)", 6},
      {"=COUNTA(A:A)", 6},
      {"=COUNTA(\"\",1/0)", 2},
      {"=COUNTBLANK(A1:A7)", 2},
      {"=COUNTBLANK(A1:A10)", 5},
      {"=COUNTBLANK(Z:Z)", 1048576},
      {"=COUNTBLANK({1,\"\"})", Error::value},
      {"=COUNTIF(A1:A7,3)", 2},
      {"=COUNTIF(A1:A7,\"3\")", 2},
      {"=COUNTIF(A1:A7,\"=3\")", 2},
      {"=COUNTIF(A1:A7,\">2\")", 1},
      {"=COUNTIF(A1:A7,\"<>3\")", 5},
      {"=COUNTIF(A1:A7,\"\")", 2},
      {"=COUNTIF(A1:A7,\"=\")", 1},
      {"=COUNTIF(A1:A7,\"<>\")", 6},
      {"=COUNTIF(A1:A7,\"ABC\")", 1},
      {"=COUNTIF(A1:A7,\"a*\")", 1},
      {"=COUNTIF(A1:A7,\"?b?\")", 1},
      {"=COUNTIF(A1:A7,\"*\")", 3},  // every text, "" included
      {"=COUNTIF(A1:A7,TRUE)", 1},
      {"=COUNTIF(A1:A7,\"true\")", 1},
      {"=COUNTIF(A1:A7,\"#DIV/0!\")", 1},
      {"=COUNTIF(A1:A7,A3)", 0},  // an empty criterion means 0
      {"=COUNTIF(D1:D4,\">w\")", 3},
      {"=COUNTIF(D:D,\"\")", 1048573},
      {"=COUNTIF({1,2,3},\">=2\")", 2},
      {"=INDEX(COUNTIF(D1:D4,{\"x\",\"y\"}),1,2)", 1},
      {"=COUNTIF((A1,B1),1)", Error::value},
  };
  expect_formulas(context, cases, "H1");
}

// A single-cell sum range takes the criteria range's 4x1 shape. So "x", matched regardless of case
// in D1 and D3, sums E1+E3 = 1+4 = 5. SUMPRODUCT needs equal shapes, so B1:B6 against E1:E4 gives
// #VALUE!. E1:E4 against itself gives 1+4+16+64 = 85.
TEST_F(FunctionsStats, ConditionalSumsAndProducts) {
  const FormulaCase cases[] = {
      {"=SUMIF(B1:B6,\">1\")", 6},
      {"=SUMIF(D1:D4,\"x\",E1:E4)", 5},
      {"=SUMIF(D1:D4,\"x\",E1)", 5},  // the sum range takes the criteria range's size
      {"=SUMIF(D1:D4,\"\",E1:E4)", 8},
      {"=SUMIF(D:D,\"x\",E:E)", 5},
      {"=SUMIF(D:D,\"<>x\",E:E)", 10},
      {"=SUMIF(A1:A7,\"abc\",A1:A7)", 0},
      {"=SUMIF(A1:A7,\"<>abc\",A1:A7)", Error::div0},
      {"=SUMPRODUCT({1,2},{3,4})", 11},
      {"=SUMPRODUCT({1,2})", 3},
      {"=SUMPRODUCT({1,2},{3;4})", Error::value},
      {"=SUMPRODUCT({1,\"a\",TRUE},{1,1,1})", 1},
      {"=SUMPRODUCT({1,#N/A})", Error::na},
      {"=SUMPRODUCT(E1:E4,E1:E4)", 85},
      {"=SUMPRODUCT(B1:B6,E1:E4)", Error::value},
      {"=SUMPRODUCT((D1:D4=\"x\")*E1:E4)", 5},
  };
  expect_formulas(context, cases, "H1");
}

}  // namespace
}  // namespace engine::testing
