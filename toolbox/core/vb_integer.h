// The macro language's 16-bit Integer: counters and flags that raise the
// language's overflow (error 6) instead of wrapping, and the CInt and CDbl
// conversions of a Variant, with their rounding and their errors.
#pragma once

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <utility>

#include "automation/error.h"
#include "automation/variant.h"

namespace vek {

// The macro language's run-time errors, as the automation errors that carry them.
inline constexpr automation::Status vb_overflow = automation::runtime_error_status(6);
inline constexpr automation::Status vb_type_mismatch = automation::runtime_error_status(13);

// Raise the automation error vb_overflow ("Overflow: ...") or vb_type_mismatch.
[[noreturn]] void raise_overflow(std::string_view what);
[[noreturn]] void raise_type_mismatch(std::string_view what);

// A checked 16-bit signed integer, -32768 to 32767. Construction from a wider
// integer and every operator raise vb_overflow when the result leaves that
// range; nothing wraps.
//   VbInteger k = 32767; ++k;   // raises vb_overflow
class VbInteger {
 public:
  VbInteger() = default;
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  VbInteger(T value) : value_(checked(value)) {}

  std::int16_t value() const { return value_; }

  friend bool operator==(VbInteger, VbInteger) = default;
  friend auto operator<=>(VbInteger, VbInteger) = default;

  friend VbInteger operator+(VbInteger a, VbInteger b) { return VbInteger(a.value_ + b.value_); }
  friend VbInteger operator-(VbInteger a, VbInteger b) { return VbInteger(a.value_ - b.value_); }
  friend VbInteger operator*(VbInteger a, VbInteger b) { return VbInteger(a.value_ * b.value_); }
  friend VbInteger operator-(VbInteger a) { return VbInteger(-a.value_); }

  VbInteger& operator+=(VbInteger b) { return *this = *this + b; }
  VbInteger& operator-=(VbInteger b) { return *this = *this - b; }
  VbInteger& operator*=(VbInteger b) { return *this = *this * b; }
  VbInteger& operator++() { return *this += 1; }
  VbInteger& operator--() { return *this -= 1; }

 private:
  template <class T>
  static std::int16_t checked(T value) {
    if (!std::in_range<std::int16_t>(value)) raise_overflow("value out of the Integer range");
    return static_cast<std::int16_t>(value);
  }

  std::int16_t value_ = 0;
};

std::ostream& operator<<(std::ostream& out, VbInteger v);

// CInt of a number: the nearest integer, halves to even (2.5 is 2, 3.5 is 4,
// -2.5 is -2); vb_overflow when that falls outside the Integer range
// (32767.5 rounds to 32768) or d is not finite.
VbInteger cint(double d);

// CDbl of a Variant: Empty is 0, True -1, False 0, a numeric text converts
// (blanks around it, a sign, decimals, an exponent with E or D, or the &H and
// &O forms, which read as a 16-bit or 32-bit two's complement: "&HFFFF" is -1);
// an object converts through its default member. Raises vb_type_mismatch for
// other text, an error value, an array or a missing argument, and vb_overflow
// for a numeric text beyond the Double range.
double cdbl(const automation::Variant& v);

// CInt of a Variant: CDbl's reading, then cint's rounding. CInt("3.5") is 4,
// CInt("abc") raises vb_type_mismatch, CInt(True) is -1, CInt(Empty) is 0.
VbInteger cint(const automation::Variant& v);

}  // namespace vek
