// The typed host facade against the host's own object model: each operation
// reaches the member it names, with its named arguments, and dispatch ids are
// asked for once per kind of object (once per worksheet).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "automation/conversion.h"
#include "automation/member_table.h"
#include "core/host_application.h"
#include "file/workbook_file.h"
#include "host_fixture.h"

namespace vek::testing {
namespace {

using automation::get;
using automation::InvokeKind;

// The base SetUp must run first: it registers the host in the running-object table, where
// running() finds it.
class HostFacade : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    host_app = host::Application::running();
    fangcheng = host_app.this_workbook().worksheets("fangcheng");
  }

  host::Application host_app;
  host::Worksheet fangcheng;
};

// Each switch is checked from both sides: app-> reads the host's own state, host_app reads it back
// through the facade.
TEST_F(HostFacade, ApplicationSwitchesReachTheHost) {
  host_app.set_enable_events(false);
  host_app.set_screen_updating(false);
  host_app.set_enable_cancel_key(0);
  EXPECT_FALSE(app->enable_events());
  EXPECT_FALSE(app->screen_updating());
  EXPECT_EQ(app->enable_cancel_key(), 0);
  EXPECT_FALSE(host_app.enable_events());
  EXPECT_FALSE(host_app.screen_updating());
  EXPECT_EQ(host_app.enable_cancel_key(), 0);
  host_app.set_enable_events(true);
  host_app.set_screen_updating(true);
  host_app.set_enable_cancel_key(2);
  EXPECT_TRUE(app->enable_events());
  EXPECT_TRUE(app->screen_updating());
  EXPECT_EQ(app->enable_cancel_key(), 2);
  host_app.set_visible(true);
  EXPECT_TRUE(app->visible());
  // Outside a cell function Volatile is accepted and does nothing.
  EXPECT_NO_THROW(host_app.set_volatile(true));
}

TEST_F(HostFacade, WorkbooksAndWorksheetsAreFoundByName) {
  fangcheng.range("a1").set_value("this one");
  // The application's Worksheets reaches the active workbook's sheet, and the name matches without
  // regard to case.
  EXPECT_EQ(host_app.worksheets("FANGCHENG").range("a1").value(), Variant("this one"));
  // A missing sheet raises the status of runtime error 9.
  EXPECT_EQ(error_of([&] { host_app.this_workbook().worksheets("nosuchsheet"); }),
            automation::status_text(automation::runtime_error_status(9)));

  // The process id keeps parallel test runs from sharing the directory.
  const auto dir = std::filesystem::temp_directory_path() / ("vek-facade-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    engine::Workbook sealed;
    sealed.add_sheet("daishu").set_value(*engine::parse_cell("e3"), engine::Value::number(6.0));
    sheethost::file::save(sealed, dir / "sealed.wb", "5217Qwn4093");
  }
  // Only that a wrong password raises is checked, not which status.
  EXPECT_NE(error_of([&] { host_app.workbooks().open((dir / "sealed.wb").string(), "wrong"); }), "no error");
  const host::Workbook opened = host_app.workbooks().open((dir / "sealed.wb").string(), "5217Qwn4093");
  EXPECT_EQ(opened.worksheets("daishu").range("e3").value(), Variant(6.0));
  std::filesystem::remove_all(dir);
}

TEST_F(HostFacade, RangesWriteReadAndFill) {
  const host::Range a1 = fangcheng.range("A1");
  a1.set_value(2.0);
  // Filling b1:b3 shifts the relative reference row by row: b3 gets =A3*3, and b1 is 2*3 = 6.
  fangcheng.range("b1:b3").set_formula("=A1*3");
  EXPECT_EQ(value("fangcheng", "b1"), Variant(6.0));
  EXPECT_EQ(fangcheng.range("b3").formula(), Variant("=A3*3"));
  EXPECT_EQ(fangcheng.cells(1, 2).value(), Variant(6.0));
  // Corners a1 and b3 span 3 rows by 2 columns, 6 cells; the union "a1,c3" counts 2.
  EXPECT_EQ(fangcheng.range(fangcheng.cells(1, 1), fangcheng.cells(3, 2)).count(), 6);
  EXPECT_EQ(fangcheng.range("a1,c3").count(), 2);

  // The facade's value of a multi-cell range equals the array the host itself returns.
  automation::Array block = automation::get(range("fangcheng", "a1:b1"), "Value").as_array();
  EXPECT_EQ(fangcheng.range("a1:b1").value(), Variant(block));

  // A formula the host refuses raises in the writing call and leaves the cell.
  EXPECT_EQ(error_of([&] { a1.set_formula("=1+"); }), automation::status_text(automation::codes::application_defined));
  EXPECT_EQ(a1.value(), Variant(2.0));

  fangcheng.range("c1").set_value(1.0 / 3.0);
  // One third shows as "1/3" under this fraction format, so text() reads the displayed text, not
  // the value.
  engine_sheet("fangcheng").set_number_format(*engine::parse_area("c1"), "# ?/?");
  EXPECT_EQ(fangcheng.range("c1").text(), "1/3");

  engine_sheet("fangcheng").set_number_format(*engine::parse_area("a1"), "0.00");
  // clear_contents removes the value but keeps the number format, so 4 later shows as "4.00".
  a1.clear_contents();
  EXPECT_EQ(a1.value(), Variant());
  a1.set_value(4.0);
  EXPECT_EQ(a1.text(), "4.00");  // the format stayed
}

TEST_F(HostFacade, CopyPasteSortAndGoalSeek) {
  fangcheng.range("a1").set_value(3.0);
  fangcheng.range("b1").set_formula("=A1*2");
  // paste_special shifts relative references: =A1*2 copied from b1 lands in b5 as =A5*2, giving
  // 3*2 = 6.
  fangcheng.range("a1:b1").copy();
  fangcheng.range("a5").paste_special();
  EXPECT_EQ(fangcheng.range("b5").formula(), Variant("=A5*2"));
  EXPECT_EQ(value("fangcheng", "b5"), Variant(6.0));

  fangcheng.range("d1").set_value(1.0);
  fangcheng.range("d3").set_value(3.0);
  fangcheng.range("d4").set_value(2.0);
  host::SortOptions by_d;
  by_d.key1 = fangcheng.range("d1").variant();
  by_d.order1 = 2;
  by_d.header = 2;
  // From 1, empty, 3, 2 in d1:d4 these options give 3, 2, 1, empty: d1 is sorted with the rest,
  // largest first, the empty cell last.
  fangcheng.range("d1:d4").sort(by_d);
  const Variant expected[] = {3.0, 2.0, 1.0, Variant()};
  for (int row = 1; row <= 4; ++row)
    EXPECT_EQ(fangcheng.cells(row, 4).value(), expected[row - 1]) << "row " << row;

  fangcheng.range("ad4").set_value(0.2);
  fangcheng.range("ae4").set_formula("=ad4^2-2");
  // Starting from 0.2, ad4 is moved until ad4^2-2 is 0, near √2 ≈ 1.414; ad5^2+1 never reaches 0,
  // so the second seek reports false.
  EXPECT_TRUE(fangcheng.range("ae4").goal_seek(0, fangcheng.range("ad4")));
  EXPECT_NEAR(automation::to_double(fangcheng.range("ad4").value()), std::sqrt(2.0), 1e-3);
  fangcheng.range("ae5").set_formula("=ad5^2+1");
  EXPECT_FALSE(fangcheng.range("ae5").goal_seek(0, fangcheng.range("ad5")));
}

TEST_F(HostFacade, FontsAndCharacters) {
  const host::Range g5 = fangcheng.range("g5");
  g5.set_value("x12=");
  g5.font().set_size(14);
  g5.font().set_color_index(3);
  // In "x12=" characters 2 and 3 (the digits) go subscript and character 4, the "=", superscript.
  g5.characters(2, 2).font().set_subscript(true);
  g5.characters(4, 1).font().set_superscript(true);
  EXPECT_EQ(g5.font().size(), Variant(14.0));
  EXPECT_EQ(g5.font().color_index(), Variant(3));
  // The cell's characters differ, so the whole cell's Subscript reads Empty.
  EXPECT_EQ(g5.font().subscript(), Variant());
  EXPECT_EQ(g5.characters(2, 2).font().subscript(), Variant(true));
  EXPECT_EQ(g5.characters(1, 1).font().subscript(), Variant(false));
  EXPECT_EQ(g5.characters(4, 1).font().superscript(), Variant(true));
  // A span of characters reports the size set on the whole cell.
  EXPECT_EQ(g5.characters(2, 1).font().size(), Variant(14.0));
}

TEST_F(HostFacade, ProtectionControlsChartsAndSheetMacros) {
  const host::Worksheet tuxiang = host_app.this_workbook().worksheets("tuxiang");
  tuxiang.protect("qtKestrel-pass-7Q2z", true);
  // Protection opened with true for code writes lets code change cells; with false the same write
  // raises.
  EXPECT_NO_THROW(tuxiang.range("n1").set_value(1.0));  // code may still write
  EXPECT_EQ(get(sheet("tuxiang"), "ProtectionMode"), Variant(true));
  tuxiang.protect("qtKestrel-pass-7Q2z", false);
  EXPECT_NE(error_of([&] { tuxiang.range("n1").set_value(2.0); }), "no error");
  EXPECT_NE(error_of([&] { tuxiang.unprotect("wrong"); }), "no error");
  tuxiang.unprotect("qtKestrel-pass-7Q2z");
  EXPECT_NO_THROW(tuxiang.range("n1").set_value(2.0));

  // Controls and charts are put straight into the engine sheet, so the facade's reads and writes
  // can be checked against the model itself.
  auto& objects = engine_sheet("tuxiang").objects();
  engine::FormControl option;
  option.name = "OptionButton1";
  option.kind = engine::FormControl::Kind::option_button;
  engine::FormControl check;
  check.name = "CheckBox1";
  check.value = true;
  engine::ChartObject chart;
  chart.name = "Chart 13";
  chart.series.resize(2);
  objects.controls = {option, check};
  objects.charts = {chart};
  EXPECT_EQ(tuxiang.control("CheckBox1").value(), Variant(true));
  tuxiang.control("OptionButton1").set_value(true);
  EXPECT_TRUE(objects.controls[0].value);

  // Series are numbered from 1: series(2) is series[1] in the model, and series[0] keeps the
  // automatic color.
  const host::Series second = tuxiang.chart_object("Chart 13").chart().series(2);
  second.set_border_color_index(3);
  second.set_marker_background_color_index(5);
  second.set_marker_foreground_color_index(7);
  EXPECT_EQ(objects.charts[0].series[1].border_color_index, 3);
  EXPECT_EQ(objects.charts[0].series[1].marker_background_color_index, 5);
  EXPECT_EQ(objects.charts[0].series[1].marker_foreground_color_index, 7);
  EXPECT_EQ(second.border_color_index(), Variant(3));
  EXPECT_EQ(second.marker_background_color_index(), Variant(5));
  EXPECT_EQ(second.marker_foreground_color_index(), Variant(7));
  EXPECT_EQ(objects.charts[0].series[0].border_color_index, engine::color_index_automatic);

  int runs = 0;
  // run_macro("jxms") on the tuxiang sheet reaches the key "tuxiang.jxms", so the sheet's name
  // serves as the module.
  macros->functions["tuxiang.jxms"] = [&] {
    ++runs;
    return Variant("done");
  };
  EXPECT_EQ(tuxiang.run_macro("jxms"), Variant("done"));
  EXPECT_EQ(runs, 1);
  tuxiang.activate();
  EXPECT_EQ(get(get(app, "ActiveSheet"), "Name"), Variant("tuxiang"));
}

TEST_F(HostFacade, WorksheetFunctionsOverRangesAndValues) {
  const host::WorksheetFunction f = host_app.worksheet_function();
  fangcheng.range("b5").set_value("2x+3y=12");
  fangcheng.range("b6").set_value(4.0);
  fangcheng.range("b7").set_formula("=1/0");
  // b5:b9 holds text, a number, an error and two empty cells: CountA gives 3, Count 1; the extra
  // "text" argument adds one to b5:b6's 2, making 3.
  EXPECT_EQ(f.count_a(fangcheng.range("b5:b9")), 3);
  EXPECT_EQ(f.count(fangcheng.range("b5:b9")), 1);
  EXPECT_EQ(f.count_a(fangcheng.range("b5:b6"), Variant("text")), 3);
  EXPECT_TRUE(f.is_number(fangcheng.range("b6")));
  EXPECT_FALSE(f.is_number(fangcheng.range("b5")));
  EXPECT_TRUE(f.is_error(fangcheng.range("b7")));
  EXPECT_FALSE(f.is_error(Variant(1.0)));
  EXPECT_EQ(f.substitute(fangcheng.range("b5").value(), "y", "b51"), "2x+3b51=12");
}

TEST_F(HostFacade, AnEmptyReferenceIsAnObjectRequired) {
  const std::string object_required = automation::status_text(automation::codes::object_required);
  // A default-constructed facade object holds no host object, so any use raises object_required.
  EXPECT_EQ(error_of([] { host::Worksheet().range("a1"); }), object_required);
  EXPECT_EQ(error_of([] { host::Application().set_enable_events(false); }), object_required);
  EXPECT_TRUE(host::Range().empty());
  EXPECT_EQ(host::Range().variant(), Variant(std::shared_ptr<automation::Dispatch>()));
  // With no host announced there is nothing to bind to, and none is started.
  automation::revoke_active(cookie);
  EXPECT_EQ(error_of([] { host::Application::running(); }),
            automation::status_text(automation::codes::operation_unavailable));
  cookie = automation::register_active("Excel.Application", app);
}

// A host double that counts how often each object is asked for a dispatch id.
struct Counts {
  int application = 0;
  int worksheet = 0;
  int range = 0;
};

// Has only a Value put, and counts into the Counts it shares with the sheet that made it.
class CountingRange : public automation::TableDispatch<CountingRange> {
 public:
  explicit CountingRange(Counts& counts) : counts_(counts) {}
  static const automation::MemberTable<CountingRange>& members() {
    static const automation::MemberTable<CountingRange> table{
        {"Value", 0, InvokeKind::property_put, [](CountingRange&, const automation::Args&) { return Variant(); }},
    };
    return table;
  }
  automation::DispId id_of_name(std::string_view name) override {
    ++counts_.range;
    return TableDispatch::id_of_name(name);
  }

 private:
  Counts& counts_;
};

// Each Range call returns a new CountingRange, so a range count of 1 means ids are cached per kind
// of object, not per object.
class CountingSheet : public automation::TableDispatch<CountingSheet> {
 public:
  explicit CountingSheet(Counts& counts) : counts_(counts) {}
  static const automation::MemberTable<CountingSheet>& members() {
    static const automation::MemberTable<CountingSheet> table{
        {"Range(Cell1, [Cell2])", 1, InvokeKind::property_get,
         [](CountingSheet& s, const automation::Args&) { return Variant(std::make_shared<CountingRange>(s.counts_)); }},
    };
    return table;
  }
  automation::DispId id_of_name(std::string_view name) override {
    ++counts_.worksheet;
    return TableDispatch::id_of_name(name);
  }

 private:
  Counts& counts_;
};

// Owns the counts; each Worksheets call returns a new CountingSheet sharing them.
class CountingApplication : public automation::TableDispatch<CountingApplication> {
 public:
  static const automation::MemberTable<CountingApplication>& members() {
    static const automation::MemberTable<CountingApplication> table{
        {"Worksheets(Index)", 1, InvokeKind::property_get,
         [](CountingApplication& a, const automation::Args&) { return Variant(std::make_shared<CountingSheet>(a.counts)); }},
    };
    return table;
  }
  automation::DispId id_of_name(std::string_view name) override {
    ++counts.application;
    return TableDispatch::id_of_name(name);
  }
  Counts counts;
};

TEST(HostFacadeIds, AskedOncePerKindOfObjectAndOncePerWorksheet) {
  const auto double_app = std::make_shared<CountingApplication>();
  const host::Application facade(Variant{double_app});
  const host::Worksheet first = facade.worksheets("fangcheng");
  const host::Worksheet second = facade.worksheets("budengshi");
  // Two worksheets times three writes reach six distinct range objects.
  for (int i = 0; i < 3; ++i) {
    first.range("b5").set_value(i);
    second.range("b5").set_value(i);
  }
  const Counts& c = double_app->counts;
  EXPECT_EQ(c.application, 1) << "Worksheets";
  // Range is asked once per worksheet facade, while Value is asked once for all six ranges.
  EXPECT_EQ(c.worksheet, 2) << "Range, once for each worksheet";
  EXPECT_EQ(c.range, 1) << "Value, once for all six ranges";

  // Another reference to the host starts with caches of its own.
  host::Application(Variant{double_app}).worksheets("fangcheng");
  // A fresh facade over the same host starts with empty caches, so Worksheets is asked again.
  EXPECT_EQ(c.application, 2);
}

}  // namespace
}  // namespace vek::testing
