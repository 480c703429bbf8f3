/*
 * Parses a COUNTIF/SUMIF-style criterion once into an operator, an operand and, for plain text, a
 * wildcard pattern, and then tests cells against it. The constructor strips a leading comparison
 * and reads what remains as a number, an error, a Boolean or a text, in that order. matches sends
 * eq and ne to equals and the four orderings to ordered. blank_only_ tells a bare "" apart from a
 * written "=" or "<>".
 */
#include "engine/criteria.h"

#include <array>
#include <string_view>
#include <utility>

namespace engine {

Criterion::Criterion(const Value& criterion) {
  if (criterion.is_empty()) {
    operand_ = Value::number(0);
    return;
  }
  if (!criterion.is_text()) {
    operand_ = criterion;
    return;
  }
  std::string_view text = criterion.as_text();
  // Two-character prefixes are listed first so that "<=5" is not read as "<" followed by "=5".
  static constexpr std::array<std::pair<std::string_view, Op>, 6> prefixes = {
      {{"<=", Op::le}, {">=", Op::ge}, {"<>", Op::ne}, {"<", Op::lt}, {">", Op::gt}, {"=", Op::eq}}};
  bool written_op = false;
  for (const auto& [prefix, op] : prefixes)
    if (text.starts_with(prefix)) {
      op_ = op;
      text.remove_prefix(prefix.size());
      written_op = true;
      break;
    }
  if (text.empty()) {
    // "=" and "<>" look at emptiness only; a bare "" also takes texts ""
    blank_only_ = written_op;
    operand_ = Value::text("");
  } else if (const auto number = parse_number(text)) {
    operand_ = Value::number(*number);
  } else if (const auto error = parse_error_text(text)) {
    operand_ = Value::error(*error);
  } else if (compare_text_ci(text, "TRUE") == 0 || compare_text_ci(text, "FALSE") == 0) {
    operand_ = Value::boolean(compare_text_ci(text, "TRUE") == 0);
  } else {
    operand_ = Value::text(std::string(text));
    // Only a plain-text operand gets a pattern; operand_ keeps the raw text for the ordered
    // comparisons.
    pattern_.emplace(decode_utf8(text));
  }
}

bool Criterion::matches(const Value& cell) const {
  switch (op_) {
    case Op::eq: return equals(cell);
    case Op::ne: return !equals(cell);
    default: return ordered(cell);
  }
}

bool Criterion::equals(const Value& cell) const {
  // An empty-text operand always matches empty cells, but a text "" cell counts only when no
  // operator was written: "" matches it, while "=" does not.
  if (operand_.is_text() && operand_.as_text().empty())
    return cell.is_empty() || (!blank_only_ && cell.is_text() && cell.as_text().empty());
  if (cell.is_empty()) return false;
  if (operand_.is_number()) {
    if (cell.is_number()) return compare(cell, operand_) == 0;
    if (!cell.is_text()) return false;
    // A numeric operand also matches a text cell that parses to the same number, so 3 matches the
    // text "3".
    const auto number = parse_number(cell.as_text());
    return number && compare(Value::number(*number), operand_) == 0;
  }
  if (pattern_) return cell.is_text() && pattern_->matches(decode_utf8(cell.as_text()));
  if (operand_.is_error()) return cell.is_error() && cell.as_error() == operand_.as_error();
  return cell.kind() == operand_.kind() && compare(cell, operand_) == 0;
}

// <, <=, >, >= compare only cells of the operand's kind: numbers with numbers,
// texts with texts, Booleans with Booleans.
bool Criterion::ordered(const Value& cell) const {
  // Errors never satisfy an ordering, even when the operand is an error of the same kind.
  if (cell.kind() != operand_.kind() || cell.is_error()) return false;
  const int c = compare(cell, operand_);
  switch (op_) {
    case Op::lt: return c < 0;
    case Op::le: return c <= 0;
    case Op::gt: return c > 0;
    case Op::ge: return c >= 0;
    default: return false;
  }
}

}  // namespace engine
