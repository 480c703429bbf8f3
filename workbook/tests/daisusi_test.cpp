// The expression tool end to end: an expression typed into D14 of the
// "daishushi" sheet of the packed toolbox workbook, values into B18:B22, in a
// headless host whose change macro asks the toolbox for the sheet; the
// translation in K17, the labels in A18:A22, the value in H17, the message in
// B23 and the history read back.
#include <gtest/gtest.h>

#include <string>

#include "headless_toolbox.h"

namespace {

// A subscript character is shown after "_". `shown` gives a cell's text that
// way, `labels` the five labels joined by commas, `block(column, first,
// last)` the texts of a column's rows joined by commas.
const char* const prelude = R"lua(
  sheet = ActiveWorkbook:Worksheets("daishushi")
  function shown(address) return marked(sheet:Range(address)) end
  function labels()
    local out = {}
    for r = 18, 22 do out[#out + 1] = shown("A" .. r) end
    return table.concat(out, ",")
  end
  function block(column, first, last)
    local out = {}
    for r = first, last do out[#out + 1] = sheet:Range(column .. r).Text end
    return table.concat(out, ",")
  end
  function type(address, value) sheet:Range(address).Value = value end
  function state()
    return string.format("events %s, screen %s", tostring(Application.EnableEvents),
                         tostring(Application.ScreenUpdating))
  end
)lua";

class Daisusi : public HeadlessToolbox {};

TEST_F(Daisusi, TranslatesLabelsAndEvaluatesWhatThePupilTypes) {
  const struct {
    const char* expression;
    const char* values;  // typed into B18 on, a Lua list
    std::string shown;   // "K17 | A18:A22 | H17"
  } cases[] = {
      {"2a+3b^2", "{2, 3}", "=2*B18+3*B19^2 | a=,b=,,, | 31"},
      {"x1*x2+x1", "{2, 5}", "=B18*B19+B18 | x_1=,x_2=,,, | 12"},
      {"a12-1", "{13}", "=B18-1 | a_1_2=,,,, | 12"},
      {"X + x", "{1, 2}", "=B18+B19 | X=,x=,,, | 3"},
      {"-x^2+1", "{3}", "=-1*B18^2+1 | x=,,,, | -8"},
      {"2(a+1)", "{4}", "=2*(B18+1) | a=,,,, | 10"},
      {"[a+b]/{2}", "{3, 5}", "=(B18+B19)/(2) | a=,b=,,, | 4"},
      {"sin2x", "{0.25}", "=SIN(2*B18) | x=,,,, | 0.479425539"},
      {"Sin(x)+COSy", "{0, 0}", "=SIN(B18)+COS(B19) | x=,y=,,, | 1"},
      {"sinx1+1", "{0}", "=SIN(B18)+1 | x_1=,,,, | 1"},
      {"pi()r^2", "{2}", "=PI()*(B18)^2 | r=,,,, | 12.56637061"},
      {"absinx", "{2, 3, 0}", "=B18*B19*SIN(B20) | a=,b=,x=,, | 0"},
      {"a+b+c+d+e", "{1, 2, 3, 4, 5}", "=B18+B19+B20+B21+B22 | a=,b=,c=,d=,e= | 15"},
      {"1/x", "{0}", "=1/B18 | x=,,,, | 无意义"},
      {"２ａ×ｂ²－（ａ÷４）　", "{2, 3}", "=2*B18*B19^2-(B18/4) | a=,b=,,, | 35.5"},
  };
  std::string script = prelude;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = std::to_string(i);
    script += "sheet:Range('A18:A22'):ClearContents() type('B18:B22', nil)\n";
    script += "type('D14', '" + std::string(cases[i].expression) + "')\n";
    script += "for p, v in ipairs(" + std::string(cases[i].values) + ") do type('B' .. (17 + p), v) end\n";
    script += "say('" + name + "', sheet:Range('K17').Formula .. ' | ' .. labels() .. ' | ' .. shown('H17'))\n";
  }
  const HostRun r = run(script);
  ASSERT_EQ(r.status, 0) << r.output;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(reported(r, std::to_string(i)), cases[i].shown) << cases[i].expression;
  }
}

// A sixth unknown and an expression the host cannot read: the message in B23
// and a word in the value's place, nothing else touched; the next good
// expression clears the message.
TEST_F(Daisusi, ReportsWhatItCannotEvaluate) {
  const std::string script = std::string(prelude) + R"lua(
    type('D14', 'x1*y')
    type('B18', 2) type('B19', 3)
    type('D14', 'a+b+c+d+e+f')
    say('six', sheet:Range('B23').Text .. ' | ' .. sheet:Range('K17').Formula .. ' | ' .. shown('H17') ..
                  ' | ' .. labels() .. ' | ' .. block('B', 30, 31) .. ' | ' .. state())
    type('D14', '(x+1)2')
    say('rejected', sheet:Range('B23').Text .. ' | ' .. sheet:Range('K17').Formula .. ' | ' ..
                       shown('H17') .. ' | ' .. labels() .. ' | ' .. block('B', 30, 31) .. ' | ' .. state())
    type('D14', 'x-1')
    say('next', sheet:Range('B23').Text .. ' | ' .. sheet:Range('K17').Formula .. ' | ' .. shown('H17') ..
                   ' | ' .. block('B', 30, 32))
    type('D14', '')
    say('emptied', sheet:Range('K17').Formula .. ' | ' .. shown('H17') .. ' | ' .. block('B', 30, 32))
  )lua";
  const HostRun r = run(script);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(reported(r, "six"),
            "对不起，超出5个未知数无效， | 超未知数无效 | 超未知数无效 | x_1=,y=,,, | x1*y, | "
            "events true, screen true");
  EXPECT_EQ(reported(r, "rejected"),
            "对不起，代数式输入有误，请检查更正后再键入。 | 代数式有误 | 代数式有误 | x_1=,y=,,, | x1*y, | "
            "events true, screen true");
  EXPECT_EQ(reported(r, "next"), " | =B18-1 | 1 | x-1,x1*y,");
  EXPECT_EQ(reported(r, "emptied"), "=B18-1 | 1 | x-1,x1*y,");
}

// A changed value only brings back the colours of the value area: K17, made
// =b18+b19 behind the tool's back, stays. The labels of an earlier, longer
// expression are gone: only the values in use are recoloured.
TEST_F(Daisusi, ChangingAValueOnlyRecolours) {
  const std::string script = std::string(prelude) + R"lua(
    type('D14', 'a*b+c')
    type('D14', 'a-b')
    for p = 1, 2 do type('B' .. (17 + p), 10 * p) end
    Application.EnableEvents = false
    sheet:Range('A18:B22').Font.ColorIndex = 5
    sheet:Range('H17:I17').Font.ColorIndex = 5
    sheet:Range('K17').Formula = '=b18+b19'
    Application.EnableEvents = true
    type('B19', 4)
    local function colour(address) return string.format('%g', sheet:Range(address).Font.ColorIndex) end
    say('recoloured', shown('H17') .. ' | ' .. labels() .. ' | ' .. block('B', 30, 33) .. ' | ' ..
                         colour('H17:I17') .. ' ' .. colour('A18:A22') .. ' ' .. colour('B17:B19') .. ' ' ..
                         colour('B20'))
  )lua";
  const HostRun r = run(script);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(reported(r, "recoloured"), "14 | a=,b=,,, | a-b,a*b+c,, | 11 1 1 5");
}

// An edit of an input cell of the sheet reaches jie("daishushi"), which
// leaves the interrupt key off, and both tools switch events and screen
// updating back on; an edit elsewhere calls nothing.
TEST_F(Daisusi, EditingAnInputCellServesTheSheet) {
  const std::string script = std::string(prelude) + R"lua(
    for _, address in ipairs({'D14', 'B18', 'I26', 'B26:C26', 'B23', 'K17'}) do
      Application.EnableCancelKey = 1
      Application.ScreenUpdating = true
      type(address, '1')
      say(address, string.format('cancel key %d, ', Application.EnableCancelKey) .. state())
    end
  )lua";
  const HostRun r = run(script);
  ASSERT_EQ(r.status, 0) << r.output;
  const struct {
    const char* address;
    const char* state;
  } cases[] = {
      {"D14", "cancel key 0, events true, screen true"},     {"B18", "cancel key 0, events true, screen true"},
      {"I26", "cancel key 0, events true, screen true"},     {"B26:C26", "cancel key 0, events true, screen true"},
      {"B23", "cancel key 1, events true, screen true"},     {"K17", "cancel key 1, events true, screen true"},
  };
  for (const auto& c : cases) EXPECT_EQ(reported(r, c.address), c.state) << c.address;
}

// Fifteen expressions fill B30:B34, E30:E34 and H30:H34, newest first; the
// sixteenth pushes the first out.
TEST_F(Daisusi, KeepsTheLastFifteenExpressions) {
  const std::string script = std::string(prelude) + R"lua(
    for i = 1, 16 do type('D14', i .. 'x') end
    say('history', block('B', 30, 34) .. ' | ' .. block('E', 30, 34) .. ' | ' .. block('H', 30, 34))
  )lua";
  const HostRun r = run(script);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(reported(r, "history"), "16x,15x,14x,13x,12x | 11x,10x,9x,8x,7x | 6x,5x,4x,3x,2x");
}

}  // namespace
