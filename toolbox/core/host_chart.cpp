/*
 * Implements colour access for the series of embedded charts. ChartObject gives its Chart, Chart
 * gives a Series by index, and each Series property is read or written by member name. The border
 * colour goes through a Border object that is fetched afresh on every call, and whose ids sit in
 * the host's shared border cache.
 */
#include "core/host_chart.h"

namespace vek::host {

using automation::Variant;

namespace {

// Border has only ColorIndex, reached from its series.
class Border : public Ref {
 public:
  // Border's member ids go into the host's shared border cache.
  Border(const Variant& object, std::shared_ptr<HostIds> host) : Ref(object, std::move(host), &HostIds::border) {}
  Variant color_index() const { return get("ColorIndex"); }
  void set_color_index(std::int32_t palette_index) const { put("ColorIndex", palette_index); }
};

}  // namespace

// Border is fetched again for each read or write, so no Border object is kept between calls.
Variant Series::border_color_index() const { return Border(get("Border"), host()).color_index(); }
void Series::set_border_color_index(std::int32_t palette_index) const {
  Border(get("Border"), host()).set_color_index(palette_index);
}

Variant Series::marker_background_color_index() const { return get("MarkerBackgroundColorIndex"); }
void Series::set_marker_background_color_index(std::int32_t palette_index) const {
  put("MarkerBackgroundColorIndex", palette_index);
}
Variant Series::marker_foreground_color_index() const { return get("MarkerForegroundColorIndex"); }
void Series::set_marker_foreground_color_index(std::int32_t palette_index) const {
  put("MarkerForegroundColorIndex", palette_index);
}

Series Chart::series(std::int32_t index) const { return {get("SeriesCollection", index), host()}; }

Chart ChartObject::chart() const { return {get("Chart"), host()}; }

}  // namespace vek::host
