/*
 * Runs the root search as a small state machine: run calls advance once per step, each call
 * guarded by the ErrorTrap, until a step returns done. RootSearch carries the state between steps:
 * the miss count, the sign and power of the next start value, and whether the coming seek starts
 * from a restart's 0.
 */
#include "onevar/seekroot.h"

#include <cmath>
#include <cstdint>

#include "core/error_trap.h"
#include "core/vb_integer.h"

namespace vek {

namespace {

using automation::Variant;

constexpr double first_start = 0.2;
constexpr double tolerance = 0.001;
constexpr std::int16_t most_misses = 10;
constexpr float last_power = 20;

class RootSearch {
 public:
  RootSearch(const host::Application& app, const host::Worksheet& sheet)
      : functions_(app.worksheet_function()), formula_(sheet.range("x1")), unknown_(sheet.range("y1")) {}

  void run() {
    Step step = Step::start;
    while (step != Step::done) {
      Step next = Step::done;
      // A failing host call in any step sends the search to restart_from_zero instead of ending
      // it.
      if (trap_.guard([&] { next = advance(step); })) {
        next = Step::restart_from_zero;
      }
      step = next;
    }
  }

 private:
  enum class Step : std::uint8_t { start, seek, restart_from_zero, try_start, next_start, give_up, done };

  Step advance(Step step) {
    switch (step) {
      case Step::start:
        unknown_.set_value(Variant(first_start));
        return Step::seek;
      case Step::seek:
        return seek();
      case Step::restart_from_zero:
        // With sign -1 the next walked start value has the negative exponent (-2)^(-Int(power)).
        sign_ = -1;
        unknown_.set_value(Variant(std::int16_t{0}));
        from_zero_ = true;
        return Step::try_start;
      case Step::try_start:
        // A start where the formula is an error value gives the goal seek
        // nothing to work from.
        if (functions_.is_number(formula_)) return Step::seek;
        from_zero_ = false;
        return Step::next_start;
      case Step::next_start:
        // From power 0 and sign -1: (-2)^0 = 1, then power 0.5 and sign 1 give (-2)^0 = 1, then
        // power 1 and sign -1 give -0.5, then power 1.5 gives -2.
        unknown_.set_value(Variant(std::pow(-2.0, static_cast<double>(std::floor(power_) * sign_.value()))));
        power_ += 0.5F;
        sign_ = -sign_;
        // The powers used run 0, 0.5, ..., 20, so this walk supplies at most 41 start values
        // across the whole search.
        return power_ > last_power ? Step::give_up : Step::try_start;
      case Step::give_up:
        unknown_.set_value(Variant(no_root_found));
        return Step::done;
      case Step::done:
        break;
    }
    return Step::done;
  }

  Step seek() {
    const bool started_from_zero = from_zero_;
    from_zero_ = false;
    // The goal seek changes y1, starting from its current value, until x1 reaches 0.
    formula_.goal_seek(Variant(std::int16_t{0}), unknown_);
    if (functions_.is_error(formula_)) {
      // The seek from 0 repeats itself exactly: without counting it, the
      // search would restart from 0 for ever.
      if (!started_from_zero) return Step::restart_from_zero;
      return count_miss();
    }
    if (std::fabs(cdbl(formula_.value())) < tolerance) return Step::done;
    // A miss always sets the next start value to the negative power.
    sign_ = -1;
    return count_miss();
  }

  Step count_miss() {
    ++misses_;
    // The tenth miss ends the search, whatever start value comes next.
    return misses_ >= most_misses ? Step::give_up : Step::next_start;
  }

  host::WorksheetFunction functions_;
  host::Range formula_;
  host::Range unknown_;
  ErrorTrap trap_;
  VbInteger misses_;
  VbInteger sign_;
  float power_ = 0;
  // Cleared by every seek, so only the first seek after a restart counts as from zero.
  bool from_zero_ = false;  // the coming seek starts from the 0 of a restart
};

}  // namespace

void seekroot(const host::Application& app, const host::Worksheet& sheet) { RootSearch(app, sheet).run(); }

}  // namespace vek
