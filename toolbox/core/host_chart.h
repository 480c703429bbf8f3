// Charts embedded in a worksheet and their series' colours (palette numbers).
//
//   sheet.chart_object("Chart 13").chart().series(1).set_border_color_index(3);
#pragma once

#include <cstdint>

#include "core/host_ref.h"

namespace vek::host {

// A series of a chart. Its colour getters give the host's Variant unconverted, so a caller sees
// whatever kind the host returns.
class Series : public Ref {
 public:
  Series() = default;
  // The ids of every series from one host go into the shared series cache.
  Series(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), &HostIds::series) {}

  // Border.ColorIndex: the colour of the series' line.
  automation::Variant border_color_index() const;
  // Writes go through the series' Border object, as the getter's reads do.
  void set_border_color_index(std::int32_t palette_index) const;
  // Marker colours are plain properties of the series itself, unlike the border colour.
  automation::Variant marker_background_color_index() const;
  void set_marker_background_color_index(std::int32_t palette_index) const;
  automation::Variant marker_foreground_color_index() const;
  void set_marker_foreground_color_index(std::int32_t palette_index) const;
};

// Reached from ChartObject::chart. All charts from one host share a single id cache.
class Chart : public Ref {
 public:
  Chart() = default;
  Chart(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), &HostIds::chart) {}

  // SeriesCollection(index), counted from 1.
  Series series(std::int32_t index) const;
};

class ChartObject : public Ref {
 public:
  ChartObject() = default;
  ChartObject(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), &HostIds::chart_object) {}

  // The chart embedded in this chart object.
  Chart chart() const;
};

}  // namespace vek::host
