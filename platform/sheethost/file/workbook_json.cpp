#include "file/workbook_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/formula.h"
#include "engine/formula_text.h"
#include "engine/text_support.h"
#include "file/workbook_file.h"

namespace sheethost::file {
namespace {

// Ordered, so that cell entries apply in the order they are written.
using Json = nlohmann::ordered_json;
using Kind = WorkbookFileError::Kind;
using engine::Area;
using engine::CellPos;
using engine::CellRecord;
using engine::CellStyle;
using engine::Font;
using engine::Value;

// --- Shared by writing and reading -------------------------------------------

constexpr std::string_view automatic_color = "automatic";
constexpr std::string_view no_color = "none";

// A run of rows or columns, "C" / "C:E" or "5" / "5:9".
struct Span {
  int first = 0;
  int last = 0;
};

std::string span_text(const Span& span, bool columns) {
  const auto one = [&](int i) { return columns ? engine::column_name(i) : std::to_string(i); };
  return span.first == span.last ? one(span.first) : one(span.first) + ":" + one(span.last);
}

engine::ParseOptions parse_options(engine::Workbook& book) {
  engine::ParseOptions options;
  options.sheet_index = [&book](std::string_view name) { return book.sheet_index(name); };
  options.sheet_name = [&book](int index) { return book.sheet(index).name(); };
  return options;
}

std::string sheet_where(const std::string& name) { return "sheet '" + name + "'"; }

// --- Writing -------------------------------------------------------------------

// Integral numbers read better without a fraction; -0 keeps its sign as a double.
Json number_json(double d) {
  if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0 && !(d == 0 && std::signbit(d)))
    return static_cast<std::int64_t>(d);
  return d;
}

Json color_json(int index) {
  if (index == engine::color_index_automatic) return automatic_color;
  if (index == engine::color_index_none) return no_color;
  return index;
}

// Only the fields that differ from `base`.
Json font_json(const Font& font, const Font& base) {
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
  const std::string& name_of(const CellStyle& style) {
    for (const auto& [known, name] : styles_)
      if (known == style) return name;
    styles_.emplace_back(style, "s" + std::to_string(styles_.size() + 1));
    return styles_.back().second;
  }

  Json table() const {
    Json j = Json::object();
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

bool has_runs(const Cell& c) { return !c.runs.empty() && c.constant.is_text(); }
bool has_content(const Cell& c) { return c.is_formula || !c.constant.is_empty(); }

Json runs_json(const engine::TextRuns& runs, const Font& cell_font) {
  Json j = Json::array();
  for (const engine::TextRun& run : runs) {
    Json r = {{"length", run.length}};
    if (Json font = font_json(run.font, cell_font); !font.empty()) r["font"] = std::move(font);
    j.push_back(std::move(r));
  }
  return j;
}

// A cell's content (its style is written apart): the bare form where it reads
// back as the same thing.
Json content_json(const Cell& c) {
  if (c.is_formula) return c.formula;
  const Value& v = c.constant;
  if (has_runs(c)) return {{"text", v.as_text()}, {"runs", runs_json(c.runs, c.style.font)}};
  switch (v.kind()) {
    case Value::Kind::number: return number_json(v.as_number());
    case Value::Kind::text: return v.as_text().starts_with('=') ? Json{{"text", v.as_text()}} : Json(v.as_text());
    case Value::Kind::boolean: return v.as_boolean();
    case Value::Kind::error: return {{"error", engine::error_text(v.as_error())}};
    case Value::Kind::empty:
    case Value::Kind::array: break;
  }
  return Json::object();
}

// Gathers cells (sorted row-major) into rectangles that one entry can write:
// each rectangle grows right, then down, over cells that fit its first cell.
class Blocks {
 public:
  using Fits = std::function<bool(const Cell&)>;

  explicit Blocks(std::vector<const Cell*> cells) : cells_(std::move(cells)), covered_(cells_.size(), false) {
    for (std::size_t i = 0; i < cells_.size(); ++i) index_of_[key(cells_[i]->cell)] = i;
  }

  // fits_first(first) tells which cells may join the rectangle of `first`.
  void for_each(const std::function<Fits(const Cell&)>& fits_first,
                const std::function<void(const Area&, const Cell&)>& visit) {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      if (covered_[i]) continue;
      const Cell& first = *cells_[i];
      const Fits fits = fits_first(first);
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
      for (int row = area.first.row; row <= area.last.row; ++row)
        for (int col = area.first.col; col <= area.last.col; ++col) covered_[index_of_.at(key({row, col}))] = true;
      visit(area, first);
    }
  }

 private:
  static long long key(CellPos p) { return static_cast<long long>(p.row) * (engine::max_cols + 1) + p.col; }

  std::vector<const Cell*> cells_;
  std::vector<bool> covered_;
  std::unordered_map<long long, std::size_t> index_of_;
};

// Cells with the same content as `first`: an equal constant, or a formula that
// reads in each cell as filled from `first`. Cells with runs stay alone.
Blocks::Fits same_content(const Cell& first, int sheet, const engine::ParseOptions& options) {
  if (has_runs(first)) return [](const Cell&) { return false; };
  if (!first.is_formula)
    return [&first](const Cell& r) { return !r.is_formula && !has_runs(r) && r.constant == first.constant; };
  std::shared_ptr<const engine::Formula> formula;
  try {
    formula = engine::parse_formula(first.formula, {sheet, first.cell}, options);
  } catch (const engine::FormulaSyntaxError& e) {
    throw WorkbookFileError(Kind::invalid_content, "cell " + engine::to_a1(first.cell) + ": the formula \"" +
                                                       first.formula + "\" does not read back: " + e.what());
  }
  return [formula, sheet, &options](const Cell& r) {
    return r.is_formula && r.formula == formula->text({sheet, r.cell}, options);
  };
}

// Consecutive indexes with equal values, as spans.
std::vector<std::pair<Span, double>> spans_of(const std::map<int, double>& map) {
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
  for (int i : hidden) {
    if (!spans.empty() && spans.back().last == i - 1)
      spans.back().last = i;
    else
      spans.push_back({i, i});
  }
  Json j = Json::array();
  for (const Span& span : spans) {
    if (!columns && span.first == span.last)
      j.push_back(span.first);
    else
      j.push_back(span_text(span, columns));
  }
  return j;
}

Json placement_json(const engine::Placement& p) {
  return {{"left", number_json(p.left)}, {"top", number_json(p.top)}, {"width", number_json(p.width)},
          {"height", number_json(p.height)}};
}

Json axis_json(const engine::AxisBounds& axis) {
  Json j = Json::object();
  if (axis.minimum) j["minimum"] = number_json(*axis.minimum);
  if (axis.maximum) j["maximum"] = number_json(*axis.maximum);
  return j;
}

Json control_json(const engine::FormControl& c) {
  Json j = {{"name", c.name}, {"kind", c.kind == engine::FormControl::Kind::option_button ? "option_button" : "check_box"}};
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
    records.push_back({r.cell, r.is_formula, r.formula, r.constant, *r.style, r.runs ? *r.runs : engine::TextRuns{}});
  });
  std::sort(records.begin(), records.end(), [](const Cell& a, const Cell& b) {
    return a.cell.row != b.cell.row ? a.cell.row < b.cell.row : a.cell.col < b.cell.col;
  });
  std::vector<const Cell*> styled, filled;
  for (const Cell& c : records) {
    if (!(c.style == CellStyle{})) styled.push_back(&c);
    if (has_content(c)) filled.push_back(&c);
  }

  Json cell_styles = Json::object();
  Blocks(styled).for_each(
      [](const Cell& first) { return [&first](const Cell& c) { return c.style == first.style; }; },
      [&](const Area& area, const Cell& first) { cell_styles[engine::to_a1(area)] = styles.name_of(first.style); });
  Json cells = Json::object();
  try {
    Blocks(filled).for_each([&](const Cell& first) { return same_content(first, sheet.index(), options); },
                            [&](const Area& area, const Cell& first) {
                              cells[engine::to_a1(area)] = content_json(first);
                            });
  } catch (const WorkbookFileError& e) {
    throw WorkbookFileError(e.kind(), sheet_where(sheet.name()) + ", " + e.what());
  }

  Json j = {{"name", sheet.name()}};
  if (!cell_styles.empty()) j["cell_styles"] = std::move(cell_styles);
  if (!cells.empty()) j["cells"] = std::move(cells);
  put_objects(j, sheet.objects());
  return j;
}

std::string color_hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// Pretty printing that keeps an object or array on one line when it fits.
constexpr std::size_t line_width = 100;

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
    print(out, *it, indent + 2, key_size);
  }
  out += "\n" + std::string(indent, ' ') + (j.is_object() ? '}' : ']');
}

// --- Reading -------------------------------------------------------------------

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw WorkbookFileError(Kind::invalid_content, where.empty() ? what : where + ": " + what);
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// How messages name one of a list: "control 'OptionButton1'", or "control 2"
// when it has no name.
std::string labelled(std::string_view what, const Json& j, std::size_t i) {
  const auto name = j.is_object() ? j.find("name") : j.end();
  if (j.is_object() && name != j.end() && name->is_string() && !name->get_ref<const std::string&>().empty())
    return std::string(what) + " '" + name->get<std::string>() + "'";
  return std::string(what) + " " + std::to_string(i + 1);
}

// An object of the format, its keys checked against those it may have.
class Fields {
 public:
  Fields(const Json& j, std::string where, std::initializer_list<const char*> allowed)
      : j_(j), where_(std::move(where)) {
    if (!j.is_object()) fail(where_, std::string("expected an object, found ") + j.type_name());
    for (const auto& [key, value] : j.items())
      if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
        fail(where_, "unknown key " + in_quotes(key));
  }

  const std::string& where() const { return where_; }
  const Json* find(const char* key) const {
    const auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  const Json& required(const char* key) const {
    const Json* v = find(key);
    if (!v) fail(where_, std::string("missing ") + in_quotes(key));
    return *v;
  }

  std::string text(const char* key, std::string fallback) const {
    const Json* v = find(key);
    return v ? text_of(*v, key) : fallback;
  }
  double number(const char* key, double fallback) const {
    const Json* v = find(key);
    return v ? number_of(*v, key) : fallback;
  }
  bool boolean(const char* key, bool fallback) const {
    const Json* v = find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) wrong_type(key, "true or false", *v);
    return v->get<bool>();
  }

  std::string text_of(const Json& v, const char* key) const {
    if (!v.is_string()) wrong_type(key, "a string", v);
    return v.get<std::string>();
  }
  double number_of(const Json& v, const char* key) const {
    if (!v.is_number()) wrong_type(key, "a number", v);
    return v.get<double>();
  }
  int integer_of(const Json& v, const char* key, int low, int high) const {
    const double d = number_of(v, key);
    if (d != std::trunc(d) || d < low || d > high)
      fail(where_, in_quotes(key) + " must be a whole number from " + std::to_string(low) + " to " +
                       std::to_string(high) + ", found " + v.dump());
    return static_cast<int>(d);
  }
  [[noreturn]] void wrong_type(const char* key, const char* expected, const Json& found) const {
    fail(where_, in_quotes(key) + " must be " + expected + ", found " + found.type_name());
  }

 private:
  const Json& j_;
  std::string where_;
};

const Json& array_of(const Fields& f, const char* key) {
  static const Json empty = Json::array();
  const Json* v = f.find(key);
  if (!v) return empty;
  if (!v->is_array()) f.wrong_type(key, "an array", *v);
  return *v;
}

const Json& object_of(const Fields& f, const char* key) {
  static const Json empty = Json::object();
  const Json* v = f.find(key);
  if (!v) return empty;
  if (!v->is_object()) f.wrong_type(key, "an object", *v);
  return *v;
}

int color_of(const Fields& f, const Json& v, const char* key) {
  if (v == std::string(automatic_color)) return engine::color_index_automatic;
  if (v == std::string(no_color)) return engine::color_index_none;
  if (v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= engine::Palette::size)
    return v.get<int>();
  fail(f.where(), in_quotes(key) + " must be a palette index 1 to 56, \"automatic\" or \"none\", found " + v.dump());
}

Font read_font(const Json& j, Font font, const std::string& where) {
  Fields f(j, where + ", font", {"name", "size", "bold", "italic", "color", "subscript", "superscript"});
  font.name = f.text("name", font.name);
  font.size = f.number("size", font.size);
  if (font.size <= 0) fail(f.where(), "\"size\" must be positive");
  font.bold = f.boolean("bold", font.bold);
  font.italic = f.boolean("italic", font.italic);
  if (const Json* c = f.find("color")) font.color_index = color_of(f, *c, "color");
  font.subscript = f.boolean("subscript", font.subscript);
  font.superscript = f.boolean("superscript", font.superscript);
  if (font.subscript && font.superscript) fail(f.where(), "a font cannot be both subscript and superscript");
  return font;
}

CellStyle read_style(const Json& j, const std::string& where) {
  Fields f(j, where, {"number_format", "locked", "font"});
  CellStyle style;
  style.number_format = f.text("number_format", style.number_format);
  style.locked = f.boolean("locked", style.locked);
  if (const Json* font = f.find("font")) style.font = read_font(*font, style.font, where);
  return style;
}

std::optional<Area> parse_cells_key(std::string_view key) {
  const std::size_t colon = key.find(':');
  const auto first = engine::parse_cell(key.substr(0, colon));
  const auto last = colon == std::string_view::npos ? first : engine::parse_cell(key.substr(colon + 1));
  if (!first || !last) return std::nullopt;
  return Area{{std::min(first->row, last->row), std::min(first->col, last->col)},
              {std::max(first->row, last->row), std::max(first->col, last->col)}};
}

std::optional<int> parse_row(std::string_view s) {
  int row = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), row);
  if (ec != std::errc() || end != s.data() + s.size() || row < 1 || row > engine::max_rows) return std::nullopt;
  return row;
}

std::optional<Span> parse_span(std::string_view s, bool columns) {
  const auto one = [&](std::string_view part) -> std::optional<int> {
    if (!columns) return parse_row(part);
    const int col = engine::column_number(part);
    return col > 0 ? std::optional<int>(col) : std::nullopt;
  };
  const std::size_t colon = s.find(':');
  const auto first = one(s.substr(0, colon));
  const auto last = colon == std::string_view::npos ? first : one(s.substr(colon + 1));
  if (!first || !last) return std::nullopt;
  return Span{std::min(*first, *last), std::max(*first, *last)};
}

Span span_of(const Fields& f, const Json& v, const char* key, bool columns) {
  if (!columns && v.is_number()) {
    const int row = f.integer_of(v, key, 1, engine::max_rows);
    return {row, row};
  }
  const auto span = v.is_string() ? parse_span(v.get<std::string>(), columns) : std::nullopt;
  if (!span)
    fail(f.where(), in_quotes(key) + ": " + v.dump() + " is not " +
                        (columns ? "a column or columns (\"C\", \"C:E\")" : "a row or rows (5, \"5:9\")"));
  return *span;
}

Fields sheet_fields(const Json& j, std::string where) {
  return Fields(j, std::move(where),
                {"name", "cell_styles", "cells", "merged", "standard_column_width", "standard_row_height",
                 "column_widths", "row_heights", "hidden_columns", "hidden_rows", "protection", "controls", "charts"});
}

// One entry may cover a whole column, not a whole sheet: a slip such as
// "A1:XFD100000" must fail instead of writing for minutes.
constexpr long long max_entry_cells = engine::max_rows;

Area cells_key(const Fields& sheet, const std::string& key) {
  const auto area = parse_cells_key(key);
  if (!area) fail(sheet.where(), in_quotes(key) + " is not a cell or an area");
  if (area->count() > max_entry_cells)
    fail(sheet.where(), in_quotes(key) + " covers more than " + std::to_string(max_entry_cells) + " cells");
  return *area;
}

std::string cells_where(const Fields& sheet, const std::string& key, const Area& area) {
  return sheet.where() + (area.count() == 1 ? ", cell " : ", cells ") + key;
}

class WorkbookReader {
 public:
  explicit WorkbookReader(engine::Workbook& book) : book_(book), options_(parse_options(book)) {}

  void read(const Json& root) {
    Fields f(root, "", {"format", "version", "styles", "sheets", "names", "palette", "macros"});
    for (const auto& [name, style] : object_of(f, "styles").items())
      styles_[name] = read_style(style, "style " + in_quotes(name));

    const Json& sheets = array_of(f, "sheets");
    for (std::size_t i = 0; i < sheets.size(); ++i) add_sheet(sheets[i], i);
    read_palette(object_of(f, "palette"));
    const Json& names = array_of(f, "names");
    for (std::size_t i = 0; i < names.size(); ++i) read_name(names[i], labelled("name", names[i], i));
    for (std::size_t i = 0; i < sheets.size(); ++i) read_sheet(sheets[i], static_cast<int>(i));
    for (const auto& [name, source] : object_of(f, "macros").items()) {
      if (!source.is_string()) fail("macro module " + in_quotes(name), "the source must be a string");
      book_.macro_modules()[name] = source.get<std::string>();
    }
  }

 private:
  // Every sheet exists before any formula is read, so references to later sheets resolve.
  void add_sheet(const Json& j, std::size_t i) {
    const Fields f = sheet_fields(j, labelled("sheet", j, i));
    const std::string name = f.text_of(f.required("name"), "name");
    try {
      book_.add_sheet(name);
    } catch (const engine::ModelError& e) {
      fail(f.where(), e.what());
    }
  }

  void read_sheet(const Json& j, int index) {
    engine::Sheet& sheet = book_.sheet(index);
    const Fields fields = sheet_fields(j, sheet_where(sheet.name()));
    for (const auto& [key, style] : object_of(fields, "cell_styles").items()) {
      const Area area = cells_key(fields, key);
      try {
        sheet.set_style(area, style_of(style, cells_where(fields, key, area)));
      } catch (const engine::ModelError& e) {
        fail(cells_where(fields, key, area), e.what());
      }
    }
    for (const auto& [key, entry] : object_of(fields, "cells").items()) {
      const Area area = cells_key(fields, key);
      read_cell(sheet, area, entry, cells_where(fields, key, area));
    }
    read_objects(fields, sheet.objects());
  }

  // The style of a cell entry: a name from "styles", or a style written in place.
  CellStyle style_of(const Json& j, const std::string& where) const {
    if (!j.is_string()) return read_style(j, where + ", style");
    const auto it = styles_.find(j.get<std::string>());
    if (it == styles_.end()) fail(where, "no style named " + j.dump());
    return it->second;
  }

  void read_cell(engine::Sheet& sheet, const Area& area, const Json& j, const std::string& where) {
    try {
      if (!j.is_object()) {
        write_bare(sheet, area, j, where);
        return;
      }
      const Fields f(j, where, {"formula", "text", "number", "boolean", "error", "style", "runs"});
      const char* content = nullptr;
      for (const char* key : {"formula", "text", "number", "boolean", "error"}) {
        if (!f.find(key)) continue;
        if (content) fail(where, "give only one of \"formula\", \"text\", \"number\", \"boolean\", \"error\"");
        content = key;
      }
      if (const Json* style = f.find("style")) sheet.set_style(area, style_of(*style, where));
      if (content) write_content(sheet, area, f, content);
      if (const Json* runs = f.find("runs")) {
        if (!content || std::string_view(content) != "text") fail(where, "\"runs\" needs a \"text\" beside it");
        write_runs(sheet, area, f, *runs, f.text_of(f.required("text"), "text"));
      }
    } catch (const engine::ModelError& e) {
      fail(where, e.what());
    }
  }

  void write_bare(engine::Sheet& sheet, const Area& area, const Json& j, const std::string& where) {
    if (j.is_number())
      sheet.set_values(area, Value::number(j.get<double>()));
    else if (j.is_boolean())
      sheet.set_values(area, Value::boolean(j.get<bool>()));
    else if (j.is_string() && j.get_ref<const std::string&>().size() > 1 && j.get_ref<const std::string&>()[0] == '=')
      write_formula(sheet, area, j.get<std::string>(), where);
    else if (j.is_string())
      sheet.set_values(area, Value::text(j.get<std::string>()));
    else
      fail(where, std::string("expected a value or an object, found ") + j.type_name());
  }

  void write_content(engine::Sheet& sheet, const Area& area, const Fields& f, std::string_view key) {
    const Json& v = f.required(std::string(key).c_str());
    if (key == "formula") {
      const std::string text = f.text_of(v, "formula");
      if (text.size() < 2 || text[0] != '=') fail(f.where(), "a formula starts with \"=\" and has something after it");
      write_formula(sheet, area, text, f.where());
    } else if (key == "text") {
      sheet.set_values(area, Value::text(f.text_of(v, "text")));
    } else if (key == "number") {
      sheet.set_values(area, Value::number(f.number_of(v, "number")));
    } else if (key == "boolean") {
      if (!v.is_boolean()) f.wrong_type("boolean", "true or false", v);
      sheet.set_values(area, Value::boolean(v.get<bool>()));
    } else {
      const auto error = engine::parse_error_text(f.text_of(v, "error"));
      if (!error) fail(f.where(), "unknown error value " + v.dump());
      sheet.set_values(area, Value::error(*error));
    }
  }

  void write_formula(engine::Sheet& sheet, const Area& area, const std::string& text, const std::string& where) {
    try {
      sheet.set_formula(area, text);
    } catch (const engine::FormulaSyntaxError& e) {
      fail(where, "the formula " + in_quotes(text) + " does not parse: " + e.what() + " (at character " +
                      std::to_string(e.position() + 1) + ")");
    }
  }

  void write_runs(engine::Sheet& sheet, const Area& area, const Fields& f, const Json& j, const std::string& text) {
    if (!j.is_array()) f.wrong_type("runs", "an array", j);
    const int total = static_cast<int>(engine::code_point_count(text));
    for (int row = area.first.row; row <= area.last.row; ++row) {
      for (int col = area.first.col; col <= area.last.col; ++col) {
        const Font cell_font = sheet.style({row, col}).font;
        engine::TextRuns runs;
        int covered = 0;
        for (std::size_t i = 0; i < j.size(); ++i) {
          const Fields run(j[i], f.where() + ", run " + std::to_string(i + 1), {"length", "font"});
          const int length = run.integer_of(run.required("length"), "length", 1, total);
          const Json* font = run.find("font");
          runs.push_back({length, font ? read_font(*font, cell_font, run.where()) : cell_font});
          covered += length;
        }
        if (covered != total)
          fail(f.where(), "the runs cover " + std::to_string(covered) + " characters of a text of " +
                              std::to_string(total));
        sheet.set_runs({row, col}, std::move(runs));
      }
    }
  }

  void read_objects(const Fields& f, engine::SheetObjects& o) {
    for (const Json& merged : array_of(f, "merged")) {
      const auto area = merged.is_string() ? parse_cells_key(merged.get<std::string>()) : std::nullopt;
      if (!area) fail(f.where(), "\"merged\": " + merged.dump() + " is not an area");
      o.merged_areas.push_back(*area);
    }
    o.standard_column_width = f.number("standard_column_width", o.standard_column_width);
    o.standard_row_height = f.number("standard_row_height", o.standard_row_height);
    read_sizes(f, "column_widths", true, o.column_widths);
    read_sizes(f, "row_heights", false, o.row_heights);
    read_hidden(f, "hidden_columns", true, o.hidden_columns);
    read_hidden(f, "hidden_rows", false, o.hidden_rows);
    if (const Json* p = f.find("protection")) {
      const Fields protection(*p, f.where() + ", protection", {"protected", "password"});
      o.protection.is_protected = protection.boolean("protected", false);
      o.protection.password = protection.text("password", "");
    }
    const Json& controls = array_of(f, "controls");
    for (std::size_t i = 0; i < controls.size(); ++i)
      o.controls.push_back(read_control(controls[i], f.where() + ", " + labelled("control", controls[i], i)));
    const Json& charts = array_of(f, "charts");
    for (std::size_t i = 0; i < charts.size(); ++i)
      o.charts.push_back(read_chart(charts[i], f.where() + ", " + labelled("chart", charts[i], i)));
  }

  static void read_sizes(const Fields& f, const char* key, bool columns, std::map<int, double>& sizes) {
    for (const auto& [text, size] : object_of(f, key).items()) {
      const Span span = span_of(f, Json(text), key, columns);
      const double value = f.number_of(size, key);
      if (value < 0) fail(f.where(), in_quotes(key) + ": " + text + " has a negative size");
      for (int i = span.first; i <= span.last; ++i) sizes[i] = value;
    }
  }

  static void read_hidden(const Fields& f, const char* key, bool columns, std::set<int>& hidden) {
    for (const Json& v : array_of(f, key)) {
      const Span span = span_of(f, v, key, columns);
      for (int i = span.first; i <= span.last; ++i) hidden.insert(i);
    }
  }

  static engine::Placement read_placement(const Fields& owner) {
    const Json* j = owner.find("placement");
    if (!j) return {};
    const Fields f(*j, owner.where() + ", placement", {"left", "top", "width", "height"});
    return {f.number("left", 0), f.number("top", 0), f.number("width", 0), f.number("height", 0)};
  }

  static engine::FormControl read_control(const Json& j, const std::string& where) {
    const Fields f(j, where, {"name", "kind", "caption", "value", "group", "placement"});
    engine::FormControl c;
    c.name = f.text_of(f.required("name"), "name");
    const std::string kind = f.text_of(f.required("kind"), "kind");
    if (kind == "option_button")
      c.kind = engine::FormControl::Kind::option_button;
    else if (kind == "check_box")
      c.kind = engine::FormControl::Kind::check_box;
    else
      fail(f.where(), "\"kind\" must be \"option_button\" or \"check_box\", found " + in_quotes(kind));
    c.caption = f.text("caption", "");
    c.value = f.boolean("value", false);
    c.group_name = f.text("group", "");
    c.placement = read_placement(f);
    return c;
  }

  static engine::AxisBounds read_axis(const Fields& chart, const char* key) {
    engine::AxisBounds axis;
    const Json* j = chart.find(key);
    if (!j) return axis;
    const Fields f(*j, chart.where() + ", " + key, {"minimum", "maximum"});
    if (const Json* v = f.find("minimum")) axis.minimum = f.number_of(*v, "minimum");
    if (const Json* v = f.find("maximum")) axis.maximum = f.number_of(*v, "maximum");
    return axis;
  }

  static engine::ChartObject read_chart(const Json& j, const std::string& where) {
    const Fields f(j, where, {"name", "placement", "series", "x_axis", "y_axis"});
    engine::ChartObject chart;
    chart.name = f.text("name", "");
    chart.placement = read_placement(f);
    const Json& series = array_of(f, "series");
    for (std::size_t i = 0; i < series.size(); ++i) {
      const Fields s(series[i], f.where() + ", series " + std::to_string(i + 1),
                     {"name", "x_values", "y_values", "border_color", "marker_background_color",
                      "marker_foreground_color"});
      engine::ChartSeries out;
      out.name = s.text("name", "");
      out.x_values = s.text("x_values", "");
      out.y_values = s.text("y_values", "");
      const auto color = [&](const char* key) {
        const Json* c = s.find(key);
        return c ? color_of(s, *c, key) : engine::color_index_automatic;
      };
      out.border_color_index = color("border_color");
      out.marker_background_color_index = color("marker_background_color");
      out.marker_foreground_color_index = color("marker_foreground_color");
      chart.series.push_back(std::move(out));
    }
    chart.x_axis = read_axis(f, "x_axis");
    chart.y_axis = read_axis(f, "y_axis");
    return chart;
  }

  void read_palette(const Json& j) {
    for (const auto& [key, color] : j.items()) {
      const std::string where = "palette entry " + in_quotes(key);
      const auto index = parse_row(key);
      if (!index || *index > engine::Palette::size) fail(where, "the index must be a number from 1 to 56");
      const std::string text = color.is_string() ? color.get<std::string>() : "";
      unsigned rgb = 0;
      bool ok = text.size() == 7 && text[0] == '#';
      if (ok) {
        const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), rgb, 16);
        ok = ec == std::errc() && end == text.data() + text.size();
      }
      if (!ok) fail(where, "a colour is written \"#RRGGBB\", found " + color.dump());
      book_.palette().set_color(*index, rgb);
    }
  }

  void read_name(const Json& j, const std::string& where) {
    const Fields f(j, where, {"name", "formula", "active", "scope"});
    const std::string name = f.text_of(f.required("name"), "name");
    const std::string formula = f.text_of(f.required("formula"), "formula");
    int scope = -1;
    if (const Json* s = f.find("scope")) {
      scope = book_.sheet_index(f.text_of(*s, "scope"));
      if (scope < 0) fail(f.where(), "no sheet named " + s->dump() + " for the scope");
    }
    if (book_.sheet_count() == 0) fail(f.where(), "a name needs a sheet to be defined on");
    engine::CellRef active{scope < 0 ? 0 : scope, {1, 1}};
    if (const Json* a = f.find("active")) {
      const std::string text = f.text_of(*a, "active");
      const auto address = engine::parse_address(text);
      if (!address || address->areas.size() != 1 || address->areas[0].count() != 1)
        fail(f.where(), "\"active\" must be a cell such as \"Sheet1!B2\", found " + in_quotes(text));
      if (!address->sheet.empty()) {
        active.sheet = book_.sheet_index(address->sheet);
        if (active.sheet < 0) fail(f.where(), "no sheet named " + in_quotes(address->sheet) + " for the active cell");
      }
      active.cell = address->areas[0].first;
    }
    try {
      book_.define_name(name, formula, scope, active);
    } catch (const engine::FormulaSyntaxError& e) {
      fail(f.where(), "the formula " + in_quotes(formula) + " does not parse: " + e.what());
    } catch (const engine::ModelError& e) {
      fail(f.where(), e.what());
    }
  }

  engine::Workbook& book_;
  engine::ParseOptions options_;
  std::unordered_map<std::string, CellStyle> styles_;
};

// Records the first key written twice in one object, with the path to it, while
// the parser builds the document.
class DuplicateKeys {
 public:
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    switch (event) {
      case Event::object_start: frames_.push_back({true}); break;
      case Event::array_start: frames_.push_back({false}); break;
      case Event::key: {
        Frame& top = frames_.back();
        top.key = parsed.get<std::string>();
        if (!top.keys.insert(top.key).second && !found_) found_ = "the key " + in_quotes(top.key) + " is written twice" + path();
        break;
      }
      case Event::object_end:
      case Event::array_end:
        frames_.pop_back();
        [[fallthrough]];
      case Event::value:
        if (!frames_.empty() && !frames_.back().is_object) ++frames_.back().index;
        break;
    }
    return true;
  }
  const std::optional<std::string>& found() const { return found_; }

 private:
  struct Frame {
    bool is_object;
    std::set<std::string> keys{};
    std::string key{};
    int index = 0;
  };

  // Where the innermost object sits: "in sheets[1].cells".
  std::string path() const {
    std::string p;
    for (std::size_t i = 0; i + 1 < frames_.size(); ++i)
      p += frames_[i].is_object ? (p.empty() ? "" : ".") + frames_[i].key : "[" + std::to_string(frames_[i].index) + "]";
    return p.empty() ? "" : " in " + p;
  }

  std::vector<Frame> frames_;
  std::optional<std::string> found_;
};

Json parse_document(std::string_view text) {
  DuplicateKeys duplicates;
  Json root;
  try {
    root = Json::parse(text, std::ref(duplicates));
  } catch (const Json::parse_error& e) {
    std::string message = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (const std::size_t tag_end = message.find("] "); message.starts_with("[json.") && tag_end != std::string::npos)
      message.erase(0, tag_end + 2);
    throw WorkbookFileError(Kind::not_a_workbook, "the file is not a workbook: it is not JSON (" + message + ")");
  }
  const Json* format = root.is_object() && root.contains("format") ? &root["format"] : nullptr;
  if (!format)
    throw WorkbookFileError(Kind::not_a_workbook, "the file is not a workbook: its JSON has no \"format\"");
  if (*format != std::string(format_name))
    throw WorkbookFileError(Kind::not_a_workbook, "the file is not a workbook: its format is " + format->dump() +
                                                      ", not " + in_quotes(format_name));
  if (root.contains("version")) {
    const Json& v = root["version"];
    if (!v.is_number_integer() || v.get<long long>() < 1)
      throw WorkbookFileError(Kind::invalid_content, "\"version\" must be a whole number from 1, found " + v.dump());
    if (v.get<long long>() > format_version)
      throw WorkbookFileError(Kind::unsupported_version, "the workbook was written in version " + v.dump() +
                                                             " of the format, newer than version " +
                                                             std::to_string(format_version) + " that this host reads");
  }
  if (duplicates.found()) throw WorkbookFileError(Kind::invalid_content, *duplicates.found());
  return root;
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
    Json j = {{"name", n.name}, {"formula", n.formula},
              {"active", engine::sheet_prefix(book.sheet(n.active.sheet).name()) + engine::to_a1(n.active.cell)}};
    if (n.scope >= 0) j["scope"] = book.sheet(n.scope).name();
    names.push_back(std::move(j));
  }
  if (!names.empty()) root["names"] = std::move(names);

  const engine::Palette standard;
  Json palette = Json::object();
  for (int i = 1; i <= engine::Palette::size; ++i)
    if (book.palette().color(i) != standard.color(i)) palette[std::to_string(i)] = color_hex(book.palette().color(i));
  if (!palette.empty()) root["palette"] = std::move(palette);
  if (!book.macro_modules().empty()) root["macros"] = book.macro_modules();

  try {
    std::string out;
    print(out, root, 0, 0);
    return out + "\n";
  } catch (const Json::type_error& e) {
    throw WorkbookFileError(Kind::invalid_content, std::string("a text of the workbook is not UTF-8: ") + e.what());
  }
}

std::unique_ptr<engine::Workbook> workbook_from_json(std::string_view text) {
  const Json root = parse_document(text);
  auto book = std::make_unique<engine::Workbook>();
  WorkbookReader(*book).read(root);
  return book;
}

}  // namespace sheethost::file
