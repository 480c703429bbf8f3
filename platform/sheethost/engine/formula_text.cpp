/*
 * Rebuilds formula text from a compiled program by replaying its postfix instructions onto a stack
 * of strings. Constants, references and names push their text, operators pop their operands and
 * push the joined text, and a call renders each argument's instruction span recursively.
 * References are turned back into addresses against the rendering cell, and sheet_prefix quotes
 * sheet names that would not read back as plain names.
 */
#include "engine/formula_text.h"

#include <stdexcept>
#include <vector>

#include "engine/a1_address.h"

namespace engine {
namespace {

// Any operator not listed, greater-or-equal included, falls to the default and reads ">=".
std::string_view operator_symbol(FormulaOp op) {
  switch (op) {
    case FormulaOp::range: return ":";
    case FormulaOp::intersect: return " ";
    case FormulaOp::union_of: return ",";
    case FormulaOp::power: return "^";
    case FormulaOp::multiply: return "*";
    case FormulaOp::divide: return "/";
    case FormulaOp::add: return "+";
    case FormulaOp::subtract: return "-";
    case FormulaOp::concat: return "&";
    case FormulaOp::equal: return "=";
    case FormulaOp::not_equal: return "<>";
    case FormulaOp::less: return "<";
    case FormulaOp::greater: return ">";
    case FormulaOp::less_equal: return "<=";
    default: return ">=";
  }
}

// Doubles each quote inside the text, so a"b becomes "a""b" once the surrounding quotes are added.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// Array constants separate rows with ';' and cells with ',', so a 2x2 array of 1,2 over 3,4 reads
// {1,2;3,4}; an empty value reads as nothing.
std::string constant_text(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::number: return number_to_text(v.as_number());
    case Value::Kind::text: return quoted(v.as_text());
    case Value::Kind::boolean: return v.as_boolean() ? "TRUE" : "FALSE";
    case Value::Kind::error: return std::string(error_text(v.as_error()));
    case Value::Kind::array: {
      const Array& a = v.as_array();
      std::string out = "{";
      for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.cols; ++c) {
          if (r > 0 && c == 0) out += ';';
          if (c > 0) out += ',';
          out += constant_text(a.at(r, c));
        }
      return out + '}';
    }
    case Value::Kind::empty: break;
  }
  return "";
}

// Every byte of 0x80 or above counts as plain, so UTF-8 encoded names stay unquoted.
bool plain_sheet_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

class Renderer {
 public:
  Renderer(const FormulaCode& code, const EvalPosition& at, const ParseOptions& options)
      : code_(code), at_(at), options_(options) {}

  // Renders the instructions in [begin, end) and returns the last text left on the stack.
  std::string text(std::uint32_t begin, std::uint32_t end) const {
    std::vector<std::string> stack;
    const auto pop = [&stack] {
      std::string s = std::move(stack.back());
      stack.pop_back();
      return s;
    };
    for (std::uint32_t pc = begin; pc < end; ++pc) {
      const Instruction in = code_.program[pc];
      switch (in.op) {
        case FormulaOp::constant: stack.push_back(constant_text(code_.constants[in.arg])); break;
        case FormulaOp::reference: stack.push_back(reference_text(code_.refs[in.arg])); break;
        case FormulaOp::name: stack.push_back(name_text(code_.names[in.arg])); break;
        case FormulaOp::call: {
          const CallSite& site = code_.calls[in.arg];
          std::string s = site.name + "(";
          for (std::uint32_t i = 0; i < site.argc; ++i) {
            if (i > 0) s += ',';
            s += text(code_.arg_begin(site, i), code_.arg_end(site, i));
          }
          stack.push_back(s + ")");
          // Skips the argument spans just rendered; the loop's ++pc then lands on call_end.
          pc = code_.call_end(site) - 1;
          break;
        }
        // An empty argument renders as nothing, so IF(c,1,) keeps its trailing comma.
        case FormulaOp::missing: stack.emplace_back(); break;
        case FormulaOp::paren: stack.push_back("(" + pop() + ")"); break;
        case FormulaOp::negate: stack.push_back("-" + pop()); break;
        case FormulaOp::unary_plus: stack.push_back("+" + pop()); break;
        case FormulaOp::percent: stack.push_back(pop() + "%"); break;
        default: {
          // The right operand was pushed last, so it is popped first.
          const std::string right = pop();
          std::string left = pop();
          left += operator_symbol(in.op);
          stack.push_back(left + right);
        }
      }
    }
    return stack.back();
  }

 private:
  std::string prefix(bool written, int sheet) const {
    if (!written) return "";
    // Only a reference or name that wrote its sheet needs the callback.
    if (!options_.sheet_name) throw std::invalid_argument("rendering a sheet reference needs ParseOptions::sheet_name");
    return sheet_prefix(options_.sheet_name(sheet));
  }

  std::string reference_text(const RefSpec& ref) const {
    if ((ref.sheet_written && ref.sheet < 0) || !ref.resolve(at_.cell)) return "#REF!";
    // Relative parts are offsets, so p.at applies them to the rendering cell's row or column, and
    // '$' marks the parts kept absolute.
    const auto row = [&](const RefPart& p) { return (p.absolute ? "$" : "") + std::to_string(p.at(at_.cell.row)); };
    const auto col = [&](const RefPart& p) { return (p.absolute ? "$" : "") + column_name(p.at(at_.cell.col)); };
    std::string s = prefix(ref.sheet_written, ref.sheet);
    switch (ref.shape) {
      case RefShape::cell: return s + col(ref.col1) + row(ref.row1);
      case RefShape::area: return s + col(ref.col1) + row(ref.row1) + ":" + col(ref.col2) + row(ref.row2);
      case RefShape::columns: return s + col(ref.col1) + ":" + col(ref.col2);
      case RefShape::rows: return s + row(ref.row1) + ":" + row(ref.row2);
    }
    return s;
  }

  std::string name_text(const NameUse& use) const {
    if (use.sheet_written && use.sheet < 0) return "#REF!";
    return prefix(use.sheet_written, use.sheet) + use.name;
  }

  const FormulaCode& code_;
  const EvalPosition& at_;
  const ParseOptions& options_;
};

}  // namespace

std::string sheet_prefix(const std::string& sheet) {
  // A name stays bare only when it is nonempty, does not start with a digit, would not parse as a
  // cell address such as A1, and holds only plain characters; otherwise it is wrapped in
  // apostrophes with inner ones doubled, so it's becomes 'it''s'!.
  bool plain = !sheet.empty() && !(sheet[0] >= '0' && sheet[0] <= '9') && !parse_cell(sheet);
  for (char c : sheet) plain = plain && plain_sheet_char(c);
  if (plain) return sheet + "!";
  std::string out = "'";
  for (char c : sheet) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'!";
}

std::string formula_text(const FormulaCode& code, const EvalPosition& at, const ParseOptions& options) {
  return "=" + Renderer(code, at, options).text(0, static_cast<std::uint32_t>(code.program.size()));
}

}  // namespace engine
