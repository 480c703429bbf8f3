#include "functions_test_support.h"

namespace engine::testing {
namespace {

// A workbook whose two sheets carry each other's names, to show that a cached
// text is not reused where its sheet names mean other sheets.
class SwappedSheets : public FakeContext {
 public:
  int sheet_index(std::string_view name) const override {
    const int index = FakeContext::sheet_index(name);
    return index < 0 ? index : 1 - index;
  }
};

TEST(FunctionsEvaluate, TextsAreFormulasAtTheCallingCell) {
  FakeContext context;
  context.set("B1", Value::number(1));
  context.set("B2", Value::number(2));
  context.set("B3", Value::number(3));
  context.set("F1", Value::text("2*B2"));
  context.set("G1", Value::text("EVALUATE(G1)"));
  context.set("Sheet2!A1", Value::number(42));
  const FormulaCase cases[] = {
      {"=EVALUATE(\"1+2\")", 3},
      {"=EVALUATE(\"=1+2\")", 3},
      {"=EVALUATE(F1)", 4},
      {"=EVALUATE(\"-2^2\")", 4},
      {"=EVALUATE(\"SQRT(16)+0*ROW()\")", 4},
      {"=EVALUATE(\"ROW()\")", 7},
      {"=SUM(EVALUATE(\"B1:B3\"))", 6},
      {"=EVALUATE(\"Sheet2!A1\")", 42},
      {"=EVALUATE(12)", 12},
      {"=INDEX(EVALUATE({\"1+1\",\"2*3\"}),1,2)", 6},
      {"=EVALUATE(\"1+\")", Error::value},
      {"=EVALUATE(\"(1\")", Error::value},
      {"=EVALUATE(\"\")", Error::value},
      {"=EVALUATE(\"nosuchname\")", Error::name},
      {"=EVALUATE(NA())", Error::na},
      {"=EVALUATE(G1)", Error::value},  // a text that evaluates itself stops
  };
  expect_formulas(context, cases, "D7");
}

// The classic table of a typed function: x names the cell left of the caller,
// and each row evaluates the same text.
TEST(FunctionsEvaluate, RelativeNamesTabulateATypedFunction) {
  FakeContext context;
  context.define_name("x", "=Sheet1!A1", "B1");
  context.set("F1", Value::text("x^2+1"));
  for (int r = 2; r <= 6; ++r) {
    context.set("A" + std::to_string(r), Value::number(r));
    context.set_formula("B" + std::to_string(r), "=EVALUATE($F$1)");
  }
  for (int r = 2; r <= 6; ++r)
    expect_value(context.eval("=B" + std::to_string(r)), Value::number(r * r + 1), "row " + std::to_string(r));
  // as a name over a column of x values, the text gives an array
  context.define_name("xs", "=Sheet1!$A$2:$A$6");
  const FormulaCase over_a_column[] = {{"=INDEX(EVALUATE(\"xs^2+0*xs\"),3)", 16}};
  expect_formulas(context, over_a_column);
}

TEST(FunctionsEvaluate, CachedTextsKeepTheirMeaning) {
  FakeContext context;
  context.set("A5", Value::number(5));
  context.set("A6", Value::number(6));
  // "A5" written at B5 and at B6 is A5 both times, though a parsed formula
  // stores it as an offset from where it was parsed
  const struct {
    const char* at;
    double expected;
  } cells[] = {{"B5", 50}, {"B6", 50}, {"Sheet2!B6", 0}, {"B5", 50}};
  for (const auto& c : cells)
    expect_value(context.eval("=EVALUATE(\"A5*10\")", c.at), Value::number(c.expected), c.at);

  context.set("Sheet1!A1", Value::text("first"));
  context.set("Sheet2!A1", Value::text("second"));
  SwappedSheets swapped;  // there "Sheet2" is sheet 0
  swapped.set("Sheet1!A1", Value::text("first"));
  swapped.set("Sheet2!A1", Value::text("second"));
  expect_value(context.eval("=EVALUATE(\"Sheet2!A1\")"), Value::text("second"), "in the first workbook");
  expect_value(swapped.eval("=EVALUATE(\"Sheet2!A1\")"), Value::text("second"), "in the swapped workbook");
}

}  // namespace
}  // namespace engine::testing
