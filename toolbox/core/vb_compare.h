// Comparison of values by the macro language's rules, which depend on whether
// an operand is a Variant (a cell's Value, a Variant variable) or a typed
// expression (a literal, a variable declared Integer, Double or String).
// Text compares binary: case-sensitive, character by character.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "automation/variant.h"
#include "core/vb_integer.h"

namespace vek {

// A typed operand: a number (Boolean counts as one) or a String.
//   compare(cell_value, Typed(0)), compare(cell_value, Typed("无解"))
class Typed {
 public:
  Typed(std::int16_t v) : value_(v) {}
  Typed(VbInteger v) : value_(v.value()) {}
  Typed(std::int32_t v) : value_(v) {}
  Typed(float v) : value_(v) {}
  Typed(double v) : value_(v) {}
  Typed(bool v) : value_(v) {}
  Typed(std::string_view v) : value_(v) {}
  Typed(const char* v) : value_(v) {}
  Typed(std::string v) : value_(std::move(v)) {}

  const automation::Variant& value() const { return value_; }

 private:
  automation::Variant value_;
};

// Two Variants. Empty against Empty is equal; Empty counts as 0 against a
// number and as "" against a text; two numbers compare as numbers, two texts
// as texts; a number against a text is never equal, the number being the
// smaller. A Single against a Double compares with the Double rounded to
// Single precision. Objects compare by their default member.
// Raises vb_type_mismatch when an operand is an error value, an array or a
// missing argument.
std::partial_ordering compare(const automation::Variant& a, const automation::Variant& b);

// A Variant against a typed operand. Against a String the Variant compares as
// its text (a cell's 0 is "0", so it differs from ""); against a number a
// Variant text converts to a number, and raises vb_type_mismatch when it
// cannot. Error values, arrays and missing arguments raise as above.
std::partial_ordering compare(const automation::Variant& a, const Typed& b);
std::partial_ordering compare(const Typed& a, const automation::Variant& b);

// The macro language's =, < and > over the same operands; each raises as
// compare does.
inline bool equals(const automation::Variant& a, const automation::Variant& b) { return std::is_eq(compare(a, b)); }
inline bool equals(const automation::Variant& a, const Typed& b) { return std::is_eq(compare(a, b)); }
inline bool less(const automation::Variant& a, const Typed& b) { return std::is_lt(compare(a, b)); }
inline bool less(const automation::Variant& a, const automation::Variant& b) { return std::is_lt(compare(a, b)); }
inline bool greater(const automation::Variant& a, const Typed& b) { return std::is_gt(compare(a, b)); }

}  // namespace vek
