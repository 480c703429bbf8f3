// Helpers for the host's end-to-end tests: a temporary folder holding a copy
// of the test workbook and the class registry, and sheethost run to its end
// with a given standard input.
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

#include "temp_registry.h"

namespace sheethost::app::testing {

namespace fs = std::filesystem;

inline const std::string workbook_password = TEST_WORKBOOK_PASSWORD;

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A temporary registry (AUTOMATION_REGISTRY points at it) whose folder also
// holds book.wb, a copy of the test workbook.
class HostFolder {
 public:
  HostFolder() { fs::copy_file(TEST_WORKBOOK, book()); }

  fs::path book() const { return registry_.directory() / "book.wb"; }
  fs::path path(const std::string& name) const { return registry_.directory() / name; }
  const fs::path& registry_file() const { return registry_.file(); }

 private:
  TempRegistry registry_;
};

struct HostRun {
  int status = -1;  // exit status, -1 when killed by a signal
  std::string out;
  std::string err;
};

// Runs sheethost with `args`, `input` on its standard input, and its output
// collected through files in `folder`.
inline HostRun run_sheethost(const HostFolder& folder, std::vector<std::string> args, const std::string& input) {
  const fs::path in_file = folder.path("stdin.txt");
  const fs::path out_file = folder.path("stdout.txt");
  const fs::path err_file = folder.path("stderr.txt");
  write_text(in_file, input);
  args.insert(args.begin(), SHEETHOST);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(in_file.c_str(), O_RDONLY);
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  HostRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = read_text(out_file);
  run.err = read_text(err_file);
  return run;
}

}  // namespace sheethost::app::testing
