// Kronecker's search for one factor of a polynomial with whole coefficients,
// in single precision: a factor of degree up to h takes, at the sample points
// 0, 1, -1 and 2, values that divide the polynomial's own values there, so
// each choice of such values interpolates one candidate, tried by division.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace vek {

inline constexpr std::array<float, 4> sample_points = {0, 1, -1, 2};

// The values a factor may take at each sample point 0 to h.
using CandidateLists = std::vector<std::vector<float>>;

// The polynomial a(0) + a(1)x + ... + a(7)x^7 at x, each term in double
// precision, the sum rounded to single.
float sample_value(std::span<const float, 10> a, float x);

struct Factorisation {
  std::vector<float> factor;    // highest coefficient first
  std::vector<float> quotient;  // highest coefficient first
};

// The first candidate, in the order of the lists (point 0 outermost), that
// divides `poly` (highest coefficient first, degree n) exactly; h = n/2 and
// lists.size() == h + 1. A candidate with a fractional coefficient or a zero
// constant term is passed over. Raises std::invalid_argument when the
// degree is not 0 to 7 or the lists do not number h + 1.
//   poly {1, 0, -1}, lists {{1, -1}, {0}} -> factor {-1, 1}, quotient {-1, -1}
std::optional<Factorisation> find_factor(std::span<const float> poly, const CandidateLists& lists);

}  // namespace vek
