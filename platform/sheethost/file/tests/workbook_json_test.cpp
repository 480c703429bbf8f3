// The JSON mapping: what a save and reopen keeps, how a hand-written source
// reads, and the errors that name their place.
#include "file/workbook_json.h"

#include <gtest/gtest.h>

#include <vector>

#include "file/tests/file_test_support.h"
#include "file/workbook_file.h"

namespace sheethost::file {
namespace {

using namespace testing;

// Writes the workbook to JSON text and reads that text into a new workbook.
std::unique_ptr<Workbook> reopen(Workbook& book) { return workbook_from_json(workbook_to_json(book)); }

TEST(WorkbookJson, EverythingTheModelHoldsSurvivesSaveAndReopen) {
  Workbook book;
  build_sample(book);
  // Cleared because the JSON mapping drops user_interface_only, as the protection test below
  // checks.
  book.sheet(0).objects().protection.user_interface_only = false;
  const std::string before = describe(book);
  auto again = reopen(book);
  EXPECT_EQ(describe(*again), before);
  // A second generation writes the same text: nothing drifts.
  EXPECT_EQ(workbook_to_json(*again), workbook_to_json(book));
}

TEST(WorkbookJson, CellKindsKeepTheirKindAndContent) {
  struct Constant {
    const char* cell;
    Value value;
  };
  // Texts that look like numbers, formulas, booleans or errors must come back as text. Numbers
  // near the edges of the double range, and 0.1 + 0.2 (not exactly 0.3), must come back unchanged
  // as numbers.
  const std::vector<Constant> constants = {
      {"A1", Value::number(3.5)},
      {"A2", Value::number(-0.25)},
      {"A3", Value::number(42)},
      {"A4", Value::number(0.1 + 0.2)},
      {"A5", Value::number(1e-300)},
      {"A6", Value::number(-1.7976931348623157e308)},
      {"A7", Value::number(12345678901234567890.0)},
      {"B1", Value::text("3")},
      {"B2", Value::text("=")},
      {"B3", Value::text("-x(x+1)")},
      {"B4", Value::text("=A1")},
      {"B5", Value::text("TRUE")},
      {"B6", Value::text("#N/A")},
      {"B7", Value::text(" 3 ")},
      {"B8", Value::text("方程 x² \"q\"\n\tend")},
      {"B9", Value::text("1E3")},
      {"C1", Value::boolean(true)},
      {"C2", Value::boolean(false)},
      {"D1", Value::error(Error::null)},
      {"D2", Value::error(Error::div0)},
      {"D3", Value::error(Error::value)},
      {"D4", Value::error(Error::ref)},
      {"D5", Value::error(Error::name)},
      {"D6", Value::error(Error::num)},
      {"D7", Value::error(Error::na)},
  };
  struct FormulaCase {
    const char* cell;
    const char* text;
    const char* shown;  // the reloaded formula text
    const char* value;  // show() of its value
  };
  // The expected values follow from the constants. E2 is 3.5 * 2 = 7 and shows its lower-case
  // reference in upper case. E6 sums A1:A3 = 3.5 - 0.25 + 42 = 45.25, and E4 is Later!A1 + 1 = 5 +
  // 1 = 6.
  const std::vector<FormulaCase> formulas = {
      {"E1", "=1/0", "=1/0", "#DIV/0!"},
      {"E2", "=a1*2", "=A1*2", "7"},
      {"E3", "=\"=\"&B1", "=\"=\"&B1", "\"=3\""},
      {"E4", "=Later!A1+1", "=Later!A1+1", "6"},
      {"E5", "=IF(C1,\"yes\",\"no\")", "=IF(C1,\"yes\",\"no\")", "\"yes\""},
      {"E6", "=SUM(A1:A3)", "=SUM(A1:A3)", "45.25"},
      {"E7", "=D7", "=D7", "#N/A"},
  };
  Workbook book;
  Sheet& sheet = book.add_sheet("Kinds");
  // Later is added after Kinds, so E4 refers forward to a sheet that comes later in the workbook.
  book.add_sheet("Later").set_value(at("A1"), Value::number(5));
  for (const auto& c : constants) sheet.set_value(at(c.cell), c.value);
  for (const auto& f : formulas) sheet.set_formula(at(f.cell), f.text);

  auto again = reopen(book);
  Sheet& reloaded = again->sheet("Kinds");
  for (const auto& c : constants) {
    // A constant text such as "=A1" must not come back as a formula.
    EXPECT_FALSE(reloaded.has_formula(at(c.cell))) << c.cell;
    EXPECT_EQ(show(reloaded.value(at(c.cell))), show(c.value)) << c.cell;
    EXPECT_EQ(reloaded.value(at(c.cell)).kind(), c.value.kind()) << c.cell << " " << show(c.value);
  }
  for (const auto& f : formulas) {
    EXPECT_EQ(reloaded.formula(at(f.cell)), f.shown) << f.cell;
    EXPECT_EQ(show(reloaded.value(at(f.cell))), f.value) << f.cell << " " << f.text;
  }
}

TEST(WorkbookJson, FilledFormulasAreWrittenOnceAndStillFollowTheirInputs) {
  Workbook book;
  Sheet& sheet = book.add_sheet("Fill");
  // Row 50 holds its own column number in columns 2 to 12, B to L.
  for (int col = 2; col <= 12; ++col) sheet.set_value({50, col}, Value::number(col));
  // Filled across B55:L55 and then split by G55, so the JSON must hold two areas, each with the
  // formula as written in its first cell.
  sheet.set_formula(area("B55:L55"), "=B50*2");
  sheet.set_formula(at("G55"), "=1");  // breaks the row into two blocks around it
  sheet.set_value(at("A2"), Value::number(1));
  sheet.set_formula(area("A3:A40"), "=A2+1");
  // $A keeps the column fixed and D$2 keeps the row fixed, so E5 becomes =$A5+E$2.
  sheet.set_formula(area("D3:E5"), "=$A3+D$2");
  sheet.set_value(at("D2"), Value::number(100));
  sheet.set_value(at("E2"), Value::number(200));

  const std::string json = workbook_to_json(book);
  for (const char* entry : {"\"B55:F55\": \"=B50*2\"", "\"G55\": \"=1\"", "\"H55:L55\": \"=H50*2\"",
                            "\"A3:A40\": \"=A2+1\"", "\"D3:E5\": \"=$A3+D$2\""})
    EXPECT_NE(json.find(entry), std::string::npos) << entry << " in\n" << json;

  auto again = workbook_from_json(json);
  Sheet& reloaded = again->sheet(0);
  EXPECT_EQ(describe(*again), describe(book));
  // K55 is =K50*2: 11 * 2 = 22 before the change, and -3 * 2 = -6 afterwards.
  EXPECT_EQ(reloaded.formula(at("K55")), "=K50*2");
  EXPECT_EQ(reloaded.formula(at("E5")), "=$A5+E$2");
  // A3 = A2 + 1 = 2, so each An = n - 1 and A40 = 39. Setting A2 to 11 lifts A40 to 49.
  EXPECT_EQ(show(reloaded.value(at("A40"))), "39");
  // E5 = A5 + E2 = 4 + 200 = 204. After A2 = 11, D3 = A3 + D2 = 12 + 100 = 112.
  EXPECT_EQ(show(reloaded.value(at("E5"))), "204");
  reloaded.set_value(at("K50"), Value::number(-3));
  reloaded.set_value(at("A2"), Value::number(11));
  EXPECT_EQ(show(reloaded.value(at("K55"))), "-6");
  EXPECT_EQ(show(reloaded.value(at("A40"))), "49");
  EXPECT_EQ(show(reloaded.value(at("D3"))), "112");
}

TEST(WorkbookJson, RelativeNamesAndEvaluatedTextsStillWorkAfterReopening) {
  Workbook book;
  Sheet& sheet = book.add_sheet("tuxiang");
  book.add_sheet("other");
  sheet.set_value(at("F1"), Value::text("x*3+k"));
  for (int row = 2; row <= 5; ++row) sheet.set_value({row, 1}, Value::number(row - 3));
  // x is relative, defined at B2 with the column fixed, so a formula in row r reads A of row r. A2
  // to A5 hold -1, 0, 1 and 2.
  book.define_name("x", "=tuxiang!$A2", -1, {0, at("B2")});
  book.define_name("k", "=100", 0, {0, at("A1")});
  // The same name k is defined twice with different scope arguments, 0 and 1, and a different
  // formula each time.
  book.define_name("k", "=-100", 1, {1, at("A1")});
  // Squares of A: C2 = (-1)^2 = 1, C3 = 0 and C5 = 2^2 = 4.
  sheet.set_formula(area("C2:C5"), "=x^2");
  // EVALUATE reads "x*3+k" with sheet 0's k = 100, so D2 = -3 + 100 = 97 and D5 = 6 + 100 = 106.
  sheet.set_formula(area("D2:D5"), "=EVALUATE($F$1)");
  book.sheet(1).set_formula(at("A1"), "=k");

  auto again = reopen(book);
  Sheet& reloaded = again->sheet("tuxiang");
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"C2", "1"}, {"C3", "0"}, {"C5", "4"}, {"D2", "97"}, {"D5", "106"}};
  for (const auto& [cell, value] : expected) EXPECT_EQ(show(reloaded.value(at(cell))), value) << cell;
  EXPECT_EQ(show(again->sheet(1).value(at("A1"))), "-100") << "the sheet's own k hides the other";

  // Names and evaluated text must still follow their inputs after reopening: with A4 = 7, C4 = 49
  // and D4 = 21 + 100 = 121.
  reloaded.set_value(at("A4"), Value::number(7));
  EXPECT_EQ(show(reloaded.value(at("C4"))), "49");
  EXPECT_EQ(show(reloaded.value(at("D4"))), "121");
}

TEST(WorkbookJson, ProtectionKeepsItsPasswordButForgetsUserInterfaceOnly) {
  Workbook book;
  // The fields are set in the order is_protected, password, user_interface_only, as the assertions
  // below read them.
  book.add_sheet("Locked").objects().protection = {true, "pw", true};
  auto again = reopen(book);
  const Protection& p = again->sheet(0).objects().protection;
  EXPECT_TRUE(p.is_protected);
  EXPECT_EQ(p.password, "pw");
  EXPECT_FALSE(p.user_interface_only);
}

TEST(WorkbookJson, AHandWrittenSourceMayLeaveOutDefaultsAndLayerEntries) {
  const std::string source = R"({
    "format": "sheethost-workbook",
    "styles": { "input": { "locked": false, "font": { "color": 5, "bold": true } } },
    "sheets": [
      { "name": "fangcheng",
        "cells": {
          "A1:C2": { "style": "input" },
          "B2": "=A2*2",
          "A2": 4,
          "C1": { "text": "x2", "runs": [ { "length": 1 }, { "length": 1, "font": { "subscript": true } } ] },
          "D1:D3": { "formula": "=A1&\"=\"", "style": { "number_format": "@" } },
          "E1": { "error": "#div/0!" },
          "E2": "#N/A"
        },
        "column_widths": { "B:D": 4 },
        "hidden_rows": [ 3, "7:8" ],
        "hidden_columns": [ "Z" ],
        "protection": { "protected": true },
        "controls": [ { "name": "CheckBox1", "kind": "check_box" } ],
        "charts": [ { "series": [ { "y_values": "=fangcheng!$A$1:$A$3" } ], "y_axis": { "minimum": 0 } } ] },
      { "name": "daishu" }
    ],
    "names": [ { "name": "here", "formula": "=$A1" } ],
    "palette": { "5": "#00ff7F" },
    "macros": { "fangcheng": "-- nothing yet" }
  })";
  auto book = workbook_from_json(source);
  Sheet& s = book->sheet("fangcheng");
  EXPECT_EQ(book->sheet_count(), 2);
  // A1:C2 gives B2 the unlocked "input" style, and B2's later entry, which has no style of its
  // own, keeps it.
  EXPECT_FALSE(s.style(at("B2")).locked) << "a later entry without a style keeps the area's";
  EXPECT_TRUE(s.style(at("C2")).font.bold);
  EXPECT_EQ(s.style(at("C2")).font.color_index, 5);
  // Style fields the source leaves out take their defaults, so the font name is still Calibri.
  EXPECT_EQ(s.style(at("C2")).font.name, "Calibri");
  // B2 is =A2*2 with A2 = 4, so it shows 8, even though A2 is written after B2.
  EXPECT_EQ(show(s.value(at("B2"))), "8");
  // The second character of "x2", covered by the second run, is subscript; the first is not.
  EXPECT_TRUE(s.character_font(at("C1"), 2).subscript);
  EXPECT_TRUE(s.character_font(at("C1"), 2).bold) << "a run's font starts from the cell's";
  EXPECT_FALSE(s.character_font(at("C1"), 1).subscript);
  // D1:D3 is one filled formula, so D3 reads A3 in place of D1's A1.
  EXPECT_EQ(s.formula(at("D3")), "=A3&\"=\"");
  EXPECT_EQ(s.style(at("D3")).number_format, "@");
  // Error names are read without regard to case and shown in upper case.
  EXPECT_EQ(show(s.value(at("E1"))), "#DIV/0!");
  EXPECT_EQ(s.value(at("E2")).kind(), Value::Kind::text) << "a bare string is text, never typed input";

  const SheetObjects& o = s.objects();
  // "B:D" expands to columns 2 to 4, each 4 wide.
  EXPECT_EQ(o.column_widths, (std::map<int, double>{{2, 4}, {3, 4}, {4, 4}}));
  // Row entries may be numbers or "first:last" strings, so 3 and "7:8" give {3, 7, 8}; column Z is
  // 26.
  EXPECT_EQ(o.hidden_rows, (std::set<int>{3, 7, 8}));
  EXPECT_EQ(o.hidden_columns, (std::set<int>{26}));
  EXPECT_TRUE(o.protection.is_protected);
  EXPECT_EQ(o.protection.password, "");
  ASSERT_EQ(o.controls.size(), 1u);
  EXPECT_EQ(o.controls[0].kind, FormControl::Kind::check_box);
  ASSERT_EQ(o.charts.size(), 1u);
  // A series without a border colour gets color_index_automatic, and an axis gets only the limits
  // the source gives.
  EXPECT_EQ(o.charts[0].series[0].border_color_index, color_index_automatic);
  EXPECT_EQ(o.charts[0].y_axis.minimum, 0.0);
  EXPECT_FALSE(o.charts[0].y_axis.maximum.has_value());

  const std::vector<NameRecord> names = book->names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].active.sheet, 0) << "a workbook name is read at A1 of the first sheet";
  s.set_formula(at("G2"), "=here");
  // here is =$A1, read at A1 of the first sheet, so in G2 it refers to A2 = 4.
  EXPECT_EQ(show(s.value(at("G2"))), "4");
  // Palette keys are index strings, and the hex colour is read without regard to case.
  EXPECT_EQ(book->palette().color(5), 0x00FF7Fu);
  EXPECT_EQ(book->macro_modules().at("fangcheng"), "-- nothing yet");
}

// Loads a source that must fail; returns the error.
WorkbookFileError failure_of(const std::string& source) {
  try {
    auto book = workbook_from_json(source);
  } catch (const WorkbookFileError& e) {
    return e;
  }
  ADD_FAILURE() << "loaded:\n" << source;
  return WorkbookFileError(WorkbookFileError::Kind::io, "");
}

// A source with one sheet "S" holding `cells`, and `rest` added at the top.
std::string source_with(const std::string& cells, const std::string& rest = "") {
  // rest goes between "format" and "sheets" and must end with a comma, as the callers' texts do.
  return R"({"format": "sheethost-workbook", )" + rest + R"("sheets": [{"name": "S", "cells": {)" + cells + "}}]}";
}

TEST(WorkbookJson, ContentErrorsSayWhereTheyAre) {
  using K = WorkbookFileError::Kind;
  struct Case {
    std::string source;
    K kind;
    const char* message;  // a part of the message
  };
  // Each message must name the sheet, cell or name where the fault is. A1:B1048576 spans 2 columns
  // of 1048576 rows, twice the cell limit. Colour 57 is past the palette's 56 entries. A key
  // written twice is refused rather than the later one winning. Sheet names differing only in case
  // clash, and a sheet without a name is counted from 1.
  const std::vector<Case> cases = {
      {source_with(R"("B5": "=1+")"), K::invalid_content, "sheet 'S', cell B5: the formula \"=1+\" does not parse"},
      {source_with(R"("B5:C6": {"formula": "=SUM(("})"), K::invalid_content, "sheet 'S', cells B5:C6: the formula"},
      {source_with(R"("B5": {"formula": "A1"})"), K::invalid_content, "cell B5: a formula starts with \"=\""},
      {source_with(R"("B5": {"fromula": "=1"})"), K::invalid_content, "cell B5: unknown key \"fromula\""},
      {source_with(R"("B5": {"text": "a", "number": 1})"), K::invalid_content, "cell B5: give only one of"},
      {source_with(R"("B5": {"error": "#OOPS"})"), K::invalid_content, "cell B5: unknown error value"},
      {source_with(R"("B5": null)"), K::invalid_content, "cell B5: expected a value or an object, found null"},
      {source_with(R"("B5": {"number": "3"})"), K::invalid_content, "cell B5: \"number\" must be a number"},
      {source_with(R"("5B": 1)"), K::invalid_content, "sheet 'S': \"5B\" is not a cell or an area"},
      {source_with(R"("A1:B1048576": 1)"), K::invalid_content, "\"A1:B1048576\" covers more than 1048576 cells"},
      {source_with(R"("B5": {"style": "missing"})"), K::invalid_content, "cell B5: no style named \"missing\""},
      {source_with(R"("B5": {"style": {"font": {"color": 57}}})"), K::invalid_content,
       "cell B5, style, font: \"color\" must be a palette index 1 to 56"},
      {source_with(R"("B5": {"text": "abc", "runs": [{"length": 2}]})"), K::invalid_content,
       "cell B5: the runs cover 2 characters of a text of 3"},
      {source_with(R"("B5": {"number": 1, "runs": [{"length": 1}]})"), K::invalid_content,
       "cell B5: \"runs\" needs a \"text\" beside it"},
      {source_with(R"("B5": 1, "B5": 2)"), K::invalid_content, "the key \"B5\" is written twice in sheets[0].cells"},
      {source_with("", R"("names": [{"name": "x", "formula": "=A1+"}],)"), K::invalid_content,
       "name 'x': the formula \"=A1+\" does not parse"},
      {source_with("", R"("names": [{"name": "1x", "formula": "=A1"}],)"), K::invalid_content, "name '1x': "},
      {source_with("", R"("names": [{"name": "x", "formula": "=1", "scope": "T"}],)"), K::invalid_content,
       "name 'x': no sheet named \"T\""},
      {source_with("", R"("palette": {"3": "red"},)"), K::invalid_content, "palette entry \"3\": a colour is written"},
      {source_with("", R"("macros": {"m": 1},)"), K::invalid_content, "macro module 'm': the source must be a string"},
      {R"({"format": "sheethost-workbook", "sheets": [{"name": "a"}, {"name": "A"}]})", K::invalid_content,
       "sheet 'A': "},
      {R"({"format": "sheethost-workbook", "sheets": [{"cells": {}}]})", K::invalid_content,
       "sheet 1: missing \"name\""},
      {R"({"format": "sheethost-workbook", "sheets": [{"name": "S", "hidden_rows": ["x"]}]})", K::invalid_content,
       "sheet 'S': \"hidden_rows\": \"x\" is not a row or rows"},
      {R"({"format": "sheethost-workbook", "sheets": [{"name": "S", "controls": [{"name": "B", "kind": "knob"}]}]})",
       K::invalid_content, "sheet 'S', control 'B': \"kind\" must be"},
      {R"({"format": "sheethost-workbook", "version": 2})", K::unsupported_version, "version 2"},
      {R"({"format": "sheethost-workbook", "sheeets": []})", K::invalid_content,
       "the workbook: unknown key \"sheeets\""},
      {R"({"format": "sheethost-workbook", "version": "1"})", K::invalid_content, "\"version\" must be"},
      {R"({"format": "spreadsheet", "sheets": []})", K::not_a_workbook, "its format is \"spreadsheet\""},
      {R"({"sheets": []})", K::not_a_workbook, "no \"format\""},
      {R"([1, 2, 3])", K::not_a_workbook, "no \"format\""},
      {R"({"format": "sheethost-workbook", "sheets": [)", K::not_a_workbook, "not JSON"},
  };
  for (const Case& c : cases) {
    const WorkbookFileError e = failure_of(c.source);
    EXPECT_EQ(e.kind(), c.kind) << c.source << "\n" << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
        << "expected \"" << c.message << "\"\n  actual \"" << e.what() << "\"\n  source " << c.source;
  }
}

}  // namespace
}  // namespace sheethost::file
