/*
 * Parses member signatures into MemberInfo and indexes them for late-bound dispatch. parse turns
 * text such as "Add(Amount, [Times])" into a name, parameter names, a count of leading required
 * parameters and a variadic flag. The constructor maps each lower-cased name to its dispatch id,
 * and each id to at most one row per invoke kind. A call goes through id_of_name, then find for
 * the row, then bind, which lines positional and named arguments up with that row's parameters
 * before a handler runs.
 */
#include "automation/member_table.h"

#include <cctype>
#include <stdexcept>

#include "automation/error.h"

namespace automation {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Compares byte by byte after tolower; strings of different lengths never match.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Strips spaces only; tabs and other whitespace stay and make is_identifier fail.
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A letter or underscore, then letters, digits or underscores: "_x1" passes, while "2x" and the
// empty string fail.
bool is_identifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// The enum's underlying value serves as the index into each id's three-entry row array.
int slot(InvokeKind kind) { return static_cast<int>(kind); }

}  // namespace

// signature: name [ "(" [ param { "," param } ] [ "," ] [ "..." ] ")" ], param: ident | "[" ident "]"
MemberInfo MemberIndex::parse(std::string_view signature, DispId id, InvokeKind kind) {
  auto bad = [&](const char* why) {
    return std::invalid_argument("member signature \"" + std::string(signature) + "\": " + why);
  };
  MemberInfo info{.name = {}, .id = id, .kind = kind, .params = {}};
  // With no '(' open is npos, and substr(0, npos) takes the whole signature as the name.
  const auto open = signature.find('(');
  info.name = std::string(trim(signature.substr(0, open)));
  if (!is_identifier(info.name)) throw bad("bad member name");
  // A bare name declares no parameters, so required stays 0 and params stays empty.
  if (open == std::string_view::npos) return info;
  if (signature.back() != ')') throw bad("missing ')'");
  // The text between '(' and the final ')': for "Add(a, [b])" open is 3 and size is 11, so
  // substr(4, 6) gives "a, [b]".
  std::string_view list = trim(signature.substr(open + 1, signature.size() - open - 2));
  bool optional_seen = false;
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string_view item = trim(list.substr(0, comma));
    // After the last item the list becomes empty, so a trailing comma as in "F(a,)" ends the loop
    // cleanly, while "F(a,,b)" yields an empty item that fails the identifier check.
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    if (item == "...") {
      // Anything after "..." (for example "F(..., a)") is rejected.
      if (!trim(list).empty()) throw bad("'...' must come last");
      info.variadic = true;
      break;
    }
    // The size check keeps "[]" from counting as optional; it then fails as an empty name.
    const bool optional = item.size() > 2 && item.front() == '[' && item.back() == ']';
    const std::string_view name = optional ? item.substr(1, item.size() - 2) : item;
    if (!is_identifier(name)) throw bad("bad parameter name");
    // Required parameters must all come first, so required also marks where the optional ones
    // begin; bind relies on this.
    if (!optional && optional_seen) throw bad("a required parameter follows an optional one");
    optional_seen = optional_seen || optional;
    if (!optional) ++info.required;
    info.params.emplace_back(name);
  }
  return info;
}

// A name may appear in several rows only with the same id (a property's get and put rows, for
// example), and each (id, kind) pair may have only one row. Both rules are checked
// case-insensitively on the name.
MemberIndex::MemberIndex(std::vector<MemberInfo> members) : members_(std::move(members)) {
  for (std::size_t row = 0; row < members_.size(); ++row) {
    const MemberInfo& m = members_[row];
    const auto [named, fresh] = ids_.emplace(lower(m.name), m.id);
    if (!fresh && named->second != m.id) throw std::invalid_argument("member " + m.name + " has two dispatch ids");
    // A new id starts with every kind slot empty (-1).
    auto [slots, added] = rows_.try_emplace(m.id, std::array<std::int32_t, 3>{-1, -1, -1});
    if (slots->second[slot(m.kind)] != -1)
      throw std::invalid_argument("member " + m.name + " declared twice for one kind");
    slots->second[slot(m.kind)] = static_cast<std::int32_t>(row);
  }
}

DispId MemberIndex::id_of_name(std::string_view name) const {
  const auto it = ids_.find(lower(name));
  if (it == ids_.end()) throw AutomationError(codes::unknown_name, "unknown member name '" + std::string(name) + "'");
  return it->second;
}

// "Count" with a read needing no arguments is a property; "Item(Index)" as a read needing one
// argument is callable; an id with only a put row is a property; an id with only a method row is
// callable.
MemberShape MemberIndex::shape(DispId id) const {
  const auto it = rows_.find(id);
  if (it == rows_.end()) return MemberShape::unknown;
  const std::int32_t get = it->second[slot(InvokeKind::property_get)];
  if (get >= 0)
    return members_[static_cast<std::size_t>(get)].required == 0 ? MemberShape::property : MemberShape::callable;
  return it->second[slot(InvokeKind::method)] >= 0 ? MemberShape::callable : MemberShape::property;
}

// method and property_get each fall back to the other's row, so "Count" can be called and
// "Item(Index)" read; property_put has no fallback.
std::size_t MemberIndex::find(DispId id, InvokeKind kind) const {
  const auto it = rows_.find(id);
  if (it != rows_.end()) {
    std::int32_t row = it->second[slot(kind)];
    if (row < 0 && kind == InvokeKind::method) row = it->second[slot(InvokeKind::property_get)];
    if (row < 0 && kind == InvokeKind::property_get) row = it->second[slot(InvokeKind::method)];
    if (row >= 0) return static_cast<std::size_t>(row);
  }
  const char* what = kind == InvokeKind::property_put ? "no writable member" : "no readable or callable member";
  throw AutomationError(codes::member_not_found, std::string(what) + " with dispatch id " + std::to_string(id));
}

// Returns the arguments laid out by parameter position, padded with missing markers, after
// checking counts, names and required slots.
Args MemberIndex::bind(std::size_t row, std::span<const Variant> args, std::span<const NamedArg> named) const {
  const MemberInfo& m = members_[row];
  Args bound;
  if (m.kind == InvokeKind::property_put) {
    if (args.empty()) throw AutomationError(codes::bad_param_count, m.name + ": no value to assign");
    bound.value_ = args.back();
    // The assigned value travels last: a put on Item(Index) called with (3, "x") binds value "x"
    // and the single positional argument 3.
    args = args.first(args.size() - 1);
  }
  // Only a variadic member may take more positional arguments than it declares parameters.
  if (args.size() > m.params.size() && !m.variadic)
    throw AutomationError(codes::bad_param_count, m.name + " takes at most " + std::to_string(m.params.size()) +
                                                      " arguments, got " + std::to_string(args.size()));
  if (m.variadic && !named.empty())
    throw AutomationError(codes::no_named_args, m.name + " takes no named arguments");
  bound.values_.assign(args.begin(), args.end());
  // Pads the list to the declared count so named arguments and the required check below can index
  // every parameter.
  if (bound.values_.size() < m.params.size()) bound.values_.resize(m.params.size(), Variant::missing());
  for (const NamedArg& arg : named) {
    std::size_t i = 0;
    while (i < m.params.size() && !equal_ignoring_case(m.params[i], arg.name)) ++i;
    if (i == m.params.size())
      throw AutomationError(codes::param_not_found, m.name + " has no parameter named '" + arg.name + "'");
    // A slot already filled, whether by a positional argument or by an earlier named one, rejects
    // a second value.
    if (!bound.values_[i].is_missing())
      throw AutomationError(codes::invalid_argument, m.name + ": argument '" + arg.name + "' given twice");
    bound.values_[i] = arg.value;
  }
  // Checked after named arguments are placed: Add(Amount, [Times]) called with only a named Amount
  // passes, with Times left missing.
  for (std::size_t i = 0; i < m.required; ++i)
    if (bound.values_[i].is_missing())
      throw AutomationError(codes::param_not_optional, m.name + ": argument '" + m.params[i] + "' is not optional");
  return bound;
}

}  // namespace automation
