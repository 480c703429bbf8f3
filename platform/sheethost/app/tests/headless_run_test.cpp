// sheethost --headless --run SCRIPT FILE, run as a program against the test
// workbook.
#include <regex>

#include "host_test_support.h"

namespace sheethost::app::testing {
namespace {

// Runs `script` headless on the copy of the test workbook, the password on
// standard input.
HostRun run_script(const HostFolder& folder, const std::string& script, const std::string& input) {
  // Each call rewrites check.lua, so a folder holds only the last script.
  write_text(folder.path("check.lua"), script);
  return run_sheethost(folder, {"--headless", "--run", folder.path("check.lua"), folder.book()}, input);
}

// The newline ends the single line that read_password consumes.
std::string password_line() { return workbook_password + "\n"; }

struct ScriptCase {
  const char* what;
  const char* script;
  int status;
  const char* out;  // expected standard output
  const char* err;  // a pattern standard error must match ("" for no output)
};

// The cases rest on the test workbook's macros. B5 reads 1 because Workbook_Open ran once. Writing
// 7 to B1 with events on gives B3 "x is 7" and B4 1. With EnableEvents false, B3 stays nil while
// the formula in B2 still gives 7^2 - 2 = 47. "return 300" exits with 1 and an explanation,
// because 300 is not an exit status.
TEST(HeadlessRun, RunsTheScriptAgainstTheOpenedWorkbook) {
  const ScriptCase cases[] = {
      {"Workbook_Open ran before the script", R"(print(ActiveWorkbook:Worksheets("calc"):Range("B5").Value))", 0, "1\n",
       ""},
      {"the change macro reacts to a write",
       R"(local calc = ActiveWorkbook:Worksheets("calc")
          calc:Range("B1").Value = 7
          print(calc:Range("B3").Value, calc:Range("B4").Value))",
       0, "x is 7\t1\n", ""},
      {"no change macro while events are off",
       R"(local calc = ActiveWorkbook:Worksheets("calc")
          Application.EnableEvents = false
          calc:Range("B1").Value = 7
          print(calc:Range("B3").Value, calc:Range("B2").Value))",
       0, "nil\t47\n", ""},
      {"sheet functions and controls are members of the worksheet",
       R"(local calc = ActiveWorkbook:Worksheets("calc")
          print(type(calc.jxms), calc:jxms(), calc.jxms(), calc:Range("B6").Value)
          print(calc.OptionButton1.Value, calc.OptionButton2.Value, calc:OptionButton1().Caption))",
       0, "function\t-2\t-2\t-2\ntrue\tfalse\ttable\n", ""},
      {"the running host is found by its ProgID",
       R"(local host = GetObject(nil, "Excel.Application")
          print(host.Name, host.ActiveWorkbook.Name, Application.Workbooks.Count))",
       0, "sheethost\tbook.wb\t1\n", ""},
      {"a failing change macro is reported and the script goes on",
       R"(ActiveWorkbook:Worksheets("calc"):Range("E1").Value = "fail"
          print("still here"))",
       0, "still here\n", R"(^calc:\d+: E1 refuses 'fail'\n$)"},
      {"a failing macro called by name raises in its caller",
       R"(local ok, message = pcall(function() return ActiveWorkbook:Worksheets("calc"):broken() end)
          print(ok))",
       0, "false\n", ""},
      {"the script's number is the exit status", "return 7", 7, "", ""},
      {"an uncaught error", "local x = 1\nerror('boom')", 1, "", R"(^check\.lua:2: boom\n$)"},
      {"a result that is no exit status", "return 300", 1, "", "returned int32 300, which is not an exit status"},
  };
  for (const ScriptCase& c : cases) {
    // A fresh folder, and with it a fresh registry and workbook copy, keeps each case apart from
    // the others.
    const HostFolder folder;
    const HostRun run = run_script(folder, c.script, password_line());
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.what;
    // An empty pattern would match any output, so "" is checked as exact emptiness instead.
    if (*c.err == 0)
      EXPECT_EQ(run.err, "") << c.what;
    else
      EXPECT_TRUE(std::regex_search(run.err, std::regex(c.err))) << c.what << ": " << run.err;
  }
}

// Whatever fails to open, the status is 1 and nothing reaches standard output; the script, which
// would print "ran", never runs.
TEST(HeadlessRun, FailsClearlyWhenTheWorkbookOrScriptWillNotOpen) {
  struct Case {
    const char* what;
    std::string input;
    const char* book;    // "" for the copy of the test workbook
    const char* script;  // "" for a script that prints
    const char* err;
  };
  // Empty input means no password, which the sealed test workbook refuses.
  const Case cases[] = {
      {"wrong password", "not-the-password\n", "", "", "password .* is not correct"},
      {"no password for a sealed workbook", "", "", "", "protected by a password"},
      {"missing workbook", password_line(), "absent.wb", "", "cannot open .*absent\\.wb"},
      {"missing script", password_line(), "", "absent.lua", "cannot read the script .*absent\\.lua"},
  };
  for (const Case& c : cases) {
    const HostFolder folder;
    write_text(folder.path("check.lua"), "print('ran')");
    // An empty book name selects the copy of the test workbook; a named one is a file that does
    // not exist in the folder.
    const fs::path book = *c.book ? folder.path(c.book) : folder.book();
    const fs::path script = folder.path(*c.script ? c.script : "check.lua");
    const HostRun run = run_sheethost(folder, {"--headless", "--run", script, book}, c.input);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_TRUE(std::regex_search(run.err, std::regex(c.err))) << c.what << ": " << run.err;
  }
}

TEST(HeadlessRun, AModuleThatWillNotLoadIsReportedAndTheOthersRun) {
  const HostFolder folder;
  // A plain workbook file opens with no password (empty input).
  write_text(folder.path("plain.wb"), R"({
    "format": "sheethost-workbook",
    "sheets": [{"name": "Sheet1"}],
    "macros": {
      "Sheet1": "function Worksheet_Change(target)\n  local = 1\nend",
      "ThisWorkbook": "function Workbook_Open() print('opened ' .. ThisWorkbook.Name) end"
    }
  })");
  write_text(folder.path("check.lua"), "print('script ran')");
  // Empty input gives an empty password, which a workbook with no password accepts.
  const HostRun run =
      run_sheethost(folder, {"--headless", "--run", folder.path("check.lua"), folder.path("plain.wb")}, "");
  // A module that fails to load does not change the exit status.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "opened plain.wb\nscript ran\n");
  EXPECT_TRUE(std::regex_search(run.err, std::regex(R"(^Sheet1:2: .*\n$)"))) << run.err;
}

// The file's bytes before and after a run that writes to B1 must be identical, and the run must
// still exit with 0 without prompting.
TEST(HeadlessRun, ClosesWithoutSavingOrAsking) {
  const HostFolder folder;
  const std::string before = read_text(folder.book());
  const HostRun run =
      run_script(folder, R"(ActiveWorkbook:Worksheets("calc"):Range("B1").Value = 99)", password_line());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_text(folder.book()), before);
}

TEST(HeadlessRun, DemonstrationRunsOnTheTestWorkbook) {
  const HostFolder folder;
  // Runs the demonstration script on the test workbook. It must succeed with nothing on standard
  // error.
  const HostRun run = run_sheethost(folder, {"--headless", "--run", DEMO_SCRIPT, folder.book()}, password_line());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Only these fragments of the demonstration's output are checked, each looked up anywhere in
  // standard output.
  for (const char* line : {"highest first:\n  Wang    95  190\n  Chen    88  176\n", "x = 1.4142",
                           "the change macro wrote \"x is 3\"", "calc:jxms() returned 14 "})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " not in:\n" << run.out;
}

}  // namespace
}  // namespace sheethost::app::testing
