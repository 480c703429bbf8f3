/*
 * Evaluates the formula operators on values. binary_operation and unary_operation pass two scalars
 * straight to scalar_binary or scalar_unary. Otherwise they wrap each operand in a Grid and fill
 * an output array element by element from the same scalar routines. scalar_binary sends each
 * operator to concatenation, comparison or arithmetic, and each of these checks the left operand's
 * error before the right one's. Elements missing from one side of a pair come from a shared table
 * of error values as #N/A.
 */
#include "engine/operators.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

namespace engine {
namespace {

// Only add and subtract are snapped; multiply and divide keep the raw result, and every other
// operator, in practice power, goes to power().
Value arithmetic(FormulaOp op, const Value& a, const Value& b, bool snap) {
  const auto x = to_number(a);
  if (const Error* e = std::get_if<Error>(&x)) return Value::error(*e);
  const auto y = to_number(b);
  if (const Error* e = std::get_if<Error>(&y)) return Value::error(*e);
  const double p = std::get<double>(x), q = std::get<double>(y);
  switch (op) {
    case FormulaOp::add: return Value::number(snap ? snap_near_zero(p + q, p, q) : p + q);
    case FormulaOp::subtract: return Value::number(snap ? snap_near_zero(p - q, p, q) : p - q);
    case FormulaOp::multiply: return Value::number(p * q);
    // The test is q == 0, so a divisor of -0 also gives #DIV/0!.
    case FormulaOp::divide: return q == 0 ? Value::error(Error::div0) : Value::number(p / q);
    default: return power(p, q);
  }
}

// x stays non-const so its string can be moved into the result instead of copied.
Value concatenation(const Value& a, const Value& b) {
  auto x = to_text(a);
  if (const Error* e = std::get_if<Error>(&x)) return Value::error(*e);
  const auto y = to_text(b);
  if (const Error* e = std::get_if<Error>(&y)) return Value::error(*e);
  return Value::text(std::move(std::get<std::string>(x)) + std::get<std::string>(y));
}

// Never converts between kinds: "3"=3 is FALSE.
Value comparison(FormulaOp op, const Value& a, const Value& b) {
  // An error operand comes back unchanged, the left one first; otherwise only the sign of
  // compare's result decides.
  if (a.is_error()) return a;
  if (b.is_error()) return b;
  const int c = compare(a, b);
  switch (op) {
    case FormulaOp::equal: return Value::boolean(c == 0);
    case FormulaOp::not_equal: return Value::boolean(c != 0);
    case FormulaOp::less: return Value::boolean(c < 0);
    case FormulaOp::greater: return Value::boolean(c > 0);
    case FormulaOp::less_equal: return Value::boolean(c <= 0);
    default: return Value::boolean(c >= 0);
  }
}

// The six comparisons go to comparison, concat to concatenation, and all other operators, power
// included, to arithmetic.
Value scalar_binary(FormulaOp op, const Value& a, const Value& b, bool snap) {
  switch (op) {
    case FormulaOp::concat: return concatenation(a, b);
    case FormulaOp::equal:
    case FormulaOp::not_equal:
    case FormulaOp::less:
    case FormulaOp::greater:
    case FormulaOp::less_equal:
    case FormulaOp::greater_equal: return comparison(op, a, b);
    default: return arithmetic(op, a, b, snap);
  }
}

Value scalar_unary(FormulaOp op, const Value& v) {
  const auto x = to_number(v);
  if (const Error* e = std::get_if<Error>(&x)) return Value::error(*e);
  const double d = std::get<double>(x);
  // Any operator other than negate is taken as percent: 50 becomes 0.5.
  return Value::number(op == FormulaOp::negate ? -d : d / 100);
}

// Each error kind has one Value, built on first use and indexed by the Error's integer value. The
// reference stays valid after the call, so Grid can hold a pointer to it.
const Value& error_value(Error e) {
  static const Value values[] = {Value::error(Error::null), Value::error(Error::div0), Value::error(Error::value),
                                 Value::error(Error::ref),  Value::error(Error::name), Value::error(Error::num),
                                 Value::error(Error::na)};
  return values[static_cast<int>(e)];
}

// An operand seen as a grid: a scalar fills any shape, a dimension of size 1 repeats.
class Grid {
 public:
  // Grid keeps pointers, not copies, so the operand must outlive it. An empty array acts as a 1x1
  // #VALUE! operand.
  explicit Grid(const Value& v) {
    if (!v.is_array()) {
      scalar_ = &v;
    } else if (v.as_array().cells.empty()) {
      scalar_ = &error_value(Error::value);
    } else {
      array_ = &v.as_array();
      rows_ = array_->rows;
      cols_ = array_->cols;
    }
  }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // null where this operand has no element
  const Value* at(int row, int col) const {
    if (scalar_) return scalar_;
    // A 1x3 row against a 2x1 column gives 2x3; at(1,2) reads (0,2) of the row and (1,0) of the
    // column. A 2x2 array in a 3x3 result has nothing at row 2, so it yields null.
    const int r = rows_ == 1 ? 0 : row, c = cols_ == 1 ? 0 : col;
    return r < rows_ && c < cols_ ? &array_->at(r, c) : nullptr;
  }

 private:
  const Value* scalar_ = nullptr;
  const Array* array_ = nullptr;
  int rows_ = 1, cols_ = 1;
};

}  // namespace

Value power(double x, double y) {
  // The checks run in this order: 0^0, then 0 to a negative power, then a negative base. So (-8)^2
  // gives 64 and (-8)^0.5 gives #NUM!.
  if (x == 0 && y == 0) return Value::error(Error::num);
  if (x == 0 && y < 0) return Value::error(Error::div0);
  if (x < 0 && y != std::trunc(y)) return Value::error(Error::num);  // even odd roots: (-8)^(1/3)
  return Value::number(std::pow(x, y));  // overflow becomes #NUM! there
}

double snap_near_zero(double result, double a, double b) {
  // The threshold scales with the larger operand. With 0.3-0.1=0.19999999999999998, subtracting
  // 0.2 leaves about -2.8e-17, which is below 0.2*2^-49 (about 3.6e-16) and so becomes 0.
  return std::fabs(result) <= std::max(std::fabs(a), std::fabs(b)) * 0x1p-49 ? 0.0 : result;
}

Value unary_operation(FormulaOp op, const Value& operand) {
  // A scalar operand skips Grid entirely; an array operand gives an array of the same shape, and
  // each element is converted on its own, so one error element does not affect the others.
  if (!operand.is_array()) return scalar_unary(op, operand);
  const Grid grid(operand);
  Array out{grid.rows(), grid.cols(), {}};
  out.cells.reserve(static_cast<std::size_t>(out.rows) * out.cols);
  for (int r = 0; r < out.rows; ++r)
    for (int c = 0; c < out.cols; ++c) out.cells.push_back(scalar_unary(op, *grid.at(r, c)));
  return Value::array(std::move(out));
}

Value binary_operation(FormulaOp op, const Value& left, const Value& right, bool snap_to_zero) {
  if (!left.is_array() && !right.is_array()) return scalar_binary(op, left, right, snap_to_zero);
  const Grid a(left), b(right);
  // Each output dimension is the larger of the two, so a 1x3 row with a 3x1 column gives 3x3.
  Array out{std::max(a.rows(), b.rows()), std::max(a.cols(), b.cols()), {}};
  out.cells.reserve(static_cast<std::size_t>(out.rows) * out.cols);
  for (int r = 0; r < out.rows; ++r)
    for (int c = 0; c < out.cols; ++c) {
      const Value* x = a.at(r, c);
      const Value* y = b.at(r, c);
      out.cells.push_back(x && y ? scalar_binary(op, *x, *y, snap_to_zero) : error_value(Error::na));
    }
  return Value::array(std::move(out));
}

}  // namespace engine
