// Worksheet_Change and Workbook_Open, sheet-module functions called by name,
// ThisWorkbook, and failing macros.
#include <gtest/gtest.h>

#include "object_test_support.h"

namespace sheethost::objects::testing {
namespace {

class EventsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The macro's first argument is the changed range; its Address is recorded.
    runner->define("Sheet1", "Worksheet_Change", [this](std::span<const Variant> args) {
      changes.push_back(automation::to_text(get(args[0], "Address")));
      return MacroOutcome{};
    });
  }

  // Joins the recorded addresses with spaces and empties the list, so each call reports only the
  // changes since the previous call.
  std::string changed() {
    std::string out;
    for (const std::string& c : changes) {
      if (!out.empty()) out += ' ';
      out += c;
    }
    changes.clear();
    return out;
  }

  std::vector<std::string> changes;
};

TEST_F(EventsTest, EveryCodeChangeOfCellsFiresWorksheetChange) {
  put(range("b1"), "Value", 2.0);
  put(range("c1"), "Formula", "=B1^2-2");
  // Drops the events of the setup writes so that each case starts from an empty record.
  changed();
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* targets;
  };
  // An empty target means no event fired. Sheet2 has no Worksheet_Change defined, a refused
  // formula leaves the cells as they were, and font changes are not cell changes. A two-area write
  // gives one event whose address joins both areas with a comma.
  const Case cases[] = {
      {"Value", [&] { put(range("a1:b2"), "Value", 1.0); }, "$A$1:$B$2"},
      {"Value, two areas", [&] { put(range("a1,c3"), "Value", 1.0); }, "$A$1,$C$3"},
      {"Formula", [&] { put(range("d1:d3"), "Formula", "=A1"); }, "$D$1:$D$3"},
      {"Formula array", [&] {
         automation::Array a(1, 2);
         a.at(1, 1) = "=1";
         a.at(1, 2) = 2.0;
         put(range("e1:f1"), "Formula", a);
       }, "$E$1:$F$1"},
      {"ClearContents", [&] { call(range("a2"), "ClearContents"); }, "$A$2"},
      {"Copy + PasteSpecial", [&] {
         // Copy with no destination fills the clipboard. PasteSpecial from the single cell A5 then
         // lands the full two-cell block.
         call(range("a1:b1"), "Copy");
         call(range("a5"), "PasteSpecial");
       }, "$A$5:$B$5"},
      {"Sort", [&] { call(range("a1:b3"), "Sort", named("Key1", "b1")); }, "$A$1:$B$3"},
      {"GoalSeek", [&] { call(range("c1"), "GoalSeek", 0, range("b1")); }, "$B$1"},
      {"another sheet", [&] { put(range("a1", "Sheet2"), "Value", 1.0); }, ""},
      {"refused formula", [&] { error_of([&] { put(range("a1"), "Formula", "=1+"); }); }, ""},
      {"font", [&] { put(get(range("a1"), "Font"), "Bold", true); }, ""},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(changed(), c.targets) << c.what;
  }
}

TEST_F(EventsTest, EnableEventsFalseSilencesChangesUntilSetBack) {
  // The write made while events are off is never reported, even after they are turned back on.
  put(app, "EnableEvents", false);
  put(range("a1"), "Value", 1.0);
  EXPECT_EQ(show(get(app, "EnableEvents")), show(false));
  EXPECT_EQ(changed(), "");
  put(app, "EnableEvents", true);
  put(range("a1"), "Value", 2.0);
  EXPECT_EQ(changed(), "$A$1");
}

TEST_F(EventsTest, AChangeMacroThatWritesCellsIsHeardAgain) {
  // A write made inside the change macro fires the macro again, nested, and its address is
  // recorded after the outer one.
  runner->define("Sheet1", "Worksheet_Change", [this](std::span<const Variant> args) {
    const std::string address = automation::to_text(get(args[0], "Address"));
    changes.push_back(address);
    if (address == "$A$1") put(range("b1"), "Value", 1.0);
    return MacroOutcome{};
  });
  put(range("a1"), "Value", 1.0);
  EXPECT_EQ(changed(), "$A$1 $B$1");

  // One that always writes again stops at the nesting limit, reported.
  runner->define("Sheet1", "Worksheet_Change", [this](std::span<const Variant>) {
    put(range("z1"), "Value", 1.0);
    return MacroOutcome{};
  });
  put(range("a1"), "Value", 3.0);
  // The failure is reported rather than raised, and the outer write still stands.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].message.find("nested"), std::string::npos) << failures[0].message;
  EXPECT_EQ(show(get(range("a1"), "Value")), show(3.0));
}

TEST_F(EventsTest, AFailingMacroIsReportedAndTheHostKeepsServing) {
  // Both a failed outcome and a thrown exception become failure records naming the workbook,
  // module and function. The cell writes still take effect.
  runner->define("Sheet1", "Worksheet_Change", [](std::span<const Variant>) {
    return MacroOutcome{MacroOutcome::Status::failed, {}, "Sheet1:3: attempt to index a nil value"};
  });
  put(range("a1"), "Value", 5.0);  // succeeds although its macro failed
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].workbook, "book.wb");
  EXPECT_EQ(failures[0].module, "Sheet1");
  EXPECT_EQ(failures[0].function, "Worksheet_Change");
  EXPECT_EQ(failures[0].message, "Sheet1:3: attempt to index a nil value");

  runner->define("Sheet1", "Worksheet_Change", [](std::span<const Variant>) -> MacroOutcome {
    throw std::runtime_error("runner broke");
  });
  put(range("a2"), "Value", 6.0);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[1].message, "runner broke");
  EXPECT_EQ(show(get(range("a1"), "Value")), show(5.0));
  EXPECT_EQ(show(get(range("a2"), "Value")), show(6.0));
}

TEST_F(EventsTest, SheetModuleFunctionsAreMembersOfTheirWorksheet) {
  // Returns the number of arguments plus 42, so the returned value shows how many arguments
  // reached it.
  runner->define("Sheet1", "jxms", [](std::span<const Variant> args) {
    return MacroOutcome{MacroOutcome::Status::done, static_cast<double>(args.size()) + 42, {}};
  });
  runner->define("Sheet1", "hzb", [](std::span<const Variant>) {
    return MacroOutcome{MacroOutcome::Status::failed, {}, "Sheet1:7: boom"};
  });
  const Variant ws = sheet();
  EXPECT_EQ(show(get(ws, "jxms")), show(42.0));
  EXPECT_EQ(show(call(ws, "jxms", 1, 2)), show(44.0));
  // A cached id keeps working on another object of the same sheet.
  const automation::DispId id = automation::target(ws).id_of_name("jxms");
  EXPECT_EQ(show(automation::target(sheet()).invoke(id, automation::InvokeKind::method, {}, {})), show(42.0));
  EXPECT_EQ(automation::target(ws).member_shape(id), automation::MemberShape::callable);

  std::string description;
  try {
    call(ws, "hzb");
  } catch (const automation::AutomationError& e) {
    description = e.description();
  }
  EXPECT_NE(description.find("Sheet1:7: boom"), std::string::npos) << description;
  // A name that is neither a member nor a macro, or a macro of another sheet's module, gives
  // unknown_name.
  EXPECT_EQ(error_of([&] { call(ws, "zzb"); }), automation::status_text(automation::codes::unknown_name));
  EXPECT_EQ(error_of([&] { call(sheet("Sheet2"), "jxms"); }), automation::status_text(automation::codes::unknown_name));
  EXPECT_EQ(show(get(ws, "Name")), show("Sheet1"));  // members come before macros
}

TEST_F(EventsTest, ThisWorkbookIsTheWorkbookOfTheRunningMacro) {
  auto other = std::make_unique<engine::Workbook>();
  other->add_sheet("Other");
  // The newly opened workbook becomes active. Outside a macro, ThisWorkbook reads the same
  // workbook.
  app->open_workbook(std::move(other), {"other.wb", "", false});
  EXPECT_EQ(show(get(get(app, "ActiveWorkbook"), "Name")), show("other.wb"));
  EXPECT_EQ(show(get(get(app, "ThisWorkbook"), "Name")), show("other.wb"));

  std::string seen;
  runner->define("Sheet1", "Worksheet_Change", [&](std::span<const Variant>) {
    seen = automation::to_text(get(get(app, "ThisWorkbook"), "Name")) + " / " +
           automation::to_text(get(get(app, "ActiveWorkbook"), "Name"));
    return MacroOutcome{};
  });
  put(get(get(book, "Worksheets", "Sheet1"), "Range", "a1"), "Value", 1.0);
  // Inside Sheet1's macro, ThisWorkbook is the macro's own workbook, while ActiveWorkbook stays
  // other.wb.
  EXPECT_EQ(seen, "book.wb / other.wb");
}

TEST_F(EventsTest, WorkbookOpenRunsAfterOpening) {
  auto fresh = std::make_shared<FakeRunner>();
  std::string seen;
  fresh->define("ThisWorkbook", "Workbook_Open", [&](std::span<const Variant>) {
    seen = automation::to_text(get(get(app, "ThisWorkbook"), "Name"));
    return MacroOutcome{};
  });
  // The runner factory returns `runner` when it is called, so swapping it before opening gives the
  // new workbook the fresh runner.
  runner = fresh;
  auto model = std::make_unique<engine::Workbook>();
  model->add_sheet("S");
  app->open_workbook(std::move(model), {"opened.wb", "", false});
  EXPECT_EQ(seen, "opened.wb");
  ASSERT_EQ(fresh->calls.size(), 1u);

  put(app, "EnableEvents", false);
  auto quiet = std::make_unique<engine::Workbook>();
  quiet->add_sheet("S");
  app->open_workbook(std::move(quiet), {"quiet.wb", "", false});
  // With events off, opening a workbook does not run Workbook_Open, so the call count stays at
  // one.
  EXPECT_EQ(fresh->calls.size(), 1u);
}

TEST_F(EventsTest, AClosedWorkbookDisconnectsItsObjects) {
  const Variant r = range("a1");
  call(book, "Close");
  EXPECT_EQ(show(get(get(app, "Workbooks"), "Count")), show(std::int32_t{0}));
  // A range taken before Close now fails as disconnected, and looking up sheets through the
  // application gives 1004.
  EXPECT_EQ(error_of([&] { get(r, "Value"); }), automation::status_text(automation::codes::disconnected));
  EXPECT_EQ(error_of([&] { get(app, "Worksheets", "Sheet1"); }), error_1004);
}

}  // namespace
}  // namespace sheethost::objects::testing
