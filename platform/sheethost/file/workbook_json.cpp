// Writing a workbook in the format of workbook_json.h; reading is in
// workbook_json_reader.cpp.
#include "file/workbook_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/formula.h"
#include "engine/formula_text.h"
#include "file/workbook_json_common.h"

namespace sheethost::file {
namespace {

using namespace detail;
using Kind = WorkbookFileError::Kind;
using engine::Area;
using engine::CellPos;
using engine::CellRecord;
using engine::CellStyle;
using engine::Font;
using engine::Value;

// Formula parsing against the workbook's own sheet names.
engine::ParseOptions parse_options(engine::Workbook& book) {
  // Both callbacks hold `book` by reference, so the options must not outlive the workbook;
  // workbook_to_json keeps them only for the length of one save.
  engine::ParseOptions options;
  options.sheet_index = [&book](std::string_view name) { return book.sheet_index(name); };
  options.sheet_name = [&book](int index) { return book.sheet(index).name(); };
  return options;
}

std::string span_text(const Span& span, bool columns) {
  // Columns become letters through column_name and rows stay decimal, so Span{3,5} gives "C:E" for
  // columns and "3:5" for rows, while Span{4,4} gives just "D" or "4".
  const auto one = [&](int i) { return columns ? engine::column_name(i) : std::to_string(i); };
  return span.first == span.last ? one(span.first) : one(span.first) + ":" + one(span.last);
}

// Integral numbers read better without a fraction; -0 keeps its sign as a double.
Json number_json(double d) {
  // Below 2^53 in magnitude every integral double converts to int64 exactly, so 12.0 is written as
  // 12 while 2.5 and 1e20 stay doubles; -0.0 passes the first two tests but would turn into 0, so
  // the sign test keeps it a double.
  if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0 && !(d == 0 && std::signbit(d)))
    return static_cast<std::int64_t>(d);
  return d;
}

Json color_json(int index) {
  // The two special indexes are written by the names color_of in the reader accepts, and every
  // other index as a bare integer.
  if (index == engine::color_index_automatic) return automatic_color;
  if (index == engine::color_index_none) return no_color;
  return index;
}

// Only the fields that differ from `base`.
Json font_json(const Font& font, const Font& base) {
  // Starting from an empty object means a font equal to `base` writes nothing, which callers test
  // with empty() to leave the "font" key out altogether.
  Json j = Json::object();
  if (font.name != base.name) j["name"] = font.name;
  if (font.size != base.size) j["size"] = number_json(font.size);
  if (font.bold != base.bold) j["bold"] = font.bold;
  if (font.italic != base.italic) j["italic"] = font.italic;
  if (font.color_index != base.color_index) j["color"] = color_json(font.color_index);
  if (font.subscript != base.subscript) j["subscript"] = font.subscript;
  if (font.superscript != base.superscript) j["superscript"] = font.superscript;
  return j;
}

Json style_json(const CellStyle& style) {
  // A default-constructed CellStyle is the same baseline read_style starts from, so only changed
  // fields need writing; a style equal to it gives {}.
  const CellStyle standard;
  Json j = Json::object();
  if (style.number_format != standard.number_format) j["number_format"] = style.number_format;
  if (style.locked != standard.locked) j["locked"] = style.locked;
  if (Json font = font_json(style.font, standard.font); !font.empty()) j["font"] = std::move(font);
  return j;
}

// Names the workbook's styles "s1", "s2" ... in the order cells first use them.
class StyleNames {
 public:
  // Linear search by equality: a style not seen before is appended and named after the count so
  // far, so the third distinct style becomes "s3". One StyleNames serves every sheet, so the
  // numbering runs across the whole workbook.
  const std::string& name_of(const CellStyle& style) {
    for (const auto& [known, name] : styles_)
      if (known == style) return name;
    styles_.emplace_back(style, "s" + std::to_string(styles_.size() + 1));
    return styles_.back().second;
  }

  Json table() const {
    Json j = Json::object();
    // Json is ordered, so the table keeps first-use order and "s1" is written before "s2".
    for (const auto& [style, name] : styles_) j[name] = style_json(style);
    return j;
  }

 private:
  std::vector<std::pair<CellStyle, std::string>> styles_;
};

// A cell as saved: what CellRecord shows, copied out of the enumeration.
struct Cell {
  CellPos cell;
  bool is_formula = false;
  std::string formula;
  Value constant;
  CellStyle style;
  engine::TextRuns runs;
};

// Runs only count beside a text constant; runs on a number or formula cell are neither written nor
// used to keep a cell apart.
bool has_runs(const Cell& c) { return !c.runs.empty() && c.constant.is_text(); }
// A cell that carries only a style has no content and is written in "cell_styles" alone.
bool has_content(const Cell& c) { return c.is_formula || !c.constant.is_empty(); }

Json runs_json(const engine::TextRuns& runs, const Font& cell_font) {
  Json j = Json::array();
  for (const engine::TextRun& run : runs) {
    // Run fonts are written as differences from the cell's font, which is what the reader uses as
    // each run's default.
    Json r = {{"length", run.length}};
    if (Json font = font_json(run.font, cell_font); !font.empty()) r["font"] = std::move(font);
    j.push_back(std::move(r));
  }
  return j;
}

// A cell's content (its style is written apart): the bare form where it reads
// back as the same thing.
Json content_json(const Cell& c) {
  // Formula text is written bare: a string starting with "=" and something after it reads back as
  // a formula.
  if (c.is_formula) return c.formula;
  const Value& v = c.constant;
  if (has_runs(c)) return {{"text", v.as_text()}, {"runs", runs_json(c.runs, c.style.font)}};
  switch (v.kind()) {
    case Value::Kind::number:
      return number_json(v.as_number());
    case Value::Kind::text:
      // A text starting with "=" would read back as a formula if written bare, so it is wrapped as
      // {"text": ...}; a lone "=" is wrapped as well.
      return v.as_text().starts_with('=') ? Json{{"text", v.as_text()}} : Json(v.as_text());
    case Value::Kind::boolean:
      return v.as_boolean();
    case Value::Kind::error:
      // An error is written inside {"error": ...} because its text as a bare string would read
      // back as a text constant.
      return {{"error", engine::error_text(v.as_error())}};
    case Value::Kind::empty:
    // Empty and array values have no form in the file; they fall through to {}, which read_cell
    // accepts without setting content.
    case Value::Kind::array:
      break;
  }
  return Json::object();
}

// Gathers cells (sorted row-major) into rectangles that one entry can write:
// each rectangle grows right, then down, over cells that fit its first cell.
class Blocks {
 public:
  using Fits = std::function<bool(const Cell&)>;

  // index_of_ maps each position to its slot in cells_, so checking whether a neighbour is present
  // and still free is one hash lookup.
  explicit Blocks(std::vector<const Cell*> cells) : cells_(std::move(cells)), covered_(cells_.size(), false) {
    for (std::size_t i = 0; i < cells_.size(); ++i) index_of_[key(cells_[i]->cell)] = i;
  }

  // fits_first(first) tells which cells may join the rectangle of `first`.
  void for_each(const std::function<Fits(const Cell&)>& fits_first,
                const std::function<void(const Area&, const Cell&)>& visit) {
    // With cells in row-major order, the first uncovered cell met is the top-left of its
    // rectangle, which is where the reader writes a formula before filling it.
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      if (covered_[i]) continue;
      const Cell& first = *cells_[i];
      const Fits fits = fits_first(first);
      // A neighbour joins only when it is in this list, not already in an earlier rectangle, and
      // passes `fits`; a missing cell stops growth.
      const auto free_and_fits = [&](CellPos p) {
        const auto it = index_of_.find(key(p));
        return it != index_of_.end() && !covered_[it->second] && fits(*cells_[it->second]);
      };
      Area area{first.cell, first.cell};
      while (area.last.col < engine::max_cols && free_and_fits({area.first.row, area.last.col + 1})) ++area.last.col;
      const auto row_fits = [&](int row) {
        for (int col = area.first.col; col <= area.last.col; ++col)
          if (!free_and_fits({row, col})) return false;
        return true;
      };
      while (area.last.row < engine::max_rows && row_fits(area.last.row + 1)) ++area.last.row;
      // Every cell of the rectangle is marked so later iterations skip it; at() cannot miss, since
      // each of these cells was just found present.
      for (int row = area.first.row; row <= area.last.row; ++row)
        for (int col = area.first.col; col <= area.last.col; ++col) covered_[index_of_.at(key({row, col}))] = true;
      visit(area, first);
    }
  }

 private:
  // Multiplying by max_cols + 1 keeps keys distinct for every column up to max_cols, and the
  // product is computed in long long.
  static long long key(CellPos p) { return static_cast<long long>(p.row) * (engine::max_cols + 1) + p.col; }

  std::vector<const Cell*> cells_;
  std::vector<bool> covered_;
  std::unordered_map<long long, std::size_t> index_of_;
};

// Cells with the same content as `first`: an equal constant, or a formula that
// reads in each cell as filled from `first`. Cells with runs stay alone.
Blocks::Fits same_content(const Cell& first, int sheet, const engine::ParseOptions& options) {
  // A cell with runs fits no other cell, so it always gets a one-cell entry and its runs are
  // written against its own font.
  if (has_runs(first)) return [](const Cell&) { return false; };
  if (!first.is_formula)
    return [&first](const Cell& r) { return !r.is_formula && !has_runs(r) && r.constant == first.constant; };
  std::shared_ptr<const engine::Formula> formula;
  try {
    // The formula is parsed once, at `first`'s position, so that text() can render it relative to
    // each other cell.
    formula = engine::parse_formula(first.formula, {sheet, first.cell}, options);
  } catch (const engine::FormulaSyntaxError& e) {
    // A stored formula that does not parse cannot be filled; the error names the cell, and
    // sheet_json puts the sheet name in front.
    throw WorkbookFileError(Kind::invalid_content, "cell " + engine::to_a1(first.cell) + ": the formula \"" +
                                                       first.formula + "\" does not read back: " + e.what());
  }
  // A cell fits when its own text equals the first formula rendered at its position: with first
  // B55 "=B50*2", C55 fits only if it holds "=C50*2", exactly what the reader produces by filling.
  // The lambda shares the parsed formula and refers to `options`, which outlives for_each.
  return [formula, sheet, &options](const Cell& r) {
    return r.is_formula && r.formula == formula->text({sheet, r.cell}, options);
  };
}

// Consecutive indexes with equal values, as spans.
std::vector<std::pair<Span, double>> spans_of(const std::map<int, double>& map) {
  // The map is ordered by index, so one pass suffices: {1:20, 2:20, 3:30, 5:30} gives 1:2 at 20, 3
  // at 30 and 5 at 30, since 4 is missing.
  std::vector<std::pair<Span, double>> spans;
  for (const auto& [index, value] : map) {
    if (!spans.empty() && spans.back().first.last == index - 1 && spans.back().second == value)
      spans.back().first.last = index;
    else
      spans.push_back({{index, index}, value});
  }
  return spans;
}

Json sizes_json(const std::map<int, double>& sizes, bool columns) {
  Json j = Json::object();
  for (const auto& [span, size] : spans_of(sizes)) j[span_text(span, columns)] = number_json(size);
  return j;
}

Json hidden_json(const std::set<int>& hidden, bool columns) {
  std::vector<Span> spans;
  // The set is sorted, so adjacent indexes merge into runs just as in spans_of, ignoring any
  // values.
  for (int i : hidden) {
    if (!spans.empty() && spans.back().last == i - 1)
      spans.back().last = i;
    else
      spans.push_back({i, i});
  }
  Json j = Json::array();
  for (const Span& span : spans) {
    // A single row is written as a number, as in "hidden_rows": [7, "20:25"]; columns and longer
    // runs are strings such as "F" or "H:J", both forms that span_of accepts.
    if (!columns && span.first == span.last)
      j.push_back(span.first);
    else
      j.push_back(span_text(span, columns));
  }
  return j;
}

Json placement_json(const engine::Placement& p) {
  return {{"left", number_json(p.left)},
          {"top", number_json(p.top)},
          {"width", number_json(p.width)},
          {"height", number_json(p.height)}};
}

Json axis_json(const engine::AxisBounds& axis) {
  Json j = Json::object();
  if (axis.minimum) j["minimum"] = number_json(*axis.minimum);
  if (axis.maximum) j["maximum"] = number_json(*axis.maximum);
  return j;
}

Json control_json(const engine::FormControl& c) {
  Json j = {{"name", c.name},
            {"kind", c.kind == engine::FormControl::Kind::option_button ? "option_button" : "check_box"}};
  // Fields equal to the reader's defaults, "" and false, are left out.
  if (!c.caption.empty()) j["caption"] = c.caption;
  if (c.value) j["value"] = true;
  if (!c.group_name.empty()) j["group"] = c.group_name;
  j["placement"] = placement_json(c.placement);
  return j;
}

Json chart_json(const engine::ChartObject& chart) {
  Json series = Json::array();
  for (const engine::ChartSeries& s : chart.series) {
    Json j = Json::object();
    if (!s.name.empty()) j["name"] = s.name;
    j["x_values"] = s.x_values;
    j["y_values"] = s.y_values;
    const auto color = [&](const char* key, int index) {
      // Automatic is what the reader assumes for a missing series colour, so only other values are
      // written.
      if (index != engine::color_index_automatic) j[key] = color_json(index);
    };
    color("border_color", s.border_color_index);
    color("marker_background_color", s.marker_background_color_index);
    color("marker_foreground_color", s.marker_foreground_color_index);
    series.push_back(std::move(j));
  }
  Json j = {{"name", chart.name}, {"placement", placement_json(chart.placement)}, {"series", std::move(series)}};
  if (Json x = axis_json(chart.x_axis); !x.empty()) j["x_axis"] = std::move(x);
  if (Json y = axis_json(chart.y_axis); !y.empty()) j["y_axis"] = std::move(y);
  return j;
}

void put_objects(Json& j, const engine::SheetObjects& o) {
  const engine::SheetObjects standard;
  // Each merged area is written as an A1 string, the form read_objects parses back with
  // parse_cells_key.
  if (!o.merged_areas.empty()) {
    Json merged = Json::array();
    for (const Area& a : o.merged_areas) merged.push_back(engine::to_a1(a));
    j["merged"] = std::move(merged);
  }
  if (o.standard_column_width != standard.standard_column_width)
    j["standard_column_width"] = number_json(o.standard_column_width);
  if (o.standard_row_height != standard.standard_row_height)
    j["standard_row_height"] = number_json(o.standard_row_height);
  if (!o.column_widths.empty()) j["column_widths"] = sizes_json(o.column_widths, true);
  if (!o.row_heights.empty()) j["row_heights"] = sizes_json(o.row_heights, false);
  if (!o.hidden_columns.empty()) j["hidden_columns"] = hidden_json(o.hidden_columns, true);
  if (!o.hidden_rows.empty()) j["hidden_rows"] = hidden_json(o.hidden_rows, false);
  // Protection is written when either field differs from its default, so a password on an
  // unprotected sheet is kept.
  if (o.protection.is_protected || !o.protection.password.empty()) {
    Json p = {{"protected", o.protection.is_protected}};
    if (!o.protection.password.empty()) p["password"] = o.protection.password;
    j["protection"] = std::move(p);
  }
  if (!o.controls.empty()) {
    j["controls"] = Json::array();
    for (const auto& c : o.controls) j["controls"].push_back(control_json(c));
  }
  if (!o.charts.empty()) {
    j["charts"] = Json::array();
    for (const auto& c : o.charts) j["charts"].push_back(chart_json(c));
  }
}

Json sheet_json(const engine::Sheet& sheet, const engine::ParseOptions& options, StyleNames& styles) {
  std::vector<Cell> records;
  sheet.for_each_cell([&](const CellRecord& r) {
    // *r.style is dereferenced for every record, and a cell without runs gets an empty TextRuns.
    records.push_back({r.cell, r.is_formula, r.formula, r.constant, *r.style, r.runs ? *r.runs : engine::TextRuns{}});
  });
  // Row-major order is what Blocks relies on to meet each rectangle's top-left cell first.
  std::sort(records.begin(), records.end(), [](const Cell& a, const Cell& b) {
    return a.cell.row != b.cell.row ? a.cell.row < b.cell.row : a.cell.col < b.cell.col;
  });
  // The pointers into `records` stay valid because the vector is not changed after this point.
  std::vector<const Cell*> styled, filled;
  for (const Cell& c : records) {
    // A cell with the default style takes no part in "cell_styles"; a styled empty cell appears
    // only there.
    if (!(c.style == CellStyle{})) styled.push_back(&c);
    if (has_content(c)) filled.push_back(&c);
  }

  Json cell_styles = Json::object();
  // Styles are grouped by equality alone, whatever the content, so one area may cover formulas and
  // constants alike.
  Blocks(styled).for_each(
      [](const Cell& first) { return [&first](const Cell& c) { return c.style == first.style; }; },
      [&](const Area& area, const Cell& first) { cell_styles[engine::to_a1(area)] = styles.name_of(first.style); });
  Json cells = Json::object();
  try {
    Blocks(filled).for_each(
        [&](const Cell& first) { return same_content(first, sheet.index(), options); },
        [&](const Area& area, const Cell& first) { cells[engine::to_a1(area)] = content_json(first); });
  } catch (const WorkbookFileError& e) {
    // The rethrow keeps the kind and puts the sheet in front, giving "sheet 'x', cell B5: the
    // formula ...".
    throw WorkbookFileError(e.kind(), sheet_where(sheet.name()) + ", " + e.what());
  }

  // "cell_styles" is added before "cells", so reading back applies area styles first and content
  // entries second.
  Json j = {{"name", sheet.name()}};
  if (!cell_styles.empty()) j["cell_styles"] = std::move(cell_styles);
  if (!cells.empty()) j["cells"] = std::move(cells);
  put_objects(j, sheet.objects());
  return j;
}

std::string color_hex(std::uint32_t rgb) {
  char text[8];
  // Only the low 24 bits are printed, as six upper-case hex digits: 0xFF0000 gives "#FF0000", the
  // "#RRGGBB" form read_palette expects.
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// Pretty printing that keeps an object or array on one line when it fits.
constexpr std::size_t line_width = 100;

// Scalars use dump(); structures are rebuilt with ", " and ": " separators so the one-line form
// reads like the multi-line one.
std::string one_line(const Json& j) {
  if (!j.is_structured()) return j.dump();
  std::string out(1, j.is_object() ? '{' : '[');
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!first) out += ", ";
    first = false;
    if (j.is_object()) out += Json(it.key()).dump() + ": ";
    out += one_line(*it);
  }
  return out + (j.is_object() ? '}' : ']');
}

void print(std::string& out, const Json& j, std::size_t indent, std::size_t used) {
  std::string line = one_line(j);
  // Scalars and empty structures always stay on one line; anything else must fit in line_width
  // counting the indent and the key before it. Example: at indent 2 after a 9-character key, a
  // 90-character object needs 101 columns and is broken up.
  if (!j.is_structured() || j.empty() || indent + used + line.size() <= line_width) {
    out += line;
    return;
  }
  const std::string inner(indent + 2, ' ');
  out += j.is_object() ? "{\n" : "[\n";
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out += inner;
    std::size_t key_size = 0;
    if (j.is_object()) {
      const std::string key = Json(it.key()).dump() + ": ";
      out += key;
      key_size = key.size();
    }
    // Each child is measured from the inner indent plus its own key, so every level decides for
    // itself whether it fits.
    print(out, *it, indent + 2, key_size);
  }
  out += "\n" + std::string(indent, ' ') + (j.is_object() ? '}' : ']');
}

}  // namespace

std::string workbook_to_json(engine::Workbook& book) {
  const engine::ParseOptions options = parse_options(book);
  StyleNames styles;
  Json sheets = Json::array();
  for (int i = 0; i < book.sheet_count(); ++i) sheets.push_back(sheet_json(book.sheet(i), options, styles));

  Json root = {{"format", std::string(format_name)}, {"version", format_version}};
  if (Json table = styles.table(); !table.empty()) root["styles"] = std::move(table);
  root["sheets"] = std::move(sheets);

  Json names = Json::array();
  for (const engine::NameRecord& n : book.names()) {
    Json j = {{"name", n.name},
              {"formula", n.formula},
              {"active", engine::sheet_prefix(book.sheet(n.active.sheet).name()) + engine::to_a1(n.active.cell)}};
    // A negative scope marks a name of the whole workbook and writes no "scope", which read_name
    // turns back into -1.
    if (n.scope >= 0) j["scope"] = book.sheet(n.scope).name();
    names.push_back(std::move(j));
  }
  if (!names.empty()) root["names"] = std::move(names);

  const engine::Palette standard;
  Json palette = Json::object();
  // Palette indexes run from 1, and only colours differing from a default Palette are written,
  // keyed by their decimal index.
  for (int i = 1; i <= engine::Palette::size; ++i)
    if (book.palette().color(i) != standard.color(i)) palette[std::to_string(i)] = color_hex(book.palette().color(i));
  if (!palette.empty()) root["palette"] = std::move(palette);
  if (!book.macro_modules().empty()) root["macros"] = book.macro_modules();

  try {
    std::string out;
    // nlohmann's dump throws type_error by default on a string that is not valid UTF-8; that
    // surfaces here as invalid_content, and the partly built text is discarded.
    print(out, root, 0, 0);
    return out + "\n";
  } catch (const Json::type_error& e) {
    throw WorkbookFileError(Kind::invalid_content, std::string("a text of the workbook is not UTF-8: ") + e.what());
  }
}

}  // namespace sheethost::file
