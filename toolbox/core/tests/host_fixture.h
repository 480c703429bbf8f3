// An in-process host for the toolbox's tests: the host's own object model
// with a workbook of the toolbox's six sheets, announced in the running-object
// table as "Excel.Application" as the sheethost program announces itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "automation/error.h"
#include "automation/running_objects.h"
#include "engine/workbook.h"
#include "objects/application.h"

namespace vek::testing {

using automation::Variant;

inline const std::vector<std::string> toolbox_sheets = {"huaying", "daishushi", "tuxiang",
                                                        "budengshi", "fangcheng", "daishu"};

inline std::string show(const Variant& v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The status of the AutomationError `body` raises, or "no error".
template <class Body>
std::string error_of(Body&& body) {
  try {
    body();
    return "no error";
  } catch (const automation::AutomationError& e) {
    return automation::status_text(e.code());
  }
}

// Sheet macros as C++ functions, by "module.function".
class SheetMacros : public sheethost::objects::MacroRunner {
 public:
  using Function = std::function<Variant()>;

  bool has_function(std::string_view module, std::string_view function) override {
    return functions.contains(key(module, function));
  }
  sheethost::objects::MacroOutcome call(std::string_view module, std::string_view function,
                                        std::span<const Variant>) override {
    const auto it = functions.find(key(module, function));
    if (it == functions.end()) return {sheethost::objects::MacroOutcome::Status::no_such_function, {}, {}};
    return {sheethost::objects::MacroOutcome::Status::done, it->second(), {}};
  }

  std::map<std::string, Function> functions;

 private:
  static std::string key(std::string_view module, std::string_view function) {
    return std::string(module) + "." + std::string(function);
  }
};

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app = sheethost::objects::Application::create();
    app->set_macro_runner_factory([this](const auto&) { return macros; });
    book = open_book("toolbox.wb", toolbox_sheets);
    cookie = automation::register_active("Excel.Application", app);
  }

  void TearDown() override {
    automation::revoke_active(cookie);
    app->quit();
  }

  // Opens a workbook built in memory with these sheets; it becomes active.
  std::shared_ptr<sheethost::objects::Workbook> open_book(const std::string& name,
                                                          const std::vector<std::string>& sheets) {
    auto model = std::make_unique<engine::Workbook>();
    for (const std::string& sheet : sheets) model->add_sheet(sheet);
    return app->open_workbook(std::move(model), {name, "", false});
  }

  engine::Sheet& engine_sheet(const char* name) { return book->model().sheet(name); }

  // The host's own objects, reached by name as any client reaches them.
  Variant sheet(const char* name) { return automation::get(book, "Worksheets", name); }
  Variant range(const char* sheet_name, const char* address) {
    return automation::get(sheet(sheet_name), "Range", address);
  }
  Variant value(const char* sheet_name, const char* address) {
    return automation::get(range(sheet_name, address), "Value");
  }

  std::shared_ptr<sheethost::objects::Application> app;
  std::shared_ptr<sheethost::objects::Workbook> book;
  std::shared_ptr<SheetMacros> macros = std::make_shared<SheetMacros>();
  std::uint32_t cookie = 0;
};

}  // namespace vek::testing
