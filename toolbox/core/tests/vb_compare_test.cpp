/*
 * Checks compare for two Variants and for a Variant against a Typed operand. order turns the
 * std::partial_ordering result, or the AutomationError raised, into a short string so each test is
 * a table of cases. Between Variants, Empty equals "", 0 and False, a number orders below any
 * text, texts compare case-sensitively, and a Single against a Double compares at Single
 * precision. A Typed text turns the Variant into text, while a Typed number converts a numeric
 * text. Error values, arrays and Missing raise a type mismatch.
 */
#include "core/vb_compare.h"

#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <memory>
#include <string>

#include "automation/member_table.h"

namespace vek {
namespace {

using automation::AutomationError;
using automation::Variant;

// "<", "=", ">", "unordered" or the error raised.
template <class A, class B>
std::string order(const A& a, const B& b) {
  // Falls through to "unordered" when the ordering is none of less, greater or equal.
  try {
    const std::partial_ordering r = compare(a, b);
    if (r < 0) return "<";
    if (r > 0) return ">";
    if (r == 0) return "=";
    return "unordered";
  } catch (const AutomationError& e) {
    return "error " + automation::status_text(e.code());
  }
}

// The expected outcome of every case that raises a type mismatch.
const std::string mismatch = "error " + automation::status_text(vb_type_mismatch);

// An object whose default member reads the text "3", like a Range's Value.
class Cell : public automation::TableDispatch<Cell> {
 public:
  // The table's one member is the default Value property, so compare reads "3" from the object
  // before comparing it.
  static const automation::MemberTable<Cell>& members() {
    static const automation::MemberTable<Cell> table{
        {"Value", automation::dispid_value, automation::InvokeKind::property_get,
         [](Cell&, const automation::Args&) { return Variant("3"); }},
    };
    return table;
  }
};

// 70000 is above 69999.5 because a Long and a Double compare by value. 0.1 against 0.1000000001 is
// "<" because both are Doubles and no rounding to Single applies. "z" orders below "无解" byte by
// byte.
TEST(VbCompare, TwoVariants) {
  struct Case {
    Variant a, b;
    std::string expected;
  };
  const Case cases[] = {
      {Variant(), Variant(), "="},
      {Variant(), Variant(""), "="},
      {Variant(), Variant(0.0), "="},
      {Variant(), Variant(false), "="},
      {Variant(), Variant(-1.0), ">"},
      {Variant(), Variant("a"), "<"},
      {Variant(3.0), Variant("3"), "<"},  // a number never equals a text
      {Variant("3"), Variant(3.0), ">"},
      {Variant("5"), Variant(std::int16_t{4}), ">"},
      {Variant(1e300), Variant(""), "<"},
      {Variant(true), Variant("True"), "<"},
      {Variant(std::int16_t{2}), Variant(2.0), "="},
      {Variant(std::int32_t{70000}), Variant(69999.5), ">"},
      {Variant(true), Variant(-1.0), "="},
      {Variant(0.1f), Variant(0.1), "="},  // the Double is rounded to Single precision
      {Variant(0.1), Variant(0.1f), "="},
      {Variant(0.1f), Variant(0.100000002), "="},
      {Variant(0.1f), Variant(0.1001), "<"},
      {Variant(3.0e38f), Variant(1e300), "<"},  // beyond the Single range
      {Variant(0.1), Variant(0.1000000001), "<"},
      {Variant("a"), Variant("A"), ">"},  // binary: case-sensitive
      {Variant("abc"), Variant("abd"), "<"},
      {Variant("ab"), Variant("abc"), "<"},
      {Variant("无解"), Variant("无解"), "="},
      {Variant("z"), Variant("无解"), "<"},
      {Variant(automation::error_na), Variant(1.0), mismatch},
      {Variant(1.0), Variant(automation::error_div0), mismatch},
      {Variant(automation::error_value), Variant(automation::error_value), mismatch},
      {Variant(automation::Array(1, 1)), Variant(), mismatch},
      {Variant::missing(), Variant(), mismatch},
      {Variant(std::make_shared<Cell>()), Variant("3"), "="},
  };
  for (const auto& c : cases) EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " against " << c.b;
}

// A Typed number turns a numeric Variant text into a number, so " 2.5" equals 2.5. Text that is
// not numeric, including "", raises a mismatch. A Typed text compares the Variant's text form, so
// 2.5 is above "10" and true reads as "True".
TEST(VbCompare, VariantAgainstTypedOperand) {
  struct Case {
    Variant a;
    Typed b;
    std::string expected;
  };
  const Case cases[] = {
      {Variant(), Typed(""), "="},  // an empty cell is "" and 0
      {Variant(), Typed(0), "="},
      {Variant(), Typed(1), "<"},
      {Variant(0.0), Typed(""), ">"},  // "0" against ""
      {Variant(0.0), Typed(0), "="},
      {Variant(3.0), Typed("3"), "="},  // as text: "3"
      {Variant(2.5), Typed("10"), ">"},  // "2.5" against "10", by text
      {Variant(true), Typed("TRUE"), ">"},  // "True" against "TRUE"
      {Variant(true), Typed("True"), "="},
      {Variant("3"), Typed(3), "="},  // a numeric text converts
      {Variant(" 2.5"), Typed(2.5), "="},
      {Variant("10"), Typed(9), ">"},
      {Variant("abc"), Typed(0), mismatch},
      {Variant(""), Typed(0), mismatch},
      {Variant("无解"), Typed("无解"), "="},
      {Variant("abc"), Typed("ABC"), ">"},
      {Variant(0.1), Typed(0.1f), "="},
      {Variant(automation::error_na), Typed(""), mismatch},
      {Variant(automation::error_na), Typed(0), mismatch},
      {Variant(std::int16_t{7}), Typed(VbInteger(7)), "="},
      {Variant(std::make_shared<Cell>()), Typed(3), "="},
  };
  for (const auto& c : cases) EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " against typed " << c.b.value();
}

// Swapping the operands reverses the result: 0 is below "1", "" is below 0, and a non-numeric text
// against a Typed number still raises a mismatch.
TEST(VbCompare, TypedOperandFirstIsTheMirrorImage) {
  EXPECT_EQ(order(Typed(0), Variant("1")), "<");
  EXPECT_EQ(order(Typed(""), Variant(0.0)), "<");
  EXPECT_EQ(order(Typed(0), Variant("x")), mismatch);
}

}  // namespace
}  // namespace vek
