// Helpers for the workbook file tests: addresses, a full description of a
// workbook to compare before and after a round trip, a sample workbook using
// everything the model holds, and temporary directories.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/tests/workbook_test_support.h"
#include "engine/workbook.h"

namespace sheethost::file::testing {

using namespace engine;

using engine::workbook_testing::area;
using engine::workbook_testing::at;
using engine::workbook_testing::show;

// Flags are printed only when set, so a bold italic font of colour 5 gives "SimSun 12 bold italic
// colour 5".
inline std::string describe(const Font& f) {
  std::ostringstream out;
  out << f.name << ' ' << f.size << (f.bold ? " bold" : "") << (f.italic ? " italic" : "") << " colour "
      << f.color_index << (f.subscript ? " sub" : "") << (f.superscript ? " super" : "");
  return out.str();
}

inline std::string describe(const Placement& p) {
  std::ostringstream out;
  out << p.left << ',' << p.top << ',' << p.width << ',' << p.height;
  return out.str();
}

inline std::string describe(const AxisBounds& a) {
  std::ostringstream out;
  // A missing bound prints "auto" and a set one goes through std::to_string, so {nullopt, 5.5}
  // gives "auto..5.500000".
  out << (a.minimum ? std::to_string(*a.minimum) : "auto") << ".." << (a.maximum ? std::to_string(*a.maximum) : "auto");
  return out.str();
}

inline std::string describe(const SheetObjects& o) {
  std::ostringstream out;
  // The bools print as 1 or 0, since boolalpha is not set.
  out << "  protection " << o.protection.is_protected << " '" << o.protection.password << "' interface-only "
      << o.protection.user_interface_only << '\n';
  for (const Area& a : o.merged_areas) out << "  merged " << to_a1(a) << '\n';
  out << "  standard sizes " << o.standard_column_width << ' ' << o.standard_row_height << '\n';
  for (const auto& [col, w] : o.column_widths) out << "  width " << column_name(col) << ' ' << w << '\n';
  for (const auto& [row, h] : o.row_heights) out << "  height " << row << ' ' << h << '\n';
  for (int col : o.hidden_columns) out << "  hidden column " << column_name(col) << '\n';
  for (int row : o.hidden_rows) out << "  hidden row " << row << '\n';
  for (const FormControl& c : o.controls)
    out << "  control " << c.name << ' ' << static_cast<int>(c.kind) << " '" << c.caption << "' " << c.value
        << " group '" << c.group_name << "' at " << describe(c.placement) << '\n';
  for (const ChartObject& c : o.charts) {
    out << "  chart " << c.name << " at " << describe(c.placement) << " x " << describe(c.x_axis) << " y "
        << describe(c.y_axis) << '\n';
    for (const ChartSeries& s : c.series)
      out << "    series '" << s.name << "' " << s.x_values << ' ' << s.y_values << " colours " << s.border_color_index
          << ' ' << s.marker_background_color_index << ' ' << s.marker_foreground_color_index << '\n';
  }
  return out.str();
}

// Everything a workbook holds, cell values included, one line per item.
inline std::string describe(Workbook& book) {
  std::ostringstream out;
  // 17 significant digits, so doubles such as 1/3 that differ only in their last bits print
  // differently.
  out.precision(17);
  for (int i = 0; i < book.sheet_count(); ++i) {
    Sheet& sheet = book.sheet(i);
    out << "sheet " << sheet.name() << '\n';
    // Keyed by (row, column), so cells come out row by row whatever order for_each_cell visits
    // them in, and two equal workbooks give identical text.
    std::map<std::pair<int, int>, std::string> cells;
    sheet.for_each_cell([&](const CellRecord& r) {
      std::ostringstream c;
      c << (r.is_formula ? "formula " + r.formula : "constant " + show(r.constant)) << " | " << r.style->number_format
        << ", " << describe(r.style->font) << (r.style->locked ? "" : ", unlocked");
      if (r.runs)
        for (const TextRun& run : *r.runs) c << " | run " << run.length << ' ' << describe(run.font);
      cells[{r.cell.row, r.cell.col}] = c.str();
    });
    for (const auto& [pos, text] : cells) {
      const CellPos p{pos.first, pos.second};
      // Each cell line ends with its evaluated value, so a round trip must recompute the same
      // results as well as keep the contents.
      out << "  " << to_a1(p) << ": " << text << " -> " << show(sheet.value(p)) << '\n';
    }
    out << describe(sheet.objects());
  }
  // Sorted by scope and then name, so the output does not depend on the order names() returns them
  // in.
  std::map<std::pair<int, std::string>, std::string> names;
  for (const NameRecord& n : book.names())
    names[{n.scope, n.name}] = n.formula + " at " + std::to_string(n.active.sheet) + "!" + to_a1(n.active.cell);
  for (const auto& [key, text] : names) out << "name " << key.second << " scope " << key.first << ' ' << text << '\n';
  // Palette indexes run from 1 to Palette::size, both included.
  for (int i = 1; i <= Palette::size; ++i) out << "palette " << i << ' ' << book.palette().color(i) << '\n';
  for (const auto& [name, source] : book.macro_modules()) out << "module " << name << ":\n" << source << '\n';
  return out.str();
}

// A workbook using everything the model holds.
inline void build_sample(Workbook& book) {
  Sheet& data = book.add_sheet("Data");
  // A sheet name with non-ASCII characters and a space, which formulas must quote as '函数 表'.
  Sheet& table = book.add_sheet("函数 表");
  data.set_value(at("A1"), Value::number(3.5));
  // These three are text values that could be read as a number or a formula, so they must come
  // back as text.
  data.set_value(at("A2"), Value::text("3"));
  data.set_value(at("A3"), Value::text("="));
  data.set_value(at("A4"), Value::text("-x(x+1)"));
  data.set_value(at("A5"), Value::boolean(true));
  data.set_value(at("A6"), Value::error(Error::na));
  // Refers to '函数 表'!B2, whose formula is set only later at 742.
  data.set_formula(at("A7"), "=A1*2+'函数 表'!B2");
  data.set_formula(area("B1:B6"), "=A1&\"!\"");
  data.set_value(at("C1"), Value::text("x2+y3"));
  data.set_characters_font(at("C1"), 2, 1, {.superscript = true});
  // Two character-font calls on C1 give the cell a list of text runs for describe to print.
  data.set_characters_font(at("C1"), 5, 1, {.color_index = 3, .subscript = true});
  data.set_style(area("D1:E3"), {.number_format = "0.00",
                                 .font = {.name = "SimSun", .size = 12, .bold = true, .italic = true, .color_index = 5},
                                 .locked = false});
  // D2 lies inside the D1:E3 style just set, so it gets the 0.00 format and that font.
  data.set_value(at("D2"), Value::number(1.0 / 3));
  // The number format is set before the value, so writing F1 afterwards has to keep the format.
  data.set_number_format(area("F1:F1"), "# ?/?");
  data.set_value(at("F1"), Value::number(1.0 / 3));

  table.set_value(at("A2"), Value::number(2));
  table.set_value(at("A3"), Value::number(-1));
  table.set_formula(at("B2"), "=A2*10");
  // The two names differ in scope (-1 and 0) and in active position, so describe's ordering and
  // its "at sheet!cell" text both come into play.
  book.define_name("x", "='函数 表'!$A2", -1, {1, at("C2")});
  book.define_name("k", "=Data!$A$1", 0, {0, at("A1")});
  // A two-cell formula that uses the name x.
  table.set_formula(area("C2:C3"), "=x^2");

  SheetObjects& o = data.objects();
  o.protection = {.is_protected = true, .password = "Geheim 1"};
  o.merged_areas = {area("A10:C10"), area("D12:D14")};
  o.standard_column_width = 9.5;
  o.standard_row_height = 16.25;
  // Column 28 has width 0, and among the hidden columns is 30, which has no width entry.
  o.column_widths = {{1, 3.5}, {2, 12}, {3, 12}, {28, 0}};
  o.row_heights = {{1, 30}, {4, 20}, {5, 20}, {6, 21}};
  o.hidden_columns = {6, 7, 8, 30};
  o.hidden_rows = {2, 40, 41, 42};
  FormControl option;
  option.name = "OptionButton1";
  option.kind = FormControl::Kind::option_button;
  option.caption = "点";
  option.value = true;
  option.group_name = "style";
  option.placement = {10, 20.5, 60, 15};
  FormControl check;
  check.name = "CheckBox1";
  check.placement = {1, 2, 3, 4};
  o.controls = {option, check};

  ChartSeries first;
  first.name = "f(x)";
  first.x_values = "=Data!$A$1:$A$7";
  first.y_values = "=Data!$B$1:$B$7";
  first.border_color_index = 3;
  // One marker colour set to color_index_none, next to a set border colour.
  first.marker_background_color_index = color_index_none;
  ChartSeries second;
  // The second series is left without a name.
  second.x_values = "=Data!$A$1:$A$2";
  second.y_values = "=Data!$D$1:$D$2";
  ChartObject chart;
  chart.name = "Chart 1";
  chart.placement = {100, 50, 300, 200};
  chart.series = {first, second};
  chart.x_axis = {-10.0, 10.0};
  // Only the y axis maximum is set, so its minimum prints as auto.
  chart.y_axis = {std::nullopt, 5.5};
  o.charts = {chart};

  book.palette().set_color(3, 0x123456);
  book.palette().set_color(56, 0xFEDCBA);
  book.macro_modules()["ThisWorkbook"] = "function Workbook_Open()\n  -- \"quoted\" 方程\nend\n";
  // A module with empty source, which must survive as an empty entry.
  book.macro_modules()["Data"] = "";
}

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "workbook-file-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why it gets the string's own
    // writable buffer.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
  }
  // Copies are deleted so that two objects never remove the same directory.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string read_bytes(const std::filesystem::path& path) {
  // Binary mode, so sealed or other non-text bytes are read unchanged.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  // Binary mode as well, so the bytes written are exactly the ones given.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace sheethost::file::testing
