/*
 * Implements the chart objects over the engine charts a sheet stores. The chain runs from
 * ChartObjects to ChartObject and Chart, then through SeriesCollection and Axes to Series and
 * Border. Objects hold positions, not engine records: ChartRef is a sheet and a chart index, and
 * Series adds a series index. Each member call looks the record up again and raises "no longer
 * exists" when the position is gone. Setters check their values with palette_index and
 * series_source before storing.
 */
#include "objects/chart_objects.h"

#include "automation/conversion.h"
#include "objects/names.h"
#include "objects/range.h"
#include "objects/range_address.h"

namespace sheethost::objects {

using automation::to_bool;
using automation::to_double;
using automation::to_int32;

namespace {

// The place of an item named or numbered (from 1) by `index` among `count`
// items; error 9 when there is none.
template <class NameOf>
std::size_t find_item(const Variant& index, std::size_t count, NameOf name_of, std::string_view what) {
  // A text index is always taken as a name, even "2". The first name that matches wins.
  if (index.kind() == Variant::Kind::text) {
    for (std::size_t i = 0; i < count; ++i)
      if (same_name(name_of(i), index.as_text())) return i;
    fail(subscript_out_of_range, "there is no " + std::string(what) + " named '" + index.as_text() + "'");
  }
  const std::int32_t n = to_int32(index);
  // Items count from 1. With 3 items, index 3 gives position 2, while 0 or 4 fail with error 9.
  if (n < 1 || static_cast<std::size_t>(n) > count)
    fail(subscript_out_of_range, std::string(what) + " " + std::to_string(n) + " does not exist");
  return static_cast<std::size_t>(n - 1);
}

std::int32_t palette_index(const Variant& v) {
  const std::int32_t index = to_int32(v);
  // Only the palette range and the two named special values are accepted; anything else fails.
  if (index == engine::color_index_automatic || index == engine::color_index_none ||
      (index >= 1 && index <= engine::Palette::size))
    return index;
  fail("colour index " + std::to_string(index) + " is neither 1 to 56, automatic (-4105) nor none (-4142)");
}

// A series source as a range text: a text is kept as given, a Range becomes
// "=Sheet!$A$2:$A$50".
std::string series_source(const Variant& v) {
  // A text source is stored without being checked.
  if (v.kind() == Variant::Kind::text) return v.as_text();
  const Range* range = as_range(v);
  if (!range) fail("a series takes its values from a Range or a range text");
  // A multi-area range is refused, since a source text names one area.
  if (range->areas().size() != 1) fail("a series takes its values from one area");
  std::string source = "=";
  source += quote_sheet_name(range->sheet().sheet().name());
  source += '!';
  source += format_area(range->first_area());
  return source;
}

// An unset bound reads as Empty.
Variant optional_bound(const std::optional<double>& b) { return b ? Variant(*b) : Variant(); }

}  // namespace

engine::ChartObject& ChartRef::get() const {
  auto& charts = sheet.sheet().objects().charts;
  // Lookup is by position, so after an earlier chart is removed the same index names the chart
  // that moved into its place.
  if (chart >= charts.size()) fail("the chart no longer exists");
  return charts[chart];
}

Variant ChartObjects::item(const SheetRef& sheet, const Variant& index) {
  const auto& charts = sheet.sheet().objects().charts;
  // Charts are found by their name or by their 1-based position.
  const std::size_t i = find_item(index, charts.size(), [&](std::size_t k) { return charts[k].name; }, "chart");
  return std::make_shared<ChartObject>(ChartRef{sheet, i});
}

const automation::MemberTable<ChartObjects>& ChartObjects::members() {
  static const automation::MemberTable<ChartObjects> table{
      member<ChartObjects>("Item(Index)", automation::dispid_value, get,
                           [](ChartObjects& c, const Args& a) { return item(c.sheet_, a[0]); }),
      member<ChartObjects>("Count", 1, get, [](ChartObjects& c, const Args&) -> Variant {
        return static_cast<std::int32_t>(c.sheet_.sheet().objects().charts.size());
      }),
  };
  return table;
}

const automation::MemberTable<ChartObject>& ChartObject::members() {
  static const automation::MemberTable<ChartObject> table{
      member<ChartObject>("Name", 1, get, [](ChartObject& c, const Args&) -> Variant { return c.chart_.get().name; }),
      member<ChartObject>("Chart", 2, get, [](ChartObject& c, const Args&) -> Variant {
        // Called only so that a removed chart fails here, before a Chart is handed out.
        c.chart_.get();
        return std::make_shared<Chart>(c.chart_);
      }),
  };
  return table;
}

const automation::MemberTable<Chart>& Chart::members() {
  static const automation::MemberTable<Chart> table{
      member<Chart>("SeriesCollection([Index])", 1, get,
                    [](Chart& c, const Args& a) -> Variant {
                      if (a.given(0)) return SeriesCollection::item(c.chart_, a[0]);
                      return std::make_shared<SeriesCollection>(c.chart_);
                    }),
      member<Chart>("Axes(Type, [AxisGroup])", 2, get,
                    [](Chart& c, const Args& a) -> Variant {
                      const std::int32_t type = to_int32(a[0]);
                      // Type 1 is the x axis and type 2 the y axis; type == 1 selects between them
                      // below.
                      if (type != 1 && type != 2) fail("axis type " + std::to_string(type) + " is neither 1 nor 2");
                      // An AxisGroup other than 1 is refused.
                      if (a.given(1) && to_int32(a[1]) != 1) fail("a chart here has only the primary axes");
                      return std::make_shared<Axis>(c.chart_, type == 1);
                    }),
  };
  return table;
}

Variant SeriesCollection::item(const ChartRef& chart, const Variant& index) {
  const auto& series = chart.get().series;
  const std::size_t i = find_item(index, series.size(), [&](std::size_t k) { return series[k].name; }, "series");
  return std::make_shared<Series>(chart, i);
}

const automation::MemberTable<SeriesCollection>& SeriesCollection::members() {
  static const automation::MemberTable<SeriesCollection> table{
      member<SeriesCollection>("Item(Index)", automation::dispid_value, get,
                               [](SeriesCollection& s, const Args& a) { return item(s.chart_, a[0]); }),
      member<SeriesCollection>("Count", 1, get, [](SeriesCollection& s, const Args&) -> Variant {
        return static_cast<std::int32_t>(s.chart_.get().series.size());
      }),
  };
  return table;
}

engine::ChartSeries& Series::get() const {
  auto& series = chart_.get().series;
  // Checked on each access for the same reason as ChartRef::get.
  if (series_ >= series.size()) fail("the series no longer exists");
  return series[series_];
}

const automation::MemberTable<Series>& Series::members() {
  static const automation::MemberTable<Series> table{
      member<Series>("Name", 1, objects::get, [](Series& s, const Args&) -> Variant { return s.get().name; }),
      member<Series>("Values", 2, objects::get, [](Series& s, const Args&) -> Variant { return s.get().y_values; }),
      member<Series>("Values", 2, put,
                     [](Series& s, const Args& a) -> Variant {
                       s.get().y_values = series_source(a.value());
                       return {};
                     }),
      member<Series>("XValues", 3, objects::get, [](Series& s, const Args&) -> Variant { return s.get().x_values; }),
      member<Series>("XValues", 3, put,
                     [](Series& s, const Args& a) -> Variant {
                       s.get().x_values = series_source(a.value());
                       return {};
                     }),
      member<Series>("Border", 4, objects::get,
                     [](Series& s, const Args&) -> Variant {
                       // Fails early if the series is gone. The Border then holds its own Series
                       // for the same chart and position.
                       s.get();
                       return std::make_shared<Border>(std::make_shared<Series>(s.chart_, s.series_));
                     }),
      member<Series>("MarkerBackgroundColorIndex", 5, objects::get,
                     [](Series& s, const Args&) -> Variant {
                       return static_cast<std::int32_t>(s.get().marker_background_color_index);
                     }),
      member<Series>("MarkerBackgroundColorIndex", 5, put,
                     [](Series& s, const Args& a) -> Variant {
                       // The index is validated before it is stored, so a bad value leaves the
                       // series unchanged.
                       s.get().marker_background_color_index = palette_index(a.value());
                       return {};
                     }),
      member<Series>("MarkerForegroundColorIndex", 6, objects::get,
                     [](Series& s, const Args&) -> Variant {
                       return static_cast<std::int32_t>(s.get().marker_foreground_color_index);
                     }),
      member<Series>("MarkerForegroundColorIndex", 6, put,
                     [](Series& s, const Args& a) -> Variant {
                       s.get().marker_foreground_color_index = palette_index(a.value());
                       return {};
                     }),
  };
  return table;
}

const automation::MemberTable<Border>& Border::members() {
  static const automation::MemberTable<Border> table{
      member<Border>("ColorIndex", 1, get,
                     [](Border& b, const Args&) -> Variant {
                       return static_cast<std::int32_t>(b.series_->get().border_color_index);
                     }),
      member<Border>("ColorIndex", 1, put,
                     [](Border& b, const Args& a) -> Variant {
                       // Uses the same check as the marker colours.
                       b.series_->get().border_color_index = palette_index(a.value());
                       return {};
                     }),
  };
  return table;
}

engine::AxisBounds& Axis::bounds() const {
  engine::ChartObject& chart = chart_.get();
  // The flag given by Axes picks the x or the y bounds of the chart.
  return x_axis_ ? chart.x_axis : chart.y_axis;
}

const automation::MemberTable<Axis>& Axis::members() {
  static const automation::MemberTable<Axis> table{
      member<Axis>("MinimumScale", 1, get, [](Axis& x, const Args&) { return optional_bound(x.bounds().minimum); }),
      member<Axis>("MinimumScale", 1, put,
                   [](Axis& x, const Args& a) -> Variant {
                     // Setting a bound fixes it, so the matching IsAuto then reads False.
                     x.bounds().minimum = to_double(a.value());
                     return {};
                   }),
      member<Axis>("MaximumScale", 2, get, [](Axis& x, const Args&) { return optional_bound(x.bounds().maximum); }),
      member<Axis>("MaximumScale", 2, put,
                   [](Axis& x, const Args& a) -> Variant {
                     x.bounds().maximum = to_double(a.value());
                     return {};
                   }),
      member<Axis>("MinimumScaleIsAuto", 3, get,
                   [](Axis& x, const Args&) -> Variant { return !x.bounds().minimum.has_value(); }),
      member<Axis>("MinimumScaleIsAuto", 3, put,
                   [](Axis& x, const Args& a) -> Variant {
                     // True clears the bound. False is a no-op on a fixed bound, and fails when
                     // the bound is unset because there is no value to fix.
                     if (to_bool(a.value())) x.bounds().minimum.reset();
                     else if (!x.bounds().minimum) fail("set MinimumScale to fix the bound");
                     return {};
                   }),
      member<Axis>("MaximumScaleIsAuto", 4, get,
                   [](Axis& x, const Args&) -> Variant { return !x.bounds().maximum.has_value(); }),
      member<Axis>("MaximumScaleIsAuto", 4, put,
                   [](Axis& x, const Args& a) -> Variant {
                     // Follows the same rule as MinimumScaleIsAuto, for the upper bound.
                     if (to_bool(a.value())) x.bounds().maximum.reset();
                     else if (!x.bounds().maximum) fail("set MaximumScale to fix the bound");
                     return {};
                   }),
  };
  return table;
}

}  // namespace sheethost::objects
