// Fonts, character runs, the palette, copy and paste, and enumeration for saving.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/workbook.h"
#include "workbook_test_support.h"

namespace engine {
namespace {

using namespace workbook_testing;
using StyleTest = WorkbookTest;

// "1" for each subscript character, "^" for superscript, "." otherwise.
std::string script_pattern(const Sheet& sheet, CellPos cell, int length) {
  // Positions are 1-based code points. A character flagged both ways would show as 1, since
  // subscript is tested first.
  std::string out;
  for (int i = 1; i <= length; ++i) {
    const Font& f = sheet.character_font(cell, i);
    out += f.subscript ? '1' : f.superscript ? '^' : '.';
  }
  return out;
}

TEST_F(StyleTest, CharacterRunsCountCodePointsAndScriptsExcludeEachOther) {
  set("A1", txt("x12+y2"));
  // Characters 2 and 3 of x12+y2 become subscript and character 6 superscript, giving .11..^.
  s1.set_characters_font(at("A1"), 2, 2, {.subscript = true});
  s1.set_characters_font(at("A1"), 6, 1, {.superscript = true});
  EXPECT_EQ(script_pattern(s1, at("A1"), 6), ".11..^");
  // Setting superscript on character 3 clears its subscript instead of adding to it.
  s1.set_characters_font(at("A1"), 3, 1, {.superscript = true});
  EXPECT_EQ(script_pattern(s1, at("A1"), 6), ".1^..^");
  // A length past the end is accepted and covers characters 5 and 6, while character 4 keeps the
  // default size 11.
  s1.set_characters_font(at("A1"), 5, 99, {.size = 8.0, .color_index = 3});
  EXPECT_EQ(s1.character_font(at("A1"), 6).size, 8);
  EXPECT_EQ(s1.character_font(at("A1"), 6).color_index, 3);
  EXPECT_EQ(s1.character_font(at("A1"), 4).size, 11);

  set("B1", txt("方程x2"));
  s1.set_characters_font(at("B1"), 4, 1, {.subscript = true});
  // The first two characters of B1 take several UTF-8 bytes each, yet position 4 is the 2, because
  // positions count code points.
  EXPECT_EQ(script_pattern(s1, at("B1"), 4), "...1");
  int total = 0;
  for (const TextRun& run : s1.runs(at("B1"))) total += run.length;
  // Run lengths also count code points, and together they cover all four characters.
  EXPECT_EQ(total, 4);
}

TEST_F(StyleTest, RewritingDropsRunsAndTakesTheFirstCharactersFormat) {
  set("A1", txt("x2"));
  s1.set_characters_font(at("A1"), 2, 1, {.subscript = true});
  set("A1", txt("abc"));
  // Writing new text drops every run, and the old second character's subscript is not inherited.
  EXPECT_TRUE(s1.runs(at("A1")).empty());
  EXPECT_EQ(script_pattern(s1, at("A1"), 3), "...");

  set("A2", txt("x2"));
  s1.set_characters_font(at("A2"), 1, 1, {.subscript = true});
  formula("A2", "=1+1");
  EXPECT_TRUE(s1.runs(at("A2")).empty());
  // When a formula replaces the text, the cell keeps the format of its first character, which was
  // subscript.
  EXPECT_TRUE(s1.style(at("A2")).font.subscript);
}

TEST_F(StyleTest, CharactersOnANumberFormatTheCellOnlyFromTheFirst) {
  set("A1", num(12));
  // A number has no character runs, so a range starting after the first character leaves the cell
  // unchanged.
  s1.set_characters_font(at("A1"), 2, 1, {.bold = true});
  EXPECT_FALSE(s1.style(at("A1")).font.bold);
  s1.set_characters_font(at("A1"), 1, 1, {.bold = true});
  // A range starting at character 1 formats the whole cell instead of creating a run.
  EXPECT_TRUE(s1.style(at("A1")).font.bold);
  EXPECT_TRUE(s1.runs(at("A1")).empty());
}

TEST_F(StyleTest, ClearContentsRemovesRunsButKeepsTheCellFont) {
  set("A1", txt("x2"));
  s1.set_font(area("A1:A1"), {.size = 14.0});
  s1.set_characters_font(at("A1"), 2, 1, {.subscript = true});
  s1.clear_contents(area("A1:A1"));
  // Clearing contents empties the value and drops the runs, while the size 14 set on the cell
  // stays. The subscript that lived only in a run is gone.
  EXPECT_TRUE(same(value("A1"), Value()));
  EXPECT_TRUE(s1.runs(at("A1")).empty());
  EXPECT_EQ(s1.style(at("A1")).font.size, 14);
  EXPECT_FALSE(s1.style(at("A1")).font.subscript);
}

TEST_F(StyleTest, CellFontChangesReachTheRuns) {
  set("A1", txt("x2"));
  s1.set_characters_font(at("A1"), 2, 1, {.subscript = true});
  s1.set_font(area("A1:A1"), {.color_index = 5});
  // A cell-level font change reaches every character, including one inside a run, while that run
  // keeps its own subscript.
  EXPECT_EQ(s1.character_font(at("A1"), 1).color_index, 5);
  EXPECT_EQ(s1.character_font(at("A1"), 2).color_index, 5);
  EXPECT_TRUE(s1.character_font(at("A1"), 2).subscript);
}

TEST_F(StyleTest, PasteAllCarriesFormulasStylesAndRuns) {
  set("A1", num(2));
  set("A2", txt("x2"));
  s1.set_characters_font(at("A2"), 2, 1, {.subscript = true});
  formula("B1", "=A1*10+$A$1");
  s1.set_number_format(area("B1:B1"), "0.0");
  s1.set_locked(area("B1:B1"), false);
  const Clipboard clip = s1.copy(area("A1:B2"));

  // A single target cell takes the clip's 2x2 size, so D5:E6 receive A1:B2 shifted three rows and
  // three columns.
  s1.paste(clip, area("D5:D5"));
  // Relative A1 moves to D5 while $A$1 stays, so E5 = 2 * 10 + 2 = 22, shown in the copied 0.0
  // format.
  EXPECT_EQ(s1.formula(at("E5")), "=D5*10+$A$1");
  EXPECT_TRUE(same(s1.value(at("E5")), num(22)));
  EXPECT_EQ(s1.text(at("E5")), "22.0");
  EXPECT_FALSE(s1.style(at("E5")).locked);
  EXPECT_EQ(script_pattern(s1, at("D6"), 2), ".1");
  set("D5", num(3));
  // The pasted formula follows its new reference: 3 * 10 + 2 = 32.
  EXPECT_TRUE(same(s1.value(at("E5")), num(32)));

  // Into another sheet, onto a same-size area; the copy is independent of later edits.
  set("A2", txt("changed"));
  // The clip was taken before A2 changed, so the other sheet receives the old text and its run. A
  // zero offset leaves the formula as it was.
  s2.paste(clip, area("A1:B2"));
  EXPECT_TRUE(same(s2.value(at("A2")), txt("x2")));
  EXPECT_EQ(script_pattern(s2, at("A2"), 2), ".1");
  EXPECT_EQ(s2.formula(at("B1")), "=A1*10+$A$1");

  // A 3x3 target differs from the 2x2 clip and is refused.
  EXPECT_THROW(s1.paste(clip, area("A1:C3")), ModelError);
}

TEST_F(StyleTest, PasteValuesTakesValuesOnly) {
  set("A1", num(2));
  formula("B1", "=A1*10");
  s1.set_number_format(area("B1:B1"), "0.0");
  const Clipboard clip = s1.copy(area("A1:B1"));
  // Only the computed 20 arrives: B3 holds no formula and keeps the General number format.
  s1.paste_values(clip, area("A3:B3"));
  EXPECT_FALSE(s1.has_formula(at("B3")));
  EXPECT_TRUE(same(value("B3"), num(20)));
  EXPECT_EQ(s1.style(at("B3")).number_format, "General");
}

TEST_F(StyleTest, EachWorkbookHasItsOwnPalette) {
  Workbook other;
  // Indices run from 1 to 56, and each workbook starts with the same default entries.
  EXPECT_EQ(book.palette().color(1), 0x000000u);
  EXPECT_EQ(book.palette().color(3), 0xFF0000u);
  EXPECT_EQ(book.palette().color(9), 0x800000u);
  EXPECT_EQ(book.palette().color(11), 0x000080u);
  EXPECT_EQ(book.palette().color(56), 0x333333u);
  book.palette().set_color(3, 0x123456);
  EXPECT_EQ(book.palette().color(3), 0x123456u);
  // set_color changes only this workbook's palette; the other still has its default entry at index
  // 3.
  EXPECT_EQ(other.palette().color(3), 0xFF0000u);
  // A colour close to the default at index 3 resolves to that index.
  EXPECT_EQ(other.palette().nearest_index(0xFE0101), 3);
  EXPECT_THROW(book.palette().color(57), ModelError);
  EXPECT_THROW(book.palette().color(0), ModelError);
}

TEST_F(StyleTest, EnumerationRestoresAnEqualWorkbook) {
  set("A1", num(2));
  formula("B1", "=A1*2");
  set("C1", txt("x2"));
  s1.set_characters_font(at("C1"), 2, 1, {.subscript = true});
  s1.set_number_format(area("D4:D4"), "0.00");
  book.define_name("Cubed", "=Sheet1!A1^3", -1, {0, at("B1")});
  s1.objects().hidden_rows.insert(3);

  Workbook copy;
  Sheet& target = copy.add_sheet("Sheet1");
  // Each record carries a formula or a constant, plus the style and any runs. D4 holds only a
  // number format yet must be visited for the check below to pass.
  s1.for_each_cell([&](const CellRecord& r) {
    if (r.is_formula)
      target.set_formula(r.cell, r.formula);
    else
      target.set_value(r.cell, r.constant);
    target.set_style({r.cell, r.cell}, *r.style);
    if (r.runs) target.set_runs(r.cell, *r.runs);
  });
  // Names are copied with their scope and the cell their relative references start from.
  for (const NameRecord& n : book.names()) copy.define_name(n.name, n.formula, n.scope, n.active);
  target.objects() = s1.objects();

  EXPECT_EQ(target.formula(at("B1")), "=A1*2");
  EXPECT_TRUE(same(target.value(at("B1")), num(4)));
  EXPECT_EQ(script_pattern(target, at("C1"), 2), ".1");
  EXPECT_EQ(target.style(at("D4")).number_format, "0.00");
  target.set_formula(at("E12"), "=Cubed");
  target.set_value(at("D12"), num(3));
  // Cubed, defined relative to B1, reads one column to the left, so E12 reads D12: 3 ^ 3 = 27.
  EXPECT_TRUE(same(target.value(at("E12")), num(27)));
  EXPECT_EQ(target.objects().hidden_rows.count(3), 1u);
  // set_runs refuses runs longer than the two-character text, and it refuses runs on a number
  // cell.
  EXPECT_THROW(target.set_runs(at("C1"), {{5, Font{}}}), ModelError);
  EXPECT_THROW(target.set_runs(at("A1"), {{1, Font{}}}), ModelError);
}

}  // namespace
}  // namespace engine
