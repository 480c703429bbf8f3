// The base of the typed host facade: an automation reference to one host
// object, called by member name, with the members' dispatch ids learned once.
//
// Objects of one kind from one host share their members' ids (a range's
// "Value" has the same id in every range), so transient objects such as
// ranges and fonts share one cache per host. A worksheet keeps a cache of its
// own: its controls and macros are members by name whose ids are the sheet's.
//
// An empty reference (the default) raises AutomationError object_required on
// every call, as an unset object variable does.
#pragma once

#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/dispatch.h"

namespace vek::host {

// Dispatch ids by member name, as the facade spells the names.
class MemberIds {
 public:
  // The id of `member` on `object`, asked of the object the first time only.
  automation::DispId id(automation::Dispatch& object, std::string_view member);

 private:
  std::map<std::string, automation::DispId, std::less<>> ids_;
};

// The caches shared by the objects of one host, one per kind of object.
struct HostIds {
  MemberIds application;
  MemberIds workbooks;
  MemberIds workbook;
  MemberIds worksheet_function;
  MemberIds range;
  MemberIds characters;
  MemberIds font;
  MemberIds chart_object;
  MemberIds chart;
  MemberIds series;
  MemberIds border;
  MemberIds control;
};

class Ref {
 public:
  Ref() = default;

  bool empty() const { return object_ == nullptr; }
  const std::shared_ptr<automation::Dispatch>& object() const { return object_; }
  // The reference as an argument of another call (Nothing when empty).
  automation::Variant variant() const;

 protected:
  // `object` must hold an object reference: a member that should have given
  // one and did not raises AutomationError object_required.
  Ref(const automation::Variant& object, std::shared_ptr<HostIds> host, MemberIds HostIds::*kind);
  Ref(const automation::Variant& object, std::shared_ptr<HostIds> host, std::shared_ptr<MemberIds> own_ids);

  const std::shared_ptr<HostIds>& host() const { return host_; }

  // obj.Member(args...) read, obj.Member(args...) called, obj.Member = value;
  // named arguments (automation::named, or a vector of them) after
  // positional ones.
  template <class... A>
  automation::Variant get(std::string_view member, A&&... args) const {
    return invoke(member, automation::InvokeKind::property_get, collect(std::forward<A>(args)...));
  }
  template <class... A>
  automation::Variant call(std::string_view member, A&&... args) const {
    return invoke(member, automation::InvokeKind::method, collect(std::forward<A>(args)...));
  }
  void put(std::string_view member, automation::Variant value) const;

 private:
  struct Arguments {
    std::vector<automation::Variant> positional;
    std::vector<automation::NamedArg> named;
  };
  static void add(Arguments& to, automation::NamedArg a) { to.named.push_back(std::move(a)); }
  static void add(Arguments& to, std::vector<automation::NamedArg> a) {
    to.named.insert(to.named.end(), std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()));
  }
  static void add(Arguments& to, const Ref& a) { to.positional.push_back(a.variant()); }
  static void add(Arguments& to, automation::Variant a) { to.positional.push_back(std::move(a)); }
  template <class... A>
  static Arguments collect(A&&... args) {
    Arguments out;
    (add(out, std::forward<A>(args)), ...);
    return out;
  }

  automation::Variant invoke(std::string_view member, automation::InvokeKind kind, const Arguments& args) const;

  std::shared_ptr<automation::Dispatch> object_;
  std::shared_ptr<HostIds> host_;
  std::shared_ptr<MemberIds> ids_;
};

}  // namespace vek::host
