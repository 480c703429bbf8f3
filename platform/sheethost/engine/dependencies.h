// Who depends on whom: the formula cells that refer to each cell, directly or
// through a range. A range is stored once per bucket it overlaps (a block of
// rows in one column, a whole column, a band of rows, or the sheet's list of
// large ranges), never once per cell, so a formula on A1:A1000 costs one entry.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/a1_address.h"
#include "engine/cell_key.h"
#include "engine/cell_key_map.h"
#include "engine/eval_context.h"
#include "engine/formula.h"

namespace engine {

class DependencyGraph {
 public:
  // Records that the formula in `dependent` reads `precedent` of `sheet`.
  void add(CellKey dependent, int sheet, const Area& precedent);
  // Forgets one record made by add with the same arguments.
  void remove(CellKey dependent, int sheet, const Area& precedent);
  // Appends every dependent recorded for the cell.
  void dependents_of(int sheet, CellPos cell, std::vector<CellKey>& out) const;

 private:
  struct RangeEntry {
    Area area;
    CellKey dependent;
  };
  using Bucket = std::vector<RangeEntry>;
  // The dependents of one cell: most cells have one, kept in the table itself;
  // further ones go to a list in overflow_.
  struct PointDependents {
    CellKey first = 0;
    std::uint32_t more = no_overflow;
  };
  static constexpr std::uint32_t no_overflow = ~std::uint32_t{0};
  template <class Action>
  void for_each_bucket(int sheet, const Area& area, Action&& action);

  CellKeyMap<PointDependents> points_;
  std::vector<std::vector<CellKey>> overflow_;
  std::vector<std::uint32_t> free_overflow_;
  std::unordered_map<std::uint64_t, Bucket> blocks_;   // (sheet, row block, column)
  std::unordered_map<std::uint64_t, Bucket> columns_;  // (sheet, column)
  std::unordered_map<std::uint64_t, Bucket> bands_;    // (sheet, row block)
  std::unordered_map<int, Bucket> wide_;               // by sheet
};

// What scanning a formula's precedents found.
struct PrecedentScan {
  bool is_volatile = false;  // a volatile function, or a name that is volatile or cannot be followed
  bool uses_names = false;
};

// Calls visit(sheet, area) for every reference the formula at `at` reads,
// following the defined names it uses (their relative references count from
// `at`).
PrecedentScan scan_precedents(const Formula& formula, const EvalPosition& at, const EvalContext& names,
                              const std::function<void(int sheet, const Area&)>& visit);

}  // namespace engine
