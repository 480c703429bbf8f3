/*
 * Tests the 16-bit VbInteger type and the cint and cdbl conversions: checked arithmetic, unary and
 * step operators, construction from wider integers, comparison with plain ints, half-to-even
 * rounding, and reading Variants of every kind. Each case runs through outcome, which turns either
 * the streamed result or the raised AutomationError code into an Outcome. Value cases and error
 * cases can therefore be checked with the same EXPECT_EQ. Cell supplies an object whose default
 * member cint has to read.
 */
#include "core/vb_integer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "automation/member_table.h"

namespace vek {
namespace {

using automation::AutomationError;
using automation::Status;
using automation::Variant;

// What a conversion or an operation gave: its value shown, or the error it raised.
struct Outcome {
  std::string value;
  Status error = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Prints the status text for an error and the value otherwise, so a failed expectation shows a
// readable outcome.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return o.error ? out << "error " << automation::status_text(o.error) : out << o.value;
}

template <class F>
Outcome outcome(F&& f) {
  // Calls f and streams its result into text. An AutomationError becomes an Outcome holding only
  // its code, and any other exception propagates and fails the test.
  try {
    std::ostringstream out;
    out << f();
    return {out.str()};
  } catch (const AutomationError& e) {
    return {"", e.code()};
  }
}

// Shared expected outcomes for the overflow and type-mismatch errors.
const Outcome overflow{"", vb_overflow};
const Outcome mismatch{"", vb_type_mismatch};

// An object whose default member reads 2.5, like a Range's Value.
class Cell : public automation::TableDispatch<Cell> {
 public:
  // The table is built once, on first use, with a single property get at dispid_value returning
  // 2.5; cint of a Cell Variant reads it and rounds it to 2.
  static const automation::MemberTable<Cell>& members() {
    static const automation::MemberTable<Cell> table{
        {"Value", automation::dispid_value, automation::InvokeKind::property_get,
         [](Cell&, const automation::Args&) { return Variant(2.5); }},
    };
    return table;
  }
};

TEST(VbInteger, ArithmeticRaisesOverflowOutsideTheIntegerRange) {
  using Op = std::function<VbInteger(VbInteger, VbInteger)>;
  const Op add = [](VbInteger a, VbInteger b) { return a + b; };
  const Op sub = [](VbInteger a, VbInteger b) { return a - b; };
  const Op mul = [](VbInteger a, VbInteger b) { return a * b; };
  struct Case {
    const char* name;
    Op op;
    int a, b;
    Outcome expected;
  };
  // Each operator is tried at both ends of -32768..32767: 181*181=32761 fits, 300*200=60000 does
  // not, -128*256 lands exactly on -32768, and -32768*-1 would be 32768.
  const Case cases[] = {
      {"+", add, 32766, 1, {"32767"}},
      {"+", add, 32767, 1, overflow},
      {"+", add, -32768, -1, overflow},
      {"+", add, -100, 30, {"-70"}},
      {"-", sub, -32767, 1, {"-32768"}},
      {"-", sub, -32768, 1, overflow},
      {"-", sub, 0, -32768, overflow},
      {"*", mul, 181, 181, {"32761"}},
      {"*", mul, 300, 200, overflow},  // overflows even though a Long would hold it
      {"*", mul, -32768, -1, overflow},
      {"*", mul, -128, 256, {"-32768"}},
  };
  // The streamed message names the failing case, such as "300 * 200".
  for (const auto& c : cases)
    EXPECT_EQ(outcome([&] { return c.op(c.a, c.b); }), c.expected) << c.a << " " << c.name << " " << c.b;
}

TEST(VbInteger, UnaryAndStepOperatorsAreChecked) {
  // The range is asymmetric, so negating -32768 would give 32768 and overflows.
  EXPECT_EQ(outcome([] { return -VbInteger(-32768); }), overflow);
  EXPECT_EQ(outcome([] { return -VbInteger(32767); }), Outcome{"-32767"});
  EXPECT_EQ(outcome([] {
              VbInteger k = 32766;
              ++k;
              return k;
            }),
            Outcome{"32767"});
  EXPECT_EQ(outcome([] {
              VbInteger k = 32767;
              return ++k;
            }),
            overflow);
  EXPECT_EQ(outcome([] {
              VbInteger k = -32768;
              return --k;
            }),
            overflow);
  // Compound assignment is checked too: 100*400=40000 exceeds 32767.
  EXPECT_EQ(outcome([] {
              VbInteger k = 100;
              k *= 400;
              return k;
            }),
            overflow);
}

TEST(VbInteger, ConstructionFromWiderIntegersIsChecked) {
  EXPECT_EQ(outcome([] { return VbInteger(std::int64_t{-32768}); }), Outcome{"-32768"});
  EXPECT_EQ(outcome([] { return VbInteger(32768); }), overflow);
  EXPECT_EQ(outcome([] { return VbInteger(std::int64_t{-32769}); }), overflow);
  // Unsigned sources must not wrap into range, whether 40000 or the largest size_t.
  EXPECT_EQ(outcome([] { return VbInteger(std::size_t{40000}); }), overflow);
  EXPECT_EQ(outcome([] { return VbInteger(std::numeric_limits<std::size_t>::max()); }), overflow);
}

TEST(VbInteger, OverflowIsTheMacroLanguagesErrorSix) {
  try {
    // The result is discarded; only the raised error matters.
    VbInteger(32767) + 1;
    FAIL() << "no error raised";
  } catch (const AutomationError& e) {
    // The raw code is compared so that the value of vb_overflow itself is pinned.
    EXPECT_EQ(e.code(), 0x800A0006u);
  }
}

TEST(VbInteger, ComparesAgainstPlainIntegers) {
  const VbInteger k = 5;
  EXPECT_TRUE(k == 5);
  EXPECT_TRUE(k < 6);
  // An int on the left works as well as on the right.
  EXPECT_TRUE(4 < k);
  EXPECT_FALSE(k != 5);
}

TEST(Cint, RoundsHalvesToEvenAndChecksTheRange) {
  struct Case {
    double input;
    Outcome expected;
  };
  // Exact halves go to the even neighbour (2.5→2, 3.5→4, -0.5→0), and other values go to the
  // nearest integer. 32767.5 rounds to 32768 and overflows, while -32768.5 rounds to -32768 and
  // fits. NaN and infinity overflow rather than mismatch.
  const Case cases[] = {
      {0.5, {"0"}},
      {1.5, {"2"}},
      {2.5, {"2"}},
      {3.5, {"4"}},
      {-0.5, {"0"}},
      {-1.5, {"-2"}},
      {-2.5, {"-2"}},
      {2.4999999, {"2"}},
      {2.5000001, {"3"}},
      {-7.6, {"-8"}},
      {32767.4, {"32767"}},
      {32767.5, overflow},  // rounds to 32768
      {-32768.5, {"-32768"}},
      {-32768.6, overflow},
      {1e10, overflow},
      {std::nan(""), overflow},
      {std::numeric_limits<double>::infinity(), overflow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome([&] { return cint(c.input); }), c.expected) << "CInt(" << c.input << ")";
}

TEST(Cint, ConvertsVariantsLikeTheMacroLanguage) {
  struct Case {
    Variant input;
    Outcome expected;
  };
  // Empty gives 0 and True gives -1. Text is trimmed and parsed as a decimal with an E or D
  // exponent, or as an &H or &O literal read as 16 bits: &HFFFF is -1, &H8000 is -32768, and
  // &H10000 overflows. Malformed text, error values, arrays and Missing raise a type mismatch.
  const Case cases[] = {
      {Variant(), {"0"}},
      {Variant(true), {"-1"}},
      {Variant(false), {"0"}},
      {Variant(std::int16_t{-7}), {"-7"}},
      {Variant(std::int32_t{40000}), overflow},
      {Variant(1.5f), {"2"}},
      {Variant(2.5), {"2"}},
      {Variant("3.5"), {"4"}},
      {Variant(" 2.5\t"), {"2"}},
      {Variant("-3"), {"-3"}},
      {Variant("+3"), {"3"}},
      {Variant("1e3"), {"1000"}},
      {Variant("1D2"), {"100"}},
      {Variant(".5"), {"0"}},
      {Variant("5."), {"5"}},
      {Variant("&H10"), {"16"}},
      {Variant("&hFFFF"), {"-1"}},
      {Variant("&H8000"), {"-32768"}},
      {Variant("&O17"), {"15"}},
      {Variant("&H10000"), overflow},  // a Long 65536
      {Variant("40000"), overflow},
      {Variant("1e999"), overflow},
      {Variant("abc"), mismatch},
      {Variant(""), mismatch},
      {Variant("."), mismatch},
      {Variant("1.2.3"), mismatch},
      {Variant("1e"), mismatch},
      {Variant("3 4"), mismatch},
      {Variant("0x10"), mismatch},
      {Variant("inf"), mismatch},
      {Variant("&H"), mismatch},
      {Variant("&HG"), mismatch},
      {Variant(automation::error_na), mismatch},
      {Variant(automation::Array(1, 2)), mismatch},
      {Variant::missing(), mismatch},
      {Variant(std::make_shared<Cell>()), {"2"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome([&] { return cint(c.input); }), c.expected) << "CInt(" << c.input << ")";
}

TEST(Cdbl, ReadsLongHexAndOctalAsThirtyTwoBitValues) {
  struct Case {
    const char* input;
    Outcome expected;
  };
  // cdbl reads &H and &O literals as 32-bit values, so &HFFFFFFFF is -1 and &H10000 is 65536; a
  // literal wider than 32 bits overflows.
  const Case cases[] = {
      {"&H10000", {"65536"}},
      {"&HFFFFFFFF", {"-1"}},
      {"&H100000000", overflow},
      {"&O177777", {"-1"}},
      {"&O200000", {"65536"}},
      {"-2.25E-1", {"-0.225"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome([&] { return cdbl(Variant(c.input)); }), c.expected) << "CDbl(\"" << c.input << "\")";
}

}  // namespace
}  // namespace vek
