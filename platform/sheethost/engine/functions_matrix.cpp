// Matrix functions: MDETERM, MINVERSE, MMULT, TRANSPOSE.
//
// Matrices whose entries are whole numbers, or decimals with at most nine places
// (each row scaled by a power of ten), are eliminated exactly in 128-bit integers
// without fractions (Bareiss), so a singular system of typed coefficients has a
// determinant of exactly 0 and MINVERSE refuses it. Other matrices, and integer
// ones whose minors overflow 128 bits, use partial-pivot elimination in doubles.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/function_support.h"

namespace engine {
namespace {

using Wide = __int128;

struct Matrix {
  int rows = 0;
  int cols = 0;
  std::vector<double> cells;
  double& at(int r, int c) { return cells[static_cast<std::size_t>(r) * cols + c]; }
  double at(int r, int c) const { return cells[static_cast<std::size_t>(r) * cols + c]; }
};

// The matrix of an argument: every element must be a number (an error element
// gives its error, anything else #VALUE!).
std::variant<Matrix, Error> numeric_matrix(const Value& v) {
  if (v.is_error()) return v.as_error();
  if (!v.is_array()) {
    if (!v.is_number()) return Error::value;
    return Matrix{1, 1, {v.as_number()}};
  }
  const Array& a = v.as_array();
  Matrix m{a.rows, a.cols, {}};
  m.cells.reserve(a.cells.size());
  for (const Value& e : a.cells) {
    if (e.is_error()) return e.as_error();
    if (!e.is_number()) return Error::value;
    m.cells.push_back(e.as_number());
  }
  return m;
}

// ---- exact elimination ----

// A matrix as whole numbers: row i holds the original row times 10^scale[i].
struct WholeMatrix {
  int rows = 0;
  int cols = 0;
  std::vector<Wide> cells;
  std::vector<int> scale;
  Wide& at(int r, int c) { return cells[static_cast<std::size_t>(r) * cols + c]; }
};

std::optional<WholeMatrix> whole_form(const Matrix& m) {
  constexpr double limit = 9007199254740992.0;  // 2^53
  WholeMatrix w{m.rows, m.cols, std::vector<Wide>(m.cells.size()), std::vector<int>(static_cast<std::size_t>(m.rows))};
  for (int r = 0; r < m.rows; ++r) {
    bool whole = false;
    double power = 1;
    for (int k = 0; k <= 9 && !whole; ++k, power *= 10) {
      whole = true;
      for (int c = 0; c < m.cols && whole; ++c) {
        const double v = m.at(r, c) * power, n = std::nearbyint(v);
        // a typed decimal times its power of ten lands within a few units in the last place
        whole = std::fabs(n) < limit && std::fabs(v - n) <= std::fabs(v) * 0x1p-50;
        if (whole) w.at(r, c) = static_cast<Wide>(n);
      }
      if (whole) w.scale[static_cast<std::size_t>(r)] = k;
    }
    if (!whole) return std::nullopt;
  }
  return w;
}

// (p*x - q*y) / d, exact by Sylvester's identity; nullopt on overflow or if the
// division should ever leave a remainder.
std::optional<Wide> bareiss_step(Wide p, Wide x, Wide q, Wide y, Wide d) {
  Wide px, qy, diff;
  if (__builtin_mul_overflow(p, x, &px) || __builtin_mul_overflow(q, y, &qy) || __builtin_sub_overflow(px, qy, &diff))
    return std::nullopt;
  if (diff % d != 0) return std::nullopt;
  return diff / d;
}

// Brings a nonzero entry of column k at or below row k up to row k; false when
// there is none.
bool pivot_up(WholeMatrix& m, int k, Wide& sign) {
  int i = k;
  while (i < m.rows && m.at(i, k) == 0) ++i;
  if (i == m.rows) return false;
  if (i != k) {
    for (int c = 0; c < m.cols; ++c) std::swap(m.at(i, c), m.at(k, c));
    sign = -sign;
  }
  return true;
}

// The determinant of a square whole matrix, or nullopt on overflow.
std::optional<Wide> exact_determinant(WholeMatrix m) {
  Wide sign = 1, previous = 1;
  const int n = m.rows;
  for (int k = 0; k < n; ++k) {
    if (!pivot_up(m, k, sign)) return Wide{0};
    for (int i = k + 1; i < n; ++i)
      for (int j = k + 1; j < n; ++j) {
        const auto next = bareiss_step(m.at(k, k), m.at(i, j), m.at(i, k), m.at(k, j), previous);
        if (!next) return std::nullopt;
        m.at(i, j) = *next;
      }
    previous = m.at(k, k);
  }
  return sign * m.at(n - 1, n - 1);
}

// Fraction-free Gauss-Jordan on [m | I]: ends as [d*I | B] with m's inverse B/d.
// Returns d (0 when m is singular) and leaves B in the right half; nullopt on overflow.
std::optional<Wide> exact_inverse(WholeMatrix& m) {
  const int n = m.rows;
  WholeMatrix a{n, 2 * n, std::vector<Wide>(static_cast<std::size_t>(2 * n * n)), {}};
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) a.at(r, c) = m.at(r, c);
    a.at(r, n + r) = 1;
  }
  Wide sign = 1, previous = 1;
  for (int k = 0; k < n; ++k) {
    if (!pivot_up(a, k, sign)) return Wide{0};
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      for (int j = 0; j < 2 * n; ++j) {
        if (j == k) continue;
        const auto next = bareiss_step(a.at(k, k), a.at(i, j), a.at(i, k), a.at(k, j), previous);
        if (!next) return std::nullopt;
        a.at(i, j) = *next;
      }
      a.at(i, k) = 0;
    }
    previous = a.at(k, k);
  }
  m = std::move(a);
  return previous;
}

// value * 10^exponent, correctly rounded.
double scaled(Wide value, int exponent) {
  const bool negative = value < 0;
  std::string digits;
  for (Wide v = negative ? -value : value; v != 0 || digits.empty(); v /= 10)
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
  const std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

// ---- elimination in doubles ----

double float_determinant(Matrix m) {
  const int n = m.rows;
  double det = 1;
  for (int k = 0; k < n; ++k) {
    int pivot = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(m.at(i, k)) > std::fabs(m.at(pivot, k))) pivot = i;
    if (m.at(pivot, k) == 0) return 0;
    if (pivot != k) {
      for (int c = 0; c < n; ++c) std::swap(m.at(pivot, c), m.at(k, c));
      det = -det;
    }
    det *= m.at(k, k);
    for (int i = k + 1; i < n; ++i) {
      const double f = m.at(i, k) / m.at(k, k);
      for (int j = k; j < n; ++j) m.at(i, j) -= f * m.at(k, j);
    }
  }
  return det;
}

// Gauss-Jordan with partial pivoting; nullopt for a singular matrix.
std::optional<Matrix> float_inverse(const Matrix& m) {
  const int n = m.rows;
  Matrix a{n, 2 * n, std::vector<double>(static_cast<std::size_t>(2 * n * n))};
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) a.at(r, c) = m.at(r, c);
    a.at(r, n + r) = 1;
  }
  for (int k = 0; k < n; ++k) {
    int pivot = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a.at(i, k)) > std::fabs(a.at(pivot, k))) pivot = i;
    if (a.at(pivot, k) == 0) return std::nullopt;
    for (int c = 0; c < 2 * n; ++c) std::swap(a.at(pivot, c), a.at(k, c));
    const double p = a.at(k, k);
    for (int c = 0; c < 2 * n; ++c) a.at(k, c) /= p;
    for (int i = 0; i < n; ++i) {
      if (i == k || a.at(i, k) == 0) continue;
      const double f = a.at(i, k);
      for (int c = 0; c < 2 * n; ++c) a.at(i, c) -= f * a.at(k, c);
    }
  }
  Matrix inverse{n, n, {}};
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) inverse.cells.push_back(a.at(r, n + c));
  return inverse;
}

// ---- the functions ----

Value array_of(const Matrix& m) {
  Array out{m.rows, m.cols, {}};
  out.cells.reserve(m.cells.size());
  for (const double x : m.cells) out.cells.push_back(Value::number(x));
  return Value::array(std::move(out));
}

std::variant<Matrix, Error> square_argument(FunctionArgs& args) {
  auto m = numeric_matrix(argument_value(args, 0));
  if (const Matrix* square = std::get_if<Matrix>(&m); square && square->rows != square->cols) return Error::value;
  return m;
}

Operand determinant(FunctionArgs& args) {
  const auto m = square_argument(args);
  if (const Error* e = std::get_if<Error>(&m)) return Value::error(*e);
  const Matrix& matrix = std::get<Matrix>(m);
  if (auto whole = whole_form(matrix))
    if (const auto det = exact_determinant(*whole)) {
      int exponent = 0;
      for (const int k : whole->scale) exponent -= k;
      return Value::number(scaled(*det, exponent));
    }
  return Value::number(float_determinant(matrix));
}

Operand inverse(FunctionArgs& args) {
  const auto m = square_argument(args);
  if (const Error* e = std::get_if<Error>(&m)) return Value::error(*e);
  const Matrix& matrix = std::get<Matrix>(m);
  if (auto whole = whole_form(matrix)) {
    const std::vector<int> scale = whole->scale;
    if (const auto d = exact_inverse(*whole)) {
      if (*d == 0) return Value::error(Error::num);
      // m = D^-1 * S with D = diag(10^scale), so m's inverse is S's inverse times D
      const int n = matrix.rows;
      Matrix out{n, n, {}};
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
          out.cells.push_back(scaled(whole->at(r, n + c), scale[static_cast<std::size_t>(c)]) /
                              static_cast<double>(*d));
      return array_of(out);
    }
  }
  const auto out = float_inverse(matrix);
  return out ? array_of(*out) : Value::error(Error::num);
}

Operand multiply(FunctionArgs& args) {
  const auto a = numeric_matrix(argument_value(args, 0));
  if (const Error* e = std::get_if<Error>(&a)) return Value::error(*e);
  const auto b = numeric_matrix(argument_value(args, 1));
  if (const Error* e = std::get_if<Error>(&b)) return Value::error(*e);
  const Matrix& x = std::get<Matrix>(a);
  const Matrix& y = std::get<Matrix>(b);
  if (x.cols != y.rows) return Value::error(Error::value);
  Matrix out{x.rows, y.cols, std::vector<double>(static_cast<std::size_t>(x.rows) * y.cols)};
  for (int r = 0; r < x.rows; ++r)
    for (int c = 0; c < y.cols; ++c) {
      double sum = 0;
      for (int k = 0; k < x.cols; ++k) sum += x.at(r, k) * y.at(k, c);
      out.at(r, c) = sum;
    }
  return array_of(out);
}

Operand transpose(FunctionArgs& args) {
  const Value v = argument_value(args, 0);
  if (!v.is_array()) return v;
  const Array& a = v.as_array();
  Array out{a.cols, a.rows, {}};
  out.cells.reserve(a.cells.size());
  for (int r = 0; r < out.rows; ++r)
    for (int c = 0; c < out.cols; ++c) out.cells.push_back(a.at(c, r));
  return Value::array(std::move(out));
}

constexpr FunctionSpec rows[] = {
    row<&determinant, 1, 1>("MDETERM"),
    row<&inverse, 1, 1>("MINVERSE"),
    row<&multiply, 2, 2>("MMULT"),
    row<&transpose, 1, 1>("TRANSPOSE"),
};

}  // namespace

std::span<const FunctionSpec> matrix_functions() { return rows; }

}  // namespace engine
