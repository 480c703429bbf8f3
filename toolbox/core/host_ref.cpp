/*
 * Implements the reference that every facade type builds on. The constructors check that the host
 * really gave an object. Each get, call or put looks up the member's dispatch id in a cache before
 * invoking it. The cache is either a field of the shared HostIds, held by an aliasing shared_ptr
 * that keeps the whole HostIds alive, or a cache owned by the object alone.
 */
#include "core/host_ref.h"

#include "automation/error.h"

namespace vek::host {

using automation::AutomationError;
using automation::Variant;

automation::DispId MemberIds::id(automation::Dispatch& object, std::string_view member) {
  // A hit avoids asking the host. A miss asks once and stores the id, so later lookups on any
  // object that shares this cache reuse it.
  if (const auto it = ids_.find(member); it != ids_.end()) return it->second;
  const automation::DispId id = object.id_of_name(member);
  ids_.emplace(std::string(member), id);
  return id;
}

namespace {

std::shared_ptr<automation::Dispatch> object_of(const Variant& v) {
  // Both a non-object Variant and an object Variant holding null count as no object.
  if (!v.is_object() || !v.as_object())
    throw AutomationError(automation::codes::object_required, "the host gave no object where one was expected");
  return v.as_object();
}

}  // namespace

Ref::Ref(const Variant& object, std::shared_ptr<HostIds> host, MemberIds HostIds::*kind)
    : object_(object_of(object)), host_(std::move(host)), ids_(host_, &(*host_.*kind)) {}

Ref::Ref(const Variant& object, std::shared_ptr<HostIds> host, std::shared_ptr<MemberIds> own_ids)
    : object_(object_of(object)), host_(std::move(host)), ids_(std::move(own_ids)) {}

Variant Ref::variant() const { return object_ ? Variant(object_) : Variant(std::shared_ptr<automation::Dispatch>()); }

Variant Ref::invoke(std::string_view member, automation::InvokeKind kind, const Arguments& args) const {
  automation::Dispatch& object = automation::target(object_);
  return object.invoke(ids_->id(object, member), kind, args.positional, args.named);
}

void Ref::put(std::string_view member, Variant value) const {
  automation::Dispatch& object = automation::target(object_);
  // A property put sends the new value as its single positional argument, with no named ones.
  const Variant args[] = {std::move(value)};
  object.invoke(ids_->id(object, member), automation::InvokeKind::property_put, args, {});
}

}  // namespace vek::host
