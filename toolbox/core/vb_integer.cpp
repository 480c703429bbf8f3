#include "core/vb_integer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "automation/dispatch.h"

namespace vek {

using automation::Variant;

void raise_overflow(std::string_view what) {
  throw automation::AutomationError(vb_overflow, "Overflow: " + std::string(what));
}

void raise_type_mismatch(std::string_view what) {
  throw automation::AutomationError(vb_type_mismatch, "Type mismatch: " + std::string(what));
}

std::ostream& operator<<(std::ostream& out, VbInteger v) { return out << v.value(); }

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c, int base) {
  int d = -1;
  if (is_digit(c)) d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

// &H and &O literals keep the width they fit in: up to 16 bits they are an
// Integer, up to 32 bits a Long, each read as two's complement.
std::optional<double> parse_radix(std::string_view digits, int base, std::string_view text) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int d = digit_value(c, base);
    if (d < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    if (value > 0xFFFFFFFFu) raise_overflow("\"" + std::string(text) + "\" is beyond the Long range");
  }
  if (value <= 0xFFFFu) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// number: [sign] digits [. digits] [(E|D) [sign] digits], at least one mantissa digit.
std::optional<double> parse_decimal(std::string_view s, std::string_view text) {
  std::string normal;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
  std::size_t mantissa_digits = 0;
  for (; i < s.size() && is_digit(s[i]); ++i, ++mantissa_digits) normal += s[i];
  if (i < s.size() && s[i] == '.') {
    normal += s[i++];
    for (; i < s.size() && is_digit(s[i]); ++i, ++mantissa_digits) normal += s[i];
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    normal += 'E';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
    const std::size_t exponent_start = i;
    for (; i < s.size() && is_digit(s[i]); ++i) normal += s[i];
    if (i == exponent_start) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  errno = 0;
  const double d = std::strtod(normal.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(d)) raise_overflow("\"" + std::string(text) + "\" is beyond the Double range");
  return d;
}

double parse_number(const std::string& text) {
  std::string_view s = text;
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  std::optional<double> d;
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) d = parse_radix(s.substr(2), 16, text);
  else if (s.size() >= 2 && s[0] == '&' && (s[1] == 'O' || s[1] == 'o')) d = parse_radix(s.substr(2), 8, text);
  else d = parse_decimal(s, text);
  if (!d) raise_type_mismatch("\"" + text + "\" is not a number");
  return *d;
}

}  // namespace

VbInteger cint(double d) {
  if (!std::isfinite(d)) raise_overflow("not a finite number");
  double r = std::floor(d);
  const double fraction = d - r;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  if (r < -32768 || r > 32767) raise_overflow(std::to_string(d) + " rounds beyond the Integer range");
  return VbInteger(static_cast<int>(r));
}

double cdbl(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::empty: return 0;
    case Variant::Kind::int16: return v.as_int16();
    case Variant::Kind::int32: return v.as_int32();
    case Variant::Kind::float32: return v.as_float();
    case Variant::Kind::float64: return v.as_double();
    case Variant::Kind::boolean: return v.as_bool() ? -1 : 0;
    case Variant::Kind::text: return parse_number(v.as_text());
    case Variant::Kind::object:
      return cdbl(automation::target(v).invoke(automation::dispid_value, automation::InvokeKind::property_get, {}, {}));
    case Variant::Kind::error: raise_type_mismatch("an error value " + automation::error_value_text(v.as_error()));
    case Variant::Kind::array:
    case Variant::Kind::missing: break;
  }
  raise_type_mismatch(std::string(automation::kind_name(v.kind())) + " is not a number");
}

VbInteger cint(const Variant& v) {
  if (v.kind() == Variant::Kind::int16) return v.as_int16();
  return cint(cdbl(v));
}

}  // namespace vek
