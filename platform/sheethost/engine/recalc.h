// Recalculation on demand. Writing a cell marks the formulas that depend on it
// out of date (transitively); reading a cell evaluates what it needs first.
//
// Evaluation recurses through the cells a formula reads, but never deeper than
// max_depth: a cell needed below that depth is put on an explicit stack and
// evaluated first, and the evaluation that needed it is restarted, so a chain of
// any length runs in bounded stack.
//
// A formula that reads its own cell, directly or through others, takes the
// error value #REF! (every cell on the cycle does), and evaluation never loops.
#pragma once

#include <vector>

#include "engine/a1_address.h"
#include "engine/cell_key.h"
#include "engine/cell_store.h"
#include "engine/value.h"

namespace engine {

class WorkbookModel;

inline constexpr Error cycle_error = Error::ref;

class Recalc {
 public:
  static constexpr int max_depth = 48;

  explicit Recalc(WorkbookModel& model) : model_(model) {}

  // The value of a formula cell, brought up to date: from inside an evaluation
  // (a formula reading the cell) or from outside.
  Value value_of(CellKey key, FormulaCell& cell);
  // Brings a formula cell up to date from outside any evaluation.
  void bring_up_to_date(CellKey key, FormulaCell& cell);
  // Marks out of date every formula depending on the cell, directly or not.
  void mark_dependents_dirty(int sheet, CellPos p);
  // Marks a formula cell and everything depending on it out of date.
  void mark_dirty(CellKey key, FormulaCell& cell);

 private:
  void evaluate(CellKey key, FormulaCell& cell);
  void mark_cycle_from(CellKey start);

  WorkbookModel& model_;
  int depth_ = 0;
  std::vector<CellKey> evaluating_;  // cells under evaluation, outermost first
  std::vector<CellKey> pending_;     // cells waiting for the cells above them
  std::vector<CellKey> work_;        // scratch for dirty propagation
};

}  // namespace engine
