/*
 * Validates defined-name spellings and stores definitions in a map keyed by (scope, name) that
 * ignores letter case. check_name throws on the first rule a name breaks. define replaces any
 * entry of the same scope whatever its case, and lookup tries the sheet's scope before the
 * workbook scope -1.
 */
#include "engine/defined_names.h"

#include "engine/model_error.h"
#include "engine/value.h"

namespace engine {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "R", "C", "R1", "C12", "RC", "R1C1": words the R1C1 reference style owns.
bool is_r1c1_word(std::string_view s) {
  // This accepts an optional R with digits followed by an optional C with digits. "R1C" passes,
  // "RX" stops at X and fails, and "" fails because i stays 0.
  std::size_t i = 0;
  const auto digits = [&] {
    while (i < s.size() && is_digit(s[i])) ++i;
  };
  if (i < s.size() && (s[i] == 'r' || s[i] == 'R')) {
    ++i;
    digits();
  }
  if (i < s.size() && (s[i] == 'c' || s[i] == 'C')) {
    ++i;
    digits();
  }
  return i > 0 && i == s.size();
}

}  // namespace

void NameTable::check_name(std::string_view name) {
  const auto refuse = [&](const char* why) {
    throw ModelError(ModelError::Code::bad_name, "invalid name \"" + std::string(name) + "\": " + why);
  };
  if (name.empty() || name.size() > 255) refuse("empty or longer than 255 characters");
  const auto is_word_char = [](char c) {
    return is_ascii_letter(c) || is_digit(c) || c == '_' || c == '.' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  const char first = name.front();
  if (!(is_ascii_letter(first) || first == '_' || first == '\\' || static_cast<unsigned char>(first) >= 0x80))
    refuse("must start with a letter, \"_\" or \"\\\"");
  for (char c : name)
    if (!is_word_char(c)) refuse("only letters, digits, \"_\", \".\" and \"\\\" are allowed");
  if (compare_text_ci(name, "TRUE") == 0 || compare_text_ci(name, "FALSE") == 0) refuse("a Boolean constant");
  // This runs after the character rules, so only names made of allowed characters reach
  // parse_cell.
  if (parse_cell(name)) refuse("a cell reference");
  if (is_r1c1_word(name)) refuse("reserved by R1C1 references");
}

bool NameTable::Less::less(int scope_a, std::string_view a, int scope_b, std::string_view b) {
  // Scope orders first, so the names of one scope sit together; within a scope, "Sales" and
  // "SALES" compare equal and are one key.
  if (scope_a != scope_b) return scope_a < scope_b;
  return compare_text_ci(a, b) < 0;
}

void NameTable::define(DefinedName definition) {
  auto key = std::make_pair(definition.scope, definition.name);
  // The old entry is erased first because emplace keeps an existing equal key, so a redefinition
  // in another letter case would otherwise keep the old spelling and formula.
  names_.erase(key);
  names_.emplace(std::move(key), std::move(definition));
}

bool NameTable::remove(std::string_view name, int scope) {
  auto it = names_.find(std::make_pair(scope, name));
  if (it == names_.end()) return false;
  names_.erase(it);
  return true;
}

std::shared_ptr<const Formula> NameTable::lookup(std::string_view name, int sheet) const {
  // The sheet's own scope is tried first, so a sheet-level name hides a workbook-level one of the
  // same name.
  for (int scope : {sheet, -1}) {
    auto it = names_.find(std::make_pair(scope, name));
    if (it != names_.end()) return it->second.formula;
  }
  return nullptr;
}

}  // namespace engine
