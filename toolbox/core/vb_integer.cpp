/*
 * Implements the Integer's error raising and the CInt and CDbl conversions. cdbl reads a Variant
 * through the automation library's to_double and re-raises its overflow and type-mismatch failures
 * as the macro language's errors. cint of a Variant keeps an int16 as it is and otherwise rounds
 * cdbl's result.
 */
#include "core/vb_integer.h"

#include <cmath>
#include <ostream>
#include <string>

#include "automation/conversion.h"

namespace vek {

using automation::Variant;

void raise_overflow(std::string_view what) {
  throw automation::AutomationError(vb_overflow, "Overflow: " + std::string(what));
}

void raise_type_mismatch(std::string_view what) {
  throw automation::AutomationError(vb_type_mismatch, "Type mismatch: " + std::string(what));
}

std::ostream& operator<<(std::ostream& out, VbInteger v) { return out << v.value(); }

VbInteger cint(double d) {
  if (!std::isfinite(d)) raise_overflow("not a finite number");
  double r = std::floor(d);
  const double fraction = d - r;
  // Halves go to the even neighbour: 2.5 gives r=2, even, kept; 3.5 gives r=3, odd, so 4; -2.5
  // floors to -3, odd, so -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  if (r < -32768 || r > 32767) raise_overflow(std::to_string(d) + " rounds beyond the Integer range");
  return VbInteger(static_cast<int>(r));
}

// The late-bound conversion reads values exactly as CDbl does; only its
// failures carry the component model's codes instead of the macro language's.
double cdbl(const Variant& v) {
  try {
    return automation::to_double(v);
  } catch (const automation::AutomationError& e) {
    if (e.code() == automation::codes::overflow) raise_overflow(e.description());
    if (e.code() == automation::codes::type_mismatch) raise_type_mismatch(e.description());
    // Failures with any other code pass on unchanged.
    throw;
  }
}

VbInteger cint(const Variant& v) {
  if (v.kind() == Variant::Kind::int16) return v.as_int16();
  return cint(cdbl(v));
}

}  // namespace vek
