// Helpers for the object model's tests: an Application with a workbook built
// in memory, a macro runner that records its calls, and readable variants.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "automation/conversion.h"
#include "automation/dispatch.h"
#include "automation/error.h"
#include "engine/workbook.h"
#include "objects/application.h"

namespace sheethost::objects::testing {

using automation::Variant;
using automation::call;
using automation::get;
using automation::named;
using automation::put;

inline engine::CellPos at(std::string_view a1) { return *engine::parse_cell(a1); }
inline engine::Area area(std::string_view a1) { return *engine::parse_area(a1); }

inline std::string show(const Variant& v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The status of the automation error `body` raises, or "no error".
template <class Body>
std::string error_of(Body body) {
  try {
    body();
    return "no error";
  } catch (const automation::AutomationError& e) {
    return automation::status_text(e.code());
  }
}

inline const std::string error_1004 = automation::status_text(automation::codes::application_defined);

// A macro runner whose modules are C++ functions; it records every call.
class FakeRunner : public MacroRunner {
 public:
  using Function = std::function<MacroOutcome(std::span<const Variant>)>;

  struct Call {
    std::string module;
    std::string function;
    std::vector<Variant> args;
  };

  void define(const std::string& module, const std::string& function, Function body) {
    functions[module + "." + function] = std::move(body);
  }

  bool has_function(std::string_view module, std::string_view function) override {
    return functions.contains(std::string(module) + "." + std::string(function));
  }

  MacroOutcome call(std::string_view module, std::string_view function, std::span<const Variant> args) override {
    calls.push_back({std::string(module), std::string(function), {args.begin(), args.end()}});
    const auto it = functions.find(std::string(module) + "." + std::string(function));
    if (it == functions.end()) return {MacroOutcome::Status::no_such_function, {}, {}};
    return it->second(args);
  }

  std::map<std::string, Function> functions;
  std::vector<Call> calls;
};

// An application with one open workbook "book.wb" whose sheets are named in
// `sheet_names`, and a fake runner for its macros.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = Application::create();
    app->set_macro_runner_factory([this](const std::shared_ptr<Workbook>&) { return runner; });
    app->set_macro_failure_handler([this](const MacroFailure& f) { failures.push_back(f); });
    auto model = std::make_unique<engine::Workbook>();
    for (const char* name : {"Sheet1", "Sheet2"}) model->add_sheet(name);
    engine_book = model.get();
    book = app->open_workbook(std::move(model), {"book.wb", "", false});
  }

  void TearDown() override { app->quit(); }

  // Application.Worksheets(name) through Dispatch.
  Variant sheet(const char* name = "Sheet1") { return get(app, "Worksheets", name); }
  Variant range(const char* address, const char* sheet_name = "Sheet1") {
    return get(sheet(sheet_name), "Range", address);
  }
  engine::Sheet& engine_sheet(const char* name = "Sheet1") { return engine_book->sheet(name); }

  std::shared_ptr<Application> app;
  std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
  std::vector<MacroFailure> failures;
  engine::Workbook* engine_book = nullptr;
  std::shared_ptr<Workbook> book;
};

}  // namespace sheethost::objects::testing
