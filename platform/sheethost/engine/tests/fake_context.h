// A small in-memory EvalContext for formula and function tests: cells hold values
// or formulas (evaluated on every read), two sheets "Sheet1" and "Sheet2", and
// defined names. Not a workbook: no caching, no dependency tracking.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/a1_address.h"
#include "engine/eval_context.h"
#include "engine/formula.h"
#include "engine/value.h"

namespace engine::testing {

// Each (sheet, row, column) key holds either a constant in values_ or a parsed formula in
// formulas_, never both, because set and set_formula each erase the other kind.
class FakeContext : public EvalContext {
 public:
  // The parse options resolve sheet names through this object's own sheet_index and sheet_name, so
  // parsed formulas see exactly the two sheets this context knows; the lambdas capture this.
  FakeContext() {
    options_.sheet_index = [this](std::string_view name) { return sheet_index(name); };
    options_.sheet_name = [this](int sheet) { return sheet_name(sheet); };
  }

  // Sets a constant in "A1" or "Sheet2!A1".
  void set(std::string_view address, Value v) {
    const auto [sheet, cell] = locate(address);
    formulas_.erase({sheet, cell.row, cell.col});
    values_[{sheet, cell.row, cell.col}] = std::move(v);
  }
  // Sets a formula ("=..."), parsed at that cell.
  void set_formula(std::string_view address, std::string_view text) {
    const auto [sheet, cell] = locate(address);
    values_.erase({sheet, cell.row, cell.col});
    formulas_[{sheet, cell.row, cell.col}] = parse_formula(text, {sheet, cell}, options_);
  }
  // Defines a workbook-level name, parsed with `active` as the active cell.
  void define_name(const std::string& name, std::string_view text, std::string_view active = "A1") {
    const auto [sheet, cell] = locate(active);
    names_[upper(name)] = parse_formula(text, {sheet, cell}, options_);
  }
  // Parses and evaluates a formula text as if it stood in `at`.
  Value eval(std::string_view text, std::string_view at = "A1") {
    const auto [sheet, cell] = locate(at);
    // Unlike cell_value, this returns an array result whole, which lets tests compare array
    // formulas.
    return parse_formula(text, {sheet, cell}, options_)->evaluate(*this, {sheet, cell});
  }
  const ParseOptions& options() const { return options_; }

  Value cell_value(int sheet, CellPos cell) override {
    const Key key{sheet, cell.row, cell.col};
    // A constant wins. A cell with neither a constant nor a formula reads as an empty value.
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    auto it = formulas_.find(key);
    if (it == formulas_.end()) return Value();
    // A key already being evaluated means the formula has reached its own cell again; it reads as
    // #REF! instead of recursing without end.
    if (!evaluating_.insert(key).second) return Value::error(Error::ref);  // a cycle
    Value v = it->second->evaluate(*this, {sheet, cell});
    evaluating_.erase(key);
    // A cell shows one value: an array result is cut to its top-left element, or to an empty value
    // when the array has no cells.
    if (v.is_array()) v = v.as_array().cells.empty() ? Value() : v.as_array().at(0, 0);
    return v;
  }
  Area used_area(int sheet) const override {
    Area area{{0, 0}, {0, 0}};
    const auto widen = [&](const Key& key) {
      if (std::get<0>(key) != sheet) return;
      const CellPos p{std::get<1>(key), std::get<2>(key)};
      // Row 0 marks an area not yet started, which relies on rows counting from 1. A sheet with no
      // cells gives {0,0}-{0,0}. Cells at B2 and A5 widen it to rows 2 to 5 and columns 1 to 2.
      if (area.first.row == 0) {
        area = {p, p};
        return;
      }
      area.first = {std::min(area.first.row, p.row), std::min(area.first.col, p.col)};
      area.last = {std::max(area.last.row, p.row), std::max(area.last.col, p.col)};
    };
    for (const auto& [key, v] : values_) widen(key);
    for (const auto& [key, f] : formulas_) widen(key);
    return area;
  }
  int sheet_index(std::string_view name) const override {
    const std::string u = upper(name);
    // Names match regardless of ASCII case; any other name gives -1.
    return u == "SHEET1" ? 0 : u == "SHEET2" ? 1 : -1;
  }
  // Any index other than 0 names Sheet2.
  std::string sheet_name(int sheet) const override { return sheet == 0 ? "Sheet1" : "Sheet2"; }
  // The sheet argument is ignored: names exist only at workbook level and are looked up in upper
  // case.
  std::shared_ptr<const Formula> defined_name(std::string_view name, int) const override {
    auto it = names_.find(upper(name));
    return it == names_.end() ? nullptr : it->second;
  }

 private:
  using Key = std::tuple<int, int, int>;

  static std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return u;
  }
  std::pair<int, CellPos> locate(std::string_view address) const {
    auto parsed = parse_address(address);
    // Accepts exactly one area of exactly one cell; ranges, unions and unparsable text throw.
    if (!parsed || parsed->areas.size() != 1 || parsed->areas[0].count() != 1)
      throw std::invalid_argument("not a cell address: " + std::string(address));
    // An address without a sheet means Sheet1, index 0.
    const int sheet = parsed->sheet.empty() ? 0 : sheet_index(parsed->sheet);
    if (sheet < 0) throw std::invalid_argument("no such sheet: " + parsed->sheet);
    return {sheet, parsed->areas[0].first};
  }

  ParseOptions options_;
  std::map<Key, Value> values_;
  std::map<Key, std::shared_ptr<const Formula>> formulas_;
  std::map<std::string, std::shared_ptr<const Formula>> names_;
  // Keys of the formulas being evaluated right now, used for the cycle check in cell_value.
  std::set<Key> evaluating_;
};

}  // namespace engine::testing
