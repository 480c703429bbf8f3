// Range sort: the order of mixed values, blanks last, stability, three keys,
// case, headers, orientation, and formulas moving with their rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/workbook.h"
#include "workbook_test_support.h"

namespace engine {
namespace {

using namespace workbook_testing;
using SortTest = WorkbookTest;

// Column A holds the keys of rows 1..n, column B a tag naming each row.
std::vector<std::string> tags(Sheet& sheet, int rows) {
  // Any tag that is not text falls back to show(), so an unexpected value in column B still prints
  // in the failure message.
  std::vector<std::string> out;
  for (int row = 1; row <= rows; ++row) {
    const Value v = sheet.value({row, 2});
    out.push_back(v.is_text() ? v.as_text() : show(v));
  }
  return out;
}

// Ascending order puts numbers first, then text ignoring case (A before b), then FALSE before
// TRUE, then errors. The errors keep their input order, NA before DIV, in both directions. The ""
// from the formula in row 9 is text and sorts before other text. Descending reverses the kinds,
// but the true blank in row 5 stays last both times.
TEST_F(SortTest, MixedTypesOrderWithBlanksLastBothWays) {
  // key, tag; row 9 holds a formula yielding "" (text, not blank).
  const struct {
    Value key;
    const char* tag;
  } rows[] = {{num(3), "3"},       {txt("b"), "b"},   {boolean(true), "TRUE"}, {err(Error::na), "NA"},
              {Value(), "blank"},  {txt("A"), "A"},   {boolean(false), "FALSE"}, {num(-1), "-1"},
              {Value(), "empty"},  {num(10), "10"},   {err(Error::div0), "DIV"}};
  const int n = static_cast<int>(std::size(rows));
  // The rows are refilled before each sort because the previous sort reordered them. The formula
  // is written to row 9 after set_value has put an empty key there.
  const auto fill = [&] {
    for (int i = 0; i < n; ++i) {
      s1.set_value({i + 1, 1}, rows[i].key);
      s1.set_value({i + 1, 2}, txt(rows[i].tag));
    }
    s1.set_formula(CellPos{9, 1}, "=\"\"");
  };
  const Area all{{1, 1}, {n, 2}};

  fill();
  s1.sort(all, {{{1, SortOrder::ascending}}});
  EXPECT_EQ(tags(s1, n), (std::vector<std::string>{"-1", "3", "10", "empty", "A", "b", "FALSE", "TRUE", "NA", "DIV",
                                                   "blank"}));
  fill();
  s1.sort(all, {{{1, SortOrder::descending}}});
  EXPECT_EQ(tags(s1, n), (std::vector<std::string>{"NA", "DIV", "TRUE", "FALSE", "b", "A", "empty", "10", "3", "-1",
                                                   "blank"}));
}

// One-key sorts are stable, so rows with equal keys keep their input order (b, d, e for key 1).
// With column C ascending as the second key, the key1 = 1 rows become e (C = 1), then b and d
// (both C = 2, still in input order). Making column C descending and adding column D descending
// puts d (7) before b (5).
TEST_F(SortTest, StableAndTiesBrokenByLaterKeys) {
  // columns: A key1, B tag, C key2, D key3
  const struct {
    double k1;
    const char* tag;
    double k2, k3;
  } rows[] = {{2, "a", 1, 1}, {1, "b", 2, 5}, {2, "c", 1, 2}, {1, "d", 2, 7}, {1, "e", 1, 0}, {2, "f", 0, 9}};
  const int n = static_cast<int>(std::size(rows));
  const auto fill = [&] {
    for (int i = 0; i < n; ++i) {
      s1.set_value({i + 1, 1}, num(rows[i].k1));
      s1.set_value({i + 1, 2}, txt(rows[i].tag));
      s1.set_value({i + 1, 3}, num(rows[i].k2));
      s1.set_value({i + 1, 4}, num(rows[i].k3));
    }
  };
  const Area all{{1, 1}, {n, 4}};
  // Each SortSpec lists its keys as column numbers inside the area, each with its order.
  const struct {
    SortSpec spec;
    std::vector<std::string> expected;
  } cases[] = {
      {{{{1, SortOrder::ascending}}}, {"b", "d", "e", "a", "c", "f"}},
      {{{{1, SortOrder::descending}}}, {"a", "c", "f", "b", "d", "e"}},
      {{{{1, SortOrder::ascending}, {3, SortOrder::ascending}}}, {"e", "b", "d", "f", "a", "c"}},
      {{{{1, SortOrder::ascending}, {3, SortOrder::descending}, {4, SortOrder::descending}}},
       {"d", "b", "e", "c", "a", "f"}},
  };
  for (const auto& c : cases) {
    fill();
    s1.sort(all, c.spec);
    EXPECT_EQ(tags(s1, n), c.expected) << "with " << c.spec.keys.size() << " keys, first "
                                       << (c.spec.keys[0].order == SortOrder::ascending ? "ascending" : "descending");
  }
}

// By default the text comparison ignores case, so the a, A and a rows tie and keep their input
// order a1, A, a2.
TEST_F(SortTest, TextIgnoresCaseUnlessMatchCasePutsLowerFirst) {
  const char* keys[] = {"B", "a", "A", "b", "a"};
  const char* tags_in[] = {"B", "a1", "A", "b", "a2"};
  const auto fill = [&] {
    for (int i = 0; i < 5; ++i) {
      s1.set_value({i + 1, 1}, txt(keys[i]));
      s1.set_value({i + 1, 2}, txt(tags_in[i]));
    }
  };
  fill();
  s1.sort(area("A1:B5"), {{{1, SortOrder::ascending}}});
  EXPECT_EQ(tags(s1, 5), (std::vector<std::string>{"a1", "A", "a2", "B", "b"}));
  fill();
  // The third field of SortSpec set to true makes case count, and for the same letter lowercase
  // comes before uppercase.
  s1.sort(area("A1:B5"), {{{1, SortOrder::ascending}}, false, true});
  EXPECT_EQ(tags(s1, 5), (std::vector<std::string>{"a1", "a2", "A", "b", "B"}));
}

// The sort area A1:C4 leaves out columns E and F. With the header flag set, row 1 stays in place
// and rows 2 to 4 reorder by keys 10, 20, 30. Each moved B formula is re-read at its new row,
// giving 21, 41 and 61 with F1 = 1. C2 still reads =E2 and so gives 200, not the E value of the
// row it came from. Setting A2 to 0 then gives 0*2+1 = 1.
TEST_F(SortTest, FormulasMoveWithTheirRowsAndHeaderStays) {
  set("A1", txt("key"));
  set("B1", txt("tag"));
  const double keys[] = {30, 10, 20};
  for (int i = 0; i < 3; ++i) {
    s1.set_value({i + 2, 1}, num(keys[i]));
    s1.set_value({i + 2, 5}, num(100 * (i + 2)));  // outside the sorted area
  }
  s1.set_formula(area("B2:B4"), "=A2*2+$F$1");
  s1.set_formula(area("C2:C4"), "=E2");
  set("F1", num(1));
  s1.sort(area("A1:C4"), {{{1, SortOrder::ascending}}, true});
  EXPECT_TRUE(same(value("A1"), txt("key")));
  EXPECT_TRUE(same(s1.values(area("A2:B4")), array(3, 2, {num(10), num(21), num(20), num(41), num(30), num(61)})));
  // Relative references count from the new row, absolute ones stay.
  EXPECT_EQ(s1.formula(at("B2")), "=A2*2+$F$1");
  EXPECT_EQ(s1.formula(at("C2")), "=E2");
  EXPECT_TRUE(same(value("C2"), num(200)));
  set("A2", num(0));
  EXPECT_TRUE(same(value("B2"), num(1)));
}

// With left_to_right, row 1 is the key and whole columns move. The blank key in B1 goes last, so
// row 2 reads a, b, c, blank.
TEST_F(SortTest, LeftToRightSortsColumnsByAKeyRow) {
  s1.set_values(area("A1:D2"), array(2, 4, {num(3), Value(), num(1), num(2), txt("c"), txt("blank"), txt("a"), txt("b")}));
  s1.sort(area("A1:D2"), {{{1, SortOrder::ascending}}, false, false, SortOrientation::left_to_right});
  EXPECT_TRUE(same(s1.values(area("A2:D2")), array(1, 4, {txt("a"), txt("b"), txt("c"), txt("blank")})));
}

// Styles move with their cells. The 0.00 format goes with the value 2 from A1 to A2, and A1 takes
// A2's General style. The subscript run on character 2 of "x2" moves from B1 to B2.
TEST_F(SortTest, StylesAndRunsMoveWithTheirCells) {
  set("A1", num(2));
  set("A2", num(1));
  set("B1", txt("x2"));
  s1.set_number_format(area("A1:A1"), "0.00");
  s1.set_characters_font(at("B1"), 2, 1, {.subscript = true});
  s1.sort(area("A1:B2"), {{{1, SortOrder::ascending}}});
  EXPECT_EQ(s1.text(at("A2")), "2.00");
  EXPECT_EQ(s1.style(at("A1")).number_format, "General");
  EXPECT_TRUE(s1.character_font(at("B2"), 2).subscript);
  EXPECT_TRUE(s1.runs(at("B1")).empty());
}

// Each of these is refused with ModelError: a key in column 3 of a two-column area, an empty key
// list, and four keys.
TEST_F(SortTest, KeysOutsideTheAreaOrTooManyAreRefused) {
  EXPECT_THROW(s1.sort(area("A1:B3"), {{{3, SortOrder::ascending}}}), ModelError);
  EXPECT_THROW(s1.sort(area("A1:B3"), {}), ModelError);
  EXPECT_THROW(s1.sort(area("A1:D3"), {{{1}, {2}, {3}, {4}}}), ModelError);
}

}  // namespace
}  // namespace engine
