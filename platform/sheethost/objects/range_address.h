// Range addresses between text and areas: what Worksheet.Range reads and what
// Range.Address and chart series write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/a1_address.h"
#include "objects/workbook.h"

namespace sheethost::objects {

// The areas of an address on `sheet`: "b5", "A1:B2,c3", "A:A", or with a
// sheet prefix that names `sheet` ("Sheet1!A1"). Raises 1004 for anything else.
std::vector<engine::Area> parse_range_address(std::string_view text, const SheetRef& sheet);

// "$A$1", "$A$1:$B$2", "$A:$A" for whole columns, "$3:$3" for whole rows; the
// "$" marks only where asked for.
std::string format_area(const engine::Area& area, bool row_absolute = true, bool column_absolute = true);

// A sheet name as a reference prefix writes it: as it is when it is a plain
// word, else quoted ('my sheet', 'it''s').
std::string quote_sheet_name(std::string_view name);

}  // namespace sheethost::objects
