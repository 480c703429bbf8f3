// The packed toolbox workbook opened in a headless sheethost, with the built
// libvek.so registered in a temporary class registry: a script runs against
// the workbook's object model as the pupil's edits and the macros see it.
#pragma once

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

struct HostRun {
  int status = -1;
  std::string output;  // standard output and error, in the order written
};

// The text a script printed after "@@name => ", up to the end of its line.
inline std::string reported(const HostRun& run, const std::string& name) {
  const std::string marker = "@@" + name + " => ";
  const std::size_t at = run.output.find(marker);
  if (at == std::string::npos) return "(not reported)";
  const std::size_t start = at + marker.size();
  return run.output.substr(start, run.output.find('\n', start) - start);
}

// Lua functions every script run by HeadlessToolbox can call. `show` reads
// the global `sheet` a script sets.
//   marked(cell)   the cell's text, "_" before each subscript character;
//                  marked(cell, "Superscript", "^") marks superscripts
//   say(name, v)   prints "@@name => v", what reported() reads
//   show(address, name)  says the values of a one-column range, joined by ","
inline constexpr const char* script_helpers = R"lua(
  function marked(cell, style, mark)
    style, mark = style or "Subscript", mark or "_"
    local out, i = {}, 0
    for _, code in utf8.codes(cell.Text) do
      i = i + 1
      out[i] = (cell:Characters(i, 1).Font[style] and mark or "") .. utf8.char(code)
    end
    return table.concat(out)
  end
  function say(name, text) print("@@" .. name .. " => " .. tostring(text)) end
  function show(address, name)
    local v = sheet:Range(address).Value
    local cells = {}
    for r = 1, #v do cells[r] = tostring(v[r][1] or "") end
    say(name, table.concat(cells, ","))
  end
)lua";

// Texts as a Lua list literal, each quoted as a long string.
inline std::string lua_list(const std::vector<std::string>& texts) {
  std::string list = "{";
  for (const auto& t : texts) list += "[==[" + t + "]==],";
  return list + "}";
}

class HeadlessToolbox : public ::testing::Test {
 protected:
  void SetUp() override { register_toolbox(); }

  void register_toolbox() {
    const ProgramResult r = run_program({REGSERVER, VEK_LIBRARY});
    ASSERT_EQ(r.status, 0) << r.output;
  }

  // sheethost --headless --run `script` (after script_helpers) on the toolbox
  // workbook, the password on standard input.
  HostRun run(const std::string& script) { return run(script, password()); }
  HostRun run(const std::string& script, const std::string& password) {
    namespace fs = std::filesystem;
    const fs::path script_file = registry_.directory() / "script.lua";
    const fs::path input_file = registry_.directory() / "stdin.txt";
    const fs::path output_file = registry_.directory() / "output.txt";
    std::ofstream(script_file, std::ios::binary) << script_helpers << script;
    std::ofstream(input_file, std::ios::binary) << password << "\n";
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
    std::ifstream in(output_file, std::ios::binary);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
  }

  static std::string password() {
    std::string line;
    std::getline(std::ifstream(TOOLBOX_WORKBOOK_PASSWORD_FILE), line);
    return line;
  }

 private:
  TempRegistry registry_;
};
