/*
 * Maps unknown names to cell references in order of first appearance, raising TooManyUnknowns when
 * a new name meets a full list.
 */
#include "core/unknown_list.h"

#include <algorithm>
#include <utility>

namespace vek {

TooManyUnknowns::TooManyUnknowns(std::string name, VbInteger capacity)
    : std::runtime_error("more than " + std::to_string(capacity.value()) + " distinct unknowns: \"" + name + "\""),
      name_(std::move(name)) {}

UnknownList::UnknownList(std::string column, VbInteger first_row, VbInteger capacity)
    : column_(std::move(column)), first_row_(first_row), capacity_(capacity) {}

std::string UnknownList::unknownref(std::string_view name) {
  auto found = std::find(names_.begin(), names_.end(), name);
  if (found == names_.end()) {
    // Only new names are checked against the capacity, so a known name still resolves when the
    // list is full.
    if (count() >= capacity_) throw TooManyUnknowns(std::string(name), capacity_);
    names_.emplace_back(name);
    found = names_.end() - 1;
  }
  // Positions count from 1: with column "b" and first row 50, the third name gives b52.
  const VbInteger position = found - names_.begin() + 1;
  return column_ + std::to_string((first_row_ + position - 1).value());
}

UnknownList yicifc_unknowns() { return UnknownList("b", 50, 5); }

}  // namespace vek
