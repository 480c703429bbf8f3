/*
 * Turns the text typed into a cell into either a formula marker or a constant Value. The forms are
 * tried in a fixed order, and the first that fits wins.
 */
#include "engine/typed_input.h"

#include <string>

namespace engine {
namespace {

// Typed numbers keep only 15 significant digits, cut rather than rounded
// (12345678901234567 is stored as 12345678901234500).
std::string cut_to_15_digits(std::string_view text) {
  std::string out;
  int significant = 0;
  bool in_exponent = false;
  for (char c : text) {
    if (c == 'e' || c == 'E') in_exponent = true;
    if (!in_exponent && c >= '0' && c <= '9') {
      // Leading zeros are not significant. After the 15th significant digit each mantissa digit
      // becomes 0, while the point and any exponent pass through unchanged.
      if (significant > 0 || c != '0') ++significant;
      if (significant > 15) c = '0';
    }
    out += c;
  }
  return out;
}

}  // namespace

TypedInput interpret_typed_input(std::string_view text) {
  // A lone = falls through, and since no later test accepts it, it ends as the text =.
  if (text.size() > 1 && text.front() == '=') return {true, Value()};
  if (text.empty()) return {};
  // A lone apostrophe gives empty text, not an empty cell.
  if (text.front() == '\'') return {false, Value::text(std::string(text.substr(1)))};
  // Only the number test sees the cut text. The later checks and the text result use the original.
  if (auto number = parse_number(cut_to_15_digits(text))) return {false, Value::number(*number)};
  if (compare_text_ci(text, "TRUE") == 0) return {false, Value::boolean(true)};
  if (compare_text_ci(text, "FALSE") == 0) return {false, Value::boolean(false)};
  if (auto error = parse_error_text(text)) return {false, Value::error(*error)};
  return {false, Value::text(std::string(text))};
}

}  // namespace engine
