// What a sheet carries besides its cells, as plain data: protection, merged
// areas, sizes and hidden rows and columns, form controls and charts. The object
// model gives them behaviour; the file format saves and loads them.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/a1_address.h"
#include "engine/cell_style.h"

namespace engine {

struct Protection {
  bool is_protected = false;
  std::string password;              // case-sensitive; empty: anyone may unprotect
  bool user_interface_only = false;  // code may still write locked cells (not saved)
};

// A position on the sheet in points, from the sheet's top-left corner.
struct Placement {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

struct FormControl {
  enum class Kind { option_button, check_box };
  std::string name;  // "OptionButton1"
  Kind kind = Kind::check_box;
  std::string caption;
  bool value = false;
  std::string group_name;  // option buttons of one group exclude each other
  Placement placement;
};

struct ChartSeries {
  std::string name;
  std::string x_values;  // range texts such as "=tuxiang!$A$2:$A$50"
  std::string y_values;
  int border_color_index = color_index_automatic;
  int marker_background_color_index = color_index_automatic;
  int marker_foreground_color_index = color_index_automatic;
};

struct AxisBounds {
  std::optional<double> minimum;  // empty: chosen automatically
  std::optional<double> maximum;
};

struct ChartObject {
  std::string name;
  Placement placement;
  std::vector<ChartSeries> series;
  AxisBounds x_axis;
  AxisBounds y_axis;
};

struct SheetObjects {
  Protection protection;
  std::vector<Area> merged_areas;
  double standard_column_width = 8.43;  // characters
  double standard_row_height = 15;      // points
  std::map<int, double> column_widths;  // column -> width, where not standard
  std::map<int, double> row_heights;    // row -> height, where not standard
  std::set<int> hidden_rows;
  std::set<int> hidden_columns;
  std::vector<FormControl> controls;
  std::vector<ChartObject> charts;
};

}  // namespace engine
