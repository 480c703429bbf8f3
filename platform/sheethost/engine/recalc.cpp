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

}  // namespace

Value Recalc::value_of(CellKey key, FormulaCell& cell) {
  if (!cell.dirty) return result_value(cell.result);
  if (depth_ == 0) {
    bring_up_to_date(key, cell);
    return result_value(cell.result);
  }
  if (cell.in_progress) {
    mark_cycle_from(key);
    return Value::error(cycle_error);
  }
  if (cell.pending) {
    // The cell waits on the explicit stack below the evaluation that now reads
    // it: the frames from it upwards and the cells under evaluation form a cycle.
    auto it = std::find_if(frames_.begin(), frames_.end(), [&](const Frame& f) { return f.key == key; });
    for (; it != frames_.end(); ++it)
      if (FormulaCell* waiting = model_.formula_at(key_sheet(it->key), key_cell(it->key))) waiting->on_cycle = true;
    mark_cycle_from(evaluating_.front());
    return Value::error(cycle_error);
  }
  if (depth_ >= max_depth) throw DeferredEvaluation{key};
  evaluate(key, cell);
  return result_value(cell.result);
}

void Recalc::mark_cycle_from(CellKey start) {
  auto it = std::find(evaluating_.begin(), evaluating_.end(), start);
  for (; it != evaluating_.end(); ++it)
    if (FormulaCell* cell = model_.formula_at(key_sheet(*it), key_cell(*it))) cell->on_cycle = true;
}

void Recalc::evaluate(CellKey key, FormulaCell& cell) {
  struct Guard {
    Recalc& recalc;
    FormulaCell& cell;
    Guard(Recalc& r, FormulaCell& c, CellKey key) : recalc(r), cell(c) {
      cell.in_progress = true;
      recalc.evaluating_.push_back(key);
      ++recalc.depth_;
    }
    ~Guard() {
      cell.in_progress = false;
      recalc.evaluating_.pop_back();
      --recalc.depth_;
    }
  };
  Value result;
  {
    Guard guard(*this, cell, key);
    result = cell.formula->evaluate(model_, EvalPosition{key_sheet(key), key_cell(key)});
  }
  if (cell.on_cycle) {
    result = Value::error(cycle_error);
    cell.on_cycle = false;
  }
  cell.result = to_result(result);
  cell.dirty = false;
}

void Recalc::push_frame(CellKey key, FormulaCell& cell, bool walk) {
  cell.pending = true;
  const std::size_t end = children_.size();
  frames_.push_back({key, walk, false, end, end, end});
}

void Recalc::list_dirty_precedents(CellKey key, const FormulaCell& cell) {
  const auto add = [&](int sheet, CellPos p) {
    const FormulaCell* f = model_.formula_at(sheet, p);
    if (f && f->dirty && !f->pending) children_.push_back(cell_key(sheet, p));
  };
  scan_precedents(*cell.formula, {key_sheet(key), key_cell(key)}, model_, [&](int sheet, const Area& area) {
    if (sheet < 0 || sheet >= model_.sheet_count()) return;
    if (area.count() == 1) {
      add(sheet, area.first);
      return;
    }
    model_.sheet(sheet).cells.for_each_in(area, [&](CellPos p, const CellSlot& slot) {
      const FormulaCell* f = slot.formula();
      if (f && f->dirty && !f->pending) children_.push_back(cell_key(sheet, p));
    });
  });
}

void Recalc::bring_up_to_date(CellKey key, FormulaCell& cell) {
  if (!cell.dirty) return;
  // The first attempt evaluates recursively; only a cell deferred from too deep
  // has its precedents walked first.
  push_frame(key, cell, false);
  try {
    while (!frames_.empty()) {
      Frame& top = frames_.back();
      FormulaCell* f = model_.formula_at(key_sheet(top.key), key_cell(top.key));
      if (!f->dirty) {
        f->pending = false;
        children_.resize(top.first_child);
        frames_.pop_back();
        continue;
      }
      if (top.walk && !top.walked) {
        top.walked = true;
        list_dirty_precedents(top.key, *f);
        top.end_child = children_.size();
        continue;
      }
      if (top.next_child < top.end_child) {
        const CellKey child = children_[top.next_child++];
        FormulaCell* c = model_.formula_at(key_sheet(child), key_cell(child));
        // A pending child is an ancestor on the stack: a cycle, which the
        // evaluation finds and reports.
        if (c && c->dirty && !c->pending) push_frame(child, *c, true);
        continue;
      }
      try {
        evaluate(top.key, *f);
      } catch (const DeferredEvaluation& deferred) {
        push_frame(deferred.key, *model_.formula_at(key_sheet(deferred.key), key_cell(deferred.key)), true);
      }
    }
  } catch (...) {
    for (const Frame& frame : frames_)
      if (FormulaCell* f = model_.formula_at(key_sheet(frame.key), key_cell(frame.key))) f->pending = false;
    frames_.clear();
    children_.clear();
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
