/*
 * Tests the running-object table. register_active ties a ProgID, matched in any case, to a shared
 * object and returns a cookie. get_active_object finds a live registration, and revoke_active
 * removes one by its cookie. Dummy's members do nothing, because only object identity is checked.
 */
#include "automation/running_objects.h"

#include <gtest/gtest.h>

#include "automation/error.h"

namespace automation {
namespace {

class Dummy : public Dispatch {
 public:
  DispId id_of_name(std::string_view) override { return 0; }
  Variant invoke(DispId, InvokeKind, std::span<const Variant>, std::span<const NamedArg>) override { return {}; }
};

// Returns ok when the lookup found an object, and the error code otherwise.
Status lookup_error(std::string_view prog_id) {
  try {
    get_active_object(prog_id);
  } catch (const AutomationError& e) {
    return e.code();
  }
  return codes::ok;
}

// The same name in different case gets a distinct cookie. Lookups return the first registration
// until it is revoked, and revoking the same cookie twice returns false.
TEST(RunningObjects, TheEarliestRegistrationAnswersUntilRevoked) {
  const auto first = std::make_shared<Dummy>();
  const auto second = std::make_shared<Dummy>();
  EXPECT_EQ(lookup_error("Test.Running"), codes::operation_unavailable);
  const auto first_cookie = register_active("Test.Running", first);
  const auto second_cookie = register_active("test.RUNNING", second);
  EXPECT_NE(first_cookie, second_cookie);
  EXPECT_EQ(get_active_object("TEST.running"), first);
  EXPECT_TRUE(revoke_active(first_cookie));
  EXPECT_FALSE(revoke_active(first_cookie));
  EXPECT_EQ(get_active_object("Test.Running"), second);
  EXPECT_TRUE(revoke_active(second_cookie));
  EXPECT_EQ(lookup_error("Test.Running"), codes::operation_unavailable);
}

// After the test's own reference is moved in, the table's reference alone keeps the object alive.
TEST(RunningObjects, HoldsItsObjectUntilRevoked) {
  auto object = std::make_shared<Dummy>();
  const std::weak_ptr<Dummy> watch = object;
  const auto cookie = register_active("Test.Held", std::move(object));
  EXPECT_FALSE(watch.expired());
  revoke_active(cookie);
  EXPECT_TRUE(watch.expired());
}

TEST(RunningObjects, RefusesAnEmptyProgIdOrNothing) {
  EXPECT_THROW(register_active("", std::make_shared<Dummy>()), AutomationError);
  EXPECT_THROW(register_active("Test.Nothing", nullptr), AutomationError);
  EXPECT_EQ(lookup_error("Test.Nothing"), codes::operation_unavailable);
}

}  // namespace
}  // namespace automation
