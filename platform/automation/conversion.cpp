/*
 * Converts Variants to double, Long, Integer, Boolean and text under the macro language's rules.
 * Most paths go through to_double. Text is parsed as a decimal number or an &H/&O literal.
 * Integers are to_double's result rounded half to even and range-checked. An object is replaced by
 * a property_get of dispatch id 0 and converted again. Failures raise type_mismatch or overflow.
 */
#include "automation/conversion.h"

#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "automation/dispatch.h"
#include "automation/error.h"

namespace automation {

namespace {

[[noreturn]] void mismatch(const Variant& v, const char* target) {
  throw AutomationError(codes::type_mismatch,
                        "type mismatch: cannot convert " + std::string(kind_name(v.kind())) + " to " + target);
}

// An object stands for the value of its default member.
Variant default_value(const Variant& v) {
  const auto& object = v.as_object();
  if (!object) throw AutomationError(codes::object_required, "object variable is Nothing");
  // A property_get of id 0 with no arguments. If that returns another object, the caller's
  // recursion resolves it in turn.
  return object->invoke(0, InvokeKind::property_get, {}, {});
}

// ASCII case folding, byte by byte. It matches only when both strings end together, so "TRUE"
// matches "true" but "trues" does not.
bool equals_ignoring_case(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c, int base) {
  int d = -1;
  if (is_digit(c)) d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  // A digit at or above the base is rejected: '8' in octal gives -1.
  return d < base ? d : -1;
}

// &H and &O literals keep the width they fit in: up to 16 bits they are an
// Integer, up to 32 bits a Long, each read as two's complement.
std::optional<double> parse_radix(std::string_view digits, int base, std::string_view text) {
  // A bare "&H" has no digits and ends as a type mismatch.
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int d = digit_value(c, base);
    if (d < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    // Checked after every digit, so the value never gets near the uint64 limit before the throw.
    if (value > 0xFFFFFFFFu) throw AutomationError(codes::overflow, "overflow: \"" + std::string(text) + "\" is beyond the Long range");
  }
  // For example, &HFFFF = 65535 is an Integer, -1. &H10000 = 65536 is a Long. &HFFFFFFFF is a
  // Long, -1.
  if (value <= 0xFFFFu) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// number: [sign] digits [. digits] [(E|D) [sign] digits], at least one mantissa digit.
std::optional<double> parse_decimal(std::string_view s, std::string_view text) {
  // The number is rebuilt rather than handed to strtod as is. This lets D serve as the exponent
  // letter, and keeps out the hex, inf and nan forms that strtod would otherwise accept.
  std::string normal;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
  std::size_t mantissa_digits = 0;
  for (; i < s.size() && is_digit(s[i]); ++i, ++mantissa_digits) normal += s[i];
  if (i < s.size() && s[i] == '.') {
    normal += s[i++];
    for (; i < s.size() && is_digit(s[i]); ++i, ++mantissa_digits) normal += s[i];
  }
  // ".5" and "5." both pass, but "." or "-" alone has no mantissa digit.
  if (mantissa_digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    normal += 'E';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
    const std::size_t exponent_start = i;
    for (; i < s.size() && is_digit(s[i]); ++i) normal += s[i];
    // An exponent letter needs digits after it, so "1E" is rejected.
    if (i == exponent_start) return std::nullopt;
  }
  // Trailing characters such as "12abc" are rejected.
  if (i != s.size()) return std::nullopt;
  errno = 0;
  const double d = std::strtod(normal.c_str(), nullptr);
  // Only overflow to infinity raises. Underflow, such as "1E-400", returns strtod's tiny or zero
  // result.
  if (errno == ERANGE && std::isinf(d)) throw AutomationError(codes::overflow, "overflow: \"" + std::string(text) + "\" is beyond the Double range");
  return d;
}

// A number as the macro language reads one from text: blanks around it, a
// sign, decimals, an exponent with E or D, or an &H / &O literal.
double parse_double(const std::string& text, const Variant& v) {
  std::string_view s = text;
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  std::optional<double> d;
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) d = parse_radix(s.substr(2), 16, text);
  else if (s.size() >= 2 && s[0] == '&' && (s[1] == 'O' || s[1] == 'o')) d = parse_radix(s.substr(2), 8, text);
  else d = parse_decimal(s, text);
  if (!d) mismatch(v, "a number");
  return *d;
}

std::int64_t round_half_even(double d, double low, double high) {
  const double r = std::nearbyint(d);  // the default rounding mode is to nearest, ties to even
  // The negated test also rejects NaN. For example, 2.5 rounds to 2 and 3.5 to 4, and 32767.5
  // rounds to 32768, which overflows an Integer.
  if (!(r >= low && r <= high)) throw AutomationError(codes::overflow, "overflow converting " + std::to_string(d));
  return static_cast<std::int64_t>(r);
}

std::string format(const char* pattern, double d) {
  // 40 bytes hold the longest %.15G or %.7G output of a double.
  char text[40];
  std::snprintf(text, sizeof text, pattern, d);
  return text;
}

}  // namespace

double to_double(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::empty: return 0;
    case Variant::Kind::int16: return v.as_int16();
    case Variant::Kind::int32: return v.as_int32();
    case Variant::Kind::float32: return v.as_float();
    case Variant::Kind::float64: return v.as_double();
    // True is -1, as in the macro language.
    case Variant::Kind::boolean: return v.as_bool() ? -1 : 0;
    case Variant::Kind::text: return parse_double(v.as_text(), v);
    case Variant::Kind::object: return to_double(default_value(v));
    default: mismatch(v, "a number");
  }
}

std::int32_t to_int32(const Variant& v) {
  // A value that is already a Long is returned directly, without a round trip through double.
  if (v.kind() == Variant::Kind::int32) return v.as_int32();
  return static_cast<std::int32_t>(round_half_even(to_double(v), std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max()));
}

std::int16_t to_int16(const Variant& v) {
  if (v.kind() == Variant::Kind::int16) return v.as_int16();
  return static_cast<std::int16_t>(round_half_even(to_double(v), std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

bool to_bool(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::boolean: return v.as_bool();
    case Variant::Kind::text:
      if (equals_ignoring_case(v.as_text(), "true")) return true;
      if (equals_ignoring_case(v.as_text(), "false")) return false;
      // Text that is neither "true" nor "false" in any case must be numeric: "0" is False, "yes"
      // is a type mismatch.
      return parse_double(v.as_text(), v) != 0;
    case Variant::Kind::object: return to_bool(default_value(v));
    // The remaining kinds go through to_double, so empty is False and an error value is a type
    // mismatch.
    default: return to_double(v) != 0;
  }
}

std::string to_text(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::empty: return {};
    case Variant::Kind::text: return v.as_text();
    case Variant::Kind::boolean: return v.as_bool() ? "True" : "False";
    case Variant::Kind::int16: return std::to_string(v.as_int16());
    case Variant::Kind::int32: return std::to_string(v.as_int32());
    case Variant::Kind::float32: return format("%.7G", v.as_float());
    // Comparing with 0 also catches -0.0, which %.15G would print as "-0". For example, 0.1 gives
    // "0.1" and 1e15 gives "1E+15".
    case Variant::Kind::float64: return v.as_double() == 0 ? "0" : format("%.15G", v.as_double());
    case Variant::Kind::object: return to_text(default_value(v));
    default: mismatch(v, "text");
  }
}

}  // namespace automation
