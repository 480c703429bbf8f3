/*
 * Checks MDETERM, MINVERSE, MMULT and TRANSPOSE with fixed tables, then with a randomized identity
 * check. Entries such as {0.1,0.2;0.2,0.4} are singular in decimal but not once stored in binary.
 * The cases require MDETERM to give exactly 0 and MINVERSE to give #NUM! for them. The random test
 * builds matrix literals as text and evaluates them with FakeContext::eval, so the parser,
 * MDETERM, MINVERSE, MMULT and INDEX all take part.
 */
#include <random>
#include <string>

#include "functions_test_support.h"

namespace engine::testing {
namespace {

TEST(FunctionsMatrix, DeterminantsOfTypedSystemsAreExact) {
  FakeContext context;
  context.set("B1", Value::number(1));
  context.set("C1", Value::number(2));
  // With C2 empty, B1:C2 gives #VALUE!, as an array with text or booleans does.
  context.set("B2", Value::number(3));  // C2 empty
  // {2, 1/3; 3, 1} in E1:F2: no power of ten makes 1/3 whole
  context.set("E1", Value::number(2));
  context.set("F1", Value::number(1.0 / 3));
  context.set("E2", Value::number(3));
  context.set("F2", Value::number(1));
  // Worked example: {1.5,2;0.25,4} gives 1.5*4 - 2*0.25 = 5.5. The 1E+15 matrix has a*a*a + 1 as
  // its determinant, with a = 1E+15.
  const FormulaCase cases[] = {
      {"=MDETERM({1,2;2,4})", 0},
      {"=MDETERM({3,6,1;1,1,0;3,10,2})", 1},
      {"=MDETERM({1,2;3,4})", -2},
      {"=MDETERM({0.1,0.2;0.2,0.4})", 0},
      {"=MDETERM({0.5,0.3;1.5,0.9})", 0},
      {"=MDETERM({0.1,0.3;0.3,0.9})", 0},
      {"=MDETERM({1.5,2;0.25,4})", 5.5},
      {"=MDETERM(E1:F2)", 1, 1e-15},
      {"=MDETERM({1E+15,1,0;0,1E+15,1;1,0,1E+15})", 1e45, 1e-12},  // beyond 128-bit minors
      {"=MDETERM(5)", 5},
      {"=MDETERM({1,2,3})", Error::value},
      {"=MDETERM({1,\"a\";1,2})", Error::value},
      {"=MDETERM({1,TRUE;1,2})", Error::value},
      {"=MDETERM(B1:C2)", Error::value},
      {"=MDETERM({1,#N/A;1,2})", Error::na},
  };
  expect_formulas(context, cases);
}

// For {4,7;2,6} the determinant is 24-14 = 10, so the inverse is {6,-7;-2,4}/10: 0.6, -0.7, -0.2.
// MMULT needs the first matrix's column count to equal the second's row count, so 1x2 by 1x2 gives
// #VALUE!.
TEST(FunctionsMatrix, InversesProductsAndTransposes) {
  FakeContext context;
  context.set("E1", Value::number(2));
  context.set("F1", Value::number(1.0 / 3));
  context.set("E2", Value::number(3));
  context.set("F2", Value::number(1));
  const FormulaCase cases[] = {
      {"=INDEX(MINVERSE({4,7;2,6}),1,1)", 0.6},
      {"=INDEX(MINVERSE({4,7;2,6}),1,2)", -0.7},
      {"=INDEX(MINVERSE({4,7;2,6}),2,1)", -0.2},
      {"=INDEX(MINVERSE({2,0;0,3}),2,2)", 1.0 / 3},
      {"=INDEX(MINVERSE({0.5,0;0,0.25}),2,2)", 4},
      {"=INDEX(MINVERSE({0.1,0.3;0.2,0.5}),1,1)", -50},
      {"=INDEX(MINVERSE(E1:F2),2,1)", -3, 1e-14},
      {"=MINVERSE({1,2;2,4})", Error::num},
      {"=MINVERSE({0.1,0.2;0.2,0.4})", Error::num},
      {"=MINVERSE({0.1,0.3;0.3,0.9})", Error::num},
      {"=MINVERSE(0)", Error::num},
      {"=MINVERSE({1,2,3})", Error::value},
      {"=MINVERSE({1,\"x\";2,3})", Error::value},
      {"=INDEX(MMULT({1,2;3,4},{5,6;7,8}),2,2)", 50},
      {"=INDEX(MMULT({1,2},{3;4}),1,1)", 11},
      {"=ROWS(MMULT({1;2},{3,4}))", 2},
      {"=MMULT({1,2},{1,2})", Error::value},
      {"=MMULT({1,\"a\"},{1;1})", Error::value},
      {"=INDEX(TRANSPOSE({1,2;3,4}),1,2)", 3},
      {"=ROWS(TRANSPOSE({1,2,3}))", 3},
      {"=TRANSPOSE(7)", 7},
  };
  expect_formulas(context, cases);
}

// A matrix times its inverse is the identity, on random whole-number matrices.
TEST(FunctionsMatrix, InverseTimesMatrixIsIdentity) {
  FakeContext context;
  // A fixed seed keeps the 40 trials the same on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> entry(-9, 9);
  for (int trial = 0; trial < 40; ++trial) {
    // The size cycles through 2, 3, 4 and 5.
    const int n = 2 + trial % 4;
    std::string matrix = "{";
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) matrix += (c ? "," : r ? ";" : "") + std::to_string(entry(random));
    matrix += "}";
    const Value det = context.eval("=MDETERM(" + matrix + ")");
    ASSERT_TRUE(det.is_number()) << matrix;
    const Value inverse = context.eval("=MINVERSE(" + matrix + ")");
    // Only an exact zero counts as singular, and then MINVERSE must give #NUM!.
    if (det.as_number() == 0) {
      expect_value(inverse, Value::error(Error::num), "MINVERSE(" + matrix + ")");
      continue;
    }
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= n; ++c) {
        // Each element of the matrix times its inverse is read through INDEX and must lie within
        // 1e-12 of the identity.
        const std::string f = "=INDEX(MMULT(" + matrix + ",MINVERSE(" + matrix + "))," + std::to_string(r) + "," +
                              std::to_string(c) + ")";
        const Value v = context.eval(f);
        ASSERT_TRUE(v.is_number()) << f;
        EXPECT_NEAR(v.as_number(), r == c ? 1 : 0, 1e-12) << f;
      }
  }
}

}  // namespace
}  // namespace engine::testing
