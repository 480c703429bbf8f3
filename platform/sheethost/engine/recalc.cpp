#include "engine/recalc.h"

#include <algorithm>

#include "engine/workbook_model.h"

namespace engine {
namespace {

// Thrown through the formula evaluator when a cell is needed deeper than
// max_depth; not a std::exception, so nothing in between mistakes it for a
// failure of its own.
struct DeferredEvaluation {
  CellKey key;
};

// The value a formula cell shows: the top-left element of an array result, and
// 0 for a formula that yields an empty cell.
Value shown_value(Value v) {
  if (v.is_array()) {
    const Array& a = v.as_array();
    v = a.cells.empty() ? Value() : Value(a.cells.front());
  }
  return v.is_empty() ? Value::number(0) : v;
}

}  // namespace

Value Recalc::value_of(CellKey key, FormulaCell& cell) {
  if (!cell.dirty) return cell.result;
  if (depth_ == 0) {
    bring_up_to_date(key, cell);
    return cell.result;
  }
  if (cell.in_progress) {
    mark_cycle_from(key);
    return Value::error(cycle_error);
  }
  if (cell.pending) {
    // The cell waits on the explicit stack below the evaluation that now reads
    // it: the waiting cells and the ones under evaluation form a cycle.
    auto it = std::find(pending_.begin(), pending_.end(), key);
    for (; it != pending_.end(); ++it)
      if (FormulaCell* waiting = model_.formula_at(key_sheet(*it), key_cell(*it))) waiting->on_cycle = true;
    mark_cycle_from(evaluating_.front());
    return Value::error(cycle_error);
  }
  if (depth_ >= max_depth) throw DeferredEvaluation{key};
  evaluate(key, cell);
  return cell.result;
}

void Recalc::mark_cycle_from(CellKey start) {
  auto it = std::find(evaluating_.begin(), evaluating_.end(), start);
  for (; it != evaluating_.end(); ++it)
    if (FormulaCell* cell = model_.formula_at(key_sheet(*it), key_cell(*it))) cell->on_cycle = true;
}

void Recalc::evaluate(CellKey key, FormulaCell& cell) {
  struct Frame {
    Recalc& recalc;
    FormulaCell& cell;
    Frame(Recalc& r, FormulaCell& c, CellKey key) : recalc(r), cell(c) {
      cell.in_progress = true;
      recalc.evaluating_.push_back(key);
      ++recalc.depth_;
    }
    ~Frame() {
      cell.in_progress = false;
      recalc.evaluating_.pop_back();
      --recalc.depth_;
    }
  };
  Value result;
  {
    Frame frame(*this, cell, key);
    result = cell.formula->evaluate(model_, EvalPosition{key_sheet(key), key_cell(key)});
  }
  if (cell.on_cycle) {
    result = Value::error(cycle_error);
    cell.on_cycle = false;
  }
  cell.result = shown_value(std::move(result));
  cell.dirty = false;
}

void Recalc::bring_up_to_date(CellKey key, FormulaCell& cell) {
  if (!cell.dirty) return;
  const auto release_all = [&] {
    for (CellKey waiting : pending_)
      if (FormulaCell* f = model_.formula_at(key_sheet(waiting), key_cell(waiting))) f->pending = false;
    pending_.clear();
  };
  pending_.push_back(key);
  cell.pending = true;
  try {
    while (!pending_.empty()) {
      const CellKey top = pending_.back();
      FormulaCell* f = model_.formula_at(key_sheet(top), key_cell(top));
      try {
        if (f->dirty) evaluate(top, *f);
        f->pending = false;
        pending_.pop_back();
      } catch (const DeferredEvaluation& deferred) {
        pending_.push_back(deferred.key);
        model_.formula_at(key_sheet(deferred.key), key_cell(deferred.key))->pending = true;
      }
    }
  } catch (...) {
    release_all();
    throw;
  }
}

void Recalc::mark_dependents_dirty(int sheet, CellPos p) {
  work_.clear();
  model_.dependencies_.dependents_of(sheet, p, work_);
  while (!work_.empty()) {
    const CellKey key = work_.back();
    work_.pop_back();
    FormulaCell* cell = model_.formula_at(key_sheet(key), key_cell(key));
    // A dirty cell's dependents are dirty already, or do not read it.
    if (!cell || cell->dirty) continue;
    cell->dirty = true;
    model_.dependencies_.dependents_of(key_sheet(key), key_cell(key), work_);
  }
}

void Recalc::mark_dirty(CellKey key, FormulaCell& cell) {
  if (cell.dirty) return;
  cell.dirty = true;
  mark_dependents_dirty(key_sheet(key), key_cell(key));
}

}  // namespace engine
