/*
 * Tests the numeric functions through formula tables. It covers trigonometry, exponents and
 * logarithms, integer and sign functions, rounding, GCD and LCM, and how scalar functions coerce
 * arguments and spread over arrays. Each test builds its own FakeContext, sets the cells it needs,
 * and passes its cases to expect_formulas. A case compares against a number, a boolean, a text or
 * an Error, and an optional third entry gives the allowed tolerance. The cases mark where a result
 * becomes #NUM! or #DIV/0! instead of a floating-point value.
 */
#include <numbers>

#include "functions_test_support.h"

namespace engine::testing {
namespace {

constexpr double pi = std::numbers::pi;
// Tolerance for results that floating point reaches only approximately, such as SIN(PI()/2).
constexpr double close = 1e-12;

// SIN, COS and TAN give #NUM! from a magnitude of 2^27, while 2^27-1 still returns a number.
// TAN(PI()/2) is finite because PI()/2 is not exactly a right angle. ATAN2 takes x first, so (0,1)
// points straight up at pi/2. (0,0) has no angle and gives #DIV/0!.
TEST(FunctionsMath, TrigonometryAndItsLimits) {
  FakeContext context;
  const FormulaCase cases[] = {
      {"=SIN(0)", 0},
      {"=SIN(PI()/2)", 1, close},
      {"=COS(PI())", -1, close},
      {"=ISNUMBER(COS(2^27-1))", true},
      {"=COS(2^27)", Error::num},
      {"=SIN(-2^27)", Error::num},
      {"=TAN(2^27)", Error::num},
      {"=TAN(PI()/2)", 1.63312393531954e16, 1e-6},
      {"=ASIN(1)", pi / 2, close},
      {"=ASIN(2)", Error::num},
      {"=ACOS(-1.5)", Error::num},
      {"=ACOS(1)", 0},
      {"=ATAN(1)", pi / 4, close},
      {"=ATAN(1E+300)", pi / 2, close},
      {"=ATAN2(1,1)", pi / 4, close},
      {"=ATAN2(0,1)", pi / 2, close},  // x comes first
      {"=ATAN2(-1,0)", pi, close},
      {"=ATAN2(0,0)", Error::div0},
      {"=RADIANS(180)", pi, close},
      {"=DEGREES(PI())", 180, close},
      {"=PI()", pi},
  };
  expect_formulas(context, cases);
}

// EXP(710) overflows a double and gives #NUM!. LOG's second argument is the base, and base 1 means
// dividing by ln 1 = 0, hence #DIV/0!. POWER gives #NUM! for 0^0, for a negative base with a
// fractional exponent, and when the result overflows.
TEST(FunctionsMath, ExponentsLogarithmsAndPowers) {
  FakeContext context;
  const FormulaCase cases[] = {
      {"=EXP(1)", std::numbers::e, close},
      {"=ISNUMBER(EXP(709))", true},
      {"=EXP(710)", Error::num},
      {"=LOG(100)", 2},
      {"=LOG(8,2)", 3},
      {"=LOG(1000,10)", 3},
      {"=LOG(2,4)", 0.5},
      {"=LOG(0)", Error::num},
      {"=LOG(-1)", Error::num},
      {"=LOG(8,0)", Error::num},
      {"=LOG(8,-2)", Error::num},
      {"=LOG(8,1)", Error::div0},
      {"=LN(EXP(2))", 2, close},
      {"=LN(0)", Error::num},
      {"=LN(-1)", Error::num},
      {"=SQRT(16)", 4},
      {"=SQRT(-1)", Error::num},
      {"=POWER(2,10)", 1024},
      {"=POWER(-8,3)", -512},
      {"=POWER(-2,-3)", -0.125},
      {"=POWER(0,0)", Error::num},
      {"=POWER(0,-1)", Error::div0},
      {"=POWER(-8,1/3)", Error::num},
      {"=POWER(2,1024)", Error::num},
  };
  expect_formulas(context, cases);
}

// INT rounds toward minus infinity (-2.5 gives -3), while TRUNC drops the fraction (-2.7 gives
// -2). MOD takes the divisor's sign: MOD(-3,2) = 1 and MOD(3,-2) = -1. FACT truncates first, so
// 5.9 gives 5! = 120. 171! exceeds the double range.
TEST(FunctionsMath, IntegersSignsAndFactorials) {
  FakeContext context;
  const FormulaCase cases[] = {
      {"=ABS(-2.5)", 2.5},
      {"=INT(-2.5)", -3},
      {"=INT(-0.5)", -1},
      {"=INT(2.7)", 2},
      {"=TRUNC(-2.7)", -2},
      {"=TRUNC(3.14159,2)", 3.14},
      {"=TRUNC(1234,-2)", 1200},
      {"=MOD(-3,2)", 1},
      {"=MOD(3,-2)", -1},
      {"=MOD(5.5,2)", 1.5},
      {"=MOD(6,3)", 0},
      {"=MOD(1,0)", Error::div0},
      {"=SIGN(-3)", -1},
      {"=SIGN(0)", 0},
      {"=SIGN(0.2)", 1},
      {"=FACT(5.9)", 120},
      {"=FACT(3.7)", 6},
      {"=FACT(0)", 1},
      {"=FACT(\"3\")", 6},
      {"=FACT(-1)", Error::num},
      {"=FACT(-0.5)", Error::num},
      {"=FACT(170)", 7.257415615307999e306, close},
      {"=FACT(171)", Error::num},
  };
  expect_formulas(context, cases);
}

// Halves round away from zero, judged on the decimal value written. So 2.675 gives 2.68 even
// though its binary double lies just below 2.675. Negative digit counts round left of the point:
// 15 at -1 gives 20. A fractional count is truncated, so 0.9 acts as 0. ROUNDUP moves away from
// zero: -0.001 at -2 gives -100.
TEST(FunctionsMath, RoundingJudgesTheDecimalValue) {
  FakeContext context;
  const FormulaCase cases[] = {
      {"=ROUND(2.5,0)", 3},
      {"=ROUND(-2.5,0)", -3},
      {"=ROUND(-0.5,0)", -1},
      {"=ROUND(2.675,2)", 2.68},
      {"=ROUND(1.005,2)", 1.01},
      {"=ROUND(0.285,2)", 0.29},
      {"=ROUND(1234.5,-2)", 1200},
      {"=ROUND(15,-1)", 20},
      {"=ROUND(-15,-1)", -20},
      {"=ROUND(0.4,-5)", 0},
      {"=ROUND(2.5,0.9)", 3},
      {"=ROUND(1/3,20)", 1.0 / 3},
      {"=ROUND(1E+300,2)", 1e300},
      {"=ROUND(\"2.25\",1)", 2.3},
      {"=ROUNDDOWN(-2.9,0)", -2},
      {"=ROUNDDOWN(2.675,2)", 2.67},
      {"=ROUNDDOWN(2.675,3)", 2.675},
      {"=ROUNDUP(-2.1,0)", -3},
      {"=ROUNDUP(3.2,0)", 4},
      {"=ROUNDUP(4,0)", 4},
      {"=ROUNDUP(1.234,2)", 1.24},
      {"=ROUNDUP(0.001,0)", 1},
      {"=ROUNDUP(0.1+0.2,1)", 0.3},
      {"=ROUNDUP(-0.001,-2)", -100},
      {"=ROUND(\"x\",1)", Error::value},
  };
  expect_formulas(context, cases);
}

TEST(FunctionsMath, DivisorsAndMultiples) {
  FakeContext context;
  context.set("B1", Value::number(24));
  context.set("B2", Value::number(36));
  // B1:B4 therefore holds 24, 36, empty and 60. Their GCD is 12 and their LCM is 360.
  context.set("B4", Value::number(60));  // B3 empty: skipped
  context.set("C1", Value::text("12"));
  // A typed "12" converts, but the same text read from C1 gives #VALUE!, and TRUE is refused.
  // Negative arguments give #NUM!, and so does 2^53, while 2^53-1 is accepted. For LCM, 2^52 with
  // 3 already gives #NUM!.
  const FormulaCase cases[] = {
      {"=GCD(12.7,18)", 6},
      {"=GCD(0,5)", 5},
      {"=GCD(0,0)", 0},
      {"=GCD(24,36,60)", 12},
      {"=GCD(B1:B4)", 12},
      {"=GCD(B1:B4,9)", 3},
      {"=GCD(\"12\",18)", 6},
      {"=GCD(C1,18)", Error::value},
      {"=GCD(TRUE,2)", Error::value},
      {"=GCD(\"a\",2)", Error::value},
      {"=GCD(-1,5)", Error::num},
      {"=GCD(2^53,2)", Error::num},
      {"=GCD(2^53-1,1)", 1},
      {"=GCD(1/0,-1)", Error::div0},
      {"=LCM(4,6)", 12},
      {"=LCM(B1:B4)", 360},
      {"=LCM(0,5)", 0},
      {"=LCM(3,-1)", Error::num},
      {"=LCM(2^52,3)", Error::num},
  };
  expect_formulas(context, cases);
}

// TRUE coerces to 1 and an empty cell to 0. A row array against a column array spreads into a
// grid: POWER({1,2,3},{2;3}) at row 2, column 3 is 3^3 = 27. Where the shapes differ, cells
// without a partner hold #N/A.
TEST(FunctionsMath, ScalarFunctionsCoerceAndLiftOverArrays) {
  FakeContext context;
  context.set("B1", Value::number(4));
  context.set("B2", Value::number(9));
  const FormulaCase cases[] = {
      {"=ABS(TRUE)", 1},
      {"=SQRT(\"16\")", 4},
      {"=ABS(C9)", 0},
      {"=SIN(\"abc\")", Error::value},
      {"=SQRT(1/0)", Error::div0},
      {"=POWER(NA(),1/0)", Error::na},  // the first error from the left
      {"=INDEX(SQRT({4,9}),1,2)", 3},
      {"=INDEX(SQRT(B1:B2),2,1)", 3},
      {"=INDEX(ROUND({1.25;2.35},1),2)", 2.4},
      {"=INDEX(POWER({1,2,3},{2;3}),2,3)", 27},  // a row against a column
      {"=INDEX(POWER({1,2,3},{1,2}),1,3)", Error::na},
      {"=INDEX(LOG({100,8},{10;2}),2,2)", 3},
  };
  expect_formulas(context, cases);
}

}  // namespace
}  // namespace engine::testing
