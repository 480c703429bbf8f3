// Goal seek: the host's outcomes on roots, no root and error regions, and the
// rules on target and changing cells.
#include "engine/goal_seek.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/workbook.h"
#include "workbook_test_support.h"

namespace engine {
namespace {

using namespace workbook_testing;
using GoalSeekTest = WorkbookTest;

// Each case writes the start value into X1 and the formula into Y1, then seeks Y1 = goal by
// changing X1. Both cells must end as numbers, and X1 must lie within x_tolerance of the listed x.
// When a root is found, Y1 must also lie within goal_seek_tolerance of the goal. X1^2+1 has no
// real root, so found is false and x is expected near 0, where that function is smallest.
TEST_F(GoalSeekTest, OutcomesOnTheSheet) {
  const struct {
    const char* formula;
    double start, goal;
    bool found;
    double x, x_tolerance;
  } cases[] = {
      {"=X1^2-2", 0.2, 0, true, 1.41421356, 0.001},
      {"=X1^2-4", 0.2, 0, true, 2, 0.001},
      {"=X1^2+1", 0.2, 0, false, 0, 0.1},
      {"=SIN(X1)", 1, 0, true, 0, 0.001},
      {"=X1*3", 0, 7, true, 7.0 / 3, 0.001},
      {"=X1^0.5-2", -1, 0, true, 4, 0.01},  // starts where the formula is #NUM!
  };
  for (const auto& c : cases) {
    set("X1", num(c.start));
    formula("Y1", c.formula);
    const bool found = book.goal_seek({0, at("Y1")}, c.goal, {0, at("X1")});
    const Value x = value("X1");
    const Value y = value("Y1");
    ASSERT_TRUE(x.is_number() && y.is_number()) << c.formula << ": x " << show(x) << ", y " << show(y);
    EXPECT_EQ(found, c.found) << c.formula;
    EXPECT_NEAR(x.as_number(), c.x, c.x_tolerance) << c.formula;
    if (c.found) {
      EXPECT_LE(std::fabs(y.as_number() - c.goal), goal_seek_tolerance) << c.formula;
    }
  }
  // Without a root the cell stays at the point nearest the goal: x^2+1 near 1.
  set("X1", num(0.2));
  formula("Y1", "=X1^2+1");
  book.goal_seek({0, at("Y1")}, 0, {0, at("X1")});
  EXPECT_NEAR(value("Y1").as_number(), 1, 0.01);
}

// B1 = A1*A1-9 has roots at -3 and 3, and starting from 1 the seek must land near 3. The observer
// is registered before the call and must be told exactly once, with A1 alone as the area. C1 reads
// both cells, so it must agree with their final values to 1e-12.
TEST_F(GoalSeekTest, DependentsFollowAndTheChangeIsHeardOnce) {
  set("A1", num(1));
  formula("B1", "=A1*A1-9");
  formula("C1", "=B1+A1");
  int heard = 0;
  Area where;
  book.set_change_observer([&](int, const Area& a) {
    ++heard;
    where = a;
  });
  EXPECT_TRUE(book.goal_seek({0, at("B1")}, 0, {0, at("A1")}));
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(where, area("A1:A1"));
  EXPECT_NEAR(value("C1").as_number(), value("A1").as_number() + value("B1").as_number(), 1e-12);
  EXPECT_NEAR(value("A1").as_number(), 3, 0.001);
}

// A constant target (A1) throws ModelError, and so does a changing cell that holds a formula (B1).
// A changing cell the target does not read, C9, makes the seek return false instead of throwing.
// With B1 = A1*2 and goal 5, A1 ends at 2.5.
TEST_F(GoalSeekTest, TargetMustBeAFormulaAndChangingCellAConstant) {
  set("A1", num(1));
  formula("B1", "=A1*2");
  EXPECT_THROW(book.goal_seek({0, at("A1")}, 0, {0, at("C1")}), ModelError);
  EXPECT_THROW(book.goal_seek({0, at("B1")}, 0, {0, at("B1")}), ModelError);
  EXPECT_TRUE(book.goal_seek({0, at("B1")}, 5, {0, at("C9")}) == false);  // B1 does not read C9
  EXPECT_TRUE(book.goal_seek({0, at("B1")}, 5, {0, at("A1")}));
  EXPECT_NEAR(value("A1").as_number(), 2.5, 0.001);
}

// Calls seek_goal directly with functions that never reach 0: x^2+1, e^x+1, |x-3|+0.5 and
// floor(x)+0.5. Each result must report not found and must end at least as close to 0 as the start
// was. Each run must also use fewer than 8000 evaluations, which the lambda counts in calls.
TEST(SeekGoal, NeverLeavesAWorsePointThanItStartedFrom) {
  const struct {
    double (*f)(double);
    double start;
  } cases[] = {
      {[](double x) { return x * x + 1; }, 0.2},
      {[](double x) { return std::exp(x) + 1; }, 0},
      {[](double x) { return std::fabs(x - 3) + 0.5; }, -10},
      {[](double x) { return std::floor(x) + 0.5; }, 0.2},
  };
  for (const auto& c : cases) {
    int calls = 0;
    const GoalSeekResult r = seek_goal(
        [&](double x) -> std::optional<double> {
          ++calls;
          return c.f(x);
        },
        c.start, 0);
    EXPECT_FALSE(r.found) << "start " << c.start;
    EXPECT_LE(std::fabs(c.f(r.x)), std::fabs(c.f(c.start))) << "start " << c.start;
    EXPECT_LT(calls, 100 * 80) << "start " << c.start;
  }
}

}  // namespace
}  // namespace engine
