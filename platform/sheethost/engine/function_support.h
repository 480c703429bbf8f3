// What the function bodies share: reading arguments, the generic runner of scalar
// functions (argument kinds and defaults taken from the body's own parameter
// types, element-wise lifting over arrays), iteration over the items of range
// arguments, and the registry rows of each family. Private to the function files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/functions.h"

namespace engine {

// ---- arguments -------------------------------------------------------------

// The value of argument `index`: a reference is read (one cell gives its value, one
// area an array, several areas #VALUE!); an empty argument, as in IF(c,1,), is the
// empty value.
Value argument_value(FunctionArgs& args, int index);

// Applies `scalar` to `values` when none is an array. Otherwise applies it element
// by element: the result has the largest row and column counts, an argument with
// one row (column) repeats down (across), and positions outside a smaller argument
// give #N/A. `scalar` takes std::span<const Value> and returns a Value.
template <typename Scalar>
Value lift(std::span<const Value> values, Scalar&& scalar);

// Counts formula evaluations that functions start inside one another on this
// thread (EVALUATE's text, INDIRECT's name), so that a text or name that leads
// back to itself gives an error instead of exhausting the stack.
class NestedEvaluation {
 public:
  NestedEvaluation() { ++depth_; }
  ~NestedEvaluation() { --depth_; }
  NestedEvaluation(const NestedEvaluation&) = delete;
  NestedEvaluation& operator=(const NestedEvaluation&) = delete;
  bool too_deep() const { return depth_ > max_depth; }

 private:
  static constexpr int max_depth = 32;
  static thread_local int depth_;
};

// ---- the scalar runner ----------------------------------------------------------
//
// A scalar body is a plain function such as `Value round(double x, double digits)`.
// Each parameter type says how its argument is read:
//   double       arithmetic coercion (to_number)      std::string  text (to_text)
//   bool         condition (to_boolean)               Value        as is, errors included
//   std::optional<T>  an optional trailing argument, nullopt when left out.
// An argument that fails to convert makes the call return that error (the first
// one from the left); the body runs only on converted values.

template <typename T>
struct Param;

template <>
struct Param<double> {
  static constexpr bool optional = false;
  using Stored = double;
  static std::variant<double, Error> read(const Value& v) { return to_number(v); }
};

template <>
struct Param<std::string> {
  static constexpr bool optional = false;
  using Stored = std::string;
  static std::variant<std::string, Error> read(const Value& v) { return to_text(v); }
};

template <>
struct Param<bool> {
  static constexpr bool optional = false;
  using Stored = bool;
  static std::variant<bool, Error> read(const Value& v) { return to_boolean(v); }
};

template <>
struct Param<Value> {
  static constexpr bool optional = false;
  using Stored = Value;
  static std::variant<Value, Error> read(const Value& v) {
    return std::variant<Value, Error>(std::in_place_index<0>, v);
  }
};

template <typename T>
struct Param<std::optional<T>> {
  static constexpr bool optional = true;
  using Stored = std::optional<T>;
  static std::variant<std::optional<T>, Error> read(const Value& v) {
    auto r = Param<T>::read(v);
    if (const Error* e = std::get_if<Error>(&r)) return *e;
    return std::optional<T>(std::move(std::get<0>(r)));
  }
};

namespace detail {

template <typename P>
using param_t = Param<std::remove_cvref_t<P>>;

template <typename P>
void read_param(std::span<const Value> values, std::size_t i, typename param_t<P>::Stored& out,
                std::optional<Error>& error) {
  if (error || i >= values.size()) return;  // a left-out optional keeps nullopt
  auto r = param_t<P>::read(values[i]);
  if (const Error* e = std::get_if<Error>(&r))
    error = *e;
  else
    out = std::move(std::get<0>(r));
}

template <typename... P, std::size_t... I>
Value apply(Value (*body)(P...), [[maybe_unused]] std::span<const Value> values, std::index_sequence<I...>) {
  std::tuple<typename param_t<P>::Stored...> read;
  std::optional<Error> error;
  (read_param<P>(values, I, std::get<I>(read), error), ...);  // left to right
  if (error) return Value::error(*error);
  return body(std::move(std::get<I>(read))...);
}

template <typename... P>
Value apply(Value (*body)(P...), std::span<const Value> values) {
  return apply(body, values, std::index_sequence_for<P...>{});
}

template <typename... P>
constexpr int required_count(Value (*)(P...)) {
  return (0 + ... + (param_t<P>::optional ? 0 : 1));
}

template <typename... P>
constexpr bool optionals_trail(Value (*)(P...)) {
  bool seen_optional = false, ok = true;
  ((ok = ok && (param_t<P>::optional || !seen_optional), seen_optional = seen_optional || param_t<P>::optional), ...);
  return ok;
}

template <typename... P>
constexpr int param_count(Value (*)(P...)) {
  return static_cast<int>(sizeof...(P));
}

}  // namespace detail

// Throws std::invalid_argument when the number of arguments is outside
// [min_args, max_args] (max_args -1: no limit). The parser refuses such calls, so
// only a caller that builds its own FunctionArgs can make one.
void check_argument_count(const FunctionArgs& args, int min_args, int max_args);

inline constexpr int any_count = -1;

// Every registry row calls its body through this check.
template <Operand (*Body)(FunctionArgs&), int Min, int Max>
Operand checked_call(FunctionArgs& args) {
  check_argument_count(args, Min, Max);
  return Body(args);
}

// The registry row of a body that reads its own arguments.
template <Operand (*Body)(FunctionArgs&), int Min, int Max, bool Volatile = false>
constexpr FunctionSpec row(std::string_view name) {
  return {name, Min, Max, Volatile, &checked_call<Body, Min, Max>};
}

// The generic runner: reads the arguments, lifts over arrays, calls Body.
template <auto Body>
Operand run_scalar(FunctionArgs& args) {
  std::vector<Value> values;
  values.reserve(static_cast<std::size_t>(args.count()));
  for (int i = 0; i < args.count(); ++i) values.push_back(argument_value(args, i));
  return lift(values, [](std::span<const Value> scalars) { return detail::apply(Body, scalars); });
}

// The registry row of a scalar body: its argument counts come from its parameters.
template <auto Body>
constexpr FunctionSpec scalar_row(std::string_view name) {
  static_assert(detail::optionals_trail(Body), "optional parameters must come last");
  return row<&run_scalar<Body>, detail::required_count(Body), detail::param_count(Body)>(name);
}

// ---- range arguments ------------------------------------------------------------

// Where an item of an aggregate's arguments comes from: a value written as an
// argument (TRUE, "3", a formula's result) or a cell of a reference or element of
// an array. SUM counts a typed TRUE but skips a TRUE met in a range.
enum class ItemSource : std::uint8_t { typed, range };

// Calls visit for each item of the arguments from `first` on: a typed argument
// once (an empty argument as the empty value), each cell of a reference inside the
// sheet's used area (empty cells included), each element of an array.
void for_each_item(FunctionArgs& args, int first, const std::function<void(const Value&, ItemSource)>& visit);

// A rectangular argument read cell by cell: one area of a reference or an array;
// a plain value is a 1x1 grid. Of a reference only the cells inside the sheet's
// used area are read, so a whole column costs what the sheet holds.
class CellGrid {
 public:
  // #VALUE! for a reference of several areas; an error value gives its error;
  // #NUM! when the cells to read exceed max_array_cells.
  static std::variant<CellGrid, Error> of(EvalContext& context, const Operand& operand);
  // The cells of `area` on `sheet`.
  static std::variant<CellGrid, Error> of_area(EvalContext& context, int sheet, const Area& area);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  long long count() const { return static_cast<long long>(rows_) * cols_; }
  // 0-based; the empty value outside the part that was read.
  const Value& at(int row, int col) const;

  // Calls visit(row, col, value) for every cell that was read, row by row; the
  // others are empty.
  template <typename Visit>
  void for_each_read(Visit&& visit) const {
    for (int r = 0; r < read_.rows; ++r)
      for (int c = 0; c < read_.cols; ++c) visit(first_row_ + r, first_col_ + c, read_.at(r, c));
  }
  long long read_count() const { return static_cast<long long>(read_.rows) * read_.cols; }

 private:
  int rows_ = 1, cols_ = 1;
  int first_row_ = 0, first_col_ = 0;  // where the part that was read starts
  Array read_;
};

// ---- the registry ------------------------------------------------------------------

std::span<const FunctionSpec> math_functions();
std::span<const FunctionSpec> logical_functions();
std::span<const FunctionSpec> text_functions();
std::span<const FunctionSpec> stats_functions();
std::span<const FunctionSpec> lookup_functions();
std::span<const FunctionSpec> matrix_functions();
std::span<const FunctionSpec> evaluate_functions();

// ---- lift ---------------------------------------------------------------------------

template <typename Scalar>
Value lift(std::span<const Value> values, Scalar&& scalar) {
  int rows = 0, cols = 0;
  for (const Value& v : values)
    if (v.is_array()) {
      rows = std::max(rows, v.as_array().rows);
      cols = std::max(cols, v.as_array().cols);
    }
  if (rows == 0 && cols == 0) return scalar(values);
  if (rows == 0 || cols == 0) return Value::error(Error::value);
  Array out{rows, cols, {}};
  out.cells.reserve(static_cast<std::size_t>(rows) * cols);
  std::vector<Value> element(values.begin(), values.end());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      bool inside = true;
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i].is_array()) continue;
        const Array& a = values[i].as_array();
        const int ar = a.rows == 1 ? 0 : r, ac = a.cols == 1 ? 0 : c;
        if (ar >= a.rows || ac >= a.cols)
          inside = false;
        else
          element[i] = a.at(ar, ac);
      }
      out.cells.push_back(inside ? scalar(std::span<const Value>(element)) : Value::error(Error::na));
    }
  return Value::array(std::move(out));
}

}  // namespace engine
