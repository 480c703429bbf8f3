/*
 * Exposes one sheet to automation. Its fixed members come from the member table. On top of those,
 * the sheet's form controls and the functions of its macro module are members, found by name.
 * id_of_name tries the table first, then the controls, then the macro functions. Controls get ids
 * from 0x10000 by position and macro functions get the workbook's ids from 0x20000. member_shape
 * and invoke tell the three kinds apart by those id ranges, in that same order. Protect and
 * Unprotect edit the engine sheet's protection record directly.
 */
#include "objects/worksheet.h"

#include "automation/conversion.h"
#include "objects/application.h"
#include "objects/chart_objects.h"
#include "objects/controls.h"
#include "objects/names.h"
#include "objects/range.h"
#include "objects/range_address.h"

namespace sheethost::objects {

using automation::AutomationError;
using automation::to_bool;
using automation::to_text;
namespace codes = automation::codes;

namespace {

// Dispatch ids of the sheet's controls: this base plus the control's place.
constexpr DispId first_control_id = 0x10000;
// Macro ids begin at 0x20000, just after this range, so the two never overlap.
constexpr DispId last_control_id = 0x1FFFF;

// The smallest rectangle covering every area of both lists; a must not be empty. Example: A1 and
// C3:D4 give A1:D4.
engine::Area bounding(const std::vector<engine::Area>& a, const std::vector<engine::Area>& b) {
  engine::Area out = a.front();
  for (const auto* list : {&a, &b}) {
    for (const engine::Area& area : *list) {
      out.first.row = std::min(out.first.row, area.first.row);
      out.first.col = std::min(out.first.col, area.first.col);
      out.last.row = std::max(out.last.row, area.last.row);
      out.last.col = std::max(out.last.col, area.last.col);
    }
  }
  return out;
}

Variant read_name(Worksheet& w, const Args&) { return w.sheet().sheet().name(); }
// The engine counts sheets from 0 and automation from 1.
Variant read_index(Worksheet& w, const Args&) { return static_cast<std::int32_t>(w.sheet().index + 1); }

// Range(Cell1, [Cell2])
Variant read_range(Worksheet& w, const Args& a) {
  const RangeTarget first = resolve_range(a[0], w.sheet(), "Cell1");
  if (!(first.sheet == w.sheet())) fail("Cell1 lies on another sheet");
  // With one argument every comma-separated area is kept as it is.
  if (!a.given(1)) return std::make_shared<Range>(w.sheet(), first.areas);
  const RangeTarget second = resolve_range(a[1], w.sheet(), "Cell2");
  if (!(second.sheet == w.sheet())) fail("Cell2 lies on another sheet");
  // With two arguments the result is always one rectangle spanning both, so multi-area corners are
  // flattened.
  return std::make_shared<Range>(w.sheet(), std::vector{bounding(first.areas, second.areas)});
}

Variant read_cells(Worksheet& w, const Args& a) {
  // Positions are taken within the whole sheet, so the arguments of Cells are relative to A1.
  const engine::Area whole{{1, 1}, {engine::max_rows, engine::max_cols}};
  return std::make_shared<Range>(w.sheet(), std::vector{cell_at(whole, a)});
}

Variant activate(Worksheet& w, const Args&) {
  // The workbook records its active sheet before the Application is told to activate the workbook.
  w.sheet().book->set_active_sheet(w.sheet().index);
  w.sheet().application()->activate(*w.sheet().book);
  return {};
}

// Protect([Password], [DrawingObjects], [Contents], [Scenarios], [UserInterfaceOnly]).
// A protected sheet changes its options only with its password;
// UserInterfaceOnly is off unless given again.
Variant protect(Worksheet& w, const Args& a) {
  engine::Protection& protection = w.sheet().sheet().objects().protection;
  // A missing password protects without one.
  const std::string password = a.given(0) ? to_text(a[0]) : std::string();
  // Drawing objects and scenarios have no protection of their own here.
  if (a.given(1)) to_bool(a[1]);
  if (a.given(3)) to_bool(a[3]);
  if (a.given(2) && !to_bool(a[2])) fail("protection without Contents is not supported");
  const bool ui_only = a.given(4) && to_bool(a[4]);
  // Protecting again is allowed when the sheet is unprotected, has no password, or the same
  // password is given.
  if (protection.is_protected && !protection.password.empty() && password != protection.password)
    fail("the sheet is already protected with another password");
  // The whole record is replaced, so UserInterfaceOnly resets unless it is given again. A changed
  // password replaces an empty one.
  protection = {.is_protected = true, .password = password, .user_interface_only = ui_only};
  return {};
}

// Unprotect([Password]): a wrong or missing password of a password-protected
// sheet is refused (there is no one to ask).
Variant unprotect(Worksheet& w, const Args& a) {
  engine::Protection& protection = w.sheet().sheet().objects().protection;
  // Unprotecting an unprotected sheet does nothing and succeeds.
  if (!protection.is_protected) return {};
  if (!protection.password.empty()) {
    if (!a.given(0)) fail("the sheet is protected with a password, which Unprotect needs");
    if (to_text(a[0]) != protection.password) fail("the password is not correct");
  }
  // Resets every field, including UserInterfaceOnly.
  protection = {};
  return {};
}

Variant read_protect_contents(Worksheet& w, const Args&) {
  return w.sheet().sheet().objects().protection.is_protected;
}

Variant read_protection_mode(Worksheet& w, const Args&) {
  const engine::Protection& p = w.sheet().sheet().objects().protection;
  // Reported True only while the sheet is protected.
  return p.is_protected && p.user_interface_only;
}

Variant read_chart_objects(Worksheet& w, const Args& a) {
  if (a.given(0)) return ChartObjects::item(w.sheet(), a[0]);
  return std::make_shared<ChartObjects>(w.sheet());
}

}  // namespace

const automation::MemberTable<Worksheet>& Worksheet::members() {
  using W = Worksheet;
  static const automation::MemberTable<Worksheet> table{
      member<W>("Name", 1, get, &read_name),
      member<W>("Index", 2, get, &read_index),
      member<W>("Range(Cell1, [Cell2])", 3, get, &read_range),
      member<W>("Cells([RowIndex], [ColumnIndex])", 4, get, &read_cells),
      member<W>("Activate", 5, method, &activate),
      member<W>("Protect([Password], [DrawingObjects], [Contents], [Scenarios], [UserInterfaceOnly])", 6, method,
                &protect),
      member<W>("Unprotect([Password])", 7, method, &unprotect),
      member<W>("ProtectContents", 8, get, &read_protect_contents),
      member<W>("ProtectionMode", 9, get, &read_protection_mode),
      member<W>("ChartObjects([Index])", 10, get, &read_chart_objects),
  };
  return table;
}

// Order matters: a table member hides a control or macro of the same name, and a control hides a
// macro. Errors other than unknown_name from the table lookup pass on unchanged.
DispId Worksheet::id_of_name(std::string_view name) {
  try {
    return HostObject<Worksheet>::id_of_name(name);
  } catch (const AutomationError& e) {
    if (e.code() != codes::unknown_name) throw;
  }
  try {
    const auto& controls = sheet_.sheet().objects().controls;
    for (std::size_t i = 0; i < controls.size(); ++i)
      if (same_name(controls[i].name, name)) return first_control_id + static_cast<DispId>(i);
    const std::shared_ptr<MacroRunner> runner = sheet_.book->runner();
    // A function name gets a workbook-wide id only once the runner confirms the module named after
    // the sheet defines it.
    if (runner && runner->has_function(sheet_.sheet().name(), name)) return sheet_.book->macro_id(name);
  } catch (...) {
    // Failures while reading controls or asking the runner, such as a closed workbook, become
    // automation errors that name the member.
    rethrow_as_automation_error(class_name, name);
  }
  throw AutomationError(codes::unknown_name, "Worksheet has no member, control or macro named '" + std::string(name) + "'");
}

automation::MemberShape Worksheet::member_shape(DispId id) {
  // Every id in the control range counts as a property, even past the current number of controls.
  if (id >= first_control_id && id <= last_control_id) return automation::MemberShape::property;
  // Non-null only for ids the workbook handed out, so table ids fall through to the base class.
  if (sheet_.book->macro_name(id)) return automation::MemberShape::callable;
  return HostObject<Worksheet>::member_shape(id);
}

Variant Worksheet::invoke(DispId id, InvokeKind kind, std::span<const Variant> args,
                          std::span<const automation::NamedArg> named) {
  if (id >= first_control_id && id <= last_control_id) {
    if (!named.empty()) throw AutomationError(codes::no_named_args, "a control takes no arguments");
    try {
      return invoke_control(static_cast<std::size_t>(id - first_control_id), kind, args);
    } catch (...) {
      // The control is named by its 1-based position in the error.
      rethrow_as_automation_error(class_name, "control " + std::to_string(id - first_control_id + 1));
    }
  }
  if (const std::string* function = sheet_.book->macro_name(id)) {
    try {
      return invoke_macro(*function, kind, args, named);
    } catch (...) {
      rethrow_as_automation_error(class_name, *function);
    }
  }
  return HostObject<Worksheet>::invoke(id, kind, args, named);
}

Variant Worksheet::invoke_control(std::size_t index, InvokeKind kind, std::span<const Variant> args) {
  // A control is returned as an object; assigning to the member itself is refused.
  if (kind == put) fail(codes::member_not_found, "a control cannot be assigned to; set its Value");
  if (!args.empty()) fail(codes::bad_param_count, "a control takes no arguments");
  // The control may have been removed after its id was handed out.
  if (index >= sheet_.sheet().objects().controls.size()) fail("the control no longer exists");
  return std::make_shared<Control>(sheet_, index);
}

Variant Worksheet::invoke_macro(const std::string& function, InvokeKind kind, std::span<const Variant> args,
                                std::span<const automation::NamedArg> named) {
  if (kind == put) fail(codes::member_not_found, "a macro cannot be assigned to");
  if (!named.empty()) fail(codes::no_named_args, "a macro takes no named arguments");
  // The macro module is the one named after the sheet, as in id_of_name.
  const std::string module = sheet_.sheet().name();
  // Runs through the Application with the positional arguments unchanged.
  const MacroOutcome out = sheet_.application()->run_macro(sheet_.book, module, function, args);
  switch (out.status) {
    case MacroOutcome::Status::done: return out.value;
    case MacroOutcome::Status::no_such_function:
      fail(codes::member_not_found, "the module '" + module + "' has no function '" + function + "'");
    case MacroOutcome::Status::failed: break;
  }
  // Reached for the failed status, with the runner's message attached.
  fail(codes::exception, "the macro failed: " + out.message);
}

}  // namespace sheethost::objects
