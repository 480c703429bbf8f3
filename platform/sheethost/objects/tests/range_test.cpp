// Range and Worksheet members through Dispatch by name: values, formulas,
// texts, addresses and lookups.
#include <gtest/gtest.h>

#include "object_test_support.h"

namespace sheethost::objects::testing {
namespace {

using automation::Array;
using automation::ErrorValue;

class RangeTest : public HostTest {};

TEST_F(RangeTest, ValueIsStoredExactlyAndReadBack) {
  struct Case {
    Variant written;
    Variant read;
  };
  // Integers and floats read back as doubles, including the float's own widened value. Texts stay
  // texts even when they look like numbers or formulas. Error values round-trip unchanged, and an
  // empty text reads as an empty cell.
  const Case cases[] = {
      {3.5, 3.5},
      {std::int16_t{7}, 7.0},
      {std::int32_t{-40000}, -40000.0},
      {0.32f, static_cast<double>(0.32f)},
      {"3", "3"},
      {"=1+2", "=1+2"},
      {"-x(x+1)", "-x(x+1)"},
      {"x=", "x="},
      {true, true},
      {automation::error_na, automation::error_na},
      {automation::error_div0, automation::error_div0},
      {"", Variant()},
      {Variant(), Variant()},
  };
  for (const Case& c : cases) {
    put(range("b5"), "Value", c.written);
    EXPECT_EQ(show(get(range("B5"), "Value")), show(c.read)) << "written " << show(c.written);
    // Invoking dispid_value with no name reads the default member, which must return the same as
    // Value.
    const Variant by_default =
        automation::target(range("b5")).invoke(automation::dispid_value, automation::InvokeKind::property_get, {}, {});
    EXPECT_EQ(show(by_default), show(c.read)) << "default member after " << show(c.written);
  }
}

TEST_F(RangeTest, BlocksReadAndWriteArraysFromOne) {
  Array row(1, 2);
  row.at(1, 1) = 1.0;
  row.at(1, 2) = "two";
  // A one-row array on a three-row block fills every row with the same two values.
  put(range("a1:b3"), "Value", row);  // one row repeats down the block
  Array square(2, 2);
  square.at(1, 1) = 10.0;
  square.at(1, 2) = 20.0;
  square.at(2, 1) = 30.0;
  square.at(2, 2) = 40.0;
  // The 2x2 array on a 3x3 block leaves f1:f3 and d3:f3 beyond the array; these cells get #N/A.
  put(range("d1:f3"), "Value", square);  // beyond the array: #N/A
  put(range("h1:h2"), "Value", "same");  // a scalar fills

  // The block comes back with bounds starting at 1. at(3, 3) is c3, which nothing wrote, so it is
  // empty. at(2, 5) is e2, the array's (2, 2) = 40.
  const Array block = get(range("a1:f3"), "Value").as_array();
  ASSERT_EQ(block.rows(), 3u);
  ASSERT_EQ(block.cols(), 6u);
  EXPECT_EQ(block.row_lower(), 1);
  EXPECT_EQ(block.col_lower(), 1);
  EXPECT_EQ(show(block.at(3, 1)), show(1.0));
  EXPECT_EQ(show(block.at(3, 2)), show("two"));
  EXPECT_EQ(show(block.at(3, 3)), show(Variant()));
  EXPECT_EQ(show(block.at(2, 5)), show(40.0));
  EXPECT_EQ(show(block.at(1, 6)), show(automation::error_na));
  EXPECT_EQ(show(block.at(3, 4)), show(automation::error_na));
  EXPECT_EQ(show(get(range("h2"), "Value")), show("same"));

  // A single column still comes back as a 2x1 array.
  const Array column = get(range("a1:a2"), "Value").as_array();
  EXPECT_EQ(column.rows(), 2u);
  EXPECT_EQ(column.cols(), 1u);
}

TEST_F(RangeTest, FormulaFillsShiftingAndEvaluatesBeforeTheNextRead) {
  put(range("b50:d50"), "Value", 1.5);
  put(range("d50"), "Value", 4.0);
  // One relative formula written across b55:d55 shifts by column and reads back in upper case; d55
  // = d50 * 2 = 4 * 2 = 8.
  put(range("b55:d55"), "Formula", "=b50*2");
  EXPECT_EQ(show(get(range("c55"), "Formula")), show("=C50*2"));
  EXPECT_EQ(show(get(range("d55"), "Value")), show(8.0));
  const Array formulas = get(range("b55:c55"), "Formula").as_array();
  EXPECT_EQ(show(formulas.at(1, 1)), show("=B50*2"));
  EXPECT_EQ(show(formulas.at(1, 2)), show("=C50*2"));

  // The change to b50 shows in b55 at the next read, 10 * 2 = 20, with no separate recalculation
  // call.
  put(range("b50"), "Value", 10.0);
  EXPECT_EQ(show(get(range("b55"), "Value")), show(20.0));

  // Formula parses what it is given; a constant reads back as its text.
  put(range("a1"), "Formula", "3");
  put(range("a2"), "Formula", 2.5);
  put(range("a3"), "Formula", "=");
  EXPECT_EQ(show(get(range("a1"), "Value")), show(3.0));
  EXPECT_EQ(show(get(range("a2"), "Formula")), show("2.5"));
  EXPECT_EQ(show(get(range("a3"), "Value")), show("="));
  EXPECT_EQ(show(get(range("a4"), "Formula")), show(""));

  Array own(1, 2);
  own.at(1, 1) = "=A1+1";
  own.at(1, 2) = 7.0;
  // An array written to Formula goes cell by cell: e1 = a1 + 1 = 3 + 1 = 4, and f1 takes the
  // constant.
  put(range("e1:f1"), "Formula", own);
  EXPECT_EQ(show(get(range("e1"), "Value")), show(4.0));
  EXPECT_EQ(show(get(range("f1"), "Value")), show(7.0));
}

TEST_F(RangeTest, RefusedFormulaRaises1004AndChangesNothing) {
  const char* refused[] = {"=1+", "=(1+2)2", "=SUM(1,2", "=2*-(3", "=)", "=2x"};
  put(range("a1"), "Formula", "=2+3");
  put(range("b1:c1"), "Value", "old");
  for (const char* text : refused) {
    std::string description;
    // If put does not throw, description stays empty and the "refused" check fails, so each text
    // must both raise and say "refused".
    try {
      put(range("a1"), "Formula", text);
    } catch (const automation::AutomationError& e) {
      EXPECT_EQ(e.code(), automation::codes::application_defined) << text;
      description = e.description();
    }
    EXPECT_NE(description.find("refused"), std::string::npos) << text << ": " << description;
    // After each refusal a1 still holds its old formula and its value 2 + 3 = 5.
    EXPECT_EQ(show(get(range("a1"), "Formula")), show("=2+3")) << text;
    EXPECT_EQ(show(get(range("a1"), "Value")), show(5.0)) << text;
  }
  // An array whose second text is refused leaves the first cell unwritten too.
  Array formulas(1, 2);
  formulas.at(1, 1) = "=1";
  formulas.at(1, 2) = "=1+";
  // The refusal is all or nothing: b1 keeps "old" even though "=1" on its own parses.
  EXPECT_EQ(error_of([&] { put(range("b1:c1"), "Formula", formulas); }), error_1004);
  EXPECT_EQ(show(get(range("b1"), "Value")), show("old"));
  EXPECT_EQ(show(get(range("c1"), "Value")), show("old"));
}

TEST_F(RangeTest, TextShowsTheNumberFormat) {
  put(range("a1"), "Formula", "=1/3");
  put(range("a2"), "Value", 123456789012.0);
  put(range("a3"), "Value", true);
  put(range("a4"), "Formula", "=1/0");
  // The number format is set in the engine before the formula is written, so a5 shows 1/3 as a
  // fraction.
  engine_sheet().set_number_format(area("a5"), "# ?/?");
  put(range("a5"), "Formula", "=1/3");
  put(range("b1:b2"), "Value", "same");
  struct Case {
    const char* address;
    Variant text;
  };
  // General format gives 1/3 as nine decimals and the large number in exponent form. A
  // never-written cell reads "". A block whose cells show the same text returns it, while a1:a2
  // differ and read as the empty Variant.
  const Case cases[] = {
      {"a1", "0.333333333"}, {"a2", "1.23457E+11"}, {"a3", "TRUE"},  {"a4", "#DIV/0!"},
      {"a5", "1/3"},         {"a6", ""},            {"b1:b2", "same"}, {"a1:a2", Variant()},
  };
  for (const Case& c : cases) EXPECT_EQ(show(get(range(c.address), "Text")), show(c.text)) << c.address;
}

TEST_F(RangeTest, ShapeAndAddress) {
  struct Case {
    const char* address;
    std::int32_t count, row, column;
    const char* absolute;
    const char* relative;
  };
  // C7:b5 is normalised to B5:C7 with Count 3 * 2 = 6. For two areas, Count adds up, 6 + 1 = 7,
  // while Row, Column and the corner come from the first area. A whole column counts 1048576 cells
  // and two whole rows count 2 * 16384.
  const Case cases[] = {
      {"b5", 1, 5, 2, "$B$5", "B5"},
      {"C7:b5", 6, 5, 2, "$B$5:$C$7", "B5:C7"},
      {"b5:c7,A1", 7, 5, 2, "$B$5:$C$7,$A$1", "B5:C7,A1"},
      {"a:a", 1048576, 1, 1, "$A:$A", "A:A"},
      {"3:4", 2 * 16384, 3, 1, "$3:$4", "3:4"},
  };
  for (const Case& c : cases) {
    const Variant r = range(c.address);
    EXPECT_EQ(show(get(r, "Count")), show(c.count)) << c.address;
    EXPECT_EQ(show(get(r, "Row")), show(c.row)) << c.address;
    EXPECT_EQ(show(get(r, "Column")), show(c.column)) << c.address;
    EXPECT_EQ(show(get(r, "Address")), show(c.absolute)) << c.address;
    EXPECT_EQ(show(get(r, "Address", named("RowAbsolute", false), named("ColumnAbsolute", false))),
              show(c.relative))
        << c.address;
  }
  // External puts the bracketed workbook name and the sheet name before the absolute address.
  EXPECT_EQ(show(get(range("b5"), "Address", named("External", true))), show("[book.wb]Sheet1!$B$5"));
}

TEST_F(RangeTest, CellsCountFromTheTopLeftCell) {
  const Variant block = range("b5:d9");
  struct Case {
    Variant from;
    std::vector<Variant> args;
    const char* address;
  };
  // Cells on the sheet counts from A1, and a column may be a letter. On b5:d9 it counts from b5:
  // (2, 3) is D6, (0, 1) is the row above, B4, and (7, 5) reaches past the block to F11. A single
  // index runs across the block's three-wide rows, so 4 is B6, and no arguments returns the whole
  // block.
  const Case cases[] = {
      {sheet(), {5, 8}, "$H$5"},
      {sheet(), {5, "b"}, "$B$5"},
      {block, {2, 3}, "$D$6"},
      {block, {0, 1}, "$B$4"},
      {block, {7, 5}, "$F$11"},
      {block, {4}, "$B$6"},
      {block, {}, "$B$5:$D$9"},
  };
  for (const Case& c : cases) {
    // Invoking directly lets the number of positional arguments vary, down to none.
    const Variant cell = automation::target(c.from).invoke(automation::target(c.from).id_of_name("Cells"),
                                                           automation::InvokeKind::property_get, c.args, {});
    EXPECT_EQ(show(get(cell, "Address")), show(c.address)) << c.args.size() << " arguments";
  }
  // Row 0 of the sheet is refused, unlike row 0 relative to a block, and so is the column text
  // "1x".
  EXPECT_EQ(error_of([&] { get(sheet(), "Cells", 0, 1); }), error_1004);
  EXPECT_EQ(error_of([&] { get(block, "Cells", 1, "1x"); }), error_1004);
}

TEST_F(RangeTest, RangeLookups) {
  // Range with two arguments spans their bounding box: d5 and b2 give B2:D5, and b2 with c9:d3
  // gives B2:D9. A Sheet1 prefix is accepted on Sheet1, and sheet names match regardless of case.
  EXPECT_EQ(show(get(get(sheet(), "Range", range("d5"), range("b2")), "Address")), show("$B$2:$D$5"));
  EXPECT_EQ(show(get(get(sheet(), "Range", "b2", "c9:d3"), "Address")), show("$B$2:$D$9"));
  EXPECT_EQ(show(get(get(sheet(), "Range", "Sheet1!b2"), "Address")), show("$B$2"));
  EXPECT_EQ(show(get(sheet("sheet2"), "Name")), show("Sheet2"));

  // Lookups that miss in a collection are expected to raise the status text of runtime error 9.
  const std::string subscript = automation::status_text(automation::runtime_error_status(9));
  struct Case {
    const char* what;
    std::function<void()> body;
    std::string error;
  };
  // Addresses that do not parse or name another sheet raise 1004. A missing sheet or workbook, or
  // sheet 3 of two, raises error 9. A misspelt member raises unknown_name.
  const Case cases[] = {
      {"bad address", [&] { range("zz"); }, error_1004},
      {"other sheet's address", [&] { range("Sheet2!A1"); }, error_1004},
      {"other sheet's Range", [&] { get(sheet(), "Range", range("a1", "Sheet2")); }, error_1004},
      {"missing sheet", [&] { sheet("nosuch"); }, subscript},
      {"sheet number", [&] { get(app, "Worksheets", 3); }, subscript},
      {"workbook sheets", [&] { get(get(app, "ActiveWorkbook"), "Worksheets", "nosuch"); }, subscript},
      {"missing workbook", [&] { get(app, "Workbooks", "other.wb"); }, subscript},
      {"unknown member", [&] { get(range("a1"), "Valu"); },
       automation::status_text(automation::codes::unknown_name)},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.body), c.error) << c.what;

  EXPECT_EQ(show(get(get(app, "Worksheets"), "Count")), show(std::int32_t{2}));
  EXPECT_EQ(show(get(get(get(app, "Worksheets"), "Item", 2), "Name")), show("Sheet2"));
  EXPECT_EQ(show(get(get(range("c3"), "Worksheet"), "Name")), show("Sheet1"));
}

}  // namespace
}  // namespace sheethost::objects::testing
