/*
 * Defines the out-of-line parts of Dispatch, the Variant form of target, and the call-by-name
 * helper that the get, put and call templates forward to.
 */
#include "automation/dispatch.h"

#include "automation/error.h"

namespace automation {

Dispatch::~Dispatch() = default;

MemberShape Dispatch::member_shape(DispId) { return MemberShape::unknown; }

Dispatch& target(Dispatch& object) { return object; }

void throw_nothing() { throw AutomationError(codes::object_required, "object variable is Nothing"); }

Dispatch& target(const Variant& object) {
  // A variant holding no object raises here. One holding a Nothing object is rejected by the
  // overload it is passed on to.
  if (!object.is_object()) throw AutomationError(codes::object_required, "object required");
  return target(object.as_object());
}

namespace detail {

Variant invoke_by_name(Dispatch& object, std::string_view name, InvokeKind kind, const CallArgs& args) {
  // The name is resolved on every call, with no caching. An unknown name raises before invoke
  // runs.
  return object.invoke(object.id_of_name(name), kind, args.positional, args.named);
}

}  // namespace detail
}  // namespace automation
