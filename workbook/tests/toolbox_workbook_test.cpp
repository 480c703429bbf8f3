// The packed toolbox workbook in a headless sheethost, with libvek.so
// registered in a temporary class registry: opening creates the toolbox
// object, and an edit of a tool sheet's input cell reaches jie with that
// sheet's name through the sheet's change macro.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_registry.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct HostRun {
  int status = -1;
  std::string output;  // standard output and error, in the order written
};

class ToolboxWorkbook : public ::testing::Test {
 protected:
  void register_toolbox() {
    const ProgramResult r = run_program({REGSERVER, VEK_LIBRARY});
    ASSERT_EQ(r.status, 0) << r.output;
  }

  // sheethost --headless --run on the toolbox workbook, the password on
  // standard input.
  HostRun run(const std::string& script, const std::string& password) {
    const fs::path script_file = registry_.directory() / "script.lua";
    const fs::path input_file = registry_.directory() / "stdin.txt";
    const fs::path output_file = registry_.directory() / "output.txt";
    write_text(script_file, script);
    write_text(input_file, password + "\n");
    std::vector<std::string> args = {SHEETHOST, "--headless", "--run", script_file.string(), TOOLBOX_WORKBOOK};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      const int in = ::open(input_file.c_str(), O_RDONLY);
      const int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0) ::_exit(126);
      ::dup2(in, STDIN_FILENO);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(output_file)};
  }

  const std::string password = [] {
    std::string line;
    std::getline(std::ifstream(TOOLBOX_WORKBOOK_PASSWORD_FILE), line);
    return line;
  }();
  TempRegistry registry_;
};

TEST_F(ToolboxWorkbook, OpensWithItsPasswordOnlyAndHasItsSheets) {
  register_toolbox();
  const HostRun opened = run(R"(
    local names = {}
    for i = 1, ActiveWorkbook.Worksheets.Count do names[i] = ActiveWorkbook:Worksheets(i).Name end
    print(table.concat(names, " "))
    print(ActiveWorkbook:Worksheets("huaying"):Range("A1").Value)
  )", password);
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
  )", password);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "true\ttrue\n1.5\n");
}

// Each edit starts with the host's switches as the pupil finds them, and is
// followed by what they are afterwards; what the macros report in between
// (the toolbox's tools are not built yet, and each says so) shows which tool
// jie ran.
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
      {"fangcheng", "B5", "fangcheng"},   {"fangcheng", "B9", "fangcheng"},
      {"fangcheng", "B12", "fangcheng"},  {"fangcheng", "A4:B5", "fangcheng"},
      {"fangcheng", "A1,B12", "fangcheng"}, {"fangcheng", "B10", ""},
      {"fangcheng", "C5", ""},            {"budengshi", "B7", "budengshi"},
      {"budengshi", "B10", ""},           {"tuxiang", "F1", "tuxiang"},
      {"tuxiang", "G20", "tuxiang"},      {"tuxiang", "F23", "tuxiang"},
      {"tuxiang", "J26", "tuxiang"},      {"tuxiang", "H25", ""},
      {"tuxiang", "F2", ""},              {"daishushi", "D14", "daisusi"},
      {"daishushi", "I26", "daisusi"},    {"daishushi", "B18", "daisusi"},
      {"daishushi", "B23", ""},           {"huaying", "B5", ""},
      {"daishu", "E3", ""},
  };
  std::vector<std::pair<std::string, std::string>> edits;
  for (const auto& c : cases) edits.emplace_back(c.sheet, c.address);
  const HostRun r = run(edit_script(edits), password);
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
    // jie switched the running host's events and interrupt key off; the
    // daishushi sheet's tools also run with screen updating off.
    const bool screen = std::string(c.sheet) != "daishushi";
    EXPECT_EQ(state, std::string("events false, cancel key 0, screen ") + (screen ? "true" : "false") + "\n")
        << case_name;
  }
}

TEST_F(ToolboxWorkbook, WithoutTheRegisteredLibraryTheMacrosSaySo) {
  const HostRun r = run(edit_script({{"fangcheng", "B5"}}), password);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("vek.romvek"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("the toolbox object was not created when the workbook opened"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("events true, cancel key 1"), std::string::npos) << r.output;
}

}  // namespace
