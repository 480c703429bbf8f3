/*
 * Builds the text of a polynomial in x and then styles the exponents inside the cell. The digits
 * after each x are written plain by append_polynomial and only turn superscript when
 * raise_exponents is called on the same text once it is in the cell.
 */
#include "onevar/polynomial_text.h"

#include <cstddef>

#include "automation/conversion.h"

namespace vek {

namespace {

std::string general(double v) { return automation::to_text(automation::Variant(v)); }

}  // namespace

void append_polynomial(std::string& out, std::span<const double> p) {
  // p needs at least one coefficient.
  const std::size_t d = p.size() - 1;
  for (std::size_t i = 0; i <= d; ++i) {
    const std::size_t power = d - i;
    if (p[i] != 0) {
      const bool unit = power >= 1 && (p[i] == 1 || p[i] == -1);
      if (!unit) out += general(p[i]);
      if (unit && p[i] == -1) out += '-';
      if (power >= 1) out += 'x';
      if (power >= 2) out += std::to_string(power);
    }
    // Negative coefficients bring their own sign.
    if (i < d && p[i + 1] > 0) out += '+';
  }
}

void raise_exponents(const host::Range& cell, const std::string& text) {
  // p counts characters from 1, as Characters does.
  for (std::size_t p = 1; p < text.size(); ++p) {
    if (text[p - 1] != 'x' || static_cast<unsigned char>(text[p]) < 47) continue;
    // p + 1 is the 1-based position of text[p], the character right after the x.
    const host::Font font = cell.characters(static_cast<std::int32_t>(p + 1), 1).font();
    font.set_size(11);
    font.set_superscript(true);
  }
}

}  // namespace vek
