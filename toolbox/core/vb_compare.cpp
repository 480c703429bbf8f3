#include "core/vb_compare.h"

#include <cfloat>
#include <cmath>

#include "automation/conversion.h"
#include "automation/dispatch.h"

namespace vek {

using automation::Variant;
using Kind = Variant::Kind;

namespace {

bool is_numeric(const Variant& v) {
  switch (v.kind()) {
    case Kind::int16:
    case Kind::int32:
    case Kind::float32:
    case Kind::float64:
    case Kind::boolean: return true;
    default: return false;
  }
}

// The value an operand compares as: an object's default member, and no value
// at all for the kinds the language refuses to compare.
Variant operand(const Variant& v) {
  switch (v.kind()) {
    case Kind::object:
      return operand(
          automation::target(v).invoke(automation::dispid_value, automation::InvokeKind::property_get, {}, {}));
    case Kind::error: raise_type_mismatch("comparing the error value " + automation::error_value_text(v.as_error()));
    case Kind::array:
    case Kind::missing: raise_type_mismatch("comparing " + std::string(automation::kind_name(v.kind())));
    default: return v;
  }
}

// The Double rounded to Single precision, where the Single range holds it;
// beyond that range the Double already lies outside every Single.
std::partial_ordering single_against_double(float s, double d) {
  if (std::fabs(d) > FLT_MAX) return s <=> d;
  return s <=> static_cast<float>(d);
}

std::partial_ordering compare_numbers(const Variant& a, const Variant& b) {
  if (a.kind() == Kind::float32 && b.kind() == Kind::float64) return single_against_double(a.as_float(), b.as_double());
  if (a.kind() == Kind::float64 && b.kind() == Kind::float32)
    return 0 <=> single_against_double(b.as_float(), a.as_double());
  return cdbl(a) <=> cdbl(b);
}

std::partial_ordering compare_texts(std::string_view a, std::string_view b) { return a <=> b; }

const Variant zero{std::int16_t{0}};

}  // namespace

std::partial_ordering compare(const Variant& a, const Variant& b) {
  const Variant x = operand(a);
  const Variant y = operand(b);
  if (x.is_empty() && y.is_empty()) return std::partial_ordering::equivalent;
  if (x.is_empty()) return is_numeric(y) ? compare_numbers(zero, y) : compare_texts("", y.as_text());
  if (y.is_empty()) return is_numeric(x) ? compare_numbers(x, zero) : compare_texts(x.as_text(), "");
  if (is_numeric(x) && is_numeric(y)) return compare_numbers(x, y);
  if (!is_numeric(x) && !is_numeric(y)) return compare_texts(x.as_text(), y.as_text());
  // A number and a text: no conversion, the number is the smaller.
  return is_numeric(x) ? std::partial_ordering::less : std::partial_ordering::greater;
}

std::partial_ordering compare(const Variant& a, const Typed& b) {
  const Variant x = operand(a);
  const Variant& t = b.value();
  if (t.kind() == Kind::text) return compare_texts(automation::to_text(x), t.as_text());
  if (x.is_empty()) return compare_numbers(zero, t);
  if (x.kind() == Kind::text) return compare_numbers(Variant(cdbl(x)), t);
  return compare_numbers(x, t);
}

std::partial_ordering compare(const Typed& a, const Variant& b) { return 0 <=> compare(b, a); }

}  // namespace vek
