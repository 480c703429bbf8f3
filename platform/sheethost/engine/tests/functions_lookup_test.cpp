/*
 * Exercises INDEX, MATCH, OFFSET, INDIRECT and the row and column functions on a small fixed grid
 * built by the FunctionsLookup fixture. It also checks which function specs are flagged volatile.
 * Each TEST_F gets a fresh FakeContext from the constructor and runs its table through
 * expect_formulas at a chosen calling cell. That cell decides ROW(), COLUMN() and what relative
 * R1C1 text resolves to.
 */
#include "engine/functions.h"
#include "functions_test_support.h"

namespace engine::testing {
namespace {

// B1:B6 {1, 2, 3, 4, 5, 6}; C1:C3 {"apple", "Banana", "cherry"}; E1:E3 {30, 20, 10};
// Sheet2!A1 "other"; the name "fruit" refers to C1:C3.
class FunctionsLookup : public ::testing::Test {
 protected:
  FunctionsLookup() {
    // Each B cell holds its own row number, so sums are easy to check: B2+B3 = 5.
    for (int r = 1; r <= 6; ++r) context.set("B" + std::to_string(r), Value::number(r));
    context.set("C1", Value::text("apple"));
    context.set("C2", Value::text("Banana"));
    context.set("C3", Value::text("cherry"));
    context.set("E1", Value::number(30));
    context.set("E2", Value::number(20));
    context.set("E3", Value::number(10));
    context.set("Sheet2!A1", Value::text("other"));
    context.define_name("fruit", "=$C$1:$C$3");
  }
  FakeContext context;
};

// A row or column index of 0 returns the whole column or row: column 2 of {1,2;3,4} sums to 2+4 =
// 6. An index past the size gives #REF!, and a negative one #VALUE!. On a reference INDEX yields a
// reference, so INDEX(B1:B6,2):B4 is B2:B4, summing to 9. The fourth argument picks an area of a
// union.
TEST_F(FunctionsLookup, IndexOnArraysAndReferences) {
  const FormulaCase cases[] = {
      {"=INDEX({1,2;3,4},2,2)", 4},
      {"=INDEX({1,2;3,4},3,1)", Error::ref},
      {"=INDEX({1,2;3,4},1,-1)", Error::value},
      {"=INDEX({1,2,3},2)", 2},
      {"=INDEX({1;2;3},2)", 2},
      {"=INDEX(7,1,1)", 7},
      {"=SUM(INDEX({1,2;3,4},0,2))", 6},
      {"=SUM(INDEX({1,2;3,4},2,0))", 7},
      {"=INDEX(B1:B6,4)", 4},
      {"=INDEX(B1:B6,7)", Error::ref},
      {"=ROW(INDEX(B1:C6,3,2))", 3},
      {"=COLUMN(INDEX(B1:C6,3,2))", 3},
      {"=SUM(INDEX(B1:C6,0,1))", 21},
      {"=SUM(INDEX(B1:B6,2):B4)", 9},  // a reference result works as a range end
      {"=INDEX((B1:B2,E1:E3),2,1,2)", 20},
      {"=INDEX((B1:B2,E1:E3),1,1,3)", Error::ref},
  };
  expect_formulas(context, cases, "H1");
}

// Without a type, MATCH finds the last value not above the key in ascending data, so 3.5 gives 3.
// Type 0 is exact, ignores case and honours * and ?. Type -1 takes descending data and finds the
// last value not below the key: 25 in {30,20,10} gives 1. The text "3" does not match the number
// 3, and a two-dimensional lookup array gives #N/A.
TEST_F(FunctionsLookup, MatchTypesAndWildcards) {
  const FormulaCase cases[] = {
      {"=MATCH(3.5,{1,2,3,4,5,6})", 3},
      {"=MATCH(3.5,B1:B6)", 3},
      {"=MATCH(6,B:B)", 6},
      {"=MATCH(0.5,{1,2,3})", Error::na},
      {"=MATCH(\"b\",{\"a\",\"B\",\"c\"},0)", 2},
      {"=MATCH(\"B*\",C1:C3,0)", 2},
      {"=MATCH(\"?herry\",fruit,0)", 3},
      {"=MATCH(\"BANANA\",C1:C3)", 2},
      {"=MATCH(5,{1,2},0)", Error::na},
      {"=MATCH(\"3\",{3},0)", Error::na},
      {"=MATCH(4,B1:B6,)", 4},
      {"=MATCH(20,E1:E3,-1)", 2},
      {"=MATCH(25,E1:E3,-1)", 1},
      {"=MATCH(40,E1:E3,-1)", Error::na},
      {"=MATCH(2,{1,2;3,4},0)", Error::na},
      {"=MATCH(NA(),{1})", Error::na},
      {"=MATCH(1/0,{1})", Error::div0},
      {"=INDEX(MATCH({2,5},B1:B6,0),1,2)", 5},
  };
  expect_formulas(context, cases, "H1");
}

// Results off the sheet, a height of 0 and a non-reference base are all errors. The R1C1 text is
// read from H1 (row 1, column 8), so R[1]C[-6] is row 2, column 2, which is B2, holding 2.
TEST_F(FunctionsLookup, OffsetAndIndirectMakeReferences) {
  const FormulaCase cases[] = {
      {"=SUM(OFFSET(B1,1,0,2,1))", 5},
      {"=OFFSET(B1,2,0)", 3},
      {"=ROWS(OFFSET(B1:B2,1,0))", 2},
      {"=COLUMNS(OFFSET(B1,0,0,,2))", 2},
      {"=ROWS(OFFSET(B1,0,0,3,2))", 3},
      {"=OFFSET(B1,-1,0)", Error::ref},
      {"=OFFSET(B1,0,-2)", Error::ref},
      {"=OFFSET(B1,0,0,0,1)", Error::ref},
      {"=OFFSET(XFD1,0,0,1,2)", Error::ref},
      {"=OFFSET(1,0,0)", Error::value},
      {"=OFFSET(1/0,0,0)", Error::div0},
      {"=INDIRECT(\"B\"&2)", 2},
      {"=INDIRECT(\"b3\")", 3},
      {"=INDIRECT(\"Sheet2!A1\")", "other"},
      {"=INDIRECT(\"'Sheet2'!A1\")", "other"},
      {"=SUM(INDIRECT(\"B1:B2,B4\"))", 7},
      {"=COUNTA(INDIRECT(\"fruit\"))", 3},
      {"=INDIRECT(\"nope!A1\")", Error::ref},
      {"=INDIRECT(\"1A\")", Error::ref},
      {"=INDIRECT(\"\")", Error::ref},
      {"=INDIRECT(\"R2C2\",FALSE)", 2},
      {"=INDIRECT(\"R[1]C[-6]\",FALSE)", 2},  // from H1
      {"=SUM(INDIRECT(\"R1C2:R3C2\",FALSE))", 6},
      {"=INDIRECT(\"R0C1\",FALSE)", Error::ref},
  };
  expect_formulas(context, cases, "H1");
}

// Evaluated at C5, so ROW() is 5 and COLUMN() is 3. A reference with two areas gives #REF! for
// both ROW and ROWS.
TEST_F(FunctionsLookup, RowsColumnsAndTheirCounts) {
  const FormulaCase cases[] = {
      {"=ROW()", 5},
      {"=COLUMN()", 3},
      {"=INDEX(ROW(B3:B5),1)", 3},
      {"=INDEX(ROW(B3:B5),3)", 5},
      {"=INDEX(COLUMN(B1:D1),1,3)", 4},
      {"=COLUMN(AD4)", 30},
      {"=ROW((B1,B2))", Error::ref},
      {"=ROW(1)", Error::value},
      {"=ROWS({1,2;3,4})", 2},
      {"=COLUMNS({1,2,3})", 3},
      {"=ROWS(B1:C6)", 6},
      {"=ROWS(5)", 1},
      {"=COLUMNS(A:C)", 3},
      {"=ROWS((B1,B2))", Error::ref},
  };
  expect_formulas(context, cases, "C5");
}

TEST(FunctionsLookupVolatility, ReferenceMakersAreVolatile) {
  const struct {
    const char* name;
    bool is_volatile;
  } cases[] = {{"OFFSET", true}, {"INDIRECT", true}, {"EVALUATE", true}, {"INDEX", false}, {"SUM", false}};
  // The flag is checked on each spec and then on a parsed formula that calls OFFSET.
  for (const auto& c : cases) EXPECT_EQ(find_function(c.name)->is_volatile, c.is_volatile) << c.name;
  FakeContext context;
  EXPECT_TRUE(parse_formula("=1+OFFSET(A1,1,1)", {0, {1, 1}}, context.options())->is_volatile());
}

}  // namespace
}  // namespace engine::testing
