// A worksheet of the host, its embedded form controls and its own macros.
//
//   Worksheet sheet = book.worksheets("fangcheng");
//   sheet.range("b5:b9").clear_contents();
//   sheet.control("CheckBox1").value();
//   sheet.run_macro("jxms");
#pragma once

#include <cstdint>
#include <string_view>

#include "core/host_chart.h"
#include "core/host_range.h"
#include "core/host_ref.h"

namespace vek::host {

// An option button or a check box; Value reads True or False.
class Control : public Ref {
 public:
  Control() = default;
  Control(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), &HostIds::control) {}

  automation::Variant value() const;
  void set_value(automation::Variant value) const;
};

class Worksheet : public Ref {
 public:
  Worksheet() = default;
  // Each worksheet learns its members' ids for itself.
  Worksheet(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), std::make_shared<MemberIds>()) {}

  // Range("B5:B9"), areas joined by commas ("a1,c3"); the host ignores the
  // letters' case.
  Range range(std::string_view address) const;
  // Range(Cell1, Cell2): the rectangle spanning two corner cells.
  Range range(const Range& cell1, const Range& cell2) const;
  // Cells(row, column), both from 1.
  Range cells(std::int32_t row, std::int32_t column) const;
  void activate() const;
  // Protect(Password:=, UserInterfaceOnly:=): with user_interface_only code
  // may still write locked cells.
  void protect(std::string_view password, bool user_interface_only) const;
  void unprotect(std::string_view password) const;
  // ChartObjects(name).
  ChartObject chart_object(std::string_view name) const;
  // An embedded control by its name ("OptionButton1", "CheckBox1").
  Control control(std::string_view name) const;
  // Runs the worksheet's own macro `name` (no arguments) and gives its result.
  automation::Variant run_macro(std::string_view name) const;
};

}  // namespace vek::host
