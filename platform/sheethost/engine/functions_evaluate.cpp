// EVALUATE(text): the formula in `text` evaluated at the calling cell, so that
// relative defined names ("x", the x cell of this row) resolve there.
//
// Parsed texts are kept in a small cache owned by this file, shared by all
// workbooks of the process: a table of typed functions evaluates the same text
// on every row at every recalculation. Parsing depends on the workbook only
// through the sheet names a text writes ("Sheet2!A1"), so each entry records the
// index every such name resolved to, and a hit whose names now resolve
// differently (another workbook, a renamed sheet) is parsed again. A text without
// relative references is stored once for all positions; one with them ("A1+1")
// per calling cell, since a parsed formula keeps such references as offsets.
#include <list>
#include <mutex>
#include <unordered_map>

#include "engine/formula.h"
#include "engine/function_support.h"

namespace engine {
namespace {

struct CacheKey {
  std::string text;
  int sheet;
  CellPos cell;  // {0, 0} for a text without relative references
  friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

struct CacheKeyHash {
  std::size_t operator()(const CacheKey& k) const {
    std::size_t h = std::hash<std::string>()(k.text);
    for (const int part : {k.sheet, k.cell.row, k.cell.col}) h = h * 1000003u ^ std::hash<int>()(part);
    return h;
  }
};

struct Parsed {
  std::shared_ptr<const Formula> formula;                // null: the text does not parse
  std::vector<std::pair<std::string, int>> sheet_names;  // as resolved while parsing
};

class FormulaCache {
 public:
  static constexpr std::size_t capacity = 512;

  std::optional<Parsed> find(const CacheKey& key, const EvalContext& context) {
    const std::lock_guard lock(mutex_);
    const auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    for (const auto& [name, sheet] : it->second->second.sheet_names)
      if (context.sheet_index(name) != sheet) return std::nullopt;
    order_.splice(order_.begin(), order_, it->second);  // most recently used first
    return it->second->second;
  }

  void store(CacheKey key, Parsed parsed) {
    const std::lock_guard lock(mutex_);
    if (const auto it = index_.find(key); it != index_.end()) {
      order_.erase(it->second);
      index_.erase(it);
    }
    order_.emplace_front(key, std::move(parsed));
    index_.emplace(std::move(key), order_.begin());
    if (order_.size() > capacity) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

 private:
  using Entry = std::pair<CacheKey, Parsed>;
  std::mutex mutex_;
  std::list<Entry> order_;
  std::unordered_map<CacheKey, std::list<Entry>::iterator, CacheKeyHash> index_;
};

FormulaCache& cache() {
  static FormulaCache instance;
  return instance;
}

// The references a formula reads when evaluated at `at`.
std::vector<std::pair<int, Area>> references_at(const Formula& formula, const EvalPosition& at) {
  std::vector<std::pair<int, Area>> out;
  formula.for_each_reference(at, [&out](int sheet, const Area& area) { out.emplace_back(sheet, area); });
  return out;
}

bool has_relative_references(const Formula& formula, const EvalPosition& at) {
  const EvalPosition moved{at.sheet,
                           {at.cell.row < max_rows ? at.cell.row + 1 : at.cell.row - 1,
                            at.cell.col < max_cols ? at.cell.col + 1 : at.cell.col - 1}};
  return references_at(formula, at) != references_at(formula, moved);
}

Parsed parse_at(const std::string& text, EvalContext& context, const EvalPosition& at) {
  Parsed parsed;
  ParseOptions options;
  options.sheet_index = [&](std::string_view name) {
    const int sheet = context.sheet_index(name);
    parsed.sheet_names.emplace_back(std::string(name), sheet);
    return sheet;
  };
  options.sheet_name = [&context](int sheet) { return context.sheet_name(sheet); };
  try {
    parsed.formula = parse_formula(text, at, options);
  } catch (const FormulaSyntaxError&) {
    parsed.formula = nullptr;
  }
  return parsed;
}

std::shared_ptr<const Formula> formula_for(const std::string& text, EvalContext& context, const EvalPosition& at) {
  FormulaCache& formulas = cache();
  CacheKey anywhere{text, at.sheet, {0, 0}};
  if (auto hit = formulas.find(anywhere, context)) return hit->formula;
  CacheKey here{text, at.sheet, at.cell};
  if (auto hit = formulas.find(here, context)) return hit->formula;
  Parsed parsed = parse_at(text, context, at);
  const bool relative = parsed.formula && has_relative_references(*parsed.formula, at);
  std::shared_ptr<const Formula> formula = parsed.formula;
  formulas.store(relative ? std::move(here) : std::move(anywhere), std::move(parsed));
  return formula;
}

Operand evaluate_text(const Value& text_value, EvalContext& context, const EvalPosition& at) {
  const auto text = to_text(text_value);
  if (const Error* e = std::get_if<Error>(&text)) return Value::error(*e);
  const std::string& written = std::get<std::string>(text);
  if (written.empty()) return Value::error(Error::value);
  const auto formula = formula_for(written.front() == '=' ? written : "=" + written, context, at);
  const NestedEvaluation nested;
  if (!formula || nested.too_deep()) return Value::error(Error::value);
  return formula->evaluate_operand(context, at);
}

// A text gives its formula's result, a reference included; an array of texts
// gives the array of their values.
Operand evaluate(FunctionArgs& args) {
  const Value text = argument_value(args, 0);
  EvalContext& context = args.context();
  const EvalPosition& at = args.position();
  if (!text.is_array()) return evaluate_text(text, context, at);
  const Value texts[] = {text};
  return lift(texts, [&](std::span<const Value> t) {
    Operand result = evaluate_text(t[0], context, at);
    if (Value* v = std::get_if<Value>(&result)) return std::move(*v);
    return dereference(context, std::get<Reference>(result));
  });
}

constexpr FunctionSpec rows[] = {
    row<&evaluate, 1, 1, true>("EVALUATE"),
};

}  // namespace

std::span<const FunctionSpec> evaluate_functions() { return rows; }

}  // namespace engine
