// The one-unknown equation tool end to end: an equation typed into B12 of the
// "fangcheng" sheet of the packed toolbox workbook, in a headless host, and
// the answer read back from G12:H12, the root cell Y1, the message cell B13,
// the status cell E12 and the history B15:H19.
#include <gtest/gtest.h>

#include <string>

#include "headless_toolbox.h"

namespace {

// The pupil's edits go through the sheet's change macro, as typing does. A
// label reads with "_" before each subscript character; a root is shown to
// two decimals.
const char* const prelude = R"lua(
  sheet = ActiveWorkbook:Worksheets("fangcheng")
  function type_in(address, text)
    Application.EnableEvents = true
    if text == "" then sheet:Range(address):ClearContents() else sheet:Range(address).Value = text end
  end
  function root()
    local v = sheet:Range("Y1").Value
    return type(v) == "number" and string.format("%.2f", v) or tostring(v or "")
  end
  function report(name)
    print("@@" .. name .. " => " .. marked(sheet:Range("G12")) .. " " .. root() .. " | " .. sheet:Range("B13").Text)
  end
)lua";

class Fangcheng : public HeadlessToolbox {};

TEST_F(Fangcheng, SolvesWhatThePupilTypes) {
  const struct {
    const char* typed;
    std::string shown;  // "label root | message", label and root as left before the edit: "? ?"
  } cases[] = {
      // roots found by the goal seek from 0.2
      {"x^2-4=0", "x= 2.00 | "},
      {"x^3-2x-5=0", "x= 2.09 | "},
      {"x1+2=5", "x_1= 3.00 | "},
      {"a12*2=1", "a_1_2= 0.50 | "},
      {"[x+1]/2=3", "x= 5.00 | "},
      {"(x-1)(x-2)=0", "x= 1.00 | "},
      // functions of the host: radians, LOG to base 10
      {"2sinx=1", "x= 0.52 | "},
      {"cos(x)=0", "x= 4.71 | "},  // the first Newton step overshoots π/2
      {"2^x=8", "x= 3.00 | "},
      {"lnx=1", "x= 2.72 | "},
      {"log(x)=2", "x= 100.00 | "},
      {"exp(x)=2", "x= 0.69 | "},
      {"ATAN(t)=PI()/4", "t= 1.00 | "},
      // undefined at the first start values: the search walks on to one
      {"ln(x-1)=0", "x= 2.00 | "},
      // the pupil's input method and blanks
      {"ｘ＾２＝４", "x= 2.00 | "},
      {"x²=9", "x= 3.00 | "},
      {"（x－1）（x－3）＝0", "x= 1.00 | "},
      {"4×x÷2＝3", "x= 1.50 | "},
      {"x ^ 2 = 4", "x= 2.00 | "},
      // no root
      {"x^2+1=0", "x= 找不到解 | "},
      {"exp(x)=-1", "x= 找不到解 | "},
      {"x=中", "x= 找不到解 | "},
      // no unknown: nothing to change, and 2=2 holds at the start value
      {"2=2", "= 0.20 | "},
      {"2=3", "= 找不到解 | "},
      // refused
      {"x+y=1", "? 超未知数无效 | 对不起，只能求包含1个未知数的方程，现你的方程多于一个求知数。"},
      {"x+X=1", "? 超未知数无效 | 对不起，只能求包含1个未知数的方程，现你的方程多于一个求知数。"},
      {"sqrt(x)=2", "? 超未知数无效 | 对不起，只能求包含1个未知数的方程，现你的方程多于一个求知数。"},
      {"x+1", "? ? | 方程输入了错误的符号或数据，请检查更正后再解一次。"},
      {"x=2)", "? ? | 方程输入了错误的符号或数据，请检查更正后再解一次。"},
      {"x+*2=1", "? ? | 方程输入了错误的符号或数据，请检查更正后再解一次。"},
      {"(x+1)2=3", "? ? | 方程输入了错误的符号或数据，请检查更正后再解一次。"},
      {"x=1=2", "? ? | 方程输入了错误的符号或数据，请检查更正后再解一次。"},
      {"x=2;", "? ? | 方程输入了错误的符号或数据，请检查更正后再解一次。"},
      {"2x；=1", "? ? | 方程输入了错误的符号或数据，请检查更正后再解一次。"},
      {"   ", "? ? | 方程输入了错误的符号或数据，请检查更正后再解一次。"},
  };
  // Before each edit the answer cells are set to "?", so that a case shows
  // what its own run wrote.
  std::string script = prelude;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    script += "Application.EnableEvents = false sheet:Range('G12').Value = '?' sheet:Range('Y1').Value = '?'\n";
    script += "type_in('B12', [==[" + std::string(cases[i].typed) + "]==]) report('" + std::to_string(i) + "')\n";
  }
  const HostRun r = run(script);
  ASSERT_EQ(r.status, 0) << r.output;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(reported(r, std::to_string(i)), cases[i].shown) << cases[i].typed;
  }
}

TEST_F(Fangcheng, WritesTheFormulaTheStatusAndTheAnswerRow) {
  const HostRun r = run(std::string(prelude) + R"lua(
    say("shown before", sheet:Range("H12").Text)
    type_in("B12", "x^2-4=0")
    say("formula", sheet:Range("X1").Formula) say("status", sheet:Range("E12").Text)
    say("shown", sheet:Range("H12").Text) say("colour", sheet:Range("G12:I12").Font.ColorIndex)
    say("events", Application.EnableEvents)

    type_in("B12", "x+1")   -- refused by the host before the search
    say("refused formula", sheet:Range("X1").Formula) say("refused status", sheet:Range("E12").Text)
    say("refused colour", sheet:Range("G12:I12").Font.ColorIndex)

    sheet:Range("G12:I12").Font.ColorIndex = 3
    type_in("B12", "x+y=2")  -- two unknowns: x1, e12, colour and history stay
    say("two formula", sheet:Range("X1").Formula) say("two status", sheet:Range("E12").Text)
    say("two colour", sheet:Range("G12:I12").Font.ColorIndex) say("two shown", sheet:Range("H12").Text)
    say("two events", Application.EnableEvents)
    show("B15:B17", "history")
  )lua");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(reported(r, "shown before"), "");
  EXPECT_EQ(reported(r, "formula"), "=Y1^2-4-(0)");
  EXPECT_EQ(reported(r, "status"), "");
  EXPECT_EQ(reported(r, "shown"), "2");
  EXPECT_EQ(reported(r, "colour"), "11");
  EXPECT_EQ(reported(r, "events"), "true");
  EXPECT_EQ(reported(r, "refused formula"), "=Y1^2-4-(0)");
  EXPECT_EQ(reported(r, "refused status"), "请稍后！");
  EXPECT_EQ(reported(r, "refused colour"), "11");
  EXPECT_EQ(reported(r, "two formula"), "=Y1^2-4-(0)");
  EXPECT_EQ(reported(r, "two status"), "请稍后！");
  EXPECT_EQ(reported(r, "two colour"), "3");
  EXPECT_EQ(reported(r, "two shown"), "超未知数无效");
  EXPECT_EQ(reported(r, "two events"), "true");
  EXPECT_EQ(reported(r, "history"), "x^2-4=0,,");
}

TEST_F(Fangcheng, SolvesOnlyWhenTheRequestKeyChanges) {
  const HostRun r = run(std::string(prelude) + R"lua(
    type_in("B12", "x^2-9=0")
    sheet:Range("G12:I12").Font.ColorIndex = 3
    sheet:Range("Y1").Value = "kept"
    type_in("B12", "x^2-9=0")   -- typed again unchanged: only the colour is set
    report("unchanged") say("unchanged colour", sheet:Range("G12:I12").Font.ColorIndex)
    show("B15:B16", "unchanged history")

    sheet:Range("G12:I12").Font.ColorIndex = 3
    type_in("B12", "")         -- nothing to solve: nothing written
    report("cleared") say("cleared colour", sheet:Range("G12:I12").Font.ColorIndex)
    say("cleared events", Application.EnableEvents)

    type_in("B12", "x+1")
    type_in("B12", "x+1")      -- a refused input is not tried again, its message stays
    report("refused twice")
    type_in("B12", "x+2=3")
    report("changed")

    type_in("B5", "x-y=1")     -- the system's edit leaves the one-unknown answer alone
    report("after system") say("system", sheet:Range("H5").Text)
  )lua");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(reported(r, "unchanged"), "x= kept | ");
  EXPECT_EQ(reported(r, "unchanged colour"), "11");
  EXPECT_EQ(reported(r, "unchanged history"), "x^2-9=0,");
  EXPECT_EQ(reported(r, "cleared"), "x= kept | ");
  EXPECT_EQ(reported(r, "cleared colour"), "3");
  EXPECT_EQ(reported(r, "cleared events"), "true");
  EXPECT_EQ(reported(r, "refused twice"), "x= kept | 方程输入了错误的符号或数据，请检查更正后再解一次。");
  EXPECT_EQ(reported(r, "changed"), "x= 1.00 | ");
  EXPECT_EQ(reported(r, "after system"), "x= 1.00 | ");
  EXPECT_EQ(reported(r, "system"), "无数个解");
}

TEST_F(Fangcheng, AnEditThatTouchesAnInputCellSolvesTheSheet) {
  const struct {
    const char* address;  // written in one edit, every cell the same text
    const char* typed;
    std::string shown;  // "root | H5"
  } cases[] = {
      {"A11:B12", "x+1=3", "2.00 | "},
      {"A1,B12", "x+2=3", "1.00 | "},
      {"C12", "x=5", "1.00 | "},
      {"A4:B5", "x=4", "1.00 | 4"},
      {"B10", "x=6", "1.00 | 4"},
  };
  std::string script = prelude;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    script += "type_in('" + std::string(cases[i].address) + "', '" + cases[i].typed + "') say('" +
              std::to_string(i) + "', root() .. ' | ' .. sheet:Range('H5').Text)\n";
  }
  const HostRun r = run(script);
  ASSERT_EQ(r.status, 0) << r.output;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(reported(r, std::to_string(i)), cases[i].shown) << cases[i].address << " := " << cases[i].typed;
  }
}

TEST_F(Fangcheng, SharesTheHistoryWithTheLinearSystem) {
  const HostRun r = run(std::string(prelude) + R"lua(
    sheet:Range("B5:B9").Value = {{"x+y=3"}, {"x-y=1"}, {""}, {""}, {""}}
    type_in("B12", "x^2=1")
    show("B15:B19", "mixed")
    for i = 1, 14 do type_in("B12", "x=" .. i) end
    show("B15:B19", "sixteen B") show("E15:E19", "sixteen E") show("H15:H19", "sixteen H")
  )lua");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(reported(r, "mixed"), "x^2=1,x+y=3,x-y=1,,");
  EXPECT_EQ(reported(r, "sixteen B"), "x=14,x=13,x=12,x=11,x=10");
  EXPECT_EQ(reported(r, "sixteen E"), "x=9,x=8,x=7,x=6,x=5");
  EXPECT_EQ(reported(r, "sixteen H"), "x=4,x=3,x=2,x=1,x^2=1");  // the system's pair fell off
}

}  // namespace
