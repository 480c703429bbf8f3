// Small automation objects for the macro tests: a sheet of cells addressed by
// text, its ranges, a collection, and an object that hides its members'
// shapes, as a proxy of another process does.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "automation/conversion.h"
#include "automation/error.h"
#include "automation/member_table.h"

namespace sheethost::macros::test {

using automation::Args;
using automation::InvokeKind;
using automation::MemberTable;
using automation::TableDispatch;
using automation::Variant;

// "(a, b)": the arguments as the member received them, missing ones included;
// an object shows its Address.
inline std::string describe(const Args& a) {
  // Missing arguments are included and streamed as the Variant prints them; an object argument is
  // shown by reading its Address, so GoalSeek's ChangingCell appears as b5.
  std::ostringstream out;
  out << '(';
  for (std::size_t i = 0; i < a.size(); ++i) {
    out << (i ? ", " : "");
    if (a[i].is_object())
      out << automation::get(a[i], "Address").as_text();
    else
      out << a[i];
  }
  out << ')';
  return out.str();
}

// Declared ahead because TestRange holds the sheet, and its member table, defined after TestSheet,
// reads the sheet's cells.
class TestSheet;

// A cell of a TestSheet; its default member is Value.
class TestRange : public TableDispatch<TestRange>, public std::enable_shared_from_this<TestRange> {
 public:
  // A range holds a shared pointer to its sheet and keeps it alive; the address is kept as given
  // and never parsed.
  TestRange(std::shared_ptr<TestSheet> sheet, std::string address)
      : sheet_(std::move(sheet)), address_(std::move(address)) {}
  static const MemberTable<TestRange>& members();

 private:
  std::shared_ptr<TestSheet> sheet_;
  std::string address_;
};

// Items of a sheet: Item(Index) is the default member.
class TestCollection : public TableDispatch<TestCollection> {
 public:
  // Item has dispatch id 0, the default member, so calling the collection with an argument reaches
  // it. It echoes the index as text, so Items(2) gives "item 2", and Count is always 3.
  static const MemberTable<TestCollection>& members() {
    static const MemberTable<TestCollection> table{
        {"Item(Index)", 0, InvokeKind::property_get,
         [](TestCollection&, const Args& a) { return Variant("item " + automation::to_text(a[0])); }},
        {"Count", 1, InvokeKind::property_get, [](TestCollection&, const Args&) { return Variant(3); }},
    };
    return table;
  }
};

class TestSheet : public TableDispatch<TestSheet>, public std::enable_shared_from_this<TestSheet> {
 public:
  // Name's read and write share id 1, while Items has only a read, so writing Items fails with its
  // id 6 in the message.
  static const MemberTable<TestSheet>& members() {
    static const MemberTable<TestSheet> table{
        {"Name", 1, InvokeKind::property_get, [](TestSheet& s, const Args&) { return Variant(s.name); }},
        {"Name", 1, InvokeKind::property_put,
         [](TestSheet& s, const Args& a) {
           // a.value() is the value being assigned.
           s.name = automation::to_text(a.value());
           return Variant();
         }},
        {"Range(Cell1, [Cell2])", 2, InvokeKind::property_get,
         [](TestSheet& s, const Args& a) {
           std::string address = automation::to_text(a[0]);
           // Cell2 is appended only when given, so ('b5', 'c6') gives "b5:c6" and ('b5') gives
           // "b5".
           if (a.given(1)) address.append(":").append(automation::to_text(a[1]));
           return Variant(s.range(address));
         }},
        {"Cells(Row, Column)", 3, InvokeKind::property_get,
         [](TestSheet& s, const Args& a) {
           std::string address = "R";
           // (5, 8) gives "R5C8".
           address.append(automation::to_text(a[0])).append("C").append(automation::to_text(a[1]));
           return Variant(s.range(address));
         }},
        {"Protect([Password], [DrawingObjects], [Contents], [Scenarios], [UserInterfaceOnly])", 4,
         InvokeKind::method, [](TestSheet& s, const Args& a) { return s.record("Protect", a); }},
        {"Calculate", 5, InvokeKind::method, [](TestSheet& s, const Args& a) { return s.record("Calculate", a); }},
        {"Items", 6, InvokeKind::property_get,
         [](TestSheet&, const Args&) { return Variant(std::make_shared<TestCollection>()); }},
        {"Fail", 7, InvokeKind::method,
         [](TestSheet&, const Args&) -> Variant {
           // The thrown error's description and code reach Lua as "Fail: the cell is locked"
           // followed by the code.
           throw automation::AutomationError(automation::codes::application_defined, "the cell is locked");
         }},
        {"Echo(...)", 8, InvokeKind::method,
         [](TestSheet& s, const Args& a) {
           s.record("Echo", a);
           // With no arguments, Echo returns Empty.
           return a.size() ? a[0] : Variant();
         }},
        {"Rows([Index])", 9, InvokeKind::property_get,
         [](TestSheet& s, const Args& a) {
           // An omitted Index gives the address "all rows".
           return Variant(s.range(a.given(0) ? "row " + automation::to_text(a[0]) : std::string("all rows")));
         }},
        {"Open(Filename, [UpdateLinks], [ReadOnly], [Format], [Password])", 10, InvokeKind::method,
         [](TestSheet& s, const Args& a) { return s.record("Open", a); }},
        {"Fire(...)", 11, InvokeKind::method, [](TestSheet& s, const Args& a) { return s.on_fire(a); }},
    };
    return table;
  }

  // Each call makes a new range object; shared_from_this requires the sheet to be owned by a
  // std::shared_ptr.
  std::shared_ptr<TestRange> range(const std::string& address) {
    return std::make_shared<TestRange>(shared_from_this(), address);
  }
  // Logs the member name with its described arguments and returns Empty, which is why recording
  // members give the result "empty".
  Variant record(const std::string& member, const Args& a) {
    log.push_back(member + describe(a));
    return Variant();
  }

  // The name a fresh sheet reports, and the one the cases expect.
  std::string name = "fangcheng";
  std::map<std::string, Variant> cells;  // by address as written
  std::vector<std::string> log;          // members that record their calls
  // Called after each write of a cell's Value, as a change event would be.
  std::function<void(std::shared_ptr<TestRange>)> on_change;
  // The default returns Empty, so Fire works before a test sets its own hook.
  std::function<Variant(const Args&)> on_fire = [](const Args&) { return Variant(); };
};

inline const MemberTable<TestRange>& TestRange::members() {
  static const MemberTable<TestRange> table{
      {"Value", 0, InvokeKind::property_get,
       [](TestRange& r, const Args&) {
         // An address never written reads as Empty.
         const auto it = r.sheet_->cells.find(r.address_);
         return it == r.sheet_->cells.end() ? Variant() : it->second;
       }},
      {"Value", 0, InvokeKind::property_put,
       [](TestRange& r, const Args& a) {
         // Stored before the hook runs, so a handler reading target.Value sees the new value.
         r.sheet_->cells[r.address_] = a.value();
         if (r.sheet_->on_change) r.sheet_->on_change(r.shared_from_this());
         return Variant();
       }},
      {"Address", 1, InvokeKind::property_get, [](TestRange& r, const Args&) { return Variant(r.address_); }},
      {"GoalSeek(Goal, ChangingCell)", 2, InvokeKind::method,
       [](TestRange& r, const Args& a) {
         // Records into the owning sheet's log and reports success.
         r.sheet_->record("GoalSeek", a);
         return Variant(true);
       }},
  };
  return table;
}

// Forwards to a sheet but, like a proxy of another process, does not report
// its members' shapes.
class OpaqueSheet : public automation::Dispatch {
 public:
  explicit OpaqueSheet(std::shared_ptr<TestSheet> sheet) : sheet_(std::move(sheet)) {}
  // Names resolve to the sheet's dispatch ids and calls go straight to the sheet; only these two
  // calls are overridden.
  automation::DispId id_of_name(std::string_view name) override { return sheet_->id_of_name(name); }
  Variant invoke(automation::DispId id, InvokeKind kind, std::span<const Variant> args,
                 std::span<const automation::NamedArg> named) override {
    return sheet_->invoke(id, kind, args, named);
  }

 private:
  std::shared_ptr<TestSheet> sheet_;
};

}  // namespace sheethost::macros::test
