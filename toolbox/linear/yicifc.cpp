#include "linear/yicifc.h"

#include <string>

#include "automation/conversion.h"
#include "core/error_trap.h"
#include "core/romvek.h"
#include "core/subscriptname.h"
#include "core/translate.h"
#include "core/unknown_list.h"
#include "core/vb_compare.h"
#include "core/vb_integer.h"

namespace vek {

namespace {

using automation::Variant;

// The texts the pupil sees, exactly as the sheet shows them.
constexpr const char* too_many_unknowns = "对不起，超出5个未知数无效。";
constexpr const char* quadratic_needs_one = "对不起，二次方程只能解一元的.";
constexpr const char* no_solution = "无解";
constexpr const char* infinitely_many = "无数个解";

std::string not_linear_or_quadratic(VbInteger eq) {
  return "方程（" + std::to_string(eq.value()) + "）不是一次方程或不是一元二次方程，检查是否输入正确。";
}

std::string input_error(VbInteger eq) {
  return "方程（" + std::to_string(eq.value()) + "）输入了错误的符号或数据，请检查更正后再解一次。";
}

// A label "x=" (or "x1=" for a root) with the digits after the letter in
// subscript.
void write_label(const host::Range& cell, const std::string& label) {
  cell.set_value(Variant(label));
  subscriptname(cell, static_cast<std::int32_t>(label.size()) - 2);
}

// One call's working data, shared by its steps.
class LinearSystem {
 public:
  explicit LinearSystem(romvek& self)
      : app_(self.app), sheet_(self.fangchengsheet), unknowns_(yicifc_unknowns()) {}

  void run() {
    ErrorTrap trap;
    if (trap.guard([&] { solve(); })) sheet_.range("b10").set_value(Variant(input_error(eq_)));
  }

 private:
  void solve() {
    n_ = cint(app_.worksheet_function().count_a(sheet_.range("ac5:ac9")));
    if (n_ == 0) return;
    const Variant mode = sheet_.range("AA2").value();
    if (!equals(mode, Typed(1))) {
      sheet_.range("g5:l9").font().set_color_index(11);
      if (!inputs_changed()) return;
      sheet_.range("ab5:ab9").set_value(sheet_.range("ac5:ac9").value());
    }
    // Column I goes too: its formula beside a verdict or an empty answer
    // would show #VALUE! (INT of a text) instead of nothing.
    sheet_.range("g5:i9").clear_contents();

    std::string formula;
    for (std::int16_t i = 1; i <= n_.value(); ++i) {
      ++eq_;
      try {
        formula = translate(automation::to_text(sheet_.cells(4 + i, 25).value()), equation_rules,
                            [this](std::string_view name) { return unknowns_.unknownref(name); })
                      .formula;
      } catch (const TooManyUnknowns&) {
        sheet_.range("b10").set_value(Variant(too_many_unknowns));
        return;
      }
      row_range(54 + i, 2, 10).set_formula(Variant(formula));
      if (!equals(sheet_.cells(54 + i, 13).value(), Typed(0))) {
        if (!solve_quadratic(formula)) return;
        record_history(mode);
        return;
      }
    }
    write_linear_answer();
    record_history(mode);
  }

  // Whether a row of AC5:AC9 differs from its copy in AB5:AB9.
  bool inputs_changed() const {
    for (std::int16_t i = 1; i <= 5; ++i) {
      if (!equals(sheet_.cells(4 + i, 28).value(), sheet_.cells(4 + i, 29).value())) return true;
    }
    return false;
  }

  host::Range row_range(std::int32_t row, std::int32_t first_column, std::int32_t last_column) const {
    return sheet_.range(sheet_.cells(row, first_column), sheet_.cells(row, last_column));
  }

  host::Range answer_column(std::int32_t column) const {
    return sheet_.range(sheet_.cells(5, column), sheet_.cells(4 + n_.value(), column));
  }

  void write_linear_answer() {
    const VbInteger cnt = unknowns_.count();
    for (std::int16_t j = 1; j <= cnt.value(); ++j) {
      write_label(sheet_.cells(4 + j, 7), unknowns_.names()[j - 1] + "=");
    }
    const host::Range answers = answer_column(8);
    if (n_ > cnt) {
      answers.set_value(Variant(no_solution));
    } else if (n_ < cnt) {
      answers.set_value(Variant(infinitely_many));
    } else if (!equals(sheet_.cells(61 + n_.value(), 8).value(), Typed(0))) {
      // Row 4 + p shows the workbook's value of unknown p, rounded so that
      // 2.9999999999 reads 3; column I repeats a value that is not whole,
      // which its number format shows as a fraction.
      answers.set_formula(Variant("=IF(ISERR(g69)=TRUE,\"" + std::string(no_solution) + "\",ROUND(g69,8))"));
      answer_column(9).set_formula(Variant("=IF(H5=INT(H5),\"\",H5)"));
    } else if (equals(sheet_.cells(61 + n_.value(), 9).value(), Typed(0))) {
      answers.set_value(Variant(infinitely_many));
    } else {
      answers.set_value(Variant(no_solution));
    }
  }

  // A single equation that is not linear, solved as a quadratic in its one
  // unknown. False when the run ends with a message.
  bool solve_quadratic(const std::string& formula) {
    if (n_ > 1) {
      sheet_.range("b10").set_value(Variant(quadratic_needs_one));
      return false;
    }
    sheet_.range("b78:L78").set_formula(Variant(app_.worksheet_function().substitute(Variant(formula), "b50", "b77")));
    const host::Range degree_test = sheet_.range("k79");
    if (app_.worksheet_function().is_number(degree_test) && !equals(degree_test.value(), Typed(0))) {
      sheet_.range("b10").set_value(Variant(not_linear_or_quadratic(eq_)));
      return false;
    }
    sheet_.range("h5").set_formula(Variant("=IF(ISERR(b80)=TRUE,\"" + std::string(no_solution) + "\",b80)"));
    sheet_.range("h6").set_formula(Variant("=IF(ISERR(b80)=TRUE,\"\",b81)"));
    const std::string& name = unknowns_.names().front();
    write_label(sheet_.range("g5"), name + "1=");
    write_label(sheet_.range("g6"), name + "2=");
    return true;
  }

  // The history runs down B15:B19, on into E15:E19 and H15:H19; each
  // equation solved pushes it one place, and the oldest fall off past H19.
  void record_history(const Variant& mode) {
    if (!equals(mode, Typed(0))) return;
    for (std::int16_t k = 1; k <= n_.value(); ++k) {
      sheet_.range("h16:h19").set_value(sheet_.range("h15:h18").value());
      sheet_.range("h15").set_value(sheet_.range("e19").value());
      sheet_.range("e16:e19").set_value(sheet_.range("e15:e18").value());
      sheet_.range("e15").set_value(sheet_.range("b19").value());
      sheet_.range("b16:b19").set_value(sheet_.range("b15:b18").value());
    }
    sheet_.range(sheet_.cells(15, 2), sheet_.cells(14 + n_.value(), 2))
        .set_value(answer_column(29).value());
  }

  host::Application app_;
  host::Worksheet sheet_;
  UnknownList unknowns_;
  VbInteger n_;
  VbInteger eq_;  // equations translated so far: the number a message names
};

}  // namespace

void yicifc(romvek& self) { LinearSystem(self).run(); }

}  // namespace vek
