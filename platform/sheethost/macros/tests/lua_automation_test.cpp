// Automation objects and values as Lua sees them, driven through scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "automation/error.h"
#include "macros/macro_runtime.h"
#include "test_objects.h"

namespace sheethost::macros {
namespace {

using automation::Array;
using automation::Variant;
using test::OpaqueSheet;
using test::TestSheet;

// Renders a Variant through its stream operator, the form every expected result below is written
// in: quoted text, int32 6, True, empty.
std::string text_of(const Variant& v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The script's result, or "error: " and its message.
std::string outcome(MacroRuntime& runtime, const std::string& script) {
  // The chunk is named "case", which is why every expected error message begins "case:1:" and each
  // refused result begins "case returned".
  const ScriptResult result = runtime.run_script(script, "case");
  // An error wins over the value, so a failed script yields only the prefixed message.
  return result.error ? "error: " + result.error->message : text_of(result.value);
}

// Puts "; " between lines and nothing before the first, so a sheet that recorded no calls gives
// the empty string the cases expect, and two Calculate calls give "Calculate(); Calculate()".
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "; ") + line;
  return out;
}

// A runtime whose globals are `sheet`, `same` (the same sheet again) and
// `opaque` (the sheet behind an object that hides member shapes).
struct Scene {
  // sheet and same wrap one shared pointer, so both Lua values stand for the same object, while
  // opaque is a distinct OpaqueSheet that forwards each call to that sheet; the members are
  // initialized before this body runs, so sheet is ready here.
  Scene() {
    runtime.set_global("sheet", Variant(sheet));
    runtime.set_global("same", Variant(sheet));
    runtime.set_global("opaque", Variant(std::make_shared<OpaqueSheet>(sheet)));
  }
  // Kept outside the runtime so a case can read its log after the script ends.
  std::shared_ptr<TestSheet> sheet = std::make_shared<TestSheet>();
  MacroRuntime runtime;
};

// One row of the table: the script, its outcome text, and the sheet's log joined by "; ".
struct MemberCase {
  const char* script;
  const char* result;
  const char* log;  // the calls the sheet recorded
};

TEST(LuaAutomation, PropertiesMethodsAndArguments) {
  // Member names match without regard to case (RANGE, address), and a member works called with a
  // dot or a colon. A named argument lands at its parameter's position with the skipped ones
  // passed as missing, whereas an explicit nil passes empty, as the two Open rows show.
  const MemberCase cases[] = {
      {"return sheet.Name", R"("fangcheng")", ""},
      {"sheet.Name = 'daishu' return sheet.name", R"("daishu")", ""},
      {"sheet:Range('b5').Value = 5 return sheet:Range('b5').Value + 1", "int32 6", ""},
      {"return sheet:Range('b5', 'c6').Address", R"("b5:c6")", ""},
      {"return sheet.Range('b5').Address", R"("b5")", ""},
      {"return sheet:Cells(5, 8).Address", R"("R5C8")", ""},
      {"return sheet:RANGE('c1').address", R"("c1")", ""},
      {"sheet:Calculate() sheet.Calculate() return type(sheet.Calculate)", R"("function")", "Calculate(); Calculate()"},
      // A collection read bare, or called through its default member.
      {"return sheet.Items.Count", "int32 3", ""},
      {"return sheet:Items('x')", R"("item x")", ""},
      {"return sheet.Items('x')", R"("item x")", ""},
      {"local items = sheet.Items return items(2)", R"("item 2")", ""},
      // A property whose arguments are optional: read bare, or with them.
      {"return sheet.Rows.Address", R"("all rows")", ""},
      {"return sheet:Rows(4).Address", R"("row 4")", ""},
      // Named arguments, alone or after positional ones; nil is Empty.
      {"sheet:Protect{Password = 'x', UserInterfaceOnly = true}", "empty",
       R"(Protect("x", missing, missing, missing, True))"},
      {"sheet:Open('f.xls', {Password = 'p'})", "empty", R"(Open("f.xls", missing, missing, missing, "p"))"},
      {"sheet:Open('f.xls', nil, nil, nil, 'p')", "empty", R"(Open("f.xls", empty, empty, empty, "p"))"},
      {"sheet:Echo(sheet:Range('z9').Value, nil)", "empty", "Echo(empty, empty)"},
      {"return sheet:Range('b7'):GoalSeek{Goal = 0, ChangingCell = sheet:Range('b5')}", "True",
       "GoalSeek(int32 0, b5)"},
      {"return sheet:Echo({{1, 2}, {3}})", "array[1..2, 1..2]{int32 1, int32 2, int32 3, empty}",
       "Echo(array[1..2, 1..2]{int32 1, int32 2, int32 3, empty})"},
      // Objects compare by the object they stand for.
      {"return sheet == same and sheet ~= opaque and not rawequal(sheet, same)", "True", ""},
      // More members than the per-object cache holds, and a member function
      // kept after its cache entry was reused.
      {"local f = sheet.Range "
       "for i = 1, 3 do local _ = sheet.Name, sheet.Items.Count, sheet.Rows.Address, sheet.Cells, sheet.Echo end "
       "return f(sheet, 'q1').Address .. sheet:Range('q2').Address .. sheet.Name",
       R"("q1q2fangcheng")", ""},
      // An object that does not report shapes: a read first, a function when
      // the read needs arguments.
      {"return opaque.Name", R"("fangcheng")", ""},
      {"opaque.Name = 'x' return opaque.Name", R"("x")", ""},
      {"return opaque:Range('b5').Address", R"("b5")", ""},
      {"return opaque.Items.Count .. opaque:Items('y')", R"("3item y")", ""},
      {"opaque:Open('g.xls', {Password = 'p'})", "empty", R"(Open("g.xls", missing, missing, missing, "p"))"},
      // Failures are Lua errors naming the member, with the description and code.
      {"sheet:Nope()", "error: case:1: unknown member name 'Nope' (0x80020006)", ""},
      {"sheet:Fail()", "error: case:1: Fail: the cell is locked (0x800A03EC)", ""},
      {"local ok, e = pcall(function() sheet:Fail() end) return e",
       R"x("case:1: Fail: the cell is locked (0x800A03EC)")x", ""},
      {"sheet:Open()", "error: case:1: Open: argument 'Filename' is not optional (0x8002000F)", ""},
      {"sheet:Protect{Pasword = 'x'}", "error: case:1: Protect has no parameter named 'Pasword' (0x80020004)", ""},
      {"sheet.Items = 1", "error: case:1: Items: no writable member with dispatch id 6 (0x80020003)", ""},
      {"sheet:Echo(print)", "error: case:1: cannot pass a function to an automation object", ""},
      {"sheet.Name = coroutine.create(print)", "error: case:1: cannot pass a thread to an automation object", ""},
      {"sheet:Echo({1, {2}})", "error: case:1: a table passed as an array mixes rows (tables) and items", ""},
      {"sheet:Protect{Password = 'x', 5}",
       "error: case:1: a table mixes named arguments (string keys) with array items", ""},
      {"return sheet[1]", "error: case:1: an automation object's members are named by strings", ""},
  };
  // Each case gets a fresh Scene, so the rename to 'daishu' or a written cell never leaks into the
  // next case, and the log holds only this script's calls.
  for (const MemberCase& c : cases) {
    Scene scene;
    const std::string result = outcome(scene.runtime, c.script);
    // The script is streamed into the failure message so a failing row can be found.
    EXPECT_EQ(result, c.result) << c.script;
    EXPECT_EQ(joined(scene.sheet->log), c.log) << c.script;
  }
}

// One conversion from a Variant to Lua: the value is bound to global v and the expression is
// returned from a script over it.
struct ToLuaCase {
  Variant value;
  const char* expression;  // over the global v
  const char* expected;
};

// Builds a 2 by 3 array indexed from 1, with cells (1,3) and (2,2) left unset; the cases read
// those as nil, #v as 2 rows and the metatable's columns as 3, so the width survives the unset
// tail.
Array two_by_three() {
  Array a(2, 3);
  a.at(1, 1) = Variant(1.0);
  a.at(1, 2) = Variant("x");
  a.at(2, 1) = Variant(true);
  a.at(2, 3) = Variant(automation::error_div0);
  return a;
}

// 5.0 and -2147483648.0 become Lua integers, so 'B' .. v gives "B5", while 3e9 stays a float.
// Empty, missing and a null object all become nil, and the string keeps its UTF-8 bytes, so "x²"
// has length 3.
TEST(LuaAutomation, VariantsBecomeLuaValues) {
  const auto sheet = std::make_shared<TestSheet>();
  const ToLuaCase cases[] = {
      {Variant(), "v == nil", "True"},
      {Variant::missing(), "v == nil", "True"},
      {Variant(std::int16_t{7}), "math.type(v) .. ' ' .. v", R"("integer 7")"},
      {Variant(-5), "math.type(v) .. ' ' .. v", R"("integer -5")"},
      {Variant(5.0), "'B' .. v", R"("B5")"},
      {Variant(-2147483648.0), "math.type(v)", R"("integer")"},
      {Variant(2.5), "math.type(v) .. ' ' .. v", R"("float 2.5")"},
      {Variant(3e9), "math.type(v) .. ' ' .. v", R"("float 3000000000.0")"},
      {Variant(0.5f), "math.type(v) .. ' ' .. v", R"("float 0.5")"},
      {Variant(std::nan("")), "v ~= v", "True"},
      {Variant(true), "v == true", "True"},
      {Variant("x²"), "v .. '|' .. #v", R"("x²|3")"},
      {Variant(automation::error_na), "tostring(v)", R"("#N/A")"},
      {Variant(automation::error_div0), "tostring(v) .. tostring(IsError(v))", R"("#DIV/0!true")"},
      {Variant(automation::error_na), "v == CVErr(2042) and v ~= CVErr(2007) and v ~= '#N/A'", "True"},
      {Variant(two_by_three()), "#v .. ' ' .. v[1][1] .. v[1][2] .. tostring(v[2][1]) .. tostring(v[2][3])",
       R"("2 1xtrue#DIV/0!")"},
      {Variant(two_by_three()), "tostring(v[1][3]) .. tostring(v[2][2]) .. getmetatable(v).columns",
       R"("nilnil3")"},
      {Variant(sheet), "type(v) .. ' ' .. v.Name", R"("userdata fangcheng")"},
      {Variant(std::shared_ptr<TestSheet>()), "v == nil", "True"},
  };
  // A fresh runtime per case keeps one case's global v from reaching another.
  for (const ToLuaCase& c : cases) {
    MacroRuntime runtime;
    runtime.set_global("v", c.value);
    // The Variant itself is streamed into a failure message beside the expression.
    EXPECT_EQ(outcome(runtime, std::string("return ") + c.expression), c.expected) << c.value << ": " << c.expression;
  }
}

// Sizes the array from the number of rows and the length of the first row, so rows must be
// non-empty; a shorter later row leaves its tail unset, which reads as Empty. For {{1, Empty},
// {Empty, Empty}, {2, 3}} this gives a 3 by 2 array.
Array rows_of(std::initializer_list<std::initializer_list<Variant>> rows) {
  Array a(rows.size(), rows.begin()->size());
  std::int64_t r = 1;
  for (const auto& row : rows) {
    std::int64_t c = 1;
    for (const Variant& v : row) a.at(r, c++) = v;
    ++r;
  }
  return a;
}

// Lua integers that fit become int32 Variants, while 1 << 40 becomes the double 1099511627776.0. A
// flat table becomes one row and a nested one a row per inner table, with a nil row and short rows
// padded with Empty to the widest row; Echo's 1 by 1 result shows that trailing nils add no
// columns.
TEST(LuaAutomation, LuaValuesBecomeVariants) {
  const auto sheet = std::make_shared<TestSheet>();
  const struct {
    const char* expression;
    Variant expected;
  } cases[] = {
      {"nil", Variant()},
      {"5", Variant(5)},
      {"-2147483648", Variant(std::numeric_limits<std::int32_t>::min())},
      {"1 << 40", Variant(1099511627776.0)},
      {"2.5", Variant(2.5)},
      {"2^3", Variant(8.0)},
      {"'x'", Variant("x")},
      {"false", Variant(false)},
      {"CVErr(2007)", Variant(automation::error_div0)},
      {"sheet", Variant(sheet)},
      {"{{1, 2}, {3, 4}}", Variant(rows_of({{1, 2}, {3, 4}}))},
      {"{1, nil, 'x'}", Variant(rows_of({{1, Variant(), "x"}}))},
      {"{{1}, nil, {2, 3}}", Variant(rows_of({{1, Variant()}, {Variant(), Variant()}, {2, 3}}))},
      {"sheet:Echo({{1, nil, nil}})", Variant(rows_of({{1}}))},
  };
  // Each case gets its own runtime with sheet bound, so the object converted back is the one the
  // expected Variant holds.
  for (const auto& c : cases) {
    MacroRuntime runtime;
    runtime.set_global("sheet", Variant(sheet));
    const ScriptResult result = runtime.run_script(std::string("return ") + c.expression, "case");
    // The streamed message is built only when the assertion fails, that is when error is set, so
    // the dereference runs only when there is an error to read.
    ASSERT_FALSE(result.error) << c.expression << ": " << result.error->message;
    EXPECT_EQ(result.value, c.expected) << c.expression << " gave " << result.value;
  }
}

// A round trip through Lua keeps the 2 by 3 shape although row 1's tail and the whole last column
// are empty, and a whole double comes back as an integer.
TEST(LuaAutomation, ArraysKeepTheirShapeThroughLua) {
  Array read(2, 3);
  read.at(1, 1) = Variant(1.0);
  read.at(2, 2) = Variant("x");  // the last column and row 1's tail are empty
  MacroRuntime runtime;
  runtime.set_global("v", Variant(read));
  const ScriptResult copy = runtime.run_script("return v", "case");
  ASSERT_FALSE(copy.error) << copy.error->message;
  Array expected(2, 3);
  // Variant(1), not 1.0: the double 1.0 became a Lua integer and returns as int32.
  expected.at(1, 1) = Variant(1);
  expected.at(2, 2) = Variant("x");
  EXPECT_EQ(copy.value, Variant(expected));
}

// Each refused result becomes an error whose message starts with the chunk name and then gives the
// reason. The rows cover functions, tables with string keys, empty tables and rows, tables nested
// three deep, oversized sparse tables, and userdata that is not an automation value.
TEST(LuaAutomation, UnconvertibleValuesAreRefused) {
  const struct {
    const char* expression;
    const char* message;
  } cases[] = {
      {"print", "case returned a value automation cannot carry: cannot pass a function to an automation object"},
      {"{a = 1}", "case returned a value automation cannot carry: a table passed as an array may only have integer "
                  "keys from 1 (a table with string keys passes named arguments, and only as the last argument of "
                  "a call)"},
      {"{}", "case returned a value automation cannot carry: an empty table is not an array"},
      {"{{}}", "case returned a value automation cannot carry: an array needs at least one item"},
      {"{{{1}}}", "case returned a value automation cannot carry: an array item cannot be a table (arrays have two "
                  "dimensions)"},
      {"{[1e7] = 1}", "case returned a value automation cannot carry: a table passed as an array is too large"},
      {"io.stdout", "case returned a value automation cannot carry: this userdata is not an automation object or "
                    "an error value"},
  };
  for (const auto& c : cases) {
    MacroRuntime runtime;
    const ScriptResult result = runtime.run_script(std::string("return ") + c.expression, "case");
    // ASSERT stops the case before the message is read when a value was wrongly accepted.
    ASSERT_TRUE(result.error) << c.expression;
    EXPECT_EQ(result.error->message, c.message) << c.expression;
  }
}

}  // namespace
}  // namespace sheethost::macros
