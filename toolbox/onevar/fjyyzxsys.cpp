#include "onevar/fjyyzxsys.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "automation/conversion.h"
#include "core/error_trap.h"
#include "core/romvek.h"
#include "core/type_library.h"
#include "onevar/factor_search.h"
#include "onevar/polynomial_text.h"

namespace vek {

namespace {

using automation::Variant;

constexpr std::size_t longest_candidate_list = 200;

// The search cannot go on: a sample value too large or with too many divisors.
struct TooLarge {};

bool changed_since_last_run(const host::Worksheet& sheet) {
  for (std::int32_t col = 2; col <= 9; ++col) {
    if (sheet.cells(26, col).text() != sheet.cells(26, col + 26).text()) return true;
  }
  return false;
}

// Every divisor of v with both signs, or just 0 when v is 0.
std::vector<float> candidates_at(romvek& self, float v) {
  if (v == 0) return {0};
  const double magnitude = std::nearbyint(std::fabs(static_cast<double>(v)));
  if (magnitude > 2147483647.0) throw TooLarge{};
  const Variant m = static_cast<std::int32_t>(magnitude);
  const Variant divisors = self.call_own(dispid::qbys, std::span(&m, 1));
  const automation::Array& slots = divisors.as_array();
  std::vector<float> list;
  for (std::int32_t slot = 1; automation::to_double(slots.at(slot, 0)) != 0; ++slot) {
    if (list.size() + 2 > longest_candidate_list) throw TooLarge{};
    const float d = static_cast<float>(automation::to_double(slots.at(slot, 0)));
    list.push_back(d);
    list.push_back(-d);
  }
  return list;
}

std::vector<double> widened(const std::vector<float>& p) { return {p.begin(), p.end()}; }

// The answer's prefix: the common divisor (its sign alone for 1 and -1) and
// the power of x.
std::string prefix(double g, int k) {
  std::string out;
  if (g == -1) {
    out = "-";
  } else if (g != 1) {
    out = automation::to_text(Variant(g));
  }
  if (k >= 1) out += 'x';
  if (k > 1) out += std::to_string(k);
  return out;
}

void write_with_exponents(const host::Range& cell, const std::string& text) {
  cell.set_value(text);
  raise_exponents(cell, text);
}

void factorise(romvek& self) {
  const host::Worksheet& sheet = self.daishushisheet;
  sheet.activate();
  const Variant leading = sheet.range("b26").value();
  if (automation::to_text(leading).empty() || automation::to_double(leading) == 0) {
    sheet.range("b27").set_value("首项系数不能是空的。");
    // The answer in row 28 belonged to the polynomial before this edit.
    // Forgetting that polynomial too makes typing it again solve it again,
    // instead of leaving this message beside a valid row.
    sheet.range("b28:c28,ab26:ai26").clear_contents();
    return;
  }
  const int s = static_cast<int>(self.app.worksheet_function().count(sheet.range("b26:i26")));
  if (s == 0) return;
  if (!changed_since_last_run(sheet)) return;
  sheet.range("b26:i26").copy();
  sheet.range("ab26:ai26").paste_special();

  std::vector<double> coefficients(s);
  for (int i = 0; i < s; ++i) coefficients[i] = automation::to_double(sheet.cells(26, 2 + i).value());
  sheet.range("b2:k2,c28").clear_contents();

  // r drops past the zero coefficients of the lowest powers: x^(s-r) divides.
  int r = s;
  for (int col = s + 1; col >= 2; --col) {
    const double c = coefficients[col - 2];
    if (col == r + 1 && c == 0) {
      --r;
    } else if (c != 0) {
      sheet.cells(2, col).set_value(std::fabs(c));
    }
  }
  const int k = s - r;
  sheet.range("b2:k2").copy();
  self.daishusheet.range("b2:k2").paste_special();
  double g = automation::to_double(self.daishusheet.range("e3").value());

  std::array<float, 10> a{};
  for (int i = 0; i < r; ++i) a[r - 1 - i] = static_cast<float>(coefficients[i] / g);
  const int n = r - 1;
  const int h = n / 2;

  // The polynomial as typed goes out before the search, so that a search that
  // gives up never leaves the previous polynomial beside its message.
  std::string typed;
  append_polynomial(typed, coefficients);
  write_with_exponents(sheet.range("b27"), typed);

  CandidateLists lists;
  for (int j = 0; j <= h; ++j) lists.push_back(candidates_at(self, sample_value(a, sample_points[j])));

  std::vector<float> reduced(a.rend() - (n + 1), a.rend());
  std::optional<Factorisation> found = find_factor(reduced, lists);
  std::string answer;
  if (found) {
    if (found->factor[0] < 0) {
      for (float& c : found->factor) c = -c;
      g = -g;
    }
    if (found->quotient[0] < 0) {
      for (float& c : found->quotient) c = -c;
      g = -g;
    }
    answer = prefix(g, k);
    if (n > 1) {
      answer += '(';
      append_polynomial(answer, widened(found->factor));
      answer += ")(";
    } else {
      answer += '(';
    }
    append_polynomial(answer, widened(found->quotient));
    answer += ')';
  } else if (k >= 1 || g > 1) {
    answer = prefix(g, k) + "(";
    append_polynomial(answer, widened(reduced));
    answer += ')';
  } else {
    sheet.range("b28").clear_contents();
    sheet.range("c28").set_value("原式不能分解");
    return;
  }
  write_with_exponents(sheet.range("b28"), answer);
}

}  // namespace

void fjyyzxsys(romvek& self) {
  ErrorTrap trap;
  bool too_large = false;
  trap.guard([&] {
    try {
      factorise(self);
    } catch (const TooLarge&) {
      too_large = true;
    }
  });
  if (!too_large) return;
  // The answer of the previous polynomial must not stand beside this one.
  trap.guard([&] {
    self.daishushisheet.range("b28").clear_contents();
    self.daishushisheet.range("c28").set_value(too_large_to_factorise);
  });
}

}  // namespace vek
