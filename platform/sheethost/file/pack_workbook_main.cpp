// pack-workbook: packs a workbook's readable sources into a sealed workbook file.
//
//   pack-workbook SOURCE [MODULE.lua ...] OUTPUT --password-stdin
//
// SOURCE is a workbook JSON file, or a directory holding workbook.json and
// macros/<module>.lua (the layout in workbook_json.h). Each MODULE.lua adds a
// macro module named by its file name. The password is the first line of
// standard input. The sources are loaded as the host would load them, so an
// error in them stops the build with its place: "sheet 'x', cell B5: ...".
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "file/workbook_file.h"

namespace {

namespace fs = std::filesystem;
using sheethost::file::WorkbookFileError;

constexpr const char* usage = "usage: pack-workbook SOURCE [MODULE.lua ...] OUTPUT --password-stdin\n";

// A failure of the packer itself, before or around loading the sources.
struct PackError {
  std::string message;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (!in.is_open() || in.bad()) throw PackError{"cannot read '" + path.string() + "'"};
  return text;
}

std::vector<fs::path> module_files_in(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".lua") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

void add_module(engine::Workbook& book, const fs::path& file) {
  const std::string name = file.stem().string();
  if (file.extension() != ".lua" || name.empty())
    throw PackError{"'" + file.string() + "' is not a macro module (MODULE.lua)"};
  if (!book.macro_modules().emplace(name, read_text(file)).second)
    throw PackError{"the macro module '" + name + "' is given twice"};
}

std::unique_ptr<engine::Workbook> load_sources(const fs::path& json) {
  try {
    return sheethost::file::load(json);
  } catch (const WorkbookFileError& e) {
    throw PackError{json.string() + ": " + e.what()};
  }
}

std::string password_from_stdin() {
  std::string password;
  std::getline(std::cin, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) throw PackError{"no password on standard input"};
  return password;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> paths;
  bool password_stdin = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--password-stdin")
      password_stdin = true;
    else if (arg.starts_with("--")) {
      std::cerr << usage;
      return 2;
    } else
      paths.emplace_back(arg);
  }
  if (paths.size() < 2 || !password_stdin) {
    std::cerr << usage;
    return 2;
  }
  const fs::path& source = paths.front();
  try {
    const bool is_directory = fs::is_directory(source);
    std::unique_ptr<engine::Workbook> book = load_sources(is_directory ? source / "workbook.json" : source);
    std::vector<fs::path> modules;
    if (is_directory) modules = module_files_in(source / "macros");
    modules.insert(modules.end(), paths.begin() + 1, paths.end() - 1);
    for (const fs::path& module : modules) add_module(*book, module);
    sheethost::file::save(*book, paths.back(), password_from_stdin());
  } catch (const PackError& e) {
    std::cerr << "pack-workbook: " << e.message << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "pack-workbook: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
