/*
 * Converts between UTF-8 and code points, maps case one-to-one over a few alphabets, and matches
 * wildcard patterns. decode_utf8 feeds code_point_count. The pattern constructor lowercases every
 * literal with lower_case, so match only has to lowercase the text side. A pattern is compiled
 * once into tokens and can then be matched against many texts, either whole or as a prefix.
 */
#include "engine/text_support.h"

namespace engine {

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b0 = byte(i);
    // The lead byte decides how many continuation bytes follow. An ASCII byte or a stray
    // continuation byte counts as a one-byte character.
    const int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
    // A sequence cut off by the end of the text, or with a byte lacking the 10xxxxxx continuation
    // form, is not decoded. Its lead byte is emitted as itself and decoding resumes at the next
    // byte, so no input is lost or rejected.
    bool well_formed = i + extra < text.size();
    for (int k = 1; well_formed && k <= extra; ++k) {
      well_formed = (byte(i + k) & 0xC0) == 0x80;
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (well_formed) {
      out.push_back(cp);
      i += 1 + extra;
    } else {
      out.push_back(b0);
      ++i;
    }
  }
  return out;
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  // Reserves one byte per code point, the least the output can need.
  out.reserve(text.size());
  for (const char32_t c : text) {
    // The byte count grows with the value: below 0x80 one byte, below 0x800 two, below 0x10000
    // three, otherwise four.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::size_t code_point_count(std::string_view text) { return decode_utf8(text).size(); }

char32_t upper_case(char32_t c) {
  // Within each handled block, lower and capital letters are 32 apart, so mapping is a fixed
  // subtraction.
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c >= 0x3B1 && c <= 0x3C9) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
  return c;
}

char32_t lower_case(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

WildcardPattern::WildcardPattern(std::u32string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char32_t c = pattern[i];
    if (c == U'~' && i + 1 < pattern.size()) {
      // A "~" makes the next character a literal even if it is * or ?. A trailing "~" has nothing
      // to escape and is kept as a literal tilde by the last branch.
      tokens_.push_back({Kind::literal, lower_case(pattern[++i])});
    } else if (c == U'*') {
      // Runs of "*" collapse to one token, since consecutive stars match the same texts as one and
      // leave fewer backtracking points.
      if (tokens_.empty() || tokens_.back().kind != Kind::any_run) tokens_.push_back({Kind::any_run, 0});
    } else {
      // Literals are stored lowercased, so comparison needs to fold only the text.
      tokens_.push_back({c == U'?' ? Kind::any_one : Kind::literal, lower_case(c)});
    }
  }
}

bool WildcardPattern::matches(std::u32string_view text) const { return match(text, true); }
bool WildcardPattern::matches_prefix(std::u32string_view text) const { return match(text, false); }

// Greedy matching that backtracks to the last "*" only; a prefix match behaves as
// if the pattern ended in one more "*".
bool WildcardPattern::match(std::u32string_view text, bool whole) const {
  // For a prefix match, n counts one virtual trailing star, which kind() reports for the position
  // just past the real tokens.
  const std::size_t n = tokens_.size() + (whole ? 0 : 1);
  const auto kind = [&](std::size_t p) { return p < tokens_.size() ? tokens_[p].kind : Kind::any_run; };
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t p = 0, t = 0, star = none, star_text = 0;
  while (t < text.size()) {
    // On a star, remember where it is and the text position it starts at, and first let it match
    // nothing.
    if (p < n && kind(p) == Kind::any_run) {
      star = p++;
      star_text = t;
    } else if (p < n && (kind(p) == Kind::any_one || tokens_[p].c == lower_case(text[t]))) {
      ++p;
      ++t;
    } else if (star != none) {
      // After a mismatch, the last star absorbs one more character and the tokens after it are
      // retried. Earlier stars are never revisited.
      p = star + 1;
      t = ++star_text;
    } else {
      // A mismatch with no star before it cannot be repaired.
      return false;
    }
  }
  while (p < n && kind(p) == Kind::any_run) ++p;
  // Trailing stars may match the empty rest. Example: a prefix match of ab on abc reaches the
  // virtual star after b, which absorbs c, so p ends equal to n.
  return p == n;
}

}  // namespace engine
