/*
 * Finds an x where f(x) lies within goal_seek_tolerance of the goal by keeping one best Point and
 * replacing it only with a trial whose distance is strictly smaller. seek_goal probes outward
 * first when f is not a number at x0. Each iteration then asks Search for a Newton step, tries it
 * and its halves on one side and then the other through try_step, and falls back to probe. It
 * stops at the tolerance, after goal_seek_max_iterations, or when no trial improves. Every
 * evaluation goes through at(), which turns non-finite inputs and results into invalid points.
 */
#include "engine/goal_seek.h"

#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr int max_halvings = 30;
// Multiples of max(|x|, 1), nearest first, so the closest improving point on this growing scale is
// taken; at x = 50 the first trials are 50.05 and 49.95.
constexpr double probe_scales[] = {1e-3, 1e-2, 1e-1, 1, 10, 100, 1000};

struct Point {
  double x = 0;
  double residual = 0;  // f(x) - goal
  bool valid = false;   // f(x) is a number
  // An invalid point is infinitely far, so any valid trial beats it and one invalid point never
  // replaces another.
  double distance() const { return valid ? std::fabs(residual) : std::numeric_limits<double>::infinity(); }
};

class Search {
 public:
  Search(const GoalSeekFunction& f, double goal) : f_(f), goal_(goal) {}

  Point at(double x) const {
    if (!std::isfinite(x)) return {x, 0, false};
    const std::optional<double> y = f_(x);
    if (!y || !std::isfinite(*y)) return {x, 0, false};
    return {x, *y - goal_, true};
  }

  // Tries best.x + step, then halves of it; true (and best moved) on the first
  // point closer to the goal.
  bool try_step(Point& best, double step) const {
    for (int i = 0; i <= max_halvings; ++i, step /= 2) {
      // The step has become too small to change x in double precision, and further halving cannot
      // help.
      if (best.x + step == best.x) return false;
      const Point trial = at(best.x + step);
      if (trial.distance() < best.distance()) {
        best = trial;
        return true;
      }
    }
    return false;
  }

  // Tries points further and further out on both sides.
  bool probe(Point& best) const {
    const double scale = std::max(std::fabs(best.x), 1.0);
    for (double s : probe_scales) {
      for (double direction : {1.0, -1.0}) {
        const Point trial = at(best.x + direction * s * scale);
        if (trial.distance() < best.distance()) {
          best = trial;
          return true;
        }
      }
    }
    return false;
  }

  // A Newton step from best, or nullopt when the slope is flat or unknown.
  std::optional<double> newton_step(const Point& best) const {
    // The difference is scaled to |x| so it is not lost to rounding at large x; when f is not a
    // number just above x, a backward difference is used instead.
    double h = 1e-7 * std::max(std::fabs(best.x), 1.0);
    Point near = at(best.x + h);
    if (!near.valid) {
      h = -h;
      near = at(best.x + h);
    }
    if (!near.valid) return std::nullopt;
    const double slope = (near.residual - best.residual) / h;
    if (slope == 0 || !std::isfinite(slope)) return std::nullopt;
    const double step = -best.residual / slope;
    if (!std::isfinite(step)) return std::nullopt;
    return step;
  }

 private:
  const GoalSeekFunction& f_;
  double goal_;
};

}  // namespace

GoalSeekResult seek_goal(const GoalSeekFunction& f, double x0, double goal) {
  const Search search(f, goal);
  Point best = search.at(x0);
  if (!best.valid) search.probe(best);
  for (int iteration = 0; iteration < goal_seek_max_iterations; ++iteration) {
    // Checked before stepping, so a start that already meets the tolerance returns unchanged.
    if (best.valid && best.distance() <= goal_seek_tolerance) return {true, best.x};
    const std::optional<double> step = best.valid ? search.newton_step(best) : std::nullopt;
    // Short-circuit order: the negative step is tried only if the positive one and all its halves
    // fail, and probe only if both fail or there is no Newton step.
    const bool moved = (step && (search.try_step(best, *step) || search.try_step(best, -*step))) || search.probe(best);
    if (!moved) break;
  }
  // Recomputed because the loop can also end by running out of iterations or by the break.
  return {best.valid && best.distance() <= goal_seek_tolerance, best.x};
}

}  // namespace engine
