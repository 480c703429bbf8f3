// The binary interface of an in-process server: a shared library that
// exports these four functions with C linkage.
//
//   Status DllGetClassObject(const ClassId* class_id, ClassFactory** factory)
//     Sets *factory to a new factory of the class (the caller owns it and
//     deletes it) and returns codes::ok; class_not_available for a class the
//     library does not serve.
//   Status DllCanUnloadNow()
//     codes::ok when no object of the library is alive (it may be unloaded),
//     codes::ok_false otherwise.
//   Status DllRegisterServer() / DllUnregisterServer()
//     Writes / removes the library's classes in the class registry.
//
// Both sides are C++ from one compiler linking this same library, so the
// factory and the objects it creates are ordinary C++ objects passed by
// pointer. An object's code lives in the server library, so the library stays
// loaded while DllCanUnloadNow answers ok_false. A failing entry point returns
// a failure status and leaves its description in set_error_info();
// guard_entry_point does both.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "automation/class_id.h"
#include "automation/dispatch.h"
#include "automation/error.h"

namespace automation {

class ClassFactory {
 public:
  virtual ~ClassFactory();
  // A new instance; may raise AutomationError.
  virtual std::shared_ptr<Dispatch> create_instance() = 0;
};

// The factory of a class that is default-constructible.
template <class T>
class DefaultFactory : public ClassFactory {
 public:
  std::shared_ptr<Dispatch> create_instance() override { return std::make_shared<T>(); }
};

// Counts a server library's live objects for DllCanUnloadNow: keep one
// LiveObjects per library and a LiveObjects::Entry member in each object.
class LiveObjects {
 public:
  class Entry {
   public:
    explicit Entry(LiveObjects& objects) : objects_(&objects) { ++objects_->count_; }
    Entry(const Entry& other) : objects_(other.objects_) { ++objects_->count_; }
    Entry& operator=(const Entry&) = delete;
    ~Entry() { --objects_->count_; }

   private:
    LiveObjects* objects_;
  };

  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

// Runs an entry point's body and returns its status; an exception becomes its
// status (AutomationError) or codes::exception, with the description recorded
// by set_error_info. Nothing escapes across the C boundary.
Status guard_entry_point(const std::function<Status()>& body) noexcept;

// Records `class_id` and `prog_id` as an in-process server at the absolute
// path of the library that contains `address_in_library` (pass the address of
// one of the library's own functions, e.g. DllRegisterServer).
void register_library_server(const ClassId& class_id, std::string_view prog_id, const void* address_in_library);

}  // namespace automation

// Declared here so that a server's definitions are checked against them.
extern "C" {
automation::Status DllGetClassObject(const automation::ClassId* class_id, automation::ClassFactory** factory);
automation::Status DllCanUnloadNow();
automation::Status DllRegisterServer();
automation::Status DllUnregisterServer();
}

using DllGetClassObjectFunction = decltype(&DllGetClassObject);
using DllCanUnloadNowFunction = decltype(&DllCanUnloadNow);
using DllRegisterServerFunction = decltype(&DllRegisterServer);
