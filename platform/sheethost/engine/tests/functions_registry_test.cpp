/*
 * Checks the function registry. find_function must know every listed name, match names regardless
 * of case and refuse names that are not registered. Each spec's min_args and max_args must be as
 * listed. A wrong argument count is refused both by the parser and by a direct call. PlainArgs
 * feeds ready values into a spec's call, so call's own count check is exercised, not only the
 * parser's.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/formula.h"
#include "engine/functions.h"
#include "fake_context.h"

namespace engine::testing {
namespace {

TEST(FunctionsRegistry, NamesTheWorkbookAndToolboxUse) {
  for (const char* name :
       {"SIN",     "COS",        "TAN",     "ASIN",      "ACOS",        "ATAN",       "ATAN2",     "ABS",
        "EXP",     "LOG",        "LN",      "INT",       "TRUNC",       "MOD",        "SIGN",      "FACT",
        "RADIANS", "DEGREES",    "PI",      "SQRT",      "POWER",       "ROUND",      "ROUNDDOWN", "ROUNDUP",
        "GCD",     "LCM",        "IF",      "IFERROR",   "AND",         "OR",         "NOT",       "TRUE",
        "FALSE",   "ISERR",      "ISERROR", "ISNUMBER",  "ISTEXT",      "ISBLANK",    "ISLOGICAL", "NA",
        "CHOOSE",  "SUBSTITUTE", "LEN",     "MID",       "LEFT",        "RIGHT",      "FIND",      "SEARCH",
        "UPPER",   "LOWER",      "TRIM",    "REPT",      "CONCATENATE", "VALUE",      "SUM",       "SUMPRODUCT",
        "MIN",     "MAX",        "AVERAGE", "COUNT",     "COUNTA",      "COUNTBLANK", "COUNTIF",   "SUMIF",
        "INDEX",   "MATCH",      "OFFSET",  "INDIRECT",  "ROW",         "COLUMN",     "ROWS",      "COLUMNS",
        "MDETERM", "MINVERSE",   "MMULT",   "TRANSPOSE", "EVALUATE"})
    EXPECT_NE(find_function(name), nullptr) << name;
  // Lookup ignores case and returns the same spec pointer, and the stored name is upper case.
  // "SUMX" is not found, so a name matches whole, not by prefix.
  EXPECT_EQ(find_function("sum"), find_function("SUM"));
  EXPECT_EQ(find_function("Sqrt")->name, "SQRT");
  EXPECT_EQ(find_function("NOSUCH"), nullptr);
  EXPECT_EQ(find_function("SUMX"), nullptr);
}

TEST(FunctionsRegistry, ArgumentCountsComeFromTheRows) {
  const struct {
    const char* name;
    int min_args, max_args;
  } cases[] = {{"PI", 0, 0},         {"SIN", 1, 1},   {"LOG", 1, 2},   {"ROUND", 2, 2},
               {"SUBSTITUTE", 3, 4}, {"IF", 2, 3},    {"SUM", 1, -1},  {"OFFSET", 3, 5},
               {"ROW", 0, 1},        {"INDEX", 2, 4}, {"TRUNC", 1, 2}, {"EVALUATE", 1, 1}};
  for (const auto& c : cases) {
    const FunctionSpec* function = find_function(c.name);
    ASSERT_NE(function, nullptr) << c.name;
    EXPECT_EQ(function->min_args, c.min_args) << c.name;
    EXPECT_EQ(function->max_args, c.max_args) << c.name;
  }
  FakeContext context;
  // The parser enforces counts: ROUND with one argument and PI with one both throw
  // FormulaSyntaxError.
  EXPECT_THROW(context.eval("=ROUND(1)"), FormulaSyntaxError);
  EXPECT_THROW(context.eval("=PI(1)"), FormulaSyntaxError);
}

// Arguments handed over directly, as a caller outside the formula language would.
class PlainArgs : public FunctionArgs {
 public:
  PlainArgs(FakeContext& context, std::vector<Value> values) : context_(context), values_(std::move(values)) {}
  int count() const override { return static_cast<int>(values_.size()); }
  // No argument is reported as missing.
  bool is_missing(int) const override { return false; }
  // at() throws for an index past the supplied values.
  Operand operand(int index) override { return values_.at(static_cast<std::size_t>(index)); }
  EvalContext& context() override { return context_; }
  const EvalPosition& position() const override { return position_; }

 private:
  FakeContext& context_;
  std::vector<Value> values_;
  EvalPosition position_;
};

// Each count lies outside its spec's range, for example SUM with 0 against a minimum of 1, and
// call must throw std::invalid_argument. The valid SUBSTITUTE call then returns a plain Value. It
// replaces every lower-case "a" but leaves "A", so "aAa" becomes "xAx".
TEST(FunctionsRegistry, DirectCallsOutsideTheCountsAreRefused) {
  FakeContext context;
  const struct {
    const char* name;
    int count;
  } cases[] = {{"SUM", 0}, {"SQRT", 2}, {"SUBSTITUTE", 2}, {"IF", 4}, {"COUNTIF", 1}};
  for (const auto& c : cases) {
    PlainArgs args(context, std::vector<Value>(static_cast<std::size_t>(c.count), Value::number(1)));
    EXPECT_THROW(find_function(c.name)->call(args), std::invalid_argument) << c.name << " with " << c.count;
  }
  PlainArgs substitute(context, {Value::text("aAa"), Value::text("a"), Value::text("x")});
  const Operand result = find_function("SUBSTITUTE")->call(substitute);
  ASSERT_TRUE(std::holds_alternative<Value>(result));
  EXPECT_TRUE(std::get<Value>(result) == Value::text("xAx"));
}

}  // namespace
}  // namespace engine::testing
