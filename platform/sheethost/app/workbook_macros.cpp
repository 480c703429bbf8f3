/*
 * Gives one workbook its own macro runtime, with the globals Application, ThisWorkbook and
 * ActiveWorkbook set and each of the workbook's macro modules loaded. Every call goes through
 * call(), which refreshes ActiveWorkbook, counts how deeply calls are nested and turns the
 * runtime's result into a MacroOutcome. An error the runtime reports during a call becomes that
 * call's failure message. An error reported outside any call, such as a module that will not load,
 * is printed on standard error. The factory keeps only a weak reference to the Application and
 * gives no runner to a workbook without macros.
 */
#include "app/workbook_macros.h"

#include <iostream>
#include <utility>

namespace sheethost::app {

using automation::Variant;
using objects::MacroOutcome;

WorkbookMacros::WorkbookMacros(const std::shared_ptr<objects::Application>& app,
                               const std::shared_ptr<objects::Workbook>& book)
    : app_(app), runtime_({.print = {}, .report = [this](const macros::MacroError& e) { report(e); }}) {
  runtime_.set_global("Application", Variant(app));
  runtime_.set_global("ThisWorkbook", Variant(book));
  // This is the active workbook at construction only; call() sets it again before each macro runs.
  runtime_.set_global("ActiveWorkbook", Variant(app->active_workbook()));
  for (const auto& [name, source] : book->model().macro_modules()) runtime_.load_module(name, source);
}

void WorkbookMacros::report(const macros::MacroError& error) {
  // Inside a call, the error is kept so that it reaches the caller in the outcome instead of being
  // printed.
  if (calls_in_progress_ > 0) {
    failure_ = error;
    return;
  }
  std::cerr << error.message << std::endl;
}

bool WorkbookMacros::has_function(std::string_view module, std::string_view function) {
  return runtime_.has_function(module, function);
}

// The InCall guard raises the depth just for the runtime call and lowers it again even if
// runtime_.call throws.
MacroOutcome WorkbookMacros::call(std::string_view module, std::string_view function, std::span<const Variant> args) {
  // ActiveWorkbook is a plain global: bring it up to date as a macro starts.
  if (const auto app = app_.lock()) runtime_.set_global("ActiveWorkbook", Variant(app->active_workbook()));
  // Clears any earlier error so that it cannot attach itself to this call.
  failure_.reset();
  macros::CallResult result;
  {
    struct InCall {
      int& depth;
      explicit InCall(int& d) : depth(++d) {}
      ~InCall() { --depth; }
    } in_call(calls_in_progress_);
    result = runtime_.call(module, function, args);
  }
  // A nested call took its own failure before returning, so what is left is ours.
  std::optional<macros::MacroError> failure = std::exchange(failure_, std::nullopt);
  switch (result.status) {
    case macros::CallStatus::completed: return {MacroOutcome::Status::done, result.value, {}};
    case macros::CallStatus::not_found: return {MacroOutcome::Status::no_such_function, {}, {}};
    case macros::CallStatus::failed: break;
  }
  // If the runtime failed without reporting anything, the message falls back to the module and
  // function, for example "calc.broken failed".
  std::string message =
      failure ? std::move(failure->message) : std::string(module) + "." + std::string(function) + " failed";
  return {MacroOutcome::Status::failed, {}, std::move(message)};
}

objects::MacroRunnerFactory workbook_macros_factory(const std::weak_ptr<objects::Application>& app) {
  return [app](const std::shared_ptr<objects::Workbook>& book) -> std::shared_ptr<objects::MacroRunner> {
    const auto application = app.lock();
    // If the Application is gone, or the workbook has no macro modules, there is no runner at all.
    if (!application || book->model().macro_modules().empty()) return nullptr;
    return std::make_shared<WorkbookMacros>(application, book);
  };
}

}  // namespace sheethost::app
