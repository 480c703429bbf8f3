// The factorisation tool end to end: coefficients typed into B26:I26 of the
// "daishushi" sheet of the packed toolbox workbook, in a headless host, with
// the workbook's own "daishu"!E3 giving the common divisor; the polynomial,
// its factorisation and the verdict read back from B27, B28 and C28.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_toolbox.h"

namespace {

// The coefficients are typed one cell after another, as the pupil types
// them: each one runs the sheet's change macro. A superscript character is
// shown after "^".
const char* const prelude = R"lua(
  local sheet = ActiveWorkbook:Worksheets("daishushi")
  local function raised(cell) return marked(cell, "Superscript", "^") end
  function factorise(name, coefficients)
    sheet:Range("B26:I26"):ClearContents()
    for i, c in ipairs(coefficients) do sheet:Cells(26, 1 + i).Value = c end
    print("@@" .. name .. " => " .. raised(sheet:Range("B27")) .. " | " .. raised(sheet:Range("B28")) ..
          " | " .. sheet:Range("C28").Text)
  end
)lua";

class Fjyyzxsys : public HeadlessToolbox {};

TEST_F(Fjyyzxsys, FactorisesWhatThePupilTypes) {
  const struct {
    const char* coefficients;  // a Lua list
    std::string shown;         // "B27 | B28 | C28"
  } cases[] = {
      {"{1, 0, -1}", "x^2-1 | (x-1)(x+1) | "},
      {"{2, 4, 0}", "2x^2+4x | 2x(x+2) | "},
      {"{2, 0, 0}", "2x^2 | 2x^2(1) | "},
      {"{1, 0, 1}", "x^2+1 |  | 原式不能分解"},
      {"{6, -9, 3}", "6x^2-9x+3 | 3(x-1)(2x-1) | "},
      {"{-4, 0, 0, 4, 0}", "-4x^4+4x | -4x(x-1)(x^2+x+1) | "},
      {"{1, 0, 0, 0, 0, 0, 0, -1}", "x^7-1 | (x-1)(x^6+x^5+x^4+x^3+x^2+x+1) | "},
      {"{1, 0, 720720}", "x^2+720720 |  | 多项式太大，这里不能分解。"},
      {"{0, 1}", "首项系数不能是空的。 |  | "},
  };
  std::string script = prelude;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    script += "factorise('" + std::to_string(i) + "', " + cases[i].coefficients + ")\n";
  }
  const HostRun r = run(script);
  ASSERT_EQ(r.status, 0) << r.output;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(reported(r, std::to_string(i)), cases[i].shown) << cases[i].coefficients;
  }
}

}  // namespace
