#include "onevar/factor_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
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

// Where the factor begins: its first non-zero coefficient; a factor of
// degree 0 only when h is 0.
std::optional<std::size_t> leading(const std::array<float, 4>& c, std::size_t h) {
  if (c[0] != 0) return 0;
  if (h >= 2 && c[1] != 0) return 1;
  if (h == 3 && c[1] == 0 && c[2] != 0) return 2;
  return std::nullopt;
}

// The polynomials fit in the ten slots of the reduced polynomial.
constexpr std::size_t most_coefficients = 10;
using Coefficients = std::array<float, most_coefficients>;

// Long division, in place of the quotient `q`; true when the remainder is
// exactly 0. Tried for nearly every candidate, so it allocates nothing.
bool divides(std::span<const float> poly, std::span<const float> f, Coefficients& q) {
  Coefficients p{};
  std::copy(poly.begin(), poly.end(), p.begin());
  const std::size_t deg = f.size() - 1;
  const std::size_t n = poly.size() - 1;
  for (std::size_t i = 0; i <= n - deg; ++i) {
    q[i] = p[i] / f[0];
    for (std::size_t m = 1; m <= deg; ++m) p[i + m] -= q[i] * f[m];
  }
  float remainder = 0;
  for (std::size_t i = n - deg + 1; i <= n; ++i) remainder += std::fabs(p[i]);
  return remainder == 0;
}

// Divisions of several factors of one degree side by side, lane by lane.
// The steps of one division depend on each other, those of different lanes
// do not, so the processor can overlap them; each lane does exactly the
// operations of `divides`, in the same order.
constexpr std::size_t lanes = 8;
using Lanes = std::array<float, lanes>;

// f[m][lane] is coefficient m of the lane's factor, q[i][lane] receives
// quotient coefficient i; a lane is true when its remainder is exactly 0.
std::array<bool, lanes> divides_lanes(std::span<const float> poly, const std::array<Lanes, 4>& f, std::size_t deg,
                                      std::array<Lanes, most_coefficients>& q) {
  std::array<Lanes, most_coefficients> p{};
  for (std::size_t i = 0; i < poly.size(); ++i) p[i].fill(poly[i]);
  const std::size_t n = poly.size() - 1;
  for (std::size_t i = 0; i <= n - deg; ++i) {
    for (std::size_t l = 0; l < lanes; ++l) q[i][l] = p[i][l] / f[0][l];
    for (std::size_t m = 1; m <= deg; ++m)
      for (std::size_t l = 0; l < lanes; ++l) p[i + m][l] -= q[i][l] * f[m][l];
  }
  Lanes remainder{};
  for (std::size_t i = n - deg + 1; i <= n; ++i)
    for (std::size_t l = 0; l < lanes; ++l) remainder[l] += std::fabs(p[i][l]);
  std::array<bool, lanes> exact{};
  for (std::size_t l = 0; l < lanes; ++l) exact[l] = remainder[l] == 0;
  return exact;
}

}  // namespace

float sample_value(std::span<const float, 10> a, float x) {
  double sum = 0;
  for (int j = 7; j >= 0; --j) sum += static_cast<double>(a[j]) * std::pow(static_cast<double>(x), j);
  return static_cast<float>(sum);
}

namespace {

// Below this bound on |sum|, the interpolation sums of whole numbers are exact
// in single precision, and a sum that D does not divide gives a quotient at
// least 1/D (D is at most 6) away from a whole number, which rounding to
// spacing 1/4 or finer cannot turn into one.
constexpr double exact_sum_bound = 1 << 21;

// The nested loops over the lists, point 0 outermost. Each level adds its
// chosen value's share to the interpolation sums, so the innermost loop does
// one addition per coefficient. The weights, basis values and candidate
// values are whole numbers, so the sums come out the same in any order.
//
// Most combinations fail the whole-number test, so while the sums are
// exact the innermost list is read by residues: a coefficient sum/D is whole
// exactly when D divides the sum, which fixes the residue modulo D that the
// innermost value's share must have for every coefficient. Only the values of
// the matching residues are tried, in their list order, so the first factor
// found is the same one.
class Search {
 public:
  Search(std::span<const float> poly, const CandidateLists& lists)
      : poly_(poly), lists_(lists), in_(interpolation(lists.size() - 1)) {
    for (std::size_t j = 0; j <= in_.h; ++j)
      for (std::size_t t = 0; t <= in_.h; ++t) share_[j][t] = in_.weight[j] * in_.basis[t][j];
    if (sums_stay_exact()) group_last_list();
  }

  std::optional<Factorisation> run() {
    over(0, {});
    return std::move(found_);
  }

 private:
  bool sums_stay_exact() const {
    for (std::size_t t = 0; t <= in_.h; ++t) {
      double bound = 0;
      for (std::size_t j = 0; j <= in_.h; ++j) {
        double largest = 0;
        for (float u : lists_[j]) {
          if (std::floor(u) != u) return false;
          largest = std::max(largest, std::fabs(static_cast<double>(u)));
        }
        bound += std::fabs(static_cast<double>(share_[j][t])) * largest;
      }
      if (bound >= exact_sum_bound) return false;
    }
    return true;
  }

  static std::int64_t residue(std::int64_t v, std::int64_t d) { return ((v % d) + d) % d; }

  // The residues modulo D of every coefficient's share, read as one number
  // in base D.
  template <class Share>
  std::size_t residue_key(Share&& share) const {
    std::size_t key = 0;
    for (std::size_t t = 0; t <= in_.h; ++t) key = key * divisor_ + static_cast<std::size_t>(residue(share(t), divisor_));
    return key;
  }

  void group_last_list() {
    divisor_ = static_cast<std::int64_t>(in_.d);
    std::size_t keys = 1;
    for (std::size_t t = 0; t <= in_.h; ++t) keys *= static_cast<std::size_t>(divisor_);
    last_by_residues_.assign(keys, {});
    const std::vector<float>& last = lists_[in_.h];
    for (std::size_t i = 0; i < last.size(); ++i) {
      const auto u = static_cast<std::int64_t>(last[i]);
      last_by_residues_[residue_key([&](std::size_t t) { return static_cast<std::int64_t>(share_[in_.h][t]) * u; })]
          .push_back(i);
    }
  }

  bool over(std::size_t j, const std::array<float, 4>& sums) {
    if (j == in_.h && !last_by_residues_.empty()) return over_matching_residues(sums);
    for (float u : lists_[j]) {
      if (j < in_.h ? over(j + 1, with(j, sums, u)) : tried(with(j, sums, u))) return true;
    }
    return false;
  }

  bool over_matching_residues(const std::array<float, 4>& sums) {
    const std::size_t key = residue_key([&](std::size_t t) { return -static_cast<std::int64_t>(sums[t]); });
    const std::span<const std::size_t> matching = last_by_residues_[key];
    for (std::size_t start = 0; start < matching.size(); start += lanes) {
      if (tried_together(sums, matching.subspan(start, std::min(lanes, matching.size() - start)))) return true;
    }
    return false;
  }

  // The innermost values `chosen` (indices into the last list, in order),
  // side by side: their residues make every coefficient whole, so only the
  // constant term and the degree are left to test before the division. The
  // candidates of full degree are divided together; true when one of them
  // is a factor, the first in order being the one kept.
  bool tried_together(const std::array<float, 4>& sums, std::span<const std::size_t> chosen) {
    Lanes u{};  // unused lanes take 0
    for (std::size_t l = 0; l < chosen.size(); ++l) u[l] = lists_[in_.h][chosen[l]];
    std::array<Lanes, 4> c{};
    for (std::size_t t = 0; t <= in_.h; ++t)
      for (std::size_t l = 0; l < lanes; ++l) c[t][l] = (sums[t] + share_[in_.h][t] * u[l]) / in_.d;

    enum class Kind : std::uint8_t { dropped, full, shorter };
    std::array<Kind, lanes> kinds{};
    std::array<Lanes, 4> f{};
    for (auto& lane : f) lane.fill(1);  // dropped lanes divide by 1
    for (std::size_t l = 0; l < chosen.size(); ++l) {
      if (c[in_.h][l] == 0) continue;
      if (c[0][l] != 0) {
        kinds[l] = Kind::full;
        for (std::size_t m = 0; m <= in_.h; ++m) f[m][l] = c[m][l];
      } else {
        kinds[l] = Kind::shorter;
      }
    }
    std::array<Lanes, most_coefficients> q;
    const std::array<bool, lanes> exact = divides_lanes(poly_, f, in_.h, q);
    for (std::size_t l = 0; l < chosen.size(); ++l) {
      if (kinds[l] == Kind::shorter && tried(with(in_.h, sums, u[l]))) return true;
      if (kinds[l] != Kind::full || !exact[l]) continue;
      Factorisation found;
      for (std::size_t m = 0; m <= in_.h; ++m) found.factor.push_back(f[m][l]);
      for (std::size_t i = 0; i + in_.h < poly_.size(); ++i) found.quotient.push_back(q[i][l]);
      found_ = std::move(found);
      return true;
    }
    return false;
  }

  std::array<float, 4> with(std::size_t j, const std::array<float, 4>& sums, float u) const {
    std::array<float, 4> next = sums;
    for (std::size_t t = 0; t <= in_.h; ++t) next[t] += share_[j][t] * u;
    return next;
  }

  bool tried(const std::array<float, 4>& sums) {
    const auto c = candidate(in_, sums);
    if (!c) return false;
    const auto first = leading(*c, in_.h);
    if (!first) return false;
    const std::span<const float> f(c->begin() + *first, c->begin() + in_.h + 1);
    Coefficients q;
    if (!divides(poly_, f, q)) return false;
    found_ = Factorisation{{f.begin(), f.end()}, {q.begin(), q.begin() + (poly_.size() - f.size() + 1)}};
    return true;
  }

  std::span<const float> poly_;
  const CandidateLists& lists_;
  Interpolation in_;
  std::array<std::array<float, 4>, 4> share_{};
  // Empty when the sums may be inexact: then every value is tried.
  std::int64_t divisor_ = 1;
  std::vector<std::vector<std::size_t>> last_by_residues_;
  std::optional<Factorisation> found_;
};

}  // namespace

std::optional<Factorisation> find_factor(std::span<const float> poly, const CandidateLists& lists) {
  if (poly.empty() || poly.size() > 2 * sample_points.size() || lists.size() != (poly.size() - 1) / 2 + 1) {
    throw std::invalid_argument("find_factor: a polynomial of degree 0 to 7 and degree/2 + 1 candidate lists");
  }
  return Search(poly, lists).run();
}

}  // namespace vek
