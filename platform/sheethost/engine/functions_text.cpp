// Text functions. Positions and lengths count Unicode code points, not bytes.
#include <algorithm>
#include <cmath>

#include "engine/function_support.h"
#include "engine/text_support.h"

namespace engine {
namespace {

// A double because it is compared with counts held as doubles, as in rept.
constexpr double max_text_length = 32767;  // characters in one cell

Value text_result(std::string s) {
  // The byte count is tested first: UTF-8 uses at least one byte per code point, so text of at
  // most 32767 bytes cannot be too long and the costlier count is skipped.
  if (s.size() > max_text_length && static_cast<double>(code_point_count(s)) > max_text_length)
    return Value::error(Error::value);
  return Value::text(std::move(s));
}

// The code points [first, first + count) of `text`, clipped to its end.
Value slice(const std::u32string& text, double first, double count) {
  // first is 0-based; at or past the end the result is empty (MID("abc", 5, 2) gives first 4),
  // which also keeps text.size() - from from wrapping below.
  if (first >= static_cast<double>(text.size())) return Value::text("");
  const auto from = static_cast<std::size_t>(first);
  // The count is clipped while still a double, so a huge count cannot overflow size_t; text of 5,
  // from 2, count 10 gives n = 3.
  const auto n = static_cast<std::size_t>(std::min(count, static_cast<double>(text.size() - from)));
  return Value::text(encode_utf8(std::u32string_view(text).substr(from, n)));
}

Value len(std::string text) { return Value::number(static_cast<double>(code_point_count(text))); }

Value mid(std::string text, double start, double count) {
  // Fractions are cut toward zero before the checks: start 1.9 and count 2.5 act as 1 and 2.
  start = std::trunc(start);
  count = std::trunc(count);
  if (start < 1 || count < 0) return Value::error(Error::value);
  return slice(decode_utf8(text), start - 1, count);
}

Value left(std::string text, std::optional<double> count) {
  // An omitted count means one character.
  const double n = std::trunc(count.value_or(1));
  if (n < 0) return Value::error(Error::value);
  return slice(decode_utf8(text), 0, n);
}

Value right(std::string text, std::optional<double> count) {
  const double n = std::trunc(count.value_or(1));
  if (n < 0) return Value::error(Error::value);
  const std::u32string t = decode_utf8(text);
  const double size = static_cast<double>(t.size());
  // When n exceeds the length the slice starts at 0 and returns the whole text; for "hello" and n
  // = 2 it starts at 3 and gives "lo".
  return slice(t, std::max(0.0, size - n), n);
}

// FIND and SEARCH: the 1-based position of the first match at or after `start`.
template <bool Search>
Value find_text(std::string needle, std::string haystack, std::optional<double> start) {
  const std::u32string what = decode_utf8(needle), within = decode_utf8(haystack);
  const double s = std::trunc(start.value_or(1));
  // start may be one past the end so that an empty needle can match there; anything further is
  // #VALUE!.
  if (s < 1 || s > static_cast<double>(within.size()) + 1) return Value::error(Error::value);
  const auto from = static_cast<std::size_t>(s) - 1;
  // An empty needle matches at start itself: FIND("", "abc", 4) is 4.
  if (what.empty()) return Value::number(s);
  if constexpr (Search) {
    const WildcardPattern pattern(what);
    // Each position from `from` on is tried in turn; the first whose remaining text begins with a
    // match wins.
    for (std::size_t p = from; p < within.size(); ++p)
      if (pattern.matches_prefix(std::u32string_view(within).substr(p)))
        return Value::number(static_cast<double>(p + 1));
  } else {
    // FIND compares code points exactly, beginning at `from`.
    const auto it =
        std::search(within.begin() + static_cast<std::ptrdiff_t>(from), within.end(), what.begin(), what.end());
    if (it != within.end()) return Value::number(static_cast<double>(it - within.begin() + 1));
  }
  return Value::error(Error::value);
}

// Case-sensitive; `instance` picks one occurrence, otherwise all are replaced.
Value substitute(std::string text, std::string old_text, std::string new_text, std::optional<double> instance) {
  // 0 stands for "replace all"; an instance below 1 after truncation is #VALUE!.
  const double wanted = instance ? std::trunc(*instance) : 0;
  if (instance && wanted < 1) return Value::error(Error::value);
  // An empty old_text cannot match, so the text comes back as it is.
  if (old_text.empty()) return Value::text(std::move(text));
  std::string out;
  double seen = 0;
  std::size_t from = 0;
  // Each search resumes after the previous match, so matches never overlap: SUBSTITUTE("aaa",
  // "aa", "b") gives "ba".
  for (std::size_t at = text.find(old_text); at != std::string::npos; at = text.find(old_text, from)) {
    ++seen;
    out.append(text, from, at - from);
    // With an instance, earlier occurrences are copied back unchanged; after the wanted one the
    // loop stops and the rest is appended whole.
    out.append(instance && seen != wanted ? old_text : new_text);
    from = at + old_text.size();
    if (instance && seen == wanted) break;
  }
  out.append(text, from);
  // Substitution can grow the text past the cell limit, so the length is checked.
  return text_result(std::move(out));
}

template <char32_t (*Map)(char32_t)>
Value map_case(std::string text) {
  std::u32string t = decode_utf8(text);
  std::transform(t.begin(), t.end(), t.begin(), Map);
  return Value::text(encode_utf8(t));
}

// Drops leading and trailing spaces and leaves one space between words.
Value trim(std::string text) {
  std::string out;
  for (const char c : text) {
    // Only the ASCII space is touched: leading spaces and each space after a space are skipped;
    // tabs and other blanks stay.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  // At most one trailing space can survive the loop.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return Value::text(std::move(out));
}

Value rept(std::string text, double times) {
  const double n = std::trunc(times);
  if (n < 0) return Value::error(Error::value);
  // Empty text repeats to "" for any count, before the length product is formed.
  if (text.empty()) return Value::text("");
  // Checked before building; "ab" times 20000 needs 40000 characters and is #VALUE!. Past this
  // test n is at most 32767, so the int cast holds.
  if (n * static_cast<double>(code_point_count(text)) > max_text_length) return Value::error(Error::value);
  std::string out;
  for (int i = 0; i < static_cast<int>(n); ++i) out += text;
  return Value::text(std::move(out));
}

// Numeric text and numbers give numbers; the empty value is 0; Booleans and other
// text are #VALUE!.
Value value_function(Value v) {
  // Errors pass through unchanged.
  if (v.is_error() || v.is_number()) return v;
  if (v.is_empty()) return Value::number(0);
  if (v.is_text())
    if (const auto d = parse_number(v.as_text())) return Value::number(*d);
  return Value::error(Error::value);
}

Operand concatenate(FunctionArgs& args) {
  std::vector<Value> values;
  // Every argument is evaluated up front; the lambda gets one part per argument.
  for (int i = 0; i < args.count(); ++i) values.push_back(argument_value(args, i));
  return lift(values, [](std::span<const Value> parts) {
    std::string out;
    for (const Value& part : parts) {
      auto text = to_text(part);
      // The first part that cannot become text ends the call with its error.
      if (const Error* e = std::get_if<Error>(&text)) return Value::error(*e);
      out += std::get<std::string>(text);
    }
    // The joined text is checked against the cell limit.
    return text_result(std::move(out));
  });
}

constexpr FunctionSpec rows[] = {
    scalar_row<&substitute>("SUBSTITUTE"),
    scalar_row<&len>("LEN"),
    scalar_row<&mid>("MID"),
    scalar_row<&left>("LEFT"),
    scalar_row<&right>("RIGHT"),
    scalar_row<&find_text<false>>("FIND"),
    scalar_row<&find_text<true>>("SEARCH"),
    scalar_row<&map_case<&upper_case>>("UPPER"),
    scalar_row<&map_case<&lower_case>>("LOWER"),
    scalar_row<&trim>("TRIM"),
    scalar_row<&rept>("REPT"),
    scalar_row<&value_function>("VALUE"),
    row<&concatenate, 1, any_count>("CONCATENATE"),
};

}  // namespace

std::span<const FunctionSpec> text_functions() { return rows; }

}  // namespace engine
