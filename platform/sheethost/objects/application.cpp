/*
 * Implements the root automation object. Open workbooks live in books_; the active one is tracked
 * by a weak pointer, and the workbooks of the macros now running sit on the running_ stack.
 * open_file turns a path into a normalized absolute name and returns a book already open under it;
 * otherwise it loads the file and passes it to open_workbook. open_workbook links the engine's
 * change observer to ChangeEvents, installs a macro runner and, with events on, runs
 * Workbook_Open. The ApplicationMembers handlers read and write the private state directly, and
 * the member table maps them to names and ids.
 */
#include "objects/application.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "automation/conversion.h"
#include "file/workbook_file.h"
#include "objects/names.h"
#include "objects/workbooks.h"
#include "objects/worksheet.h"
#include "objects/worksheet_function.h"
#include "objects/worksheets.h"

namespace sheethost::objects {

using automation::to_bool;
using automation::to_int32;

// The constructor is private, so std::make_shared cannot reach it. Every Application therefore
// lives in a shared_ptr, which the weak_from_this and shared_from_this calls below depend on.
std::shared_ptr<Application> Application::create() { return std::shared_ptr<Application>(new Application()); }

Application::~Application() = default;

void Application::set_macro_failure_handler(std::function<void(const MacroFailure&)> handler) {
  on_failure_ = std::move(handler);
}

// A set handler replaces the standard-error message. Exceptions from the handler or the stream are
// swallowed so that report never throws; fire calls it from inside its own catch blocks.
void Application::report(const MacroFailure& failure) {
  try {
    if (on_failure_) {
      on_failure_(failure);
      return;
    }
    std::cerr << "sheethost: macro " << failure.module << "." << failure.function << " of " << failure.workbook
              << " failed: " << failure.message << "\n";
  } catch (...) {
    // A failing reporter has nobody left to tell.
  }
}

namespace {

// Turns a load error into a message. For example, password_required on "/d/a.xlsx" gives "the
// workbook '/d/a.xlsx' is protected by a password, which Open needs". Kinds with no message of
// their own fall back to the error's what().
std::string describe(const file::WorkbookFileError& e, const std::string& path) {
  using Kind = file::WorkbookFileError::Kind;
  switch (e.kind()) {
    case Kind::password_required: return "the workbook '" + path + "' is protected by a password, which Open needs";
    case Kind::wrong_password_or_altered:
      return "the password for '" + path + "' is not correct, or the file has been altered";
    default: return "cannot open '" + path + "': " + e.what();
  }
}

}  // namespace

std::shared_ptr<Workbook> Application::open_file(const std::string& path, const std::string& password,
                                                 bool read_only) {
  // absolute plus lexically_normal makes "x/../b.xlsx" and "b.xlsx", taken from the same working
  // directory, the same full name. The step is purely lexical, so two links to one file stay two
  // paths.
  const std::string full = std::filesystem::absolute(path).lexically_normal().string();
  const std::string name = std::filesystem::path(full).filename().string();
  // A match on the full path is activated and returned without reloading, and the given password
  // and read_only are ignored. A different path with the same file name is refused.
  for (const auto& book : books_) {
    if (book->full_name() == full) {
      activate(*book);
      return book;
    }
    if (same_name(book->name(), name)) fail("another workbook named '" + name + "' is already open");
  }
  std::unique_ptr<engine::Workbook> model;
  try {
    // fail raises, so model is used only after a successful load. Error types other than
    // WorkbookFileError propagate unchanged.
    model = file::load(full, password);
  } catch (const file::WorkbookFileError& e) {
    fail(describe(e, full));
  }
  // The full path is stored so that a later open_file of the same file finds this book by
  // full_name.
  return open_workbook(std::move(model), {full, password, read_only});
}

std::shared_ptr<Workbook> Application::open_workbook(std::unique_ptr<engine::Workbook> model, WorkbookFile file) {
  if (!model) fail("no workbook to open");
  // The reference is taken before the move empties model. The Workbook now owns the engine
  // workbook, so the reference stays valid.
  engine::Workbook& engine_book = *model;
  auto book = std::make_shared<Workbook>(weak_from_this(), std::move(model), std::move(file));
  // The observer lives in the engine workbook that book owns, so it captures only weak pointers
  // and holds neither the book nor the Application alive. A change on a closed book fires nothing.
  engine_book.set_change_observer([app = weak_from_this(), weak = std::weak_ptr(book)](int sheet, const engine::Area& area) {
    const auto self = app.lock();
    const auto changed = weak.lock();
    if (self && changed && changed->is_open()) self->events().cells_changed(changed, sheet, area);
  });
  // The book is listed and made active before the runner and Workbook_Open, so a Workbook_Open
  // macro sees it as ActiveWorkbook.
  books_.push_back(book);
  active_ = book;
  // If the factory fails, the failure is reported and the book stays open without macros;
  // run_macro then answers no_such_function for it.
  if (runner_factory_) {
    try {
      book->set_runner(runner_factory_(book));
    } catch (const std::exception& e) {
      report({book->name(), "", "", std::string("its macros could not be loaded: ") + e.what()});
    }
  }
  // Only a failed outcome is reported. A book with no Workbook_Open returns no_such_function and
  // stays silent. The book is returned even when its Workbook_Open failed.
  if (enable_events_) {
    const MacroOutcome out = run_macro(book, "ThisWorkbook", "Workbook_Open", {});
    if (out.status == MacroOutcome::Status::failed) report({book->name(), "ThisWorkbook", "Workbook_Open", out.message});
  }
  return book;
}

std::shared_ptr<Workbook> Application::active_workbook() const {
  // If the active book has been closed, the last book in books_ stands in. With nothing open the
  // result is nullptr.
  if (auto book = active_.lock(); book && book->is_open()) return book;
  return books_.empty() ? nullptr : books_.back();
}

std::shared_ptr<Workbook> Application::this_workbook() const {
  // Walks from the innermost running macro and skips closed books. If a macro of A calls one of B
  // and B closes, ThisWorkbook is A.
  for (auto it = running_.rbegin(); it != running_.rend(); ++it)
    if (auto book = it->lock(); book && book->is_open()) return book;
  return active_workbook();
}

void Application::activate(const Workbook& book) {
  // Stores the shared pointer from books_, not the reference. A book that is not listed, such as a
  // closed one, leaves active_ unchanged.
  for (const auto& open : books_)
    if (open.get() == &book) active_ = open;
}

void Application::close(Workbook& book) {
  const auto it = std::find_if(books_.begin(), books_.end(), [&](const auto& b) { return b.get() == &book; });
  // A book that is not open, or already closed, is ignored.
  if (it == books_.end()) return;
  const std::shared_ptr<Workbook> keep = *it;  // alive until its objects are disconnected
  books_.erase(it);
  keep->mark_closed();
  // Drops a clipboard taken from this book so that PasteSpecial cannot read from a closed
  // workbook.
  if (clipboard_.book.lock() == keep) clipboard_ = {};
}

void Application::quit() {
  while (!books_.empty()) close(*books_.back());
  if (on_quit_) on_quit_();
}

void Application::idle() {
  enable_cancel_key_ = 1;
  screen_updating_ = true;
}

MacroOutcome Application::run_macro(const std::shared_ptr<Workbook>& book, std::string_view module,
                                    std::string_view function, std::span<const Variant> args) {
  MacroOutcome out;
  const std::shared_ptr<MacroRunner> runner = book->runner();  // alive through the call, even if the book closes
  // A book without a runner has no functions to call, so callers get no_such_function rather than
  // a failure.
  if (!runner) {
    out.status = MacroOutcome::Status::no_such_function;
    return out;
  }
  // running_ holds one entry per macro on the stack. With 64 already running, the 65th call is
  // refused and nothing is pushed.
  if (running_.size() >= max_macro_depth) {
    out.status = MacroOutcome::Status::failed;
    out.message = "macros nested more than " + std::to_string(max_macro_depth) + " deep (a change macro that " +
                  "changes cells with events on?); " + std::string(module) + "." + std::string(function) +
                  " was not run";
    return out;
  }
  // Pushed before the call so that ThisWorkbook inside the macro is this book. Both catch blocks
  // assign out and fall through, so the pop happens on every path.
  running_.push_back(book);
  try {
    out = runner->call(module, function, args);
  } catch (const std::exception& e) {
    // The fields are status, returned value and message, in that order.
    out = {MacroOutcome::Status::failed, {}, e.what()};
  } catch (...) {
    out = {MacroOutcome::Status::failed, {}, "unexpected failure"};
  }
  running_.pop_back();
  return out;
}

// The member handlers, a friend of Application.
struct ApplicationMembers {
  using A = Application;

  static std::shared_ptr<Workbook> require_active(A& app) {
    auto book = app.active_workbook();
    // fail raises, so callers always receive an open book.
    if (!book) fail("no workbook is open");
    return book;
  }

  static Variant workbooks(A& app, const Args& a) {
    // Workbooks(Index) returns the item directly rather than the collection.
    if (a.given(0)) return Workbooks::item(app, a[0]);
    return std::make_shared<Workbooks>(app.shared_from_this());
  }

  static Variant worksheets(A& app, const Args& a) {
    const auto book = require_active(app);
    if (a.given(0)) return Worksheets::item(book, a[0]);
    return std::make_shared<Worksheets>(book);
  }

  static Variant active_sheet(A& app, const Args&) {
    const auto book = require_active(app);
    return std::make_shared<Worksheet>(SheetRef{book, book->active_sheet()});
  }

  static Variant active_workbook(A& app, const Args&) { return app.active_workbook(); }
  static Variant this_workbook(A& app, const Args&) { return app.this_workbook(); }

  static Variant read_visible(A& app, const Args&) { return app.visible_; }
  static Variant write_visible(A& app, const Args& a) {
    app.visible_ = to_bool(a.value());
    // The hook runs on every write, including one that leaves the value unchanged.
    if (app.on_visible_) app.on_visible_(app.visible_);
    return {};
  }

  static Variant read_enable_events(A& app, const Args&) { return app.enable_events_; }
  static Variant write_enable_events(A& app, const Args& a) {
    // Read by open_workbook for Workbook_Open and by ChangeEvents::fire.
    app.enable_events_ = to_bool(a.value());
    return {};
  }

  static Variant read_screen_updating(A& app, const Args&) { return app.screen_updating_; }
  static Variant write_screen_updating(A& app, const Args& a) {
    app.screen_updating_ = to_bool(a.value());
    return {};
  }

  static Variant read_enable_cancel_key(A& app, const Args&) {
    return static_cast<std::int32_t>(app.enable_cancel_key_);
  }
  // 0 disabled, 1 interrupt, 2 error handler.
  static Variant write_enable_cancel_key(A& app, const Args& a) {
    const std::int32_t v = to_int32(a.value());
    // Values outside 0 to 2 are refused before storing; for example, 3 fails with "EnableCancelKey
    // is 0, 1 or 2, not 3".
    if (v < 0 || v > 2) fail("EnableCancelKey is 0, 1 or 2, not " + std::to_string(v));
    app.enable_cancel_key_ = v;
    return {};
  }

  // Marks the cell function being calculated as volatile; code outside a cell
  // function has none, so the call has no effect.
  static Variant volatile_(A&, const Args& a) {
    // The result is discarded, so only a conversion failure of the argument has any effect.
    if (a.given(0)) to_bool(a[0]);
    return {};
  }

  static Variant worksheet_function(A&, const Args&) { return std::make_shared<WorksheetFunction>(); }

  static Variant calculate(A& app, const Args&) {
    // Recalculates every open workbook, not only the active one.
    for (const auto& book : app.books_) book->model().recalculate_all();
    return {};
  }

  static Variant quit(A& app, const Args&) {
    app.quit();
    return {};
  }

  static Variant name(A&, const Args&) { return "sheethost"; }
};

const automation::MemberTable<Application>& Application::members() {
  using M = ApplicationMembers;
  using A = Application;
  // Built once on first call. A property's get and put share one id, as Visible does with 5.
  static const automation::MemberTable<Application> table{
      member<A>("Workbooks([Index])", 1, get, &M::workbooks),
      member<A>("Worksheets([Index])", 2, get, &M::worksheets),
      member<A>("ActiveWorkbook", 3, get, &M::active_workbook),
      member<A>("ThisWorkbook", 4, get, &M::this_workbook),
      member<A>("Visible", 5, get, &M::read_visible),
      member<A>("Visible", 5, put, &M::write_visible),
      member<A>("EnableEvents", 6, get, &M::read_enable_events),
      member<A>("EnableEvents", 6, put, &M::write_enable_events),
      member<A>("ScreenUpdating", 7, get, &M::read_screen_updating),
      member<A>("ScreenUpdating", 7, put, &M::write_screen_updating),
      member<A>("EnableCancelKey", 8, get, &M::read_enable_cancel_key),
      member<A>("EnableCancelKey", 8, put, &M::write_enable_cancel_key),
      member<A>("Volatile([Volatile])", 9, method, &M::volatile_),
      member<A>("WorksheetFunction", 10, get, &M::worksheet_function),
      member<A>("Calculate", 11, method, &M::calculate),
      member<A>("Quit", 12, method, &M::quit),
      member<A>("Name", 13, get, &M::name),
      member<A>("ActiveSheet", 14, get, &M::active_sheet),
  };
  return table;
}

}  // namespace sheethost::objects
