// Internal to the workbook file format: what its writer and reader share.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/workbook.h"
#include "file/workbook_file.h"

namespace sheethost::file::detail {

// Ordered, so that cell entries apply in the order they are written.
using Json = nlohmann::ordered_json;

inline constexpr std::string_view automatic_color = "automatic";
inline constexpr std::string_view no_color = "none";

// A run of rows or columns, "C" / "C:E" or "5" / "5:9".
struct Span {
  int first = 0;
  int last = 0;
};

inline std::string sheet_where(const std::string& name) { return "sheet '" + name + "'"; }
inline std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace sheethost::file::detail
