// Charts and form controls of a sheet.
#include <gtest/gtest.h>

#include "object_test_support.h"

namespace sheethost::objects::testing {
namespace {

class SheetObjectsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    engine::SheetObjects& objects = engine_sheet().objects();
    engine::ChartObject chart;
    chart.name = "Chart 13";
    // Series "g" keeps default sources and colours, and the y axis gets only a maximum, so its
    // minimum stays automatic.
    chart.series.resize(2);
    chart.series[0].name = "f";
    chart.series[0].x_values = "=Sheet1!$A$2:$A$50";
    chart.series[0].y_values = "=Sheet1!$B$2:$B$50";
    chart.series[1].name = "g";
    chart.y_axis.maximum = 10;
    objects.charts.push_back(chart);
    using Kind = engine::FormControl::Kind;
    // Controls are appended in call order, and the "after" strings in the tests list values in
    // that order.
    const auto control = [&](const char* name, Kind kind, const char* caption, const char* group, bool value) {
      engine::FormControl c;
      c.name = name;
      c.kind = kind;
      c.caption = caption;
      c.group_name = group;
      c.value = value;
      objects.controls.push_back(c);
    };
    // OptionButton1 and OptionButton2 share the empty group name, while OptionButton3 is alone in
    // "other".
    control("OptionButton1", Kind::option_button, "a", "", true);
    control("OptionButton2", Kind::option_button, "b", "", false);
    control("OptionButton3", Kind::option_button, "c", "other", false);
    control("CheckBox1", Kind::check_box, "grid", "", false);
  }

  // Reads the engine's objects directly, so a test can check that a write through dispatch reached
  // the engine.
  const engine::ChartSeries& series(std::size_t i) { return engine_sheet().objects().charts[0].series[i]; }
  // The chart is looked up as "chart 13", so ChartObjects names match regardless of case.
  Variant chart() { return get(get(sheet(), "ChartObjects", "chart 13"), "Chart"); }
};

TEST_F(SheetObjectsTest, ChartSeriesColoursAndSources) {
  const Variant first = get(chart(), "SeriesCollection", 1);
  put(get(first, "Border"), "ColorIndex", 3);
  // -4142 is stored as engine::color_index_none.
  put(first, "MarkerBackgroundColorIndex", -4142);
  put(first, "MarkerForegroundColorIndex", 5);
  EXPECT_EQ(series(0).border_color_index, 3);
  EXPECT_EQ(series(0).marker_background_color_index, engine::color_index_none);
  EXPECT_EQ(show(get(get(first, "Border"), "ColorIndex")), show(std::int32_t{3}));
  // Series names match regardless of case, and a never-set marker colour reads -4105.
  EXPECT_EQ(show(get(get(chart(), "SeriesCollection", "G"), "MarkerForegroundColorIndex")), show(std::int32_t{-4105}));
  EXPECT_EQ(show(get(first, "Values")), show("=Sheet1!$B$2:$B$50"));

  // A Range given as Values is stored as an absolute, sheet-qualified reference text.
  put(first, "Values", range("c2:c9"));
  put(first, "XValues", "=Sheet1!$D$2:$D$9");
  EXPECT_EQ(series(0).y_values, "=Sheet1!$C$2:$C$9");
  EXPECT_EQ(series(0).x_values, "=Sheet1!$D$2:$D$9");

  // Axes(2) is the y axis. MinimumScaleIsAuto reads true because only the maximum was set. Setting
  // MaximumScaleIsAuto clears the stored maximum.
  const Variant y = get(chart(), "Axes", 2);
  EXPECT_EQ(show(get(y, "MaximumScale")), show(10.0));
  EXPECT_EQ(show(get(y, "MinimumScaleIsAuto")), show(true));
  put(y, "MinimumScale", -2.5);
  put(y, "MaximumScaleIsAuto", true);
  EXPECT_EQ(engine_sheet().objects().charts[0].y_axis.minimum, -2.5);
  EXPECT_FALSE(engine_sheet().objects().charts[0].y_axis.maximum.has_value());

  EXPECT_EQ(show(get(get(sheet(), "ChartObjects"), "Count")), show(std::int32_t{1}));
  EXPECT_EQ(show(get(get(chart(), "SeriesCollection"), "Count")), show(std::int32_t{2}));
  const std::string subscript = automation::status_text(automation::runtime_error_status(9));
  // A missing chart name or series 3 of two raises error 9, while colour 57 and Axes(3) raise
  // 1004.
  EXPECT_EQ(error_of([&] { get(sheet(), "ChartObjects", "Chart 1"); }), subscript);
  EXPECT_EQ(error_of([&] { get(chart(), "SeriesCollection", 3); }), subscript);
  EXPECT_EQ(error_of([&] { put(get(first, "Border"), "ColorIndex", 57); }), error_1004);
  EXPECT_EQ(error_of([&] { get(chart(), "Axes", 3); }), error_1004);
}

TEST_F(SheetObjectsTest, ControlsAreMembersOfTheirSheet) {
  const Variant ws = sheet();
  EXPECT_EQ(show(get(get(ws, "OptionButton1"), "Value")), show(true));
  // The sheet resolves control names as its own properties, matching regardless of case.
  EXPECT_EQ(automation::target(ws).member_shape(automation::target(ws).id_of_name("checkbox1")),
            automation::MemberShape::property);

  struct Case {
    const char* control;
    Variant value;
    const char* after;  // OptionButton1..3, CheckBox1
  };
  // Setting OptionButton2 clears OptionButton1 in the shared empty group. OptionButton3 is in
  // another group and leaves 2 set. An integer 1 also sets a button. CheckBox1 takes true or int16
  // -1 as on and -4146 or 0 as off.
  const Case cases[] = {
      {"OptionButton2", true, "0 1 0 0"},
      {"OptionButton3", true, "0 1 1 0"},  // another group
      {"OptionButton1", 1, "1 0 1 0"},
      {"CheckBox1", true, "1 0 1 1"},
      {"checkbox1", -4146, "1 0 1 0"},
      {"CheckBox1", std::int16_t{-1}, "1 0 1 1"},
      {"CheckBox1", 0, "1 0 1 0"},
  };
  for (const Case& c : cases) {
    put(get(ws, c.control), "Value", c.value);
    std::string after;
    for (const engine::FormControl& control : engine_sheet().objects().controls) {
      if (!after.empty()) after += ' ';
      after += control.value ? '1' : '0';
    }
    EXPECT_EQ(after, c.after) << c.control << " = " << show(c.value);
  }
  // A check box value of 2 is refused with 1004.
  EXPECT_EQ(error_of([&] { put(get(ws, "CheckBox1"), "Value", 2); }), error_1004);
  EXPECT_EQ(show(get(get(ws, "CheckBox1"), "Caption")), show("grid"));
}

}  // namespace
}  // namespace sheethost::objects::testing
