#include "inequality/budengshi.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "automation/conversion.h"
#include "automation/error.h"
#include "core/error_trap.h"
#include "core/romvek.h"
#include "core/subscriptname.h"
#include "core/translate.h"
#include "core/unknown_list.h"
#include "core/vb_compare.h"
#include "core/vb_integer.h"
#include "inequality/combination.h"
#include "inequality/inequality_run.h"

namespace vek {

namespace {

using automation::Variant;

// The texts the pupil sees, exactly as the sheet shows them.
constexpr const char* second_unknown = "对不起，超出1个未知数无效，";
constexpr const char* third_quadratic = "对不起，不等式组中不能超过2个二次不等式。";
constexpr const char* no_solution = "无解";
constexpr const char* all_reals = "全体实数";

std::string not_linear_or_quadratic(VbInteger q) {
  return "不等式（" + std::to_string(q.value()) + "）不是一次或二次不等式，检查是否输入正确。";
}

std::string input_error(VbInteger q) {
  return "不等式（" + std::to_string(q.value()) + "）输入了错误的符号或数据，请检查更正后再解一次。";
}

// Boundary rows: relation codes, the inclusion flag, and the mark in L4 of an
// inequality that holds for every value.
constexpr std::int16_t below = 4;
constexpr std::int16_t above = 7;
constexpr std::int16_t included = 2;
constexpr std::int16_t holds_everywhere = 8;

// The sheet columns the tool reads and writes by number.
constexpr std::int32_t col_a = 1;
constexpr std::int32_t col_b = 2;
constexpr std::int32_t col_e = 5;
constexpr std::int32_t col_g = 7;
constexpr std::int32_t col_m = 13;
constexpr std::int32_t col_n = 14;
constexpr std::int32_t col_o = 15;
constexpr std::int32_t col_p = 16;
constexpr std::int32_t col_y = 25;
constexpr std::int32_t col_ab = 28;
constexpr std::int32_t col_ac = 29;

// The one unknown of a call: every name becomes "b50", the sample row; a
// second name raises TooManyUnknowns.
UnknownList budengshi_unknowns() { return UnknownList("b", 50, 1); }

// What follows an inequality: the next one; the formatting of an answer
// already decided ("无解"); or the end of the run, a message written.
enum class Next { inequality, format, stop };

// One call's working data, shared by its steps and with the combination
// routines.
class InequalitySystem {
 public:
  explicit InequalitySystem(romvek& self)
      : app_(self.app),
        run_{.sheet = self.budengshisheet, .k = 0, .m = 0, .r = 0, .unknown = {}},
        unknowns_(budengshi_unknowns()) {}

  void run() {
    app_.set_enable_events(false);
    ErrorTrap trap;
    if (trap.guard([&] {
          if (solve() == Next::format) format_answer();
        })) {
      write("b10", Variant(input_error(q_)));
    }
    app_.set_enable_events(true);
  }

 private:
  const host::Worksheet& sheet() const { return run_.sheet; }
  host::Range cell(std::int32_t row, std::int32_t column) const { return sheet().cells(row, column); }
  Variant value(std::int32_t row, std::int32_t column) const { return cell(row, column).value(); }
  void write(std::int32_t row, std::int32_t column, std::int16_t number) const {
    cell(row, column).set_value(Variant(number));
  }
  void write(std::string_view address, Variant v) const { sheet().range(address).set_value(std::move(v)); }
  // One boundary row, or the two rows of a quadratic, columns N to P.
  host::Range boundary_rows(std::int32_t first, std::int32_t last) const {
    return sheet().range(cell(first, col_n), cell(last, col_p));
  }

  Next solve() {
    n_ = cint(app_.worksheet_function().count_a(sheet().range("b5:b9")));
    if (n_ == 0) return Next::stop;
    if (!inputs_changed()) return Next::format;
    sheet().range("ab5:ab9").set_value(sheet().range("ac5:ac9").value());
    sheet().range("D5:i7,k4:p40").clear_contents();
    write("D4", Variant(n_.value()));
    record_history();
    // Rows 5 to 4 + n are read, even when the typed rows have gaps.
    for (std::int16_t i = 1; i <= n_.value(); ++i) {
      const Next next = add_inequality(i);
      if (next != Next::inequality) return next;
    }
    return combine_rows();
  }

  // Whether a row of AC5:AC9 differs from its copy in AB5:AB9.
  bool inputs_changed() const {
    for (std::int32_t row = 5; row <= 9; ++row) {
      if (!equals(value(row, col_ab), value(row, col_ac))) return true;
    }
    return false;
  }

  // The history runs down B12:B16, on into E12:E16 and I12:I16; each
  // inequality solved pushes it one place, and the oldest fall off past I16.
  void record_history() const {
    for (std::int16_t i = 1; i <= n_.value(); ++i) {
      sheet().range("i13:i16").set_value(sheet().range("i12:i15").value());
      sheet().range("i12").set_value(sheet().range("e16").value());
      sheet().range("e13:e16").set_value(sheet().range("e12:e15").value());
      sheet().range("e12").set_value(sheet().range("b16").value());
      sheet().range("b13:b16").set_value(sheet().range("b12:b15").value());
    }
    sheet()
        .range(cell(12, col_b), cell(11 + n_.value(), col_b))
        .set_value(sheet().range(cell(5, col_ac), cell(4 + n_.value(), col_ac)).value());
  }

  // Translates inequality i (row 4 + i) and writes its boundary rows.
  Next add_inequality(std::int16_t i) {
    ++q_;
    Translation t;
    try {
      t = translate(automation::to_text(value(4 + i, col_y)), inequality_rules,
                    [this](std::string_view name) { return unknowns_.unknownref(name); });
    } catch (const TooManyUnknowns&) {
      write("b10", Variant(second_unknown));
      return Next::stop;
    }
    // A text without "<" or ">" is no inequality, even when the host takes
    // its formula ("(x" gives "=(b50)"): an input error like any other.
    if (t.relation.relcode == 0) {
      throw automation::AutomationError(automation::codes::invalid_argument, "no relation sign in the inequality");
    }
    if (unknowns_.count() > 0) run_.unknown = unknowns_.names().front();
    sheet().range("b55:L55").set_formula(Variant(t.formula));
    if (equals(value(55, col_m), Typed(0))) return add_linear(t.relation);
    return add_quadratic(t.formula, t.relation);
  }

  // Row 55 fits a linear function: one boundary row at its zero, on the side
  // the slope and the sign give.
  Next add_linear(const Relation& relation) {
    const std::int32_t row = run_.k.value() + 5;
    const bool increasing = greater(value(55, col_n), Typed(0));
    write(row, col_n, (increasing ? relation.relcode : relation.flipcode).value());
    write(row, col_p, relation.eqflag.value());
    const host::Range zero = cell(row, col_o);
    zero.set_formula(Variant("=IF(ISERR(A55)=TRUE,\"" + std::string(no_solution) + "\",ROUNDDOWN(A55,12))"));
    if (equals(zero.value(), Typed(no_solution))) {
      // No zero: the two sides differ by a constant, so the inequality holds
      // for every value or for none. One that holds everywhere leaves no row
      // behind to take part in the combination.
      if (!constant_satisfies(relation)) {
        write("H5", Variant(no_solution));
        return Next::format;
      }
      write("L4", Variant(holds_everywhere));
      boundary_rows(row, row).clear_contents();
      return Next::inequality;
    }
    zero.set_value(zero.value());
    ++run_.k;
    return Next::inequality;
  }

  // Whether the constant difference B55 satisfies the relation.
  bool constant_satisfies(const Relation& relation) const {
    const Variant difference = value(55, col_b);
    if (relation.eqflag == included && equals(difference, Typed(0))) return true;
    return relation.relcode == above ? greater(difference, Typed(0)) : less(difference, Typed(0));
  }

  // Not linear: evaluated again in row 78 as a quadratic, two boundary rows at
  // its zeros, the larger first.
  Next add_quadratic(const std::string& formula, const Relation& relation) {
    sheet().range("b78:n78").set_formula(Variant(formula));
    const host::Range degree_test = sheet().range("k79");
    if (app_.worksheet_function().is_number(degree_test) && !equals(degree_test.value(), Typed(0))) {
      write("b10", Variant(not_linear_or_quadratic(q_)));
      return Next::stop;
    }
    // With the square term turned positive, "<" lies between the zeros and
    // ">" outside them.
    VbInteger relcode = relation.relcode;
    if (less(value(79, col_a), Typed(0))) relcode = relcode == above ? below : above;

    const std::int32_t first = run_.m.value() + 21;
    const Variant zero1 = value(80, col_a);
    const Variant zero2 = value(81, col_a);
    const bool ascending = less(zero1, zero2);
    cell(first, col_o).set_value(ascending ? zero2 : zero1);
    cell(first + 1, col_o).set_value(ascending ? zero1 : zero2);

    const Variant discriminant = value(80, col_e);
    const bool no_zero = less(discriminant, Typed(0));
    const bool double_zero = equals(discriminant, Typed(0));
    const bool closed = relation.eqflag == included;
    // A double zero belongs to the solution only when the relation has "=":
    // x^2-2x+1<=0 holds at 1 alone, x^2-2x+1<0 nowhere.
    if (relcode == below && (no_zero || (double_zero && !closed))) {
      write("H5", Variant(no_solution));
      return Next::format;
    }
    if (relcode == above && (no_zero || (double_zero && closed))) {
      write("L4", Variant(holds_everywhere));
      boundary_rows(first, first + 1).clear_contents();
      return Next::inequality;
    }
    write(first, col_n, relcode == above ? above : below);
    write(first + 1, col_n, relcode == above ? below : above);
    write(first, col_p, relation.eqflag.value());
    write(first + 1, col_p, relation.eqflag.value());
    run_.m += 2;
    if (run_.m >= 5) {
      write("b10", Variant(third_quadratic));
      return Next::stop;
    }
    return Next::inequality;
  }

  // The boundary rows of the whole system into answer lines.
  Next combine_rows() {
    if (run_.m < 1 && run_.k >= 1) {
      sheet().range("k5:m9").set_value(sheet().range("n5:p9").value());
      intersect(run_);
      if (equals(sheet().range("K4").value(), Typed(1))) write("H5", Variant(no_solution));
      return Next::format;
    }
    if (combine(run_) == Combined::no_solution) return Next::format;
    // No boundary rows at all: every inequality held for every value.
    if (equals(sheet().range("G5").value(), Typed("")) &&
        equals(sheet().range("L4").value(), Typed(holds_everywhere))) {
      write("H5", Variant(all_reals));
    }
    return Next::format;
  }

  // The digits of the unknown's name in subscript in every answer line, and
  // the answer's colour.
  void format_answer() const {
    const std::int32_t count = static_cast<std::int32_t>(run_.unknown.size()) - 1;
    for (std::int16_t j = 1; j <= run_.r.value(); ++j) subscriptname(cell(4 + j, col_g), count);
    sheet().range("d5:i7").font().set_color_index(11);
  }

  host::Application app_;
  InequalityRun run_;
  UnknownList unknowns_;
  VbInteger n_;
  VbInteger q_;  // inequalities translated so far: the number a message names
};

}  // namespace

void budengshi(romvek& self) { InequalitySystem(self).run(); }

}  // namespace vek
