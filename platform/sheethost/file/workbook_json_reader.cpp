// Reading the workbook format into a new workbook (see workbook_json.h).
#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>

#include "engine/formula.h"
#include "engine/text_support.h"
#include "file/json_fields.h"
#include "file/workbook_json.h"

namespace sheethost::file {
namespace {

using namespace detail;
using Kind = WorkbookFileError::Kind;
using engine::Area;
using engine::CellPos;
using engine::CellStyle;
using engine::Font;
using engine::Value;

// Accepts the two colour names or an integer within the palette's range; the integer is bounded as
// long long before get<int>(), so a huge value cannot wrap. Anything else, including 0 or a string
// index such as "3", fails with the key and the value found.
int color_of(const Fields& f, const Json& v, const char* key) {
  if (v == std::string(automatic_color)) return engine::color_index_automatic;
  if (v == std::string(no_color)) return engine::color_index_none;
  if (v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= engine::Palette::size)
    return v.get<int>();
  fail(f.where(), in_quotes(key) + " must be a palette index 1 to 56, \"automatic\" or \"none\", found " + v.dump());
}

// `font` is the starting point, the default font for a style or the cell's font for a run, so
// every missing key keeps that value.
Font read_font(const Json& j, Font font, const std::string& where) {
  Fields f(j, where + ", font", {"name", "size", "bold", "italic", "color", "subscript", "superscript"});
  font.name = f.text("name", font.name);
  font.size = f.number("size", font.size);
  // The size is checked after it is read, so a missing key keeps the base size and an explicit 0
  // or negative value fails.
  if (font.size <= 0) fail(f.where(), "\"size\" must be positive");
  font.bold = f.boolean("bold", font.bold);
  font.italic = f.boolean("italic", font.italic);
  if (const Json* c = f.find("color")) font.color_index = color_of(f, *c, "color");
  font.subscript = f.boolean("subscript", font.subscript);
  font.superscript = f.boolean("superscript", font.superscript);
  // Checked only after both flags are read, so a run may clear a flag inherited from its cell's
  // font and set the other.
  if (font.subscript && font.superscript) fail(f.where(), "a font cannot be both subscript and superscript");
  return font;
}

CellStyle read_style(const Json& j, const std::string& where) {
  Fields f(j, where, {"number_format", "locked", "font"});
  CellStyle style;
  style.number_format = f.text("number_format", style.number_format);
  style.locked = f.boolean("locked", style.locked);
  // A style's font is read over the default Font, never over a cell's font.
  if (const Json* font = f.find("font")) style.font = read_font(*font, style.font, where);
  return style;
}

// Both ends are normalized to top-left and bottom-right, so "C3:A1" reads as A1:C3; a key without
// a colon is a one-cell area.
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
  // from_chars must consume the whole string, so "5x", " 5" and "+5" are refused, and so are 0 and
  // anything above max_rows. read_palette reuses this for its indexes.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), row);
  if (ec != std::errc() || end != s.data() + s.size() || row < 1 || row > engine::max_rows) return std::nullopt;
  return row;
}

std::optional<Span> parse_span(std::string_view s, bool columns) {
  const auto one = [&](std::string_view part) -> std::optional<int> {
    if (!columns) return parse_row(part);
    const int col = engine::column_number(part);
    // Only a positive column number is accepted from column_number.
    return col > 0 ? std::optional<int>(col) : std::nullopt;
  };
  const std::size_t colon = s.find(':');
  const auto first = one(s.substr(0, colon));
  const auto last = colon == std::string_view::npos ? first : one(s.substr(colon + 1));
  if (!first || !last) return std::nullopt;
  // As with cell areas, ends may come either way round: "E:C" is the span 3 to 5.
  return Span{std::min(*first, *last), std::max(*first, *last)};
}

Span span_of(const Fields& f, const Json& v, const char* key, bool columns) {
  // Only rows may be JSON numbers, as in "hidden_rows": [7]; read_sizes passes its keys as
  // strings, so there rows always go through parse_span.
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

// The count is checked before anything is written, so an oversized key fails without touching the
// sheet; an area of exactly max_entry_cells cells is still allowed.
Area cells_key(const Fields& sheet, const std::string& key) {
  const auto area = parse_cells_key(key);
  if (!area) fail(sheet.where(), in_quotes(key) + " is not a cell or an area");
  if (area->count() > max_entry_cells)
    fail(sheet.where(), in_quotes(key) + " covers more than " + std::to_string(max_entry_cells) + " cells");
  return *area;
}

std::string cells_where(const Fields& sheet, const std::string& key, const Area& area) {
  // The key is quoted as written, not normalized, so the message shows the text the user typed.
  return sheet.where() + (area.count() == 1 ? ", cell " : ", cells ") + key;
}

class WorkbookReader {
 public:
  explicit WorkbookReader(engine::Workbook& book) : book_(book) {}

  void read(const Json& root) {
    // Order matters: named styles are read before any cell refers to them, and every sheet is
    // added before the palette, names and cells, so scopes, active cells and formulas can name any
    // sheet; names are defined before any cell formula is set.
    Fields f(root, "the workbook", {"format", "version", "styles", "sheets", "names", "palette", "macros"});
    for (const auto& [name, style] : object_of(f, "styles").items())
      styles_[name] = read_style(style, "style '" + name + "'");

    const Json& sheets = array_of(f, "sheets");
    for (std::size_t i = 0; i < sheets.size(); ++i) add_sheet(sheets[i], i);
    read_palette(object_of(f, "palette"));
    const Json& names = array_of(f, "names");
    for (std::size_t i = 0; i < names.size(); ++i) read_name(names[i], labelled("name", names[i], i));
    for (std::size_t i = 0; i < sheets.size(); ++i) read_sheet(sheets[i], static_cast<int>(i));
    for (const auto& [name, source] : object_of(f, "macros").items()) {
      // A module whose source is not a string stops the read with the module's name as the
      // location.
      if (!source.is_string()) fail("macro module '" + name + "'", "the source must be a string");
      book_.macro_modules()[name] = source.get<std::string>();
    }
  }

 private:
  // Every sheet exists before any formula is read, so references to later sheets resolve.
  void add_sheet(const Json& j, std::size_t i) {
    const Fields f = sheet_fields(j, labelled("sheet", j, i));
    // Whatever add_sheet refuses with a ModelError is reported at this sheet's entry.
    const std::string name = f.text_of(f.required("name"), "name");
    try {
      book_.add_sheet(name);
    } catch (const engine::ModelError& e) {
      fail(f.where(), e.what());
    }
  }

  void read_sheet(const Json& j, int index) {
    // Sheets were added in array order, so index i is the sheet created from sheets[i].
    engine::Sheet& sheet = book_.sheet(index);
    const Fields fields = sheet_fields(j, sheet_where(sheet.name()));
    // All of "cell_styles" is applied before "cells", so a style given inside a cell entry
    // overrides the area style for those cells.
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
    // A string names an entry of "styles"; anything else is read as a style written in place,
    // starting from the default style.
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
      // Zero or one content key is allowed; with none, the entry may still set just a style or
      // fail later for runs without text.
      for (const char* key : {"formula", "text", "number", "boolean", "error"}) {
        if (!f.find(key)) continue;
        if (content) fail(where, "give only one of \"formula\", \"text\", \"number\", \"boolean\", \"error\"");
        content = key;
      }
      // The style is set before content and runs, so runs default their fonts to the font of this
      // new style.
      if (const Json* style = f.find("style")) sheet.set_style(area, style_of(*style, where));
      if (content) write_content(sheet, area, f, content);
      if (const Json* runs = f.find("runs")) {
        // Runs need the "text" content key, and the text read here is the one write_content has
        // just set.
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
    const Json& v = f.required(key.data());  // one of read_cell's literal keys
    if (key == "formula") {
      const std::string text = f.text_of(v, "formula");
      // The same rule as the bare form, but a "formula" key that does not look like one is an
      // error instead of text.
      if (text.size() < 2 || text[0] != '=') fail(f.where(), "a formula starts with \"=\" and has something after it");
      write_formula(sheet, area, text, f.where());
    } else if (key == "text") {
      sheet.set_values(area, Value::text(f.text_of(v, "text")));
    } else if (key == "number") {
      sheet.set_values(area, Value::number(f.number_of(v, "number")));
    } else if (key == "boolean") {
      // Only a JSON boolean is accepted, so "true" as a string fails through wrong_type.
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
      // position() is shown one-based: a failure at index 3 is reported as "at character 4".
      fail(where, "the formula " + in_quotes(text) + " does not parse: " + e.what() + " (at character " +
                      std::to_string(e.position() + 1) + ")");
    }
  }

  void write_runs(engine::Sheet& sheet, const Area& area, const Fields& f, const Json& j, const std::string& text) {
    if (!j.is_array()) f.wrong_type("runs", "an array", j);
    // Lengths count Unicode code points, the unit the format gives for RUN.
    const int total = static_cast<int>(engine::code_point_count(text));
    for (int row = area.first.row; row <= area.last.row; ++row) {
      for (int col = area.first.col; col <= area.last.col; ++col) {
        // Each cell's own font is the default for its runs, so an area whose cells have different
        // styles gets runs that differ per cell.
        const Font cell_font = sheet.style({row, col}).font;
        engine::TextRuns runs;
        int covered = 0;
        for (std::size_t i = 0; i < j.size(); ++i) {
          const Fields run(j[i], f.where() + ", run " + std::to_string(i + 1), {"length", "font"});
          // Each length is bounded by 1 and the text's length, and the sum is checked after the
          // loop. Example: "abc" with lengths 2 and 1 covers 3 and passes; a single run of 2 fails
          // with "the runs cover 2 characters of a text of 3".
          const int length = run.integer_of(run.required("length"), "length", 1, total);
          const Json* font = run.find("font");
          runs.push_back({length, font ? read_font(*font, cell_font, run.where()) : cell_font});
          covered += length;
        }
        if (covered != total)
          fail(f.where(),
               "the runs cover " + std::to_string(covered) + " characters of a text of " + std::to_string(total));
        // Runs are set per cell, since each cell's default font may differ.
        sheet.set_runs({row, col}, std::move(runs));
      }
    }
  }

  void read_objects(const Fields& f, engine::SheetObjects& o) {
    for (const Json& merged : array_of(f, "merged")) {
      // A non-string entry becomes nullopt and fails like a malformed area.
      const auto area = merged.is_string() ? parse_cells_key(merged.get<std::string>()) : std::nullopt;
      if (!area) fail(f.where(), "\"merged\": " + merged.dump() + " is not an area");
      o.merged_areas.push_back(*area);
    }
    // A missing key keeps the sheet's current value, so defaults come from SheetObjects itself.
    o.standard_column_width = f.number("standard_column_width", o.standard_column_width);
    o.standard_row_height = f.number("standard_row_height", o.standard_row_height);
    read_sizes(f, "column_widths", true, o.column_widths);
    read_sizes(f, "row_heights", false, o.row_heights);
    read_hidden(f, "hidden_columns", true, o.hidden_columns);
    read_hidden(f, "hidden_rows", false, o.hidden_rows);
    if (const Json* p = f.find("protection")) {
      const Fields protection(*p, f.where() + ", protection", {"protected", "password"});
      // When "protection" is present, its missing fields reset to off and ""; when absent, the
      // sheet's protection is left as it was.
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
      // JSON keys are always strings, so rows here are written "1" or "4:6", never as numbers.
      const Span span = span_of(f, Json(text), key, columns);
      const double value = f.number_of(size, key);
      if (value < 0) fail(f.where(), in_quotes(key) + ": " + text + " has a negative size");
      // Keys apply in order, so an overlapping later key overwrites sizes set by an earlier one; a
      // size of zero is allowed.
      for (int i = span.first; i <= span.last; ++i) sizes[i] = value;
    }
  }

  static void read_hidden(const Fields& f, const char* key, bool columns, std::set<int>& hidden) {
    for (const Json& v : array_of(f, key)) {
      const Span span = span_of(f, v, key, columns);
      // Inserting into a set makes repeated or overlapping spans collapse into one set of indexes.
      for (int i = span.first; i <= span.last; ++i) hidden.insert(i);
    }
  }

  static engine::Placement read_placement(const Fields& owner) {
    const Json* j = owner.find("placement");
    // Without "placement", the control or chart gets a default Placement.
    if (!j) return {};
    const Fields f(*j, owner.where() + ", placement", {"left", "top", "width", "height"});
    return {f.number("left", 0), f.number("top", 0), f.number("width", 0), f.number("height", 0)};
  }

  static engine::FormControl read_control(const Json& j, const std::string& where) {
    const Fields f(j, where, {"name", "kind", "caption", "value", "group", "placement"});
    engine::FormControl c;
    c.name = f.text_of(f.required("name"), "name");
    const std::string kind = f.text_of(f.required("kind"), "kind");
    // "kind" is required and has only these two spellings; no default is assumed.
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
    // An absent axis leaves both bounds unset, which axis_json treats as automatic and leaves out
    // again.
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
      const Fields s(
          series[i], f.where() + ", series " + std::to_string(i + 1),
          {"name", "x_values", "y_values", "border_color", "marker_background_color", "marker_foreground_color"});
      engine::ChartSeries out;
      out.name = s.text("name", "");
      out.x_values = s.text("x_values", "");
      out.y_values = s.text("y_values", "");
      const auto color = [&](const char* key) {
        const Json* c = s.find(key);
        // An absent colour key means automatic, the same default the writer omits.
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
      // Keys are decimal indexes read by parse_row and then bounded by the palette size, so "0" or
      // "x" is refused.
      const auto index = parse_row(key);
      if (!index || *index > engine::Palette::size) fail(where, "the index must be a number from 1 to 56");
      const std::string text = color.is_string() ? color.get<std::string>() : "";
      unsigned rgb = 0;
      // Only "#" and six hex digits pass: from_chars must consume all six, so "#12345G" fails; a
      // non-string colour becomes "" and fails the length test.
      bool ok = text.size() == 7 && text[0] == '#';
      if (ok) {
        const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), rgb, 16);
        ok = ec == std::errc() && end == text.data() + text.size();
      }
      if (!ok) fail(where, "a colour is written \"#RRGGBB\", found " + color.dump());
      // The colour is stored as the parsed 24-bit value: "#FF0000" gives 0xFF0000.
      book_.palette().set_color(*index, rgb);
    }
  }

  void read_name(const Json& j, const std::string& where) {
    const Fields f(j, where, {"name", "formula", "active", "scope"});
    const std::string name = f.text_of(f.required("name"), "name");
    const std::string formula = f.text_of(f.required("formula"), "formula");
    int scope = -1;
    if (const Json* s = f.find("scope")) {
      // The scope must name a sheet already added, which holds since every sheet exists before
      // names are read.
      scope = book_.sheet_index(f.text_of(*s, "scope"));
      if (scope < 0) fail(f.where(), "no sheet named " + s->dump() + " for the scope");
    }
    // Even a workbook-wide name needs an active cell on some sheet, so a workbook without sheets
    // cannot hold names.
    if (book_.sheet_count() == 0) fail(f.where(), "a name needs a sheet to be defined on");
    // Row 1, column 1 of the scope sheet, or of sheet 0 for a workbook-wide name, is the default
    // active cell.
    engine::CellRef active{scope < 0 ? 0 : scope, {1, 1}};
    if (const Json* a = f.find("active")) {
      const std::string text = f.text_of(*a, "active");
      const auto address = engine::parse_address(text);
      // Only one area of exactly one cell is accepted; "A1:B2" or a list of areas is refused.
      if (!address || address->areas.size() != 1 || address->areas[0].count() != 1)
        fail(f.where(), "\"active\" must be a cell such as \"Sheet1!B2\", found " + in_quotes(text));
      // Without a sheet part, the active cell stays on the default sheet chosen above.
      if (!address->sheet.empty()) {
        active.sheet = book_.sheet_index(address->sheet);
        if (active.sheet < 0) fail(f.where(), "no sheet named " + in_quotes(address->sheet) + " for the active cell");
      }
      active.cell = address->areas[0].first;
    }
    try {
      book_.define_name(name, formula, scope, active);
    } catch (const engine::FormulaSyntaxError& e) {
      // A syntax error is reported with the whole formula text; other refusals from define_name
      // keep their own message.
      fail(f.where(), "the formula " + in_quotes(formula) + " does not parse: " + e.what());
    } catch (const engine::ModelError& e) {
      fail(f.where(), e.what());
    }
  }

  engine::Workbook& book_;
  std::unordered_map<std::string, CellStyle> styles_;
};

// The document of a workbook of a version this host reads.
Json workbook_document(std::string_view text) {
  ParsedJson parsed = parse_json(text);
  const Json& root = parsed.root;
  // find is used only on an object, so a root that is an array or a scalar goes straight to
  // not_a_workbook.
  const auto format = root.is_object() ? root.find("format") : root.end();
  if (!root.is_object() || format == root.end())
    throw WorkbookFileError(Kind::not_a_workbook, "the file is not a workbook: its JSON has no \"format\"");
  // Format is checked before version, and version before duplicate keys, so a file of a newer
  // version is reported as unsupported even if it also repeats a key.
  if (*format != std::string(format_name))
    throw WorkbookFileError(Kind::not_a_workbook, "the file is not a workbook: its format is " + format->dump() +
                                                      ", not " + in_quotes(format_name));
  if (const auto version = root.find("version"); version != root.end()) {
    // A version that is zero, negative, fractional or not a number is invalid_content, since the
    // format is already known to be this one.
    if (!version->is_number_integer() || version->get<long long>() < 1)
      throw WorkbookFileError(Kind::invalid_content,
                              "\"version\" must be a whole number from 1, found " + version->dump());
    if (version->get<long long>() > format_version)
      throw WorkbookFileError(Kind::unsupported_version, "the workbook was written in version " + version->dump() +
                                                             " of the format, newer than version " +
                                                             std::to_string(format_version) + " that this host reads");
  }
  // A duplicate key found while parsing is reported only here, once the file is known to be a
  // workbook of a version this host reads.
  if (parsed.duplicate) throw WorkbookFileError(Kind::invalid_content, *parsed.duplicate);
  return std::move(parsed.root);
}

}  // namespace

std::unique_ptr<engine::Workbook> workbook_from_json(std::string_view text) {
  const Json root = workbook_document(text);
  // The workbook is built privately; if any step throws, unique_ptr destroys it, so a caller never
  // receives a half-read workbook.
  auto book = std::make_unique<engine::Workbook>();
  WorkbookReader(*book).read(root);
  return book;
}

}  // namespace sheethost::file
