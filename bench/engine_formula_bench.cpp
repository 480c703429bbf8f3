// The formula language: parsing, evaluating, and both, against the in-memory test context.
#include <benchmark/benchmark.h>

#include "engine/formula.h"
#include "engine/tests/fake_context.h"

namespace {

using engine::EvalPosition;
using engine::Value;

// The formula reads B50 and B51, the two cells fill sets.
constexpr const char* typical = "=2*B50+3*B51-(12)";
// One position is shared by parsing and evaluation, so every benchmark reads the formula relative
// to the same place.
const EvalPosition at{0, {55, 2}};

// With B50 = 10 and B51 = 20, the typical formula evaluates to 2*10 + 3*20 - 12 = 68.
void fill(engine::testing::FakeContext& context) {
  context.set("B50", Value::number(10));
  context.set("B51", Value::number(20));
}

void BM_formula_parse_and_evaluate(benchmark::State& state) {
  engine::testing::FakeContext context;
  fill(context);
  // Each iteration parses afresh and then evaluates, so the time is the sum of the two stages.
  for (auto _ : state) {
    const auto formula = engine::parse_formula(typical, at, context.options());
    benchmark::DoNotOptimize(formula->evaluate(context, at));
  }
}
BENCHMARK(BM_formula_parse_and_evaluate);

void BM_formula_parse(benchmark::State& state) {
  engine::testing::FakeContext context;
  // Parsing takes only the context's options, so no cell values are set.
  for (auto _ : state) benchmark::DoNotOptimize(engine::parse_formula(typical, at, context.options()));
}
BENCHMARK(BM_formula_parse);

void BM_formula_evaluate_parsed(benchmark::State& state) {
  engine::testing::FakeContext context;
  fill(context);
  // The formula is parsed once outside the loop, so only evaluate is timed.
  const auto formula = engine::parse_formula(typical, at, context.options());
  for (auto _ : state) benchmark::DoNotOptimize(formula->evaluate(context, at));
}
BENCHMARK(BM_formula_evaluate_parsed);

// Constants only: the evaluator's own cost without the context's cell lookups.
void BM_formula_evaluate_constants(benchmark::State& state) {
  engine::testing::FakeContext context;
  // The constants are B50's and B51's values written in, so the result is the same 68.
  const auto formula = engine::parse_formula("=2*10+3*20-(12)", at, context.options());
  for (auto _ : state) benchmark::DoNotOptimize(formula->evaluate(context, at));
}
BENCHMARK(BM_formula_evaluate_constants);

void BM_formula_text(benchmark::State& state) {
  engine::testing::FakeContext context;
  const auto formula = engine::parse_formula(typical, at, context.options());
  // The text is asked for at a position other than the one the formula was parsed at.
  const EvalPosition shown{0, {60, 3}};
  for (auto _ : state) benchmark::DoNotOptimize(formula->text(shown, context.options()));
}
BENCHMARK(BM_formula_text);

}  // namespace
