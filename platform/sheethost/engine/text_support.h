// Text as the formula language's functions see it: UTF-8 strings counted in
// Unicode code points, simple case mapping, and the * ? ~ wildcards of SEARCH,
// MATCH and COUNTIF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The code points of a UTF-8 text; a malformed byte reads as itself.
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);
std::size_t code_point_count(std::string_view text);

// Simple one-to-one case mapping of ASCII, Latin-1, Greek, Cyrillic and
// full-width Latin letters (the letters compare_text_ci folds).
char32_t upper_case(char32_t c);
char32_t lower_case(char32_t c);

// A wildcard pattern: "*" any run, "?" any one character, "~" makes the next
// character literal. Letters match regardless of case.
class WildcardPattern {
 public:
  explicit WildcardPattern(std::u32string_view pattern);

  // True when the pattern matches the whole of `text`.
  bool matches(std::u32string_view text) const;
  // True when the pattern matches some start of `text` ("ab" matches "abc").
  bool matches_prefix(std::u32string_view text) const;

 private:
  enum class Kind : char { literal, any_one, any_run };
  struct Token {
    Kind kind;
    char32_t c;
  };
  bool match(std::u32string_view text, bool whole) const;

  std::vector<Token> tokens_;
};

}  // namespace engine
