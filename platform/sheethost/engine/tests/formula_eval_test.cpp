// Evaluation of formula texts against an in-memory context: operator precedence,
// coercions, comparisons, error propagation, arrays, references and names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/formula.h"
#include "engine/tests/fake_context.h"
#include "engine/value.h"

namespace engine {
namespace {

// One-letter builders keep the case tables short; arr takes its cells row by row.
Value n(double d) { return Value::number(d); }
Value t(const char* s) { return Value::text(s); }
Value b(bool v) { return Value::boolean(v); }
Value e(Error err) { return Value::error(err); }
Value arr(int rows, int cols, std::vector<Value> cells) { return Value::array({rows, cols, std::move(cells)}); }

// Renders a value for failure messages. Numbers use %.17g so that round-off, such as
// 0.30000000000000004 against 0.3, stays visible.
std::string describe(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::empty: return "(empty)";
    case Value::Kind::number: {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.17g", v.as_number());
      return buffer;
    }
    case Value::Kind::text: return "\"" + v.as_text() + "\"";
    case Value::Kind::boolean: return v.as_boolean() ? "TRUE" : "FALSE";
    case Value::Kind::error: return std::string(error_text(v.as_error()));
    case Value::Kind::array: {
      const Array& a = v.as_array();
      std::string s = "{";
      for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.cols; ++c) s += (c ? "," : r ? ";" : "") + describe(a.at(r, c));
      return s + "}";
    }
  }
  return "?";
}

struct Case {
  const char* formula;
  Value expected;
  // Formulas are evaluated at E5 unless a case names another cell; this matters only for relative
  // names such as left.
  const char* at = "E5";
};

// Sheet1: A1 1, A2 2, A3 empty, A4 ="", B1 "3", B2 TRUE, B3 #DIV/0!, B50 10, B51 20.
// Sheet2: A1 100. Names: x = $A$2, pair = $A$1:$A$2, left = the cell left of the
// one evaluating, loop = loop+1.
class FormulaEval : public ::testing::Test {
 protected:
  FormulaEval() {
    context.set("A1", n(1));
    context.set("A2", n(2));
    // A4 holds a formula that returns empty text, which behaves differently from the truly empty
    // A3 in arithmetic and comparisons.
    context.set_formula("A4", "=\"\"");
    context.set("B1", t("3"));
    context.set("B2", b(true));
    context.set("B3", e(Error::div0));
    context.set("B50", n(10));
    context.set("B51", n(20));
    context.set("Sheet2!A1", n(100));
    context.define_name("x", "=$A$2");
    context.define_name("pair", "=$A$1:$A$2");
    // left is parsed at B1 as =A1, so it is relative: it means the cell one column to the left of
    // wherever it is evaluated.
    context.define_name("left", "=A1", "B1");
    context.define_name("loop", "=loop+1");
  }

  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      Value actual;
      try {
        // A throw fails only that one case, and the loop goes on with the rest.
        actual = context.eval(c.formula, c.at);
      } catch (const std::exception& ex) {
        ADD_FAILURE() << c.formula << " threw " << ex.what();
        continue;
      }
      EXPECT_EQ(actual, c.expected) << c.formula << " at " << c.at << "\n  expected " << describe(c.expected)
                                    << "\n  actual   " << describe(actual);
    }
  }

  testing::FakeContext context;
};

TEST_F(FormulaEval, PrecedenceOfTheMainstreamSpreadsheet) {
  // Unary minus binds tighter than ^ (-2^2 is 4), ^ groups left to right (2^3^2 is 64), and %
  // binds before ^. & sits below + and *, and comparisons come last and chain left to right: 1<2<3
  // is TRUE<3, which is FALSE because booleans sort above numbers.
  check({
      {"=-2^2", n(4)},          {"=2^3^2", n(64)},          {"=8/4/2", n(1)},          {"=1&2+3", t("15")},
      {"=\"a\"=\"A\"", b(true)}, {"=50%", n(0.5)},           {"=0-2^2", n(-4)},         {"=-(2)^2", n(4)},
      {"=10%^2", n(std::pow(0.1, 2))},                       {"=1+2=3", b(true)},       {"=1<2<3", b(false)},
      {"=1-(2=3)", n(1)},       {"=3-1=2", b(true)},        {"=--2", n(2)},            {"=++2", n(2)},
      {"=2--2", n(4)},          {"=2*-3", n(-6)},           {"=2*-3^2", n(18)},        {"=2^-1", n(0.5)},
      {"=-10%", n(-0.1)},       {"=1+2&3", t("33")},        {"=\"a\"&1+2", t("a3")},   {"=1&2*3", t("16")},
      {"=2^50%", n(std::pow(2.0, 0.5))},                        {"=10-4-3", n(3)},         {"=2*3+4*5", n(26)},
      {"= 1 +  2 ", n(3)},      {"=(1+2)*3", n(9)},         {"=+\"a\"", t("a")},
  });
}

TEST_F(FormulaEval, LiteralsAndCoercions) {
  // Long literals keep 15 significant digits, and 1E-400 underflows to 0. Text that reads as a
  // number converts in arithmetic; other text gives #VALUE!. An empty cell is 0 in arithmetic and
  // "" in concatenation, but A4's empty text is not a number.
  check({
      {"=.5", n(0.5)},          {"=5.", n(5)},              {"=1E3", n(1000)},         {"=1e-3", n(0.001)},
      {"=1E+3", n(1000)},       {"=12345678901234567", n(12345678901234500.0)},    {"=1E-400", n(0)},
      {"=true", b(true)},       {"=FALSE", b(false)},       {"=#n/a", e(Error::na)},   {"=#DIV/0!", e(Error::div0)},
      {"=\"say \"\"hi\"\"\"", t("say \"hi\"")},            {"=\"3\"+1", n(4)},        {"=\" 3 \"+1", n(4)},
      {"=\"1e3\"+1", n(1001)},  {"=\"50%\"+0", n(0.5)},     {"=\"abc\"+1", e(Error::value)},
      {"=\"\"+1", e(Error::value)},                         {"=TRUE+1", n(2)},         {"=A3+1", n(1)},
      {"=A3&\"x\"", t("x")},    {"=A4+1", e(Error::value)}, {"=1/3&\"\"", t("0.333333333333333")},
      {"=B1*2", n(6)},          {"=B2+B2", n(2)},           {"=A3", n(0)},             {"=A4", t("")},
  });
}

TEST_F(FormulaEval, ComparisonsNeverConvertKinds) {
  // Values of different kinds are never equal. They order as numbers, then text, then booleans, so
  // 10<"9" is TRUE. Text compares without case, character by character ("10"<"9"). An empty cell
  // equals both 0 and "", and an error on either side becomes the result.
  check({
      {"=\"3\"=3", b(false)},   {"=TRUE=1", b(false)},      {"=10<\"9\"", b(true)},    {"=\"a\"<TRUE", b(true)},
      {"=TRUE>1", b(true)},     {"=\"a\"<\"B\"", b(true)},  {"=\"10\"<\"9\"", b(true)}, {"=A3=\"\"", b(true)},
      {"=A3=0", b(true)},       {"=A3<1", b(true)},         {"=A3<\"a\"", b(true)},    {"=A4=\"\"", b(true)},
      {"=A4=0", b(false)},      {"=1<>2", b(true)},         {"=2>=2", b(true)},        {"=2<=1", b(false)},
      {"=0.1+0.2=0.3", b(true)}, {"=#N/A=1", e(Error::na)}, {"=1=#NUM!", e(Error::num)},
  });
}

TEST_F(FormulaEval, ErrorsPropagateLeftToRightAndArithmeticFaults) {
  // The leftmost error wins whatever the operator: #N/A+1/0 gives #N/A, while 1/0+#N/A gives
  // #DIV/0!. Powers with no real result, 0^0 and overflow give #NUM!, but 0 raised to a negative
  // power gives #DIV/0!.
  check({
      {"=#N/A+1/0", e(Error::na)},     {"=1/0+#N/A", e(Error::div0)},   {"=1/0", e(Error::div0)},
      {"=0/0", e(Error::div0)},        {"=0^0", e(Error::num)},         {"=0^-1", e(Error::div0)},
      {"=(-8)^(1/3)", e(Error::num)},  {"=-2^0.5", e(Error::num)},      {"=(-2)^0.5", e(Error::num)},
      {"=(-8)^3", n(-512)},            {"=(-2)^-3", n(-0.125)},         {"=2^1024", e(Error::num)},
      {"=1E308*10", e(Error::num)},    {"=B3+1", e(Error::div0)},       {"=\"a\"&#REF!", e(Error::ref)},
      {"=#VALUE!+#N/A", e(Error::value)}, {"=\"x\"+#N/A", e(Error::value)}, {"=-#NULL!", e(Error::null)},
      {"=#NAME?%", e(Error::name)},
  });
}

TEST_F(FormulaEval, FinalSumOrDifferenceSnapsToZero) {
  // In doubles, 0.5-0.4-0.1 is a tiny nonzero value; it comes out as 0 only when that subtraction
  // is the formula's last operation. A multiplication or brackets around it keep the raw double,
  // and results whose operands are themselves tiny, like 1E-20+0, stay as they are. Array results
  // snap element by element.
  check({
      {"=0.5-0.4-0.1", n(0)},
      {"=1-0.9-0.1", n(0)},
      {"=0.1+0.2-0.3", n(0)},
      {"=1*(0.5-0.4-0.1)", n((0.5 - 0.4) - 0.1)},
      // the brackets are the last operation, so nothing snaps
      {"=(0.5-0.4-0.1)", n((0.5 - 0.4) - 0.1)},
      {"=1E-20+0", n(1e-20)},
      {"=1E-20-2E-20", n(-1e-20)},
      {"=3-1E-14", n(3 - 1e-14)},
      {"={0.5,1}-0.4-0.1", arr(1, 2, {n(0), n(0.5)})},
  });
}

TEST_F(FormulaEval, ArraysLiftElementByElement) {
  // A single row or column stretches to match the other operand. Where sizes otherwise differ, the
  // result takes the larger row and column counts and fills cells missing from either side with
  // #N/A: {1,2,3}+{10,20} gives {11,22,#N/A}. A range read as an array turns an empty cell into 0.
  check({
      {"={1,2;3,4}", arr(2, 2, {n(1), n(2), n(3), n(4)})},
      {"={\"a\",TRUE,#N/A,-1.5}", arr(1, 4, {t("a"), b(true), e(Error::na), n(-1.5)})},
      {"={1,2}+10", arr(1, 2, {n(11), n(12)})},
      {"=10-{1;2}", arr(2, 1, {n(9), n(8)})},
      {"={1,2;3,4}*{10;100}", arr(2, 2, {n(10), n(20), n(300), n(400)})},
      {"={1;2}+{1,2,3}", arr(2, 3, {n(2), n(3), n(4), n(3), n(4), n(5)})},
      {"={1,2,3}+{10,20}", arr(1, 3, {n(11), n(22), e(Error::na)})},
      {"={1,2;3,4}+{1,2,3;4,5,6;7,8,9}",
       arr(3, 3, {n(2), n(4), e(Error::na), n(7), n(9), e(Error::na), e(Error::na), e(Error::na), e(Error::na)})},
      {"=-{1,-2}", arr(1, 2, {n(-1), n(2)})},
      {"={1,2}&\"x\"", arr(1, 2, {t("1x"), t("2x")})},
      {"={1,2}={1,3}", arr(1, 2, {b(true), b(false)})},
      {"={1,0}/{2,0}", arr(1, 2, {n(0.5), e(Error::div0)})},
      {"={50,\"a\"}%", arr(1, 2, {n(0.5), e(Error::value)})},
      {"=A1:A2*2", arr(2, 1, {n(2), n(4)})},
      {"=A1:B1", arr(1, 2, {n(1), t("3")})},
      {"=A2:A4", arr(3, 1, {n(2), n(0), t("")})},
  });
}

TEST_F(FormulaEval, ReferencesOperatorsAndNames) {
  // A space intersects (A1:A2 A2:B2 is A2; disjoint areas give #NULL!). A colon spans the smallest
  // area holding both sides, and a bare union or a range across sheets gives #VALUE!. Sheet names
  // and defined names match without case. left evaluated at B2 reads A2, at Sheet2!B1 reads
  // Sheet2!A1, and at A1 has no cell to its left, so it gives #REF!. An unknown function gives
  // #NAME? before its argument's #DIV/0! can appear.
  check({
      {"=A1+A2", n(3)},                {"=$A$1+a$2", n(3)},             {"=2*B50+3*B51-(12)", n(68)},
      {"=Sheet2!A1", n(100)},          {"='Sheet2'!A1*2", n(200)},      {"=sheet2!a1", n(100)},
      {"=Sheet9!A1", e(Error::ref)},   {"=A1:A2 A2:B2", n(2)},          {"=A1:A2 B1:B2", e(Error::null)},
      {"=A1:B2 A2", n(2)},             {"=(A1:A2):(B2)", arr(2, 2, {n(1), t("3"), n(2), b(true)})},
      {"=A1:A2:B1", arr(2, 2, {n(1), t("3"), n(2), b(true)})},
      {"=(A1,A2)", e(Error::value)},   {"=A1:Sheet2!A1", e(Error::value)},
      {"=x", n(2)},                    {"=x*3", n(6)},                  {"=X+pair", arr(2, 1, {n(3), n(4)})},
      {"=left", n(2), "B2"},           {"=left", n(100), "Sheet2!B1"},  {"=left", e(Error::ref), "A1"},
      {"=unknown", e(Error::name)},    {"=Sheet1!x", n(2)},             {"=Sheet9!x", e(Error::ref)},
      {"=loop", e(Error::ref)},        {"=NOSUCHFUNCTION(1/0)", e(Error::name)},
  });
}

// The cells a formula reads: for the evaluation tests that must not read some cells at all.
class CountingContext : public testing::FakeContext {
 public:
  // Counts every cell read by key before delegating, so a test can tell which cells a formula
  // touched and how often.
  Value cell_value(int sheet, CellPos cell) override {
    ++reads[{sheet, cell.row, cell.col}];
    return FakeContext::cell_value(sheet, cell);
  }
  std::map<std::tuple<int, int, int>, int> reads;
};

TEST(FormulaCalls, ArgumentsAreEvaluatedLazilyAndAtMostOnce) {
  CountingContext context;
  context.set("A1", Value::number(1));
  context.set("A2", Value::number(2));
  context.set("B1", Value::boolean(false));
  EXPECT_EQ(context.eval("=IF(TRUE,A1,A2)"), Value::number(1));
  // Key (0, 2, 1) is Sheet1, row 2, column 1, that is A2, the branch not taken.
  EXPECT_EQ(context.reads.count(std::make_tuple(0, 2, 1)), 0u) << "the branch not taken was read";
  context.reads.clear();
  // A third argument that is present but empty reads as 0; an omitted one makes IF return FALSE.
  EXPECT_EQ(context.eval("=IF(B1,1,)"), Value::number(0));
  EXPECT_EQ(context.eval("=IF(B1,1)"), Value::boolean(false));
  // B1 is key (0, 1, 2); two formulas that each read it once give exactly 2.
  EXPECT_EQ(context.reads[std::make_tuple(0, 1, 2)], 2);
}

TEST_F(FormulaEval, FunctionResultsThatAreReferencesStayReferences) {
  // Functions that return references can feed the range and intersection operators and SUM's
  // reference arguments, and a union in its own brackets is allowed as an argument. NA() still
  // wins over a later #DIV/0! because it is the leftmost error.
  check({
      {"=NA()+1/0", e(Error::na)},
      {"=SUM(1,2)", n(3)},
      {"=SUM((A1,A2))", n(3)},
      {"=SUM(pair)", n(3)},
      {"=SUM(OFFSET(A1,0,0,2,1))", n(3)},
      {"=OFFSET(A1,1,0)*5", n(10)},
      {"=OFFSET(A1,1,0):A1", arr(2, 1, {n(1), n(2)})},
      {"=SUM(INDEX(A1:B2,0,1) A2)", n(2)},
  });
}

TEST(FormulaEvalDepth, LongOperatorChainsNeedNoDeepRecursion) {
  testing::FakeContext context;
  std::string text = "=1";
  // The first 1 plus 3999 appended +1 terms make 4000 operands in one left-leaning chain.
  for (int i = 1; i < 4000; ++i) text += "+1";
  EXPECT_EQ(context.eval(text), Value::number(4000));
}

}  // namespace
}  // namespace engine
