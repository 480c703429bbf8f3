// The linear-system tool end to end: equations typed into B5:B9 of the
// "fangcheng" sheet of the packed toolbox workbook, in a headless host, and
// the answer read back from G5:I9 and the message cell B10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_toolbox.h"

namespace {

// The pupil's edits and what the sheet then shows. A system is typed into
// B5:B9 in one edit, as a paste does, so the sheet's change macro solves it
// once (through jie and fangcheng, which asks yicifc first with "AA2" = 0).
// The graph tool's requests are direct calls of yicifc on "AC5:AC9" with its
// own "AA2", made by a toolbox object of the script's own. An answer row reads
// "label value [fraction]", a subscript character after "_".
const char* const prelude = R"lua(
  sheet = ActiveWorkbook:Worksheets("fangcheng")
  graph_tool = CreateObject("vek.romvek")
  graph_tool:jie("huaying")
  local function rows_of(equations)
    local rows = {}
    for i = 1, 5 do rows[i] = { equations[i] or "" } end
    return rows
  end
  function solve(equations)
    Application.EnableEvents = true
    sheet:Range("B5:B9").Value = rows_of(equations)
  end
  function graph_solve(mode, equations)
    Application.EnableEvents = false
    sheet:Range("AA2").Value = mode
    sheet:Range("AC5:AC9").Value = rows_of(equations)
    graph_tool:yicifc()
  end
  local function answer()
    local rows = {}
    for r = 5, 9 do
      local g, h, i = marked(sheet:Range("G" .. r)), sheet:Range("H" .. r).Text, sheet:Range("I" .. r).Text
      if g ~= "" or h ~= "" then rows[#rows + 1] = g .. h .. (i ~= "" and " [" .. i .. "]" or "") end
    end
    return table.concat(rows, ", ")
  end
  function report(name)
    print("@@" .. name .. " => " .. answer() .. " | " .. sheet:Range("B10").Text)
  end
)lua";

class Yicifc : public HeadlessToolbox {};

TEST_F(Yicifc, SolvesWhatThePupilTypes) {
  const struct {
    std::vector<std::string> equations;
    std::string shown;  // "answer | message"
  } cases[] = {
      // unique solutions, whole and fractional
      {{"2x+3y=12", "x-y=1"}, "x=3, y=2 | "},
      {{"3x=1"}, "x=0.33333333 [1/3] | "},
      {{"x+y=1", "x-y=0"}, "x=0.5 [1/2], y=0.5 [1/2] | "},
      {{"2x-3y=1", "4x+5y=-2"}, "x=-0.04545455 [-1/22], y=-0.36363636 [-4/11] | "},
      {{"a+b+c+d+e=1.5", "2a-b+c=7", "b+2d-e=0", "3c-4e+a=14", "d-a+2b=-4.5"},
       "a=1, b=-2, c=3, d=0.5 [1/2], e=-1 | "},
      {{"x1+x2=3", "x1-x2=1"}, "x_1=2, x_2=1 | "},
      {{"3(x-1)=y", "2[y+1]=x"}, "x=0.8 [4/5], y=-0.6 [-3/5] | "},
      // the pupil's input method: full-width characters, ×, ÷
      {{"２ｘ＋３ｙ＝１２", "ｘ－ｙ＝１"}, "x=3, y=2 | "},
      {{"4×x÷2=（3+1）"}, "x=2 | "},
      // functions with numbers only stay linear in the unknowns
      {{"x+log100=5"}, "x=3 | "},
      {{"x*cos0+y=3", "x-y=sin0+1"}, "x=2, y=1 | "},
      {{"ln(exp(2))x=4"}, "x=2 | "},
      // singular systems and counts that differ
      {{"x+y=2", "2x+2y=4"}, "x=无数个解, y=无数个解 | "},
      {{"x+y=2", "x+y=3"}, "x=无解, y=无解 | "},
      {{"a+b+c+d=2", "a-b+c-d=0", "2a+2c=2", "2b+2d=2"}, "a=无数个解, b=无数个解, c=无数个解, d=无数个解 | "},
      {{"a+b+c+d=2", "a-b+c-d=0", "2a+2c=2", "2b+2d=3"}, "a=无解, b=无解, c=无解, d=无解 | "},
      {{"y+z=1", "x+y=2", "x+2y+z=3"}, "y=无数个解, z=无数个解, x=无数个解 | "},
      {{"y+z=1", "x+y=2", "x+2y+z=4"}, "y=无解, z=无解, x=无解 | "},
      {{"0.5a+b=1", "b+c=2", "c+d=3", "d+e=4", "0.5a-e=-2"},
       "a=无数个解, b=无数个解, c=无数个解, d=无数个解, e=无数个解 | "},
      {{"0.5a+b=1", "b+c=2", "c+d=3", "d+e=4", "0.5a-e=-1"}, "a=无解, b=无解, c=无解, d=无解, e=无解 | "},
      {{"x+y+z=3", "x-y=0", "2x+z=3"}, "x=无数个解, y=无数个解, z=无数个解 | "},
      {{"x+y+z=3", "x-y=0", "2x+z=4"}, "x=无解, y=无解, z=无解 | "},
      {{"x+y+z=1", "2x+2y+2z=2", "3x+3y+3z=3"}, "x=无数个解, y=无数个解, z=无数个解 | "},
      {{"x+y+z=1", "2x+2y+2z=2", "3x+3y+3z=4"}, "x=无解, y=无解, z=无解 | "},
      {{"0.1x+0.2y=0.3", "0.3x+0.6y=0.9"}, "x=无数个解, y=无数个解 | "},
      {{"x/3+y/7=1", "7x+3y=21"}, "x=无数个解, y=无数个解 | "},
      {{"x/3+y/7=1", "7x+3y=20"}, "x=无解, y=无解 | "},
      {{"x+y+z=1"}, "x=无数个解, y=, z= | "},
      {{"x=1", "x=2"}, "x=无解, 无解 | "},
      {{"0x=0"}, "x=无数个解 | "},
      {{"0x=1"}, "x=无解 | "},
      // one equation that is not linear: the quadratic
      {{"x^2-5x+6=0"}, "x_1=2, x_2=3 | "},
      {{"x^2+1=0"}, "x_1=无解, x_2= | "},
      {{"x²=2x-1"}, "x_1=1, x_2=1 | "},
      {{"2t^2+t=1"}, "t_1=-1, t_2=0.5 | "},
      {{"x1^2=4"}, "x_1_1=-2, x_1_2=2 | "},
      // what the tool refuses
      {{"x^2+y=1", "x+y=1"}, " | 对不起，二次方程只能解一元的."},
      {{"x^3=8"}, " | 方程（1）不是一次方程或不是一元二次方程，检查是否输入正确。"},
      {{"sin(x)=0.5"}, " | 方程（1）不是一次方程或不是一元二次方程，检查是否输入正确。"},
      {{"log(x)=1"}, " | 方程（1）不是一次方程或不是一元二次方程，检查是否输入正确。"},
      {{"1/x=2"}, " | 方程（1）不是一次方程或不是一元二次方程，检查是否输入正确。"},
      {{"a+b+c=1", "d+e+f=2"}, " | 对不起，超出5个未知数无效。"},
      {{"x+y=2", "x+*y=3"}, " | 方程（2）输入了错误的符号或数据，请检查更正后再解一次。"},
      {{"2x+(3=1"}, " | 方程（1）输入了错误的符号或数据，请检查更正后再解一次。"},
      {{"x=2)"}, " | 方程（1）输入了错误的符号或数据，请检查更正后再解一次。"},
      {{"x=中"}, " | 方程（1）不是一次方程或不是一元二次方程，检查是否输入正确。"},
      {{"x+y=2", "", "x-y=0"}, " | 方程（2）输入了错误的符号或数据，请检查更正后再解一次。"},
  };
  std::string script = prelude;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    script += "solve(" + lua_list(cases[i].equations) + ") report('" + std::to_string(i) + "')\n";
  }
  const HostRun r = run(script);
  ASSERT_EQ(r.status, 0) << r.output;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string typed;
    for (const auto& e : cases[i].equations) typed += "[" + e + "]";
    EXPECT_EQ(reported(r, std::to_string(i)), cases[i].shown) << typed;
  }
}

TEST_F(Yicifc, RecordsSolvedEquationsInTheHistoryOnlyInTheSheetsOwnMode) {
  const HostRun r = run(std::string(prelude) + R"lua(
    solve({"x+y=1", "x-y=1"})
    solve({"x+y=2", "x-y=2"})
    solve({"x+y=3", "x-y=3"})
    show("B15:B19", "three runs B") show("E15:E19", "three runs E")
    for i = 1, 10 do solve({"x=" .. i}) end
    show("B15:B19", "sixteen B") show("E15:E19", "sixteen E") show("H15:H19", "sixteen H")
    graph_solve(1, {"x=11"}) report("mode 1")   -- the graph tool's mode
    graph_solve(2, {"x=12"}) report("mode 2")
    show("B15:B16", "after modes 1 and 2")
  )lua");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(reported(r, "three runs B"), "x+y=3,x-y=3,x+y=2,x-y=2,x+y=1");
  EXPECT_EQ(reported(r, "three runs E"), "x-y=1,,,,");
  EXPECT_EQ(reported(r, "sixteen B"), "x=10,x=9,x=8,x=7,x=6");
  EXPECT_EQ(reported(r, "sixteen E"), "x=5,x=4,x=3,x=2,x=1");
  EXPECT_EQ(reported(r, "sixteen H"), "x+y=3,x-y=3,x+y=2,x-y=2,x+y=1");  // x-y=1 fell off
  EXPECT_EQ(reported(r, "mode 1"), "x=11 | ");
  EXPECT_EQ(reported(r, "mode 2"), "x=12 | ");
  EXPECT_EQ(reported(r, "after modes 1 and 2"), "x=10,x=9");
}

TEST_F(Yicifc, SolvesAgainOnlyChangedInputsUnlessTheGraphToolAsks) {
  const HostRun r = run(std::string(prelude) + R"lua(
    solve({"x+y=2", "x-y=0"})
    sheet:Range("G5:L9").Font.ColorIndex = 3
    sheet:Range("H5").Value = "kept"
    sheet:Range("I5:I9"):ClearContents()
    solve({"x+y=2", "x-y=0"})   -- typed again unchanged: only the colour is set again
    report("unchanged") show("B15:B17", "unchanged history")
    print("@@colour => " .. sheet:Range("G5:L9").Font.ColorIndex)

    solve({"x+y=2", "x+*y=3"}) report("failed")
    sheet:Range("B10").Value = "stale"
    solve({"x+y=2", "x+*y=3"})  -- a failed input is not tried again until it changes
    report("failed, unchanged")

    graph_solve(1, {"x+y=2", "x-y=2"})  -- the graph tool's request always solves; messages stay
    report("mode 1")

    solve({})         -- nothing typed: nothing read, nothing written
    report("empty")
  )lua");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(reported(r, "unchanged"), "x=kept, y=1 | ");
  EXPECT_EQ(reported(r, "unchanged history"), "x+y=2,x-y=0,");
  EXPECT_EQ(reported(r, "colour"), "11");
  EXPECT_EQ(reported(r, "failed"), " | 方程（2）输入了错误的符号或数据，请检查更正后再解一次。");
  EXPECT_EQ(reported(r, "failed, unchanged"), " | stale");
  EXPECT_EQ(reported(r, "mode 1"), "x=2, y=0 | stale");
  EXPECT_EQ(reported(r, "empty"), "x=2, y=0 | ");
}

}  // namespace
