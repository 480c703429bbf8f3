/*
 * Implements Range, Font and Characters as name-based calls on host objects. Most getters give the
 * host's Variant as it is, and only Text, Count and GoalSeek are converted. Sort turns an options
 * struct into named arguments for just the fields that were set. Font and Characters wrap the
 * objects they return with the same host caches.
 */
#include "core/host_range.h"

#include <utility>
#include <vector>

#include "automation/conversion.h"

namespace vek::host {

using automation::named;
using automation::Variant;

Variant Font::color_index() const { return get("ColorIndex"); }
void Font::set_color_index(std::int32_t palette_index) const { put("ColorIndex", palette_index); }
Variant Font::size() const { return get("Size"); }
void Font::set_size(double points) const { put("Size", points); }
Variant Font::subscript() const { return get("Subscript"); }
void Font::set_subscript(bool on) const { put("Subscript", on); }
Variant Font::superscript() const { return get("Superscript"); }
void Font::set_superscript(bool on) const { put("Superscript", on); }

Font Characters::font() const { return {get("Font"), host()}; }

Variant Range::value() const { return get("Value"); }
void Range::set_value(Variant value) const { put("Value", std::move(value)); }
Variant Range::formula() const { return get("Formula"); }
void Range::set_formula(Variant formula) const { put("Formula", std::move(formula)); }
std::string Range::text() const { return automation::to_text(get("Text")); }
std::int32_t Range::count() const { return automation::to_int32(get("Count")); }
void Range::clear_contents() const { call("ClearContents"); }
void Range::copy() const { call("Copy"); }
void Range::paste_special() const { call("PasteSpecial"); }

void Range::sort(const SortOptions& o) const {
  // Pairs each host argument name with its field. The order here is the order in which the named
  // arguments are sent.
  const std::pair<const char*, const Variant*> fields[] = {
      {"Key1", &o.key1},
      {"Order1", &o.order1},
      {"Key2", &o.key2},
      {"Order2", &o.order2},
      {"Key3", &o.key3},
      {"Order3", &o.order3},
      {"Header", &o.header},
      {"OrderCustom", &o.order_custom},
      {"MatchCase", &o.match_case},
      {"Orientation", &o.orientation},
      {"SortMethod", &o.sort_method},
  };
  std::vector<automation::NamedArg> given;
  // A missing field is left out, so the host applies its own default for it. For example, options
  // with only key1 and order1 set send just Key1 and Order1.
  for (const auto& [name, value] : fields)
    if (!value->is_missing()) given.push_back(named(name, *value));
  // Options with nothing set still call Sort, with no arguments at all.
  call("Sort", std::move(given));
}

bool Range::goal_seek(Variant goal, const Range& changing_cell) const {
  // Both arguments go by name. The changing cell is sent as its object variant, and the host's
  // result is read as a boolean.
  return automation::to_bool(
      call("GoalSeek", named("Goal", std::move(goal)), named("ChangingCell", changing_cell.variant())));
}

Font Range::font() const { return {get("Font"), host()}; }

Characters Range::characters(std::int32_t start, std::int32_t length) const {
  // Start and Length go by name. For example, characters(2, 1) is the second character alone.
  return {get("Characters", named("Start", start), named("Length", length)), host()};
}

}  // namespace vek::host
