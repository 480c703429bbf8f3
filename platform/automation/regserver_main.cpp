// regserver [--unregister] PATH
//
// Registers (or unregisters) the automation server at PATH in the class
// registry: a shared library through its DllRegisterServer /
// DllUnregisterServer, an executable by running it with --regserver /
// --unregserver. Exit status 0 on success, 1 with a message otherwise.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "automation/error.h"
#include "automation/server_abi.h"

namespace {

using automation::AutomationError;

int usage() {
  std::cerr << "usage: regserver [--unregister] PATH\n";
  return 2;
}

void register_library(void* handle, const std::string& path, bool unregister) {
  const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto entry = reinterpret_cast<DllRegisterServerFunction>(::dlsym(handle, name));
  if (!entry) throw AutomationError(automation::codes::error_in_dll, path + " does not export " + name);
  const automation::Status status = entry();
  if (!automation::succeeded(status)) {
    std::string description = automation::take_error_info();
    throw AutomationError(status, name + std::string(" of ") + path + " failed" +
                                      (description.empty() ? "" : ": " + description));
  }
}

void register_executable(const std::string& path, bool unregister) {
  const char* option = unregister ? "--unregserver" : "--regserver";
  const pid_t child = ::fork();
  if (child < 0) throw AutomationError(automation::codes::server_exec_failure, std::strerror(errno));
  if (child == 0) {
    ::execl(path.c_str(), path.c_str(), option, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw AutomationError(automation::codes::server_exec_failure,
                          path + " " + option + " failed" +
                              (WIFEXITED(status) ? " with exit status " + std::to_string(WEXITSTATUS(status))
                                                 : " (killed by a signal)"));
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  std::string target;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--unregister")
      unregister = true;
    else if (target.empty() && !arg.starts_with("--"))
      target = arg;
    else
      return usage();
  }
  if (target.empty()) return usage();

  try {
    std::error_code error;
    // The server records the path it was loaded from, so it must be absolute.
    const std::string path = std::filesystem::canonical(target, error).string();
    if (error) throw AutomationError(automation::codes::module_not_found, target + ": " + error.message());
    // A shared library loads; an executable does not (dlopen refuses
    // position-independent executables), and is run instead.
    if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      register_library(handle, path, unregister);
    } else if (::access(path.c_str(), X_OK) == 0) {
      register_executable(path, unregister);
    } else {
      const char* why = ::dlerror();
      throw AutomationError(automation::codes::module_not_found, path + " is neither a loadable library nor an executable" +
                                                                    (why ? std::string(": ") + why : ""));
    }
  } catch (const AutomationError& e) {
    std::cerr << "regserver: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
