// Automation errors: an HRESULT-like status code with a description, and the
// well-known codes that callers test for.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace automation {

// A status code in the layout of the component model's HRESULT: 0 is success,
// values with the top bit set are failures.
using Status = std::uint32_t;

namespace codes {
inline constexpr Status ok = 0;
inline constexpr Status ok_false = 1;  // success, answer "no" (DllCanUnloadNow)
inline constexpr Status unexpected = 0x8000FFFF;
inline constexpr Status failed = 0x80004005;
inline constexpr Status invalid_argument = 0x80070057;
inline constexpr Status module_not_found = 0x8007007E;
inline constexpr Status member_not_found = 0x80020003;
inline constexpr Status param_not_found = 0x80020004;  // unknown named argument
inline constexpr Status type_mismatch = 0x80020005;
inline constexpr Status unknown_name = 0x80020006;
inline constexpr Status no_named_args = 0x80020007;
inline constexpr Status exception = 0x80020009;
inline constexpr Status overflow = 0x8002000A;
inline constexpr Status bad_index = 0x8002000B;
inline constexpr Status bad_param_count = 0x8002000E;
inline constexpr Status param_not_optional = 0x8002000F;
inline constexpr Status disconnected = 0x80010108;  // the object's server has gone
inline constexpr Status invalid_data = 0x8001010F;  // malformed channel message
inline constexpr Status registry_read = 0x80040150;
inline constexpr Status registry_write = 0x80040151;
inline constexpr Status registry_invalid = 0x80040153;
inline constexpr Status class_not_registered = 0x80040154;
inline constexpr Status class_not_available = 0x80040111;
inline constexpr Status invalid_class_string = 0x800401F3;
inline constexpr Status operation_unavailable = 0x800401E3;  // no such running object
inline constexpr Status error_in_dll = 0x800401F9;
inline constexpr Status server_exec_failure = 0x80080005;
// The macro language's run-time errors n travel as 0x800A0000 + n; the
// spreadsheet's "Application-defined or object-defined error" is 1004.
inline constexpr Status application_defined = 0x800A03EC;
inline constexpr Status object_required = 0x800A01A8;  // 424
}  // namespace codes

// The status that carries the macro language's run-time error `number`.
constexpr Status runtime_error_status(std::uint16_t number) { return 0x800A0000u | number; }

inline constexpr bool succeeded(Status s) { return (s & 0x80000000u) == 0; }

// A failed automation call. what() reads "description (0x80020003)".
class AutomationError : public std::runtime_error {
 public:
  AutomationError(Status code, std::string description);
  ~AutomationError() override;

  Status code() const { return code_; }
  const std::string& description() const { return description_; }

 private:
  Status code_;
  std::string description_;
};

// "0x80020003".
std::string status_text(Status s);

// The error information of the last failed library entry point on this thread,
// like the component model's error-info object: an entry point that returns a
// failure status records its description here, and its caller takes it.
void set_error_info(std::string description);
std::string take_error_info();

}  // namespace automation
