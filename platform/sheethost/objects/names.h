// Names as the object model compares them: ASCII letters without regard to
// case (sheet, workbook, chart and control names), other bytes exactly.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace sheethost::objects {

inline bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace sheethost::objects
