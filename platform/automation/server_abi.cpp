/*
 * Implements the two helpers a server library's entry points use. guard_entry_point turns any
 * exception from an entry point's body into a status and records its description through
 * set_error_info. register_library_server asks the dynamic loader which loaded library holds a
 * given address and records that library's canonical path in the class registry as an in-process
 * server.
 */
#include "automation/server_abi.h"

#include <dlfcn.h>

#include <filesystem>

#include "automation/registry.h"

namespace automation {

ClassFactory::~ClassFactory() = default;

Status guard_entry_point(const std::function<Status()>& body) noexcept {
  try {
    return body();
  } catch (const AutomationError& e) {
    set_error_info(e.description());
    return e.code();
  } catch (const std::exception& e) {
    set_error_info(e.what());
    return codes::exception;
  } catch (...) {
    set_error_info("unknown exception");
    return codes::exception;
  }
}

void register_library_server(const ClassId& class_id, std::string_view prog_id, const void* address_in_library) {
  Dl_info info{};
  if (::dladdr(address_in_library, &info) == 0 || !info.dli_fname || !*info.dli_fname)
    throw AutomationError(codes::failed, "cannot find the library that holds the server");
  std::error_code error;
  // canonical makes the registered path absolute with symbolic links resolved; the error_code
  // overload reports failure instead of throwing, so the failure can be rethrown as an
  // AutomationError naming the path.
  const std::filesystem::path path = std::filesystem::canonical(info.dli_fname, error);
  if (error) throw AutomationError(codes::failed, std::string("cannot resolve ") + info.dli_fname + ": " + error.message());
  register_class({.class_id = class_id, .prog_id = std::string(prog_id), .kind = ServerKind::in_process, .path = path});
}

}  // namespace automation
