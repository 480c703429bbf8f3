// The criteria of COUNTIF and SUMIF: a value to equal, or a text with an optional
// comparison in front (">2", "<>", "=abc", "a*").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/text_support.h"
#include "engine/value.h"

namespace engine {

class Criterion {
 public:
  // A criterion of any kind: a number (3 also matches the text "3"), a Boolean,
  // an error, a text; an empty criterion cell means 0.
  explicit Criterion(const Value& criterion);

  // Whether a cell's value satisfies the criterion:
  //   3 or "3"   numbers equal to 3 and texts that read as 3
  //   ">2"       numbers only; ">b" texts only, ignoring case
  //   "a*"       texts matching the wildcards, ignoring case
  //   ""         empty cells and texts ""; "=" empty cells only
  //   "<>"       every non-empty cell; "<>x" every cell that "=x" does not match
  bool matches(const Value& cell) const;

 private:
  enum class Op : std::uint8_t { eq, ne, lt, le, gt, ge };
  bool equals(const Value& cell) const;
  bool ordered(const Value& cell) const;

  Op op_ = Op::eq;
  bool blank_only_ = false;  // "=" and "<>": a text "" is not empty
  Value operand_;            // number, text, Boolean or error; text "" for "" and "<>"
  std::optional<WildcardPattern> pattern_;
};

}  // namespace engine
