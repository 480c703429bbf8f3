#include "onevar/factor_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace vek {

namespace {

bool whole(float c) { return std::floor(c) == c; }

// Lagrange interpolation through points 0..h with a common denominator D:
// weight[j] = D / den_j, and basis[t][j] the elementary symmetric sum of
// degree t of the other points, signed, so that the coefficient of x^(h-t) is
// sum_j weight[j] * u_j * basis[t][j] / D.
struct Interpolation {
  std::size_t h = 0;
  float d = 1;
  std::array<float, 4> weight{};
  std::array<std::array<float, 4>, 4> basis{};
};

Interpolation interpolation(std::size_t h) {
  Interpolation in;
  in.h = h;
  std::array<float, 4> den{};
  float largest = 0;
  for (std::size_t j = 0; j <= h; ++j) {
    den[j] = 1;
    std::vector<float> others;
    for (std::size_t k = 0; k <= h; ++k) {
      if (k == j) continue;
      den[j] *= sample_points[j] - sample_points[k];
      others.push_back(sample_points[k]);
    }
    largest = std::max(largest, std::fabs(den[j]));
    // Coefficients of the product of (x - x_k) over the other points.
    std::vector<float> product = {1};
    for (float xk : others) {
      std::vector<float> next(product.size() + 1, 0);
      for (std::size_t t = 0; t < product.size(); ++t) {
        next[t] += product[t];
        next[t + 1] -= product[t] * xk;
      }
      product = std::move(next);
    }
    for (std::size_t t = 0; t <= h; ++t) in.basis[t][j] = product[t];
  }
  in.d = largest;
  for (std::size_t j = 0; j <= h; ++j) in.weight[j] = largest / den[j];
  return in;
}

// The candidate's coefficients c_0 (x^h) to c_h from the sums
// sum_j weight[j] * basis[t][j] * u_j, or nothing as soon as one is not whole
// or the constant term is 0.
std::optional<std::array<float, 4>> candidate(const Interpolation& in, const std::array<float, 4>& sums) {
  std::array<float, 4> c{};
  for (std::size_t t = 0; t <= in.h; ++t) {
    c[t] = sums[t] / in.d;
    if (!whole(c[t])) return std::nullopt;
  }
  if (c[in.h] == 0) return std::nullopt;
  return c;
}

// The factor from its first non-zero coefficient; a factor of degree 0 only
// when h is 0.
std::optional<std::vector<float>> trimmed(const std::array<float, 4>& c, std::size_t h) {
  std::size_t first = 0;
  if (c[0] == 0) {
    if (h >= 2 && c[1] != 0) {
      first = 1;
    } else if (h == 3 && c[1] == 0 && c[2] != 0) {
      first = 2;
    } else {
      return std::nullopt;
    }
  }
  return std::vector<float>(c.begin() + first, c.begin() + h + 1);
}

// Long division; the quotient when the remainder is exactly 0.
std::optional<std::vector<float>> divide(std::span<const float> poly, const std::vector<float>& f) {
  std::vector<float> p(poly.begin(), poly.end());
  const std::size_t deg = f.size() - 1;
  const std::size_t n = p.size() - 1;
  std::vector<float> q(n - deg + 1);
  for (std::size_t i = 0; i <= n - deg; ++i) {
    q[i] = p[i] / f[0];
    for (std::size_t m = 1; m <= deg; ++m) p[i + m] -= q[i] * f[m];
  }
  float remainder = 0;
  for (std::size_t i = n - deg + 1; i <= n; ++i) remainder += std::fabs(p[i]);
  if (remainder != 0) return std::nullopt;
  return q;
}

}  // namespace

float sample_value(std::span<const float, 10> a, float x) {
  double sum = 0;
  for (int j = 7; j >= 0; --j) sum += static_cast<double>(a[j]) * std::pow(static_cast<double>(x), j);
  return static_cast<float>(sum);
}

namespace {

// The nested loops over the lists, point 0 outermost. Each level adds its
// chosen value's share to the interpolation sums, so the innermost loop does
// one addition per coefficient. The weights, basis values and candidate
// values are whole numbers, so the sums come out the same in any order.
class Search {
 public:
  Search(std::span<const float> poly, const CandidateLists& lists)
      : poly_(poly), lists_(lists), in_(interpolation(lists.size() - 1)) {
    for (std::size_t j = 0; j <= in_.h; ++j)
      for (std::size_t t = 0; t <= in_.h; ++t) share_[j][t] = in_.weight[j] * in_.basis[t][j];
  }

  std::optional<Factorisation> run() {
    over(0, {});
    return std::move(found_);
  }

 private:
  bool over(std::size_t j, const std::array<float, 4>& sums) {
    for (float u : lists_[j]) {
      std::array<float, 4> next = sums;
      for (std::size_t t = 0; t <= in_.h; ++t) next[t] += share_[j][t] * u;
      if (j < in_.h ? over(j + 1, next) : tried(next)) return true;
    }
    return false;
  }

  bool tried(const std::array<float, 4>& sums) {
    const auto c = candidate(in_, sums);
    if (!c) return false;
    auto f = trimmed(*c, in_.h);
    if (!f || f->size() > poly_.size()) return false;
    auto q = divide(poly_, *f);
    if (!q) return false;
    found_ = Factorisation{std::move(*f), std::move(*q)};
    return true;
  }

  std::span<const float> poly_;
  const CandidateLists& lists_;
  Interpolation in_;
  std::array<std::array<float, 4>, 4> share_{};
  std::optional<Factorisation> found_;
};

}  // namespace

std::optional<Factorisation> find_factor(std::span<const float> poly, const CandidateLists& lists) {
  return Search(poly, lists).run();
}

}  // namespace vek
