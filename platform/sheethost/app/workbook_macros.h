// The macros of one open workbook: a Lua runtime holding the workbook's
// modules, serving the object model as its MacroRunner.
//
// The modules see the globals Application, ThisWorkbook (this workbook) and
// ActiveWorkbook (the active one when the host calls in), besides those of
// every macro runtime (CreateObject, GetObject, print ...). A module that fails
// to load is reported on standard error and left out; a call that fails comes
// back to the object model with its message ("calc:12: ..."), which reports it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "macros/macro_runtime.h"
#include "objects/application.h"
#include "objects/macro_runner.h"

namespace sheethost::app {

class WorkbookMacros final : public objects::MacroRunner {
 public:
  // Loads the modules of `book`. Holds the Application and the workbook until
  // the workbook closes and drops its runner.
  WorkbookMacros(const std::shared_ptr<objects::Application>& app, const std::shared_ptr<objects::Workbook>& book);

  bool has_function(std::string_view module, std::string_view function) override;
  objects::MacroOutcome call(std::string_view module, std::string_view function,
                             std::span<const automation::Variant> args) override;

 private:
  void report(const macros::MacroError& error);

  std::weak_ptr<objects::Application> app_;
  // The failure of the call in progress, kept for its caller instead of printed.
  std::optional<macros::MacroError> failure_;
  int calls_in_progress_ = 0;
  // Last, so that it closes before the members its report hook uses.
  macros::MacroRuntime runtime_;
};

// The runner factory the Application is given: a WorkbookMacros for a
// workbook that has macro modules, none for one that has not.
objects::MacroRunnerFactory workbook_macros_factory(const std::weak_ptr<objects::Application>& app);

}  // namespace sheethost::app
