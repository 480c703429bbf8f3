// Recalculation on demand. Writing a cell marks the formulas that depend on it
// out of date (transitively); reading a cell evaluates what it needs first.
//
// Evaluation recurses through the cells a formula reads, but never deeper than
// max_depth. A cell needed below that depth goes on an explicit stack, where
// the out-of-date cells it refers to are evaluated first, deepest first (an
// iterative depth-first walk of the dependency graph); then the evaluation
// that needed it starts again. So a chain of any length runs in bounded stack,
// and only a chain of references made at run time (INDIRECT, OFFSET) needs
// more than one restart.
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
  // A cell on the explicit stack, waiting for the cells above it.
  struct Frame {
    CellKey key;
    bool walk;             // evaluate its out-of-date precedents first
    bool walked = false;   // they are listed in children_[first_child, end_child)
    std::size_t first_child = 0;
    std::size_t next_child = 0;
    std::size_t end_child = 0;
  };

  void evaluate(CellKey key, FormulaCell& cell);
  void push_frame(CellKey key, FormulaCell& cell, bool walk);
  void list_dirty_precedents(CellKey key, const FormulaCell& cell);
  void mark_cycle_from(CellKey start);

  WorkbookModel& model_;
  int depth_ = 0;
  std::vector<CellKey> evaluating_;  // cells under evaluation, outermost first
  std::vector<Frame> frames_;        // the explicit stack, cells marked pending
  std::vector<CellKey> children_;    // precedents listed by the frames, in frame order
  std::vector<CellKey> work_;        // scratch for dirty propagation
};

}  // namespace engine
