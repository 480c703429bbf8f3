/*
 * Reads and writes the 38-character braced form. Each pair of hex digits becomes one byte in text
 * order, so parse and to_string round-trip apart from letter case.
 */
#include "automation/class_id.h"

#include "automation/error.h"

namespace automation {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Positions of the dashes in "{8-4-4-4-12}".
constexpr bool is_dash_position(std::size_t i) { return i == 9 || i == 14 || i == 19 || i == 24; }

}  // namespace

ClassId ClassId::parse(std::string_view text) {
  const auto invalid = [&] {
    return AutomationError(codes::invalid_class_string, "invalid class id \"" + std::string(text) + "\"");
  };
  // 38 = 32 hex digits + 4 dashes + 2 braces.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') throw invalid();
  ClassId id;
  std::size_t byte = 0;
  // i runs over positions 1 to 36. The digit runs (1-8, 10-13, 15-18, 20-23, 25-36) all have even
  // length, so no pair straddles a dash and exactly 16 bytes are filled.
  for (std::size_t i = 1; i < 37;) {
    if (is_dash_position(i)) {
      if (text[i] != '-') throw invalid();
      ++i;
      continue;
    }
    const int high = hex_digit(text[i]);
    const int low = hex_digit(text[i + 1]);
    if (high < 0 || low < 0) throw invalid();
    // For example, "4F" gives 4 * 16 + 15 = 79.
    id.bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  return id;
}

std::string ClassId::to_string() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text = "{";
  for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
    // Dashes before bytes 4, 6, 8 and 10 give byte groups 4-2-2-2-6, which are the 8-4-4-4-12
    // digit groups.
    if (byte == 4 || byte == 6 || byte == 8 || byte == 10) text += '-';
    text += digits[bytes[byte] >> 4];
    text += digits[bytes[byte] & 15];
  }
  return text + "}";
}

}  // namespace automation
