/*
 * Implements the Range members over one sheet and a list of areas. Readers mostly look at the
 * first area. Writers check protection for all areas, open a ChangeBatch over them, then write
 * each area in turn. Cells, Font, Characters and Worksheet return new objects that share the
 * range's sheet reference. cell_at and resolve_range, outside the anonymous namespace, turn
 * arguments into areas.
 */
#include "objects/range.h"

#include <climits>

#include "automation/conversion.h"
#include "engine/formula.h"
#include "objects/change_events.h"
#include "objects/characters.h"
#include "objects/font.h"
#include "objects/protection.h"
#include "objects/range_address.h"
#include "objects/range_edit.h"
#include "objects/variant_conversion.h"
#include "objects/worksheet.h"

namespace sheethost::objects {

using automation::to_bool;
using automation::to_int32;
using automation::to_text;

Range::Range(SheetRef sheet, std::vector<engine::Area> areas) : sheet_(std::move(sheet)), areas_(std::move(areas)) {
  // An empty list is refused with 1004, so every Range has an area to read from.
  if (areas_.empty()) fail("a range needs at least one area");
}

long long Range::count() const {
  long long n = 0;
  // Areas are summed as given, so a cell that lies in two overlapping areas counts twice.
  for (const engine::Area& a : areas_) n += a.count();
  return n;
}

const Range* as_range(const Variant& v) {
  // Returns null for a non-object and for an object of another class.
  return v.is_object() ? dynamic_cast<const Range*>(v.as_object().get()) : nullptr;
}

RangeTarget resolve_range(const Variant& v, const SheetRef& sheet, std::string_view what) {
  // A Range keeps its own sheet, which may differ from sheet; only a text is parsed against sheet.
  if (const Range* r = as_range(v)) return {r->sheet(), r->areas()};
  if (v.kind() == Variant::Kind::text) return {sheet, parse_range_address(v.as_text(), sheet)};
  fail(std::string(what) + " must be a Range or an address text");
}

namespace {

// The index argument of Cells as a number, or a column's letters.
long long index_of(const Variant& v, bool column) {
  if (column && v.kind() == Variant::Kind::text) {
    const int n = engine::column_number(v.as_text());
    // A 0 from column_number means the letters name no column.
    if (n == 0) fail("'" + v.as_text() + "' is not a column");
    return n;
  }
  return to_int32(v);
}

// Divides rounding toward minus infinity: floor_div(7, 3) = 2 and floor_div(-1, 3) = -1, where
// plain / gives 0.
long long floor_div(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

engine::Area cell_at(const engine::Area& base, const Args& args) {
  const bool has_row = args.given(0);
  const bool has_column = args.given(1);
  // With neither argument, the base area is returned whole, and it may be more than one cell.
  if (!has_row && !has_column) return base;
  long long row = base.first.row;
  long long col = base.first.col;
  if (has_row && !has_column) {
    // A lone index counts across the rows of base, wrapping at its width, and the result may fall
    // outside base. On B2:D5 (3 columns), Cells(5) gives i = 4, so row 2 + 1 and column 2 + 1,
    // which is C3. Cells(0) gives i = -1, so row 1 and column 2 + 2, which is D1.
    const long long i = index_of(args[0], false) - 1;
    row += floor_div(i, base.cols());
    col += i - floor_div(i, base.cols()) * base.cols();
  } else {
    // With a column given, the indexes are offsets from the top-left cell, and the row defaults to
    // 1. Cells(2, "C") on B2:D5 gives row 3, column 4, which is D3.
    row += (has_row ? index_of(args[0], false) : 1) - 1;
    col += index_of(args[1], true) - 1;
  }
  // Bounds are tested in long long, before the narrowing to int below.
  if (row < 1 || row > engine::max_rows || col < 1 || col > engine::max_cols)
    fail("the cell at row " + std::to_string(row) + ", column " + std::to_string(col) + " lies outside the sheet");
  const engine::CellPos p{static_cast<int>(row), static_cast<int>(col)};
  return {p, p};
}

namespace {

Variant read_value(Range& r, const Args&) {
  engine::Sheet& sheet = r.sheet().sheet();
  const engine::Area& a = r.first_area();
  // Only the first area is read: one cell gives a scalar, and a block gives an array.
  return to_variant(a.count() == 1 ? sheet.value(a.first) : sheet.values(a));
}

Variant write_value(Range& r, const Args& a) {
  // The value is converted before the protection check, and the same value is written to every
  // area.
  const engine::Value v = to_value(a.value());
  check_writable(r.sheet(), r.areas());
  ChangeBatch batch(r.sheet(), r.areas());
  engine::Sheet& sheet = r.sheet().sheet();
  for (const engine::Area& area : r.areas()) sheet.set_values(area, v);
  return {};
}

Variant read_formula(Range& r, const Args&) {
  const engine::Sheet& sheet = r.sheet().sheet();
  const engine::Area& a = r.first_area();
  // A block comes back as an array indexed from 1, covering the first area only.
  if (a.count() == 1) return sheet.formula(a.first);
  automation::Array out(static_cast<std::size_t>(a.rows()), static_cast<std::size_t>(a.cols()));
  for (int row = 0; row < a.rows(); ++row)
    for (int col = 0; col < a.cols(); ++col) out.at(row + 1, col + 1) = sheet.formula({a.first.row + row, a.first.col + col});
  return out;
}

// Element (row, col) of an array laid over a block, as Value lays it: a single
// row or column repeats, cells beyond a larger array get #N/A.
Variant element_for(const automation::Array& a, std::size_t row, std::size_t col) {
  // For a 1x3 array over a 2x3 block, both rows get the one row. A 2x2 array over a 3x3 block
  // leaves the third row and the third column as #N/A.
  if (a.rows() == 1) row = 0;
  if (a.cols() == 1) col = 0;
  if (row >= a.rows() || col >= a.cols()) return to_error_value(engine::Error::na);
  return a.cells()[row * a.cols() + col];
}

// One formula (or constant) per cell; a refused text undoes the cells already
// written, so the block stays as it was.
void write_formula_array(engine::Sheet& sheet, const engine::Area& area, const automation::Array& a,
                         ChangeBatch& batch) {
  // A snapshot of the area, pasted back if any cell throws. A failure therefore leaves this area
  // as it was and discards the batch.
  const engine::Clipboard before = sheet.copy(area);
  std::string failing_cell;
  try {
    for (int row = 0; row < area.rows(); ++row) {
      for (int col = 0; col < area.cols(); ++col) {
        const engine::CellPos p{area.first.row + row, area.first.col + col};
        // Recorded before each write, so the message names the cell that threw.
        failing_cell = engine::to_a1(p);
        const Variant e = element_for(a, static_cast<std::size_t>(row), static_cast<std::size_t>(col));
        // Text elements go in as formulas, and anything else goes in as a constant.
        if (e.kind() == Variant::Kind::text)
          sheet.set_formula(p, e.as_text());
        else
          sheet.set_value(p, to_value(e));
      }
    }
  } catch (const std::exception& e) {
    sheet.paste(before, area);
    batch.discard();
    fail("cell " + failing_cell + ": " + e.what() + "; no cell was changed");
  }
}

void write_formula_text(engine::Sheet& sheet, const engine::Area& area, const std::string& text) {
  try {
    sheet.set_formula(area, text);
  } catch (const engine::FormulaSyntaxError& e) {
    // Only a FormulaSyntaxError is reworded here; any other failure reaches the member guard
    // unchanged.
    fail("the formula \"" + text + "\" was refused at character " + std::to_string(e.position() + 1) + ": " +
         e.what() + "; the cells keep what they had");
  }
}

Variant write_formula(Range& r, const Args& a) {
  const Variant& v = a.value();
  // Texts and arrays are written per cell below. Any other value is converted once here, before
  // the protection check, so a bad constant raises before anything is written.
  const engine::Value constant = v.kind() == Variant::Kind::text || v.kind() == Variant::Kind::array ? engine::Value()
                                                                                                        : to_value(v);
  check_writable(r.sheet(), r.areas());
  ChangeBatch batch(r.sheet(), r.areas());
  engine::Sheet& sheet = r.sheet().sheet();
  for (const engine::Area& area : r.areas()) {
    if (v.kind() == Variant::Kind::text)
      write_formula_text(sheet, area, v.as_text());
    else if (v.kind() == Variant::Kind::array)
      write_formula_array(sheet, area, v.as_array(), batch);
    else
      sheet.set_values(area, constant);
  }
  return {};
}

// The shared text of the cells; Empty (the macro language's Null has no
// variant here) when they show different texts.
Variant read_text(Range& r, const Args&) {
  engine::Sheet& sheet = r.sheet().sheet();
  const engine::Area& a = r.first_area();
  // Every cell of the first area is compared with its top-left cell's text, and one difference
  // gives Empty.
  const std::string first = sheet.text(a.first);
  for (int row = a.first.row; row <= a.last.row; ++row)
    for (int col = a.first.col; col <= a.last.col; ++col)
      if (sheet.text({row, col}) != first) return {};
  return first;
}

Variant read_count(Range& r, const Args&) {
  const long long n = r.count();
  // A count above INT_MAX comes back as a double rather than wrapping.
  if (n <= INT_MAX) return static_cast<std::int32_t>(n);
  return static_cast<double>(n);
}

Variant read_row(Range& r, const Args&) { return static_cast<std::int32_t>(r.first_area().first.row); }
Variant read_column(Range& r, const Args&) { return static_cast<std::int32_t>(r.first_area().first.col); }

// Address([RowAbsolute], [ColumnAbsolute], [ReferenceStyle], [External], [RelativeTo])
Variant read_address(Range& r, const Args& a) {
  // Both parts default to absolute, as in $A$1.
  const bool row_absolute = a.given(0) ? to_bool(a[0]) : true;
  const bool column_absolute = a.given(1) ? to_bool(a[1]) : true;
  if (a.given(2) && to_int32(a[2]) != 1) fail("only A1 addresses (ReferenceStyle 1) are supported");
  std::string prefix;
  if (a.given(3) && to_bool(a[3])) {
    const std::string book = r.sheet().book->name();
    const std::string sheet = r.sheet().sheet().name();
    // When neither name needs quoting, the prefix is [Book]Sheet!. Otherwise the whole [Book]Sheet
    // is quoted as one unit before the !.
    const bool plain = quote_sheet_name(book) == book && quote_sheet_name(sheet) == sheet;
    prefix = plain ? "[" + book + "]" + sheet : quote_sheet_name("[" + book + "]" + sheet);
    prefix += "!";
  }
  std::string out;
  for (const engine::Area& area : r.areas()) {
    // Each area gets the prefix, and the areas are joined by commas.
    if (!out.empty()) out += ",";
    out += prefix + format_area(area, row_absolute, column_absolute);
  }
  return out;
}

Variant read_cells(Range& r, const Args& a) {
  // Cells works from the first area only, so the result is always either one cell or that whole
  // area.
  return std::make_shared<Range>(r.sheet(), std::vector{cell_at(r.first_area(), a)});
}

// The Font covers all areas and has no character span.
Variant read_font(Range& r, const Args&) { return std::make_shared<Font>(r.sheet(), r.areas()); }

// Characters([Start], [Length])
Variant read_characters(Range& r, const Args& a) {
  CharacterSpan span;
  if (a.given(0)) span.start = to_int32(a[0]);
  if (a.given(1)) span.length = to_int32(a[1]);
  // Start is checked after conversion, so Characters(0) raises 1004, while a Length of 0 is
  // allowed.
  if (span.start < 1) fail("Start must be 1 or more");
  if (span.length && *span.length < 0) fail("Length must not be negative");
  return std::make_shared<Characters>(r.sheet(), r.areas(), span);
}

Variant read_worksheet(Range& r, const Args&) { return std::make_shared<Worksheet>(r.sheet()); }

}  // namespace

const automation::MemberTable<Range>& Range::members() {
  using R = Range;
  // Value uses dispid_value, which makes it the default member. The editing methods are handled by
  // range_edit.
  static const automation::MemberTable<Range> table{
      member<R>("Value", automation::dispid_value, get, &read_value),
      member<R>("Value", automation::dispid_value, put, &write_value),
      member<R>("Formula", 1, get, &read_formula),
      member<R>("Formula", 1, put, &write_formula),
      member<R>("Text", 2, get, &read_text),
      member<R>("Count", 3, get, &read_count),
      member<R>("Row", 4, get, &read_row),
      member<R>("Column", 5, get, &read_column),
      member<R>("Address([RowAbsolute], [ColumnAbsolute], [ReferenceStyle], [External], [RelativeTo])", 6, get,
                &read_address),
      member<R>("Cells([RowIndex], [ColumnIndex])", 7, get, &read_cells),
      member<R>("ClearContents", 8, method, &range_edit::clear_contents),
      member<R>("Copy([Destination])", 9, method, &range_edit::copy),
      member<R>("PasteSpecial([Paste], [Operation], [SkipBlanks], [Transpose])", 10, method,
                &range_edit::paste_special),
      member<R>("Sort([Key1], [Order1], [Key2], [Type], [Order2], [Key3], [Order3], [Header], [OrderCustom], "
                "[MatchCase], [Orientation], [SortMethod], [DataOption1], [DataOption2], [DataOption3])",
                11, method, &range_edit::sort),
      member<R>("GoalSeek(Goal, ChangingCell)", 12, method, &range_edit::goal_seek),
      member<R>("Font", 13, get, &read_font),
      member<R>("Characters([Start], [Length])", 14, get, &read_characters),
      member<R>("Worksheet", 15, get, &read_worksheet),
  };
  return table;
}

}  // namespace sheethost::objects
