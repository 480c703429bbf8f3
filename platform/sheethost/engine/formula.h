// Parsed formulas of the formula language. A Formula is immutable and independent
// of the cell that holds it: relative references are stored as offsets, so one
// Formula object serves every cell of a filled range, and copying or sorting a
// formula cell moves it without re-parsing.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/a1_address.h"
#include "engine/eval_context.h"
#include "engine/value.h"

namespace engine {

// A formula text the parser refuses: unbalanced brackets, a missing or trailing
// operator, an unknown token, nesting deeper than max_nesting. Nothing is
// auto-closed.
class FormulaSyntaxError : public std::runtime_error {
 public:
  FormulaSyntaxError(const std::string& message, int position)
      : std::runtime_error(message), position_(position) {}
  int position() const { return position_; }  // 0-based character index
 private:
  int position_;
};

inline constexpr int max_nesting = 64;

struct ParseOptions {
  // Sheet index of a sheet name written in a reference ("Sheet1!A1"), -1 when
  // unknown; such a reference evaluates to #REF!.
  std::function<int(std::string_view)> sheet_index;
  // Renders a sheet index back for text().
  std::function<std::string(int)> sheet_name;
};

class Formula {
 public:
  virtual ~Formula() = default;

  // The formula's text as it reads in the cell at `at`, with the leading "=",
  // functions and references in upper case ("=C50*2"). A relative reference
  // that falls off the sheet at `at` reads "#REF!".
  virtual std::string text(const EvalPosition& at, const ParseOptions& options) const = 0;

  // Evaluates at `at`. A result that is a reference is dereferenced; the
  // result may be an array.
  virtual Value evaluate(EvalContext& context, const EvalPosition& at) const = 0;
  // Evaluates keeping a reference result (for defined names and OFFSET-style use).
  virtual Operand evaluate_operand(EvalContext& context, const EvalPosition& at) const = 0;

  // Calls visit for every reference written in the formula, resolved at `at`
  // (references off the sheet are skipped).
  virtual void for_each_reference(const EvalPosition& at,
                                  const std::function<void(int sheet, const Area&)>& visit) const = 0;
  // Calls visit for every defined name the formula uses.
  virtual void for_each_name(const std::function<void(std::string_view)>& visit) const = 0;
  // True when the formula calls a volatile function (OFFSET, INDIRECT, EVALUATE, NOW ...).
  virtual bool is_volatile() const = 0;
};

// Parses a formula text that starts with "=" as if typed into the cell `origin`
// of the sheet `sheet`. Throws FormulaSyntaxError.
std::shared_ptr<const Formula> parse_formula(std::string_view text, const EvalPosition& origin,
                                             const ParseOptions& options);

}  // namespace engine
