// Splits formula text into tokens. References are recognised here ("B5",
// "$b$5:c7", "A:C", "3:5", "Sheet1!A1", "'my sheet'!A1:B2") so that the parser
// sees one token per written reference; everything else that starts like a
// name is a name or, directly followed by "(", a function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/formula_code.h"
#include "engine/value.h"

namespace engine {

enum class TokenKind : std::uint8_t {
  end,
  number,
  text,
  error,
  name,       // also TRUE and FALSE, which the parser turns into constants
  function,   // a name with its opening "("
  reference,
  plus,
  minus,
  star,
  slash,
  caret,
  ampersand,
  equal,
  not_equal,
  less,
  greater,
  less_equal,
  greater_equal,
  percent,
  colon,
  comma,
  semicolon,
  open_paren,
  close_paren,
  open_brace,
  close_brace,
};

// One corner of a written reference: "$B5" is column 2 absolute, row 5 relative.
struct RefCorner {
  int row = 0;
  int col = 0;
  bool row_absolute = false;
  bool col_absolute = false;
};

struct Token {
  TokenKind kind = TokenKind::end;
  bool space_before = false;  // whitespace separates it from the previous token
  std::size_t begin = 0;      // byte offsets into the formula text
  std::size_t end = 0;
  double number = 0;
  Error error = Error::na;
  std::string text;        // a text literal, its "" undoubled
  std::string_view word;   // a name or function as written
  bool has_sheet = false;  // a reference or name with a sheet prefix
  std::string sheet;
  RefShape shape = RefShape::cell;
  RefCorner first, last;
};

class FormulaLexer {
 public:
  // Lexes `text` from byte `start` on.
  FormulaLexer(std::string_view text, std::size_t start) : text_(text), pos_(start) {}
  // The next token; TokenKind::end at the end. Throws FormulaSyntaxError.
  Token next();

 private:
  void lex_number(Token& t);
  void lex_text(Token& t);
  void lex_error(Token& t);
  void lex_word(Token& t);
  void lex_after_sheet(Token& t);
  void lex_symbol(Token& t);
  bool lex_reference(Token& t);
  bool ends_reference(std::size_t p) const;

  std::string_view text_;
  std::size_t pos_;
};

// Throws FormulaSyntaxError at byte `at` of `text`, reporting a character index.
[[noreturn]] void throw_syntax_error(std::string_view text, std::size_t at, const std::string& message);

}  // namespace engine
