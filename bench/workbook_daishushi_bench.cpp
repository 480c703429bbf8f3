// The "daishushi" sheet end to end: each iteration is one pupil's edit, from
// the change event through the sheet's macro, jie and daishushi (fjyyzxsys,
// then daisusi) to the last write.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "automation/conversion.h"
#include "automation/variant.h"
#include "toolbox_session.h"

namespace {

using automation::Variant;

// Degree-7 polynomials with coefficients within ±100, highest first, none of
// which factorises, so that the search runs through every combination of
// its candidate lists: the products of the lists' lengths are 3981312,
// 7962624, 7372800 and 6967296.
constexpr std::array<std::array<std::int32_t, 8>, 4> degree_seven = {{
    {81, 86, -22, 89, 91, 87, -56, 84},
    {100, 57, 85, -59, 83, -58, 92, 60},
    {-100, -47, -69, 23, -77, 6, -84, -72},
    {100, 100, 6, 18, 17, 98, -69, 90},
}};

// The pupil types the constant term last: that keystroke factorises the
// whole polynomial. Clearing it again, between iterations, is not timed.
void BM_factorise_degree_seven(benchmark::State& state) {
  const auto& p = degree_seven[static_cast<std::size_t>(state.range(0))];
  ToolboxSession session;
  for (std::int32_t i = 0; i < 7; ++i) {
    session.type("daishushi", std::string(1, static_cast<char>('B' + i)) + "26", Variant(p[i]));
  }
  for (auto _ : state) {
    state.PauseTiming();
    session.type("daishushi", "I26", Variant());
    state.ResumeTiming();
    session.type("daishushi", "I26", Variant(p[7]));
  }
  if (automation::to_text(session.value("daishushi", "C28")) != "原式不能分解") {
    state.SkipWithError(("C28 reads " + automation::to_text(session.value("daishushi", "C28"))).c_str());
  }
}
BENCHMARK(BM_factorise_degree_seven)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A changed expression in four unknowns, with a polynomial on the sheet that
// is already factorised: the expression alternates between two texts so
// that every iteration translates, labels and records it.
void BM_changed_expression(benchmark::State& state) {
  ToolboxSession session;
  const std::array<std::int32_t, 4> coefficients = {1, -3, 2, 0};
  for (std::int32_t i = 0; i < 4; ++i) {
    session.type("daishushi", std::string(1, static_cast<char>('B' + i)) + "26", Variant(coefficients[i]));
  }
  const std::array<std::int32_t, 4> values = {2, 3, 0, 4};
  for (std::int32_t p = 0; p < 4; ++p) session.type("daishushi", "B" + std::to_string(18 + p), Variant(values[p]));
  const std::array<const char*, 2> expressions = {"2a+3b^2-sin(c)/d", "2a+3b^2-sin(c)/d+1"};
  std::size_t i = 0;
  for (auto _ : state) session.type("daishushi", "D14", Variant(expressions[i++ % 2]));
  const double expected = i % 2 == 1 ? 31 : 32;
  const Variant shown = session.value("daishushi", "H17");
  if (shown.kind() != Variant::Kind::float64 || std::fabs(automation::to_double(shown) - expected) > 1e-9) {
    state.SkipWithError(("H17 reads " + automation::to_text(shown)).c_str());
  }
}
BENCHMARK(BM_changed_expression)->Unit(benchmark::kMicrosecond);

// A changed value of an unknown: the tools find their inputs unchanged and
// only recolour; the host recalculates the value.
void BM_changed_value(benchmark::State& state) {
  ToolboxSession session;
  session.type("daishushi", "D14", Variant("2a+3b^2"));
  session.type("daishushi", "B19", Variant(3));
  std::int32_t a = 0;
  for (auto _ : state) session.type("daishushi", "B18", Variant(++a));
  const Variant shown = session.value("daishushi", "H17");
  if (shown.kind() != Variant::Kind::float64 || automation::to_double(shown) != 2.0 * a + 27) {
    state.SkipWithError(("H17 reads " + automation::to_text(shown)).c_str());
  }
}
BENCHMARK(BM_changed_value)->Unit(benchmark::kMicrosecond);

}  // namespace
