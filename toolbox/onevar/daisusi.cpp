#include "onevar/daisusi.h"

#include <string>

#include "automation/conversion.h"
#include "core/romvek.h"
#include "core/subscriptname.h"
#include "core/translate.h"
#include "core/unknown_list.h"
#include "core/vb_compare.h"
#include "core/vb_integer.h"

namespace vek {

namespace {

using automation::Variant;

// Palette colours: the result shows dark blue, labels and values black.
constexpr std::int32_t result_colour = 11;
constexpr std::int32_t value_colour = 1;

// Unknown p stands for the value in B(17 + p).
UnknownList daisusi_unknowns() { return UnknownList("b", 18, 5); }

// An unchanged expression: only the colours of the value area come back.
void recolour(romvek& self, const host::Worksheet& sheet) {
  sheet.range("h17:i17").font().set_color_index(result_colour);
  const VbInteger m = cint(self.app.worksheet_function().count_a(sheet.range("a18:a22")));
  sheet.range(sheet.cells(17, 2), sheet.cells(17 + m.value(), 2)).font().set_color_index(value_colour);
  sheet.range("a18:a22").font().set_color_index(value_colour);
}

// The history runs down B30:B34, on into E30:E34 and H30:H34; each new
// expression pushes it one place and the oldest falls off past H34.
void record_history(const host::Worksheet& sheet, const std::string& expression) {
  sheet.range("h31:h34").set_value(sheet.range("h30:h33").value());
  sheet.range("h30").set_value(sheet.range("e34").value());
  sheet.range("e31:e34").set_value(sheet.range("e30:e33").value());
  sheet.range("e30").set_value(sheet.range("b34").value());
  sheet.range("b31:b34").set_value(sheet.range("b30:b33").value());
  sheet.range("b30").set_value(Variant(expression));
}

}  // namespace

void daisusi(romvek& self) {
  const host::Worksheet sheet = self.daishushisheet;
  const std::string typed = automation::to_text(sheet.range("d14").value());
  if (typed.empty()) return;
  if (equals(sheet.range("aa1").value(), sheet.range("aa2").value())) {
    recolour(self, sheet);
    return;
  }
  self.app.set_screen_updating(false);
  sheet.range("aa1").set_value(Variant(typed));

  std::string expression = typed;
  std::erase(expression, ' ');
  sheet.range("a23:b23").clear_contents();

  UnknownList unknowns = daisusi_unknowns();
  std::string formula;
  try {
    formula = translate(expression, expression_rules,
                        [&unknowns](std::string_view name) { return unknowns.unknownref(name); })
                  .formula;
  } catch (const TooManyUnknowns&) {
    sheet.range("b23").set_value(Variant(daisusi_too_many_unknowns));
    sheet.range("k17").set_value(Variant(daisusi_too_many_unknowns_value));
    return;
  }
  sheet.range("k17").set_formula(Variant(formula));
  sheet.range("h17:i17").font().set_color_index(result_colour);

  for (VbInteger p = 1; p <= unknowns.count(); ++p) {
    const std::string& name = unknowns.names()[static_cast<std::size_t>(p.value() - 1)];
    sheet.cells(17 + p.value(), 2).font().set_color_index(value_colour);
    const host::Range label = sheet.cells(17 + p.value(), 1);
    label.font().set_color_index(value_colour);
    label.set_value(Variant(name + "="));
    subscriptname(label, static_cast<std::int32_t>(name.size()) - 1);
  }
  // A label left by an earlier, longer expression would name an unknown this
  // one does not have.
  const std::int32_t first_unused = 18 + unknowns.count().value();
  if (first_unused <= 22) sheet.range(sheet.cells(first_unused, 1), sheet.cells(22, 1)).clear_contents();
  record_history(sheet, expression);
}

}  // namespace vek
