// Goal seek: find x with |f(x) - goal| <= 0.001 in at most 100 iterations.
//
// Each iteration takes a Newton step from the best point so far (slope by a
// small forward difference) and accepts the first of the step, its halves,
// and then the same on the other side, that brings f closer to the goal; a
// trial where f is not a number counts as worse, so the search steps back from
// it. When the slope is flat or no step helps, it probes further out on both
// sides. The best point only ever improves, so without a root (x^2 + 1) the
// search ends at the point nearest the goal.
#pragma once

#include <functional>
#include <optional>

namespace engine {

inline constexpr int goal_seek_max_iterations = 100;
inline constexpr double goal_seek_tolerance = 0.001;

struct GoalSeekResult {
  bool found = false;
  double x = 0;  // the best point: the last accepted one
};

// f(x): the target's value with the changing cell at x, or nullopt when it is
// not a number there.
using GoalSeekFunction = std::function<std::optional<double>(double x)>;

GoalSeekResult seek_goal(const GoalSeekFunction& f, double x0, double goal);

}  // namespace engine
