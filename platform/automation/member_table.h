// Objects declared by a table of members: each row gives a signature, a
// dispatch id, a kind and a handler, and TableDispatch does the late binding
// (names without regard to case, named arguments, argument counts).
//
//   class Counter : public automation::TableDispatch<Counter> {
//    public:
//     static const automation::MemberTable<Counter>& members() {
//       static const automation::MemberTable<Counter> table{
//           {"Count", 1, InvokeKind::property_get, [](Counter& c, const Args&) { return Variant(c.count); }},
//           {"Count", 1, InvokeKind::property_put, [](Counter& c, const Args& a) { c.count = to_int32(a.value()); return Variant(); }},
//           {"Add(Amount, [Times])", 2, InvokeKind::method, ...},
//       };
//       return table;
//     }
//     std::int32_t count = 0;
//   };
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/dispatch.h"

namespace automation {

// The arguments of one call, named ones moved into their parameter's place.
class Args {
 public:
  // The declared parameters (all of them, omitted ones included), or for a
  // member that takes any number, the arguments given.
  std::size_t size() const { return values_.size(); }
  // The argument at position i; a missing marker where it was left out.
  const Variant& operator[](std::size_t i) const { return values_[i]; }
  bool given(std::size_t i) const { return i < values_.size() && !values_[i].is_missing(); }
  // The value assigned by a property put.
  const Variant& value() const { return value_; }

 private:
  friend class MemberIndex;
  std::vector<Variant> values_;
  Variant value_;
};

// One member as its signature declares it: "Open(Filename, [Password])" has a
// required and an optional parameter; "CountA(...)" takes any number of
// unnamed arguments; "Value" takes none.
struct MemberInfo {
  std::string name;
  DispId id;
  InvokeKind kind;
  std::vector<std::string> params;
  std::size_t required = 0;
  bool variadic = false;
};

// Name and id lookup and argument binding over a list of members; the part of
// a member table that does not depend on the object's type.
class MemberIndex {
 public:
  // Raises std::invalid_argument for a malformed signature or a duplicate row.
  explicit MemberIndex(std::vector<MemberInfo> members);
  static MemberInfo parse(std::string_view signature, DispId id, InvokeKind kind);

  DispId id_of_name(std::string_view name) const;
  // property when a property read needs no argument (or only a put is
  // declared), callable for a method or a read that needs arguments, unknown
  // for an id not in the index.
  MemberShape shape(DispId id) const;
  // The row serving (id, kind); a method call may use a property read and the
  // other way round, as late binding does. Raises member_not_found.
  std::size_t find(DispId id, InvokeKind kind) const;
  Args bind(std::size_t row, std::span<const Variant> args, std::span<const NamedArg> named) const;

 private:
  std::vector<MemberInfo> members_;
  std::unordered_map<std::string, DispId> ids_;                  // lower-case name -> id
  std::unordered_map<DispId, std::array<std::int32_t, 3>> rows_;  // id -> row per kind, -1 if none
};

template <class Self>
struct Member {
  std::string_view signature;
  DispId id;
  InvokeKind kind;
  std::function<Variant(Self&, const Args&)> handler;
};

template <class Self>
class MemberTable {
 public:
  MemberTable(std::initializer_list<Member<Self>> members) : index_(infos(members)) {
    for (const auto& m : members) handlers_.push_back(m.handler);
  }

  const MemberIndex& index() const { return index_; }
  const std::function<Variant(Self&, const Args&)>& handler(std::size_t row) const { return handlers_[row]; }

 private:
  static std::vector<MemberInfo> infos(std::initializer_list<Member<Self>> members) {
    std::vector<MemberInfo> result;
    for (const auto& m : members) result.push_back(MemberIndex::parse(m.signature, m.id, m.kind));
    return result;
  }

  MemberIndex index_;
  std::vector<std::function<Variant(Self&, const Args&)>> handlers_;
};

// Implements Dispatch from Self::members(), a static MemberTable<Self>.
template <class Self>
class TableDispatch : public Dispatch {
 public:
  DispId id_of_name(std::string_view name) override { return Self::members().index().id_of_name(name); }
  MemberShape member_shape(DispId id) override { return Self::members().index().shape(id); }

  Variant invoke(DispId id, InvokeKind kind, std::span<const Variant> args,
                 std::span<const NamedArg> named) override {
    const MemberTable<Self>& table = Self::members();
    const std::size_t row = table.index().find(id, kind);
    return table.handler(row)(static_cast<Self&>(*this), table.index().bind(row, args, named));
  }
};

}  // namespace automation
