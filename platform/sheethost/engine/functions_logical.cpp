// Logical and information functions: IF ... CHOOSE.
#include <cmath>

#include "engine/function_support.h"

namespace engine {
namespace {

// A branch of IF or CHOOSE, unevaluated until taken; one left empty, as in
// IF(c,1,), is 0 and one not written at all is FALSE.
Operand branch(FunctionArgs& args, int index) {
  // A branch index at or past the argument count means the branch was not written, so IF(FALSE,1)
  // asks for index 2 with a count of 2 and yields FALSE.
  if (index >= args.count()) return Value::boolean(false);
  if (args.is_missing(index)) return Value::number(0);
  return args.operand(index);
}

// Resolves a branch to a plain Value, dereferencing a reference branch. The array paths use it
// because each element may take either branch, so every branch must be evaluated up front.
Value branch_value(FunctionArgs& args, int index) {
  Operand operand = branch(args, index);
  if (Value* v = std::get_if<Value>(&operand)) return std::move(*v);
  return dereference(args.context(), std::get<Reference>(operand));
}

// Only the branch taken is evaluated; an array condition chooses element by element.
Operand if_function(FunctionArgs& args) {
  const Value condition = argument_value(args, 0);
  if (!condition.is_array()) {
    const auto taken = to_boolean(condition);
    if (const Error* e = std::get_if<Error>(&taken)) return Value::error(*e);
    // The Operand is returned as it stands, so a reference branch stays a reference and the branch
    // not taken is never evaluated.
    return branch(args, std::get<bool>(taken) ? 1 : 2);
  }
  // Element 0 of each span handed to the callback is the condition, and 1 and 2 are the branches.
  const Value values[] = {condition, branch_value(args, 1), branch_value(args, 2)};
  return lift(values, [](std::span<const Value> v) {
    const auto taken = to_boolean(v[0]);
    if (const Error* e = std::get_if<Error>(&taken)) return Value::error(*e);
    return std::get<bool>(taken) ? v[1] : v[2];
  });
}

Operand if_error(FunctionArgs& args) {
  const Value value = argument_value(args, 0);
  // For a non-array, an error takes the fallback; anything else returns operand 0 as given,
  // keeping a reference a reference. The fallback may be left empty, which gives 0.
  if (!value.is_array()) return value.is_error() ? branch(args, 1) : args.operand(0);
  const bool any_error = std::any_of(value.as_array().cells.begin(), value.as_array().cells.end(),
                                     [](const Value& v) { return v.is_error(); });
  // With no error element the array is returned unchanged and the fallback is never evaluated.
  if (!any_error) return value;
  const Value values[] = {value, branch_value(args, 1)};
  return lift(values, [](std::span<const Value> v) { return v[0].is_error() ? v[1] : v[0]; });
}

// AND and OR: typed arguments convert as conditions; in references and arrays only
// numbers and Booleans count. No logical value at all is #VALUE!.
template <bool IsAnd>
Operand and_or(FunctionArgs& args) {
  std::optional<Error> failure;
  // Starts at each operator's identity: true for AND, false for OR.
  bool seen = false, result = IsAnd;
  for_each_item(args, 0, [&](const Value& v, ItemSource source) {
    // The first error wins; every later item is ignored.
    if (failure) return;
    // Text and empty cells from ranges and arrays are skipped; errors are not, so they still fail
    // the call.
    if (source == ItemSource::range && !v.is_number() && !v.is_boolean() && !v.is_error()) return;
    const auto b = to_boolean(v);
    if (const Error* e = std::get_if<Error>(&b)) {
      failure = *e;
      return;
    }
    seen = true;
    result = IsAnd ? result && std::get<bool>(b) : result || std::get<bool>(b);
  });
  if (failure) return Value::error(*failure);
  // For example, AND over a range holding only text sees no logical value and gives #VALUE!.
  return seen ? Value::boolean(result) : Value::error(Error::value);
}

Operand choose(FunctionArgs& args) {
  const Value index = argument_value(args, 0);
  // Fractions are truncated, so CHOOSE(2.9,"a","b") takes "b". The count of choices excludes the
  // index argument.
  const auto pick = [](double k, int choices) { return std::trunc(k) >= 1 && std::trunc(k) <= choices; };
  if (!index.is_array()) {
    const auto k = to_number(index);
    if (const Error* e = std::get_if<Error>(&k)) return Value::error(*e);
    if (!pick(std::get<double>(k), args.count() - 1)) return Value::error(Error::value);
    // The cast truncates toward zero, the same as pick, since k is at least 1 here.
    return branch(args, static_cast<int>(std::get<double>(k)));
  }
  std::vector<Value> values{index};
  // An array index can select any choice per element, so all choices are evaluated.
  for (int i = 1; i < args.count(); ++i) values.push_back(branch_value(args, i));
  return lift(values, [&pick](std::span<const Value> v) {
    const auto k = to_number(v[0]);
    if (const Error* e = std::get_if<Error>(&k)) return Value::error(*e);
    if (!pick(std::get<double>(k), static_cast<int>(v.size()) - 1)) return Value::error(Error::value);
    // v[0] is the index itself, so v[k] is choice k.
    return v[static_cast<std::size_t>(std::get<double>(k))];
  });
}

Value not_function(bool b) { return Value::boolean(!b); }
Value true_function() { return Value::boolean(true); }
Value false_function() { return Value::boolean(false); }
Value na() { return Value::error(Error::na); }
// ISERR is true for every error except #N/A; ISERROR counts #N/A too.
Value is_err(Value v) { return Value::boolean(v.is_error() && v.as_error() != Error::na); }
Value is_error(Value v) { return Value::boolean(v.is_error()); }
Value is_number(Value v) { return Value::boolean(v.is_number()); }
Value is_text(Value v) { return Value::boolean(v.is_text()); }
Value is_blank(Value v) { return Value::boolean(v.is_empty()); }
Value is_logical(Value v) { return Value::boolean(v.is_boolean()); }

constexpr FunctionSpec rows[] = {
    row<&if_function, 2, 3>("IF"),
    row<&if_error, 2, 2>("IFERROR"),
    row<&and_or<true>, 1, any_count>("AND"),
    row<&and_or<false>, 1, any_count>("OR"),
    row<&choose, 2, any_count>("CHOOSE"),
    scalar_row<&not_function>("NOT"),
    scalar_row<&true_function>("TRUE"),
    scalar_row<&false_function>("FALSE"),
    scalar_row<&na>("NA"),
    scalar_row<&is_err>("ISERR"),
    scalar_row<&is_error>("ISERROR"),
    scalar_row<&is_number>("ISNUMBER"),
    scalar_row<&is_text>("ISTEXT"),
    scalar_row<&is_blank>("ISBLANK"),
    scalar_row<&is_logical>("ISLOGICAL"),
};

}  // namespace

std::span<const FunctionSpec> logical_functions() { return rows; }

}  // namespace engine
