/*
 * Implements worksheet access by member name, with ids learned in the worksheet's own cache.
 * Ranges, chart objects and controls come back wrapped with the host's shared caches. Controls and
 * macros are reached as members named after them.
 */
#include "core/host_worksheet.h"

#include <string>
#include <utility>

namespace vek::host {

using automation::named;
using automation::Variant;

Variant Control::value() const { return get("Value"); }
void Control::set_value(Variant value) const { put("Value", std::move(value)); }

Range Worksheet::range(std::string_view address) const { return {get("Range", address), host()}; }

// The two corner cells are passed positionally, as their object variants.
Range Worksheet::range(const Range& cell1, const Range& cell2) const { return {get("Range", cell1, cell2), host()}; }

Range Worksheet::cells(std::int32_t row, std::int32_t column) const { return {get("Cells", row, column), host()}; }

void Worksheet::activate() const { call("Activate"); }

void Worksheet::protect(std::string_view password, bool user_interface_only) const {
  // Both arguments are passed by name.
  call("Protect", named("Password", password), named("UserInterfaceOnly", user_interface_only));
}

void Worksheet::unprotect(std::string_view password) const { call("Unprotect", named("Password", password)); }

ChartObject Worksheet::chart_object(std::string_view name) const { return {get("ChartObjects", name), host()}; }

// The control's name is read as a property of the sheet itself, which is why each sheet keeps its
// own id cache.
Control Worksheet::control(std::string_view name) const { return {get(name), host()}; }

// The macro's name is invoked as a method of the sheet, with no arguments.
Variant Worksheet::run_macro(std::string_view name) const { return call(name); }

}  // namespace vek::host
