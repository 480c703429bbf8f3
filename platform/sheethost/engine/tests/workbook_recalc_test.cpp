// Dependencies and recalculation: chains, ranges, cycles, volatile formulas and
// defined names.
#include <gtest/gtest.h>

#include <string>

#include "engine/workbook.h"
#include "workbook_test_support.h"

namespace engine {
namespace {

using namespace workbook_testing;
using RecalcTest = WorkbookTest;

TEST_F(RecalcTest, ChainOfAHundredThousandCellsInEitherDirection) {
  constexpr int n = 100000;
  set("A1", num(1));
  // One formula written over A2:A100000 shifts its relative reference per row, so row r reads row
  // r-1. With A1 = 1, the cell at row n is 1 + (n - 1) = n.
  s1.set_formula(Area{{2, 1}, {n, 1}}, "=A1+1");
  EXPECT_TRUE(same(s1.value({n, 1}), num(n)));
  set("A1", num(2));
  // Changing only the head must reach the far end through 99,999 dependents: A1 = 2 makes the last
  // cell n + 1.
  EXPECT_TRUE(same(s1.value({n, 1}), num(n + 1)));

  // Each cell reads the one below it, so the first read must go all the way down.
  s1.set_value({n, 2}, num(1));
  // Here the chain runs upward: B1:B99999 hold =B2+1 shifted per row, so B1 = B100000 + (n - 1),
  // which is n.
  s1.set_formula(Area{{1, 2}, {n - 1, 2}}, "=B2+1");
  EXPECT_TRUE(same(s1.value({1, 2}), num(n)));
  s1.set_value({n, 2}, num(0));
  // Setting the bottom to 0 lowers every cell of the column by one, giving n - 1 at the top.
  EXPECT_TRUE(same(s1.value({1, 2}), num(n - 1)));
}

TEST_F(RecalcTest, CyclesReadAsRefErrorAndRecoverWhenBroken) {
  formula("A1", "=B1+1");
  formula("B1", "=A1+1");
  formula("C1", "=A1*2");
  formula("D1", "=D1");
  // A1 and B1 read each other and D1 reads itself. C1 is outside the loop but depends on it, and
  // it is expected to read #REF! like each member.
  EXPECT_TRUE(same(value("C1"), err(Error::ref)));
  EXPECT_TRUE(same(value("A1"), err(Error::ref)));
  EXPECT_TRUE(same(value("B1"), err(Error::ref)));
  EXPECT_TRUE(same(value("D1"), err(Error::ref)));
  set("B1", num(5));
  // A constant in B1 breaks the loop: A1 = 5 + 1 = 6 and C1 = 6 * 2 = 12.
  EXPECT_TRUE(same(value("A1"), num(6)));
  EXPECT_TRUE(same(value("C1"), num(12)));
}

TEST_F(RecalcTest, CycleLongerThanTheEvaluationDepthStillEnds) {
  constexpr int n = 500;
  // Rows 1 to 499 each read the row below, and row 500 reads row 1, closing a 500-cell loop.
  s1.set_formula(Area{{1, 1}, {n - 1, 1}}, "=A2+1");
  s1.set_formula(CellPos{n, 1}, "=A1+1");
  // The first, middle and last members are sampled, and each must read #REF!.
  for (int row : {1, n / 2, n}) EXPECT_TRUE(same(s1.value({row, 1}), err(Error::ref))) << "row " << row;
  s1.set_value({n, 1}, num(0));
  // With A500 = 0 the loop opens: A499 = 1, and each row above adds one, so A1 = 499.
  EXPECT_TRUE(same(s1.value({1, 1}), num(n - 1)));
}

TEST_F(RecalcTest, RangeDependenciesSeeWritesInsideOnly) {
  formula("B1", "=SUM(A1:A1000)");
  formula("C1", "=SUM(A:A)");
  formula("D1", "=SUM(A2:Z2000)");
  EXPECT_TRUE(same(value("B1"), num(0)));
  set("A500", num(5));
  EXPECT_TRUE(same(value("B1"), num(5)));
  set("A1000", num(1));
  set("A1001", num(100));
  // A1000 lies inside B1's range and adds 1, while A1001 lies outside it. So B1 = 5 + 1 = 6, while
  // the whole-column C1 = 106.
  EXPECT_TRUE(same(value("B1"), num(6)));
  EXPECT_TRUE(same(value("C1"), num(106)));
  set("Z2000", num(1000));
  // D1 spans rows 2 to 2000 of columns A to Z, so it sees A500, A1000, A1001 and Z2000: 5 + 1 +
  // 100 + 1000 = 1106.
  EXPECT_TRUE(same(value("D1"), num(1106)));
  s1.clear_contents(area("A500:A500"));
  // Clearing A500 must reach every range that contains it, taking 5 off all three sums.
  EXPECT_TRUE(same(value("B1"), num(1)));
  EXPECT_TRUE(same(value("C1"), num(101)));
  EXPECT_TRUE(same(value("D1"), num(1101)));
}

TEST_F(RecalcTest, NineFilledResultsFeedAChainOfTwenty) {
  for (int col = 2; col <= 10; ++col) s1.set_value({50, col}, num(1));
  s1.set_formula(area("B55:J55"), "=B50*2");
  formula("A60", "=B55+C55+D55+E55+F55+G55+H55+I55+J55");
  s1.set_formula(area("A61:A80"), "=A60+1");
  // Each of B55:J55 doubles the 1 above it, A60 adds the nine 2s to 18, and A61:A80 add one twenty
  // times.
  EXPECT_TRUE(same(value("A80"), num(18 + 20)));
  s1.set_formula(area("B55:J55"), "=B50*3");
  // Rewriting the nine formulas makes each result 3, so A60 becomes 27 and A80 becomes 27 + 20.
  EXPECT_TRUE(same(value("A80"), num(27 + 20)));
}

TEST_F(RecalcTest, CrossSheetReferencesFollowWrites) {
  s2.set_value(at("A1"), num(3));
  formula("A1", "=Sheet2!A1*2");
  s2.set_formula(at("B1"), "=Sheet1!A1+1");
  // The dependency crosses sheets twice: Sheet2!A1 = 3 gives Sheet1!A1 = 6 and Sheet2!B1 = 7.
  EXPECT_TRUE(same(s2.value(at("B1")), num(7)));
  s2.set_value(at("A1"), num(10));
  EXPECT_TRUE(same(s2.value(at("B1")), num(21)));
}

TEST_F(RecalcTest, VolatileFormulasRecomputeAfterEveryWrite) {
  // INDIRECT names its target only as text, so A1 must follow B1 by being recomputed after writes,
  // not through a reference.
  formula("A1", "=INDIRECT(\"B1\")");
  set("B1", num(1));
  EXPECT_TRUE(same(value("A1"), num(1)));
  set("B1", num(2));
  EXPECT_TRUE(same(value("A1"), num(2)));
  formula("A2", "=A1*10");
  set("B1", num(3));
  // A2 depends on the volatile A1, so it follows B1 too: 3 * 10 = 30.
  EXPECT_TRUE(same(value("A2"), num(30)));
}

TEST_F(RecalcTest, RecalculateAllGivesTheSameValues) {
  set("A1", num(2));
  s1.set_formula(area("B1:B10"), "=A1*2+1");
  // B1 = 2 * 2 + 1 = 5, while B2:B10 read empty A cells and hold 1.
  const Value before = s1.values(area("B1:B10"));
  book.recalculate_all();
  EXPECT_TRUE(same(s1.values(area("B1:B10")), before));
}

TEST_F(RecalcTest, NamesWithRelativeReferencesApplyFromTheUsingCell) {
  // The last argument gives a sheet index and the cell that relative references are written from.
  // A1 seen from B1 means one column left in the same row, so D12 reads C12.
  book.define_name("Cubed", "=Sheet1!A1^3", -1, {0, at("B1")});
  set("C12", num(2));
  formula("D12", "=Cubed");
  // 2 ^ 3 = 8.
  EXPECT_TRUE(same(value("D12"), num(8)));
  set("C12", num(3));
  EXPECT_TRUE(same(value("D12"), num(27)));

  // The classic tabulation: x is "the A cell of this row".
  book.define_name("x", "=Sheet1!$A2", -1, {0, at("B2")});
  // x, defined from B2 as $A2, fixes column A and keeps the row relative, so each of B2:B6 reads
  // the A cell of its own row.
  for (int row = 2; row <= 6; ++row) s1.set_value({row, 1}, num(row));
  s1.set_formula(area("B2:B6"), "=x^2+1");
  // Each row r holds r in column A, so B(r) = r * r + 1; row 4, for example, gives 17.
  for (int row = 2; row <= 6; ++row) EXPECT_TRUE(same(s1.value({row, 2}), num(row * row + 1))) << "row " << row;
  set("A4", num(10));
  EXPECT_TRUE(same(value("B4"), num(101)));
}

TEST_F(RecalcTest, NamesWithVolatileOrCircularDefinitionsRecomputeEveryTime) {
  // A name with a volatile definition passes that on to its users, so A1 follows B1 through it.
  book.define_name("current", "=INDIRECT(\"B1\")", -1, {0, at("A1")});
  formula("A1", "=current*2");
  set("B1", num(1));
  EXPECT_TRUE(same(value("A1"), num(2)));
  set("B1", num(4));
  EXPECT_TRUE(same(value("A1"), num(8)));

  // ping and pong define each other, and the test expects some error in A2 without fixing its
  // kind.
  book.define_name("ping", "=pong", -1, {0, at("A1")});
  book.define_name("pong", "=ping", -1, {0, at("A1")});
  formula("A2", "=ping");
  EXPECT_TRUE(value("A2").is_error());
}

TEST_F(RecalcTest, DefiningOrRedefiningANameUpdatesItsUsers) {
  formula("A1", "=rate*2");
  // Using a name before it exists gives #NAME?, and defining it afterwards updates A1 to 3 * 2 =
  // 6.
  EXPECT_TRUE(same(value("A1"), err(Error::name)));
  book.define_name("rate", "=3", -1, {0, at("A1")});
  EXPECT_TRUE(same(value("A1"), num(6)));
  // The test treats names as case-insensitive: RATE replaces rate, and A1 then follows B1, giving
  // 4 * 2 = 8.
  book.define_name("RATE", "=Sheet1!$B$1", -1, {0, at("A1")});
  set("B1", num(4));
  EXPECT_TRUE(same(value("A1"), num(8)));
  // Removing the name under a third spelling succeeds and returns A1 to #NAME?.
  EXPECT_TRUE(book.remove_name("Rate", -1));
  EXPECT_TRUE(same(value("A1"), err(Error::name)));
}

TEST_F(RecalcTest, SheetLevelNameHidesTheWorkbookLevelOne) {
  book.define_name("k", "=1", -1, {0, at("A1")});
  // Scope 1 ties this k to the second sheet, where it hides the k defined with scope -1.
  book.define_name("k", "=2", 1, {1, at("A1")});
  formula("A1", "=k");
  s2.set_formula(at("A1"), "=k");
  EXPECT_TRUE(same(value("A1"), num(1)));
  EXPECT_TRUE(same(s2.value(at("A1")), num(2)));
  const auto names = book.names();
  // Both definitions are listed, with the workbook-level one expected first.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].name, "k");
  EXPECT_EQ(names[0].formula, "=1");
}

TEST_F(RecalcTest, InvalidNamesAreRefused) {
  // Refused: r and c in either case, texts shaped as R1C1 or A1 references, a Boolean word, a
  // leading digit, a space, and the empty text.
  for (const char* name : {"r", "c", "R", "C", "R1C1", "rc", "R2", "A1", "x2", "AD4", "TRUE", "1x", "a b", ""})
    EXPECT_THROW(book.define_name(name, "=1", -1, {0, at("A1")}), ModelError) << name;
  // ABCD1 and rate.2 are accepted, so neither a trailing digit nor a dot makes a name invalid by
  // itself.
  for (const char* name : {"x", "y", "Cubed", "_a", "rate.2", "ABCD1"})
    EXPECT_NO_THROW(book.define_name(name, "=1", -1, {0, at("A1")})) << name;
}

}  // namespace
}  // namespace engine
