// Dispatch: an object called by member name, the late binding that every
// automation client uses, plus the wrappers that make such calls one line.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "automation/variant.h"

namespace automation {

using DispId = std::int32_t;

// The default member (a Range's Value): what an object converts to.
inline constexpr DispId dispid_value = 0;

enum class InvokeKind : std::uint8_t { method, property_get, property_put };

// How a member is reached, for clients that must choose between reading and
// calling before they see any arguments (Lua's obj.Name reads, obj:Name(...)
// calls).
enum class MemberShape : std::uint8_t {
  unknown,   // the object does not say
  property,  // reads with no arguments: Value, Count, Font, Worksheets([Index])
  callable,  // a method, or a property that needs arguments: Range(Cell1), Activate
};

// An argument passed by parameter name (Password:="x").
struct NamedArg {
  std::string name;
  Variant value;
};

inline NamedArg named(std::string name, Variant value) { return {std::move(name), std::move(value)}; }

class Dispatch {
 public:
  // Defined in the library, so one type identity serves every module.
  virtual ~Dispatch();

  // The dispatch id of a member, its name compared without regard to case.
  // Raises AutomationError unknown_name.
  virtual DispId id_of_name(std::string_view name) = 0;

  // Calls member `id`. Positional arguments come in order (a missing marker
  // for one left out), named ones after them. For property_put the last
  // positional argument is the value assigned. Raises AutomationError
  // (member_not_found, bad_param_count, type_mismatch, or the member's own).
  virtual Variant invoke(DispId id, InvokeKind kind, std::span<const Variant> args,
                         std::span<const NamedArg> named) = 0;

  // The shape of member `id`; unknown unless the object overrides it (an
  // object whose members are not all in a table, say).
  virtual MemberShape member_shape(DispId id);
};

// The object a reference designates; AutomationError object_required for
// Nothing or a variant that holds no object.
Dispatch& target(Dispatch& object);
Dispatch& target(const Variant& object);
[[noreturn]] void throw_nothing();
template <std::derived_from<Dispatch> T>
Dispatch& target(const std::shared_ptr<T>& object) {
  if (!object) throw_nothing();
  return *object;
}

namespace detail {
struct CallArgs {
  std::vector<Variant> positional;
  std::vector<NamedArg> named;

  void add(NamedArg a) { named.push_back(std::move(a)); }
  template <class T>
  void add(T&& a) {
    positional.emplace_back(std::forward<T>(a));
  }
};

template <class... A>
CallArgs collect(A&&... args) {
  CallArgs c;
  c.positional.reserve(sizeof...(A));
  (c.add(std::forward<A>(args)), ...);
  return c;
}

Variant invoke_by_name(Dispatch& object, std::string_view name, InvokeKind kind, const CallArgs& args);
}  // namespace detail

// obj.Name or obj.Name(args...): a property read, with optional index arguments.
//   get(sheet, "Range", "B5:B9")
template <class Obj, class... A>
Variant get(Obj&& object, std::string_view name, A&&... args) {
  return detail::invoke_by_name(target(object), name, InvokeKind::property_get,
                                detail::collect(std::forward<A>(args)...));
}

// obj.Name = value.
template <class Obj>
void put(Obj&& object, std::string_view name, Variant value) {
  detail::invoke_by_name(target(object), name, InvokeKind::property_put, detail::collect(std::move(value)));
}

// obj.Name(args...), named arguments (from named()) after the positional ones.
//   call(workbooks, "Open", path, named("Password", "secret"))
template <class Obj, class... A>
Variant call(Obj&& object, std::string_view name, A&&... args) {
  return detail::invoke_by_name(target(object), name, InvokeKind::method, detail::collect(std::forward<A>(args)...));
}

}  // namespace automation
