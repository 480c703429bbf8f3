// Ranges of cells, their fonts and spans of their characters, as the host
// offers them by member name.
//
//   Range cell = sheet.range("g5");
//   cell.set_value("x1=");
//   cell.characters(2, 1).font().set_subscript(true);
#pragma once

#include <cstdint>
#include <string>

#include "core/host_ref.h"

namespace vek::host {

// Font of cells or of characters: ColorIndex (a palette number), Size,
// Subscript, Superscript. A read over cells that differ gives Empty.
class Font : public Ref {
 public:
  Font() = default;
  Font(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), &HostIds::font) {}

  automation::Variant color_index() const;
  void set_color_index(std::int32_t palette_index) const;
  automation::Variant size() const;
  void set_size(double points) const;
  automation::Variant subscript() const;
  void set_subscript(bool on) const;
  automation::Variant superscript() const;
  void set_superscript(bool on) const;
};

// Characters(Start, Length) of a cell, counted in characters from 1.
class Characters : public Ref {
 public:
  Characters() = default;
  Characters(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), &HostIds::characters) {}

  Font font() const;
};

// The arguments of Range.Sort, each passed by name when it is given (not
// missing): Key1 (a Range's variant() or an address), Order1 (1 ascending,
// 2 descending), Header (1 yes, 2 no), MatchCase, Orientation (1 by rows),
// SortMethod ...
struct SortOptions {
  automation::Variant key1 = automation::Variant::missing();
  automation::Variant order1 = automation::Variant::missing();
  automation::Variant key2 = automation::Variant::missing();
  automation::Variant order2 = automation::Variant::missing();
  automation::Variant key3 = automation::Variant::missing();
  automation::Variant order3 = automation::Variant::missing();
  automation::Variant header = automation::Variant::missing();
  automation::Variant order_custom = automation::Variant::missing();
  automation::Variant match_case = automation::Variant::missing();
  automation::Variant orientation = automation::Variant::missing();
  automation::Variant sort_method = automation::Variant::missing();
};

class Range : public Ref {
 public:
  Range() = default;
  Range(const automation::Variant& object, std::shared_ptr<HostIds> host)
      : Ref(object, std::move(host), &HostIds::range) {}

  // Value: a scalar for one cell, a 2-D array from 1 for a block.
  automation::Variant value() const;
  void set_value(automation::Variant value) const;
  // Formula: a text the host rejects raises; one formula over a block fills it.
  automation::Variant formula() const;
  void set_formula(automation::Variant formula) const;
  // The cell as shown in its number format.
  std::string text() const;
  std::int32_t count() const;
  void clear_contents() const;
  // Copy, then paste_special() on the target: everything, formulas adjusted.
  void copy() const;
  void paste_special() const;
  void sort(const SortOptions& options) const;
  // GoalSeek(Goal, ChangingCell): true when the goal was reached; the
  // changing cell keeps the last trial value either way.
  bool goal_seek(automation::Variant goal, const Range& changing_cell) const;
  Font font() const;
  Characters characters(std::int32_t start, std::int32_t length) const;
};

}  // namespace vek::host
