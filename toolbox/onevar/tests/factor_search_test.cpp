// find_factor against the search written out plainly: every combination of
// the candidate lists in order, point 0 outermost, each coefficient of the
// interpolated candidate computed from the weights in single precision. The
// first factor found, and its quotient, must be the same.
#include "onevar/factor_search.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace {

using Poly = std::vector<long long>;  // highest coefficient first

// Every divisor of |v| with both signs, ascending, or just 0.
std::vector<float> candidates(long long v) {
  if (v == 0) return {0};
  std::vector<float> out;
  for (long long d = 1; d <= std::llabs(v); ++d) {
    if (v % d == 0) out.insert(out.end(), {static_cast<float>(d), static_cast<float>(-d)});
  }
  return out;
}

std::optional<Factorisation> plain_search(std::span<const float> poly, const CandidateLists& lists) {
  const int h = static_cast<int>(lists.size()) - 1;
  std::array<float, 4> den{};
  float d = 0;
  for (int j = 0; j <= h; ++j) {
    den[j] = 1;
    for (int k = 0; k <= h; ++k)
      if (k != j) den[j] *= sample_points[j] - sample_points[k];
    d = std::max(d, std::fabs(den[j]));
  }
  // Elementary symmetric sums of the other points, signed as in the expansion.
  const auto symmetric = [&](int t, int j) {
    float sum = 0;
    std::vector<float> others;
    for (int k = 0; k <= h; ++k)
      if (k != j) others.push_back(sample_points[k]);
    const int n = static_cast<int>(others.size());
    for (int mask = 0; mask < (1 << n); ++mask) {
      if (__builtin_popcount(mask) != t) continue;
      float product = 1;
      for (int i = 0; i < n; ++i)
        if (mask & (1 << i)) product *= others[i];
      sum += product;
    }
    return t % 2 == 0 ? sum : -sum;
  };
  std::array<std::array<float, 4>, 4> basis{};
  for (int t = 0; t <= h; ++t)
    for (int j = 0; j <= h; ++j) basis[t][j] = symmetric(t, j);
  const std::vector<float> none = {0};
  std::array<float, 4> u{};
  for (float u0 : lists[0])
    for (float u1 : h >= 1 ? lists[1] : none)
      for (float u2 : h >= 2 ? lists[2] : none)
        for (float u3 : h >= 3 ? lists[3] : none) {
          u = {u0, u1, u2, u3};
          std::array<float, 4> c{};
          bool whole = true;
          for (int t = 0; t <= h && whole; ++t) {
            float sum = 0;
            for (int j = 0; j <= h; ++j) sum += d / den[j] * u[j] * basis[t][j];
            c[t] = sum / d;
            whole = std::floor(c[t]) == c[t];
          }
          if (!whole || c[h] == 0) continue;
          int first = 0;
          while (first < h && c[first] == 0) ++first;
          if (first > 0 && !((first == 1 && h >= 2) || (first == 2 && h == 3))) continue;
          std::vector<float> f(c.begin() + first, c.begin() + h + 1);
          std::vector<float> p(poly.begin(), poly.end());
          const std::size_t deg = f.size() - 1, n = p.size() - 1;
          if (deg > n) continue;
          std::vector<float> q(n - deg + 1);
          for (std::size_t i = 0; i <= n - deg; ++i) {
            q[i] = p[i] / f[0];
            for (std::size_t m = 1; m <= deg; ++m) p[i + m] -= q[i] * f[m];
          }
          float remainder = 0;
          for (std::size_t i = n - deg + 1; i <= n; ++i) remainder += std::fabs(p[i]);
          if (remainder == 0) return Factorisation{f, q};
        }
  return std::nullopt;
}

std::string show(std::span<const float> p) {
  std::string out;
  for (float c : p) out += std::to_string(static_cast<long long>(c)) + " ";
  return out;
}

std::string show(const std::optional<Factorisation>& f) {
  return f ? "(" + show(f->factor) + ")(" + show(f->quotient) + ")" : "none";
}

// The search of the factorisation tool for a polynomial with no power of x
// and no common divisor to take out.
void expect_same_as_plain_search(const Poly& p) {
  std::array<float, 10> a{};
  const int n = static_cast<int>(p.size()) - 1;
  for (int i = 0; i <= n; ++i) a[n - i] = static_cast<float>(p[i]);
  CandidateLists lists;
  for (int j = 0; j <= n / 2; ++j) lists.push_back(candidates(static_cast<long long>(sample_value(a, sample_points[j]))));
  const std::vector<float> poly(p.begin(), p.end());
  EXPECT_EQ(show(find_factor(poly, lists)), show(plain_search(poly, lists))) << show(poly);
}

TEST(FindFactor, FindsWhatThePlainSearchFinds) {
  // Products, so that the first factor found matters, and random ones, most
  // of them irreducible; the last ones have sample values of more than 2^21.
  const Poly cases[] = {
      {1, 0, -1},          {6, -5, -6},        {2, 3, -2, -3},          {1, 0, 0, 0, -16},
      {4, 0, -37, 0, 9},   {1, -1, -7, 1, 6},  {3, 2, 0, 0, -5, 7},     {12, -4, -3, 1, 0, 0, 2},
      {1, 0, 0, 0, 0, 0, 0, -128},             {2, -3, 5, 7, -11, 13, -17, 19},
      {1, 0, 3000017},     {1, 2, 0, 4000000}, {1, 0, 0, 0, -4194304},
  };
  for (const Poly& p : cases) expect_same_as_plain_search(p);

  std::mt19937 random(7);
  std::uniform_int_distribution<int> coefficient(-12, 12);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 2 + trial % 6;
    Poly p(n + 1);
    for (auto& c : p) c = coefficient(random);
    if (p.front() == 0) p.front() = 1;
    if (p.back() == 0) p.back() = -1;
    expect_same_as_plain_search(p);
  }
}

TEST(FindFactor, RefusesListsThatDoNotFitTheDegree) {
  const std::vector<float> quadratic = {1, 0, -1};
  EXPECT_THROW(find_factor(quadratic, {{1, -1}}), std::invalid_argument);
  EXPECT_THROW(find_factor(quadratic, {{1, -1}, {0}, {1}}), std::invalid_argument);
  EXPECT_THROW(find_factor({}, {{1}}), std::invalid_argument);
  EXPECT_THROW(find_factor(std::vector<float>(9, 1), {{1}, {1}, {1}, {1}, {1}}), std::invalid_argument);
}

}  // namespace
}  // namespace vek
