// Defined names of a workbook: workbook-level and sheet-level, looked up without
// regard to letter case and kept as given. A name's formula is parsed at the cell
// that was active when it was defined, so its relative references are offsets
// that apply from whichever cell uses the name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/eval_context.h"
#include "engine/formula.h"

namespace engine {

struct DefinedName {
  std::string name;  // as given
  int scope = -1;    // -1: the workbook; otherwise the sheet index
  std::shared_ptr<const Formula> formula;
  EvalPosition active;  // where the formula was parsed
};

class NameTable {
 public:
  // Throws ModelError(bad_name) unless `name` may be defined: letters, digits,
  // "_", "." and "\" starting with a letter, "_" or "\"; not TRUE or FALSE, not a
  // cell reference ("x2") and not an R1C1-style word ("r", "c", "R1C1").
  static void check_name(std::string_view name);

  void define(DefinedName definition);  // replaces a name of the same scope
  bool remove(std::string_view name, int scope);
  // The formula `name` stands for on `sheet`: its sheet-level name hides a
  // workbook-level one. Null when undefined.
  std::shared_ptr<const Formula> lookup(std::string_view name, int sheet) const;

  template <class Visit>
  void for_each(Visit&& visit) const {
    for (const auto& [key, definition] : names_) visit(definition);
  }

 private:
  // Orders (scope, name) keys ignoring letter case; transparent so lookups need
  // no string copy.
  struct Less {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return less(a.first, a.second, b.first, b.second);
    }
    static bool less(int scope_a, std::string_view a, int scope_b, std::string_view b);
  };
  std::map<std::pair<int, std::string>, DefinedName, Less> names_;
};

}  // namespace engine
