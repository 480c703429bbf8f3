// Font: the font of a range's cells, or of a span of their characters
// (Characters(Start, Length).Font).
//
// Members: Name, Size, Bold, Italic, ColorIndex (1..56 into the workbook's
// palette, or -4105 automatic), Subscript, Superscript. Reading over cells or
// characters that differ gives Empty (the macro language's Null). Turning
// Subscript on turns Superscript off, and the reverse.
#pragma once

#include <optional>
#include <vector>

#include "engine/a1_address.h"
#include "objects/host_object.h"
#include "objects/workbook.h"

namespace sheethost::objects {

// Characters counted from 1 in Unicode code points; no length: to the end.
struct CharacterSpan {
  int start = 1;
  std::optional<int> length;
};

class Font final : public HostObject<Font> {
 public:
  static constexpr std::string_view class_name = "Font";
  static const automation::MemberTable<Font>& members();

  Font(SheetRef sheet, std::vector<engine::Area> areas, std::optional<CharacterSpan> span = std::nullopt)
      : sheet_(std::move(sheet)), areas_(std::move(areas)), span_(span) {}

  // The distinct fonts of the formatted cells or characters.
  std::vector<engine::Font> fonts() const;
  // Raises 1004 on a protected sheet (see protection.h).
  void change(const engine::FontChange& change);

 private:
  SheetRef sheet_;
  std::vector<engine::Area> areas_;
  std::optional<CharacterSpan> span_;
};

}  // namespace sheethost::objects
