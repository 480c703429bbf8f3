#include "automation/conversion.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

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
  return object->invoke(0, InvokeKind::property_get, {}, {});
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool equals_ignoring_case(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

double parse_double(const std::string& text, const Variant& v) {
  const std::string t = trimmed(text);
  if (t.empty()) mismatch(v, "a number");
  errno = 0;
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(d)) mismatch(v, "a number");
  if (errno == ERANGE && d != 0) throw AutomationError(codes::overflow, "overflow converting \"" + text + "\"");
  return d;
}

std::int64_t round_half_even(double d, double low, double high) {
  const double r = std::nearbyint(d);  // the default rounding mode is to nearest, ties to even
  if (!(r >= low && r <= high)) throw AutomationError(codes::overflow, "overflow converting " + std::to_string(d));
  return static_cast<std::int64_t>(r);
}

std::string format(const char* pattern, double d) {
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
    case Variant::Kind::boolean: return v.as_bool() ? -1 : 0;
    case Variant::Kind::text: return parse_double(v.as_text(), v);
    case Variant::Kind::object: return to_double(default_value(v));
    default: mismatch(v, "a number");
  }
}

std::int32_t to_int32(const Variant& v) {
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
      return parse_double(v.as_text(), v) != 0;
    case Variant::Kind::object: return to_bool(default_value(v));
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
    case Variant::Kind::float64: return v.as_double() == 0 ? "0" : format("%.15G", v.as_double());
    case Variant::Kind::object: return to_text(default_value(v));
    default: mismatch(v, "text");
  }
}

}  // namespace automation
