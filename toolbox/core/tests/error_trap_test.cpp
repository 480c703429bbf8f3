// The one error trap of a method: it catches the first failure only.
#include "core/error_trap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace vek {
namespace {

using automation::AutomationError;

TEST(ErrorTrap, CatchesTheFirstFailureAndIsThenDisarmed) {
  ErrorTrap trap;
  std::vector<int> reached;
  EXPECT_FALSE(trap.guard([&] { reached.push_back(1); }));
  EXPECT_TRUE(trap.armed()) << "a body that succeeds leaves the trap armed";

  const auto first = trap.guard([&] {
    reached.push_back(2);
    throw AutomationError(automation::codes::application_defined, "the formula is refused");
  });
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code(), automation::codes::application_defined);
  EXPECT_EQ(first->description(), "the formula is refused");
  EXPECT_FALSE(trap.armed());

  // Disarmed: code still runs, and its failure reaches the caller.
  EXPECT_FALSE(trap.guard([&] { reached.push_back(3); }));
  try {
    trap.guard([&] { throw AutomationError(automation::runtime_error_status(6), "overflow"); });
    ADD_FAILURE() << "a second failure was caught";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.code(), automation::runtime_error_status(6));
  }
  EXPECT_EQ(reached, (std::vector<int>{1, 2, 3}));
}

TEST(ErrorTrap, AnyExceptionCountsAsAFailure) {
  ErrorTrap trap;
  const auto failure = trap.guard([] { throw std::out_of_range("index beyond 5"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), automation::codes::exception);
  EXPECT_EQ(failure->description(), "index beyond 5");
  EXPECT_THROW(trap.guard([] { throw std::out_of_range("again"); }), std::out_of_range);
}

// The goal seeks' shape: attempts in a loop under one trap, where the first
// failing attempt is recovered from and a later one ends the search.
TEST(ErrorTrap, ALoopOfAttemptsRecoversOnce) {
  ErrorTrap trap;
  int attempts = 0;
  int recoveries = 0;
  const auto search = [&] {
    for (;;) {
      if (trap.guard([&] {
            ++attempts;
            throw AutomationError(automation::codes::application_defined, "goal seek failed");
          }))
        ++recoveries;
    }
  };
  EXPECT_THROW(search(), AutomationError);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(recoveries, 1);
}

}  // namespace
}  // namespace vek
