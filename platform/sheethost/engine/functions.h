// The functions of the formula language, one registry row each. The evaluator
// looks a name up here and calls it with lazily evaluated arguments.
#pragma once

#include <string_view>

#include "engine/eval_context.h"
#include "engine/value.h"

namespace engine {

// The arguments of one call, as the evaluator offers them to a function.
class FunctionArgs {
 public:
  virtual ~FunctionArgs() = default;
  virtual int count() const = 0;
  // True for an argument left empty, as the third of IF(c,1,).
  virtual bool is_missing(int index) const = 0;
  // Evaluates argument `index` (0-based); only the arguments asked for are
  // evaluated, so IF evaluates just the branch it takes.
  virtual Operand operand(int index) = 0;
  virtual EvalContext& context() = 0;
  virtual const EvalPosition& position() const = 0;
};

struct FunctionSpec {
  std::string_view name;  // upper case
  int min_args = 0;
  int max_args = 0;  // -1: no limit beyond the language's 255
  bool is_volatile = false;
  Operand (*call)(FunctionArgs& args) = nullptr;
};

// The function of that name (case-insensitive), or null for an unknown name,
// which the evaluator turns into #NAME?.
const FunctionSpec* find_function(std::string_view name);

}  // namespace engine
