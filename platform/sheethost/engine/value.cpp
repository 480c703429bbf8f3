/*
 * Implements the Value type held by cells and formula results, with the conversions and ordering
 * that formula functions apply. Error kinds map through two tables, indexed by the enum's integer
 * value, to display text and to a numeric code. Numbers pass between text and double through
 * parse_number and number_to_text, which to_number and to_text reuse. compare orders values across
 * kinds and treats close numbers as equal, while operator== stays exact.
 */
#include "engine/value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// Both tables are indexed by static_cast<int>(Error), so their order must match the enum's.
constexpr std::array<std::string_view, 7> error_texts = {
    "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
constexpr std::array<int, 7> error_codes = {2000, 2007, 2015, 2023, 2029, 2036, 2042};

// Only ASCII letters change. Every other byte, including each byte of a multibyte character,
// passes through.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool iequals_ascii(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

// Only spaces and tabs are trimmed.
std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Decodes one UTF-8 code point at `i`, advancing it; malformed bytes read as themselves.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  // A sequence that would run past the end is read as a single byte. For a one-byte character this
  // bound is never hit.
  if (i + extra >= s.size() + (extra ? 0 : 1)) extra = 0;
  char32_t cp = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int k = 1; k <= extra; ++k) {
    // A byte without the continuation form stops decoding: only the lead byte is consumed, and it
    // is returned as itself.
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return b0;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += 1 + extra;
  return cp;
}

// Simple case folding: ASCII, Latin-1, Greek and Cyrillic capitals, full-width Latin.
char32_t fold_case(char32_t c) {
  // Maps capitals to lower case, so compare_text_ci treats both cases as equal.
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x391 && c <= 0x3A9) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

}  // namespace

std::string_view error_text(Error e) { return error_texts[static_cast<int>(e)]; }

std::optional<Error> parse_error_text(std::string_view text) {
  for (std::size_t i = 0; i < error_texts.size(); ++i)
    if (iequals_ascii(text, error_texts[i])) return static_cast<Error>(i);
  return std::nullopt;
}

int error_code(Error e) { return error_codes[static_cast<int>(e)]; }

// Cells are stored row-major, so cell (r, c) is at r * cols + c. The size_t cast keeps the product
// from overflowing int.
const Value& Array::at(int row, int col) const { return cells[static_cast<std::size_t>(row) * cols + col]; }
Value& Array::at(int row, int col) { return cells[static_cast<std::size_t>(row) * cols + col]; }

Value Value::number(double d) {
  Value v;
  // An infinite or NaN input becomes #NUM! rather than a number, so a number Value is always
  // finite.
  if (std::isfinite(d))
    v.data_ = d == 0 ? 0.0 : d;  // no negative zero in cells
  else
    v.data_ = Error::num;
  return v;
}

Value Value::text(std::string s) {
  Value v;
  v.data_ = std::move(s);
  return v;
}

Value Value::boolean(bool b) {
  Value v;
  v.data_ = b;
  return v;
}

Value Value::error(Error e) {
  Value v;
  v.data_ = e;
  return v;
}

Value Value::array(Array a) {
  Value v;
  v.data_ = std::make_shared<const Array>(std::move(a));
  return v;
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::empty: return true;
    // Numbers compare exactly here, unlike in compare below.
    case Value::Kind::number: return a.as_number() == b.as_number();
    case Value::Kind::text: return a.as_text() == b.as_text();
    case Value::Kind::boolean: return a.as_boolean() == b.as_boolean();
    case Value::Kind::error: return a.as_error() == b.as_error();
    case Value::Kind::array: {
      const Array& x = a.as_array();
      const Array& y = b.as_array();
      // Cells compare with this same operator, recursively for nested arrays.
      return x.rows == y.rows && x.cols == y.cols && x.cells == y.cells;
    }
  }
  return false;
}

std::optional<double> parse_number(std::string_view text) {
  std::string_view s = trim_spaces(text);
  bool percent = false;
  // A trailing percent sign divides by 100 and may be set off by spaces: " -12.5 % " gives -0.125.
  if (!s.empty() && s.back() == '%') {
    percent = true;
    s = trim_spaces(s.substr(0, s.size() - 1));
  }
  bool negative = false;
  // The sign is removed by hand because std::from_chars does not accept a leading plus.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // digits [. digits] [E [sign] digits], at least one mantissa digit
  std::size_t i = 0, mantissa_digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissa_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissa_digits;
  }
  // At least one digit before or after the point is required, so "." alone is refused.
  if (mantissa_digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t exponent_start = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    // An E needs at least one exponent digit, so "1E" and "1E+" are refused.
    if (j == exponent_start) return std::nullopt;
    i = j;
  }
  // Any other leftover character, such as a thousands comma, refuses the whole text.
  if (i != s.size()) return std::nullopt;
  double d = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  // Out-of-range input such as 1E400 makes from_chars report an error, so it is refused rather
  // than becoming infinity.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
  if (negative) d = -d;
  if (percent) d /= 100;
  return d;
}

std::string number_to_text(double d) {
  if (d == 0 || !std::isfinite(d)) return "0";
  // Round to 15 significant digits first; the exponent of the rounded value decides the form.
  char buffer[40];
  // %.14E gives 15 significant digits and rounds before the exponent is read: 999999999999999.9
  // becomes 1.00000000000000E+15.
  std::snprintf(buffer, sizeof buffer, "%.14E", d);
  const char* e = std::strchr(buffer, 'E');
  const int exponent = std::atoi(e + 1);
  // Exponents from -9 to 14 print in fixed form; others print in scientific form, such as 1.5E+20
  // or 1E-10.
  if (exponent >= 15 || exponent < -9) {
    std::string mantissa(buffer, static_cast<std::size_t>(e - buffer));
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    char exponent_text[16];
    // The exponent always has a sign and at least two digits.
    std::snprintf(exponent_text, sizeof exponent_text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + exponent_text;
  }
  // Using 14 - exponent decimals keeps 15 significant digits. For example, 123.456 gets 12
  // decimals and 0.1 gets 15, and both then lose their trailing zeros.
  std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, 14 - exponent), d);
  std::string text(buffer);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

std::variant<double, Error> to_number(const Value& v) {
  switch (v.kind()) {
    // Empty reads as 0, and Booleans read as 1 or 0.
    case Value::Kind::empty: return 0.0;
    case Value::Kind::number: return v.as_number();
    case Value::Kind::boolean: return v.as_boolean() ? 1.0 : 0.0;
    case Value::Kind::error: return v.as_error();
    case Value::Kind::text: {
      // Text converts only if parse_number accepts it, so "12%" gives 0.12 and "abc" gives
      // #VALUE!.
      if (auto d = parse_number(v.as_text())) return *d;
      return Error::value;
    }
    case Value::Kind::array: {
      const Array& a = v.as_array();
      if (a.cells.empty()) return Error::value;
      // An array converts through its first, top-left cell.
      return to_number(a.cells.front());
    }
  }
  return Error::value;
}

std::variant<std::string, Error> to_text(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::empty: return std::string();
    case Value::Kind::number: return number_to_text(v.as_number());
    case Value::Kind::boolean: return std::string(v.as_boolean() ? "TRUE" : "FALSE");
    case Value::Kind::error: return v.as_error();
    case Value::Kind::text: return v.as_text();
    case Value::Kind::array: {
      const Array& a = v.as_array();
      if (a.cells.empty()) return Error::value;
      return to_text(a.cells.front());
    }
  }
  return Error::value;
}

std::variant<bool, Error> to_boolean(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::empty: return false;
    case Value::Kind::number: return v.as_number() != 0;
    case Value::Kind::boolean: return v.as_boolean();
    case Value::Kind::error: return v.as_error();
    case Value::Kind::text: {
      // Text converts only from the words TRUE and FALSE, in any ASCII case. Numeric text such as
      // "1" gives #VALUE!.
      if (iequals_ascii(v.as_text(), "TRUE")) return true;
      if (iequals_ascii(v.as_text(), "FALSE")) return false;
      return Error::value;
    }
    case Value::Kind::array: {
      const Array& a = v.as_array();
      if (a.cells.empty()) return Error::value;
      return to_boolean(a.cells.front());
    }
  }
  return Error::value;
}

int compare_text_ci(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Code points are compared one at a time after folding, so order follows code point values
    // rather than any locale.
    const char32_t x = fold_case(next_code_point(a, i));
    const char32_t y = fold_case(next_code_point(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

int compare(const Value& a, const Value& b) {
  // rank of each kind in the ordering numbers < text < Booleans
  const auto rank = [](Value::Kind k) {
    return k == Value::Kind::number ? 0 : k == Value::Kind::text ? 1 : 2;
  };
  if (a.is_empty() && b.is_empty()) return 0;
  // With only the left side empty, the sides are swapped and the result negated.
  if (a.is_empty()) return -compare(b, a);
  // Against empty, a number compares as against 0. Text equals empty only when it is itself empty
  // and is otherwise greater. FALSE equals empty and TRUE is greater.
  if (b.is_empty()) {
    if (a.is_number()) return compare(a, Value::number(0));
    if (a.is_text()) return a.as_text().empty() ? 0 : 1;
    if (a.is_boolean()) return a.as_boolean() ? 1 : 0;
    return 0;
  }
  const int ra = rank(a.kind()), rb = rank(b.kind());
  // Different kinds order by rank alone: any number sorts below any text, and text sorts below a
  // Boolean.
  if (ra != rb) return ra < rb ? -1 : 1;
  if (a.is_number()) {
    const double x = a.as_number(), y = b.as_number();
    // equal within a few units in the last place, so 0.1+0.2 equals 0.3
    if (x == y || std::fabs(x - y) <= std::max(std::fabs(x), std::fabs(y)) * 0x1p-48) return 0;
    return x < y ? -1 : 1;
  }
  if (a.is_text()) {
    const int c = compare_text_ci(a.as_text(), b.as_text());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  // FALSE sorts before TRUE.
  if (a.is_boolean()) return a.as_boolean() == b.as_boolean() ? 0 : (a.as_boolean() ? 1 : -1);
  return 0;
}

}  // namespace engine
