// Math and trigonometry: SIN ... LCM.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <numeric>

#include "engine/function_support.h"
#include "engine/operators.h"

namespace engine {
namespace {

// SIN, COS and TAN give #NUM! at or beyond this magnitude.
constexpr double trig_limit = 134217728.0;                  // 2^27: beyond it the argument has no meaningful phase
constexpr double exact_integer_limit = 9007199254740992.0;  // 2^53

Value error(Error e) { return Value::error(e); }

Value sine(double x) { return std::fabs(x) >= trig_limit ? error(Error::num) : Value::number(std::sin(x)); }
Value cosine(double x) { return std::fabs(x) >= trig_limit ? error(Error::num) : Value::number(std::cos(x)); }
Value tangent(double x) { return std::fabs(x) >= trig_limit ? error(Error::num) : Value::number(std::tan(x)); }
Value arc_sine(double x) { return Value::number(std::asin(x)); }
Value arc_cosine(double x) { return Value::number(std::acos(x)); }
Value arc_tangent(double x) { return Value::number(std::atan(x)); }

// ATAN2 takes x first.
Value arc_tangent2(double x, double y) {
  // Its arguments are swapped when passed to std::atan2(y, x); the origin has no angle and gives
  // #DIV/0!.
  return x == 0 && y == 0 ? error(Error::div0) : Value::number(std::atan2(y, x));
}

Value absolute(double x) { return Value::number(std::fabs(x)); }
Value exponential(double x) { return Value::number(std::exp(x)); }
Value natural_log(double x) { return Value::number(std::log(x)); }

Value logarithm(double x, std::optional<double> base) {
  // The value must be positive whether or not a base is given.
  if (x <= 0) return error(Error::num);
  if (!base) return Value::number(std::log10(x));
  if (*base <= 0) return error(Error::num);
  // The log of base 1 is 0, so the ratio would divide by zero.
  if (*base == 1) return error(Error::div0);
  const double ratio = std::log(x) / std::log(*base);
  // an exact power lands on its integer (LOG(1000,10) is 3, not 2.9999999999999996)
  const double whole = std::round(ratio);
  // For example, LOG(8,2) rounds its ratio to 3, and because pow(2,3) equals 8 exactly, 3 is
  // returned.
  return Value::number(std::pow(*base, whole) == x ? whole : ratio);
}

Value square_root(double x) { return Value::number(std::sqrt(x)); }
Value integer_part(double x) { return Value::number(std::floor(x)); }
Value sign(double x) { return Value::number(x > 0 ? 1 : x < 0 ? -1 : 0); }
Value radians(double x) { return Value::number(x * std::numbers::pi / 180); }
Value degrees(double x) { return Value::number(x * 180 / std::numbers::pi); }
Value pi() { return Value::number(std::numbers::pi); }

// The remainder takes the divisor's sign: MOD(-3,2) is 1.
Value modulo(double n, double d) {
  if (d == 0) return error(Error::div0);
  double r = std::fmod(n, d);
  // For example, fmod(-3,2) is -1; its sign differs from the divisor's, so adding 2 gives 1.
  if (r != 0 && (r < 0) != (d < 0)) r += d;
  return Value::number(r);
}

Value factorial(double x) {
  const double n = std::trunc(x);
  // The input is truncated, so FACT(3.7) is 3!, which is 6.
  if (x < 0 || n > 170) return error(Error::num);  // FACT(-0.5) too; 171! overflows a double
  double product = 1;
  for (int k = 2; k <= static_cast<int>(n); ++k) product *= k;
  return Value::number(product);
}

enum class Rounding { nearest, down, up };

// Rounds x to `digits` decimals (negative: left of the point), judging on x's
// 15-significant-digit decimal form rather than its binary value, so that 2.675
// rounds to 2.68 although the double below it is 2.67499999999999982...
// Halves go away from zero; `down` cuts toward zero, `up` away from it.
double round_decimal(double x, double digits, Rounding mode) {
  if (x == 0) return 0;
  // Clamping keeps the cast in int range; more than 400 digits either way acts as 400.
  const int n = static_cast<int>(std::clamp(std::trunc(digits), -400.0, 400.0));
  char text[32];
  // This gives 15 significant digits: one before the point and 14 after.
  std::snprintf(text, sizeof text, "%.14e", std::fabs(x));  // d.dddddddddddddde±XX
  std::array<int, 15> digit{};
  digit[0] = text[0] - '0';
  // text[1] is the decimal point, so the 14 following digits are read from text[2] on.
  for (int i = 1; i < 15; ++i) digit[i] = text[i + 1] - '0';
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  // For example, ROUND(2.675,2): the text is 2.67500000000000e+00, exponent 0, keep 3, kept 267;
  // digit[3] is 5, so kept becomes 268 and the result is 268e-2, which is 2.68.
  const int keep = exponent + n + 1;  // digits left of the rounding position
  // All 15 digits lie left of the rounding position, so nothing is dropped and x is returned as it
  // is.
  if (keep >= 15) return x;
  long long kept = 0;
  for (int i = 0; i < keep; ++i) kept = kept * 10 + digit[i];
  bool rest_nonzero = false;
  // With keep at 0 or below, every digit is dropped, kept stays 0, and all 15 digits are scanned.
  for (int i = std::max(keep, 0); i < 15; ++i) rest_nonzero = rest_nonzero || digit[i] != 0;
  // The keep >= 0 guard matters: ROUND(0.6,0) has exponent -1 and keep 0, and digit[0] is 6, so
  // kept becomes 1. ROUND(4,-2) has keep -1 and yields 0.
  if (mode == Rounding::nearest && keep >= 0 && digit[keep] >= 5) ++kept;
  // `up` adds one whenever any dropped digit is nonzero; `down` just keeps the truncated digits.
  if (mode == Rounding::up && rest_nonzero) ++kept;
  char result[48];
  // Writing kept×10^-n as text and reading it back with strtod gives the closest double, e.g.
  // 2.68, rather than a product carrying binary error.
  std::snprintf(result, sizeof result, "%llde%d", kept, -n);
  const double magnitude = std::strtod(result, nullptr);
  // The digits were taken from |x|, so the sign is applied again here.
  return x < 0 ? -magnitude : magnitude;
}

Value round_nearest(double x, double digits) { return Value::number(round_decimal(x, digits, Rounding::nearest)); }
Value round_down(double x, double digits) { return Value::number(round_decimal(x, digits, Rounding::down)); }
Value round_up(double x, double digits) { return Value::number(round_decimal(x, digits, Rounding::up)); }
Value truncate(double x, std::optional<double> digits) {
  return Value::number(round_decimal(x, digits.value_or(0), Rounding::down));
}

// The arguments of GCD and LCM as whole numbers: truncated; negative or from 2^53
// on is #NUM!; Booleans and non-numeric text are #VALUE!; empty cells are skipped.
std::variant<std::vector<std::uint64_t>, Error> whole_numbers(FunctionArgs& args) {
  std::vector<std::uint64_t> out;
  std::optional<Error> failure;
  for_each_item(args, 0, [&](const Value& v, ItemSource source) {
    // Empty cells from ranges are skipped; an empty typed argument goes through to_number instead.
    if (failure || (v.is_empty() && source == ItemSource::range)) return;
    // Booleans are rejected however they arrive; text is rejected only from ranges, while typed
    // text is converted by to_number.
    if (v.is_boolean() || (v.is_text() && source == ItemSource::range)) {
      failure = Error::value;
      return;
    }
    const auto number = to_number(v);
    if (const Error* e = std::get_if<Error>(&number)) {
      failure = *e;
      return;
    }
    const double x = std::get<double>(number);
    // From 2^53 up, doubles no longer hold every integer, so such values are rejected; fractions
    // are truncated by the cast below.
    if (x < 0 || x >= exact_integer_limit) {
      failure = Error::num;
      return;
    }
    out.push_back(static_cast<std::uint64_t>(x));
  });
  if (failure) return *failure;
  return out;
}

Operand greatest_common_divisor(FunctionArgs& args) {
  auto numbers = whole_numbers(args);
  if (const Error* e = std::get_if<Error>(&numbers)) return Value::error(*e);
  std::uint64_t g = 0;
  // gcd(0, x) is x, so starting at 0 makes the first value the running divisor; GCD(0,0) stays 0.
  for (const std::uint64_t x : std::get<0>(numbers)) g = std::gcd(g, x);
  return Value::number(static_cast<double>(g));
}

Operand least_common_multiple(FunctionArgs& args) {
  auto numbers = whole_numbers(args);
  if (const Error* e = std::get_if<Error>(&numbers)) return Value::error(*e);
  constexpr auto limit = static_cast<std::uint64_t>(exact_integer_limit);
  std::uint64_t l = 1;
  for (const std::uint64_t x : std::get<0>(numbers)) {
    // Any zero argument makes the least common multiple 0.
    if (x == 0) return Value::number(0);
    // l*step is the lcm of l and x; for example, l=4 and x=6 give gcd 2, step 3 and l=12.
    const std::uint64_t step = x / std::gcd(l, x);
    // The bound is checked by division before multiplying, so a result beyond 2^53 gives #NUM!
    // without overflowing.
    if (l > limit / step) return Value::error(Error::num);
    l *= step;
  }
  return Value::number(static_cast<double>(l));
}

constexpr FunctionSpec rows[] = {
    scalar_row<&sine>("SIN"),
    scalar_row<&cosine>("COS"),
    scalar_row<&tangent>("TAN"),
    scalar_row<&arc_sine>("ASIN"),
    scalar_row<&arc_cosine>("ACOS"),
    scalar_row<&arc_tangent>("ATAN"),
    scalar_row<&arc_tangent2>("ATAN2"),
    scalar_row<&absolute>("ABS"),
    scalar_row<&exponential>("EXP"),
    scalar_row<&logarithm>("LOG"),
    scalar_row<&natural_log>("LN"),
    scalar_row<&integer_part>("INT"),
    scalar_row<&truncate>("TRUNC"),
    scalar_row<&modulo>("MOD"),
    scalar_row<&sign>("SIGN"),
    scalar_row<&factorial>("FACT"),
    scalar_row<&radians>("RADIANS"),
    scalar_row<&degrees>("DEGREES"),
    scalar_row<&pi>("PI"),
    scalar_row<&square_root>("SQRT"),
    scalar_row<&engine::power>("POWER"),
    scalar_row<&round_nearest>("ROUND"),
    scalar_row<&round_down>("ROUNDDOWN"),
    scalar_row<&round_up>("ROUNDUP"),
    row<&greatest_common_divisor, 1, any_count>("GCD"),
    row<&least_common_multiple, 1, any_count>("LCM"),
};

}  // namespace

std::span<const FunctionSpec> math_functions() { return rows; }

}  // namespace engine
