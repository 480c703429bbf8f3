// Cell values of the spreadsheet engine: empty, number, text, Boolean, error and
// 2-D arrays, with the coercions the formula language applies between them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The spreadsheet's error values, in the order of their macro-language codes
// (2000, 2007, 2015, 2023, 2029, 2036, 2042).
enum class Error : std::uint8_t { null, div0, value, ref, name, num, na };

// "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A".
std::string_view error_text(Error e);
// The error a literal such as "#N/A" names (case-insensitive), if any.
std::optional<Error> parse_error_text(std::string_view text);
// The macro-language code of an error value (2007 for #DIV/0! ...).
int error_code(Error e);

class Value;

// A rectangular block of values, rows and columns counted from 0, row-major.
struct Array {
  int rows = 0;
  int cols = 0;
  std::vector<Value> cells;

  const Value& at(int row, int col) const;
  Value& at(int row, int col);
};

class Value {
 public:
  enum class Kind : std::uint8_t { empty, number, text, boolean, error, array };

  Value() = default;  // empty
  static Value number(double d);  // NaN and infinities become #NUM!
  static Value text(std::string s);
  static Value boolean(bool b);
  static Value error(Error e);
  static Value array(Array a);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_empty() const { return kind() == Kind::empty; }
  bool is_number() const { return kind() == Kind::number; }
  bool is_text() const { return kind() == Kind::text; }
  bool is_boolean() const { return kind() == Kind::boolean; }
  bool is_error() const { return kind() == Kind::error; }
  bool is_array() const { return kind() == Kind::array; }

  double as_number() const { return std::get<double>(data_); }
  const std::string& as_text() const { return std::get<std::string>(data_); }
  bool as_boolean() const { return std::get<bool>(data_); }
  Error as_error() const { return std::get<Error>(data_); }
  const Array& as_array() const { return *std::get<std::shared_ptr<const Array>>(data_); }

  // Exact equality of kind and content (arrays element by element); not the
  // formula language's "=", which is compare() below.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, double, std::string, bool, Error, std::shared_ptr<const Array>> data_;
};

// Coercions of the formula language. Each returns the converted value or the
// error the conversion raises (an error operand passes through unchanged).

// Arithmetic operand: empty -> 0, Boolean -> 1/0, numeric text ("3", " 3 ",
// "1e3", "50%") -> number, other text -> #VALUE!.
std::variant<double, Error> to_number(const Value& v);
// Text operand: empty -> "", number -> up to 15 significant digits, Boolean ->
// "TRUE"/"FALSE".
std::variant<std::string, Error> to_text(const Value& v);
// Condition: empty -> false, number -> nonzero, "TRUE"/"FALSE" texts accepted,
// other text -> #VALUE!.
std::variant<bool, Error> to_boolean(const Value& v);

// A number as the formula language turns it into text: at most 15 significant
// digits, no trailing zeros, scientific from 1E+15 and below 1E-9 ("1E-10").
std::string number_to_text(double d);
// Parses a typed number ("3", ".5", "1E3", "-2", "50%", surrounding spaces);
// nullopt when the text is not a number.
std::optional<double> parse_number(std::string_view text);

// The comparison operators' ordering: numbers < text < FALSE < TRUE; text
// ignores case; an empty operand takes the other side's kind (0, "" or FALSE).
// Returns -1, 0 or 1. Error operands are the caller's to handle.
int compare(const Value& a, const Value& b);

// Case-insensitive text comparison (simple Unicode case folding of ASCII and
// Latin letters), used by comparisons, MATCH, COUNTIF and sort.
int compare_text_ci(std::string_view a, std::string_view b);

}  // namespace engine
