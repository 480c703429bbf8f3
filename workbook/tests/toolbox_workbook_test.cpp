// The packed toolbox workbook in a headless sheethost, with libvek.so
// registered in a temporary class registry: opening creates the toolbox
// object, and an edit of a tool sheet's input cell reaches jie with that
// sheet's name through the sheet's change macro.
#include <string>

#include "headless_toolbox.h"

namespace {

// These tests register the toolbox themselves: one of them runs without it.
class ToolboxWorkbook : public HeadlessToolbox {
 protected:
  void SetUp() override {}
};

TEST_F(ToolboxWorkbook, OpensWithItsPasswordOnlyAndHasItsSheets) {
  register_toolbox();
  const HostRun opened = run(R"(
    local names = {}
    for i = 1, ActiveWorkbook.Worksheets.Count do names[i] = ActiveWorkbook:Worksheets(i).Name end
    print(table.concat(names, " "))
    print(ActiveWorkbook:Worksheets("huaying"):Range("A1").Value)
  )", password());
  EXPECT_EQ(opened.status, 0) << opened.output;
  EXPECT_EQ(opened.output, "huaying daishushi tuxiang budengshi fangcheng daishu\n欢迎使用代数工具箱\n");

  const HostRun refused = run("print('opened')", "5217qwn4093");
  EXPECT_NE(refused.status, 0);
  EXPECT_EQ(refused.output.find("opened"), std::string::npos) << refused.output;
}

TEST_F(ToolboxWorkbook, OpeningProtectsTheGraphSheetForThePupilOnly) {
  register_toolbox();
  const HostRun r = run(R"(
    local tuxiang = ActiveWorkbook:Worksheets("tuxiang")
    print(tuxiang.ProtectContents, tuxiang.ProtectionMode)
    tuxiang:Range("N2").Value = 1.5   -- a locked cell: code may write it
    print(tuxiang:Range("N2").Value)
  )", password());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "true\ttrue\n1.5\n");
}

// Each edit starts with the host's switches as the pupil finds them, and is
// followed by what they are afterwards; what the macros report in between
// (the graph tool is not built yet, and says so) shows which tool jie ran.
std::string edit_script(const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string script = R"(
    local function edit(sheet, address)
      Application.EnableEvents = true
      Application.EnableCancelKey = 1
      Application.ScreenUpdating = true
      print("edit " .. sheet .. "!" .. address)
      ActiveWorkbook:Worksheets(sheet):Range(address).Value = "1"
      print(string.format("events %s, cancel key %d, screen %s", tostring(Application.EnableEvents),
                          Application.EnableCancelKey, tostring(Application.ScreenUpdating)))
    end
  )";
  for (const auto& [sheet, address] : edits) script += "edit('" + sheet + "', '" + address + "')\n";
  return script;
}

TEST_F(ToolboxWorkbook, EditingAnInputCellCallsJieWithItsSheetsName) {
  register_toolbox();
  const struct {
    const char* sheet;
    const char* address;
    const char* tool;  // the tool jie ran, "" for none
  } cases[] = {
      {"fangcheng", "B10", ""},
      {"fangcheng", "C5", ""},            {"budengshi", "B10", ""},
      {"tuxiang", "F1", "tuxiang"},
      {"tuxiang", "G20", "tuxiang"},      {"tuxiang", "F23", "tuxiang"},
      {"tuxiang", "J26", "tuxiang"},      {"tuxiang", "H25", ""},
      {"tuxiang", "F2", ""},              {"daishushi", "B23", ""},
      {"huaying", "B5", ""},
      {"daishu", "E3", ""},
  };
  std::vector<std::pair<std::string, std::string>> edits;
  for (const auto& c : cases) edits.emplace_back(c.sheet, c.address);
  const HostRun r = run(edit_script(edits), password());
  ASSERT_EQ(r.status, 0) << r.output;

  std::size_t at = 0;
  for (const auto& c : cases) {
    const std::string marker = std::string("edit ") + c.sheet + "!" + c.address + "\n";
    const std::size_t start = r.output.find(marker, at);
    ASSERT_NE(start, std::string::npos) << marker << r.output;
    const std::size_t after = r.output.find("events ", start + marker.size());
    ASSERT_NE(after, std::string::npos) << marker << r.output;
    at = r.output.find('\n', after) + 1;
    const std::string reported = r.output.substr(start + marker.size(), after - start - marker.size());
    const std::string state = r.output.substr(after, at - after);
    const std::string case_name = std::string(c.sheet) + "!" + c.address;
    if (*c.tool == '\0') {
      EXPECT_EQ(reported, "") << case_name;
      EXPECT_EQ(state, "events true, cancel key 1, screen true\n") << case_name;
      continue;
    }
    // The tool's own error passes out of jie into the change macro.
    EXPECT_NE(reported.find(std::string("romvek.") + c.tool + " is not available yet"), std::string::npos)
        << case_name << ": " << reported;
    // jie switched the running host's interrupt key off; the failed tool's
    // events and screen updating are back on, so the next edit is served.
    EXPECT_EQ(state, "events true, cancel key 0, screen true\n") << case_name;
  }
}

TEST_F(ToolboxWorkbook, WithoutTheRegisteredLibraryTheMacrosSaySo) {
  const HostRun r = run(edit_script({{"fangcheng", "B5"}}), password());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("vek.romvek"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("the toolbox object was not created when the workbook opened"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("events true, cancel key 1"), std::string::npos) << r.output;
}

}  // namespace
