/*
 * Defines font changes and interns cell styles. style_key serialises every field of a CellStyle
 * into a string, and StyleTable keys its map by it. intern returns the index stored for an equal
 * key or appends the style at the next index. The constructor interns the default style first, so
 * it gets index 0.
 */
#include "engine/cell_style.h"

#include <cstring>

namespace engine {
namespace {

// A byte string that is equal for equal styles and different otherwise.
std::string style_key(const CellStyle& s) {
  std::string key;
  const auto put_text = [&](const std::string& text) {
    // A length prefix keeps text fields apart, so "ab" then "c" differs from "a" then "bc".
    key += std::to_string(text.size());
    key += ':';
    key += text;
  };
  put_text(s.number_format);
  put_text(s.font.name);
  char size[sizeof(double)];
  // The size goes in as its exact bytes, so sizes match only on the same bit pattern.
  std::memcpy(size, &s.font.size, sizeof size);
  key.append(size, sizeof size);
  key += std::to_string(s.font.color_index);
  key += ':';
  // The five flags form one character, from '0' (none set) to '0'+31 (all set).
  key += static_cast<char>('0' + (s.font.bold ? 1 : 0) + (s.font.italic ? 2 : 0) + (s.font.subscript ? 4 : 0) +
                           (s.font.superscript ? 8 : 0) + (s.locked ? 16 : 0));
  return key;
}

}  // namespace

void FontChange::apply_to(Font& font) const {
  if (name) font.name = *name;
  if (size) font.size = *size;
  if (bold) font.bold = *bold;
  if (italic) font.italic = *italic;
  if (color_index) font.color_index = *color_index;
  if (subscript) {
    font.subscript = *subscript;
    if (*subscript) font.superscript = false;
  }
  if (superscript) {
    // When one change turns both on, superscript is applied last and wins.
    font.superscript = *superscript;
    if (*superscript) font.subscript = false;
  }
}

StyleTable::StyleTable() { intern(CellStyle{}); }

std::uint32_t StyleTable::intern(const CellStyle& style) {
  // try_emplace offers the next index; if the key is present the stored index comes back and
  // nothing is appended.
  auto [it, inserted] = index_of_.try_emplace(style_key(style), static_cast<std::uint32_t>(styles_.size()));
  if (inserted) styles_.push_back(style);
  return it->second;
}

}  // namespace engine
