/*
 * Wraps the compiled code from compile_formula in the Formula interface. parse_formula compiles
 * the text once and returns a shared immutable object. Every query then passes code_ and the
 * evaluating position to the text, evaluation and reference helpers. Relative parts are resolved
 * against `at` on each call, so the same object answers for any cell.
 */
#include "engine/formula.h"

#include <utility>

#include "engine/evaluator.h"
#include "engine/formula_code.h"
#include "engine/formula_parser.h"
#include "engine/formula_text.h"

namespace engine {
namespace {

class CompiledFormula final : public Formula {
 public:
  explicit CompiledFormula(FormulaCode code) : code_(std::move(code)) {}

  std::string text(const EvalPosition& at, const ParseOptions& options) const override {
    return formula_text(code_, at, options);
  }

  Value evaluate(EvalContext& context, const EvalPosition& at) const override {
    return evaluate_value(code_, context, at);
  }

  Operand evaluate_operand(EvalContext& context, const EvalPosition& at) const override {
    return engine::evaluate_operand(code_, context, at);
  }

  void for_each_reference(const EvalPosition& at,
                          const std::function<void(int sheet, const Area&)>& visit) const override {
    // Two kinds of reference are skipped, so visit only receives usable areas: one on a written
    // sheet that does not exist (sheet_at gives -1), and one whose relative parts fall off the
    // sheet at `at` (resolve gives nullopt).
    for (const RefSpec& ref : code_.refs) {
      const int sheet = ref.sheet_at(at.sheet);
      if (sheet < 0) continue;
      if (const auto area = ref.resolve(at.cell)) visit(sheet, *area);
    }
  }

  void for_each_name(const std::function<void(std::string_view)>& visit) const override {
    // The parser keeps one NameUse per distinct name and sheet, ignoring letter case, so visit
    // sees =abc+ABC once.
    for (const NameUse& use : code_.names) visit(use.name);
  }

  bool is_volatile() const override { return code_.is_volatile; }

 private:
  FormulaCode code_;
};

}  // namespace

std::shared_ptr<const Formula> parse_formula(std::string_view text, const EvalPosition& origin,
                                             const ParseOptions& options) {
  return std::make_shared<CompiledFormula>(compile_formula(text, origin, options));
}

}  // namespace engine
