/*
 * Splits formula text into tokens one at a time for the parser, advancing the byte position pos_
 * past whatever each lex_ method consumed. next() skips whitespace and records whether any was
 * skipped, then dispatches on the first character. Digits try a reference before a number, so
 * "3:5" lexes as rows. Words are tried in a fixed order: sheet prefix, then reference, then name
 * or function. Every failure throws through throw_syntax_error, which reports a code point index
 * rather than a byte offset.
 */
#include "engine/formula_lexer.h"

#include <charconv>
#include <cmath>

#include "engine/a1_address.h"
#include "engine/formula.h"

namespace engine {
namespace {

// Typed numbers keep 15 significant digits; the rest are cut, not rounded.
constexpr int kept_digits = 15;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Names may use any non-ASCII letter; UTF-8 lead and continuation bytes are >= 0x80.
bool is_name_start(char c) { return is_letter(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c) || c == '.'; }

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte letter such as
// "é" counts once.
std::size_t code_points_before(std::string_view text, std::size_t byte) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  return n;
}

// "$"? letters: a column in range, not followed by more letters.
bool read_column(std::string_view s, std::size_t& p, int& col, bool& absolute) {
  std::size_t q = p;
  absolute = q < s.size() && s[q] == '$';
  if (absolute) ++q;
  const std::size_t start = q;
  while (q < s.size() && is_letter(s[q])) ++q;
  // A zero from column_number rejects the letters. p moves only on success, so callers can retry
  // another form from the same spot.
  col = column_number(s.substr(start, q - start));
  if (!col) return false;
  p = q;
  return true;
}

// "$"? digits: a row in range.
bool read_row(std::string_view s, std::size_t& p, int& row, bool& absolute) {
  std::size_t q = p;
  absolute = q < s.size() && s[q] == '$';
  if (absolute) ++q;
  const std::size_t start = q;
  while (q < s.size() && is_digit(s[q])) ++q;
  // A run of more than seven digits is refused before conversion, so from_chars never receives a
  // run that could overflow int. The range check then rejects row 0 and rows past max_rows.
  if (q == start || q - start > 7) return false;
  std::from_chars(s.data() + start, s.data() + q, row);
  if (row < 1 || row > max_rows) return false;
  p = q;
  return true;
}

// The column must be followed directly by the row. On failure p is left untouched, even when the
// column part matched.
bool read_cell(std::string_view s, std::size_t& p, RefCorner& corner) {
  std::size_t q = p;
  if (!read_column(s, q, corner.col, corner.col_absolute)) return false;
  if (!read_row(s, q, corner.row, corner.row_absolute)) return false;
  p = q;
  return true;
}

}  // namespace

void throw_syntax_error(std::string_view text, std::size_t at, const std::string& message) {
  throw FormulaSyntaxError(message, static_cast<int>(code_points_before(text, at)));
}

Token FormulaLexer::next() {
  Token t;
  const std::size_t before = pos_;
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  // The parser reads an operand that follows whitespace as an intersection, and one that follows
  // without whitespace as a missing operator.
  t.space_before = pos_ > before;
  t.begin = pos_;
  if (pos_ < text_.size()) {
    const char c = text_[pos_];
    // A leading digit or dot tries a reference first so that "3:5" becomes a row range; only when
    // that fails is the text read as a number.
    if (is_digit(c) || c == '.') {
      if (!lex_reference(t)) lex_number(t);
    } else if (c == '"') {
      lex_text(t);
    } else if (c == '#') {
      lex_error(t);
    } else if (c == '\'' || c == '$' || is_name_start(c)) {
      lex_word(t);
    } else {
      lex_symbol(t);
    }
  }
  t.end = pos_;
  return t;
}

// (digits ["." [digits]] | "." digits) [("E"|"e") ["+"|"-"] digits]
void FormulaLexer::lex_number(Token& t) {
  const std::string_view s = text_;
  std::size_t p = pos_;
  // The text to convert, with digits past the 15th significant one zeroed.
  int significant = 0, mantissa_digits = 0;
  std::string number;
  const auto take_digits = [&] {
    while (p < s.size() && is_digit(s[p])) {
      char d = s[p++];
      ++mantissa_digits;
      if (d != '0' || significant > 0) ++significant;
      if (significant > kept_digits) d = '0';
      number += d;
    }
  };
  take_digits();
  if (p < s.size() && s[p] == '.') {
    number += s[p++];
    take_digits();
  }
  // Only a '.' with no digit on either side reaches here.
  if (mantissa_digits == 0) throw_syntax_error(s, pos_, "unknown token '.'");
  bool negative_exponent = false;
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    std::size_t q = p + 1;
    // The sign is remembered so that an out-of-range conversion can be told apart later: 1E-400
    // versus 1E400.
    if (q < s.size() && (s[q] == '+' || s[q] == '-')) negative_exponent = s[q++] == '-';
    const std::size_t digits = q;
    while (q < s.size() && is_digit(s[q])) ++q;
    if (q == digits) throw_syntax_error(s, pos_, "malformed number");
    number.append(s.substr(p, q - p));
    p = q;
  }
  // A name character right after the number is refused. Examples: 2A, and 3.5.1, because '.' is a
  // name character.
  if (p < s.size() && is_name_char(s[p])) throw_syntax_error(s, p, "missing operator after a number");
  double d = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
  if (ec == std::errc::result_out_of_range) {
    if (!negative_exponent) throw_syntax_error(s, pos_, "number out of range");
    // A magnitude too small to represent, as in 1E-400, becomes 0. One too large, as in 1E400, is
    // refused above.
    d = 0;  // underflow
  } else if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(d)) {
    throw_syntax_error(s, pos_, "malformed number");
  }
  t.kind = TokenKind::number;
  t.number = d;
  pos_ = p;
}

// Inside the quotes a doubled quote stands for one, so "say ""hi""" yields say "hi". pos_ ends
// just past the closing quote.
void FormulaLexer::lex_text(Token& t) {
  std::size_t p = pos_ + 1;
  while (true) {
    if (p >= text_.size()) throw_syntax_error(text_, pos_, "missing closing quote");
    if (text_[p] == '"') {
      if (p + 1 < text_.size() && text_[p + 1] == '"') {
        t.text += '"';
        p += 2;
        continue;
      }
      break;
    }
    t.text += text_[p++];
  }
  t.kind = TokenKind::text;
  pos_ = p + 1;
}

void FormulaLexer::lex_error(Token& t) {
  // Tries each error code in enum order up to Error::na, comparing the next name.size() characters
  // through parse_error_text. The first match wins and pos_ moves past its text.
  for (int e = 0; e <= static_cast<int>(Error::na); ++e) {
    const std::string_view name = error_text(static_cast<Error>(e));
    if (text_.size() - pos_ >= name.size() &&
        parse_error_text(text_.substr(pos_, name.size())) == static_cast<Error>(e)) {
      t.kind = TokenKind::error;
      t.error = static_cast<Error>(e);
      pos_ += name.size();
      return;
    }
  }
  throw_syntax_error(text_, pos_, "unknown error value");
}

// A name, a function, a reference, or a sheet prefix followed by one of the last two.
void FormulaLexer::lex_word(Token& t) {
  const std::string_view s = text_;
  // A doubled apostrophe stands for one, so 'it''s'!A1 names the sheet it's. An empty name, or a
  // closing quote not followed directly by '!', is refused.
  if (s[pos_] == '\'') {
    std::size_t p = pos_ + 1;
    while (true) {
      if (p >= s.size()) throw_syntax_error(s, pos_, "missing closing quote of a sheet name");
      if (s[p] == '\'') {
        if (p + 1 < s.size() && s[p + 1] == '\'') {
          t.sheet += '\'';
          p += 2;
          continue;
        }
        break;
      }
      t.sheet += s[p++];
    }
    if (t.sheet.empty() || p + 1 >= s.size() || s[p + 1] != '!')
      throw_syntax_error(s, pos_, "a quoted sheet name must be followed by '!'");
    t.has_sheet = true;
    pos_ = p + 2;
    lex_after_sheet(t);
    return;
  }
  std::size_t end = pos_;
  while (end < s.size() && is_name_char(s[end])) ++end;
  // An unquoted run of name characters directly followed by '!' is a sheet prefix, as in
  // Sheet1!A1. A leading '$' is not a name character, so end == pos_ and this branch is skipped.
  if (end > pos_ && end < s.size() && s[end] == '!') {
    t.has_sheet = true;
    t.sheet = std::string(s.substr(pos_, end - pos_));
    pos_ = end + 1;
    lex_after_sheet(t);
    return;
  }
  // A reference is tried before a name, so B5 is a reference. B5X and LOG10( fall through to names
  // or functions, because ends_reference rejects the character after them.
  if (lex_reference(t)) return;
  // Only a '$' that began no reference arrives here with an empty word.
  if (end == pos_) throw_syntax_error(s, pos_, "unknown token '$'");
  t.word = s.substr(pos_, end - pos_);
  pos_ = end;
  // The '(' is taken into the function token. "SUM (" with a space is a name followed by a
  // separate bracket.
  if (pos_ < s.size() && s[pos_] == '(') {
    t.kind = TokenKind::function;
    ++pos_;
  } else {
    t.kind = TokenKind::name;
  }
}

// After a sheet prefix only a reference or a plain name may follow. Sheet1!SUM( and a second
// prefix such as Sheet1!Sheet2!A1 are refused.
void FormulaLexer::lex_after_sheet(Token& t) {
  if (lex_reference(t)) return;
  std::size_t end = pos_;
  if (end < text_.size() && is_name_start(text_[end]))
    while (end < text_.size() && is_name_char(text_[end])) ++end;
  if (end == pos_ || (end < text_.size() && (text_[end] == '(' || text_[end] == '!')))
    throw_syntax_error(text_, pos_, "a reference or name must follow '!'");
  t.kind = TokenKind::name;
  t.word = text_.substr(pos_, end - pos_);
  pos_ = end;
}

// True when a reference may end before byte p: "A1B" and "LOG10(" are not references.
bool FormulaLexer::ends_reference(std::size_t p) const {
  // '$' and '!' also count as continuing, so A1$ and A1! do not end a reference.
  return p >= text_.size() || !(is_name_char(text_[p]) || text_[p] == '(' || text_[p] == '$' || text_[p] == '!');
}

// cell [":" cell] | column ":" column | row ":" row, each part with optional "$".
bool FormulaLexer::lex_reference(Token& t) {
  const std::string_view s = text_;
  std::size_t p = pos_;
  RefCorner a, b;
  // If the second corner does not parse, the token stays a single cell and ':' is left for the
  // parser as the range operator. Example: A1:OFFSET(...).
  if (read_cell(s, p, a) && ends_reference(p)) {
    std::size_t q = p + 1;
    t.kind = TokenKind::reference;
    t.first = t.last = a;
    t.shape = RefShape::cell;
    if (p < s.size() && s[p] == ':' && read_cell(s, q, b) && ends_reference(q)) {
      t.shape = RefShape::area;
      t.last = b;
      p = q;
    }
    pos_ = p;
    return true;
  }
  p = pos_;
  // A column range needs both parts, as in A:C. A lone letter with no ':' fails here and becomes a
  // name in lex_word.
  if (read_column(s, p, a.col, a.col_absolute) && p < s.size() && s[p] == ':') {
    std::size_t q = p + 1;
    if (read_column(s, q, b.col, b.col_absolute) && ends_reference(q)) {
      t.kind = TokenKind::reference;
      t.shape = RefShape::columns;
      t.first = a, t.last = b;
      pos_ = q;
      return true;
    }
  }
  p = pos_;
  // Rows are reached only when the text is digits, as in 3:5. A cell was already tried, and the
  // column branch above fails on digits.
  if (read_row(s, p, a.row, a.row_absolute) && p < s.size() && s[p] == ':') {
    std::size_t q = p + 1;
    if (read_row(s, q, b.row, b.row_absolute) && ends_reference(q)) {
      t.kind = TokenKind::reference;
      t.shape = RefShape::rows;
      t.first = a, t.last = b;
      pos_ = q;
      return true;
    }
  }
  return false;
}

// n is '\0' at the end of the text, so a final '<' or '>' stays a one-character operator. "<>",
// "<=" and ">=" consume two characters.
void FormulaLexer::lex_symbol(Token& t) {
  const char c = text_[pos_];
  const char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
  std::size_t length = 1;
  switch (c) {
    case '+':
      t.kind = TokenKind::plus;
      break;
    case '-':
      t.kind = TokenKind::minus;
      break;
    case '*':
      t.kind = TokenKind::star;
      break;
    case '/':
      t.kind = TokenKind::slash;
      break;
    case '^':
      t.kind = TokenKind::caret;
      break;
    case '&':
      t.kind = TokenKind::ampersand;
      break;
    case '=':
      t.kind = TokenKind::equal;
      break;
    case '%':
      t.kind = TokenKind::percent;
      break;
    case ':':
      t.kind = TokenKind::colon;
      break;
    case ',':
      t.kind = TokenKind::comma;
      break;
    case ';':
      t.kind = TokenKind::semicolon;
      break;
    case '(':
      t.kind = TokenKind::open_paren;
      break;
    case ')':
      t.kind = TokenKind::close_paren;
      break;
    case '{':
      t.kind = TokenKind::open_brace;
      break;
    case '}':
      t.kind = TokenKind::close_brace;
      break;
    case '<':
      t.kind = n == '>' ? TokenKind::not_equal : n == '=' ? TokenKind::less_equal : TokenKind::less;
      if (n == '>' || n == '=') length = 2;
      break;
    case '>':
      t.kind = n == '=' ? TokenKind::greater_equal : TokenKind::greater;
      if (n == '=') length = 2;
      break;
    default:
      throw_syntax_error(text_, pos_, std::string("unknown token '") + c + "'");
  }
  pos_ += length;
}

}  // namespace engine
