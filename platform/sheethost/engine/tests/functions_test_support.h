// Table-driven checks of formula results for the function tests: one case per
// line, a failure names the formula, the expected and the actual value.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <span>
#include <string>

#include "engine/value.h"
#include "fake_context.h"

namespace engine::testing {

struct Expected {
  Expected(int n) : value(Value::number(n)) {}
  Expected(double d) : value(Value::number(d)) {}
  Expected(bool b) : value(Value::boolean(b)) {}
  Expected(const char* s) : value(Value::text(s)) {}
  Expected(Error e) : value(Value::error(e)) {}
  Value value;
};

struct FormulaCase {
  const char* formula;
  Expected expected;
  double tolerance = 0;  // relative, for numbers; 0 asks for the exact double
};

inline std::string describe(const Value& v) {
  char buffer[40];
  switch (v.kind()) {
    case Value::Kind::empty: return "(empty)";
    case Value::Kind::number: std::snprintf(buffer, sizeof buffer, "%.17g", v.as_number()); return buffer;
    case Value::Kind::text: return "\"" + v.as_text() + "\"";
    case Value::Kind::boolean: return v.as_boolean() ? "TRUE" : "FALSE";
    case Value::Kind::error: return std::string(error_text(v.as_error()));
    case Value::Kind::array: {
      const Array& a = v.as_array();
      std::string out = "{";
      for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.cols; ++c) out += (c ? "," : r ? ";" : "") + describe(a.at(r, c));
      return out + "}";
    }
  }
  return "?";
}

inline bool same(const Value& actual, const Value& expected, double tolerance) {
  if (tolerance > 0 && actual.is_number() && expected.is_number())
    return std::fabs(actual.as_number() - expected.as_number()) <= tolerance * std::fabs(expected.as_number()) ||
           std::fabs(actual.as_number() - expected.as_number()) <= tolerance;
  return actual == expected;
}

inline void expect_value(const Value& actual, const Value& expected, const std::string& what) {
  EXPECT_TRUE(actual == expected) << what << "\n  expected " << describe(expected) << "\n  actual   "
                                  << describe(actual);
}

// Evaluates each formula in the cell `at` of `context` and compares.
inline void expect_formulas(FakeContext& context, std::span<const FormulaCase> cases, const char* at = "A1") {
  for (const FormulaCase& c : cases) {
    Value actual;
    try {
      actual = context.eval(c.formula, at);
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.formula << " threw: " << e.what();
      continue;
    }
    EXPECT_TRUE(same(actual, c.expected.value, c.tolerance))
        << c.formula << "\n  expected " << describe(c.expected.value) << "\n  actual   " << describe(actual);
  }
}

// The seven-cell range of the counting tests in A1:A7: 3, "abc", empty, a formula
// giving "", TRUE, #DIV/0!, the text "3".
inline void preset_mixed_cells(FakeContext& context) {
  context.set("A1", Value::number(3));
  context.set("A2", Value::text("abc"));
  context.set_formula("A4", "=\"\"");
  context.set("A5", Value::boolean(true));
  context.set("A6", Value::error(Error::div0));
  context.set("A7", Value::text("3"));
}

}  // namespace engine::testing
