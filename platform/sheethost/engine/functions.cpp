// The function registry. Each family of functions lives in its own file
// (functions_math.cpp, functions_logical.cpp, functions_text.cpp,
// functions_stats.cpp, functions_lookup.cpp, functions_matrix.cpp,
// functions_evaluate.cpp) and hands its rows to this table.
//
// Choices where the mainstream spreadsheet's behaviour is unknown or unhelpful:
// - A scalar function given a range or an array applies element by element and
//   returns an array (the cell shows its top-left value), as the operators do;
//   there is no implicit intersection with the calling row.
// - An argument left empty (SUM(1,), COUNT(1,)) is the empty value taken as typed:
//   0 in arithmetic, FALSE as a condition, and it counts for COUNT and COUNTA.
// - MATCH types 1 and -1 scan from the start and stop at the first value past the
//   lookup value, which on sorted data is the host's answer.
// - MDETERM and MINVERSE are exact on whole-number and short-decimal matrices (see
//   functions_matrix.cpp), so a singular typed system gives exactly 0 / #NUM!.
// - INDIRECT also accepts a defined name that refers to cells, and R1C1 text when
//   its second argument is FALSE.
// - EVALUATE works in cells as well as in defined names; its parse cache is
//   described in functions_evaluate.cpp.
#include "engine/functions.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/function_support.h"

namespace engine {
namespace {

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Every family's rows in one table sorted by name, built on first use.
const std::vector<FunctionSpec>& registry() {
  static const std::vector<FunctionSpec> table = [] {
    std::vector<FunctionSpec> all;
    for (const auto family : {math_functions(), logical_functions(), text_functions(), stats_functions(),
                              lookup_functions(), matrix_functions(), evaluate_functions()})
      all.insert(all.end(), family.begin(), family.end());
    std::sort(all.begin(), all.end(), [](const FunctionSpec& a, const FunctionSpec& b) { return a.name < b.name; });
    const auto twice = std::adjacent_find(
        all.begin(), all.end(), [](const FunctionSpec& a, const FunctionSpec& b) { return a.name == b.name; });
    if (twice != all.end()) throw std::logic_error("function registered twice: " + std::string(twice->name));
    return all;
  }();
  return table;
}

}  // namespace

const FunctionSpec* find_function(std::string_view name) {
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(), upper_ascii);
  const auto& table = registry();
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const FunctionSpec& spec, const std::string& k) { return spec.name < k; });
  return it != table.end() && it->name == key ? &*it : nullptr;
}

}  // namespace engine
