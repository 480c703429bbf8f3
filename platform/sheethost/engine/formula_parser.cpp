/*
 * Compiles formula text into FormulaCode with a precedence-climbing parser that emits instructions
 * as it reads. An operator is emitted after its operands, while a call is emitted before its
 * arguments, and the argument spans are recorded in bounds. Each routine expects tok_ to hold its
 * first token and leaves tok_ on the first token it did not consume. Relative reference parts are
 * stored as offsets from origin. Brackets, calls and signs count toward max_nesting, and every
 * rejection throws FormulaSyntaxError at the current token.
 */
#include "engine/formula_parser.h"

#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/formula_lexer.h"
#include "engine/functions.h"

namespace engine {
namespace {

constexpr int max_arguments = 255;

// How tightly each operator binds on its left and on its right: an operator
// continues an expression parsed at level `limit` when its left power exceeds
// the limit; equal powers associate to the left. Indexed from FormulaOp::range.
struct Priority {
  int left;
  int right;
};
constexpr Priority priority[] = {
    {10, 10},  // :  range
    {9, 9},    // (space) intersection
    {8, 8},    // ,  union, inside brackets only
    {0, 0},    // -  negation: prefix, see unary_priority
    {0, 0},    // +  unary plus: prefix
    {6, 0},    // %  postfix
    {5, 5},    // ^  left to right, weaker than the signs: -2^2 is 4, 2^3^2 is 64
    {4, 4},    // *
    {4, 4},    // /
    {3, 3},    // +
    {3, 3},    // -
    {2, 2},    // &
    {1, 1},    // =
    {1, 1},    // <>
    {1, 1},    // <
    {1, 1},    // >
    {1, 1},    // <=
    {1, 1},    // >=
};
// Keeps the table aligned with FormulaOp: adding an operator between range and greater_equal
// without adding a row here stops the build.
static_assert(std::size(priority) ==
              static_cast<int>(FormulaOp::greater_equal) - static_cast<int>(FormulaOp::range) + 1);

// Signs bind tighter than % and ^ but looser than the reference operators: -A1:B2 negates the range.
constexpr int unary_priority = 7;

const Priority& priority_of(FormulaOp op) {
  return priority[static_cast<int>(op) - static_cast<int>(FormulaOp::range)];
}

bool is_reference_operator(FormulaOp op) {
  return op == FormulaOp::range || op == FormulaOp::intersect || op == FormulaOp::union_of;
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = ascii_upper(c);
  return u;
}

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

class Parser {
 public:
  // The lexer starts at byte 1 to skip the '=' that parse() checks for.
  Parser(std::string_view text, const EvalPosition& origin, const ParseOptions& options)
      : text_(text), origin_(origin), options_(options), lexer_(text, 1) {}

  // formula := "=" expr end
  FormulaCode parse() {
    if (text_.empty() || text_.front() != '=') throw_syntax_error(text_, 0, "a formula begins with '='");
    // The length limit counts code points, not bytes.
    if (code_points(text_) > max_formula_length)
      throw_syntax_error(text_, 0, "formula longer than " + std::to_string(max_formula_length) + " characters");
    advance();
    if (tok_.kind == TokenKind::end) fail("empty formula");
    const Expr root = subexpr(0);
    if (tok_.kind != TokenKind::end) fail(unexpected());
    // root.root is the instruction that yields the whole value. For any operator it is the last
    // one emitted, so only a top-level + or - snaps.
    const FormulaOp last = code_.program[root.root].op;
    if (last == FormulaOp::add || last == FormulaOp::subtract) code_.snap_at = root.root;
    return std::move(code_);
  }

 private:
  // What an expression is, as far as the parser can tell: references, names,
  // calls and error constants may stand for references; anything else cannot.
  struct Expr {
    bool reference_like;
    std::uint32_t root;  // the instruction computing it
  };

  // subexpr := (("-"|"+") subexpr | operand) { binop subexpr | "%" }
  Expr subexpr(int limit) {
    Expr left;
    if (tok_.kind == TokenKind::minus || tok_.kind == TokenKind::plus) {
      const FormulaOp op = tok_.kind == TokenKind::minus ? FormulaOp::negate : FormulaOp::unary_plus;
      // Each sign is one nesting level, so a run of more than max_nesting signs is refused.
      enter();
      advance();
      // The operand is parsed at unary_priority, so only the reference operators (left power 8 to
      // 10) bind inside the sign.
      subexpr(unary_priority);
      // A signed result is never reference-like, so a reference operator applied to it afterwards
      // is refused.
      left = {false, emit(op)};
      leave();
    } else {
      left = operand();
    }
    // An operator continues only while its left power exceeds limit. Example: in 1+2*3 at limit 0,
    // '+' (3) continues and its right side runs at limit 3. There '*' (4) still binds, which emits
    // 1, 2, 3, multiply, add.
    for (auto op = binary_operator(); op && priority_of(*op).left > limit; op = binary_operator()) {
      const std::size_t at = tok_.begin;
      if (*op != FormulaOp::intersect) advance();  // a space is the intersection: no token to skip
      // '%' is postfix: it takes no right operand and the loop goes on, so 50%% applies it twice.
      if (*op == FormulaOp::percent) {
        left = {false, emit(*op)};
        continue;
      }
      const Expr right = subexpr(priority_of(*op).right);
      const bool reference_op = is_reference_operator(*op);
      // Both sides must be reference-like. A1:"x" is refused, while error constants count, so
      // A1:#REF! parses.
      if (reference_op && !(left.reference_like && right.reference_like))
        throw_syntax_error(text_, at, "reference operator between values that are not references");
      // The result of a reference operator is itself reference-like, so A1:B2 C1:C5 can chain.
      left = {reference_op, emit(*op)};
    }
    return left;
  }

  // The operator at the current token, if it continues an expression. An
  // operand right after an operand is an intersection when a space separates
  // them and a missing operator otherwise.
  std::optional<FormulaOp> binary_operator() const {
    switch (tok_.kind) {
      case TokenKind::plus:
        return FormulaOp::add;
      case TokenKind::minus:
        return FormulaOp::subtract;
      case TokenKind::star:
        return FormulaOp::multiply;
      case TokenKind::slash:
        return FormulaOp::divide;
      case TokenKind::caret:
        return FormulaOp::power;
      case TokenKind::ampersand:
        return FormulaOp::concat;
      case TokenKind::equal:
        return FormulaOp::equal;
      case TokenKind::not_equal:
        return FormulaOp::not_equal;
      case TokenKind::less:
        return FormulaOp::less;
      case TokenKind::greater:
        return FormulaOp::greater;
      case TokenKind::less_equal:
        return FormulaOp::less_equal;
      case TokenKind::greater_equal:
        return FormulaOp::greater_equal;
      case TokenKind::percent:
        return FormulaOp::percent;
      case TokenKind::colon:
        return FormulaOp::range;
      case TokenKind::comma:
        // A comma is a union only inside brackets; at the top level and in call arguments it is
        // left for the caller as a separator.
        if (union_allowed_) return FormulaOp::union_of;
        return std::nullopt;
      case TokenKind::number:
      case TokenKind::text:
      case TokenKind::error:
      case TokenKind::name:
      case TokenKind::function:
      case TokenKind::reference:
      case TokenKind::open_paren:
      case TokenKind::open_brace:
        // Intersect does not advance, so the adjacent operand token starts the right side. Without
        // a space, as in 1"a", nothing joins the two operands.
        if (!tok_.space_before) fail("missing operator");
        return FormulaOp::intersect;
      default:
        return std::nullopt;
    }
  }

  // operand := number | text | error | TRUE | FALSE | name | reference | call | "(" expr ")" | array
  Expr operand() {
    switch (tok_.kind) {
      case TokenKind::number:
        return constant(Value::number(tok_.number), false);
      case TokenKind::text:
        return constant(Value::text(std::move(tok_.text)), false);
      case TokenKind::error:
        // Error constants are reference-like, so #REF! may stand where a reference is expected.
        return constant(Value::error(tok_.error), true);
      case TokenKind::name: {
        if (!tok_.has_sheet) {
          const std::string word = upper(tok_.word);
          // Only unprefixed TRUE and FALSE become booleans; Sheet1!TRUE stays a name.
          if (word == "TRUE" || word == "FALSE") return constant(Value::boolean(word == "TRUE"), false);
        }
        const std::uint32_t index =
            name_index(tok_.word, tok_.has_sheet, tok_.has_sheet ? sheet_index(tok_.sheet) : -1);
        // The token is read before advance() overwrites tok_.
        advance();
        return {true, emit(FormulaOp::name, index)};
      }
      case TokenKind::function:
        return call();
      case TokenKind::reference:
        return reference();
      case TokenKind::open_paren:
        return parenthesised();
      case TokenKind::open_brace:
        return array_constant();
      case TokenKind::end:
        // fail never returns, so these cases need no return value.
        fail("missing operand at the end of the formula");
      default:
        fail(unexpected());
    }
  }

  // One entry per distinct name (letter case ignored), so dependents see each once.
  std::uint32_t name_index(std::string_view name, bool sheet_written, int sheet) {
    for (std::size_t i = 0; i < code_.names.size(); ++i) {
      const NameUse& use = code_.names[i];
      if (use.sheet_written == sheet_written && use.sheet == sheet && upper(use.name) == upper(name))
        return static_cast<std::uint32_t>(i);
    }
    code_.names.push_back({std::string(name), sheet_written, sheet});
    return static_cast<std::uint32_t>(code_.names.size() - 1);
  }

  Expr constant(Value v, bool reference_like) {
    // tok_.text is moved out before advance() replaces the token.
    code_.constants.push_back(std::move(v));
    advance();
    return {reference_like, emit(FormulaOp::constant, static_cast<std::uint32_t>(code_.constants.size() - 1))};
  }

  Expr reference() {
    RefSpec r;
    r.shape = tok_.shape;
    r.sheet_written = tok_.has_sheet;
    if (tok_.has_sheet) r.sheet = sheet_index(tok_.sheet);
    RefCorner a = tok_.first, b = tok_.last;
    // store corners top-left first, each part keeping its own "$"
    if (a.row > b.row) std::swap(a.row, b.row), std::swap(a.row_absolute, b.row_absolute);
    if (a.col > b.col) std::swap(a.col, b.col), std::swap(a.col_absolute, b.col_absolute);
    // A relative part becomes an offset from origin. Example: B5 parsed at C3 stores row +2 and
    // column -1, and resolve adds these back for each evaluating cell.
    const auto row = [&](int v, bool absolute) { return RefPart{absolute ? v : v - origin_.cell.row, absolute}; };
    const auto col = [&](int v, bool absolute) { return RefPart{absolute ? v : v - origin_.cell.col, absolute}; };
    // A columns reference leaves its row parts at their defaults, and a rows reference leaves its
    // column parts; resolve ignores them.
    if (r.shape != RefShape::columns) r.row1 = row(a.row, a.row_absolute), r.row2 = row(b.row, b.row_absolute);
    if (r.shape != RefShape::rows) r.col1 = col(a.col, a.col_absolute), r.col2 = col(b.col, b.col_absolute);
    code_.refs.push_back(r);
    advance();
    return {true, emit(FormulaOp::reference, static_cast<std::uint32_t>(code_.refs.size() - 1))};
  }

  // "(" expr ")": a comma inside is a union
  Expr parenthesised() {
    enter();
    advance();
    // The previous flag is restored afterwards, so SUM((A1,B1)) is one argument holding a union.
    const bool saved = std::exchange(union_allowed_, true);
    const Expr inner = subexpr(0);
    union_allowed_ = saved;
    expect_close_paren();
    leave();
    // paren is emitted after the inner expression and passes its reference-likeness through, so
    // (A1):B2 parses.
    return {inner.reference_like, emit(FormulaOp::paren)};
  }

  // call := name "(" [arg {"," arg}] ")"; arg := [expr]
  Expr call() {
    enter();
    const std::size_t at = tok_.begin;
    const std::string_view word = tok_.word;
    // An unknown function still parses; its spec stays null.
    const FunctionSpec* spec = find_function(word);
    const auto index = static_cast<std::uint32_t>(code_.calls.size());
    code_.calls.push_back({spec, upper(spec ? spec->name : word), 0, 0});
    // The call instruction comes before its arguments, and its index is the expression's root.
    const std::uint32_t root = emit(FormulaOp::call, index);
    // Commas inside the argument list separate arguments rather than forming a union.
    const bool saved = std::exchange(union_allowed_, false);
    advance();
    std::vector<std::uint32_t> bounds;
    if (tok_.kind != TokenKind::close_paren) {
      while (true) {
        // Each argument's start is recorded. An empty slot emits missing: f() has zero arguments,
        // while f(,) has two missing ones.
        bounds.push_back(static_cast<std::uint32_t>(code_.program.size()));
        if (tok_.kind == TokenKind::comma || tok_.kind == TokenKind::close_paren)
          emit(FormulaOp::missing);
        else
          subexpr(0);
        if (tok_.kind != TokenKind::comma) break;
        advance();
      }
    }
    expect_close_paren();
    union_allowed_ = saved;
    // The last bound marks where execution resumes after the call.
    bounds.push_back(static_cast<std::uint32_t>(code_.program.size()));
    const int argc = static_cast<int>(bounds.size()) - 1;
    // A negative max_args and an unknown function both allow up to 255 arguments; an unknown
    // function has no minimum.
    const int max_args = spec && spec->max_args >= 0 ? spec->max_args : max_arguments;
    const int min_args = spec ? spec->min_args : 0;
    if (argc < min_args || argc > max_args)
      throw_syntax_error(text_, at, "wrong number of arguments to " + code_.calls[index].name);
    // The site is fetched again by index because nested calls may have grown code_.calls. Its
    // bounds are appended after those of the nested calls.
    CallSite& site = code_.calls[index];
    site.first_bound = static_cast<std::uint32_t>(code_.bounds.size());
    site.argc = static_cast<std::uint32_t>(argc);
    code_.bounds.insert(code_.bounds.end(), bounds.begin(), bounds.end());
    if (spec && spec->is_volatile) code_.is_volatile = true;
    leave();
    // A call counts as reference-like, since the function may return a reference.
    return {true, root};
  }

  // array := "{" row {";" row} "}"; row := element {"," element}; every row as long as the first
  Expr array_constant() {
    advance();
    Array array;
    int cols = 0;
    while (true) {
      array.cells.push_back(array_element());
      ++cols;
      const TokenKind separator = tok_.kind;
      if (separator == TokenKind::comma) {
        advance();
        continue;
      }
      if (separator != TokenKind::semicolon && separator != TokenKind::close_brace)
        fail(tok_.kind == TokenKind::end ? "missing '}'" : unexpected());
      // The first row sets the width, so {1,2;3} is refused.
      if (array.rows == 0) array.cols = cols;
      if (cols != array.cols) fail("the rows of an array constant differ in length");
      ++array.rows;
      cols = 0;
      advance();
      if (separator == TokenKind::close_brace) break;
    }
    code_.constants.push_back(Value::array(std::move(array)));
    // An array constant is not reference-like.
    return {false, emit(FormulaOp::constant, static_cast<std::uint32_t>(code_.constants.size() - 1))};
  }

  // element := {"-"|"+"} number | text | TRUE | FALSE | error
  Value array_element() {
    bool negative = false, signed_number = false;
    while (tok_.kind == TokenKind::minus || tok_.kind == TokenKind::plus) {
      // Signs cancel in pairs: {--1} is 1. A sign before anything but a number, as in {-"a"}, is
      // refused.
      if (tok_.kind == TokenKind::minus) negative = !negative;
      signed_number = true;
      advance();
    }
    Value v;
    if (tok_.kind == TokenKind::number) {
      v = Value::number(negative ? -tok_.number : tok_.number);
    } else if (signed_number) {
      fail("a sign in an array constant must be followed by a number");
    } else if (tok_.kind == TokenKind::text) {
      v = Value::text(std::move(tok_.text));
    } else if (tok_.kind == TokenKind::error) {
      v = Value::error(tok_.error);
    } else if (tok_.kind == TokenKind::name && !tok_.has_sheet &&
               (upper(tok_.word) == "TRUE" || upper(tok_.word) == "FALSE")) {
      v = Value::boolean(upper(tok_.word) == "TRUE");
    } else {
      fail(tok_.kind == TokenKind::end ? "missing '}'" : "an array constant holds only constants");
    }
    advance();
    return v;
  }

  void expect_close_paren() {
    if (tok_.kind != TokenKind::close_paren) fail(tok_.kind == TokenKind::end ? "missing ')'" : unexpected());
    advance();
  }

  std::uint32_t emit(FormulaOp op, std::uint32_t arg = 0) {
    code_.program.push_back({op, arg});
    return static_cast<std::uint32_t>(code_.program.size() - 1);
  }

  // Brackets, calls and signs nest; the bound keeps deep texts from exhausting the stack.
  void enter() {
    if (++depth_ > max_nesting) fail("formula nested deeper than " + std::to_string(max_nesting) + " levels");
  }
  void leave() { --depth_; }

  void advance() { tok_ = lexer_.next(); }

  // Without a sheet_index callback every written sheet gets -1.
  int sheet_index(const std::string& name) const { return options_.sheet_index ? options_.sheet_index(name) : -1; }

  std::string unexpected() const {
    if (tok_.kind == TokenKind::end) return "unexpected end of formula";
    return "unexpected '" + std::string(text_.substr(tok_.begin, tok_.end - tok_.begin)) + "'";
  }

  // The byte offset of the current token is converted to a code point index by throw_syntax_error.
  [[noreturn]] void fail(const std::string& message) const { throw_syntax_error(text_, tok_.begin, message); }

  std::string_view text_;
  // origin_ and options_ are references, so a Parser must not outlive the arguments it was built
  // from.
  const EvalPosition& origin_;
  const ParseOptions& options_;
  FormulaLexer lexer_;
  Token tok_;
  FormulaCode code_;
  int depth_ = 0;
  // This is false at the top level, so =A1,B1 leaves ',' unconsumed and parse() rejects it as
  // unexpected.
  bool union_allowed_ = false;
};

}  // namespace

FormulaCode compile_formula(std::string_view text, const EvalPosition& origin, const ParseOptions& options) {
  return Parser(text, origin, options).parse();
}

}  // namespace engine
