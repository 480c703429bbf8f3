/*
 * Keeps the workbook's sheets and the bookkeeping that lazy recalculation depends on. Every
 * content change goes through place or take, which unregister the old formula's precedents before
 * the exchange. place then registers the new formula's dependency areas, its volatile flag and its
 * use of defined names, and marks dependents dirty through recalc_. Reads evaluate formulas
 * through recalc_.value_of. Character runs live in a per-sheet map keyed by position, and the
 * slot's has_runs flag must agree with that map, since lookups trust the flag. Changing a defined
 * name re-registers every formula that uses names.
 */
#include "engine/workbook_model.h"

#include "engine/model_error.h"
#include "engine/text_support.h"

namespace engine {
namespace {

// Runs are kept per sheet, so their key leaves the sheet out.
CellKey runs_key(CellPos p) { return cell_key(0, p); }

// Length is counted in code points, so accented letters count once each. The byte-by-byte check is
// safe for UTF-8 because every forbidden character is ASCII.
void check_sheet_name(std::string_view name) {
  const auto refuse = [&](const char* why) {
    throw ModelError(ModelError::Code::bad_sheet_name, "invalid sheet name \"" + std::string(name) + "\": " + why);
  };
  if (name.empty() || code_point_count(name) > 31) refuse("empty or longer than 31 characters");
  for (char c : name)
    if (c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']')
      refuse("contains one of : \\ / ? * [ ]");
  if (name.front() == '\'' || name.back() == '\'') refuse("starts or ends with an apostrophe");
}

}  // namespace

WorkbookModel::WorkbookModel() : recalc_(*this) {
  // These lambdas capture this, so the parser sees the sheet list as it is when it runs, including
  // sheets added later.
  parse_options_.sheet_index = [this](std::string_view name) { return sheet_index(name); };
  parse_options_.sheet_name = [this](int sheet) { return sheet_name(sheet); };
}

SheetData& WorkbookModel::sheet(int index) {
  if (index < 0 || index >= sheet_count())
    throw ModelError(ModelError::Code::no_such_sheet, "no sheet with index " + std::to_string(index));
  return *sheets_[index];
}

// Reuses the non-const overload so both share one range check and the same exception.
const SheetData& WorkbookModel::sheet(int index) const { return const_cast<WorkbookModel*>(this)->sheet(index); }

SheetData& WorkbookModel::add_sheet(std::string_view name) {
  check_sheet_name(name);
  // Uniqueness ignores case through sheet_index. A refused name throws before anything is
  // appended.
  if (sheet_index(name) >= 0)
    throw ModelError(ModelError::Code::bad_sheet_name, "a sheet named \"" + std::string(name) + "\" exists");
  sheets_.push_back(std::make_unique<SheetData>());
  sheets_.back()->name = std::string(name);
  return *sheets_.back();
}

CellContent WorkbookModel::formula_content(std::shared_ptr<const Formula> formula) {
  auto cell = std::make_unique<FormulaCell>();
  cell->formula = std::move(formula);
  return cell;
}

void WorkbookModel::register_formula(CellKey key, FormulaCell& cell) {
  // scan_precedents walks the formula at its own position and reports each area it references,
  // which becomes a dependency of this cell. dirty is set so the first read evaluates the formula.
  const PrecedentScan scan = scan_precedents(*cell.formula, {key_sheet(key), key_cell(key)}, *this,
                                             [&](int sheet, const Area& area) { dependencies_.add(key, sheet, area); });
  cell.is_volatile = scan.is_volatile;
  cell.uses_names = scan.uses_names;
  cell.dirty = true;
  if (cell.is_volatile) volatile_cells_.insert(key);
  if (cell.uses_names) name_users_.insert(key);
}

void WorkbookModel::unregister_formula(CellKey key, const FormulaCell& cell) {
  // Rescans the same formula at the same position so that exactly the areas added at registration
  // are removed. That only holds while the names it uses still resolve as they did then, which is
  // why rescan_name_users runs this before the name table changes.
  scan_precedents(*cell.formula, {key_sheet(key), key_cell(key)}, *this,
                  [&](int sheet, const Area& area) { dependencies_.remove(key, sheet, area); });
  volatile_cells_.erase(key);
  name_users_.erase(key);
}

void WorkbookModel::place(int sheet_index, CellPos p, CellContent content) {
  SheetData& s = sheet(sheet_index);
  const CellKey key = cell_key(sheet_index, p);
  // The old formula must be unregistered while it is still in the slot, and the new one registered
  // only once it is there.
  if (const CellSlot* slot = s.cells.find(p); slot && slot->formula()) unregister_formula(key, *slot->formula());
  s.cells.exchange_content(p, std::move(content));
  if (const CellSlot* slot = s.cells.find(p); slot && slot->formula()) register_formula(key, *slot->formula());
  // Dependents are marked dirty even when the new content equals the old.
  recalc_.mark_dependents_dirty(sheet_index, p);
}

CellContent WorkbookModel::take(int sheet_index, CellPos p) {
  SheetData& s = sheet(sheet_index);
  if (const CellSlot* slot = s.cells.find(p); slot && slot->formula())
    unregister_formula(cell_key(sheet_index, p), *slot->formula());
  // Unlike place, this registers nothing and marks no dependents dirty; the caller gets ownership
  // of the old content.
  return s.cells.exchange_content(p, {});
}

void WorkbookModel::write(int sheet_index, CellPos p, CellContent content) {
  // Adopting the first run's font means a cell whose text began in bold becomes wholly bold when
  // overwritten.
  drop_runs(sheet_index, p, true);
  place(sheet_index, p, std::move(content));
}

const CellStyle& WorkbookModel::style_at(int sheet_index, CellPos p) const {
  const CellSlot* slot = sheet(sheet_index).cells.find(p);
  // A cell with no slot has style index 0.
  return styles.at(slot ? slot->style : 0);
}

void WorkbookModel::set_style(int sheet_index, CellPos p, const CellStyle& style) {
  sheet(sheet_index).cells.set_style(p, styles.intern(style));
}

const TextRuns* WorkbookModel::runs_at(int sheet_index, CellPos p) const {
  const SheetData& s = sheet(sheet_index);
  const CellSlot* slot = s.cells.find(p);
  if (!slot || !slot->has_runs) return nullptr;
  return &s.runs.at(runs_key(p));
}

void WorkbookModel::set_runs(int sheet_index, CellPos p, TextRuns runs) {
  SheetData& s = sheet(sheet_index);
  if (runs.empty()) {
    // An empty list removes the runs without touching the cell's font.
    drop_runs(sheet_index, p, false);
    return;
  }
  // The map entry and the slot flag are set together so that they stay in agreement.
  s.runs[runs_key(p)] = std::move(runs);
  s.cells.set_has_runs(p, true);
}

TextRuns WorkbookModel::take_runs(int sheet_index, CellPos p) {
  SheetData& s = sheet(sheet_index);
  const CellSlot* slot = s.cells.find(p);
  if (!slot || !slot->has_runs) return {};
  auto it = s.runs.find(runs_key(p));
  // has_runs being set is taken to mean the map entry exists, so the iterator is used unchecked.
  TextRuns runs = std::move(it->second);
  s.runs.erase(it);
  s.cells.set_has_runs(p, false);
  return runs;
}

void WorkbookModel::drop_runs(int sheet_index, CellPos p, bool adopt_first_font) {
  SheetData& s = sheet(sheet_index);
  const CellSlot* slot = s.cells.find(p);
  if (!slot || !slot->has_runs) return;
  auto it = s.runs.find(runs_key(p));
  if (adopt_first_font && !it->second.empty()) {
    CellStyle style = style_at(sheet_index, p);
    style.font = it->second.front().font;
    set_style(sheet_index, p, style);
  }
  s.runs.erase(it);
  s.cells.set_has_runs(p, false);
}

FormulaCell* WorkbookModel::formula_at(int sheet_index, CellPos p) {
  // Returns null instead of throwing for an unknown sheet, unlike sheet().
  if (sheet_index < 0 || sheet_index >= sheet_count()) return nullptr;
  CellSlot* slot = sheets_[sheet_index]->cells.find(p);
  return slot ? slot->formula() : nullptr;
}

Value WorkbookModel::read(int sheet_index, CellPos p) {
  const CellSlot* slot = sheet(sheet_index).cells.find(p);
  if (!slot) return Value();
  if (FormulaCell* cell = slot->formula()) return recalc_.value_of(cell_key(sheet_index, p), *cell);
  return content_value(slot->content);
}

void WorkbookModel::recalculate_all() {
  // Every formula is marked dirty before any is evaluated. When the second pass brings a cell up
  // to date, its precedents are therefore recomputed rather than reused at their old values.
  for (int s = 0; s < sheet_count(); ++s)
    sheets_[s]->cells.for_each([](CellPos, CellSlot& slot) {
      if (FormulaCell* cell = slot.formula()) cell->dirty = true;
    });
  for (int s = 0; s < sheet_count(); ++s)
    sheets_[s]->cells.for_each([&](CellPos p, CellSlot& slot) {
      if (FormulaCell* cell = slot.formula()) recalc_.bring_up_to_date(cell_key(s, p), *cell);
    });
}

void WorkbookModel::mark_volatile_dirty() {
  for (CellKey key : volatile_cells_)
    if (FormulaCell* cell = formula_at(key_sheet(key), key_cell(key))) recalc_.mark_dirty(key, *cell);
}

void WorkbookModel::finish_change(int sheet_index, const Area& area) {
  // Volatile formulas are marked dirty before the observer runs, so an observer that reads values
  // gets fresh ones.
  mark_volatile_dirty();
  if (observer) observer(sheet_index, area);
}

void WorkbookModel::rescan_name_users(const std::function<void()>& change) {
  // Copied first because unregistering and registering erase from and insert into name_users_.
  // Unregistering happens before the change so the scan resolves names as they were when
  // registered. Afterwards each cell is registered against the new names and its dependents are
  // marked dirty.
  const std::vector<CellKey> users(name_users_.begin(), name_users_.end());
  for (CellKey key : users) unregister_formula(key, *formula_at(key_sheet(key), key_cell(key)));
  change();
  for (CellKey key : users) {
    FormulaCell* cell = formula_at(key_sheet(key), key_cell(key));
    register_formula(key, *cell);
    recalc_.mark_dependents_dirty(key_sheet(key), key_cell(key));
  }
}

void WorkbookModel::define_name(std::string_view name, std::string_view formula_text, int scope,
                                EvalPosition active) {
  NameTable::check_name(name);
  if (scope != -1 && (scope < 0 || scope >= sheet_count()))
    throw ModelError(ModelError::Code::no_such_sheet, "no sheet with index " + std::to_string(scope));
  if (active.sheet < 0 || active.sheet >= sheet_count())
    throw ModelError(ModelError::Code::no_such_sheet, "no sheet with index " + std::to_string(active.sheet));
  std::string text(formula_text);
  // "Sheet1!A1^3" becomes "=Sheet1!A1^3", and an empty text becomes "=".
  if (text.empty() || text.front() != '=') text.insert(text.begin(), '=');
  // Parsed before rescanning, so a refused formula throws while the names and registrations are
  // still untouched.
  auto formula = parse_formula(text, active, parse_options_);
  rescan_name_users([&] { names_.define({std::string(name), scope, std::move(formula), active}); });
}

bool WorkbookModel::remove_name(std::string_view name, int scope) {
  bool removed = false;
  // Name users are re-registered even when nothing was removed.
  rescan_name_users([&] { removed = names_.remove(name, scope); });
  return removed;
}

Value WorkbookModel::cell_value(int sheet_index, CellPos cell) {
  // For evaluation an unknown sheet gives #REF! instead of throwing, unlike read().
  if (sheet_index < 0 || sheet_index >= sheet_count()) return Value::error(Error::ref);
  const CellSlot* slot = sheets_[sheet_index]->cells.find(cell);
  if (!slot) return Value();
  if (FormulaCell* f = slot->formula()) return recalc_.value_of(cell_key(sheet_index, cell), *f);
  return content_value(slot->content);
}

Area WorkbookModel::used_area(int sheet_index) const {
  // Gives the zero area for an unknown sheet; first.row == 0 also means a sheet with no content.
  if (sheet_index < 0 || sheet_index >= sheet_count()) return {{0, 0}, {0, 0}};
  return sheets_[sheet_index]->cells.content_bounds();
}

int WorkbookModel::sheet_index(std::string_view name) const {
  for (int i = 0; i < sheet_count(); ++i)
    if (compare_text_ci(sheets_[i]->name, name) == 0) return i;
  return -1;
}

std::string WorkbookModel::sheet_name(int sheet_index) const {
  return sheet_index >= 0 && sheet_index < sheet_count() ? sheets_[sheet_index]->name : std::string();
}

std::shared_ptr<const Formula> WorkbookModel::defined_name(std::string_view name, int sheet_index) const {
  return names_.lookup(name, sheet_index);
}

}  // namespace engine
