/*
 * Implements the variant value and its two-dimensional array. A Variant holds one std::variant
 * alternative per kind, and kind() is that alternative's index, so the Kind enumerators and the
 * alternatives must stay in the same order. Typed accessors go through one checked getter that
 * turns a kind mismatch into AutomationError type_mismatch, and equality, printing and the error
 * texts are built on those accessors. An Array is held behind a shared pointer to const, so copies
 * of a Variant share its cells and cannot change them.
 */
#include "automation/variant.h"

#include <cstdio>
#include <ostream>

#include "automation/error.h"

namespace automation {

// The seven known codes map to their spreadsheet spellings; any other code is formatted by
// status_text after the word Error.
std::string error_value_text(ErrorValue e) {
  switch (e.code) {
    case error_null.code: return "#NULL!";
    case error_div0.code: return "#DIV/0!";
    case error_value.code: return "#VALUE!";
    case error_ref.code: return "#REF!";
    case error_name.code: return "#NAME?";
    case error_num.code: return "#NUM!";
    case error_na.code: return "#N/A";
  }
  return "Error " + status_text(e.code);
}

// All rows*cols cells start as default, empty variants.
Array::Array(std::size_t rows, std::size_t cols, std::int32_t row_lower, std::int32_t col_lower)
    : rows_(rows), cols_(cols), row_lower_(row_lower), col_lower_(col_lower), cells_(rows * cols) {}

// Maps a row and column counted from the lower bounds to a row-major offset. The subtraction is
// done in 64 bits and negatives are refused before the unsigned comparison; with 3 columns and
// bounds 1, (2, 3) gives r 1, c 2 and offset 1*3+2 = 5.
std::size_t Array::index(std::int64_t row, std::int64_t col) const {
  const std::int64_t r = row - row_lower_;
  const std::int64_t c = col - col_lower_;
  if (r < 0 || c < 0 || static_cast<std::uint64_t>(r) >= rows_ || static_cast<std::uint64_t>(c) >= cols_)
    throw AutomationError(codes::bad_index, "array index (" + std::to_string(row) + ", " + std::to_string(col) +
                                                ") out of bounds");
  return static_cast<std::size_t>(r) * cols_ + static_cast<std::size_t>(c);
}

const Variant& Array::at(std::int64_t row, std::int64_t col) const { return cells_[index(row, col)]; }
Variant& Array::at(std::int64_t row, std::int64_t col) { return cells_[index(row, col)]; }

// Arrays with the same cells but a different shape or different bounds are unequal.
bool operator==(const Array& a, const Array& b) {
  return a.rows_ == b.rows_ && a.cols_ == b.cols_ && a.row_lower_ == b.row_lower_ && a.col_lower_ == b.col_lower_ &&
         a.cells_ == b.cells_;
}

// The array is moved into a shared pointer to const, so copying the Variant copies only the
// pointer.
Variant::Variant(Array v) : data_(std::make_shared<const Array>(std::move(v))) {}

Variant Variant::missing() {
  Variant v;
  v.data_ = Missing{};
  return v;
}

// Checking the kind first means std::get never meets the wrong alternative; the message names both
// kinds, for example expected float64, got text.
template <class T>
const T& Variant::get(Kind expected) const {
  if (kind() != expected)
    throw AutomationError(codes::type_mismatch, "type mismatch: expected " + std::string(kind_name(expected)) +
                                                    ", got " + std::string(kind_name(kind())));
  return std::get<T>(data_);
}

std::int16_t Variant::as_int16() const { return get<std::int16_t>(Kind::int16); }
std::int32_t Variant::as_int32() const { return get<std::int32_t>(Kind::int32); }
float Variant::as_float() const { return get<float>(Kind::float32); }
double Variant::as_double() const { return get<double>(Kind::float64); }
bool Variant::as_bool() const { return get<bool>(Kind::boolean); }
const std::string& Variant::as_text() const { return get<std::string>(Kind::text); }
ErrorValue Variant::as_error() const { return get<ErrorValue>(Kind::error); }
const Array& Variant::as_array() const { return *get<std::shared_ptr<const Array>>(Kind::array); }
const std::shared_ptr<Dispatch>& Variant::as_object() const { return get<std::shared_ptr<Dispatch>>(Kind::object); }

bool operator==(const Variant& a, const Variant& b) {
  if (a.kind() != b.kind()) return false;
  // Arrays compare by content through the pointer, since comparing data_ would compare the shared
  // pointers; objects do compare that way, by identity.
  if (a.kind() == Variant::Kind::array) return a.as_array() == b.as_array();
  return a.data_ == b.data_;
}

std::string_view kind_name(Variant::Kind k) {
  switch (k) {
    case Variant::Kind::empty: return "empty";
    case Variant::Kind::int16: return "int16";
    case Variant::Kind::int32: return "int32";
    case Variant::Kind::float32: return "float32";
    case Variant::Kind::float64: return "float64";
    case Variant::Kind::boolean: return "boolean";
    case Variant::Kind::text: return "text";
    case Variant::Kind::error: return "error";
    case Variant::Kind::array: return "array";
    case Variant::Kind::object: return "object";
    case Variant::Kind::missing: return "missing";
  }
  // Reached only for a Kind value outside the enumerators.
  return "?";
}

std::ostream& operator<<(std::ostream& out, const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::empty: return out << "empty";
    case Variant::Kind::missing: return out << "missing";
    case Variant::Kind::int16: return out << "int16 " << v.as_int16();
    case Variant::Kind::int32: return out << "int32 " << v.as_int32();
    case Variant::Kind::float32: return out << "float32 " << v.as_float();
    case Variant::Kind::float64: return out << "float64 " << v.as_double();
    case Variant::Kind::boolean: return out << (v.as_bool() ? "True" : "False");
    case Variant::Kind::text: return out << '"' << v.as_text() << '"';
    case Variant::Kind::error: return out << error_value_text(v.as_error());
    case Variant::Kind::object:
      return v.as_object() ? out << "object " << static_cast<const void*>(v.as_object().get()) : out << "Nothing";
    case Variant::Kind::array: {
      const Array& a = v.as_array();
      // The upper bound is lower plus count minus one in 64 bits, so an empty dimension prints as,
      // for example, 1..0.
      out << "array[" << a.row_lower() << ".." << a.row_lower() + static_cast<std::int64_t>(a.rows()) - 1 << ", "
          << a.col_lower() << ".." << a.col_lower() + static_cast<std::int64_t>(a.cols()) - 1 << "]{";
      // Cells print recursively, comma-separated, in row-major order.
      for (std::size_t i = 0; i < a.cells().size(); ++i) out << (i ? ", " : "") << a.cells()[i];
      return out << '}';
    }
  }
  return out;
}

}  // namespace automation
