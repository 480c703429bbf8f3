// The macros of one workbook: a Lua state holding a module per sheet (named
// after the sheet) and one for the workbook ("ThisWorkbook"), each with its own
// global environment over shared globals:
//   Application, ThisWorkbook, ActiveWorkbook   set by the host (set_global)
//   CreateObject(progid)                        a new object by ProgID
//   GetObject(nil, progid), GetObject(progid)   the running object of a ProgID
//   print(...), MsgBox(prompt)                  a line to the host's sink
//   CVErr(2042), IsError(v)                     error values (2042 is #N/A)
// and Lua's base, string, table, math, utf8, coroutine, io and os libraries
// (os.exit left out: a macro must not end the host).
//
// A failing macro is reported and never takes the host down. Calls nest: a
// macro may write a cell whose change event calls back into this runtime
// while the first macro waits. One thread uses a runtime; only cancel() may
// be called from another.
//
//   MacroRuntime macros({.print = ..., .report = ...});
//   macros.set_global("Application", application);
//   macros.load_module("fangcheng", source);
//   macros.call("fangcheng", "Worksheet_Change", std::array{Variant(range)});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "automation/variant.h"

namespace sheethost::macros {

// A macro's failure as the host shows it.
struct MacroError {
  std::string module;     // the module (or script) whose code failed
  int line = 0;           // its line; 0 when unknown
  std::string message;    // Lua's text: "fangcheng:12: attempt to index a nil value"
  std::string traceback;  // the Lua stack at the failure, when there was one
};

struct RuntimeOptions {
  // Receives each line that print and MsgBox write, without its newline.
  // Default: standard output.
  std::function<void(std::string_view line)> print;
  // Receives each failure of a module load or a call. Default: standard error.
  std::function<void(const MacroError&)> report;
};

enum class CallStatus { completed, not_found, failed };

struct CallResult {
  CallStatus status = CallStatus::not_found;
  automation::Variant value;  // the function's first result
};

struct ScriptResult {
  std::optional<MacroError> error;  // the uncaught error
  automation::Variant value;        // the script's first result
};

class MacroRuntime {
 public:
  explicit MacroRuntime(RuntimeOptions options = {});
  // Closes the state; from inside one of its macros (a macro that closes its
  // workbook) the state closes when that macro returns.
  ~MacroRuntime();
  MacroRuntime(const MacroRuntime&) = delete;
  MacroRuntime& operator=(const MacroRuntime&) = delete;

  // Sets a shared global (Empty removes it). Release the host's objects this
  // way before the host goes, when they hold the runtime themselves.
  void set_global(std::string_view name, const automation::Variant& value);

  // Compiles and runs the module's source in a new environment, replacing a
  // module of the same name. A syntax or run-time error is reported, and
  // false returned with the module not (re)defined.
  bool load_module(std::string_view name, std::string_view source);

  // Whether the module defines a function of that name (names are exact).
  bool has_function(std::string_view module, std::string_view function) const;

  // Runs module.function(args...). not_found when there is no such module or
  // function; failed (after reporting) when it raised an error or returned a
  // value automation cannot carry.
  CallResult call(std::string_view module, std::string_view function,
                  std::span<const automation::Variant> args = {});

  // Runs a standalone script in an environment of its own over the same
  // shared globals; `chunk_name` names it in messages ("check.lua:3: ...").
  // Its error is returned, not reported.
  ScriptResult run_script(std::string_view source, std::string_view chunk_name);

  // Makes the running macro fail with "macro cancelled" (within a thousand Lua
  // instructions) and every macro until the outermost call returns. Safe from
  // any thread; a request made while no macro runs is dropped.
  void cancel();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace sheethost::macros
