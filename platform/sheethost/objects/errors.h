// Failures of the object model. Handlers raise ObjectError; the guard around
// every member turns it (and anything else thrown beneath, engine errors
// included) into an AutomationError whose description names the member, so
// nothing crosses the automation boundary uncaught.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "automation/error.h"

namespace sheethost::objects {

class ObjectError : public std::runtime_error {
 public:
  ObjectError(automation::Status code, const std::string& message) : std::runtime_error(message), code_(code) {}
  automation::Status code() const { return code_; }

 private:
  automation::Status code_;
};

// The spreadsheet's "Application-defined or object-defined error" (1004), the
// code of every refused operation.
[[noreturn]] void fail(const std::string& message);
[[noreturn]] void fail(automation::Status code, const std::string& message);

// "Subscript out of range" (9): a missing item of a collection.
inline constexpr automation::Status subscript_out_of_range = automation::runtime_error_status(9);

// Rethrows the exception in flight as an AutomationError described as
// "Object.Member: what went wrong". Call only inside a catch block.
[[noreturn]] void rethrow_as_automation_error(std::string_view object, std::string_view member);

}  // namespace sheethost::objects
