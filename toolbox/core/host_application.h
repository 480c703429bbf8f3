// The host application, its workbooks and its worksheet functions.
//
//   Application app = Application::running();
//   app.set_enable_events(false);
//   Worksheet sheet = app.this_workbook().worksheets("fangcheng");
//   double filled = app.worksheet_function().count_a(sheet.range("b5:b9"));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "automation/conversion.h"
#include "core/host_ref.h"
#include "core/host_worksheet.h"

namespace vek::host {

class Workbook : public Ref {
 public:
  Workbook() = default;
  Workbook(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), &HostIds::workbook) {}

  // Worksheets(name): raises the host's "subscript out of range" when the
  // workbook has no such sheet.
  Worksheet worksheets(std::string_view name) const;
};

class Workbooks : public Ref {
 public:
  Workbooks() = default;
  Workbooks(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), &HostIds::workbooks) {}

  // Open(Filename, Password:=password).
  Workbook open(std::string_view filename, std::string_view password) const;
};

// The sheet's functions called from code. Arguments are values or ranges;
// where the sheet function gives an error value the call raises.
class WorksheetFunction : public Ref {
 public:
  WorksheetFunction() = default;
  WorksheetFunction(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), &HostIds::worksheet_function) {}

  template <class... A>
  double count_a(const A&... args) const {
    return automation::to_double(call("CountA", args...));
  }
  template <class... A>
  double count(const A&... args) const {
    return automation::to_double(call("Count", args...));
  }
  bool is_number(const automation::Variant& value) const;
  bool is_number(const Range& cell) const { return is_number(cell.variant()); }
  bool is_error(const automation::Variant& value) const;
  bool is_error(const Range& cell) const { return is_error(cell.variant()); }
  // Substitute(text, old, new): every occurrence of `old_text` replaced.
  std::string substitute(const automation::Variant& text, std::string_view old_text, std::string_view new_text) const;
};

class Application : public Ref {
 public:
  Application() = default;
  // A reference to the host application `object`, with caches of its own.
  explicit Application(const automation::Variant& object);

  // The running "Excel.Application" from the running-object table, never a
  // new instance. Raises AutomationError operation_unavailable when no host
  // runs.
  static Application running();

  Workbooks workbooks() const;
  // ThisWorkbook: the workbook whose macro is running.
  Workbook this_workbook() const;
  // Worksheets(name) of the active workbook.
  Worksheet worksheets(std::string_view name) const;
  void set_visible(bool visible) const;
  bool enable_events() const;
  void set_enable_events(bool on) const;
  bool screen_updating() const;
  void set_screen_updating(bool on) const;
  // 0 ignores the user's interrupt keys, 1 interrupts, 2 raises an error.
  std::int16_t enable_cancel_key() const;
  void set_enable_cancel_key(std::int16_t mode) const;
  // Volatile(Volatile:=on): marks the sheet function being calculated.
  void set_volatile(bool on) const;
  WorksheetFunction worksheet_function() const;
};

}  // namespace vek::host
