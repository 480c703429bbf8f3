// combine and intersect on the "budengshi" sheet of an in-process host, read
// from the workbook's own sheet source so that the pattern cells K3, L3, L2,
// M3, J25 and J26 are the workbook's formulas. Each case writes boundary rows
// as the inequality tool does (N5:P9 linear, N21:P24 two per quadratic, the
// larger zero first) and reads the answer lines back from D5:I7.
#include "inequality/combination.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/conversion.h"
#include "file/workbook_json.h"
#include "host_fixture.h"

namespace vek {
namespace {

using automation::Variant;

// One boundary row: relation code (4 below, 7 above), value, inclusion flag.
struct Row {
  std::int16_t code;
  double value;
  std::int16_t flag;
};

// Linear rows.
Row lt(double v) { return {4, v, 0}; }
// Flag 2 includes the value itself, so le(0) answers "x ≤ 0"; the strict helpers lt and gt leave
// the flag 0.
Row le(double v) { return {4, v, 2}; }
Row gt(double v) { return {7, v, 0}; }
Row ge(double v) { return {7, v, 2}; }

// The two rows of a quadratic: solution between its zeros, or outside them.
std::vector<Row> inside(double low, double high, bool closed) {
  // A closed quadratic inequality includes both of its zeros, so both rows of the pair carry the
  // same flag.
  const std::int16_t flag = closed ? 2 : 0;
  // The larger zero always comes first, as the tool writes it. For example, inside(-2, 2, false)
  // gives {4, 2, 0} then {7, -2, 0}: below 2 and above -2, so the solution lies between the zeros.
  return {{4, high, flag}, {7, low, flag}};
}
std::vector<Row> outside(double low, double high, bool closed) {
  const std::int16_t flag = closed ? 2 : 0;
  // The order of the values matches inside and only the codes swap (7 then 4: above the larger
  // zero or below the smaller one). The pattern cells tell the two kinds apart by these codes
  // alone.
  return {{7, high, flag}, {4, low, flag}};
}
std::vector<Row> join(std::vector<Row> a, const std::vector<Row>& b) {
  // The rows of b go after those of a, so the first quadratic's pair lands in N21:P22 and the
  // second's in N23:P24.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  // This is checked after the copy. A path that fails to open leaves `in` failed, so a missing
  // source raises here instead of being parsed as an empty text.
  if (!in) throw std::runtime_error("cannot read " + path);
  return text.str();
}

// The workbook's "budengshi" sheet alone, with the workbook's named styles.
std::unique_ptr<engine::Workbook> budengshi_from_sources() {
  // The workbook keeps its other entries from book.json, such as the named styles the sheet's
  // cells refer to, while its sheet list is replaced below by the single budengshi sheet.
  nlohmann::json book = nlohmann::json::parse(read_file(TOOLBOX_WORKBOOK_SOURCES "/book.json"));
  book["sheets"] =
      nlohmann::json::array({nlohmann::json::parse(read_file(TOOLBOX_WORKBOOK_SOURCES "/sheets/budengshi.json"))});
  return sheethost::file::workbook_from_json(book.dump());
}

class Combination : public testing::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    const auto workbook = app->open_workbook(budengshi_from_sources(), {"budengshi.wb", "", false});
    // Each test gets a fresh HostIds and a sheet bound through the automation layer, as the tool
    // itself reaches the sheet.
    run.sheet =
        host::Worksheet(automation::get(workbook, "Worksheets", "budengshi"), std::make_shared<host::HostIds>());
    // Column G of every answer line shows this name, which is why each expected answer reads in
    // terms of x.
    run.unknown = "x";
  }

  // A fresh call of the tool with these boundary rows written.
  void write_rows(const std::vector<Row>& linear, const std::vector<Row>& quadratic) {
    // This clears the answer area and K4:P40 together: the failure count in K4, the working rows,
    // the boundary rows and the quadratic rows. Resetting the three counters then makes each case
    // look like a fresh call of the tool.
    run.sheet.range("D5:i7,k4:p40").clear_contents();
    run.k = 0;
    run.m = 0;
    run.r = 0;
    for (const Row& row : linear) {
      // Linear rows go down from N5, with k counting them. The cases use at most five, so they
      // stay within N5:P9.
      write_row(5 + run.k.value(), row);
      ++run.k;
    }
    for (const Row& row : quadratic) {
      // Quadratic rows go down from N21, with m counting rows rather than inequalities, so two
      // quadratics leave m at 4.
      write_row(21 + run.m.value(), row);
      ++run.m;
    }
  }

  // The answer lines, "|" between them, the cells of a line joined by blanks.
  std::string answer() const {
    std::string lines;
    for (std::int32_t row = 5; row <= 7; ++row) {
      std::string line;
      for (std::int32_t column = 4; column <= 9; ++column) {
        const std::string text = automation::to_text(run.sheet.cells(row, column).value());
        if (!text.empty()) line += (line.empty() ? "" : " ") + text;
      }
      // An answer line with no text at all is dropped, so an empty answer compares equal to "".
      if (!line.empty()) lines += (lines.empty() ? "" : " | ") + line;
    }
    return lines;
  }

  // The value is read as text, so numeric results compare as strings such as "1" or "747".
  std::string cell_text(const char* address) const { return automation::to_text(run.sheet.range(address).value()); }

  // The working rows K5:M20 are left empty by every intersection run.
  bool working_rows_cleared() const {
    // Rows 5 to 20 of columns K to M (11 to 13) are the working rows that intersect and combine
    // fill and must empty again.
    for (std::int32_t row = 5; row <= 20; ++row) {
      for (std::int32_t column = 11; column <= 13; ++column) {
        if (!run.sheet.cells(row, column).value().is_empty()) return false;
      }
    }
    return true;
  }

  // The fixture and the routines under test share this run. SetUp binds its sheet and unknown
  // once, and write_rows resets its counters for each case.
  InequalityRun run;

 private:
  // Columns 14 to 16 are N, O and P: the code, value and flag of a boundary row.
  void write_row(std::int32_t row, const Row& r) const {
    run.sheet.cells(row, 14).set_value(Variant(r.code));
    run.sheet.cells(row, 15).set_value(Variant(r.value));
    run.sheet.cells(row, 16).set_value(Variant(r.flag));
  }
};

// Linear rows only, as the tool runs them: copied into K5:M9 and intersected once.
TEST_F(Combination, IntersectsLinearRows) {
  const struct {
    const char* system;
    std::vector<Row> rows;
    const char* answer;
    // This is the expected text of K4. It is "1" exactly in the cases whose intersection is empty,
    // and "" otherwise.
    const char* failures;  // K4 afterwards
  } cases[] = {
      {"x>1", {gt(1)}, "x ＞ 1", ""},
      {"x>=1", {ge(1)}, "x ≥ 1", ""},
      {"x<=0 (row 4 above is no boundary row)", {le(0)}, "x ≤ 0", ""},
      {"x<-2.5", {lt(-2.5)}, "x ＜ -2.5", ""},
      {"x>1, x<5", {gt(1), lt(5)}, "1 ＜ x ＜ 5", ""},
      {"x<=5, x>=1", {le(5), ge(1)}, "1 ≤ x ≤ 5", ""},
      {"x>=3, x<=3", {ge(3), le(3)}, "x = 3", ""},
      {"x>=3, x<3", {ge(3), lt(3)}, "", "1"},
      {"x>3, x<=3", {gt(3), le(3)}, "", "1"},
      {"x>5, x<1", {gt(5), lt(1)}, "", "1"},
      {"x>=0.1+0.2, x<=0.3 (one value up to rounding)", {ge(0.1 + 0.2), le(0.3)}, "x = 0.3", ""},
      {"x<5, x<=5", {lt(5), le(5)}, "x ＜ 5", ""},
      {"x<=5, x<5", {le(5), lt(5)}, "x ＜ 5", ""},
      {"x>=2, x>2", {ge(2), gt(2)}, "x ＞ 2", ""},
      {"x>1, x<=5, x<5", {gt(1), le(5), lt(5)}, "1 ＜ x ＜ 5", ""},
      {"x>=1, x>1, x<=5", {ge(1), gt(1), le(5)}, "1 ＜ x ≤ 5", ""},
      {"x>1, x>1 (duplicates)", {gt(1), gt(1)}, "x ＞ 1", ""},
      {"x<=2, x<=2, x>=2, x>=2", {le(2), le(2), ge(2), ge(2)}, "x = 2", ""},
      {"x>1, x>1, x>1, x<4, x<4", {gt(1), gt(1), gt(1), lt(4), lt(4)}, "1 ＜ x ＜ 4", ""},
      {"x>1, x>2, x<7, x<9", {gt(1), gt(2), lt(7), lt(9)}, "2 ＜ x ＜ 7", ""},
      {"x>1, x>2, x>3, x<7, x<9", {gt(1), gt(2), gt(3), lt(7), lt(9)}, "3 ＜ x ＜ 7", ""},
      {"x<1, x<2, x<3, x<7, x<=0", {lt(1), lt(2), lt(3), lt(7), le(0)}, "x ≤ 0", ""},
      {"x>1, x>2, x<0, x<9", {gt(1), gt(2), lt(0), lt(9)}, "", "1"},
  };
  // All cases run on the same sheet one after another. write_rows clears whatever the previous
  // case left, so no case depends on the ones before it.
  for (const auto& c : cases) {
    write_rows(c.rows, {});
    // A linear-only run copies all of N5:P9 into K5:M9 before intersecting, empty rows included,
    // because intersect works on the K:M copy rather than on the boundary rows.
    run.sheet.range("k5:m9").set_value(run.sheet.range("n5:p9").value());
    intersect(run);
    const std::string got = answer();
    EXPECT_EQ(got, c.answer) << c.system << ": expected \"" << c.answer << "\", got \"" << got << "\"";
    EXPECT_EQ(cell_text("K4"), c.failures) << c.system;
    // An answer that is not empty is a single line, so r must be 1 then and 0 for an empty
    // intersection.
    EXPECT_EQ(run.r, VbInteger(c.answer[0] == '\0' ? 0 : 1)) << c.system;
    // The working rows must be empty again after every case, even when the intersection failed.
    EXPECT_TRUE(working_rows_cleared()) << c.system;
  }
}

// Systems with quadratic rows, one line per case: the linear rows, the
// quadratic rows in the order the tool writes them, and the answer ("|"
// between lines). "无解" stands alone in H5.
TEST_F(Combination, CombinesQuadraticPieces) {
  const struct {
    const char* system;
    std::vector<Row> linear;
    std::vector<Row> quadratic;
    const char* answer;
  } cases[] = {
      // One quadratic, solution between its zeros (J25 = 74).
      {"x^2-4<0", {}, inside(-2, 2, false), "-2 ＜ x ＜ 2"},
      {"x^2-4<=0, x>0", {gt(0)}, inside(-2, 2, true), "0 ＜ x ≤ 2"},
      {"x^2-4<=0, x>=2", {ge(2)}, inside(-2, 2, true), "x = 2"},
      {"x^2-2x+1<=0 (double zero)", {}, inside(1, 1, true), "x = 1"},
      {"x^2-4<0, x>5", {gt(5)}, inside(-2, 2, false), "无解"},
      {"x^2-4<0, x>=2", {ge(2)}, inside(-2, 2, false), "无解"},
      // One quadratic, solution outside its zeros (J25 = 47).
      {"x^2-4>0", {}, outside(-2, 2, false), "x ＞ 2 | 或 x ＜ -2"},
      {"x^2-4>=0", {}, outside(-2, 2, true), "x ≥ 2 | 或 x ≤ -2"},
      {"x^2-4>0, x<0", {lt(0)}, outside(-2, 2, false), "x ＜ -2"},
      {"x^2-4>0, x>0", {gt(0)}, outside(-2, 2, false), "x ＞ 2"},
      {"x^2-4>0, x>-5, x<5", {gt(-5), lt(5)}, outside(-2, 2, false), "2 ＜ x ＜ 5 | 或 -5 ＜ x ＜ -2"},
      {"x^2-4>0, x>0, x<1", {gt(0), lt(1)}, outside(-2, 2, false), "无解"},
      // Two quadratics between their zeros (J25 = 148).
      {"x^2-4<0, x^2-1<0", {}, join(inside(-2, 2, false), inside(-1, 1, false)), "-1 ＜ x ＜ 1"},
      {"x^2-4<0, x^2-3x<0", {}, join(inside(-2, 2, false), inside(0, 3, false)), "0 ＜ x ＜ 2"},
      {"x^2-1<0, x^2-20x+96<0", {}, join(inside(-1, 1, false), inside(8, 12, false)), "无解"},
      {"x^2-3x+2<=0, x^2-5x+6<=0", {}, join(inside(1, 2, true), inside(2, 3, true)), "x = 2"},
      {"x^2-5x+6<=0, x^2-3x+2<=0", {}, join(inside(2, 3, true), inside(1, 2, true)), "x = 2"},
      {"x^2-3x+2<=0, x^2-5x+6<0", {}, join(inside(1, 2, true), inside(2, 3, false)), "无解"},
      {"x^2-1<0, x^2-1<=0", {}, join(inside(-1, 1, false), inside(-1, 1, true)), "-1 ＜ x ＜ 1"},
      {"x^2-1<=0, x^2-1<0", {}, join(inside(-1, 1, true), inside(-1, 1, false)), "-1 ＜ x ＜ 1"},
      {"x^2-4x+4<=0, x^2-4x+3<=0", {}, join(inside(2, 2, true), inside(1, 3, true)), "x = 2"},
      {"x^2-4<0, x^2-1<0, x>5", {gt(5)}, join(inside(-2, 2, false), inside(-1, 1, false)), "无解"},
      // One quadratic of each kind (J25 = 121).
      {"x^2-4<0, x^2-1>0", {}, join(inside(-2, 2, false), outside(-1, 1, false)), "1 ＜ x ＜ 2 | 或 -2 ＜ x ＜ -1"},
      {"x^2-1>0, x^2-4<0", {}, join(outside(-1, 1, false), inside(-2, 2, false)), "1 ＜ x ＜ 2 | 或 -2 ＜ x ＜ -1"},
      {"x^2-4<0, x^2-1>0, x>0", {gt(0)}, join(inside(-2, 2, false), outside(-1, 1, false)), "1 ＜ x ＜ 2"},
      {"x^2-4<0, x^2-1>0, x>5", {gt(5)}, join(inside(-2, 2, false), outside(-1, 1, false)), "无解"},
      {"x^2-1<0, x^2-4>0", {}, join(inside(-1, 1, false), outside(-2, 2, false)), "无解"},
      {"-2x^2+4x+30>=0, x^2>=9", {}, join(inside(-3, 5, true), outside(-3, 3, true)), "3 ≤ x ≤ 5 | 或 x = -3"},
      {"x^2-4x-5<=0, x^2>=9", {}, join(inside(-1, 5, true), outside(-3, 3, true)), "3 ≤ x ≤ 5"},
      {"x^2+4x-5<=0, x^2>9", {}, join(inside(-5, 1, true), outside(-3, 3, false)), "-5 ≤ x ＜ -3"},
      {"x^2-4x+3<=0, x^2-2x-3>=0", {}, join(inside(1, 3, true), outside(-1, 3, true)), "x = 3"},
      {"x^2-4x+3<=0, x^2-2x-3>0", {}, join(inside(1, 3, true), outside(-1, 3, false)), "无解"},
      {"x^2-1<=0, x^2-1>=0", {}, join(inside(-1, 1, true), outside(-1, 1, true)), "x = 1 | 或 x = -1"},
      {"x^2-4x+4<=0, x^2-1>0", {}, join(inside(2, 2, true), outside(-1, 1, false)), "x = 2"},
      {"x^2-1<=0, x^2-4x+4>0 (gap of one value)", {}, join(inside(-1, 1, true), outside(2, 2, false)), "-1 ≤ x ≤ 1"},
      // Two quadratics outside their zeros (J25 = 94).
      {"x^2-1>0, x^2-16>0", {}, join(outside(-1, 1, false), outside(-4, 4, false)), "x ＞ 4 | 或 x ＜ -4"},
      {"x^2-3x+2>0, x^2-11x+30>0", {}, join(outside(1, 2, false), outside(5, 6, false)),
       "x ＞ 6 | 或 2 ＜ x ＜ 5 | 或 x ＜ 1"},
      {"x^2-3x+2>0, x^2-11x+30>0, x>1.5, x<5.5", {gt(1.5), lt(5.5)},
       join(outside(1, 2, false), outside(5, 6, false)), "2 ＜ x ＜ 5"},
      {"x^2-3x+2>0, x^2-11x+30>0, x<3", {lt(3)}, join(outside(1, 2, false), outside(5, 6, false)),
       "2 ＜ x ＜ 3 | 或 x ＜ 1"},
      {"x^2-3x+2>=0, x^2-5x+6>=0", {}, join(outside(1, 2, true), outside(2, 3, true)), "x ≥ 3 | 或 x = 2 | 或 x ≤ 1"},
      {"x^2-3x+2>=0, x^2-5x+6>0", {}, join(outside(1, 2, true), outside(2, 3, false)), "x ＞ 3 | 或 x ≤ 1"},
      {"x^2-1>0, x^2-16>0, x>0, x<1", {gt(0), lt(1)}, join(outside(-1, 1, false), outside(-4, 4, false)), "无解"},
      {"x^2-3x+2>0, x^2-11x+30>0, x>2, x<=2", {gt(2), le(2)}, join(outside(1, 2, false), outside(5, 6, false)), "无解"},
      // Seven rows in one run: five linear and a quadratic pair.
      {"x>1, x>2, x>3, x<9, x<8, x^2-100<0", {gt(1), gt(2), gt(3), lt(9), lt(8)},
       inside(-10, 10, false), "3 ＜ x ＜ 8"},
      {"x>=2, x>=2, x<=2, x<=2, x>=1, x^2-4<=0", {ge(2), ge(2), le(2), le(2), ge(1)}, inside(-2, 2, true), "x = 2"},
      {"x>1, x>2, x>3, x<9, x<2.5, x^2-100<0", {gt(1), gt(2), gt(3), lt(9), lt(2.5)}, inside(-10, 10, false), "无解"},
  };
  for (const auto& c : cases) {
    write_rows(c.linear, c.quadratic);
    // combine also fills and clears the working rows itself, so unlike the linear test nothing is
    // copied beforehand.
    const Combined ended = combine(run);
    const std::string got = answer();
    EXPECT_EQ(got, c.answer) << c.system << ": expected \"" << c.answer << "\", got \"" << got << "\"";
    // combine reports no_solution exactly when the answer area holds "无解" alone, and it reports
    // lines_written in every other case.
    EXPECT_EQ(ended == Combined::no_solution, std::string(c.answer) == "无解") << c.system;
    EXPECT_TRUE(working_rows_cleared()) << c.system;
  }
}

// Without boundary rows (every inequality holds for every value) combine
// writes nothing, for the tool's own whole answer.
TEST_F(Combination, LeavesTheAnswerEmptyWithoutRows) {
  write_rows({}, {});
  // With no rows at all, combine still reports lines_written rather than no_solution. It leaves r
  // at 0 and writes no line, so the tool can write its own whole answer.
  EXPECT_EQ(combine(run), Combined::lines_written);
  EXPECT_EQ(answer(), "");
  EXPECT_EQ(run.r, VbInteger(0));
}

// The pattern cells as the routines read them.
TEST_F(Combination, PatternCellsDescribeTheRows) {
  const struct {
    const char* rows;
    std::vector<Row> working;  // into K5:M18
    const char* k3;
    const char* l3;
    const char* l2;
    const char* m3;
  } cases[] = {
      {"none", {}, "0", "0", "0", "0"},
      {"one", {{4, 3, 2}}, "4", "1", "1", "1"},
      {"7 4 7", {{7, 5, 0}, {4, 3, 2}, {7, 3, 2}}, "747", "3", "2", "2"},
      {"seven rows", {{7, 1, 0}, {7, 1, 0}, {7, 1, 0}, {4, 1, 2}, {4, 1, 2}, {4, 1, 2}, {4, 2, 0}},
       "4444777",
       "7",
       "1",
       "3"},
  };
  for (const auto& c : cases) {
    // Only K5:M18 is cleared, the area the first four pattern cells read. The quadratic rows are
    // checked separately below.
    run.sheet.range("k5:m18").clear_contents();
    for (std::size_t i = 0; i < c.working.size(); ++i) {
      const std::int32_t row = 5 + static_cast<std::int32_t>(i);
      run.sheet.cells(row, 11).set_value(Variant(c.working[i].code));
      run.sheet.cells(row, 12).set_value(Variant(c.working[i].value));
      run.sheet.cells(row, 13).set_value(Variant(c.working[i].flag));
    }
    // The four cells are joined into one string so that a single failure message shows all of
    // them. In these cases, K3 lists the codes from the last row up ("747", "4444777"), L3 counts
    // the rows, and M3 counts the rows whose flag is 2.
    EXPECT_EQ(cell_text("K3") + " " + cell_text("L3") + " " + cell_text("L2") + " " + cell_text("M3"),
              std::string(c.k3) + " " + c.l3 + " " + c.l2 + " " + c.m3)
        << c.rows;
  }

  const struct {
    const char* system;
    std::vector<Row> quadratic;  // into K21:M24
    const char* j25;
    const char* j26;
  } kinds[] = {
      {"inside", inside(-2, 2, false), "74", "74"},
      {"outside", outside(-2, 2, false), "47", "47"},
      {"inside, inside", join(inside(-1, 1, false), inside(8, 12, false)), "148", "7474"},
      {"inside, outside", join(inside(-2, 2, false), outside(-1, 1, false)), "121", "4774"},
      {"outside, outside", join(outside(1, 2, false), outside(5, 6, false)), "94", "4747"},
  };
  for (const auto& c : kinds) {
    // Each kind starts from an empty K21:M24, so a single pair leaves rows 23 and 24 empty.
    run.sheet.range("k21:m24").clear_contents();
    for (std::size_t i = 0; i < c.quadratic.size(); ++i) {
      const std::int32_t row = 21 + static_cast<std::int32_t>(i);
      run.sheet.cells(row, 11).set_value(Variant(c.quadratic[i].code));
      run.sheet.cells(row, 12).set_value(Variant(c.quadratic[i].value));
      run.sheet.cells(row, 13).set_value(Variant(c.quadratic[i].flag));
    }
    // J26 lists the quadratic codes from the last row up, so inside then outside (4, 7, 7, 4)
    // reads 4774. J25 adds the two-digit reading of each pair: 74 + 47 = 121. That makes J25 name
    // the combination whatever the order of the pairs, while J26 still depends on it.
    EXPECT_EQ(cell_text("J25"), c.j25) << c.system;
    EXPECT_EQ(cell_text("J26"), c.j26) << c.system;
  }
}

}  // namespace
}  // namespace vek
