// qbys: the divisors of m in slots from 1, empty elsewhere.
#include "onevar/qbys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/conversion.h"
#include "core/romvek.h"
#include "host_fixture.h"

namespace vek {
namespace {

using automation::Variant;
using vek::testing::show;

// The filled slots from 1, as text; a slot's kind must be Integer for slot 1
// and Long after it, and at least one empty slot must end the array.
std::string listed(const Variant& result) {
  // The result is a one-column array whose row 0 stays empty; the divisors start at row 1.
  const automation::Array& slots = result.as_array();
  EXPECT_EQ(slots.cols(), 1u);
  EXPECT_TRUE(slots.at(0, 0).is_empty());
  std::string out;
  std::int32_t slot = 1;
  // Reading stops at the first empty slot; 12 reads "1 2 3 4 6 12".
  for (; slot < static_cast<std::int32_t>(slots.rows()) && !slots.at(slot, 0).is_empty(); ++slot) {
    // Slot 1 must hold a 16-bit integer and every later slot a 32-bit one.
    const Variant::Kind expected = slot == 1 ? Variant::Kind::int16 : Variant::Kind::int32;
    EXPECT_EQ(slots.at(slot, 0).kind(), expected) << "slot " << slot;
    out += (out.empty() ? "" : " ") + automation::to_text(slots.at(slot, 0));
  }
  EXPECT_LT(slot, static_cast<std::int32_t>(slots.rows())) << "no empty slot after the list";
  // Every slot after the first empty one must be empty too, so nothing follows the list.
  for (; slot < static_cast<std::int32_t>(slots.rows()); ++slot) {
    if (!slots.at(slot, 0).is_empty()) ADD_FAILURE() << "slot " << slot << " after the list holds a value";
  }
  return out;
}

TEST(Qbys, ListsTheDivisorsAscendingFromSlotOne) {
  romvek self;
  const struct {
    std::int32_t m;
    const char* divisors;
  } cases[] = {
      {12, "1 2 3 4 6 12"},
      {7, "1 7"},
      {1, "1"},
      {2, "1 2"},
      {4, "1 2 4"},
      {36, "1 2 3 4 6 9 12 18 36"},
      {97, "1 97"},
      {1024, "1 2 4 8 16 32 64 128 256 512 1024"},
      {-12, "1 -12"},
      {2147483647, "1 2147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(qbys(self, c.m)), c.divisors) << "qbys(" << c.m << ")";
}

TEST(Qbys, ZeroGivesEmptyAndLargeValuesListEveryDivisor) {
  romvek self;
  // Zero has no divisor list: the result is an empty Variant, not an array.
  EXPECT_TRUE(qbys(self, 0).is_empty()) << show(qbys(self, 0));
  // 720720 = 2^4 3^2 5 7 11 13: 240 divisors.
  const Variant result = qbys(self, 720720);
  const automation::Array& slots = result.as_array();
  std::int32_t count = 0;
  double previous = 0;
  // The loop relies on an empty slot closing the list; each value must exceed the previous one and
  // divide 720720, and the last must be 720720 itself.
  for (std::int32_t slot = 1; !slots.at(slot, 0).is_empty(); ++slot, ++count) {
    const double d = automation::to_double(slots.at(slot, 0));
    EXPECT_GT(d, previous);
    EXPECT_EQ(720720 % static_cast<std::int32_t>(d), 0) << d;
    previous = d;
  }
  EXPECT_EQ(count, 240);
  EXPECT_EQ(previous, 720720);
}

}  // namespace
}  // namespace vek
