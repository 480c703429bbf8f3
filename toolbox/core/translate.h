// translate: mathematics typed as in a school book (2x+3y=12, sin30,
// 3(x-1)=y) turned into the text of a host formula whose value is the
// expression, or for an equation its left side minus its right side
// (=2*b50+3*b51-(12)).
//
// Blanks are removed. Unknowns (a letter and the digits right after it)
// become cell references through the caller's unknownref; "*" is written
// before an unknown, a "(" or a function name that follows a digit, a letter
// or ")"; the fifteen function names ACOS ASIN ATAN PI() COS SIN TAN ABS EXP
// LOG INT LN FACT RADIANS DEGREES are recognised in any case and written in
// capitals ("ABS" not before an "i": absinx is a*b*SIN(x)), and a number or
// unknown right after one is put in parentheses; "[" "{" and "]" "}" become
// round brackets; a leading "-" before an operand becomes "-1*". Characters
// outside ASCII letters, digits and "." are copied. The translation starts
// afresh for every text; only unknownref's list lives across texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/vb_integer.h"

namespace vek {

// The cell reference for an unknown's name. It may stop the translation by
// raising (a sixth distinct unknown, a second one where one is allowed).
using UnknownRef = std::function<std::string(std::string_view name)>;

// What "=", "<" and ">" do.
enum class RelationSigns : std::uint8_t {
  equation,    // "=" becomes "-(": the left side minus the right side
  inequality,  // "<" and ">" become "-("; an "=" beside "<", "=" or ">" is dropped
               // unless it is the last character; any other "=" is copied
  none,        // copied like any other character
};

// How the automatic parenthesis around a function's argument behaves.
enum class ArgumentParens : std::uint8_t {
  // Opens before the first digit or letter after the name, even after an
  // explicit "(" (sin(30) gives SIN((30))); closes after that one number or
  // that one unknown (sin2x gives SIN(2)*x).
  one_operand,
  // Opens only right after a name, PI() too (sin(x) gives SIN(x)); closes before the
  // next character outside digits and letters, or at the end (sin2x gives
  // SIN(2*x)); PI() followed by a letter multiplies it (pi()r gives PI()*(r)).
  to_separator,
};

struct TranslateRules {
  RelationSigns signs = RelationSigns::equation;
  bool final_paren = true;  // append the ")" that closes the "-(" of the sign
  ArgumentParens argument = ArgumentParens::one_operand;
};

// The equation form (the linear-system and one-unknown equation tools).
inline constexpr TranslateRules equation_rules{};
// The inequality form.
inline constexpr TranslateRules inequality_rules{RelationSigns::inequality, true, ArgumentParens::one_operand};
// The algebraic-expression form.
inline constexpr TranslateRules expression_rules{RelationSigns::none, false, ArgumentParens::to_separator};

// The inequality's sign, from the inequality form: relcode 4 for "<" and 7 for
// ">" (the last one met), flipcode the other of the two, eqflag 2 when an "="
// was dropped beside a sign. 0 where the text had none.
struct Relation {
  VbInteger relcode;
  VbInteger flipcode;
  VbInteger eqflag;
};

struct Translation {
  std::string formula;
  Relation relation;
};

// Translates one UTF-8 text. Positions count characters (code points); a byte
// that is not valid UTF-8 is copied as a character of its own. Raises what
// unknownref raises, and vb_overflow when a 16-bit working position would
// pass 32767 (texts of some 32760 characters and more, blanks removed).
//   translate("2x+3y=12", equation_rules, unknownref).formula == "=2*b50+3*b51-(12)"
Translation translate(std::string_view text, const TranslateRules& rules, const UnknownRef& unknownref);

}  // namespace vek
