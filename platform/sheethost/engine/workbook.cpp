/*
 * Implements the public Sheet and Workbook calls on top of a WorkbookModel. Each Sheet keeps a
 * pointer to the model and its own sheet index. It checks positions and areas, hands writes to
 * helpers such as write_values, write_input, paste_all and sort_area, and then calls changed().
 * That marks volatile formulas dirty and notifies the change observer. Reads go through the model,
 * which evaluates out-of-date formulas when they are read. Style edits never call changed(), so
 * the observer does not hear of them. The Workbook owns the model and one Sheet per model sheet,
 * appended in the same order, so sheets_[i] is sheet index i.
 */
#include "engine/workbook.h"

#include <algorithm>

#include "engine/clipboard.h"
#include "engine/fill.h"
#include "engine/goal_seek.h"
#include "engine/number_format.h"
#include "engine/sort.h"
#include "engine/text_support.h"
#include "engine/workbook_model.h"

namespace engine {
namespace {

// Rows and columns are 1-based and bounded by max_rows and max_cols, so row 0 or column 0 is
// refused as well.
void check_cell(CellPos p) {
  if (p.row < 1 || p.row > max_rows || p.col < 1 || p.col > max_cols)
    throw ModelError(ModelError::Code::bad_argument,
                     "cell outside the sheet: row " + std::to_string(p.row) + ", column " + std::to_string(p.col));
}

// Besides checking both corners, first must be the top-left corner: first {3,1} with last {2,4}
// throws even though both cells exist.
void check_area(const Area& a) {
  check_cell(a.first);
  check_cell(a.last);
  if (a.first.row > a.last.row || a.first.col > a.last.col)
    throw ModelError(ModelError::Code::bad_argument, "area corners out of order");
}

// Turns one position into a one-cell area, so single-cell calls can share the area-based helpers
// and the observer call.
Area single(CellPos p) { return {p, p}; }

}  // namespace

// --- Clipboard ---------------------------------------------------------------

int Clipboard::sheet() const { return data_ ? data_->sheet : -1; }
// An empty clipboard reports corners {0,0}, which no real cell has because rows and columns start
// at 1.
Area Clipboard::source() const { return data_ ? data_->source : Area{{0, 0}, {0, 0}}; }

// --- Sheet -------------------------------------------------------------------

const std::string& Sheet::name() const { return model_->sheet(index_).name; }

// Every write path ends here. finish_change marks volatile formulas dirty and then calls the
// observer once with this sheet and area.
void Sheet::changed(const Area& area) { model_->finish_change(index_, area); }

void Sheet::set_value(CellPos cell, const Value& v) {
  check_cell(cell);
  // Checked before writing, so a refused array leaves the cell untouched.
  if (v.is_array()) throw ModelError(ModelError::Code::bad_shape, "an array cannot be written into one cell");
  write_values(*model_, index_, single(cell), v);
  changed(single(cell));
}

void Sheet::set_values(const Area& area, const Value& v) {
  check_area(area);
  write_values(*model_, index_, area, v);
  changed(area);
}

void Sheet::set_formula(CellPos cell, std::string_view text) { set_formula(single(cell), text); }

void Sheet::set_formula(const Area& area, std::string_view text) {
  check_area(area);
  // The last argument is false here and true in enter(); that flag is the only difference between
  // the two paths.
  write_input(*model_, index_, area, text, false);
  changed(area);
}

void Sheet::enter(CellPos cell, std::string_view text) {
  check_cell(cell);
  write_input(*model_, index_, single(cell), text, true);
  changed(single(cell));
}

void Sheet::clear_contents(const Area& area) {
  check_area(area);
  // Positions are gathered first and cleared afterwards, so the store is not modified while
  // for_each_in walks it.
  std::vector<CellPos> filled;
  model_->sheet(index_).cells.for_each_in(area, [&](CellPos p, const CellSlot& slot) {
    if (slot.has_content() || slot.has_runs) filled.push_back(p);
  });
  for (CellPos p : filled) {
    // Runs are dropped without adopting their first font, so the cell's style stays exactly as it
    // was. Placing empty content also unregisters any formula and marks dependents dirty.
    model_->drop_runs(index_, p, false);
    model_->place(index_, p, {});
  }
  changed(area);
}

// Not const because reading a dirty formula evaluates it.
Value Sheet::value(CellPos cell) {
  check_cell(cell);
  return model_->read(index_, cell);
}

// Cells are filled row-major: B2:C3 gives rows 2 and cols 2, with cells in the order B2, C2, B3,
// C3.
Value Sheet::values(const Area& area) {
  check_area(area);
  Array a;
  a.rows = area.rows();
  a.cols = area.cols();
  a.cells.reserve(static_cast<std::size_t>(area.count()));
  for (int row = area.first.row; row <= area.last.row; ++row)
    for (int col = area.first.col; col <= area.last.col; ++col) a.cells.push_back(model_->read(index_, {row, col}));
  return Value::array(std::move(a));
}

std::string Sheet::formula(CellPos cell) const {
  check_cell(cell);
  const CellSlot* slot = model_->sheet(index_).cells.find(cell);
  if (!slot || !slot->has_content()) return "";
  // The text is regenerated from the parsed formula at this cell, so a formula shared over an area
  // shows each cell's shifted references.
  if (const FormulaCell* f = slot->formula()) return f->formula->text({index_, cell}, model_->parse_options());
  const Value v = content_value(slot->content);
  auto text = to_text(v);
  // to_text passes an error constant through, so a stored #N/A comes back as its error text
  // "#N/A".
  return std::holds_alternative<std::string>(text) ? std::get<std::string>(text)
                                                   : std::string(error_text(std::get<Error>(text)));
}

bool Sheet::has_formula(CellPos cell) const {
  check_cell(cell);
  return model_->formula_at(index_, cell) != nullptr;
}

std::string Sheet::text(CellPos cell) {
  check_cell(cell);
  return format_value(model_->read(index_, cell), model_->style_at(index_, cell).number_format);
}

CellStyle Sheet::style(CellPos cell) const {
  check_cell(cell);
  return model_->style_at(index_, cell);
}

// The style is interned once and its index is given to every cell. Whatever style each cell had
// before is replaced wholesale.
void Sheet::set_style(const Area& area, const CellStyle& style) {
  check_area(area);
  const std::uint32_t index = model_->styles.intern(style);
  CellStore& cells = model_->sheet(index_).cells;
  for (int row = area.first.row; row <= area.last.row; ++row)
    for (int col = area.first.col; col <= area.last.col; ++col) cells.set_style({row, col}, index);
}

// Each cell keeps its other style attributes and changes only its format, which is why the style
// is read and interned cell by cell.
void Sheet::set_number_format(const Area& area, const std::string& format) {
  check_area(area);
  for (int row = area.first.row; row <= area.last.row; ++row) {
    for (int col = area.first.col; col <= area.last.col; ++col) {
      CellStyle s = model_->style_at(index_, {row, col});
      s.number_format = format;
      model_->set_style(index_, {row, col}, s);
    }
  }
}

void Sheet::set_locked(const Area& area, bool locked) {
  check_area(area);
  for (int row = area.first.row; row <= area.last.row; ++row) {
    for (int col = area.first.col; col <= area.last.col; ++col) {
      CellStyle s = model_->style_at(index_, {row, col});
      s.locked = locked;
      model_->set_style(index_, {row, col}, s);
    }
  }
}

void Sheet::set_font(const Area& area, const FontChange& change) {
  check_area(area);
  for (int row = area.first.row; row <= area.last.row; ++row) {
    for (int col = area.first.col; col <= area.last.col; ++col) {
      const CellPos p{row, col};
      CellStyle s = model_->style_at(index_, p);
      change.apply_to(s.font);
      model_->set_style(index_, p, s);
      // The cell's runs get the same change, so characters keep their differences from one another
      // while also taking the new font.
      if (const TextRuns* runs = model_->runs_at(index_, p)) {
        TextRuns changed_runs = *runs;
        for (TextRun& run : changed_runs) change.apply_to(run.font);
        model_->set_runs(index_, p, std::move(changed_runs));
      }
    }
  }
}

void Sheet::set_characters_font(CellPos cell, int start, int length, const FontChange& change) {
  check_cell(cell);
  const CellSlot* slot = model_->sheet(index_).cells.find(cell);
  // Only a cell whose content is a text string can carry character runs.
  const auto* text = slot ? std::get_if<std::unique_ptr<std::string>>(&slot->content) : nullptr;
  if (!text) {
    if (start == 1) set_font(single(cell), change);
    return;
  }
  // Starts from the current runs, or an empty list when there are none. The text length passed is
  // in code points. If apply_font_change leaves the list empty, set_runs drops the cell's runs.
  TextRuns changed_runs = runs(cell);
  // start is converted to 0-based: start 3, length 2 on "Hello" begins at index 2.
  apply_font_change(changed_runs, model_->style_at(index_, cell).font, static_cast<int>(code_point_count(**text)), start - 1, length,
                    change);
  model_->set_runs(index_, cell, std::move(changed_runs));
}

Font Sheet::character_font(CellPos cell, int position) const {
  check_cell(cell);
  const TextRuns* r = model_->runs_at(index_, cell);
  const Font& base = model_->style_at(index_, cell).font;
  // position is 1-based like start above. Without runs, every character has the cell's own font.
  return r ? font_at(*r, base, position - 1) : base;
}

TextRuns Sheet::runs(CellPos cell) const {
  check_cell(cell);
  const TextRuns* r = model_->runs_at(index_, cell);
  return r ? *r : TextRuns();
}

void Sheet::set_runs(CellPos cell, TextRuns runs) {
  check_cell(cell);
  if (!runs.empty()) {
    const CellSlot* slot = model_->sheet(index_).cells.find(cell);
    const auto* text = slot ? std::get_if<std::unique_ptr<std::string>>(&slot->content) : nullptr;
    std::size_t covered = 0;
    // Negative run lengths count as 0. For "héllo", which has 5 code points, runs of 2 and 3 pass,
    // while runs of 2 and 2 throw.
    for (const TextRun& run : runs) covered += static_cast<std::size_t>(std::max(run.length, 0));
    if (!text || covered != code_point_count(**text))
      throw ModelError(ModelError::Code::bad_argument, "character runs must cover the text of a text cell");
  }
  model_->set_runs(index_, cell, std::move(runs));
}

Clipboard Sheet::copy(const Area& area) {
  check_area(area);
  Clipboard clipboard;
  // The snapshot is shared as const, so copies of the Clipboard point to the same data and pasting
  // never changes it.
  clipboard.data_ = std::make_shared<const ClipboardData>(take_snapshot(*model_, index_, area));
  return clipboard;
}

void Sheet::paste(const Clipboard& clipboard, const Area& target) {
  check_area(target);
  if (clipboard.empty()) throw ModelError(ModelError::Code::bad_argument, "nothing was copied");
  // paste_area works out the real destination from the snapshot and the target. That area, not the
  // target as given, is what gets pasted and reported.
  const Area area = paste_area(*clipboard.data_, target);
  paste_all(*model_, *clipboard.data_, index_, area);
  changed(area);
}

void Sheet::paste_values(const Clipboard& clipboard, const Area& target) {
  check_area(target);
  if (clipboard.empty()) throw ModelError(ModelError::Code::bad_argument, "nothing was copied");
  const Area area = paste_area(*clipboard.data_, target);
  // Qualified so that it calls the free function rather than this member of the same name.
  engine::paste_values(*model_, *clipboard.data_, index_, area);
  changed(area);
}

void Sheet::sort(const Area& area, const SortSpec& spec) {
  check_area(area);
  sort_area(*model_, index_, area, spec);
  changed(area);
}

Area Sheet::used_area() const { return model_->used_area(index_); }

void Sheet::for_each_cell(const std::function<void(const CellRecord&)>& visit) const {
  const SheetData& data = model_->sheet(index_);
  data.cells.for_each([&](CellPos p, const CellSlot& slot) {
    CellRecord record;
    record.cell = p;
    if (const FormulaCell* f = slot.formula()) {
      record.is_formula = true;
      record.formula = f->formula->text({index_, p}, model_->parse_options());
    } else {
      record.constant = content_value(slot.content);
    }
    // Points into the model's style table and is valid only during the visit.
    record.style = &model_->styles.at(slot.style);
    record.runs = model_->runs_at(index_, p);
    visit(record);
  });
}

SheetObjects& Sheet::objects() { return model_->sheet(index_).objects; }
const SheetObjects& Sheet::objects() const { return model_->sheet(index_).objects; }

// --- Workbook ----------------------------------------------------------------

Workbook::Workbook() : model_(std::make_unique<WorkbookModel>()) {}
Workbook::~Workbook() = default;

Sheet& Workbook::add_sheet(std::string_view name) {
  model_->add_sheet(name);
  // The model validates the name and throws before anything is appended, so sheets_ stays aligned
  // with the model's indexes. make_unique cannot reach Sheet's private constructor, which is why
  // plain new is used.
  sheets_.push_back(std::unique_ptr<Sheet>(new Sheet(*model_, model_->sheet_count() - 1)));
  return *sheets_.back();
}

int Workbook::sheet_count() const { return model_->sheet_count(); }

Sheet& Workbook::sheet(int index) {
  // Called only for its range check: it throws ModelError before sheets_[index] could be read out
  // of range.
  model_->sheet(index);
  return *sheets_[index];
}

const Sheet& Workbook::sheet(int index) const {
  model_->sheet(index);
  return *sheets_[index];
}

Sheet& Workbook::sheet(std::string_view name) {
  const int index = model_->sheet_index(name);
  if (index < 0) throw ModelError(ModelError::Code::no_such_sheet, "no sheet named \"" + std::string(name) + "\"");
  return *sheets_[index];
}

int Workbook::sheet_index(std::string_view name) const { return model_->sheet_index(name); }

void Workbook::define_name(std::string_view name, std::string_view formula, int scope, CellRef active) {
  // Only the active cell's position is checked here; the model checks the name, the scope and the
  // active sheet.
  check_cell(active.cell);
  model_->define_name(name, formula, scope, {active.sheet, active.cell});
}

bool Workbook::remove_name(std::string_view name, int scope) { return model_->remove_name(name, scope); }

std::vector<NameRecord> Workbook::names() const {
  std::vector<NameRecord> records;
  model_->names().for_each([&](const DefinedName& d) {
    // Each formula is rebuilt as text from its own active position, so defining it again with this
    // record's arguments restores it.
    records.push_back({d.name, d.scope, d.formula->text(d.active, model_->parse_options()),
                       {d.active.sheet, d.active.cell}});
  });
  return records;
}

bool Workbook::goal_seek(CellRef target, double goal, CellRef changing) {
  check_cell(target.cell);
  check_cell(changing.cell);
  // Both calls are made for the range check alone: an unknown sheet throws here.
  model_->sheet(target.sheet);
  model_->sheet(changing.sheet);
  if (!model_->formula_at(target.sheet, target.cell))
    throw ModelError(ModelError::Code::bad_target, "the goal seek target must hold a formula");
  if (model_->formula_at(changing.sheet, changing.cell))
    throw ModelError(ModelError::Code::bad_target, "the changing cell must hold a constant or nothing");

  const Value start = model_->read(changing.sheet, changing.cell);
  // An empty cell gives 0. Text that is not a number gives #VALUE!, and then the search starts
  // from 0.
  const auto x0 = to_number(start);
  // Each trial writes x directly, which drops runs and marks dependents dirty, then refreshes
  // volatile formulas and reads the target. A target that is not a number counts as no result.
  // These writes do not call the observer.
  const auto f = [&](double x) -> std::optional<double> {
    model_->write(changing.sheet, changing.cell, CellContent(x));
    model_->mark_volatile_dirty();
    const Value v = model_->read(target.sheet, target.cell);
    if (!v.is_number()) return std::nullopt;
    return v.as_number();
  };
  const GoalSeekResult result = seek_goal(f, std::holds_alternative<double>(x0) ? std::get<double>(x0) : 0, goal);
  // The final point is stored whether or not the goal was reached. The one finish_change after it
  // fires the observer a single time.
  model_->write(changing.sheet, changing.cell, CellContent(result.x));
  model_->finish_change(changing.sheet, single(changing.cell));
  return result.found;
}

void Workbook::recalculate_all() { model_->recalculate_all(); }

Palette& Workbook::palette() { return model_->palette; }

std::map<std::string, std::string>& Workbook::macro_modules() { return model_->macro_modules; }

void Workbook::set_change_observer(std::function<void(int sheet, const Area& area)> observer) {
  // Replaces any previous observer; there is only one at a time.
  model_->observer = std::move(observer);
}

}  // namespace engine
