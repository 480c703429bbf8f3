// What a text typed into a cell becomes: a formula when it begins with "=" (a
// lone "=" stays text), otherwise a number, TRUE or FALSE, an error literal, or
// the text itself. A leading apostrophe keeps the rest as text. Dates are not
// recognised: "1/2" stays text.
#pragma once

#include <string_view>

#include "engine/value.h"

namespace engine {

struct TypedInput {
  bool is_formula = false;  // the text is a formula to parse
  Value constant;           // otherwise the constant (empty for "")
};

TypedInput interpret_typed_input(std::string_view text);

}  // namespace engine
