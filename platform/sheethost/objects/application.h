// Application: the root of the host's automation object model, what a client
// gets for "Excel.Application" and what macros see as Application.
//
// Members: Workbooks([Index]) (a collection with Open, Count, Item),
// Worksheets([Index]) and ActiveSheet of the active workbook, ActiveWorkbook,
// ThisWorkbook (the workbook whose macro is running; with none running, the
// active one), Visible, EnableEvents, ScreenUpdating, EnableCancelKey (0, 1 or
// 2), Volatile([Volatile]) (accepted, no effect outside a cell function),
// WorksheetFunction, Calculate, Quit, Name ("sheethost").
//
// The program creates one Application, wires its hooks, registers it as the
// running "Excel.Application" and calls quit() (or Quit runs) before letting
// go: open workbooks hold macro runners that hold the Application.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/workbook.h"
#include "objects/change_events.h"
#include "objects/host_object.h"
#include "objects/macro_runner.h"
#include "objects/workbook.h"

namespace sheethost::objects {

// A macro that failed where no caller could hear of it (an event macro).
struct MacroFailure {
  std::string workbook;
  std::string module;
  std::string function;
  std::string message;  // "module:line: message" as the runner gives it
};

class Application final : public HostObject<Application>, public std::enable_shared_from_this<Application> {
 public:
  static constexpr std::string_view class_name = "Application";
  static const automation::MemberTable<Application>& members();

  static std::shared_ptr<Application> create();
  ~Application() override;

  // Hooks for the program.
  void set_macro_runner_factory(MacroRunnerFactory factory) { runner_factory_ = std::move(factory); }
  // The default writes "macro failed: ..." to standard error.
  void set_macro_failure_handler(std::function<void(const MacroFailure&)> handler);
  void set_visibility_handler(std::function<void(bool visible)> handler) { on_visible_ = std::move(handler); }
  void set_quit_handler(std::function<void()> handler) { on_quit_ = std::move(handler); }

  // Opens a workbook file (sealed files need their password) and makes it
  // active; the file already open under that path is returned as it is. Runs
  // Workbook_Open. Raises ObjectError for a file that will not open.
  std::shared_ptr<Workbook> open_file(const std::string& path, const std::string& password, bool read_only);
  // Opens a workbook built in memory, as open_file does after loading.
  std::shared_ptr<Workbook> open_workbook(std::unique_ptr<engine::Workbook> model, WorkbookFile file);
  const std::vector<std::shared_ptr<Workbook>>& workbooks() const { return books_; }
  std::shared_ptr<Workbook> active_workbook() const;
  std::shared_ptr<Workbook> this_workbook() const;
  void activate(const Workbook& book);
  // Forgets a workbook (without saving) and disconnects its objects.
  void close(Workbook& book);
  // Closes every workbook without saving, then calls the quit hook.
  void quit();

  bool visible() const { return visible_; }
  bool enable_events() const { return enable_events_; }
  bool screen_updating() const { return screen_updating_; }
  int enable_cancel_key() const { return enable_cancel_key_; }
  // What the host does when it goes idle with no code running: EnableCancelKey
  // back to 1 (interrupt) and ScreenUpdating back on.
  void idle();

  // Runs a macro of `book` with ThisWorkbook set to it. Never throws: a runner
  // that throws, or macros nested deeper than max_macro_depth, come back as
  // failed.
  MacroOutcome run_macro(const std::shared_ptr<Workbook>& book, std::string_view module, std::string_view function,
                         std::span<const Variant> args);
  static constexpr int max_macro_depth = 64;
  // Reports an event macro's failure through the failure handler.
  void report(const MacroFailure& failure);

  ChangeEvents& events() { return events_; }

  // The cells Range.Copy put aside for Range.PasteSpecial.
  struct Clipboard {
    std::weak_ptr<Workbook> book;
    engine::Clipboard cells;
  };
  Clipboard& clipboard() { return clipboard_; }

 private:
  friend struct ApplicationMembers;
  Application() : events_(*this) {}

  MacroRunnerFactory runner_factory_;
  std::function<void(const MacroFailure&)> on_failure_;
  std::function<void(bool)> on_visible_;
  std::function<void()> on_quit_;

  std::vector<std::shared_ptr<Workbook>> books_;
  std::weak_ptr<Workbook> active_;
  std::vector<std::weak_ptr<Workbook>> running_;  // workbooks of the macros on the stack, innermost last
  ChangeEvents events_;
  Clipboard clipboard_;

  bool visible_ = false;
  bool enable_events_ = true;
  bool screen_updating_ = true;
  int enable_cancel_key_ = 1;
};

}  // namespace sheethost::objects
