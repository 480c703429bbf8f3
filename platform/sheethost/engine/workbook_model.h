// The workbook's internal state behind the Workbook and Sheet facade: sheets of
// cells, styles, names and the dependency graph, and the one place where cell
// contents change (so dependencies and dirty marks stay right). Not for use
// outside the engine.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/cell_key.h"
#include "engine/cell_store.h"
#include "engine/cell_style.h"
#include "engine/defined_names.h"
#include "engine/dependencies.h"
#include "engine/eval_context.h"
#include "engine/formula.h"
#include "engine/palette.h"
#include "engine/recalc.h"
#include "engine/rich_text.h"
#include "engine/sheet_objects.h"

namespace engine {

struct SheetData {
  std::string name;
  CellStore cells;
  std::unordered_map<CellKey, TextRuns> runs;  // keyed with sheet 0
  SheetObjects objects;
};

class WorkbookModel final : public EvalContext {
 public:
  WorkbookModel();

  // Throws ModelError(no_such_sheet).
  SheetData& sheet(int index);
  const SheetData& sheet(int index) const;
  int sheet_count() const { return static_cast<int>(sheets_.size()); }
  SheetData& add_sheet(std::string_view name);
  const ParseOptions& parse_options() const { return parse_options_; }

  // Cell contents. Each call keeps dependencies and dirty marks right but fires
  // nothing; an operation ends with finish_change.
  //
  // Writes a constant or formula as typing or the object model does: character
  // runs are dropped and the cell takes the font of its old first character.
  void write(int sheet, CellPos p, CellContent content);
  // Moves content in without touching styles or runs (paste, sort, loading).
  void place(int sheet, CellPos p, CellContent content);
  // Takes a cell's content out, leaving it empty, for a place elsewhere. Its
  // dependents are marked by the place that fills the cell again.
  CellContent take(int sheet, CellPos p);
  // A new formula cell content for `formula`.
  static CellContent formula_content(std::shared_ptr<const Formula> formula);

  // Styles and runs.
  const CellStyle& style_at(int sheet, CellPos p) const;
  void set_style(int sheet, CellPos p, const CellStyle& style);
  const TextRuns* runs_at(int sheet, CellPos p) const;
  TextRuns take_runs(int sheet, CellPos p);
  void set_runs(int sheet, CellPos p, TextRuns runs);
  // Drops a cell's runs; with adopt_first_font the cell takes the font of its
  // first character.
  void drop_runs(int sheet, CellPos p, bool adopt_first_font);

  // Evaluates what is out of date and returns the cell's value.
  Value read(int sheet, CellPos p);
  // The formula cell at p, or null.
  FormulaCell* formula_at(int sheet, CellPos p);
  void recalculate_all();

  // Ends an operation that changed cells of `area`: volatile formulas go out of
  // date and the observer hears of the change.
  void finish_change(int sheet, const Area& area);
  // Marks every volatile formula out of date (and what depends on it).
  void mark_volatile_dirty();
  std::function<void(int sheet, const Area&)> observer;

  // Names. Defining or removing one rescans every formula that uses names.
  void define_name(std::string_view name, std::string_view formula_text, int scope, EvalPosition active);
  bool remove_name(std::string_view name, int scope);
  const NameTable& names() const { return names_; }

  StyleTable styles;
  Palette palette;
  std::map<std::string, std::string> macro_modules;

  // EvalContext
  Value cell_value(int sheet, CellPos cell) override;
  Area used_area(int sheet) const override;
  int sheet_index(std::string_view name) const override;
  std::string sheet_name(int sheet) const override;
  std::shared_ptr<const Formula> defined_name(std::string_view name, int sheet) const override;

 private:
  friend class Recalc;

  void register_formula(CellKey key, FormulaCell& cell);
  void unregister_formula(CellKey key, const FormulaCell& cell);
  void rescan_name_users(const std::function<void()>& change);

  std::vector<std::unique_ptr<SheetData>> sheets_;
  ParseOptions parse_options_;
  NameTable names_;
  DependencyGraph dependencies_;
  std::unordered_set<CellKey> volatile_cells_;
  std::unordered_set<CellKey> name_users_;
  Recalc recalc_;
};

}  // namespace engine
