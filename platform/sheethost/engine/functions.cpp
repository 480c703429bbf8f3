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
    const auto twice = std::adjacent_find(all.begin(), all.end(),
                                          [](const FunctionSpec& a, const FunctionSpec& b) { return a.name == b.name; });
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
