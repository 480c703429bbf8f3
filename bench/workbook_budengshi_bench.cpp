// The "budengshi" sheet end to end: each iteration is one pupil's edit of an
// inequality, from the change event through the sheet's macro, jie and
// budengshi (translation, the sheet's evaluation, the combination with its
// sorts) to the last write. The edit alternates between two inequalities so
// that every iteration really solves.
#include <benchmark/benchmark.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "automation/conversion.h"
#include "automation/variant.h"
#include "toolbox_session.h"

namespace {

using automation::Variant;

bool reads(const Variant& v, double expected) {
  return v.kind() == Variant::Kind::float64 && automation::to_double(v) == expected;
}

struct Edit {
  const char* cell;
  std::array<const char*, 2> texts;  // typed in turn
  std::array<double, 2> lower;       // the lower bound E5 each gives
};

// Types `fixed` once, then `edit` on every iteration; afterwards checks that
// the answer's lower bound is the last edit's and its upper bound `upper`.
void solve_repeatedly(benchmark::State& state, std::initializer_list<std::pair<const char*, const char*>> fixed,
                      const Edit& edit, double upper) {
  ToolboxSession session;
  for (const auto& [cell, text] : fixed) session.type("budengshi", cell, Variant(text));
  std::size_t i = 0;
  for (auto _ : state) session.type("budengshi", edit.cell, Variant(edit.texts[i++ % 2]));
  const Variant e5 = session.value("budengshi", "E5");
  const Variant i5 = session.value("budengshi", "I5");
  const double lower = edit.lower[(i - 1) % 2];
  if (!reads(e5, lower) || !reads(i5, upper)) {
    const std::string wrong = "the answer reads " + automation::to_text(e5) + " < x < " + automation::to_text(i5) +
                              ", not " + std::to_string(lower) + " < x < " + std::to_string(upper);
    state.SkipWithError(wrong.c_str());
  }
}

// Five linear inequalities: 2 < x <= 15.5 (3 < x <= 15.5).
void BM_five_linear(benchmark::State& state) {
  solve_repeatedly(state, {{"B6", "x>-10"}, {"B7", "x<20"}, {"B8", "2x-1<=30"}, {"B9", "3x+2>1"}},
                   {"B5", {"x>2", "x>3"}, {2, 3}}, 15.5);
}

// Two quadratics and three linear inequalities: the interval -5 < x < 5
// covers the gap -1 <= x <= 1 of the other quadratic, so the combination runs
// twice; only 2 < x < 4 (3 < x < 4) remains.
void BM_two_quadratics_three_linear(benchmark::State& state) {
  solve_repeatedly(state, {{"B6", "x^2-1>0"}, {"B7", "x^2-25<0"}, {"B8", "x<4"}, {"B9", "x>-10"}},
                   {"B5", {"x>2", "x>3"}, {2, 3}}, 4);
}

}  // namespace

BENCHMARK(BM_five_linear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_two_quadratics_three_linear)->Unit(benchmark::kMicrosecond);
