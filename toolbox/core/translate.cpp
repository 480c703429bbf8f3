#include "core/translate.h"

#include <array>
#include <utility>
#include <vector>

namespace vek {

namespace {

// One character of the text: its code point and the bytes it came from.
struct Char {
  char32_t code;
  std::string_view bytes;
};

// Stands for a byte that starts no valid UTF-8 sequence; it is in no class.
constexpr char32_t invalid_byte = 0xFFFD;

// The length of the UTF-8 sequence at the start of `s` and its code point, or
// 0 when the sequence is malformed, overlong, a surrogate or beyond U+10FFFF.
std::size_t decode(std::string_view s, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t size = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    size = 2, code = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    size = 3, code = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    size = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < size) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return size;
}

// The characters of `text` without its blanks.
std::vector<Char> characters(std::string_view text) {
  std::vector<Char> chars;
  while (!text.empty()) {
    char32_t code = 0;
    std::size_t size = decode(text, code);
    if (size == 0) size = 1, code = invalid_byte;
    if (code != U' ') chars.push_back({code, text.substr(0, size)});
    text.remove_prefix(size);
  }
  return chars;
}

bool in_digit_class(char32_t c) { return (c >= U'0' && c <= U'9') || c == U'.'; }
bool in_letter_class(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool is_decimal_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_relation_sign(char32_t c) { return c >= U'<' && c <= U'>'; }  // "<", "=" or ">"
char32_t ascii_upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c; }

char32_t map_bracket(char32_t c) {
  if (c == U'{' || c == U'[') return U'(';
  if (c == U'}' || c == U']') return U')';
  return c;
}

// Tried longest first; within one length the order cannot matter, as a text
// spells at most one of them.
constexpr std::array<std::string_view, 15> function_names{
    "ACOS", "ASIN", "ATAN", "PI()", "COS", "SIN", "TAN", "ABS",
    "EXP",  "LOG",  "INT",  "LN",   "FACT", "RADIANS", "DEGREES"};

bool may_begin_function(char32_t c) {
  return std::u32string_view(U"ACDEFILPRST").find(ascii_upper(c)) != std::u32string_view::npos;
}

// prevcode after a function name in the to_separator form: neither a digit,
// a letter nor ")".
constexpr char32_t function_marker = 0xFFFFFFFF;

enum class ArgState : std::uint8_t {
  none,
  pending,  // a function name has been written, its argument has not begun
  open,     // an automatic "(" has been opened for the argument
};

class Translator {
 public:
  Translator(std::string_view text, const TranslateRules& rules, const UnknownRef& unknownref)
      : rules_(rules), unknownref_(unknownref), chars_(characters(text)), len_(chars_.size()) {}

  Translation run() {
    out_ = "=";
    for (k_ = 1; k_ <= len_; ++k_) step();
    if (rules_.final_paren) out_ += ')';
    return {std::move(out_), relation_};
  }

 private:
  const Char& at(VbInteger k) const { return chars_[static_cast<std::size_t>(k.value() - 1)]; }

  void step() {
    const char32_t original = at(k_).code;
    const bool curdigit = in_digit_class(original);
    const bool curletter = in_letter_class(original);
    bool nextdigit = false;
    bool nextletter = false;
    if (k_ < len_) {
      nextdigit = in_digit_class(at(k_ + 1).code);
      nextletter = in_letter_class(at(k_ + 1).code);
    }
    const bool separated = rules_.argument == ArgumentParens::to_separator;

    if (relation_sign(original)) {
      remember(original);
      if (separated) close_at_separator();
      return;
    }
    const char32_t c = map_bracket(original);
    if (separated && prevcode_ == function_marker && (curdigit || curletter)) {
      if (last_function_ == "PI()" && curletter) out_ += '*';
      open_argument();
    }
    if (may_begin_function(c) && function_name()) {
      if (separated) {
        prevcode_ = function_marker;
        prevdigit_ = prevletter_ = false;
        close_at_separator();
      } else {
        remember(c);
      }
      return;
    }
    ordinary(c, curdigit, curletter);
    if (!separated && argstate_ == ArgState::open && (!nextdigit || curletter)) close_argument();
    if (k_ == 1 && k_ < len_ && c == U'-' && (nextdigit || nextletter)) out_ += "1*";
    remember(c);
    if (separated) close_at_separator();
  }

  // "=", "<" and ">" where the rules give them a meaning; false when the
  // character is to be handled as an ordinary one.
  bool relation_sign(char32_t c) {
    switch (rules_.signs) {
      case RelationSigns::equation:
        if (c != U'=') return false;
        out_ += "-(";
        return true;
      case RelationSigns::inequality:
        if (c == U'<' || c == U'>') {
          out_ += "-(";
          relation_.relcode = c == U'<' ? 4 : 7;
          relation_.flipcode = relation_.relcode == 4 ? 7 : 4;
          return true;
        }
        // The "=" of "<=", ">=", "=<" or "=>" only marks the boundary as included.
        if (c == U'=' && k_ < len_ &&
            (is_relation_sign(at(k_ + 1).code) || (k_ > 1 && is_relation_sign(at(k_ - 1).code)))) {
          relation_.eqflag = 2;
          return true;
        }
        return false;
      case RelationSigns::none: return false;
    }
    return false;
  }

  // Writes the function name that begins at k_, the longest first, and moves
  // k_ to its last character; false when none begins there.
  bool function_name() {
    for (VbInteger m = 7; m >= 2; --m) {
      if (!(k_ + m <= len_ + 1)) continue;
      for (const std::string_view name : function_names) {
        if (!spells(name, m)) continue;
        // "abs" before an "i" is a*b followed by a word such as sin.
        if (name == "ABS" && k_ + m <= len_ && ascii_upper(at(k_ + m).code) == U'I') continue;
        k_ = k_ + m - 1;
        if (name != "PI()") argstate_ = ArgState::pending;
        if (prevdigit_ || prevletter_ || prevcode_ == U')') out_ += '*';
        out_ += name;
        last_function_ = name;
        return true;
      }
    }
    return false;
  }

  // Whether the m characters from k_, upper-cased, spell `name`.
  bool spells(std::string_view name, VbInteger m) const {
    if (name.size() != static_cast<std::size_t>(m.value())) return false;
    for (VbInteger i = 0; i < m; ++i)
      if (ascii_upper(at(k_ + i).code) != static_cast<unsigned char>(name[static_cast<std::size_t>(i.value())]))
        return false;
    return true;
  }

  void ordinary(char32_t c, bool curdigit, bool curletter) {
    if (rules_.argument == ArgumentParens::one_operand && argstate_ == ArgState::pending && (curdigit || curletter))
      open_argument();
    // Right after a function name, or inside its one-operand parenthesis, nothing multiplies.
    const bool multiplies = k_ > 1 && (prevdigit_ || prevletter_ || prevcode_ == U')') &&
                            (rules_.argument == ArgumentParens::to_separator || argstate_ == ArgState::none);
    if (!curletter) {
      if (multiplies && c == U'(') out_ += '*';
      if (c == at(k_).code) out_ += at(k_).bytes;
      else out_ += static_cast<char>(c);  // a mapped bracket
      return;
    }
    if (multiplies) out_ += '*';
    // A name is its letter and the decimal digits right after it; a "." ends it.
    std::string name(at(k_).bytes);
    while (k_ < len_ && is_decimal_digit(at(k_ + 1).code)) {
      ++k_;
      name += at(k_).bytes;
    }
    out_ += unknownref_(name);
  }

  void open_argument() {
    out_ += '(';
    argstate_ = ArgState::open;
  }

  void close_argument() {
    out_ += ')';
    argstate_ = ArgState::none;
  }

  // The to_separator form closes the argument before a character outside
  // digits and letters, or at the end. The character looked at is the one
  // after k_, that is after the whole of a name just read: sinx1+2 is
  // SIN(x1)+2, not SIN(x1+2).
  void close_at_separator() {
    if (argstate_ != ArgState::open) return;
    if (k_ < len_ && (in_digit_class(at(k_ + 1).code) || in_letter_class(at(k_ + 1).code))) return;
    close_argument();
  }

  void remember(char32_t c) {
    prevcode_ = c;
    prevdigit_ = in_digit_class(c);
    prevletter_ = in_letter_class(c);
  }

  const TranslateRules& rules_;
  const UnknownRef& unknownref_;
  std::vector<Char> chars_;
  VbInteger len_;
  VbInteger k_;
  char32_t prevcode_ = 0;
  bool prevdigit_ = false;
  bool prevletter_ = false;
  ArgState argstate_ = ArgState::none;
  std::string_view last_function_;
  std::string out_;
  Relation relation_;
};

}  // namespace

Translation translate(std::string_view text, const TranslateRules& rules, const UnknownRef& unknownref) {
  return Translator(text, rules, unknownref).run();
}

}  // namespace vek
