/*
 * Turns cell values into display text, either in the General style, which fits digits into
 * general_width characters and switches to E notation for very large or very small magnitudes, or
 * through a format code. Numbers first become a Decimal of at most 15 significant digits and are
 * rounded in decimal, so display rounding works on decimal digits rather than binary fractions. A
 * code is split on unquoted semicolons into sections, a section is tokenized, and render_number
 * chooses General, literal-only, fraction, scientific or fixed rendering from the tokens it finds.
 * Renderers get only the magnitude; format_value picks the section by sign and adds the minus for
 * single-section codes.
 */
#include "engine/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace engine {
namespace {

// Sets the significant digits in E notation and the decimals in fixed General output:
// 123.456789012345 has 3 integer places, so 11 - 3 - 1 = 7 decimals give "123.456789" once
// trailing zeros go.
constexpr int general_width = 11;

// A non-negative number as decimal digits: d[0].d[1]d[2]... x 10^exp, without
// trailing zeros; zero is "0" with exp 0.
struct Decimal {
  std::string digits = "0";
  int exp = 0;
  bool is_zero() const { return digits == "0"; }
};

void strip_trailing_zeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits == "0") d.exp = 0;
}

// The 15-significant-digit decimal value of |x|, the most any format shows.
Decimal to_decimal(double x) {
  Decimal d;
  x = std::fabs(x);
  // Zero, infinities and NaN all become the zero Decimal.
  if (x == 0 || !std::isfinite(x)) return d;
  char buffer[40];
  // "%.14e" prints one digit, a point, 14 digits and the exponent: 15 significant digits, e.g. 0.1
  // becomes "1.00000000000000e-01", stored as digits "1" with exp -1.
  std::snprintf(buffer, sizeof buffer, "%.14e", x);
  d.digits.assign(1, buffer[0]);
  // buffer[1] is the point, so reading starts after it.
  const char* p = buffer + 2;
  while (*p != 'e') d.digits += *p++;
  d.exp = std::atoi(p + 1);
  strip_trailing_zeros(d);
  return d;
}

// Keeps n significant digits, halves rounding up (away from zero).
void round_significant(Decimal& d, int n) {
  if (n < 1 || static_cast<int>(d.digits.size()) <= n) return;
  // Only the first dropped digit decides: "12449" kept to 3 digits is "124".
  const bool up = d.digits[n] >= '5';
  d.digits.resize(n);
  if (up) {
    int i = n - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    // Every kept digit was 9, so the carry yields a new leading 1: "999" kept to 2 digits becomes
    // "1" with exp raised by one, i.e. 9.99 becomes 10.
    if (i < 0) {
      d.digits.assign(1, '1');
      ++d.exp;
    } else {
      ++d.digits[i];
    }
  }
  strip_trailing_zeros(d);
}

// Keeps k digits after the decimal point.
void round_decimals(Decimal& d, int k) {
  if (d.is_zero()) return;
  // keep counts the significant digits down to the k-th decimal: 0.0456 (exp -2) at k = 2 keeps 1
  // digit and rounds to 0.05.
  const int keep = d.exp + 1 + k;
  // keep < 0 means the value is under half of the last kept place; keep == 0 means the first digit
  // sits just below it, so 0.006 at k = 2 becomes Decimal{"1", -2}, which is 0.01.
  if (keep < 0 || (keep == 0 && d.digits[0] < '5')) {
    d = Decimal{};
  } else if (keep == 0) {
    d = Decimal{"1", -k};
  } else {
    round_significant(d, keep);
  }
}

std::string integer_digits(const Decimal& d) {
  if (d.is_zero() || d.exp < 0) return "0";
  std::string s;
  // Places beyond the stored digits are zeros: digits "12" with exp 3 give "1200".
  for (int j = 0; j <= d.exp; ++j) s += j < static_cast<int>(d.digits.size()) ? d.digits[j] : '0';
  return s;
}

// Exactly k digits after the point.
std::string fraction_digits(const Decimal& d, int k) {
  std::string s;
  for (int i = 1; i <= k; ++i) {
    const int j = d.exp + i;
    // Decimal place i holds digit exp + i; negative indexes (the leading zeros of small numbers)
    // and indexes past the digits are '0', so 0.05 at k = 2 gives "05".
    s += !d.is_zero() && j >= 0 && j < static_cast<int>(d.digits.size()) ? d.digits[j] : '0';
  }
  return s;
}

std::string exponent_text(int e, bool always_sign, int min_digits) {
  std::string digits = std::to_string(std::abs(e));
  if (static_cast<int>(digits.size()) < min_digits) digits.insert(0, min_digits - digits.size(), '0');
  return (e < 0 ? "-" : always_sign ? "+" : "") + digits;
}

std::string general_scientific(Decimal d) {
  // What General leaves for the mantissa: 11 minus "E+nn" or "E+nnn" minus the point, i.e. 6 or 5
  // significant digits, as in 1.23456789e20 shown as "1.23457E+20".
  const int exponent_chars = std::abs(d.exp) >= 100 ? 5 : 4;  // "E+nn" or "E+nnn"
  round_significant(d, general_width - exponent_chars - 1);
  std::string s(1, d.digits[0]);
  if (d.digits.size() > 1) {
    s += '.';
    s.append(d.digits, 1);
  }
  s += 'E';
  s += exponent_text(d.exp, true, 2);
  return s;
}

// --- Format codes --------------------------------------------------------

struct Token {
  enum class Kind { literal, zero, hash, question, point, comma, percent, exponent, slash, at, general };
  Kind kind;
  std::string text;  // literal text, or the exponent's sign character
};

bool is_placeholder(const Token& t) {
  return t.kind == Token::Kind::zero || t.kind == Token::Kind::hash || t.kind == Token::Kind::question;
}

bool starts_with_general(std::string_view s, std::size_t i) {
  static constexpr std::string_view word = "general";
  if (s.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if ((s[i + k] | 0x20) != word[k]) return false;
  return true;
}

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  // Adjacent literal pieces are merged into one token.
  const auto literal = [&](std::string text) {
    if (!tokens.empty() && tokens.back().kind == Token::Kind::literal)
      tokens.back().text += text;
    else
      tokens.push_back({Token::Kind::literal, std::move(text)});
  };
  bool seen_point = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    switch (c) {
      case '"': {
        const std::size_t end = s.find('"', i + 1);
        // An unclosed quote takes the rest of the code as literal text.
        literal(std::string(s.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1)));
        i = end == std::string_view::npos ? s.size() : end;
        break;
      }
      case '\\':
        // A trailing backslash with nothing after it is dropped.
        if (i + 1 < s.size()) literal(std::string(1, s[++i]));
        break;
      case '_':  // a space as wide as the next character
        // The following character is consumed and stands as one space.
        ++i;
        literal(" ");
        break;
      case '*':  // fill with the next character: no width to fill here
        ++i;
        break;
      case '[': {  // colours and conditions
        // The bracketed part, brackets included, is dropped; an unclosed bracket drops the rest of
        // the code.
        const std::size_t end = s.find(']', i);
        i = end == std::string_view::npos ? s.size() : end;
        break;
      }
      case '0': tokens.push_back({Token::Kind::zero, {}}); break;
      case '#': tokens.push_back({Token::Kind::hash, {}}); break;
      case '?': tokens.push_back({Token::Kind::question, {}}); break;
      case '.':
        // Only the first point is the decimal point; later ones are plain text.
        if (seen_point) {
          literal(".");
        } else {
          seen_point = true;
          tokens.push_back({Token::Kind::point, {}});
        }
        break;
      case ',': tokens.push_back({Token::Kind::comma, {}}); break;
      case '%': tokens.push_back({Token::Kind::percent, {}}); break;
      case '/': tokens.push_back({Token::Kind::slash, {}}); break;
      case '@': tokens.push_back({Token::Kind::at, {}}); break;
      case 'E':
      case 'e':
        // E followed by + or - is an exponent whose sign is kept in text; any other E is literal.
        if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
          tokens.push_back({Token::Kind::exponent, std::string(1, s[++i])});
          break;
        }
        literal(std::string(1, c));
        break;
      default:
        if ((c == 'G' || c == 'g') && starts_with_general(s, i)) {
          tokens.push_back({Token::Kind::general, {}});
          // Together with the loop's ++i this skips all 7 letters of "general".
          i += 6;
          break;
        }
        literal(std::string(1, c));
    }
  }
  return tokens;
}

std::vector<std::string_view> split_sections(std::string_view format) {
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Semicolons inside quotes do not split, and a backslash shields the next character.
    if (format[i] == '"') quoted = !quoted;
    if (quoted) continue;
    if (format[i] == '\\') {
      ++i;
    } else if (format[i] == ';') {
      sections.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  // There is always at least one section, possibly empty, so sections[0] exists.
  sections.push_back(format.substr(start));
  return sections;
}

std::string group_thousands(const std::string& digits) {
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // A comma goes before each digit that leaves a multiple of 3 digits behind it: "1234567" gives
    // "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Decimal places for "0.0#": digits past the last non-zero one show as '0',
// nothing ('#') or a space ('?').
std::string decimal_place(const Token& t, char digit, bool significant) {
  // Up to the last non-zero fraction digit every placeholder prints its digit; past it '0' prints
  // '0', '#' nothing and '?' a space, so 1.5 in "0.0#" gives "1.5".
  if (significant || t.kind == Token::Kind::zero) return std::string(1, digit);
  return t.kind == Token::Kind::question ? " " : "";
}

std::string render_fixed(const std::vector<Token>& tokens, double a) {
  // Without a point, point is end() and every placeholder counts as an integer one.
  auto point = std::find_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Token::Kind::point; });
  int min_integer_digits = 0, decimals = 0, last_integer_placeholder = -1;
  bool grouping = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool before_point = tokens.begin() + i < point;
    // Each % multiplies once, wherever it stands, so "0%%" scales by 10000.
    if (tokens[i].kind == Token::Kind::percent) a *= 100;
    if (!is_placeholder(tokens[i])) continue;
    if (before_point) {
      if (tokens[i].kind == Token::Kind::zero) ++min_integer_digits;
      last_integer_placeholder = static_cast<int>(i);
    } else {
      ++decimals;
    }
  }
  // Commas after the last digit placeholder scale by 1000; commas between
  // integer placeholders group thousands.
  const auto last_placeholder = std::find_if(tokens.rbegin(), tokens.rend(), is_placeholder);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != Token::Kind::comma) continue;
    // rend() - last_placeholder is one past the last placeholder's index, so commas after it
    // divide by 1000 each ("0,," shows thousands of thousands) while commas before the last
    // integer placeholder turn on grouping ("#,##0").
    if (tokens.rend() - last_placeholder <= static_cast<std::ptrdiff_t>(i))
      a /= 1000;
    else if (static_cast<int>(i) < last_integer_placeholder)
      grouping = true;
  }

  Decimal d = to_decimal(a);
  round_decimals(d, decimals);
  std::string integer = integer_digits(d);
  // With no '0' before the point a zero integer part vanishes: 0.5 in "#.00" gives ".50".
  if (integer == "0" && min_integer_digits == 0) integer.clear();
  // Padded to the number of '0' placeholders: 5 in "000" gives "005".
  if (static_cast<int>(integer.size()) < min_integer_digits)
    integer.insert(0, min_integer_digits - integer.size(), '0');
  if (grouping) integer = group_thousands(integer);
  const std::string fraction = fraction_digits(d, decimals);
  // An all-zero fraction yields npos, which converts to -1, so no decimal place counts as
  // significant.
  const int last_significant = static_cast<int>(fraction.find_last_not_of('0'));

  std::string out;
  bool integer_written = false;
  int decimal_index = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    const bool before_point = tokens.begin() + i < point;
    if (is_placeholder(t) && before_point) {
      // The whole integer goes out at the first integer placeholder and later ones add nothing, so
      // 12345 in "0" still shows "12345".
      if (!integer_written) out += integer;
      integer_written = true;
    } else if (is_placeholder(t)) {
      // fraction has exactly `decimals` characters, one per placeholder after the point, so
      // decimal_index stays in range.
      out += decimal_place(t, fraction[decimal_index], decimal_index <= last_significant);
      ++decimal_index;
    } else if (t.kind == Token::Kind::point) {
      if (!integer_written) out += integer;
      integer_written = true;
      out += '.';
    } else if (t.kind == Token::Kind::percent) {
      out += '%';
    } else if (t.kind == Token::Kind::literal) {
      out += t.text;
    }
  }
  return out;
}

std::string render_scientific(const std::vector<Token>& tokens, double a) {
  const auto exponent =
      std::find_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Token::Kind::exponent; });
  const auto point = std::find_if(tokens.begin(), exponent, [](const Token& t) { return t.kind == Token::Kind::point; });
  // Without a point, point equals exponent and the mantissa has no decimals.
  const int decimals = static_cast<int>(std::count_if(point, exponent, is_placeholder));
  const int exponent_digits = static_cast<int>(std::count_if(exponent, tokens.end(), is_placeholder));

  Decimal d = to_decimal(a);
  // Rounding can raise the exponent: 9.96 in "0.0E+00" becomes "1.0E+01".
  round_significant(d, 1 + decimals);
  const std::string mantissa_fraction =
      d.is_zero() ? std::string(decimals, '0') : fraction_digits(Decimal{d.digits, 0}, decimals);
  const int last_significant = static_cast<int>(mantissa_fraction.find_last_not_of('0'));

  std::string out;
  bool integer_written = false;
  int decimal_index = 0;
  for (auto it = tokens.begin(); it != tokens.end(); ++it) {
    const Token& t = *it;
    if (it == exponent) {
      out += 'E';
      // "E+" always shows the sign, "E-" only for negative exponents; digits are padded to the
      // placeholders after E, so 12345 in "0.00E+00" gives "1.23E+04".
      out += exponent_text(d.exp, t.text == "+", exponent_digits);
    } else if (is_placeholder(t) && it < point) {
      if (!integer_written) out += d.digits[0];
      integer_written = true;
    } else if (is_placeholder(t) && it < exponent) {
      out += decimal_place(t, mantissa_fraction[decimal_index], decimal_index <= last_significant);
      ++decimal_index;
    } else if (t.kind == Token::Kind::point) {
      if (!integer_written) out += d.digits[0];
      integer_written = true;
      out += '.';
    } else if (t.kind == Token::Kind::literal) {
      out += t.text;
    } else if (t.kind == Token::Kind::percent) {
      out += '%';
    }
  }
  return out;
}

struct Fraction {
  long long numerator = 0;
  long long denominator = 1;
};

// The fraction nearest to x (>= 0) with a denominator of at most max_denominator,
// or exactly fixed_denominator when that is given; the smaller denominator wins ties.
Fraction nearest_fraction(double x, long long max_denominator, long long fixed_denominator) {
  // The numerator is rounded and the fraction is not reduced: 0.3 over 8 gives 2/8.
  if (fixed_denominator > 0) return {std::llround(x * fixed_denominator), fixed_denominator};
  Fraction best{std::llround(x), 1};
  double best_error = std::fabs(x - static_cast<double>(best.numerator));
  // Every denominator up to the limit is tried, stopping at an exact hit; the strict < keeps the
  // smaller denominator on ties.
  for (long long d = 2; d <= max_denominator && best_error > 0; ++d) {
    const long long n = std::llround(x * static_cast<double>(d));
    const double error = std::fabs(x - static_cast<double>(n) / static_cast<double>(d));
    if (error < best_error) {
      best = {n, d};
      best_error = error;
    }
  }
  return best;
}

std::string render_fraction(const std::vector<Token>& tokens, double a) {
  const auto slash = std::find_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Token::Kind::slash; });
  // Denominator: placeholders after the slash, or literal digits.
  auto after = slash + 1;
  int denominator_digits = 0;
  long long fixed_denominator = 0;
  // Digits 1-9 tokenize as literal text, so a literal starting with one after the slash sets a
  // fixed denominator from its leading digits.
  if (after != tokens.end() && after->kind == Token::Kind::literal && !after->text.empty() &&
      after->text[0] >= '1' && after->text[0] <= '9') {
    fixed_denominator = std::atoll(after->text.c_str());
    ++after;
  } else {
    for (; after != tokens.end() && is_placeholder(*after); ++after) ++denominator_digits;
  }
  // Numerator: the placeholders right before the slash; any placeholder before
  // those (past a literal such as the space) is the whole-number part.
  auto numerator_start = slash;
  while (numerator_start != tokens.begin() && is_placeholder(*(numerator_start - 1))) --numerator_start;
  const auto first_placeholder = std::find_if(tokens.begin(), numerator_start, is_placeholder);
  const bool has_integer = first_placeholder != numerator_start;

  long long max_denominator = 1;
  for (int i = 0; i < std::min(denominator_digits, 6); ++i) max_denominator *= 10;
  max_denominator = std::max<long long>(1, max_denominator - 1);

  long long whole = 0;
  double rest = a;
  if (has_integer) {
    // floor is the integer part because renderers get the magnitude only.
    whole = static_cast<long long>(std::floor(a));
    rest = a - static_cast<double>(whole);
  }
  Fraction f = nearest_fraction(rest, max_denominator, fixed_denominator);
  // A remainder that rounds to a whole carries into the whole part: 2.97 in "# ?/9" first finds
  // 1/1 and shows "3".
  if (has_integer && f.numerator == f.denominator) {
    ++whole;
    f.numerator = 0;
  }
  // Without a whole-number part a whole fraction shows as an integer: 2 in "?/?" is 2/1 and shows
  // "2".
  if (!has_integer && f.numerator % f.denominator == 0) {
    whole = f.numerator / f.denominator;
    f.numerator = 0;
  }

  std::string number;
  // A zero whole part is left out unless the fraction is zero too, which shows "0".
  if (whole != 0 || f.numerator == 0) number = std::to_string(whole);
  if (f.numerator != 0) {
    if (!number.empty()) number += ' ';
    number += std::to_string(f.numerator) + "/" + std::to_string(f.denominator);
  }

  std::string out;
  // Literals before the number part are kept; those between its placeholders, such as the space,
  // give way to the space the number builds itself.
  const auto prefix_end = has_integer ? first_placeholder : numerator_start;
  for (auto it = tokens.begin(); it != prefix_end; ++it)
    if (it->kind == Token::Kind::literal) out += it->text;
  out += number;
  for (auto it = after; it != tokens.end(); ++it)
    if (it->kind == Token::Kind::literal) out += it->text;
  return out;
}

std::string render_number(const std::vector<Token>& tokens, double a) {
  const auto has = [&](Token::Kind kind) {
    return std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) { return t.kind == kind; });
  };
  if (has(Token::Kind::general)) {
    std::string out;
    for (const Token& t : tokens) {
      // Each General token prints format_general of the magnitude; tokens other than literals are
      // ignored.
      if (t.kind == Token::Kind::general) out += format_general(a);
      if (t.kind == Token::Kind::literal) out += t.text;
    }
    return out;
  }
  // A code without digit placeholders shows only its literal text.
  if (!std::any_of(tokens.begin(), tokens.end(), is_placeholder)) {
    std::string out;
    for (const Token& t : tokens)
      if (t.kind == Token::Kind::literal) out += t.text;
    return out;
  }
  // A slash takes precedence over an exponent.
  if (has(Token::Kind::slash)) return render_fraction(tokens, a);
  if (has(Token::Kind::exponent)) return render_scientific(tokens, a);
  return render_fixed(tokens, a);
}

std::string render_text(const std::vector<Token>& tokens, const std::string& text) {
  std::string out;
  for (const Token& t : tokens) {
    if (t.kind == Token::Kind::at) out += text;
    if (t.kind == Token::Kind::literal) out += t.text;
  }
  return out;
}

bool is_general(std::string_view format) {
  // Only "" or the single word General in any letter case.
  return format.empty() || (format.size() == 7 && starts_with_general(format, 0));
}

}  // namespace

std::string format_general(double x) {
  // Also catches -0, which shows as "0".
  if (x == 0) return "0";
  const std::string sign = x < 0 ? "-" : "";
  Decimal d = to_decimal(x);
  // An exponent of 11 or more, or below -4, goes to E notation: 0.00001 gives "1E-05".
  if (d.exp >= general_width || d.exp < -4) return sign + general_scientific(d);
  const int integer_places = std::max(d.exp + 1, 1);
  // Decimals are whatever is left of the 11 characters after the integer places and the point.
  round_decimals(d, std::max(0, general_width - integer_places - 1));
  // Rounding can carry to 12 integer digits: 99999999999.9 rounds to 100000000000 and goes to E
  // notation.
  if (d.exp >= general_width) return sign + general_scientific(d);
  std::string out = integer_digits(d);
  std::string fraction = fraction_digits(d, std::max(0, general_width - integer_places - 1));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += "." + fraction;
  // A value that rounds to "0" shows without its minus.
  return out == "0" ? "0" : sign + out;
}

std::string format_value(const Value& v, std::string_view format) {
  switch (v.kind()) {
    case Value::Kind::empty: return "";
    case Value::Kind::boolean: return v.as_boolean() ? "TRUE" : "FALSE";
    case Value::Kind::error: return std::string(error_text(v.as_error()));
    case Value::Kind::array: return "";
    case Value::Kind::text: {
      const auto sections = split_sections(format);
      // With four or more sections the fourth formats text.
      if (sections.size() >= 4) return render_text(tokenize(sections[3]), v.as_text());
      const auto tokens = tokenize(sections[0]);
      const bool has_at =
          std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Token::Kind::at; });
      // Otherwise text is shaped only by a single section that holds @; in every other case it
      // shows as it is.
      return sections.size() == 1 && has_at ? render_text(tokens, v.as_text()) : v.as_text();
    }
    case Value::Kind::number: break;
  }
  const double x = v.as_number();
  if (is_general(format) || format == "@") return format_general(x);
  const auto sections = split_sections(format);
  // One section covers every sign; otherwise positives, and zero with two sections, use the first,
  // negatives the second and zero the third.
  if (sections.size() == 1 || (x > 0) || (x == 0 && sections.size() == 2)) {
    std::string out = render_number(tokenize(sections[0]), std::fabs(x));
    // One section for every sign: a negative value gets a minus, even one that
    // rounds to zero ("-0").
    if (x < 0 && sections.size() == 1) out.insert(out.begin(), '-');
    return out;
  }
  // The second section gets the magnitude with no minus added; any minus must come from its own
  // literals.
  if (x < 0) return render_number(tokenize(sections[1]), std::fabs(x));
  return render_number(tokenize(sections[2]), 0);
}

}  // namespace engine
