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

class HeadlessToolbox : public ::testing::Test {
 protected:
  void SetUp() override { register_toolbox(); }

  void register_toolbox() {
    const ProgramResult r = run_program({REGSERVER, VEK_LIBRARY});
    ASSERT_EQ(r.status, 0) << r.output;
  }

  // sheethost --headless --run `script` on the toolbox workbook, the password
  // on standard input.
  HostRun run(const std::string& script) { return run(script, password()); }
  HostRun run(const std::string& script, const std::string& password) {
    namespace fs = std::filesystem;
    const fs::path script_file = registry_.directory() / "script.lua";
    const fs::path input_file = registry_.directory() / "stdin.txt";
    const fs::path output_file = registry_.directory() / "output.txt";
    std::ofstream(script_file, std::ios::binary) << script;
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
