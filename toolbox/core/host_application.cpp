/*
 * Implements the facade's application, workbook and worksheet-function calls. Each method reads,
 * sets or calls one member of its host object by name. Any object it gets back is wrapped in the
 * matching typed reference with the same shared HostIds, so every object reached from one
 * Application shares its id caches. Scalar results pass through the automation conversions.
 */
#include "core/host_application.h"

#include "automation/conversion.h"
#include "automation/running_objects.h"

namespace vek::host {

using automation::named;
using automation::Variant;

Worksheet Workbook::worksheets(std::string_view name) const { return {get("Worksheets", name), host()}; }

Workbook Workbooks::open(std::string_view filename, std::string_view password) const {
  // Filename is sent positionally and Password by name after it.
  return {call("Open", filename, named("Password", password)), host()};
}

bool WorksheetFunction::is_number(const Variant& value) const { return automation::to_bool(call("IsNumber", value)); }
bool WorksheetFunction::is_error(const Variant& value) const { return automation::to_bool(call("IsError", value)); }

std::string WorksheetFunction::substitute(const Variant& text, std::string_view old_text,
                                          std::string_view new_text) const {
  // The text may be a plain value or a cell's variant, and the host's result is converted to a
  // string.
  return automation::to_text(call("Substitute", text, old_text, new_text));
}

// A fresh HostIds is made for each Application built here, so two Applications over the same host
// object learn their ids separately. This Application uses the application cache inside that
// HostIds.
Application::Application(const Variant& object) : Ref(object, std::make_shared<HostIds>(), &HostIds::application) {}

Application Application::running() { return Application(automation::get_active_object("Excel.Application")); }

Workbooks Application::workbooks() const { return {get("Workbooks"), host()}; }
Workbook Application::this_workbook() const { return {get("ThisWorkbook"), host()}; }
Worksheet Application::worksheets(std::string_view name) const { return {get("Worksheets", name), host()}; }
void Application::set_visible(bool visible) const { put("Visible", visible); }
bool Application::enable_events() const { return automation::to_bool(get("EnableEvents")); }
void Application::set_enable_events(bool on) const { put("EnableEvents", on); }
bool Application::screen_updating() const { return automation::to_bool(get("ScreenUpdating")); }
void Application::set_screen_updating(bool on) const { put("ScreenUpdating", on); }
std::int16_t Application::enable_cancel_key() const { return automation::to_int16(get("EnableCancelKey")); }
void Application::set_enable_cancel_key(std::int16_t mode) const { put("EnableCancelKey", mode); }
// The flag is sent as a named argument that is also called Volatile.
void Application::set_volatile(bool on) const { call("Volatile", named("Volatile", on)); }
WorksheetFunction Application::worksheet_function() const { return {get("WorksheetFunction"), host()}; }

}  // namespace vek::host
