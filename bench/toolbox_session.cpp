/*
 * Opens the toolbox workbook inside a host session whose class library is registered in a registry
 * of the session's own, and reads and writes its cells by sheet and address. The constructor makes
 * a temporary directory, points AUTOMATION_REGISTRY at a file in it, registers the library, starts
 * the host and opens the workbook with a password read from a file; the destructor undoes these
 * steps in reverse. Each cell access walks Worksheets(sheet), then Range(cell), then gets or puts
 * Value.
 */
#include "toolbox_session.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "app/host_session.h"
#include "automation/dispatch.h"
#include "automation/error.h"
#include "automation/server_abi.h"

using automation::Variant;

namespace {

std::filesystem::path make_registry_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "toolbox-bench-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place and returns null on failure, so the pattern
  // becomes the created directory's path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a directory for the class registry");
  return pattern;
}

// Registers the library through its own DllRegisterServer, as regserver does.
void register_library(const char* path) {
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error(std::string("cannot load ") + path + ": " + ::dlerror());
  auto entry = reinterpret_cast<DllRegisterServerFunction>(::dlsym(handle, "DllRegisterServer"));
  // A missing entry point counts as failure, and the handle is closed before any throw.
  const bool registered = entry && automation::succeeded(entry());
  ::dlclose(handle);
  if (!registered) throw std::runtime_error(std::string("cannot register ") + path);
}

std::string read_password() {
  std::string line;
  // Only the first line is read; a missing file gives an empty password.
  std::getline(std::ifstream(TOOLBOX_WORKBOOK_PASSWORD_FILE), line);
  return line;
}

}  // namespace

ToolboxSession::ToolboxSession() : registry_directory_(make_registry_directory()) {
  ::setenv("AUTOMATION_REGISTRY", (registry_directory_ / "registry").c_str(), 1);
  register_library(VEK_LIBRARY);
  host_ = std::make_unique<sheethost::app::HostSession>();
  const Variant workbooks = automation::get(host_->application(), "Workbooks");
  workbook_ = automation::call(workbooks, "Open", TOOLBOX_WORKBOOK, Variant::missing(), Variant::missing(),
                               Variant::missing(), read_password());
}

ToolboxSession::~ToolboxSession() {
  // The workbook reference is dropped before the host it came from is destroyed.
  workbook_ = Variant();
  host_.reset();
  ::unsetenv("AUTOMATION_REGISTRY");
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(registry_directory_, ignored);
}

Variant ToolboxSession::range(std::string_view sheet, std::string_view cell) const {
  const Variant worksheet = automation::get(workbook_, "Worksheets", std::string(sheet));
  return automation::get(worksheet, "Range", std::string(cell));
}

void ToolboxSession::type(std::string_view sheet, std::string_view cell, Variant value) {
  automation::put(range(sheet, cell), "Value", std::move(value));
}

Variant ToolboxSession::value(std::string_view sheet, std::string_view cell) const {
  return automation::get(range(sheet, cell), "Value");
}
