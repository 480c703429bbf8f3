// The charts embedded in a sheet, over the engine's chart records.
//
//   sheet.ChartObjects("Chart 13").Chart.SeriesCollection(1).Border.ColorIndex = 3
//
// ChartObjects: Item(Index) (default; a name, ignoring case, or a number from
// 1), Count. ChartObject: Name, Chart. Chart: SeriesCollection([Index]),
// Axes(Type) (1 the category or x axis, 2 the value or y axis).
// SeriesCollection: Item(Index) (default), Count. Series: Name, Values and
// XValues (range texts such as "=tuxiang!$A$2:$A$50"; a Range may be
// assigned), Border, MarkerBackgroundColorIndex, MarkerForegroundColorIndex.
// Border: ColorIndex. Axis: MinimumScale, MaximumScale (Empty while chosen
// automatically), MinimumScaleIsAuto, MaximumScaleIsAuto.
//
// Colour indexes are 1..56 into the workbook's palette, -4105 automatic or
// -4142 none (no marker fill).
#pragma once

#include <cstddef>

#include "objects/host_object.h"
#include "objects/workbook.h"

namespace sheethost::objects {

// A chart of a sheet, by its place in the sheet's list; raises 1004 when it
// has gone.
struct ChartRef {
  SheetRef sheet;
  std::size_t chart = 0;
  engine::ChartObject& get() const;
};

class ChartObjects final : public HostObject<ChartObjects> {
 public:
  static constexpr std::string_view class_name = "ChartObjects";
  static const automation::MemberTable<ChartObjects>& members();
  explicit ChartObjects(SheetRef sheet) : sheet_(std::move(sheet)) {}
  // Error 9 for a chart that does not exist.
  static Variant item(const SheetRef& sheet, const Variant& index);

 private:
  SheetRef sheet_;
};

class ChartObject final : public HostObject<ChartObject> {
 public:
  static constexpr std::string_view class_name = "ChartObject";
  static const automation::MemberTable<ChartObject>& members();
  explicit ChartObject(ChartRef chart) : chart_(std::move(chart)) {}

 private:
  ChartRef chart_;
};

class Chart final : public HostObject<Chart> {
 public:
  static constexpr std::string_view class_name = "Chart";
  static const automation::MemberTable<Chart>& members();
  explicit Chart(ChartRef chart) : chart_(std::move(chart)) {}

 private:
  ChartRef chart_;
};

class SeriesCollection final : public HostObject<SeriesCollection> {
 public:
  static constexpr std::string_view class_name = "SeriesCollection";
  static const automation::MemberTable<SeriesCollection>& members();
  explicit SeriesCollection(ChartRef chart) : chart_(std::move(chart)) {}
  static Variant item(const ChartRef& chart, const Variant& index);

 private:
  ChartRef chart_;
};

class Series final : public HostObject<Series> {
 public:
  static constexpr std::string_view class_name = "Series";
  static const automation::MemberTable<Series>& members();
  Series(ChartRef chart, std::size_t series) : chart_(std::move(chart)), series_(series) {}
  engine::ChartSeries& get() const;

 private:
  ChartRef chart_;
  std::size_t series_;
};

class Border final : public HostObject<Border> {
 public:
  static constexpr std::string_view class_name = "Border";
  static const automation::MemberTable<Border>& members();
  explicit Border(std::shared_ptr<Series> series) : series_(std::move(series)) {}

 private:
  std::shared_ptr<Series> series_;
};

class Axis final : public HostObject<Axis> {
 public:
  static constexpr std::string_view class_name = "Axis";
  static const automation::MemberTable<Axis>& members();
  Axis(ChartRef chart, bool x_axis) : chart_(std::move(chart)), x_axis_(x_axis) {}
  engine::AxisBounds& bounds() const;

 private:
  ChartRef chart_;
  bool x_axis_;
};

}  // namespace sheethost::objects
