// Checked reading of JSON objects for the workbook format: every key known,
// every value of the expected type, and each failure a WorkbookFileError that
// says where it is ("sheet 'x', cell B5: ...").
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "file/workbook_json_common.h"

namespace sheethost::file::detail {

// Throws WorkbookFileError(invalid_content) with "where: what".
[[noreturn]] void fail(const std::string& where, const std::string& what);

// How messages name one of a list: "control 'OptionButton1'", or "control 2"
// when it has no name.
std::string labelled(std::string_view what, const Json& j, std::size_t i);

// An object of the format, its keys checked against those it may have.
class Fields {
 public:
  Fields(const Json& j, std::string where, std::initializer_list<const char*> allowed);

  const std::string& where() const { return where_; }
  const Json* find(const char* key) const;
  const Json& required(const char* key) const;

  // The value at key, or the fallback when the key is left out.
  std::string text(const char* key, std::string fallback) const;
  double number(const char* key, double fallback) const;
  bool boolean(const char* key, bool fallback) const;

  // A value that must have a type; `key` names it in the message.
  std::string text_of(const Json& v, const char* key) const;
  double number_of(const Json& v, const char* key) const;
  int integer_of(const Json& v, const char* key, int low, int high) const;
  [[noreturn]] void wrong_type(const char* key, const char* expected, const Json& found) const;

 private:
  const Json& j_;
  std::string where_;
};

// The array or object at key; an empty one when the key is left out.
const Json& array_of(const Fields& f, const char* key);
const Json& object_of(const Fields& f, const char* key);

struct ParsedJson {
  Json root;
  std::optional<std::string> duplicate;  // the first key written twice in one object, and where
};

// Parses JSON text. Throws WorkbookFileError(not_a_workbook) on a syntax error.
ParsedJson parse_json(std::string_view text);

}  // namespace sheethost::file::detail
