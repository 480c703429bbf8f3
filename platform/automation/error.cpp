/*
 * Builds AutomationError's message, formats status codes as hex, and keeps the per-thread
 * description slot that library entry points fill and callers take.
 */
#include "automation/error.h"

#include <cstdio>
#include <utility>

namespace automation {

namespace {
// Per thread, so a failure recorded on one thread is taken only by a caller on that same thread.
thread_local std::string last_error_info;
}

// what() is built once, for example "object variable is Nothing (0x800A01A8)", while description()
// keeps the bare text.
AutomationError::AutomationError(Status code, std::string description)
    : std::runtime_error(description + " (" + status_text(code) + ")"),
      code_(code),
      description_(std::move(description)) {}

AutomationError::~AutomationError() = default;

std::string status_text(Status s) {
  char text[16];
  // Eight upper-case digits with zero padding: 1 gives "0x00000001", which fits the buffer with
  // room to spare.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(s));
  return text;
}

void set_error_info(std::string description) { last_error_info = std::move(description); }

// The slot is left empty, so a second take returns an empty string.
std::string take_error_info() { return std::exchange(last_error_info, {}); }

}  // namespace automation
