// A temporary directory holding the class registry that the test points
// AUTOMATION_REGISTRY at, removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

class TempRegistry {
 public:
  TempRegistry() {
    std::string pattern = (std::filesystem::temp_directory_path() / "automation-test-XXXXXX").string();
    directory_ = ::mkdtemp(pattern.data());
    file_ = directory_ / "registry";
    ::setenv("AUTOMATION_REGISTRY", file_.c_str(), 1);
  }
  ~TempRegistry() {
    ::unsetenv("AUTOMATION_REGISTRY");
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path directory_;
  std::filesystem::path file_;
};
