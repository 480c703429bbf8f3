// The base of every host object: a member table whose handlers are each
// guarded, so that whatever a handler throws leaves the object as an
// AutomationError naming the object and the member.
//
//   static const MemberTable<Range>& members() {
//     static const MemberTable<Range> table{
//         member<Range>("Value", 0, get, &read_value),
//         member<Range>("Value", 0, put, &write_value),
//     };
//     return table;
//   }
//
// Self provides `static constexpr std::string_view class_name`.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "automation/member_table.h"
#include "objects/errors.h"

namespace sheethost::objects {

using automation::Args;
using automation::DispId;
using automation::InvokeKind;
using automation::Variant;

inline constexpr InvokeKind get = InvokeKind::property_get;
inline constexpr InvokeKind put = InvokeKind::property_put;
inline constexpr InvokeKind method = InvokeKind::method;

template <class Self>
using Handler = Variant (*)(Self&, const Args&);

// One row of a member table, its handler wrapped in the guard.
template <class Self>
automation::Member<Self> member(std::string_view signature, DispId id, InvokeKind kind, Handler<Self> handler) {
  std::string name = automation::MemberIndex::parse(signature, id, kind).name;
  return {signature, id, kind, [name = std::move(name), handler](Self& self, const Args& args) -> Variant {
            try {
              return handler(self, args);
            } catch (...) {
              rethrow_as_automation_error(Self::class_name, name);
            }
          }};
}

template <class Self>
class HostObject : public automation::TableDispatch<Self> {
 public:
  // Argument binding fails before a handler runs; those failures are
  // AutomationErrors already, anything else is translated here.
  Variant invoke(DispId id, InvokeKind kind, std::span<const Variant> args,
                 std::span<const automation::NamedArg> named) override {
    try {
      return automation::TableDispatch<Self>::invoke(id, kind, args, named);
    } catch (const automation::AutomationError&) {
      throw;
    } catch (...) {
      rethrow_as_automation_error(Self::class_name, "dispatch id " + std::to_string(id));
    }
  }
};

}  // namespace sheethost::objects
