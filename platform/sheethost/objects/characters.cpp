/*
 * Implements Characters over a span of a range's cells. Font passes the cells and span on to a
 * Font object, and Text slices the first cell's text by code points.
 */
#include "objects/characters.h"

#include "engine/text_support.h"

namespace sheethost::objects {

Variant Characters::read_font(Characters& c, const Args&) {
  return std::make_shared<Font>(c.sheet_, c.areas_, c.span_);
}

Variant Characters::read_text(Characters& c, const Args&) {
  engine::Sheet& sheet = c.sheet_.sheet();
  // Only the top-left cell of the first area is read.
  const engine::CellPos p = c.areas_.front().first;
  const std::u32string text = engine::decode_utf8(sheet.text(p));
  // Start counts from 1, so Start 1 is index 0. A start past the end gives an empty string.
  const std::size_t start = static_cast<std::size_t>(c.span_.start - 1);
  if (start >= text.size()) return std::string();
  // With no length the slice runs to the end. substr clamps, so for "hello", Start 2 and Length 10
  // give "ello".
  const std::size_t length = c.span_.length ? static_cast<std::size_t>(*c.span_.length) : text.size();
  return engine::encode_utf8(std::u32string_view(text).substr(start, length));
}

const automation::MemberTable<Characters>& Characters::members() {
  static const automation::MemberTable<Characters> table{
      member<Characters>("Font", 1, get, &Characters::read_font),
      member<Characters>("Text", 2, get, &Characters::read_text),
  };
  return table;
}

}  // namespace sheethost::objects
