/*
 * Tests the Variant conversions to_double, to_int32, to_int16, to_bool and to_text against tables.
 * Each case gives an input and, for each conversion, either the expected value as printed text or
 * the error code the conversion must raise. outcome runs one conversion and captures its printed
 * result or its AutomationError code, and describe maps both to one comparable string.
 */
#include "automation/conversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "automation/error.h"
#include "automation/member_table.h"

namespace automation {
namespace {

// An object whose default member (dispatch id 0) reads 2.5, like a Range's Value.
class Cell : public TableDispatch<Cell> {
 public:
  // The table is built once, on the first call; its single entry binds Value to dispid_value with
  // a getter returning 2.5, so a Cell passed to a conversion is read through that default member.
  static const MemberTable<Cell>& members() {
    static const MemberTable<Cell> table{
        {"Value", dispid_value, InvokeKind::property_get, [](Cell&, const Args&) { return Variant(2.5); }},
    };
    return table;
  }
};

struct Outcome {
  std::string value;  // the converted value, shown
  Status error = 0;   // or the error raised
};

// boolalpha makes to_bool results print as true or false rather than 1 or 0; an AutomationError
// becomes an Outcome carrying only its code, and any other exception leaves the test.
template <class F>
Outcome outcome(F convert, const Variant& v) {
  try {
    std::ostringstream out;
    out << std::boolalpha << convert(v);
    return {out.str()};
  } catch (const AutomationError& e) {
    return {"", e.code()};
  }
}

// A nonzero error takes precedence over the value, so an expected error compares as its
// status_text and an error of 0 means the value was produced.
std::string describe(const Outcome& o) { return o.error ? status_text(o.error) : o.value; }

TEST(Conversion, ToNumbers) {
  const auto cell = std::make_shared<Cell>();
  struct Case {
    Variant input;
    Outcome as_double, as_int32, as_int16;
  };
  // Integer results round half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. 40000 fits in an
  // int32 but exceeds the int16 maximum of 32767, so only to_int16 overflows, while 3e9 exceeds
  // the int32 maximum of 2147483647. true converts to -1 and Empty to 0.
  const Case cases[] = {
      {Variant(), {"0"}, {"0"}, {"0"}},
      {Variant(true), {"-1"}, {"-1"}, {"-1"}},
      {Variant(2.5), {"2.5"}, {"2"}, {"2"}},  // half to even
      {Variant(3.5), {"3.5"}, {"4"}, {"4"}},
      {Variant(-2.5), {"-2.5"}, {"-2"}, {"-2"}},
      {Variant(1.5f), {"1.5"}, {"2"}, {"2"}},
      {Variant(" 12 "), {"12"}, {"12"}, {"12"}},
      {Variant("1e3"), {"1000"}, {"1000"}, {"1000"}},
      {Variant(40000), {"40000"}, {"40000"}, {"", codes::overflow}},
      {Variant(3e9), {"3e+09"}, {"", codes::overflow}, {"", codes::overflow}},
      {Variant("abc"), {"", codes::type_mismatch}, {"", codes::type_mismatch}, {"", codes::type_mismatch}},
      {Variant(""), {"", codes::type_mismatch}, {"", codes::type_mismatch}, {"", codes::type_mismatch}},
      {Variant(error_na), {"", codes::type_mismatch}, {"", codes::type_mismatch}, {"", codes::type_mismatch}},
      {Variant(Array(1, 1)), {"", codes::type_mismatch}, {"", codes::type_mismatch}, {"", codes::type_mismatch}},
      {Variant::missing(), {"", codes::type_mismatch}, {"", codes::type_mismatch}, {"", codes::type_mismatch}},
      {Variant(cell), {"2.5"}, {"2"}, {"2"}},
      {Variant(std::shared_ptr<Dispatch>()), {"", codes::object_required}, {"", codes::object_required},
       {"", codes::object_required}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(outcome(to_double, c.input)), describe(c.as_double)) << "to_double(" << c.input << ")";
    EXPECT_EQ(describe(outcome(to_int32, c.input)), describe(c.as_int32)) << "to_int32(" << c.input << ")";
    EXPECT_EQ(describe(outcome([](const Variant& v) { return static_cast<int>(to_int16(v)); }, c.input)),
              describe(c.as_int16))
        << "to_int16(" << c.input << ")";
  }
}

TEST(Conversion, ToBoolAndText) {
  struct Case {
    Variant input;
    Outcome as_bool, as_text;
  };
  // to_bool is true for any nonzero number, including -0.5, and false for -0.0. Text converts only
  // when it reads as a boolean or a number, so "yes" is a type mismatch for to_bool although
  // to_text passes it through. to_text prints at most 15 significant digits, switches to E
  // notation at 1e15, and shows true as "True".
  const Case cases[] = {
      {Variant(), {"false"}, {""}},
      {Variant(0.0), {"false"}, {"0"}},
      {Variant(-0.0), {"false"}, {"0"}},
      {Variant(-0.5), {"true"}, {"-0.5"}},
      {Variant(0.1), {"true"}, {"0.1"}},
      {Variant(1.0 / 3), {"true"}, {"0.333333333333333"}},
      {Variant(1e15), {"true"}, {"1E+15"}},
      {Variant(std::int16_t{-7}), {"true"}, {"-7"}},
      {Variant(true), {"true"}, {"True"}},
      {Variant("FALSE"), {"false"}, {"FALSE"}},
      {Variant("true"), {"true"}, {"true"}},
      {Variant("0"), {"false"}, {"0"}},
      {Variant("yes"), {"", codes::type_mismatch}, {"yes"}},
      {Variant(error_div0), {"", codes::type_mismatch}, {"", codes::type_mismatch}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(outcome(to_bool, c.input)), describe(c.as_bool)) << "to_bool(" << c.input << ")";
    EXPECT_EQ(describe(outcome(to_text, c.input)), describe(c.as_text)) << "to_text(" << c.input << ")";
  }
}

}  // namespace
}  // namespace automation
