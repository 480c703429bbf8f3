// The unknowns that the translations of one tool call meet, in order of first
// appearance, and the cell reference that stands for each in the formulas.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/vb_integer.h"

namespace vek {

// Raised by UnknownList::unknownref for a name beyond the list's capacity;
// the tool writes its own message for it.
class TooManyUnknowns : public std::runtime_error {
 public:
  TooManyUnknowns(std::string name, VbInteger capacity);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// Names compared exactly (x, X and x1 are three unknowns). Unknown p, counted
// from 1, is the reference `column` followed by the row first_row + p - 1.
class UnknownList {
 public:
  UnknownList(std::string column, VbInteger first_row, VbInteger capacity);

  // The reference of `name`, which is added at the end when it is new.
  // Raises TooManyUnknowns when a new name finds the list full.
  std::string unknownref(std::string_view name);

  const std::vector<std::string>& names() const { return names_; }
  VbInteger count() const { return names_.size(); }

 private:
  std::string column_;
  VbInteger first_row_;
  VbInteger capacity_;
  std::vector<std::string> names_;
};

// The unknowns of one linear-system call: five names, "b50" to "b54".
UnknownList yicifc_unknowns();

}  // namespace vek
