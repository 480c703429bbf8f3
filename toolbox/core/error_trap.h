// A method's one error trap, as the macro language's "On Error GoTo": armed
// when the method starts, it catches the first failure of the code it guards,
// and is disarmed from then on, so that any later failure passes to the
// method's caller.
//
//   ErrorTrap trap;
//   std::int16_t q = 0;
//   if (trap.guard([&] { ... q = i; translate(...); ... })) {
//     sheet.range("b10").set_value(message naming q);
//     return;
//   }
//
// A goal seek that recovers and tries again guards each attempt with the same
// trap: the first failure comes back, the second one is raised.
#pragma once

#include <exception>
#include <optional>
#include <utility>

#include "automation/error.h"

namespace vek {

class ErrorTrap {
 public:
  // Runs `body`. While armed, a failure in it disarms the trap and is
  // returned; once disarmed, a failure is raised to the caller. Anything
  // thrown that is not an AutomationError comes back as one with the code
  // automation::codes::exception.
  template <class Body>
  std::optional<automation::AutomationError> guard(Body&& body) {
    if (!armed_) {
      std::forward<Body>(body)();
      return std::nullopt;
    }
    try {
      std::forward<Body>(body)();
      return std::nullopt;
    } catch (const automation::AutomationError& e) {
      armed_ = false;
      return e;
    } catch (const std::exception& e) {
      armed_ = false;
      return automation::AutomationError(automation::codes::exception, e.what());
    }
  }

  bool armed() const { return armed_; }

 private:
  bool armed_ = true;
};

}  // namespace vek
