// Class identifiers: the 128-bit ids that name a creatable class, written
// "{12345678-9ABC-DEF0-1234-56789ABCDEF0}".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace automation {

struct ClassId {
  std::array<std::uint8_t, 16> bytes{};

  // Reads the braced form (either letter case). Raises AutomationError
  // invalid_class_string otherwise.
  static ClassId parse(std::string_view text);
  // The braced form in upper case.
  std::string to_string() const;

  friend auto operator<=>(const ClassId&, const ClassId&) = default;
};

}  // namespace automation
