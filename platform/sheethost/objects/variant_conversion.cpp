/*
 * Converts cell values between the automation Variant and the engine's Value in both directions.
 * to_value is the way in: arrays go cell by cell through scalar_value, plain values go directly,
 * and an object is first read through its default member. to_variant is the way out and recurses
 * into arrays, shifting indexes to start from 1. Error values map through one fixed base, so
 * to_engine_error is the inverse of to_error_value found by search.
 */
#include "objects/variant_conversion.h"

#include <string>

#include "automation/dispatch.h"
#include "automation/error.h"

namespace sheethost::objects {

using automation::AutomationError;
using automation::Variant;
namespace codes = automation::codes;

namespace {

// An engine error's code is added to this base to form its automation error value.
constexpr std::uint32_t error_base = 0x800A0000;

// Converts one non-array value. It is also used for each array cell, which is why array and object
// kinds fall through to the type_mismatch at the end.
engine::Value scalar_value(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::empty: return {};
    case Variant::Kind::int16: return engine::Value::number(v.as_int16());
    case Variant::Kind::int32: return engine::Value::number(v.as_int32());
    case Variant::Kind::float32: return engine::Value::number(v.as_float());
    case Variant::Kind::float64: return engine::Value::number(v.as_double());
    case Variant::Kind::boolean: return engine::Value::boolean(v.as_bool());
    case Variant::Kind::text: return engine::Value::text(v.as_text());
    case Variant::Kind::error: {
      // Only codes produced by to_error_value map back to an engine error; any other error value
      // is a type mismatch.
      const auto e = to_engine_error(v.as_error());
      if (!e) throw AutomationError(codes::type_mismatch, automation::error_value_text(v.as_error()) +
                                                              " is not a spreadsheet error value");
      return engine::Value::error(*e);
    }
    case Variant::Kind::missing:
      throw AutomationError(codes::type_mismatch, "a value is required where the argument was left out");
    case Variant::Kind::array:
    case Variant::Kind::object: break;
  }
  throw AutomationError(codes::type_mismatch, "an array cannot hold an array or an object");
}

// Copies the cells in the order the automation array stores them, with the row and column counts
// carried over unchanged.
engine::Value array_value(const automation::Array& a) {
  engine::Array out;
  out.rows = static_cast<int>(a.rows());
  out.cols = static_cast<int>(a.cols());
  out.cells.reserve(a.cells().size());
  for (const Variant& cell : a.cells()) out.cells.push_back(scalar_value(cell));
  return engine::Value::array(std::move(out));
}

}  // namespace

// Example: the engine error with code 7 becomes error_base + 7.
automation::ErrorValue to_error_value(engine::Error e) {
  return {error_base + static_cast<std::uint32_t>(engine::error_code(e))};
}

// Searches every enumerator from 0 through na and returns the first whose automation value equals
// e.
std::optional<engine::Error> to_engine_error(automation::ErrorValue e) {
  for (int i = 0; i <= static_cast<int>(engine::Error::na); ++i) {
    const auto candidate = static_cast<engine::Error>(i);
    if (to_error_value(candidate) == e) return candidate;
  }
  return std::nullopt;
}

Variant to_variant(const engine::Value& v) {
  switch (v.kind()) {
    case engine::Value::Kind::empty: return {};
    case engine::Value::Kind::number: return v.as_number();
    case engine::Value::Kind::text: return v.as_text();
    case engine::Value::Kind::boolean: return v.as_boolean();
    case engine::Value::Kind::error: return to_error_value(v.as_error());
    case engine::Value::Kind::array: {
      const engine::Array& a = v.as_array();
      // Automation arrays index from 1, so engine cell (0, 0) lands at (1, 1).
      automation::Array out(static_cast<std::size_t>(a.rows), static_cast<std::size_t>(a.cols));
      for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.cols; ++c) out.at(r + 1, c + 1) = to_variant(a.at(r, c));
      return out;
    }
  }
  // Reached only for a kind the switch does not name; it gives Empty.
  return {};
}

engine::Value to_value(const Variant& v) {
  if (v.kind() == Variant::Kind::array) return array_value(v.as_array());
  if (!v.is_object()) return scalar_value(v);
  // An object stands for its default member (a Range for its Value), once.
  const Variant inner = automation::target(v).invoke(automation::dispid_value, automation::InvokeKind::property_get, {}, {});
  if (inner.kind() == Variant::Kind::array) return array_value(inner.as_array());
  return scalar_value(inner);
}

}  // namespace sheethost::objects
