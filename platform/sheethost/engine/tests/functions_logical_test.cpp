/*
 * Checks the logical, information and choice functions through whole formulas, and checks which
 * arguments the lazy ones actually read. Formula cases go through expect_formulas against a
 * FakeContext loaded by preset_mixed_cells, plus a few numbers in column B. RecordingArgs calls a
 * function's spec directly with ready values and logs every index passed to operand. The tables
 * pin down coercion. Text that reads as a boolean converts, other text gives #VALUE!, and errors
 * pass through. An array condition lifts the function over its elements, and INDEX then picks one
 * result.
 */
#include <set>

#include "engine/functions.h"
#include "functions_test_support.h"

namespace engine::testing {
namespace {

// Only the chosen branch is read, so 1/0 in the branch not taken never surfaces. An omitted third
// argument gives FALSE, while an empty argument after a comma gives 0.
TEST(FunctionsLogical, IfTakesOneBranch) {
  FakeContext context;
  preset_mixed_cells(context);
  context.set("B1", Value::number(10));
  context.set("B2", Value::number(20));
  const FormulaCase cases[] = {
      {"=IF(TRUE,1,2)", 1},
      {"=IF(0,1,2)", 2},
      {"=IF(-0.5,1,2)", 1},
      {"=IF(A3,1,2)", 2},
      {"=IF(\"abc\",1,2)", Error::value},
      {"=IF(\"TRUE\",1,2)", 1},
      {"=IF(\"false\",1,2)", 2},
      {"=IF(FALSE,1)", false},
      {"=IF(FALSE,1,)", 0},
      {"=IF(TRUE,,1)", 0},
      {"=IF(NA(),1,2)", Error::na},
      {"=IF(TRUE,1,1/0)", 1},
      {"=IF(FALSE,1/0,2)", 2},
      {"=SUM(IF(TRUE,B1:B2,A1))", 30},  // a branch keeps its reference
      {"=INDEX(IF({TRUE,FALSE},1,2),1,2)", 2},
      {"=INDEX(IF(B1:B2>15,\"big\",\"small\"),2,1)", "big"},
  };
  expect_formulas(context, cases);
}

// IFERROR replaces any error, #N/A included. Inside a range, AND and OR skip text and empty cells.
// A text passed directly must read as a boolean, and an error among the inputs wins. CHOOSE
// truncates its index, so 2.9 picks the second choice. It gives #VALUE! below 1 or past the last
// choice.
TEST(FunctionsLogical, ErrorsLogicalsAndChoices) {
  FakeContext context;
  preset_mixed_cells(context);
  context.set("C1", Value::text("x"));
  context.set("B1", Value::number(10));
  context.set("B2", Value::number(20));
  const FormulaCase cases[] = {
      {"=IFERROR(1/0,5)", 5},
      {"=IFERROR(3,5)", 3},
      {"=IFERROR(NA(),\"x\")", "x"},
      {"=INDEX(IFERROR({1,#N/A},0),1,2)", 0},
      {"=AND(TRUE,1)", true},
      {"=AND(1,2)", true},
      {"=AND(TRUE,0)", false},
      {"=AND(\"TRUE\")", true},
      {"=AND(\"abc\")", Error::value},
      {"=AND(C1)", Error::value},
      {"=AND(A1:A5)", true},  // 3 and TRUE; text and empty cells ignored
      {"=AND(TRUE,1/0)", Error::div0},
      {"=OR(FALSE,0)", false},
      {"=OR(FALSE,2)", true},
      {"=OR(A1:A7)", Error::div0},
      {"=OR({0,\"a\",1})", true},
      {"=NOT(0)", true},
      {"=NOT(1)", false},
      {"=NOT(A3)", true},
      {"=NOT(\"abc\")", Error::value},
      {"=TRUE()", true},
      {"=FALSE()", false},
      {"=NA()", Error::na},
      {"=CHOOSE(2,\"a\",\"b\",\"c\")", "b"},
      {"=CHOOSE(2.9,\"a\",\"b\")", "b"},
      {"=CHOOSE(0,\"a\")", Error::value},
      {"=CHOOSE(4,\"a\",\"b\",\"c\")", Error::value},
      {"=CHOOSE(1,\"a\",1/0)", "a"},
      {"=SUM(CHOOSE(2,A1,B1:B2))", 30},
      {"=INDEX(CHOOSE({1,2},\"a\",\"b\"),1,2)", "b"},
  };
  expect_formulas(context, cases);
}

// ISERR is false for #N/A while ISERROR is true. ISBLANK holds only for an empty cell, never for
// the empty text "".
TEST(FunctionsLogical, InformationFunctionsNeverPropagateErrors) {
  FakeContext context;
  preset_mixed_cells(context);
  const FormulaCase cases[] = {
      {"=ISERR(#N/A)", false},
      {"=ISERR(1/0)", true},
      {"=ISERR(A6)", true},
      {"=ISERROR(#N/A)", true},
      {"=ISERROR(1)", false},
      {"=ISNUMBER(3)", true},
      {"=ISNUMBER(A1)", true},
      {"=ISNUMBER(\"3\")", false},
      {"=ISNUMBER(A7)", false},
      {"=ISNUMBER(TRUE)", false},
      {"=ISNUMBER(A3)", false},
      {"=ISTEXT(\"\")", true},
      {"=ISTEXT(A4)", true},
      {"=ISTEXT(1)", false},
      {"=ISBLANK(A3)", true},
      {"=ISBLANK(A4)", false},
      {"=ISBLANK(\"\")", false},
      {"=ISLOGICAL(A5)", true},
      {"=ISLOGICAL(1)", false},
      {"=INDEX(ISNUMBER(A1:A7),7,1)", false},
      {"=INDEX(ISERROR(A1:A7),6,1)", true},
  };
  expect_formulas(context, cases);
}

// Records which arguments a function asks for.
class RecordingArgs : public FunctionArgs {
 public:
  RecordingArgs(FakeContext& context, std::vector<Value> values) : context_(context), values_(std::move(values)) {}
  int count() const override { return static_cast<int>(values_.size()); }
  // No argument is reported as missing, so each case must supply every value the function might
  // read.
  bool is_missing(int) const override { return false; }
  // Logs the index before returning the value. at() throws for an index past the supplied list.
  Operand operand(int index) override {
    asked.insert(index);
    return values_.at(static_cast<std::size_t>(index));
  }
  EvalContext& context() override { return context_; }
  const EvalPosition& position() const override { return position_; }

  // The indices read through operand, compared against the expected set after each call.
  std::set<int> asked;

 private:
  FakeContext& context_;
  std::vector<Value> values_;
  EvalPosition position_;
};

// IF with a true condition reads indices 0 and 1 but never 2. CHOOSE(2,...) reads the index and
// then index 2, the second choice. IFERROR with a non-error first value never reads its fallback.
TEST(FunctionsLogical, OnlyTheBranchTakenIsEvaluated) {
  FakeContext context;
  const struct {
    const char* function;
    std::vector<Value> args;
    std::set<int> asked;
  } cases[] = {
      {"IF", {Value::boolean(true), Value::number(1), Value::number(2)}, {0, 1}},
      {"IF", {Value::boolean(false), Value::number(1), Value::number(2)}, {0, 2}},
      {"CHOOSE", {Value::number(2), Value::number(1), Value::number(2), Value::number(3)}, {0, 2}},
      {"IFERROR", {Value::number(1), Value::number(2)}, {0}},
  };
  for (const auto& c : cases) {
    RecordingArgs args(context, c.args);
    find_function(c.function)->call(args);
    EXPECT_EQ(args.asked, c.asked) << c.function << " with first argument " << describe(c.args[0]);
  }
}

}  // namespace
}  // namespace engine::testing
