// How the object model runs a workbook's macros without depending on the macro
// language: the program gives the Application a factory that makes one runner
// per open workbook.
//
// Module names: a sheet's module is named after the sheet, the workbook's
// module is "ThisWorkbook". The host calls "Worksheet_Change(target)" in a
// sheet's module after its cells change and "Workbook_Open" after opening, and
// runs a sheet module's functions when a client calls them by name on the
// worksheet (sheet.jxms).
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "automation/variant.h"

namespace sheethost::objects {

class Workbook;

struct MacroOutcome {
  enum class Status { done, no_such_function, failed };
  Status status = Status::done;
  automation::Variant value;  // the function's result, when done
  std::string message;        // "module:line: message", when failed
};

class MacroRunner {
 public:
  virtual ~MacroRunner() = default;
  virtual bool has_function(std::string_view module, std::string_view function) = 0;
  // Runs module.function(args...). Should not throw: a failing macro comes
  // back as Status::failed with its message, which the object model reports
  // (an event macro, through Application's failure handler) or raises to the
  // caller (a function called by name), so the runner need not report it.
  // Re-entered when a macro changes cells.
  virtual MacroOutcome call(std::string_view module, std::string_view function,
                            std::span<const automation::Variant> args) = 0;
};

// Makes the runner of a workbook that has just been opened (its modules are in
// book.model().macro_modules()); null for a workbook without macros. The runner
// is dropped when the workbook closes.
using MacroRunnerFactory = std::function<std::shared_ptr<MacroRunner>(const std::shared_ptr<Workbook>& book)>;

}  // namespace sheethost::objects
