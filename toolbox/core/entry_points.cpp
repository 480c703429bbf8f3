// The library's four entry points, the only symbols libvek.so exports.
#include <string>

#include "automation/registry.h"
#include "automation/server_abi.h"
#include "core/romvek.h"
#include "core/type_library.h"

using namespace automation;

extern "C" {

// Hands out a new factory only for the class id vek::class_id. The out pointer is cleared before
// the class check, so a caller asking for any other class gets null along with
// class_not_available.
[[gnu::visibility("default")]] Status DllGetClassObject(const ClassId* requested, ClassFactory** factory) {
  return guard_entry_point([&] {
    if (!requested || !factory) throw AutomationError(codes::invalid_argument, "DllGetClassObject: null argument");
    *factory = nullptr;
    if (*requested != ClassId::parse(vek::class_id))
      throw AutomationError(
          codes::class_not_available,
          "vek serves only the class romvek " + std::string(vek::class_id) + ", not " + requested->to_string());
    *factory = new DefaultFactory<vek::romvek>;
    return codes::ok;
  });
}

// Reports ok only when no romvek object is alive and ok_false otherwise, so the library answers
// that it cannot unload while any instance exists.
[[gnu::visibility("default")]] Status DllCanUnloadNow() {
  return vek::romvek::alive() == 0 ? codes::ok : codes::ok_false;
}

[[gnu::visibility("default")]] Status DllRegisterServer() {
  return guard_entry_point([] {
    // Registers the class id under vek::prog_id, passing this function's own address as a point
    // inside the library.
    register_library_server(ClassId::parse(vek::class_id), vek::prog_id,
                            reinterpret_cast<const void*>(&DllRegisterServer));
    return codes::ok;
  });
}

[[gnu::visibility("default")]] Status DllUnregisterServer() {
  return guard_entry_point([] {
    // Only the class id is given for the removal.
    unregister_class(ClassId::parse(vek::class_id));
    return codes::ok;
  });
}

}  // extern "C"
