// The compiled form of a formula: one flat postfix program over a few side
// tables. Operators run on a value stack without recursion, so a long chain such
// as 1+1+...+1 costs no native stack; only function calls (their arguments are
// evaluated lazily) and parentheses nest, and the parser bounds that nesting.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/a1_address.h"
#include "engine/eval_context.h"
#include "engine/functions.h"
#include "engine/value.h"

namespace engine {

enum class FormulaOp : std::uint8_t {
  // operands
  constant,   // pushes constants[arg]
  reference,  // pushes refs[arg] resolved at the evaluating cell
  name,       // pushes the value of names[arg]
  call,       // calls[arg]; its arguments follow and run only when asked for
  missing,    // an argument left empty, as the third of IF(c,1,)
  paren,      // no effect on the value; keeps the written brackets for text()
  // reference operators
  range,
  intersect,
  union_of,
  // unary operators
  negate,
  unary_plus,
  percent,
  // binary operators
  power,
  multiply,
  divide,
  add,
  subtract,
  concat,
  equal,
  not_equal,
  less,
  greater,
  less_equal,
  greater_equal,
};

struct Instruction {
  FormulaOp op;
  std::uint32_t arg = 0;
};

// A row or column of a reference: an absolute part holds the row/column itself,
// a relative part its offset from the cell the formula was parsed at.
struct RefPart {
  int value = 0;
  bool absolute = false;
  int at(int origin) const { return absolute ? value : origin + value; }
};

enum class RefShape : std::uint8_t { cell, area, columns, rows };

struct RefSpec {
  RefShape shape = RefShape::cell;
  bool sheet_written = false;  // "Sheet2!A1": the sheet is fixed
  int sheet = -1;              // when written: its index, -1 for a sheet that does not exist
  RefPart row1, col1, row2, col2;  // a cell uses only the first pair

  // The area this reference names for a formula in `at`; nullopt when a
  // relative part falls off the sheet.
  std::optional<Area> resolve(CellPos at) const;
  // The sheet it reads for a formula on sheet `current`; -1 for #REF!.
  int sheet_at(int current) const { return sheet_written ? sheet : current; }
};

struct NameUse {
  std::string name;  // as written
  bool sheet_written = false;
  int sheet = -1;
};

struct CallSite {
  const FunctionSpec* spec = nullptr;  // null: unknown function, #NAME? when evaluated
  std::string name;                    // upper case
  std::uint32_t first_bound = 0;       // into FormulaCode::bounds
  std::uint32_t argc = 0;
};

struct FormulaCode {
  static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

  std::vector<Instruction> program;
  std::vector<Value> constants;
  std::vector<RefSpec> refs;
  std::vector<NameUse> names;
  std::vector<CallSite> calls;
  // Argument i of a call spans program[bounds[first + i], bounds[first + i + 1]);
  // bounds[first + argc] is where execution resumes after the call.
  std::vector<std::uint32_t> bounds;
  // The formula's last operation when it is a + or -: its result snaps to 0 when
  // it is within rounding noise of the operands, so =0.5-0.4-0.1 is 0. Only
  // the last operation snaps, like the mainstream host: =1*(0.5-0.4-0.1) and a
  // formula wholly in brackets, =(0.5-0.4-0.1), keep the tiny remainder.
  std::uint32_t snap_at = none;
  bool is_volatile = false;

  std::uint32_t arg_begin(const CallSite& c, std::uint32_t i) const { return bounds[c.first_bound + i]; }
  std::uint32_t arg_end(const CallSite& c, std::uint32_t i) const { return bounds[c.first_bound + i + 1]; }
  std::uint32_t call_end(const CallSite& c) const { return bounds[c.first_bound + c.argc]; }
};

}  // namespace engine
