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

// Degree-7 polynomials with coefficients within ±100 chosen for long
// candidate lists, none of which factorises, so that the search runs through
// every combination: 81x^7 + 86x^6 - 22x^5 + 89x^4 + 91x^3 + 87x^2 - 56x + 84
// (lists of 24, 32, 36 and 144 values) and three with longer lists.
constexpr std::array<std::array<float, 8>, 4> degree_seven = {{
    {81, 86, -22, 89, 91, 87, -56, 84},
    {100, 57, 85, -59, 83, -58, 92, 60},
    {-100, -47, -69, 23, -77, 6, -84, -72},
    {100, 100, 6, 18, 17, 98, -69, 90},
}};

void search_degree_seven(benchmark::State& state) {
  const auto& poly = degree_seven[static_cast<std::size_t>(state.range(0))];
  std::array<float, 10> a{};
  for (std::size_t i = 0; i < poly.size(); ++i) a[poly.size() - 1 - i] = poly[i];
  vek::CandidateLists lists;
  std::size_t combinations = 1;
  for (float x : vek::sample_points) {
    lists.push_back(candidates(static_cast<int>(vek::sample_value(a, x))));
    combinations *= lists.back().size();
  }
  for (auto _ : state) benchmark::DoNotOptimize(vek::find_factor(poly, lists));
  state.counters["combinations"] = static_cast<double>(combinations);
}
BENCHMARK(search_degree_seven)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
