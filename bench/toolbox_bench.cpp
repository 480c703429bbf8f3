// The toolbox's own computations, without the host: the divisor list the
// factorisation search asks for, and the search over a polynomial whose
// candidate lists are long.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "core/romvek.h"
#include "onevar/factor_search.h"
#include "onevar/qbys.h"

namespace {

// qbys(720720): 240 divisors found among the numbers up to 848.
void qbys_720720(benchmark::State& state) {
  vek::romvek self;
  for (auto _ : state) benchmark::DoNotOptimize(vek::qbys(self, 720720));
}
BENCHMARK(qbys_720720)->Unit(benchmark::kMicrosecond);

// The divisors of |v| with both signs, as the tool builds its lists.
std::vector<float> candidates(int v) {
  std::vector<float> out;
  v = v < 0 ? -v : v;
  for (int d = 1; d <= v; ++d) {
    if (v % d == 0) out.insert(out.end(), {static_cast<float>(d), static_cast<float>(-d)});
  }
  return out;
}

// A degree-7 polynomial with coefficients within ±100 chosen for long
// candidate lists: 81x^7 + 86x^6 - 22x^5 + 89x^4 + 91x^3 + 87x^2 - 56x + 84,
// lists of 24, 32, 36 and 144 values.
void search_degree_seven(benchmark::State& state) {
  const std::array<float, 10> a = {84, -56, 87, 91, 89, -22, 86, 81, 0, 0};
  const std::vector<float> poly(a.rend() - 8, a.rend());
  vek::CandidateLists lists;
  std::size_t combinations = 1;
  for (float x : vek::sample_points) {
    lists.push_back(candidates(static_cast<int>(vek::sample_value(a, x))));
    combinations *= lists.back().size();
  }
  for (auto _ : state) benchmark::DoNotOptimize(vek::find_factor(poly, lists));
  state.counters["combinations"] = static_cast<double>(combinations);
}
BENCHMARK(search_degree_seven)->Unit(benchmark::kMillisecond);

}  // namespace
