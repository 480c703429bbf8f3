/*
 * Reads and changes the fonts of a set of areas on one sheet, either of whole cells or of a span
 * of the characters of text constants. Reading gathers the distinct fonts with fonts(), and each
 * property getter reports a value only when every gathered font agrees. Writing builds a
 * FontChange that names one field, checks sheet protection, then applies the change per area or
 * per character span.
 */
#include "objects/font.h"

#include <algorithm>
#include <climits>

#include "automation/conversion.h"
#include "engine/text_support.h"
#include "objects/cell_walk.h"
#include "objects/protection.h"

namespace sheethost::objects {

using automation::to_bool;
using automation::to_double;
using automation::to_int32;
using automation::to_text;

namespace {

void add(std::vector<engine::Font>& fonts, const engine::Font& f) {
  // Equal fonts are kept once, in the order they are first met.
  if (std::find(fonts.begin(), fonts.end(), f) == fonts.end()) fonts.push_back(f);
}

// The text of a cell holding a text constant, the only cells with runs.
const std::string* text_constant(engine::Sheet& sheet, engine::CellPos p, engine::Value& holder) {
  // A formula cell gets null even when its result is text. holder keeps the value alive for the
  // returned pointer.
  if (sheet.has_formula(p)) return nullptr;
  holder = sheet.value(p);
  return holder.is_text() ? &holder.as_text() : nullptr;
}

void add_cell_fonts(std::vector<engine::Font>& fonts, engine::Sheet& sheet, engine::CellPos p,
                    const std::optional<CharacterSpan>& span) {
  const engine::Font& cell_font = sheet.style(p).font;
  const engine::TextRuns& runs = sheet.runs(p);
  if (!span) {
    // Without a span, a cell with runs contributes only its runs' fonts, and a cell without runs
    // contributes its cell font.
    if (runs.empty()) add(fonts, cell_font);
    for (const engine::TextRun& run : runs) add(fonts, run.font);
    return;
  }
  engine::Value holder;
  const std::string* text = text_constant(sheet, p, holder);
  const long long total = text ? static_cast<long long>(engine::code_point_count(*text)) : 0;
  // The 0LL makes the sum long long, so start plus length cannot overflow int. For text "Hello" (5
  // code points), Characters(2, 10) gives last = min(5, 11) = 5, so characters 2 to 5 are read.
  const long long last = span->length ? std::min<long long>(total, span->start + 0LL + *span->length - 1) : total;
  // A span of length 0 (last = start - 1), a span past the end (Characters(7) on "Hello"), or a
  // cell without a text constant (total 0) contributes the cell's font instead.
  if (span->start > last) {
    add(fonts, cell_font);
    return;
  }
  for (long long i = span->start; i <= last; ++i) add(fonts, sheet.character_font(p, static_cast<int>(i)));
}

}  // namespace

std::vector<engine::Font> Font::fonts() const {
  engine::Sheet& sheet = sheet_.sheet();
  std::vector<engine::Font> fonts;
  for (const engine::Area& area : areas_) {
    const bool defaults = walk_cells(sheet, area, [&](engine::CellPos p) { add_cell_fonts(fonts, sheet, p, span_); });
    // A true result from walk_cells stands for cells with no style of their own, as protection.cpp
    // treats it, and those cells bring the default CellStyle's font.
    if (defaults) add(fonts, engine::CellStyle{}.font);
  }
  return fonts;
}

void Font::change(const engine::FontChange& change) {
  // Protection is checked for all areas before any area is changed, so a refusal leaves every area
  // untouched.
  check_writable(sheet_, areas_);
  engine::Sheet& sheet = sheet_.sheet();
  for (const engine::Area& area : areas_) {
    if (!span_) {
      sheet.set_font(area, change);
      continue;
    }
    // Without a length the span runs to the end. INT_MAX - start keeps start + length within int;
    // for example, start 3 gives length INT_MAX - 3.
    const int length = span_->length.value_or(INT_MAX - span_->start);
    for (int row = area.first.row; row <= area.last.row; ++row)
      for (int col = area.first.col; col <= area.last.col; ++col)
        sheet.set_characters_font({row, col}, span_->start, length, change);
  }
}

namespace {

// The property's value when every font agrees, else Empty.
template <class Read>
Variant shared(const Font& f, Read read) {
  const std::vector<engine::Font> fonts = f.fonts();
  // The first font is read once and compared with every font, itself included; a single mismatch
  // gives Empty.
  const Variant first = read(fonts.front());
  for (const engine::Font& other : fonts)
    if (!(read(other) == first)) return {};
  return first;
}

Variant read_name(Font& f, const Args&) { return shared(f, [](const engine::Font& x) { return Variant(x.name); }); }
Variant read_size(Font& f, const Args&) { return shared(f, [](const engine::Font& x) { return Variant(x.size); }); }
Variant read_bold(Font& f, const Args&) { return shared(f, [](const engine::Font& x) { return Variant(x.bold); }); }
Variant read_italic(Font& f, const Args&) {
  return shared(f, [](const engine::Font& x) { return Variant(x.italic); });
}
Variant read_color_index(Font& f, const Args&) {
  return shared(f, [](const engine::Font& x) { return Variant(static_cast<std::int32_t>(x.color_index)); });
}
Variant read_subscript(Font& f, const Args&) {
  return shared(f, [](const engine::Font& x) { return Variant(x.subscript); });
}
Variant read_superscript(Font& f, const Args&) {
  return shared(f, [](const engine::Font& x) { return Variant(x.superscript); });
}

Variant write_name(Font& f, const Args& a) {
  std::string name = to_text(a.value());
  if (name.empty()) fail("a font needs a name");
  f.change({.name = std::move(name)});
  return {};
}

Variant write_size(Font& f, const Args& a) {
  const double size = to_double(a.value());
  // The negated test also refuses NaN, which fails both comparisons.
  if (!(size >= 1 && size <= 409)) fail("a font size must lie between 1 and 409 points");
  f.change({.size = size});
  return {};
}

Variant write_bold(Font& f, const Args& a) {
  f.change({.bold = to_bool(a.value())});
  return {};
}

Variant write_italic(Font& f, const Args& a) {
  f.change({.italic = to_bool(a.value())});
  return {};
}

Variant write_color_index(Font& f, const Args& a) {
  const std::int32_t index = to_int32(a.value());
  // Only -4105 (automatic) or 1 to Palette::size pass; 0 and -4142, for example, are refused.
  if (index != engine::color_index_automatic && (index < 1 || index > engine::Palette::size))
    fail("ColorIndex " + std::to_string(index) + " is neither 1 to 56 nor automatic (-4105)");
  f.change({.color_index = index});
  return {};
}

Variant write_subscript(Font& f, const Args& a) {
  f.change({.subscript = to_bool(a.value())});
  return {};
}

Variant write_superscript(Font& f, const Args& a) {
  f.change({.superscript = to_bool(a.value())});
  return {};
}

}  // namespace

const automation::MemberTable<Font>& Font::members() {
  // Each property has a get row and a put row that share one dispatch id, from 1 to 7.
  static const automation::MemberTable<Font> table{
      member<Font>("Name", 1, get, &read_name),
      member<Font>("Name", 1, put, &write_name),
      member<Font>("Size", 2, get, &read_size),
      member<Font>("Size", 2, put, &write_size),
      member<Font>("Bold", 3, get, &read_bold),
      member<Font>("Bold", 3, put, &write_bold),
      member<Font>("Italic", 4, get, &read_italic),
      member<Font>("Italic", 4, put, &write_italic),
      member<Font>("ColorIndex", 5, get, &read_color_index),
      member<Font>("ColorIndex", 5, put, &write_color_index),
      member<Font>("Subscript", 6, get, &read_subscript),
      member<Font>("Subscript", 6, put, &write_subscript),
      member<Font>("Superscript", 7, get, &read_superscript),
      member<Font>("Superscript", 7, put, &write_superscript),
  };
  return table;
}

}  // namespace sheethost::objects
