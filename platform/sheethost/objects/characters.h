// Characters: a span of the characters of a range's cells, counted from 1 in
// Unicode code points (Characters(Start, Length)); runs exist only in text
// constants, so in any other cell a span from 1 stands for the whole cell.
//
// Members: Font (the span's font), Text (the span's characters of the first
// cell).
#pragma once

#include <vector>

#include "objects/font.h"

namespace sheethost::objects {

class Characters final : public HostObject<Characters> {
 public:
  static constexpr std::string_view class_name = "Characters";
  static const automation::MemberTable<Characters>& members();

  Characters(SheetRef sheet, std::vector<engine::Area> areas, CharacterSpan span)
      : sheet_(std::move(sheet)), areas_(std::move(areas)), span_(span) {}

 private:
  static Variant read_font(Characters& c, const Args&);
  static Variant read_text(Characters& c, const Args&);

  SheetRef sheet_;
  std::vector<engine::Area> areas_;
  CharacterSpan span_;
};

}  // namespace sheethost::objects
