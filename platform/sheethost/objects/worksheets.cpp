/*
 * Resolves the Worksheets collection's default Item member to a Worksheet over one sheet of the
 * engine workbook, and reports the sheet count; both members read the workbook the collection
 * holds. A text index is looked up by name. Any other index is converted to a 32-bit number
 * counted from 1. Either kind of miss fails with subscript_out_of_range.
 */
#include "objects/worksheets.h"

#include "automation/conversion.h"
#include "objects/worksheet.h"

namespace sheethost::objects {

std::shared_ptr<Worksheet> Worksheets::item(const std::shared_ptr<Workbook>& book, const Variant& index) {
  engine::Workbook& model = book->model();
  if (index.kind() == Variant::Kind::text) {
    const int i = model.sheet_index(index.as_text());
    if (i < 0) fail(subscript_out_of_range, "the workbook has no worksheet named '" + index.as_text() + "'");
    return std::make_shared<Worksheet>(SheetRef{book, i});
  }
  const std::int32_t n = automation::to_int32(index);
  if (n < 1 || n > model.sheet_count())
    fail(subscript_out_of_range, "worksheet " + std::to_string(n) + " does not exist; the workbook has " +
                                     std::to_string(model.sheet_count()));
  // The engine counts sheets from 0, so item 3 of a three-sheet workbook becomes SheetRef index 2,
  // while 0 or 4 fails above.
  return std::make_shared<Worksheet>(SheetRef{book, n - 1});
}

const automation::MemberTable<Worksheets>& Worksheets::members() {
  static const automation::MemberTable<Worksheets> table{
      member<Worksheets>("Item(Index)", automation::dispid_value, get,
                         [](Worksheets& w, const Args& a) -> Variant { return item(w.book_, a[0]); }),
      member<Worksheets>("Count", 1, get, [](Worksheets& w, const Args&) -> Variant {
        return static_cast<std::int32_t>(w.book_->model().sheet_count());
      }),
  };
  return table;
}

}  // namespace sheethost::objects
