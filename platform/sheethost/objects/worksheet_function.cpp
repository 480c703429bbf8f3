/*
 * Runs a spreadsheet function from the engine on automation arguments. This is what
 * WorksheetFunction's members do. call_function converts each argument: a Range becomes an engine
 * reference and anything else becomes a value. It checks the argument count against the function's
 * spec, calls the function through a BookContext over the ranges' workbook, and turns an error
 * result into an automation error. GivenArgs carries the converted operands. Each member is an
 * instance of the run template, with the function name and the member name fixed at compile time.
 */
#include "objects/worksheet_function.h"

#include <optional>
#include <vector>

#include "engine/functions.h"
#include "objects/range.h"
#include "objects/variant_conversion.h"

namespace sheethost::objects {

namespace {

// The cells of one workbook as a formula sees them. Arguments are Ranges or
// values, never names, so there are no defined names to look up.
class BookContext final : public engine::EvalContext {
 public:
  // book may be null when no argument is a Range. Every lookup then gives an empty value, an empty
  // area, -1 or an empty name.
  explicit BookContext(engine::Workbook* book) : book_(book) {}

  engine::Value cell_value(int sheet, engine::CellPos cell) override {
    return book_ ? book_->sheet(sheet).value(cell) : engine::Value();
  }
  engine::Area used_area(int sheet) const override {
    return book_ ? book_->sheet(sheet).used_area() : engine::Area{{0, 0}, {0, 0}};
  }
  int sheet_index(std::string_view name) const override { return book_ ? book_->sheet_index(name) : -1; }
  std::string sheet_name(int sheet) const override { return book_ ? book_->sheet(sheet).name() : std::string(); }
  std::shared_ptr<const engine::Formula> defined_name(std::string_view, int) const override { return nullptr; }

 private:
  engine::Workbook* book_;
};

// Arguments already evaluated; nullopt for one left out.
class GivenArgs final : public engine::FunctionArgs {
 public:
  GivenArgs(engine::EvalContext& context, std::vector<std::optional<engine::Operand>> operands,
            engine::EvalPosition position)
      : context_(context), operands_(std::move(operands)), position_(position) {}

  int count() const override { return static_cast<int>(operands_.size()); }
  bool is_missing(int index) const override { return !operands_[static_cast<std::size_t>(index)]; }
  // An argument left out reads as an empty value when a function asks for it anyway.
  engine::Operand operand(int index) override {
    const auto& op = operands_[static_cast<std::size_t>(index)];
    return op ? *op : engine::Operand(engine::Value());
  }
  engine::EvalContext& context() override { return context_; }
  const engine::EvalPosition& position() const override { return position_; }

 private:
  engine::EvalContext& context_;
  std::vector<std::optional<engine::Operand>> operands_;
  engine::EvalPosition position_;
};

Variant call_function(std::string_view name, std::string_view member_name, const Args& a) {
  const engine::FunctionSpec* spec = engine::find_function(name);
  if (!spec) fail("the sheet function " + std::string(name) + " is not available");
  // Only trailing arguments left out are dropped. Example: Substitute("a", "b", "c", <missing>)
  // counts 3, and an omission between given arguments stays as nullopt.
  std::size_t given = a.size();
  while (given > 0 && !a.given(given - 1)) --given;  // trailing optional arguments left out

  std::shared_ptr<Workbook> book;
  engine::EvalPosition position;
  std::vector<std::optional<engine::Operand>> operands;
  for (std::size_t i = 0; i < given; ++i) {
    if (!a.given(i)) {
      operands.emplace_back();
    } else if (const Range* range = as_range(a[i])) {
      if (book && book != range->sheet().book) fail("the ranges lie in different workbooks");
      // The first Range fixes the evaluation position, its sheet and top-left cell, and the
      // workbook.
      if (!book) position = {range->sheet().index, range->first_area().first};
      book = range->sheet().book;
      operands.emplace_back(engine::Reference{range->sheet().index, range->areas()});
    } else {
      // Any other value, including an object that is not a Range, goes through to_value.
      operands.emplace_back(to_value(a[i]));
    }
  }
  const int count = static_cast<int>(operands.size());
  // A negative max_args means no upper limit.
  if (count < spec->min_args || (spec->max_args >= 0 && count > spec->max_args))
    fail(std::string(member_name) + " takes " + std::to_string(spec->min_args) + " to " +
         std::to_string(spec->max_args) + " arguments");

  // The workbook's model() raises if it has been closed.
  BookContext context(book ? &book->model() : nullptr);
  GivenArgs args(context, std::move(operands), position);
  const engine::Operand result = spec->call(args);
  // A function may return a reference, which is read through the same context.
  const engine::Value value = std::holds_alternative<engine::Reference>(result)
                                  ? engine::dereference(context, std::get<engine::Reference>(result))
                                  : std::get<engine::Value>(result);
  // An error result raises instead of being returned. Example: Substitute with instance 0.
  if (value.is_error())
    fail("unable to get the " + std::string(member_name) + " property: the sheet function gives " +
         std::string(engine::error_text(value.as_error())));
  return to_variant(value);
}

// The names are template arguments so that each member gets its own plain function pointer for the
// member table.
template <const char* name, const char* member_name>
Variant run(WorksheetFunction&, const Args& a) {
  return call_function(name, member_name, a);
}

// Named character arrays with static storage, because a string literal cannot be a template
// argument.
constexpr char counta[] = "COUNTA", counta_member[] = "CountA";
constexpr char count[] = "COUNT", count_member[] = "Count";
constexpr char isnumber[] = "ISNUMBER", isnumber_member[] = "IsNumber";
constexpr char iserror[] = "ISERROR", iserror_member[] = "IsError";
constexpr char substitute[] = "SUBSTITUTE", substitute_member[] = "Substitute";

}  // namespace

const automation::MemberTable<WorksheetFunction>& WorksheetFunction::members() {
  using F = WorksheetFunction;
  // Each member calls the engine function with the matching name.
  static const automation::MemberTable<WorksheetFunction> table{
      member<F>("CountA(Arg1, ...)", 1, method, &run<counta, counta_member>),
      member<F>("Count(Arg1, ...)", 2, method, &run<count, count_member>),
      member<F>("IsNumber(Arg1)", 3, method, &run<isnumber, isnumber_member>),
      member<F>("IsError(Arg1)", 4, method, &run<iserror, iserror_member>),
      member<F>("Substitute(Arg1, Arg2, Arg3, [Arg4])", 5, method, &run<substitute, substitute_member>),
  };
  return table;
}

}  // namespace sheethost::objects
