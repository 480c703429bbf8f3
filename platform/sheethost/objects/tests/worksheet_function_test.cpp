// WorksheetFunction over Ranges and values, against the cells' own results.
#include <gtest/gtest.h>

#include "object_test_support.h"

namespace sheethost::objects::testing {
namespace {

// Checks each WorksheetFunction member against what the sheet function itself gives for the same
// cells, and checks which inputs raise automation errors. SetUp fills the first sheet's A1:A7 with
// a number, texts, a formula, a Boolean and an error, and leaves A3 empty. It then fetches the
// Application's WorksheetFunction object. run() calls a member by name through its dispatch id,
// the way a macro would.
class WorksheetFunctionTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The seven-cell test: 3, "abc", empty, ="", TRUE, #DIV/0!, text "3".
    put(range("a1"), "Value", 3.0);
    put(range("a2"), "Value", "abc");
    put(range("a4"), "Formula", "=\"\"");
    put(range("a5"), "Value", true);
    put(range("a6"), "Formula", "=1/0");
    put(range("a7"), "Value", "3");
    // Kept as a Variant so every test reaches the members through the automation interface rather
    // than the C++ type.
    functions = get(app, "WorksheetFunction");
  }

  // Looks up the dispatch id of the name, then invokes it as a method with positional arguments
  // only. The lowercase "counta" case depends on that lookup ignoring case.
  Variant run(const char* name, std::vector<Variant> args) {
    auto& f = automation::target(functions);
    return f.invoke(f.id_of_name(name), automation::InvokeKind::method, args, {});
  }

  Variant functions;
};

TEST_F(WorksheetFunctionTest, GivesTheSheetFunctionsResults) {
  struct Case {
    const char* name;
    std::vector<Variant> args;
    Variant expected;
  };
  // Worked counts: CountA(A1:A7) is 6 because only A3 is empty (A4's ="" counts). Count(A1:A7) is
  // 1 because only A1 holds a number in a range. Count(TRUE, "1", "a") is 2 because given
  // directly, TRUE and the text "1" count.
  const Case cases[] = {
      {"CountA", {range("a1:a7")}, 6.0},
      {"counta", {range("a1:a3"), range("a6"), "x"}, 4.0},
      {"Count", {range("a1:a7")}, 1.0},
      {"Count", {true, "1", "a"}, 2.0},
      {"Count", {range("a1,a5:a7")}, 1.0},
      {"IsNumber", {range("a1")}, true},
      {"IsNumber", {range("a7")}, false},
      {"IsNumber", {"3"}, false},
      {"IsNumber", {range("a3")}, false},
      {"IsError", {range("a6")}, true},
      {"IsError", {automation::error_na}, true},
      {"IsError", {range("a2")}, false},
      {"Substitute", {"aAa", "a", "x"}, "xAx"},
      {"Substitute", {"aaa", "a", "x", 2}, "axa"},
      {"Substitute", {range("a2"), "b", ""}, "ac"},
      {"Substitute", {"abc", "", "x"}, "abc"},
  };
  // Results are compared through show() so the different Variant kinds compare alike. The name and
  // argument count identify the failing case.
  for (const Case& c : cases) EXPECT_EQ(show(run(c.name, c.args)), show(c.expected)) << c.name << " " << c.args.size();
}

TEST_F(WorksheetFunctionTest, RaisesWhereTheSheetFunctionGivesAnError) {
  EXPECT_EQ(error_of([&] { run("Substitute", {"abc", "a", "x", 0}); }), error_1004);
  EXPECT_EQ(error_of([&] { run("Substitute", {range("a6"), "a", "x"}); }), error_1004);
  EXPECT_EQ(error_of([&] { run("Substitute", {"abc", "a"}); }),
            automation::status_text(automation::codes::param_not_optional));
  // Ranges on two sheets are accepted because only their workbook must match. Count skips an error
  // value, so nothing is raised.
  EXPECT_EQ(error_of([&] { run("Count", {range("a1", "Sheet2"), range("a1"), automation::error_div0}); }),
            "no error");
}

}  // namespace
}  // namespace sheethost::objects::testing
