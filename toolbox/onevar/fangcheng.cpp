/*
 * Runs one pass of the one-unknown equation tool on the sheet bound to romvek. run switches host
 * events off, calls solve inside an ErrorTrap, and either recolours G12:I12 or, after a host
 * failure, writes the input-error message and recolours anyway. solve first lets yicifc run, then
 * acts only on a new request key: it translates the equation in Y12, with its unknown taken from
 * an UnknownList, into the formula of x1. It then hands the search to seekroot, labels the answer
 * in g12 and shifts the history.
 */
#include "onevar/fangcheng.h"

#include <string>

#include "automation/conversion.h"
#include "core/error_trap.h"
#include "core/romvek.h"
#include "core/subscriptname.h"
#include "core/translate.h"
#include "core/type_library.h"
#include "core/unknown_list.h"
#include "core/vb_compare.h"
#include "onevar/seekroot.h"

namespace vek {

namespace {

using automation::Variant;

// The texts the pupil sees, exactly as the sheet shows them.
constexpr const char* please_wait = "请稍后！";
constexpr const char* more_than_one_unknown = "对不起，只能求包含1个未知数的方程，现你的方程多于一个求知数。";
constexpr const char* too_many_unknowns_in_root = "超未知数无效";
constexpr const char* input_error = "方程输入了错误的符号或数据，请检查更正后再解一次。";

class OneUnknownEquation {
 public:
  explicit OneUnknownEquation(romvek& self) : self_(self), app_(self.app), sheet_(self.fangchengsheet) {}

  void run() {
    app_.set_enable_events(false);
    sheet_.activate();
    ErrorTrap trap;
    bool recolour = false;
    // A true result from guard means a host call in solve failed, so whatever solve had written
    // stays and the error text is added over it.
    if (trap.guard([&] { recolour = solve(); })) {
      sheet_.range("b13").set_value(Variant(input_error));
      recolour = true;
    }
    if (recolour) sheet_.range("g12:I12").font().set_color_index(11);
    app_.set_enable_events(true);
  }

 private:
  // False when the run ends without recolouring the answer row: nothing
  // requested, or an equation in two unknowns.
  bool solve() {
    // yicifc runs on every call, before the key check, so it runs even when no equation is
    // requested or the key is unchanged.
    sheet_.range("AA2").set_value(Variant(std::int16_t{0}));
    self_.call_own(dispid::yicifc);

    const std::string key = automation::to_text(sheet_.range("aa3").value());
    if (key.empty()) return false;
    // An unchanged key still returns true, so the answer row is recoloured without solving again.
    if (equals(sheet_.range("aa1").value(), Typed(key))) return true;
    // The key is stored before solving, so if the solve fails the same key is not solved again on
    // the next run.
    sheet_.range("aa1").set_value(Variant(key));
    sheet_.range("e12").set_value(Variant(please_wait));

    std::string equation = automation::to_text(sheet_.range("Y12").value());
    // The spaceless text is both what gets translated and what enters the history.
    std::erase(equation, ' ');
    UnknownList unknown("y", 1, 1);
    std::string formula;
    try {
      formula = translate(equation, equation_rules, [&](std::string_view name) { return unknown.unknownref(name); })
                    .formula;
    } catch (const TooManyUnknowns&) {
      sheet_.range("b13").set_value(Variant(more_than_one_unknown));
      sheet_.range("y1").set_value(Variant(too_many_unknowns_in_root));
      return false;
    }
    sheet_.range("x1").set_formula(Variant(formula));

    // The size minus 2 leaves out the first character and the "=": for a name of one letter and
    // two digits the label has size 4 and 2 is passed.
    const std::string label = (unknown.names().empty() ? std::string() : unknown.names().back()) + "=";
    const host::Range label_cell = sheet_.range("g12");
    label_cell.set_value(Variant(label));
    subscriptname(label_cell, static_cast<std::int32_t>(label.size()) - 2);

    seekroot(app_, sheet_);

    // A failure raised inside seekroot skips this line, so "e12" keeps showing the wait text
    // beside the error message.
    sheet_.range("e12").clear_contents();
    record_history(equation);
    return true;
  }

  // The history runs down B15:B19, on into E15:E19 and H15:H19; the oldest
  // entry falls off past H19.
  void record_history(const std::string& equation) const {
    // Each column moves down before its top cell is filled from the bottom of the column to its
    // left. Copying e19 or b19 first would overwrite the entry that should carry over.
    sheet_.range("h16:h19").set_value(sheet_.range("h15:h18").value());
    sheet_.range("h15").set_value(sheet_.range("e19").value());
    sheet_.range("e16:e19").set_value(sheet_.range("e15:e18").value());
    sheet_.range("e15").set_value(sheet_.range("b19").value());
    sheet_.range("b16:b19").set_value(sheet_.range("b15:b18").value());
    sheet_.range("b15").set_value(Variant(equation));
  }

  romvek& self_;
  host::Application app_;
  host::Worksheet sheet_;
};

}  // namespace

void fangcheng(romvek& self) { OneUnknownEquation(self).run(); }

}  // namespace vek
