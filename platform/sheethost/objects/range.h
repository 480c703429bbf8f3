// Range: one or more rectangular areas of a sheet.
//
// Members: Value (default member; a single cell reads a scalar, a block a 2-D
// array from 1; written as given, a text is never parsed), Formula (parses; one
// formula over a block fills it, shifting relative references; a refused text
// raises 1004 and leaves the cells as they were), Text, Count, Row, Column,
// Address([RowAbsolute], [ColumnAbsolute], [ReferenceStyle], [External]),
// Cells([RowIndex], [ColumnIndex]) counted from the range's top-left cell,
// ClearContents, Copy([Destination]), PasteSpecial([Paste], [Operation],
// [SkipBlanks], [Transpose]), Sort(...), GoalSeek(Goal, ChangingCell), Font,
// Characters([Start], [Length]), Worksheet.
//
// A multi-area range reads its first area; writes go to every area.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/a1_address.h"
#include "objects/host_object.h"
#include "objects/workbook.h"

namespace sheethost::objects {

class Range final : public HostObject<Range> {
 public:
  static constexpr std::string_view class_name = "Range";
  static const automation::MemberTable<Range>& members();

  // Raises 1004 for no areas.
  Range(SheetRef sheet, std::vector<engine::Area> areas);

  const SheetRef& sheet() const { return sheet_; }
  const std::vector<engine::Area>& areas() const { return areas_; }
  const engine::Area& first_area() const { return areas_.front(); }
  long long count() const;

 private:
  SheetRef sheet_;
  std::vector<engine::Area> areas_;
};

// A Range of this application, or null for any other value.
const Range* as_range(const Variant& v);

// What a Range argument designates: a Range object (on any sheet of any
// workbook), or an address text read on `sheet`. Raises 1004 naming `what`
// for anything else.
struct RangeTarget {
  SheetRef sheet;
  std::vector<engine::Area> areas;
};
RangeTarget resolve_range(const Variant& v, const SheetRef& sheet, std::string_view what);

// Cells([RowIndex], [ColumnIndex]) counted from base's top-left cell (row 1,
// column 1); a lone index counts across base's rows; no index gives base. The
// column may be letters ("B"). Raises 1004 for a cell off the sheet.
engine::Area cell_at(const engine::Area& base, const Args& args);

}  // namespace sheethost::objects
