// Range members that rearrange cells and fonts: Sort, GoalSeek, Copy and
// PasteSpecial, ClearContents, Font and Characters.
#include <gtest/gtest.h>

#include <cmath>

#include "object_test_support.h"

namespace sheethost::objects::testing {
namespace {

class RangeEditTest : public HostTest {
 protected:
  // Column A, top to bottom, as texts ("" for empty).
  std::string column_a(int rows) {
    std::string out;
    for (int row = 1; row <= rows; ++row) {
      // Reading through Cells(row, 1) gives one cell per row, and an empty cell adds nothing
      // between the commas, so a blank row shows as an empty field.
      const Variant v = get(get(sheet(), "Cells", row, 1), "Value");
      if (row > 1) out += ',';
      if (!v.is_empty()) out += automation::to_text(v);
    }
    return out;
  }
};

TEST_F(RangeEditTest, SortsByKeysGivenAsRangesOrAddresses) {
  // name, score; a blank row in the middle
  const char* names[] = {"ann", "bob", nullptr, "cid", "dan", "eve"};
  const double scores[] = {2, 3, 0, 2, 1, 3};
  for (int i = 0; i < 6; ++i) {
    if (!names[i]) continue;
    put(get(sheet(), "Cells", i + 2, 1), "Value", names[i]);
    put(get(sheet(), "Cells", i + 2, 2), "Value", scores[i]);
  }
  put(range("a1:b1"), "Value", "head");
  // Key1 is a Range and Key2 an address text, both descending, and Header 1 keeps row 1 in place.
  // Scores 3 (eve, bob), 2 (cid, ann) and 1 (dan) sort with names descending within each tie, and
  // the blank row ends up in row 7, giving the trailing comma.
  call(range("a1:b7"), "Sort", named("Key1", range("b1")), named("Order1", 2), named("Key2", "A1"),
       named("Order2", 2), named("Header", 1), named("OrderCustom", 1), named("MatchCase", false),
       named("Orientation", 1), named("SortMethod", 1));
  EXPECT_EQ(column_a(7), "head,eve,bob,cid,ann,dan,");

  // Stable on ties, blank rows last when ascending too.
  call(range("a2:b7"), "Sort", named("Key1", range("b2")), named("Order1", 1), named("Header", 2));
  EXPECT_EQ(column_a(7), "head,dan,cid,ann,eve,bob,");

  struct Case {
    const char* what;
    std::vector<automation::NamedArg> args;
  };
  // Each set of arguments is refused with 1004: a key outside the range, an OrderCustom other than
  // 1, an order of 3, no Key1, or a key on another sheet.
  const Case refused[] = {
      {"key outside the range", {named("Key1", "d1")}},
      {"custom order list", {named("Key1", "b1"), named("OrderCustom", 2)}},
      {"order 3", {named("Key1", "b1"), named("Order1", 3)}},
      {"no key", {named("Order1", 1)}},
      {"key on another sheet", {named("Key1", range("b1", "Sheet2"))}},
  };
  for (const Case& c : refused) {
    const Variant r = range("a2:b7");
    EXPECT_EQ(error_of([&] {
                // Invoking directly lets a case pass only named arguments, with no positional
                // ones.
                automation::target(r).invoke(automation::target(r).id_of_name("Sort"), automation::InvokeKind::method,
                                             {}, c.args);
              }),
              error_1004)
        << c.what;
  }
  // The refused sorts moved nothing.
  EXPECT_EQ(column_a(7), "head,dan,cid,ann,eve,bob,");
}

TEST_F(RangeEditTest, GoalSeekReturnsWhetherItGotThereAndKeepsTheBestPoint) {
  struct Case {
    const char* formula;
    bool found;
    double x;  // where the changing cell ends, within 0.01
  };
  // Without a root (x^2+1), GoalSeek returns false and leaves a1 at the best point it found, near
  // 0, where the result is smallest.
  const Case cases[] = {
      {"=A1^2-2", true, std::sqrt(2.0)},
      {"=A1^2-4", true, 2},
      {"=A1^2+1", false, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a1 = 0.2, so one seek does not start where the last one ended.
    put(range("a1"), "Value", 0.2);
    put(range("b1"), "Formula", c.formula);
    const Variant found = call(range("b1"), "GoalSeek", named("Goal", std::int16_t{0}), named("ChangingCell", range("a1")));
    EXPECT_EQ(show(found), show(c.found)) << c.formula;
    const double x = get(range("a1"), "Value").as_double();
    EXPECT_NEAR(x, c.x, 0.01) << c.formula;
    // The target is only held to the goal within 0.001 when GoalSeek reports success.
    if (c.found) {
      EXPECT_LE(std::abs(get(range("b1"), "Value").as_double()), 0.001) << c.formula;
    }
  }
  // a1 holds a constant, not a formula, and a target of two cells is refused too, both with 1004.
  EXPECT_EQ(error_of([&] { call(range("a1"), "GoalSeek", 0, range("c1")); }), error_1004);  // target holds no formula
  EXPECT_EQ(error_of([&] { call(range("b1:b2"), "GoalSeek", 0, range("a1")); }), error_1004);
}

TEST_F(RangeEditTest, CopyAndPasteSpecialCarryFormulasFormatsAndRuns) {
  put(range("a1"), "Value", "x2+y2");
  // Characters(2, 1) by position marks the first "2", and Start 5 with Length 1 marks the second
  // "2" of "x2+y2".
  put(get(get(range("a1"), "Characters", 2, 1), "Font"), "Subscript", true);
  put(get(get(range("a1"), "Characters", named("Start", 5), named("Length", 1)), "Font"), "Superscript", true);
  put(range("b2"), "Value", 21.0);
  put(range("a2"), "Formula", "=B2*2");
  put(get(range("a2"), "Font"), "Bold", true);

  call(range("a1:a2"), "Copy");
  // With no arguments, PasteSpecial pastes everything and shifts relative references: a2 lands in
  // c6, two columns right and four rows down, so =B2*2 becomes =D6*2.
  call(range("c5"), "PasteSpecial");

  EXPECT_EQ(show(get(range("c5"), "Value")), show("x2+y2"));
  EXPECT_EQ(show(get(range("c6"), "Formula")), show("=D6*2"));
  EXPECT_EQ(show(get(get(range("c6"), "Font"), "Bold")), show(true));
  struct Case {
    std::int32_t start, length;
    Variant subscript, superscript;
  };
  // Character 1 "x" has neither run and characters 2 and 5 each have one. The span 2..5 mixes
  // them, so both properties read as the empty Variant, which the file calls Null.
  const Case runs[] = {
      {1, 1, false, false}, {2, 1, true, false}, {5, 1, false, true}, {2, 4, Variant(), Variant()},
  };
  for (const Case& c : runs) {
    const Variant font = get(get(range("c5"), "Characters", c.start, c.length), "Font");
    EXPECT_EQ(show(get(font, "Subscript")), show(c.subscript)) << c.start << "," << c.length;
    EXPECT_EQ(show(get(font, "Superscript")), show(c.superscript)) << c.start << "," << c.length;
  }
  EXPECT_EQ(show(get(get(range("c5"), "Font"), "Subscript")), show(Variant()));  // mixed: Null

  // Values only (as they were when copied); a second paste of the same clipboard.
  put(range("b2"), "Value", 5.0);
  call(range("e5"), "PasteSpecial", named("Paste", -4163));
  EXPECT_EQ(show(get(range("e6"), "Formula")), show("42"));
  // The clipboard survives the first paste, and a destination the same size as the source (two
  // rows) is accepted, with =B2*2 shifted to =H6*2.
  call(range("g5:g6"), "PasteSpecial");
  EXPECT_EQ(show(get(range("g6"), "Formula")), show("=H6*2"));

  // Copy straight to a destination.
  call(range("a2"), "Copy", range("b9"));
  EXPECT_EQ(show(get(range("b9"), "Formula")), show("=C9*2"));

  // A multi-area copy, Transpose, and a 5-by-2 destination for the 2-by-1 clipboard are each
  // refused with 1004.
  EXPECT_EQ(error_of([&] { call(range("a1:a2,c1"), "Copy"); }), error_1004);
  EXPECT_EQ(error_of([&] { call(range("e5"), "PasteSpecial", named("Transpose", true)); }), error_1004);
  EXPECT_EQ(error_of([&] { call(range("e5:f9"), "PasteSpecial"); }), error_1004);  // wrong size
}

TEST_F(RangeEditTest, CharactersFormatSpansAndFontsFormatCells) {
  // The text has four characters, a, 1, ², b, so Start 2 with Length 2 covers "1²".
  put(range("a1"), "Value", "a1²b");
  const Variant span = get(range("a1"), "Characters", named("Start", 2), named("Length", 2));
  EXPECT_EQ(show(get(span, "Text")), show("1²"));
  put(get(span, "Font"), "Superscript", true);
  // Setting Subscript on character 3 clears the Superscript just set on it; character 2 keeps its
  // Superscript.
  put(get(get(range("a1"), "Characters", 3, 1), "Font"), "Subscript", true);  // subscript turns superscript off
  // With only a start, the span runs to the end of the text, here character 4 alone.
  put(get(get(range("a1"), "Characters", 4), "Font"), "ColorIndex", 3);      // to the end
  put(get(get(range("a1"), "Characters", 1, 1), "Font"), "Size", 14.5);

  struct Case {
    std::int32_t start;
    const char* property;
    Variant value;
  };
  // Only character 1 got size 14.5, so character 2 reads the default 11. An uncoloured character
  // reads -4105, and Name reads Calibri where it was never set.
  const Case cases[] = {
      {1, "Size", 14.5},          {1, "Superscript", false},    {2, "Superscript", true},
      {2, "Size", 11.0},          {3, "Subscript", true},       {3, "Superscript", false},
      {4, "ColorIndex", std::int32_t{3}}, {3, "ColorIndex", std::int32_t{-4105}}, {4, "Name", "Calibri"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(get(get(get(range("a1"), "Characters", c.start, 1), "Font"), c.property)), show(c.value))
        << "character " << c.start << " " << c.property;

  // Whole cells: a number cell takes Characters(1) as the whole cell.
  put(range("b1"), "Value", 12.0);
  // The cell holds a number, so formatting Characters(1, 1) formats the whole cell, and its Font
  // reads Italic.
  put(get(get(range("b1"), "Characters", 1, 1), "Font"), "Italic", true);
  EXPECT_EQ(show(get(get(range("b1"), "Font"), "Italic")), show(true));
  put(get(range("c1:d2"), "Font"), "Name", "Noto Sans");
  EXPECT_EQ(show(get(get(range("c1:d2"), "Font"), "Name")), show("Noto Sans"));
  // e1:e2 never got the font name, so the wider block is mixed and reads as the empty Variant.
  EXPECT_EQ(show(get(get(range("c1:e2"), "Font"), "Name")), show(Variant()));
  // No cell in column A was made bold, so the whole column reads a plain false, not a mixed value.
  EXPECT_EQ(show(get(get(range("a:a"), "Font"), "Bold")), show(false));

  const Variant font = get(range("c1"), "Font");
  // ColorIndex 57, Size 0 and a character start of 0 are each refused with 1004.
  EXPECT_EQ(error_of([&] { put(font, "ColorIndex", 57); }), error_1004);
  EXPECT_EQ(error_of([&] { put(font, "Size", 0); }), error_1004);
  EXPECT_EQ(error_of([&] { get(range("a1"), "Characters", 0, 1); }), error_1004);
}

TEST_F(RangeEditTest, ClearContentsKeepsFormats) {
  put(range("a1"), "Value", "x2");
  put(get(get(range("a1"), "Characters", 2, 1), "Font"), "Subscript", true);
  put(get(range("a1:b1"), "Font"), "Bold", true);
  put(range("b1"), "Formula", "=1+1");
  call(range("a1:b1"), "ClearContents");
  EXPECT_EQ(show(get(range("a1"), "Value")), show(Variant()));
  EXPECT_EQ(show(get(range("b1"), "Formula")), show(""));
  EXPECT_EQ(show(get(get(range("a1:b1"), "Font"), "Bold")), show(true));
  // The cell-level Bold stays, but the subscript run on a1 went with its text, so Subscript reads
  // false.
  EXPECT_EQ(show(get(get(range("a1"), "Font"), "Subscript")), show(false));

  // The merge is added straight to the engine's sheet objects. Clearing d1 alone or c1:d1 cuts
  // through d1:e2 and is refused, while c1:f3 covers the whole merge and must not raise.
  engine_sheet().objects().merged_areas.push_back(area("d1:e2"));
  EXPECT_EQ(error_of([&] { call(range("d1"), "ClearContents"); }), error_1004);
  EXPECT_EQ(error_of([&] { call(range("c1:d1"), "ClearContents"); }), error_1004);
  call(range("c1:f3"), "ClearContents");
}

}  // namespace
}  // namespace sheethost::objects::testing
