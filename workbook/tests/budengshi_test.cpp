// The inequality tool end to end: inequalities typed into B5:B9 of the
// "budengshi" sheet of the packed toolbox workbook, in a headless host, one
// cell at a time as the pupil types them (each edit runs the sheet's change
// macro, which asks the toolbox to solve); the answer read back from D5:I7
// and the message cell B10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_toolbox.h"

namespace {

// An answer line reads its cells D to I joined by blanks, a subscript
// character after "_"; lines are joined by ", ", then " | " and the message.
const char* const prelude = R"lua(
  sheet = ActiveWorkbook:Worksheets("budengshi")
  Application.EnableEvents = true
  function type_in(address, text)
    if text == "" then sheet:Range(address):ClearContents() else sheet:Range(address).Value = text end
  end
  function solve(inequalities)
    sheet:Range("B5:B9"):ClearContents()
    for i, text in ipairs(inequalities) do type_in("B" .. (4 + i), text) end
  end
  local function answer()
    local lines = {}
    for r = 5, 7 do
      local parts = {}
      for _, column in ipairs({ "D", "E", "F", "G", "H", "I" }) do
        local text = marked(sheet:Range(column .. r))
        if text ~= "" then parts[#parts + 1] = text end
      end
      if #parts > 0 then lines[#lines + 1] = table.concat(parts, " ") end
    end
    return table.concat(lines, ", ")
  end
  function report(name)
    print("@@" .. name .. " => " .. answer() .. " | " .. sheet:Range("B10").Text)
  end
)lua";

// A case's rows go to B5 onwards in order; "x ＞ 1 | " means one answer line and an empty B10.
struct Case {
  std::vector<std::string> inequalities;
  std::string shown;  // "answer lines | message"
};

// All cases of a test run in one host script on the same sheet, so each case starts from whatever
// the previous one left.
class Budengshi : public HeadlessToolbox {
 protected:
  // Types each case into a fresh B5:B9 and checks what the sheet shows.
  void expect_answers(const std::vector<Case>& cases) {
    // Each solve clears B5:B9 and types the rows one by one with events on, so every row fires the
    // change macro before report prints a tagged line.
    std::string script = prelude;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // The tag is the case's index, which reported uses to find that case's line in the output.
      script += "solve(" + lua_list(cases[i].inequalities) + ") report('" + std::to_string(i) + "')\n";
    }
    const HostRun r = run(script);
    // A non-zero status means the script itself failed, and then no reported line can be relied
    // on.
    ASSERT_EQ(r.status, 0) << r.output;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      std::string typed;
      // Brackets make empty rows visible in a failure: {"x>1", "", "x<3"} shows as [x>1][][x<3].
      for (const auto& e : cases[i].inequalities) typed += "[" + e + "]";
      EXPECT_EQ(reported(r, std::to_string(i)), cases[i].shown) << typed;
    }
  }
};

TEST_F(Budengshi, SolvesSingleLinearInequalities) {
  // Besides > and <, the forms "=>", ">==", ≥, ≤, full-width signs and 《 》 are read as relation
  // signs; digits after the letter become subscripts, so "x12" shows as x_1_2, and an inequality
  // left with no unknown holds for every value or for none.
  expect_answers({
      {{"2x+1>3"}, "x ＞ 1 | "},
      {{"x>=3"}, "x ≥ 3 | "},
      {{"3<x"}, "x ＞ 3 | "},
      {{"-2x+4>0"}, "x ＜ 2 | "},
      {{"-x>2"}, "x ＜ -2 | "},
      {{"x<=0"}, "x ≤ 0 | "},
      {{"1-x>=-2"}, "x ≤ 3 | "},
      {{"x/3<1"}, "x ＜ 3 | "},
      {{"0.1x>0.3"}, "x ＞ 3 | "},
      {{"3x>1"}, "x ＞ 0.333333333 | "},
      {{"x=>3"}, "x ≥ 3 | "},
      {{"x>==3"}, "x ≥ 3 | "},
      {{"x12+1>2"}, "x_1_2 ＞ 1 | "},
      // the pupil's input method: relation signs, full-width characters
      {{"２ｘ＋１＞３"}, "x ＞ 1 | "},
      {{"x≥3"}, "x ≥ 3 | "},
      {{"x≤-1"}, "x ≤ -1 | "},
      {{"x＜2"}, "x ＜ 2 | "},
      {{"x《2"}, "x ＜ 2 | "},
      {{"3x》x+4"}, "x ＞ 2 | "},
      // sides that differ by a constant hold for every value or for none
      {{"x+1>x"}, "全体实数 | "},
      {{"x+1<x"}, "无解 | "},
      {{"2>1"}, "全体实数 | "},
      {{"2<1"}, "无解 | "},
      {{"x>=x"}, "全体实数 | "},
      {{"x>x"}, "无解 | "},
      {{"2x-1<=2(x-1)+1"}, "全体实数 | "},
  });
}

TEST_F(Budengshi, SolvesSingleQuadraticInequalities) {
  // Two rays take two answer lines, the second starting with 或; roots are shown to nine decimals,
  // as 1.414213562 for x^2-2; a double zero gives "x = 1" for ≤ but the two rays x ＞ 1 and x ＜ 1
  // for >.
  expect_answers({
      {{"x^2-4>0"}, "x ＞ 2, 或 x ＜ -2 | "},
      {{"x^2-4<0"}, "-2 ＜ x ＜ 2 | "},
      {{"x^2-4>=0"}, "x ≥ 2, 或 x ≤ -2 | "},
      {{"x^2-4<=0"}, "-2 ≤ x ≤ 2 | "},
      {{"-x^2+4>0"}, "-2 ＜ x ＜ 2 | "},
      {{"4<=x^2"}, "x ≥ 2, 或 x ≤ -2 | "},
      {{"x^2>2x+3"}, "x ＞ 3, 或 x ＜ -1 | "},
      {{"(x-1)(x-2)<0"}, "1 ＜ x ＜ 2 | "},
      {{"x(x-3)>=0"}, "x ≥ 3, 或 x ≤ 0 | "},
      {{"2x^2-x-1<=0"}, "-0.5 ≤ x ≤ 1 | "},
      {{"x²＜4"}, "-2 ＜ x ＜ 2 | "},
      {{"t1^2-1<0"}, "-1 ＜ t_1 ＜ 1 | "},
      {{"x1^2-4>0"}, "x_1 ＞ 2, 或 x_1 ＜ -2 | "},
      {{"x^2-2<0"}, "-1.414213562 ＜ x ＜ 1.414213562 | "},
      // no real zero
      {{"x^2+1>0"}, "全体实数 | "},
      {{"x^2+1<0"}, "无解 | "},
      {{"-x^2-1>=0"}, "无解 | "},
      // a double zero
      {{"x^2-2x+1<=0"}, "x = 1 | "},
      {{"-x^2+2x-1>=0"}, "x = 1 | "},
      {{"x^2-2x+1<0"}, "无解 | "},
      {{"x^2-2x+1>=0"}, "全体实数 | "},
      {{"x^2-2x+1>0"}, "x ＞ 1, 或 x ＜ 1 | "},
  });
}

TEST_F(Budengshi, SolvesSystems) {
  // Answers are the intersection of all rows, listed from the right: x^2-3x+2>0 gives x < 1 or x >
  // 2, x^2-11x+30>0 gives x < 5 or x > 6, and together they leave x ＞ 6, 2 ＜ x ＜ 5 and x ＜ 1,
  // which fill all three answer lines; closed ends that meet give a single point such as x = 2.
  expect_answers({
      // linear rows only
      {{"x>1", "x<5"}, "1 ＜ x ＜ 5 | "},
      {{"x>=3", "x<=3"}, "x = 3 | "},
      {{"x>=3", "x<3"}, "无解 | "},
      {{"x<5", "x<=5"}, "x ＜ 5 | "},
      {{"x>1", "x>1"}, "x ＞ 1 | "},
      {{"x>1", "x>2", "x<7", "x<9"}, "2 ＜ x ＜ 7 | "},
      {{"2x-1>=3", "x+4<10", "3x>0"}, "2 ≤ x ＜ 6 | "},
      {{"x>1", "x>2", "x<7", "x<9", "x>=0"}, "2 ＜ x ＜ 7 | "},
      // an inequality that holds everywhere takes no part; one that holds nowhere decides
      {{"x+1>x", "x<3"}, "x ＜ 3 | "},
      {{"x<3", "x+1>x"}, "x ＜ 3 | "},
      {{"x<3", "x+1<x", "x>0"}, "无解 | "},
      {{"x^2+1>0", "x<3"}, "x ＜ 3 | "},
      {{"x^2+1>0", "x+1>x"}, "全体实数 | "},
      {{"x^2>1", "x^2<4", "x^2+1>0"}, "1 ＜ x ＜ 2, 或 -2 ＜ x ＜ -1 | "},
      // with quadratics
      {{"x^2-4>0", "x<0"}, "x ＜ -2 | "},
      {{"x^2-4<0", "x>1"}, "1 ＜ x ＜ 2 | "},
      {{"x^2-4<0", "x>5"}, "无解 | "},
      {{"x^2-4>0", "x>-3", "x<3"}, "2 ＜ x ＜ 3, 或 -3 ＜ x ＜ -2 | "},
      {{"x^2-4<0", "x^2-1>0"}, "1 ＜ x ＜ 2, 或 -2 ＜ x ＜ -1 | "},
      {{"x^2-1<0", "x^2-20x+96<0"}, "无解 | "},
      {{"x^2-4<0", "x^2-2x-3<0"}, "-1 ＜ x ＜ 2 | "},
      {{"x^2-1<0", "x^2-2x>0"}, "-1 ＜ x ＜ 0 | "},
      {{"x^2-1<0", "x^2-4>0"}, "无解 | "},
      {{"x^2-4>0", "x^2-1>0"}, "x ＞ 2, 或 x ＜ -2 | "},
      {{"x^2-4<0", "x>-5", "x>-1", "x<6", "x<1.5"}, "-1 ＜ x ＜ 1.5 | "},
      {{"x^2-3x+2>0", "x^2-11x+30>0"}, "x ＞ 6, 或 2 ＜ x ＜ 5, 或 x ＜ 1 | "},
      {{"x^2-3x+2<=0", "x^2-5x+6<=0"}, "x = 2 | "},
      {{"-2x^2+4x+30>=0", "x^2>=9"}, "3 ≤ x ≤ 5, 或 x = -3 | "},
      {{"x^2-2x+1<=0", "x>0"}, "x = 1 | "},
      {{"x^2-2x+1<=0", "x>1"}, "无解 | "},
      {{"3x^2-2x<=0", "3x>=2"}, "x = 0.666666667 | "},  // a zero shared with a linear bound
      {{"x^2-4>0", "x>-2", "x<2", "x+1>x"}, "无解 | "},
  });
}

TEST_F(Budengshi, ReportsWhatItCannotSolve) {
  // A failure leaves D5:I7 empty and puts a message into B10; the number in （ ） is the row of the
  // bad inequality counted from 1, an empty row between filled ones counts as bad, and a third
  // quadratic exceeds the two allowed.
  expect_answers({
      {{"x>1", "y<2"}, " | 对不起，超出1个未知数无效，"},
      {{"x+y>1"}, " | 对不起，超出1个未知数无效，"},
      {{"x^3>1"}, " | 不等式（1）不是一次或二次不等式，检查是否输入正确。"},
      {{"x>0", "1/x>1"}, " | 不等式（2）不是一次或二次不等式，检查是否输入正确。"},
      {{"x^2>1", "x^2<4", "x^2>2"}, " | 对不起，不等式组中不能超过2个二次不等式。"},
      {{"x=3"}, " | 不等式（1）输入了错误的符号或数据，请检查更正后再解一次。"},
      {{"1<x<3"}, " | 不等式（1）输入了错误的符号或数据，请检查更正后再解一次。"},
      {{"x>1", "x>*2"}, " | 不等式（2）输入了错误的符号或数据，请检查更正后再解一次。"},
      {{"x>1", "", "x<3"}, " | 不等式（2）输入了错误的符号或数据，请检查更正后再解一次。"},
      {{"(x"}, " | 不等式（1）输入了错误的符号或数据，请检查更正后再解一次。"},
      {{"x>1", "(x^2"}, " | 不等式（2）输入了错误的符号或数据，请检查更正后再解一次。"},
  });
}

// The sheet's change macro as the toolbox sees it, with every input set at
// once: B5:B9 and their plain copies in AC5:AC9, then one request.
const char* const direct = R"lua(
  toolbox = CreateObject("vek.romvek")
  function solve_at_once(inequalities)
    Application.EnableEvents = false
    for i = 1, 5 do
      local text = inequalities[i] or ""
      for _, column in ipairs({ "B", "AC" }) do
        if text == "" then sheet:Range(column .. (4 + i)):ClearContents() else sheet:Range(column .. (4 + i)).Value = text end
      end
    end
    toolbox:jie("budengshi")
    print("@@events " .. tostring(Application.EnableEvents))
  end
)lua";

// Here events are off and the inputs are set in B and AC directly before one jie call, so each
// solve_at_once is exactly one request.
TEST_F(Budengshi, RecordsTheLastFifteenInequalities) {
  const HostRun r = run(std::string(prelude) + direct + R"lua(
    solve_at_once({"x>1", "x<5"})
    solve_at_once({"x>2"})
    show("B12:B16", "three B") show("E12:E16", "three E")
    for i = 1, 7 do solve_at_once({"x>" .. i, "x<" .. (10 + i)}) end
    show("B12:B16", "seventeen B") show("E12:E16", "seventeen E") show("I12:I16", "seventeen I")
    solve_at_once({"x>7", "x<17"})   -- unchanged: not recorded again
    show("B12:B13", "unchanged")
    solve_at_once({"x>1", "y<2"})    -- a failed run is recorded too
    show("B12:B13", "failed")
    print("@@count => " .. tostring(sheet:Range("D4").Value))
  )lua");
  ASSERT_EQ(r.status, 0) << r.output;
  // The record lists the newest inequalities first, five per column, with earlier runs shifted
  // down: after "x>1", "x<5" and then "x>2", column B reads x>2, x>1, x<5 and two empty cells.
  EXPECT_EQ(reported(r, "three B"), "x>2,x>1,x<5,,");
  EXPECT_EQ(reported(r, "three E"), ",,,,");
  EXPECT_EQ(reported(r, "seventeen B"), "x>7,x<17,x>6,x<16,x>5");
  EXPECT_EQ(reported(r, "seventeen E"), "x<15,x>4,x<14,x>3,x<13");
  EXPECT_EQ(reported(r, "seventeen I"), "x>2,x<12,x>1,x<11,x>2");  // x>1 and x<5 fell off
  EXPECT_EQ(reported(r, "unchanged"), "x>7,x<17");
  EXPECT_EQ(reported(r, "failed"), "x>1,y<2");
  // D4 reads 2 after the last run, which had two rows.
  EXPECT_EQ(reported(r, "count"), "2");
}

TEST_F(Budengshi, SolvesAgainOnlyChangedInputs) {
  const HostRun r = run(std::string(prelude) + direct + R"lua(
    solve_at_once({"x>1", "x<5"})
    sheet:Range("D5:I7").Font.ColorIndex = 3
    sheet:Range("H5").Value = "kept"
    solve_at_once({"x>1", "x<5"})   -- unchanged: only the colour is set again
    report("unchanged")
    print("@@colour => " .. tostring(sheet:Range("D5:I7").Font.ColorIndex))

    solve_at_once({"x>1", "x>*2"}) report("failed")
    sheet:Range("B10").Value = "stale"
    solve_at_once({"x>1", "x>*2"})   -- a failed input is not tried again until it changes
    report("failed, unchanged")
    solve_at_once({"x>1", "x<2"})    -- a later success leaves the message alone
    report("solved after a failure")

    solve_at_once({})                -- nothing typed: nothing read, nothing written
    report("empty")
    type_in("B5", "x<=4")            -- the pupil's new input clears the message
    report("typed")
    type_in("B6", "x>*2") report("typed failing")
    type_in("B6", "x>*2")            -- typed again unchanged: not solved, the message stays
    report("typed again")
  )lua");
  ASSERT_EQ(r.status, 0) << r.output;
  // The answer cells were recoloured and H5 overwritten before the unchanged run; H5 still reading
  // "kept" where the second ＜ stood shows the answer was not rewritten.
  EXPECT_EQ(reported(r, "unchanged"), "1 ＜ x kept 5 | ");
  EXPECT_EQ(reported(r, "colour"), "11");
  EXPECT_EQ(reported(r, "failed"), " | 不等式（2）输入了错误的符号或数据，请检查更正后再解一次。");
  EXPECT_EQ(reported(r, "failed, unchanged"), " | stale");
  EXPECT_EQ(reported(r, "solved after a failure"), "1 ＜ x ＜ 2 | stale");
  EXPECT_EQ(reported(r, "empty"), "1 ＜ x ＜ 2 | stale");
  // type_in fires the change macro, and this new input both solves and empties B10, unlike the
  // direct calls above.
  EXPECT_EQ(reported(r, "typed"), "x ≤ 4 | ");
  EXPECT_EQ(reported(r, "typed failing"), " | 不等式（2）输入了错误的符号或数据，请检查更正后再解一次。");
  EXPECT_EQ(reported(r, "typed again"), " | 不等式（2）输入了错误的符号或数据，请检查更正后再解一次。");
  // Every solve_at_once prints the events flag after jie; none may print false, so the flag is
  // back on after jie although the call is made with it off.
  EXPECT_EQ(r.output.find("@@events false"), std::string::npos) << r.output;
}

}  // namespace
