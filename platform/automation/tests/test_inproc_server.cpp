// An in-process test server: a counter with a property, a method with
// optional and named arguments, and a method that finds the test host in the
// running-object table.
#include "automation/conversion.h"
#include "automation/member_table.h"
#include "automation/registry.h"
#include "automation/running_objects.h"
#include "automation/server_abi.h"
#include "test_servers.h"

namespace {

using namespace automation;

// Tracks live Counter objects through each Counter's entry_. DllCanUnloadNow answers ok only when
// count() is zero.
LiveObjects live_objects;

class Counter : public TableDispatch<Counter> {
 public:
  static const MemberTable<Counter>& members() {
    static const MemberTable<Counter> table{
        {"Count", 1, InvokeKind::property_get, [](Counter& c, const Args&) { return Variant(c.count_); }},
        {"Count", 1, InvokeKind::property_put,
         [](Counter& c, const Args& a) {
           c.count_ = to_int32(a.value());
           return Variant();
         }},
        {"Add(Amount, [Times])", 2, InvokeKind::method,
         [](Counter& c, const Args& a) {
           // Times defaults to 1, so Add(5) adds 5 and Add(5, 3) adds 15. The new count is
           // returned.
           c.count_ += to_int32(a[0]) * (a.given(1) ? to_int32(a[1]) : 1);
           return Variant(c.count_);
         }},
        {"HostName", 3, InvokeKind::method,
         [](Counter&, const Args&) { return get(get_active_object(test_host_prog_id), "Name"); }},
    };
    return table;
  }

 private:
  LiveObjects::Entry entry_{live_objects};
  std::int32_t count_ = 0;
};

}  // namespace

extern "C" {

// Clears the out pointer first, then returns a new factory only for the test class id. Any other
// id is refused with class_not_available.
Status DllGetClassObject(const ClassId* class_id, ClassFactory** factory) {
  return guard_entry_point([&] {
    *factory = nullptr;
    if (*class_id != ClassId::parse(test_inproc_class_id))
      throw AutomationError(codes::class_not_available, "the test library serves only the counter class");
    *factory = new DefaultFactory<Counter>;
    return codes::ok;
  });
}

// Returns ok_false while any Counter exists, telling the caller to keep the library loaded.
Status DllCanUnloadNow() { return live_objects.count() == 0 ? codes::ok : codes::ok_false; }

Status DllRegisterServer() {
  return guard_entry_point([] {
    // Passes the id, the ProgID, and an address inside this library.
    register_library_server(ClassId::parse(test_inproc_class_id), test_inproc_prog_id,
                            reinterpret_cast<const void*>(&DllRegisterServer));
    return codes::ok;
  });
}

Status DllUnregisterServer() {
  return guard_entry_point([] {
    // A false result from unregister_class, meaning nothing was registered, still reports ok.
    unregister_class(ClassId::parse(test_inproc_class_id));
    return codes::ok;
  });
}

}  // extern "C"
