/*
 * Evaluates compiled formula code on a stack machine. Machine walks the instruction array, pushes
 * constants, references and the results of names, and combines them with operators. A function
 * call hands a CallArgs to the function, which runs an argument's instruction range on the same
 * stack only when the function asks for it. Stack items keep references unread until an operator
 * or the final result needs a value, and a one-area reference is held as an AreaRef.
 * evaluate_operand returns the top item as it is, while evaluate_value reads it and shows empties
 * as 0.
 */
#include "engine/evaluator.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/formula.h"
#include "engine/functions.h"
#include "engine/operators.h"
#include "engine/reference_ops.h"

namespace engine {
namespace {

// A one-area reference, kept off the heap while it sits on the stack.
struct AreaRef {
  int sheet;
  Area area;
};
using Item = std::variant<Value, AreaRef, Reference>;

// Defined names being evaluated inside one another on this thread; a name that
// refers to itself stops here instead of exhausting the stack.
thread_local int name_depth = 0;

// This counts nesting for the lifetime of one push_name, and the destructor undoes the count even
// when evaluation throws.
class NameDepth {
 public:
  NameDepth() { ++name_depth; }
  ~NameDepth() { --name_depth; }
  NameDepth(const NameDepth&) = delete;
  NameDepth& operator=(const NameDepth&) = delete;
  bool too_deep() const { return name_depth > max_nesting; }
};

// A single-area reference becomes an AreaRef, so the common case holds no vector; multi-area
// references stay as a Reference.
Item item_of(Operand&& operand) {
  if (Value* v = std::get_if<Value>(&operand)) return std::move(*v);
  Reference& ref = std::get<Reference>(operand);
  if (ref.areas.size() == 1) return AreaRef{ref.sheet, ref.areas.front()};
  return std::move(ref);
}

Operand operand_of(Item&& item) {
  if (Value* v = std::get_if<Value>(&item)) return std::move(*v);
  if (const AreaRef* r = std::get_if<AreaRef>(&item)) return Reference{r->sheet, {r->area}};
  return std::move(std::get<Reference>(item));
}

// A plain value cannot be an operand of a reference operator: an error value passes through as its
// error, and any other value gives #VALUE!.
std::variant<Reference, Error> reference_of(Item&& item) {
  if (const Value* v = std::get_if<Value>(&item)) return v->is_error() ? v->as_error() : Error::value;
  if (const AreaRef* r = std::get_if<AreaRef>(&item)) return Reference{r->sheet, {r->area}};
  return std::move(std::get<Reference>(item));
}

class Machine {
 public:
  Machine(const FormulaCode& code, EvalContext& context, const EvalPosition& at)
      : code_(code), context_(context), at_(at) {
    stack_.reserve(8);
  }

  // Runs program[begin, end), which leaves exactly one more item on the stack.
  void run(std::uint32_t begin, std::uint32_t end) {
    // call returns the index just past its arguments, and the -1 offsets the loop's ++pc.
    for (std::uint32_t pc = begin; pc < end; ++pc) {
      const Instruction in = code_.program[pc];
      switch (in.op) {
        case FormulaOp::constant: stack_.emplace_back(code_.constants[in.arg]); break;
        case FormulaOp::reference: push_reference(code_.refs[in.arg]); break;
        case FormulaOp::name: push_name(code_.names[in.arg]); break;
        case FormulaOp::call: pc = call(code_.calls[in.arg]) - 1; break;
        // An omitted argument is pushed as an empty value.
        case FormulaOp::missing: stack_.emplace_back(Value()); break;
        // Parentheses and unary plus leave the top item unchanged, whether it is a reference or a
        // value.
        case FormulaOp::paren:
        case FormulaOp::unary_plus: break;
        case FormulaOp::range:
        case FormulaOp::intersect:
        case FormulaOp::union_of: reference_operation(in.op); break;
        case FormulaOp::negate:
        case FormulaOp::percent: stack_.emplace_back(unary_operation(in.op, pop_value())); break;
        default: {
          // Right is popped before left because it was pushed last.
          const Value right = pop_value();
          const Value left = pop_value();
          stack_.emplace_back(binary_operation(in.op, left, right, pc == code_.snap_at));
        }
      }
    }
  }

  Item pop() {
    Item item = std::move(stack_.back());
    stack_.pop_back();
    return item;
  }

  Value pop_value() {
    Item item = pop();
    if (Value* v = std::get_if<Value>(&item)) return std::move(*v);
    if (const AreaRef* r = std::get_if<AreaRef>(&item)) return area_value(context_, r->sheet, r->area);
    return dereference(context_, std::get<Reference>(item));
  }

  const FormulaCode& code() const { return code_; }
  EvalContext& context() const { return context_; }
  const EvalPosition& position() const { return at_; }

 private:
  void push_reference(const RefSpec& spec) {
    // sheet_at and resolve map the stored reference onto the evaluating position; a negative sheet
    // or an unresolved area pushes #REF!.
    const int sheet = spec.sheet_at(at_.sheet);
    const std::optional<Area> area = spec.resolve(at_.cell);
    if (sheet < 0 || !area)
      stack_.emplace_back(Value::error(Error::ref));
    else
      stack_.emplace_back(AreaRef{sheet, *area});
  }

  void push_name(const NameUse& use) {
    // A name without a written sheet is looked up from the evaluating cell's sheet.
    const int sheet = use.sheet_written ? use.sheet : at_.sheet;
    if (sheet < 0) {
      stack_.emplace_back(Value::error(Error::ref));
      return;
    }
    const std::shared_ptr<const Formula> formula = context_.defined_name(use.name, sheet);
    if (!formula) {
      stack_.emplace_back(Value::error(Error::name));
      return;
    }
    // The guard is built before the name's formula runs so that nested names see the raised depth;
    // past max_nesting, the name gives #REF! instead of recursing.
    const NameDepth depth;
    if (depth.too_deep()) {
      stack_.emplace_back(Value::error(Error::ref));
      return;
    }
    // The name's formula is evaluated at the using cell, so its relative references count from
    // there and a reference result stays a reference.
    stack_.emplace_back(item_of(formula->evaluate_operand(context_, at_)));
  }

  // Returns where execution resumes: after the call's arguments.
  std::uint32_t call(const CallSite& site);

  void reference_operation(FormulaOp op) {
    auto right = reference_of(pop());
    auto left = reference_of(pop());
    std::variant<Reference, Error> result = Error::value;
    // An error in the left operand takes precedence over one in the right operand.
    if (const Error* e = std::get_if<Error>(&left)) {
      result = *e;
    } else if (const Error* f = std::get_if<Error>(&right)) {
      result = *f;
    } else {
      const Reference& a = std::get<Reference>(left);
      const Reference& b = std::get<Reference>(right);
      result = op == FormulaOp::range       ? range_between(a, b)
               : op == FormulaOp::intersect ? intersection(a, b)
                                            : union_of(a, b);
    }
    if (const Error* e = std::get_if<Error>(&result))
      stack_.emplace_back(Value::error(*e));
    else
      stack_.emplace_back(item_of(std::move(std::get<Reference>(result))));
  }

  const FormulaCode& code_;
  EvalContext& context_;
  const EvalPosition& at_;
  std::vector<Item> stack_;
};

// The arguments of one call, each evaluated on first request and remembered.
class CallArgs final : public FunctionArgs {
 public:
  CallArgs(Machine& machine, const CallSite& site) : machine_(machine), site_(site) {}

  int count() const override { return static_cast<int>(site_.argc); }

  bool is_missing(int index) const override {
    const auto [begin, end] = bounds(index);
    return end - begin == 1 && machine_.code().program[begin].op == FormulaOp::missing;
  }

  Operand operand(int index) override {
    const auto [begin, end] = bounds(index);
    // The cache is sized only on first use, so a function that reads no arguments allocates
    // nothing.
    if (cache_.empty()) cache_.resize(site_.argc);
    std::optional<Operand>& slot = cache_[static_cast<std::size_t>(index)];
    // Each argument's code runs at most once per call, however often the function asks for it; the
    // run pushes exactly one item, which is popped straight back off.
    if (!slot) {
      machine_.run(begin, end);
      slot = operand_of(machine_.pop());
    }
    return *slot;
  }

  EvalContext& context() override { return machine_.context(); }
  const EvalPosition& position() const override { return machine_.position(); }

 private:
  std::pair<std::uint32_t, std::uint32_t> bounds(int index) const {
    if (index < 0 || index >= count())
      throw std::out_of_range(site_.name + ": no argument " + std::to_string(index));
    const auto i = static_cast<std::uint32_t>(index);
    return {machine_.code().arg_begin(site_, i), machine_.code().arg_end(site_, i)};
  }

  Machine& machine_;
  const CallSite& site_;
  std::vector<std::optional<Operand>> cache_;
};

std::uint32_t Machine::call(const CallSite& site) {
  // A call site without a spec is an unknown function and gives #NAME?, and its arguments are
  // never run because execution resumes at call_end.
  if (!site.spec) {
    stack_.emplace_back(Value::error(Error::name));
  } else {
    if (!site.spec->call) throw std::logic_error("function " + site.name + " has no body");
    CallArgs args(*this, site);
    stack_.emplace_back(item_of(site.spec->call(args)));
  }
  // Arguments the function never asked for are skipped as well, because the machine jumps past all
  // of them.
  return code_.call_end(site);
}

// An array is copied only when it has an empty element, so {1, empty} becomes {1, 0} while {1, 2}
// is returned unchanged.
Value shown(Value v) {
  if (v.is_empty()) return Value::number(0);
  if (!v.is_array()) return v;
  const Array& a = v.as_array();
  bool has_empty = false;
  for (const Value& e : a.cells) has_empty = has_empty || e.is_empty();
  if (!has_empty) return v;
  Array copy = a;
  for (Value& e : copy.cells)
    if (e.is_empty()) e = Value::number(0);
  return Value::array(std::move(copy));
}

}  // namespace

Operand evaluate_operand(const FormulaCode& code, EvalContext& context, const EvalPosition& at) {
  Machine machine(code, context, at);
  machine.run(0, static_cast<std::uint32_t>(code.program.size()));
  return operand_of(machine.pop());
}

Value evaluate_value(const FormulaCode& code, EvalContext& context, const EvalPosition& at) {
  Machine machine(code, context, at);
  machine.run(0, static_cast<std::uint32_t>(code.program.size()));
  return shown(machine.pop_value());
}

}  // namespace engine
