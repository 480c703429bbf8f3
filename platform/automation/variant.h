// Variant: the one value type that crosses every automation call, like the
// component model's VARIANT restricted to what the spreadsheet and the toolbox use.
#pragma once

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace automation {

class Dispatch;
class Variant;

// A spreadsheet error value, kept as its status code (0x800A07D7 is #DIV/0!).
// Codes outside the seven known ones are kept as they are.
struct ErrorValue {
  std::uint32_t code = 0;
  friend bool operator==(ErrorValue, ErrorValue) = default;
};

inline constexpr ErrorValue error_null{0x800A07D0};
inline constexpr ErrorValue error_div0{0x800A07D7};
inline constexpr ErrorValue error_value{0x800A07DF};
inline constexpr ErrorValue error_ref{0x800A07E7};
inline constexpr ErrorValue error_name{0x800A07ED};
inline constexpr ErrorValue error_num{0x800A07F4};
inline constexpr ErrorValue error_na{0x800A07FA};

// "#DIV/0!" for error_div0 ...; "Error 0x800A1234" for an unknown code.
std::string error_value_text(ErrorValue e);

// A two-dimensional array of variants with the lower bound of each dimension
// (1 and 1 for what a multi-cell Value reads). Row-major; cells start empty.
class Array {
 public:
  Array(std::size_t rows, std::size_t cols, std::int32_t row_lower = 1, std::int32_t col_lower = 1);

  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }
  std::int32_t row_lower() const { return row_lower_; }
  std::int32_t col_lower() const { return col_lower_; }

  // The cell at (row, col) counted from the lower bounds; AutomationError
  // bad_index outside them.
  const Variant& at(std::int64_t row, std::int64_t col) const;
  Variant& at(std::int64_t row, std::int64_t col);

  // All cells, row by row.
  const std::vector<Variant>& cells() const { return cells_; }

  friend bool operator==(const Array& a, const Array& b);

 private:
  std::size_t index(std::int64_t row, std::int64_t col) const;

  std::size_t rows_;
  std::size_t cols_;
  std::int32_t row_lower_;
  std::int32_t col_lower_;
  std::vector<Variant> cells_;
};

class Variant {
 public:
  enum class Kind : std::uint8_t {
    empty, int16, int32, float32, float64, boolean, text, error, array, object, missing
  };

  Variant() = default;  // empty
  Variant(std::int16_t v) : data_(v) {}
  Variant(std::int32_t v) : data_(v) {}
  Variant(float v) : data_(v) {}
  Variant(double v) : data_(v) {}
  Variant(bool v) : data_(v) {}
  Variant(std::string v) : data_(std::move(v)) {}
  Variant(std::string_view v) : data_(std::string(v)) {}
  Variant(const char* v) : data_(std::string(v)) {}
  Variant(ErrorValue v) : data_(v) {}
  Variant(Array v);
  // An object reference; a null pointer is the macro language's Nothing.
  template <std::derived_from<Dispatch> T>
  Variant(std::shared_ptr<T> object) : data_(std::shared_ptr<Dispatch>(std::move(object))) {}
  // Any other pointer would silently become a Boolean.
  template <class T>
  Variant(T*) = delete;
  Variant(std::nullptr_t) = delete;

  // The marker of an optional argument that was left out.
  static Variant missing();

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_empty() const { return kind() == Kind::empty; }
  bool is_missing() const { return kind() == Kind::missing; }
  bool is_object() const { return kind() == Kind::object; }

  // Each accessor raises AutomationError type_mismatch when the kind differs.
  std::int16_t as_int16() const;
  std::int32_t as_int32() const;
  float as_float() const;
  double as_double() const;
  bool as_bool() const;
  const std::string& as_text() const;
  ErrorValue as_error() const;
  const Array& as_array() const;
  const std::shared_ptr<Dispatch>& as_object() const;

  // Same kind and same content; objects by identity.
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  struct Missing {
    friend bool operator==(Missing, Missing) = default;
  };
  template <class T>
  const T& get(Kind expected) const;

  std::variant<std::monostate, std::int16_t, std::int32_t, float, double, bool, std::string, ErrorValue,
               std::shared_ptr<const Array>, std::shared_ptr<Dispatch>, Missing>
      data_;
};

// "empty", "int16 3", "\"text\"", "#N/A", "array[1..2, 1..3]{...}" ... for
// diagnostics and test output.
std::ostream& operator<<(std::ostream& out, const Variant& v);
std::string_view kind_name(Variant::Kind k);

}  // namespace automation
